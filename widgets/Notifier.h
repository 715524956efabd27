#pragma once

#include <QRect>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPropertyAnimation;
class QScrollArea;

// The small fading message window: fades in, holds for a second, fades out
// and hides. Nothing is queued; a new message replaces the one on screen.
// Another notifier's message still on screen (a module's beside the
// window's) stays readable: the new one is placed above it.
class notifier : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float popupOpacity READ popupOpacity WRITE setPopupOpacity)

public:
    explicit notifier(QWidget *parent = nullptr);
    ~notifier() override;

    void popup(const QString &message);

    // Process-wide: 1 mutes every notifier (the start without a window),
    // any other value lets popups through.
    static void setMuted(int flag);

    // Where a popup of the given size goes on a screen with the given
    // available area: centred horizontally at 80 % of the area's height,
    // never past its edges.
    static QRect popupGeometry(const QRect &availableArea, const QSize &size);
    // wanted, moved up clear of every one of shown that it overlaps, as far
    // as the area's top allows.
    static QRect clearOf(const QRect &wanted, const QList<QRect> &shown, const QRect &availableArea);
    // How long a message stays fully shown: a second, longer for a message
    // that takes longer to read.
    static int holdMs(const QString &message);

    float popupOpacity() const { return opacity; }
    void setPopupOpacity(float value);

public Q_SLOTS:
    void setPopupText(const QString &text);
    // Shows the window at opacity 0, without fading in.
    void show();
    // Holds (holdMs), then fades out.
    void wait();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static bool isMuted();
    // Where the other notifiers' messages are on screen now.
    QList<QRect> othersShown() const;
    QRect availableArea() const;
    // 500 x 70 at least; wider for a long line, up to the available width,
    // and as tall as the wrapped text needs, up to half the available height
    // (the text then scrolls): a long list never covers the whole window.
    QSize popupSize(const QSize &available) const;

    QLabel *label;
    QScrollArea *scroll;
    QGridLayout *grid;
    QPropertyAnimation *fadeIn;
    QPropertyAnimation *fadeOut;
    float opacity = 0.0f;
};
