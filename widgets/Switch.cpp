/*
 * Draws an animated on/off switch. SelectionControl turns a click or a setChecked into one
 * stateChanged signal and a toggle call. Switch::toggle then drives three Animator objects: thumb
 * position, thumb colour and track colour. Each animation step sends a StyleAnimationUpdate event
 * to the switch, and paintEvent reads the animators' current values. SwitchStyle holds colours,
 * opacities, timings and margins, deriving its on and off colours from the theme palette.
 * SwitchGeometry turns the style and widget size into the rectangles and thumb centre that
 * painting uses.
 */
#include "Switch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

// Exported by Qt Widgets; declared here to avoid the private headers.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace
{

constexpr qreal TrackRadius = 8;
// A 14 px thumb; the shadow disc drawn for it has radius 8, one more.
constexpr qreal ThumbRadius = 7;
// The shadow sits one pixel below the thumb.
const QPointF ShadowOffset(10, 9);
constexpr qreal ShadowRadius = 10;
constexpr qreal ShadowElevation = 2;
const QColor ShadowColour(0, 0, 0, 70);

// Each Switch adds itself in its constructor and removes itself in its destructor; as a set, it
// holds each switch once.
QSet<Switch *> &registry()
{
    static QSet<Switch *> switches;
    return switches;
}

// Soft round shadow: a disc of radius - elevation in a 2 x radius square,
// blurred by 4 x elevation.
QPixmap drawShadowEllipse(qreal radius, qreal elevation, const QColor &colour)
{
    // For radius 10 the square is 20 px, holding a disc of radius 8. Drawn at centre -
    // ShadowOffset (10, 9), its centre lands one pixel below the thumb's.
    const int side = static_cast<int>(2 * radius);
    QPixmap disc(side, side);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(disc.rect()).center(), radius - elevation, radius - elevation);
    }

    // Source composition copies the disc's pixels and alpha unblended into a premultiplied image,
    // the QImage form the blur works on.
    QImage source(disc.size(), QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(disc.devicePixelRatioF());
    source.fill(Qt::transparent);
    {
        QPainter painter(&source);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, disc);
    }

    QImage blurred(source.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.setDevicePixelRatio(source.devicePixelRatioF());
    blurred.fill(Qt::transparent);
    {
        QPainter painter(&blurred);
        // Blur radius is 4 x elevation, 8 for the elevation of 2; alphaOnly false keeps the
        // shadow's colour.
        qt_blurImage(&painter, source, 4 * elevation, true, false);
    }
    return QPixmap::fromImage(blurred);
}

} // namespace

const QSet<Switch *> &switchRegistry()
{
    return registry();
}

// ---------------------------------------------------------------- Animator

Animator::Animator(QObject *target, QObject *parent) : QVariantAnimation(parent), target(target)
{
}

Animator::~Animator()
{
    stop();
}

QObject *Animator::targetObject() const
{
    return target.data();
}

void Animator::setTargetObject(QObject *newTarget)
{
    // Setting the same target again is a no-op; changing it while running is refused with a
    // warning.
    if (target == newTarget)
        return;
    if (state() == Running) {
        qWarning("Animation::setTargetObject: you can't change the target of a running animation");
        return;
    }
    target = newTarget;
}

void Animator::setup(int duration, QEasingCurve easing)
{
    setDuration(duration);
    setEasingCurve(easing);
}

void Animator::interpolate(const QVariant &start, const QVariant &end)
{
    // start() ignores a running animation; stopping first makes every call
    // run the whole way from its start value.
    stop();
    // The start is taken as given, not from the current value; a caller wanting continuity passes
    // currentValue itself, as Switch::toggle does when switching off.
    setStartValue(start);
    setEndValue(end);
    this->start();
}

void Animator::setCurrentValue(const QVariant &value)
{
    // With equal start and end, currentValue is value at any progress, and endValue records it for
    // later comparisons such as the one in Switch::toggle.
    setStartValue(value);
    setEndValue(value);
    notifyTarget();
}

void Animator::updateState(State newState, State oldState)
{
    // Starting with no target only warns; the base handling is skipped.
    if (!target && oldState == Stopped) {
        qWarning("Animation::updateState: Changing state of an animation without target");
        return;
    }
    QVariantAnimation::updateState(newState, oldState);
    // A missing end value matters only when running forward, so only that case warns.
    if (target && !endValue().isValid() && direction() == Forward)
        qWarning("Animation::updateState (%s): starting an animation without end value",
                 target->metaObject()->className());
}

