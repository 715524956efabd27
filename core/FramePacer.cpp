/*
 * Times paced frames with one single-shot timer: request arms it unless already armed, fire stamps
 * the clock around frameDue, and those two stamps set the next request's delay through
 * nextFrameAt.
 */
#include "FramePacer.h"

#include <QElapsedTimer>

#include <algorithm>

qint64 nextFrameAt(qint64 now, qint64 lastStart, qint64 lastEnd, int intervalMs)
{
    const qint64 took = std::max<qint64>(0, lastEnd - lastStart);
    // Example: a frame from 100 to 130 ms with a 16 ms interval gives max(now, 116, 160), so no
    // earlier than 160.
    return std::max({now, lastStart + intervalMs, lastEnd + took});
}

namespace
{

qint64 monotonicMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

FramePacer::FramePacer(QObject *parent, int intervalMs, Clock clock)
    : QObject(parent), clock(clock ? std::move(clock) : Clock(monotonicMs)), intervalMs(intervalMs)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &FramePacer::fire);
}

void FramePacer::request()
{
    if (timer.isActive())
        return;
    const qint64 now = clock();
    timer.start(int(nextFrameAt(now, lastStart, lastEnd, intervalMs) - now));
}

void FramePacer::cancel()
{
    timer.stop();
}

bool FramePacer::isPending() const
{
    return timer.isActive();
}

void FramePacer::fire()
{
    lastStart = clock();
    Q_EMIT frameDue();
    lastEnd = clock();
}
