#include "Notifier.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScreen>
#include <QTimer>

namespace
{

qint32 muteFlag = 0;
// Every notifier alive, so that one's message never covers another's.
QList<const notifier *> &liveNotifiers()
{
    static QList<const notifier *> live;
    return live;
}

constexpr int PopupWidth = 500;
constexpr int PopupHeight = 70;
constexpr int FadeInMs = 500;
constexpr int HoldMs = 1000;
// Time to read a long message: 20 characters a second, a slow reader's pace.
constexpr int ReadingMsPerCharacter = 50;
constexpr int FadeOutMs = 1000;
constexpr int TextPointSize = 15;
constexpr int BoxInset = 5;
constexpr qreal BoxRadius = 15;

} // namespace

notifier::notifier(QWidget *parent)
    : QWidget(parent), label(new QLabel), scroll(new QScrollArea(this)), grid(new QGridLayout),
      fadeIn(new QPropertyAnimation(this)), fadeOut(new QPropertyAnimation(this))
{
    resize(PopupWidth, 50);

    fadeIn->setTargetObject(this);
    fadeIn->setPropertyName("popupOpacity");
    fadeIn->setStartValue(0.0f);
    fadeIn->setEndValue(1.0f);
    fadeIn->setDuration(FadeInMs);
    connect(fadeIn, &QPropertyAnimation::finished, this, &notifier::wait);

    fadeOut->setTargetObject(this);
    fadeOut->setPropertyName("popupOpacity");
    fadeOut->setStartValue(1.0f);
    fadeOut->setEndValue(0.0f);
    fadeOut->setDuration(FadeOutMs);
    connect(fadeOut, &QPropertyAnimation::finished, this, &QWidget::hide);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    label->setAlignment(Qt::AlignCenter);
    // A message wider than the screen wraps instead of running off its edge.
    label->setWordWrap(true);
    QFont labelFont = label->font();
    labelFont.setPointSize(TextPointSize);
    label->setFont(labelFont);
    // Only the box behind the text is painted; a text taller than the box scrolls.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumSize(1, 1);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(label);
    label->setAutoFillBackground(false);
    grid->addWidget(scroll, 0, 0);
    setLayout(grid);
    liveNotifiers() << this;
}

notifier::~notifier()
{
    liveNotifiers().removeAll(this);
}

void notifier::setMuted(int flag)
{
    muteFlag = flag;
}

bool notifier::isMuted()
{
    return muteFlag == 1;
}

QRect notifier::popupGeometry(const QRect &availableArea, const QSize &size)
{
    const int width = qMin(size.width(), availableArea.width());
    const int height = qMin(size.height(), availableArea.height());
    const int left = availableArea.left() + (availableArea.width() - width) / 2;
    // At 80 % of the height, raised as far as a tall message needs.
    const int top = qMax(availableArea.top(), qMin(availableArea.top() + static_cast<int>(0.8 * availableArea.height()),
                                                   availableArea.top() + availableArea.height() - height));
    return QRect(left, top, width, height);
}

QRect notifier::clearOf(const QRect &wanted, const QList<QRect> &shown, const QRect &availableArea)
{
    QRect placed = wanted;
    // Each move may land on another message: look again until none is hit.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &other : shown) {
            if (!placed.intersects(other) || other.top() - placed.height() < availableArea.top())
                continue;
            placed.moveBottom(other.top() - 1);
            moved = true;
        }
    }
    return placed;
}

QList<QRect> notifier::othersShown() const
{
    QList<QRect> shown;
    for (const notifier *other : qAsConst(liveNotifiers())) {
        if (other != this && other->isVisible())
            shown << other->geometry();
    }
    return shown;
}

QSize notifier::popupSize(const QSize &available) const
{
    const int availableWidth = available.width();
    const QMargins margins = grid->contentsMargins();
    const int frame = margins.left() + margins.right();
    int textWidth = 0;
    for (const QString &line : label->text().split(QLatin1Char('\n')))
        textWidth = qMax(textWidth, label->fontMetrics().horizontalAdvance(line));
    int width = qMax(PopupWidth, textWidth + frame + 2 * BoxInset);
    if (availableWidth > 0)
        width = qMin(width, availableWidth);
    const int textHeight = label->heightForWidth(width - frame);
    int height = qMax(PopupHeight, textHeight + margins.top() + margins.bottom() + 2 * BoxInset);
    if (available.height() > 0)
        height = qMin(height, qMax(PopupHeight, available.height() / 2));
    return QSize(width, height);
}

int notifier::holdMs(const QString &message)
{
    return qMax(HoldMs, int(message.size()) * ReadingMsPerCharacter);
}

void notifier::setPopupOpacity(float value)
{
    opacity = value;
    setWindowOpacity(value);
}

void notifier::popup(const QString &message)
{
    // In the log too: what the user was told stays readable after the
    // popup has faded, and a test decides by it instead of by windows.
    qInfo().noquote() << "[NOTICE]" << message;
    if (isMuted())
        return;
    setPopupText(message);
    const QRect area = availableArea();
    setGeometry(clearOf(popupGeometry(area, popupSize(area.size())), othersShown(), area));
    show();
    activateWindow();
    raise();
    fadeIn->start();
}

QRect notifier::availableArea() const
{
    // The screen of the owner's window; QWidget::screen() falls back to the
    // screen under the window, then the primary screen, for a window never shown.
    const QWidget *owner = parentWidget() ? parentWidget() : this;
    const QScreen *screen = owner->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void notifier::setPopupText(const QString &text)
{
    label->setText(text);
}

void notifier::show()
{
    setPopupOpacity(0.0f);
    QWidget::show();
}

void notifier::wait()
{
    QTimer::singleShot(holdMs(label->text()), fadeOut, [this] { fadeOut->start(); });
}

void notifier::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPalette appPalette = QApplication::palette();
    QPalette labelPalette = label->palette();
    labelPalette.setBrush(label->foregroundRole(), QBrush(appPalette.color(QPalette::Text)));
    label->setPalette(labelPalette);

    const QRect box = rect().adjusted(BoxInset, BoxInset, -BoxInset, -BoxInset);
    painter.setBrush(QBrush(appPalette.color(QPalette::Highlight)));
    painter.setPen(QPen(appPalette.color(QPalette::Window), 1));
    painter.drawRoundedRect(box, BoxRadius, BoxRadius);
}