void Animator::updateCurrentValue(const QVariant &)
{
    notifyTarget();
}

void Animator::notifyTarget()
{
    if (!target)
        return;
    // Sent synchronously with accepted cleared. QWidget accepts this event, and repaints, only
    // while visible and its window is not minimised.
    QEvent event(QEvent::StyleAnimationUpdate);
    event.setAccepted(false);
    QCoreApplication::sendEvent(target, &event);
    if (!event.isAccepted() && state() != Stopped) {
        stop();
        // Settle on the final value: a target hidden or minimised mid-way
        // must show the state it ended in when it reappears.
        setStartValue(endValue());
    }
}

// -------------------------------------------------------- SelectionControl

SelectionControl::SelectionControl(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SelectionControl"));
    setCheckable(true);
}

SelectionControl::~SelectionControl() = default;

void SelectionControl::enterEvent(QEvent *event)
{
    // The pointing hand shows only while the cursor is over the control.
    setCursor(Qt::PointingHandCursor);
    QAbstractButton::enterEvent(event);
}

void SelectionControl::checkStateSet()
{
    // Qt calls this from setChecked outside a click, including when the state does not change.
    announceState();
}

void SelectionControl::nextCheckState()
{
    // The base flips the checked state first; inside a click Qt does not call checkStateSet, so
    // this is the one announcement.
    QAbstractButton::nextCheckState();
    announceState();
}

// Only a change is announced: setting the state the switch already has
// (Qt calls checkStateSet then too) must not run the owner's slot again,
// which would resend its command. The look is replayed either way.
void SelectionControl::announceState()
{
    // Stored as the Qt::CheckState value so it compares with announcedState and matches the int
    // stateChanged carries.
    const int state = isChecked() ? Qt::Checked : Qt::Unchecked;
    if (state != announcedState) {
        announcedState = state;
        emit stateChanged(state);
        // The owner may have set the switch back from its slot (a refused
        // change). Inside a click Qt does not call checkStateSet for that, so
        // the state held now is the one to show and remember.
        announcedState = isChecked() ? Qt::Checked : Qt::Unchecked;
    }
    // Hands the state to toggle(int), which Switch uses to animate or set its look.
    toggle(announcedState);
}

// ------------------------------------------------------------- SwitchStyle

SwitchStyle::SwitchStyle()
{
    deriveColours();
}

void SwitchStyle::adoptPalette(const QPalette &palette, THEME_T theme)
{
    // Light themes draw a Base-coloured thumb on a ButtonText track; dark themes swap the two,
    // while the disabled thumb is Base in both.
    if (theme != THEME_DARK) {
        thumbColour = palette.color(QPalette::Base);
        disabledColour = palette.color(QPalette::Base);
        trackColour = palette.color(QPalette::ButtonText);
    } else {
        thumbColour = palette.color(QPalette::ButtonText);
        disabledColour = palette.color(QPalette::Base);
        trackColour = palette.color(QPalette::Base);
    }
    textColour = palette.color(QPalette::Text);
    accentColour = palette.color(QPalette::Highlight);
    deriveColours();
}

void SwitchStyle::deriveColours()
{
    // Thumb and track share the accent colour when on; only opacity, applied later through
    // colorWithOpacity, can tell them apart.
    thumbOnColour = accentColour;
    trackOnColour = accentColour;
    thumbOffColour = thumbColour;
    trackOffColour = trackColour;
    thumbDisabledColour = disabledColour;
    trackDisabledColour = trackColour;
    labelColour = textColour;
}

int SwitchStyle::thumbTravel() const
{
    // The full thumb slide: margins of 4 on each side give 2·4 + 2·4 + 4 = 20 px.
    return 2 * indicatorMargins.left() + 2 * indicatorMargins.right() + 4;
}

QColor colorWithOpacity(const QColor &colour, double opacity)
{
    QColor result = colour;
    // Opacity 0..1 becomes an alpha rounded to nearest: 0.5 gives floor(127.5 + 0.5) = 128, 1.0
    // gives 255.
    result.setAlpha(static_cast<int>(std::floor(255.0 * opacity + 0.5)));
    return result;
}

