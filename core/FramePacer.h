#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <limits>

// When the next frame of a view may start, in milliseconds of a monotonic
// clock: one interval after the last frame began (the screen's rate), and
// not before the thread has had as long again as that frame took, from its
// start to its paint, for the work the frames show: however slow the view,
// frames take at most half the thread and drop, the work keeps the rest.
// `now` when nothing was drawn yet.
qint64 nextFrameAt(qint64 now, qint64 lastStart, qint64 lastEnd, int intervalMs);

// Paces the redraws of a view that receives data faster than a screen shows
// it: any number of requests between two frames are answered by one
// frameDue, at the time nextFrameAt allows, from the event loop.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    static constexpr int screenIntervalMs = 16;

    explicit FramePacer(QObject *parent = nullptr, int intervalMs = screenIntervalMs, Clock clock = {});

    // Asks for a frame; the view's data is already current.
    void request();
    // The view was drawn in full meanwhile: the pending frame is void.
    void cancel();
    bool isPending() const;

Q_SIGNALS:
    // Draw now, and show it: the pacer times the slots connected to it as
    // the frame, so they paint before they return.
    void frameDue();

private:
    void fire();

    static constexpr qint64 never = std::numeric_limits<qint64>::min() / 2;
    Clock clock;
    int intervalMs;
    QTimer timer;
    qint64 lastStart = never;
    qint64 lastEnd = never;
};