// ---------------------------------------------------------- SwitchGeometry

namespace SwitchGeometry
{

namespace
{
int indicatorWidth(const SwitchStyle &style)
{
    // A square of the style height widened by the horizontal margins.
    return style.height + style.indicatorMargins.left() + style.indicatorMargins.right();
}
} // namespace

QRect indicatorRect(const QSize &widgetSize, const SwitchStyle &style, Qt::LayoutDirection direction)
{
    const int width = indicatorWidth(style);
    // Right-to-left puts the indicator at the right edge and the text to its left.
    const int left = direction == Qt::RightToLeft ? widgetSize.width() - width : 0;
    return QRect(left, 0, width, style.height);
}

QRect textRect(const QSize &widgetSize, const SwitchStyle &style, Qt::LayoutDirection direction)
{
    const int width = indicatorWidth(style);
    // The text takes the remaining width at the full widget height.
    const int left = direction == Qt::RightToLeft ? 0 : width;
    return QRect(left, 0, widgetSize.width() - width, widgetSize.height());
}

QRect trackRect(const QRect &indicator, const SwitchStyle &style)
{
    const QMargins &m = style.indicatorMargins;
    // The track is the indicator minus its margins, with two more pixels off top and bottom, so it
    // is thinner than the indicator.
    return indicator.marginsRemoved(QMargins(m.left(), m.top() + 2, m.right(), m.bottom() + 2));
}

QPointF thumbCentre(const QRect &track, int position, const SwitchStyle &style)
{
    const QMargins &m = style.indicatorMargins;
    QRectF thumbArea(track);
    // Moving the left edge by position moves the centre by half of it. At 0 and at thumbTravel the
    // centre sits (left + right + 2) / 2 either side of the track's centre.
    thumbArea.setLeft(thumbArea.left() - m.left() - m.right() - 2 + position);
    return thumbArea.center();
}

} // namespace SwitchGeometry

// ------------------------------------------------------------------ Switch

Switch::Switch(QWidget *parent) : SelectionControl(parent)
{
    setFont(style.font);
    setObjectName(QStringLiteral("Switch"));

    // Each animator targets the switch and is its child, so they are destroyed with it.
    thumbColourAnimator = new Animator(this, this);
    thumbColourAnimator->setup(style.thumbColourDuration, style.thumbColourEasing);
    trackColourAnimator = new Animator(this, this);
    trackColourAnimator->setup(style.trackColourDuration, style.trackColourEasing);
    thumbPositionAnimator = new Animator(this, this);
    thumbPositionAnimator->setup(style.thumbPositionDuration, style.thumbPositionEasing);

    // Starts in the off colours. The position animator gets no value, so its endValue reads as 0,
    // the off position.
    trackColourAnimator->setCurrentValue(colorWithOpacity(style.trackOffColour, style.trackOffOpacity));
    thumbColourAnimator->setCurrentValue(colorWithOpacity(style.thumbOffColour, style.thumbOffOpacity));

    QPalette labelPalette = palette();
    labelPalette.setBrush(QPalette::Active, QPalette::ButtonText, style.labelColour);
    labelPalette.setBrush(QPalette::Disabled, QPalette::ButtonText, style.labelColour);
    // The label colour is set for both Active and Disabled groups, the two paintText reads.
    setPalette(labelPalette);

    // Fixed vertical policy keeps the switch at style.height, the height every rectangle is
    // computed for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    registry().insert(this);
}

Switch::Switch(const QString &text, QWidget *parent) : Switch(parent)
{
    setText(text);
}

Switch::~Switch()
{
    registry().remove(this);
}

QSize Switch::sizeHint() const
{
    const QMargins &m = style.indicatorMargins;
    // Text width plus the indicator's width, by one style height tall.
    return QSize(fontMetrics().horizontalAdvance(text()) + style.height + m.right() + m.left(), style.height);
}

QSize Switch::minimumSizeHint() const
{
    // Equal to the hint, so a layout never shrinks the switch and clips its text.
    return sizeHint();
}

void Switch::refreshTheme(THEME_T theme)
{
    const QPalette appPalette = QApplication::palette();
    style.adoptPalette(appPalette, theme);
    setPalette(appPalette);
    update();
}

void Switch::toggle(int state)
{
    const QColor thumbOn = colorWithOpacity(style.thumbOnColour, style.thumbOnOpacity);
    const QColor trackOn = colorWithOpacity(style.trackOnColour, style.trackOnOpacity);
    const QColor thumbOff = colorWithOpacity(style.thumbOffColour, style.thumbOffOpacity);
    const QColor trackOff = colorWithOpacity(style.trackOffColour, style.trackOffOpacity);

    const bool on = state == Qt::Checked;
    const int targetPosition = on ? style.thumbTravel() : 0;
    const QColor targetThumb = on ? thumbOn : thumbOff;
    const QColor targetTrack = on ? trackOn : trackOff;

    // Only a change of state slides: a replay of the state shown (the theme
    // change's) takes the look at once, or the switch would show the other
    // state's colours around its thumb until the slide ends.
    const bool changed = targetPosition != thumbPositionAnimator->endValue().toInt();
    // A hidden switch has no slide to show, so it takes the target look at once.
    if (!isVisible() || !changed) {
        thumbPositionAnimator->setCurrentValue(targetPosition);
        thumbColourAnimator->setCurrentValue(targetThumb);
        trackColourAnimator->setCurrentValue(targetTrack);
        return;
    }
    // Switching on always slides from the left edge; switching off slides
    // back from wherever the thumb is.
    const int startPosition = on ? 0 : thumbPositionAnimator->currentValue().toInt();
    thumbPositionAnimator->interpolate(startPosition, targetPosition);
    // Colours always run from the opposite state's colour, even when the position animation starts
    // mid-way.
    thumbColourAnimator->interpolate(on ? thumbOff : thumbOn, targetThumb);
    trackColourAnimator->interpolate(on ? trackOff : trackOn, targetTrack);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Disabled painting ignores the animators and uses the fixed disabled colours.
    if (isEnabled())
        paintEnabled(painter);
    else
        paintDisabled(painter);
}

void Switch::paintEnabled(QPainter &painter)
{
    const QRect track = trackRect();
    painter.setOpacity(1.0);
    // Mid-animation these are the interpolated values the StyleAnimationUpdate events triggered a
    // repaint for.
    painter.setBrush(trackColourAnimator->currentValue().value<QColor>());
    painter.drawRoundedRect(track, TrackRadius, TrackRadius);

    paintThumb(painter, thumbPositionAnimator->currentValue().toInt(),
               thumbColourAnimator->currentValue().value<QColor>());
    paintText(painter, QPalette::Active, 1.0);
}

void Switch::paintDisabled(QPainter &painter)
{
    const QRect track = trackRect();
    painter.setOpacity(style.trackDisabledOpacity);
    painter.setBrush(style.trackDisabledColour);
    painter.drawRoundedRect(track, TrackRadius, TrackRadius);

    painter.setOpacity(1.0);
    // A disabled thumb sits at the end matching isChecked, with no slide.
    paintThumb(painter, isChecked() ? style.thumbTravel() : 0, style.thumbDisabledColour);
    paintText(painter, QPalette::Disabled, style.disabledLabelOpacity);
}

QRect Switch::trackRect() const
{
    return SwitchGeometry::trackRect(SwitchGeometry::indicatorRect(size(), style, layoutDirection()), style);
}

void Switch::paintThumb(QPainter &painter, int position, const QColor &colour)
{
    const QPointF centre = SwitchGeometry::thumbCentre(trackRect(), position, style);
    // The shadow is built only in resizeEvent, so before the first resize the thumb is drawn
    // without one.
    if (!shadowPixmap.isNull())
        painter.drawPixmap(centre - ShadowOffset, shadowPixmap);
    painter.setBrush(colour);
    painter.drawEllipse(centre, ThumbRadius, ThumbRadius);
}

void Switch::paintText(QPainter &painter, QPalette::ColorGroup group, double opacity)
{
    // An empty text draws nothing and leaves the painter's opacity untouched.
    if (text().isEmpty())
        return;
    painter.setOpacity(opacity);
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(SwitchGeometry::textRect(size(), style, layoutDirection()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

void Switch::resizeEvent(QResizeEvent *event)
{
    // Rebuilt on each resize from the fixed constants, so every switch's shadow is the same size.
    shadowPixmap = drawShadowEllipse(ShadowRadius, ShadowElevation, ShadowColour);
    SelectionControl::resizeEvent(event);
}
