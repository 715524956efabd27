#pragma once

#include "Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>

// A QVariantAnimation that repaints its target whenever its value changes.
// The target is borrowed, never owned.
class Animator final : public QVariantAnimation
{
    Q_OBJECT
    Q_PROPERTY(QObject *targetObject READ targetObject WRITE setTargetObject)

public:
    explicit Animator(QObject *target, QObject *parent = nullptr);
    ~Animator() override;

    QObject *targetObject() const;
    void setTargetObject(QObject *target);

public Q_SLOTS:
    void setup(int duration, QEasingCurve easing = QEasingCurve::Linear);
    // Runs from start to end, restarting when already running.
    void interpolate(const QVariant &start, const QVariant &end);
    // Jumps to value and repaints the target at once.
    void setCurrentValue(const QVariant &value);

protected:
    void updateState(State newState, State oldState) override;
    void updateCurrentValue(const QVariant &value) override;

private:
    // Asks the target to repaint; when it declines (hidden or minimised)
    // the animation stops, settled on its end value.
    void notifyTarget();

    QPointer<QObject> target;
};

// A checkable button that reports each change of its state as a check-box
// state (0 off, 2 on) and hands every state set to toggle().
class SelectionControl : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SelectionControl(QWidget *parent = nullptr);
    ~SelectionControl() override;

    using QAbstractButton::toggle;

Q_SIGNALS:
    void stateChanged(int state);

protected:
    void enterEvent(QEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    virtual void toggle(int state) = 0;

private:
    void announceState();

    // The state last announced (or set while signals were blocked).
    int announcedState = Qt::Unchecked;
};

// Appearance of one switch. The derived colours follow the source colours
// through deriveColours(); the theme only rewrites the source colours.
struct SwitchStyle {
    SwitchStyle();

    // Takes the source colours from the palette of the given theme and
    // re-derives the rest; opacities, sizes and animations stay.
    void adoptPalette(const QPalette &palette, THEME_T theme);
    void deriveColours();

    // Thumb travel from off to on, in px.
    int thumbTravel() const;

    QColor thumbColour{0xfa, 0xfa, 0xfa};
    QColor trackColour{0, 0, 0};
    QColor disabledColour{0xbd, 0xbd, 0xbd};
    QColor textColour{217, 225, 229};
    QColor accentColour{142, 45, 197};
    int height = 36;
    QFont font;
    QMargins indicatorMargins{8, 8, 8, 8};

    QColor thumbOnColour;
    double thumbOnOpacity = 1.0;
    QColor trackOnColour;
    double trackOnOpacity = 0.5;
    QColor thumbOffColour;
    double thumbOffOpacity = 1.0;
    QColor trackOffColour;
    double trackOffOpacity = 0.38;
    QColor thumbDisabledColour;
    double thumbDisabledOpacity = 1.0;
    QColor trackDisabledColour;
    double trackDisabledOpacity = 0.12;
    QColor labelColour;
    double disabledLabelOpacity = 1.0;

    QEasingCurve::Type thumbColourEasing = QEasingCurve::Linear;
    int thumbColourDuration = 150;
    QEasingCurve::Type trackColourEasing = QEasingCurve::Linear;
    int trackColourDuration = 150;
    QEasingCurve::Type thumbPositionEasing = QEasingCurve::InOutQuad;
    int thumbPositionDuration = 150;
};

// Same red, green and blue; alpha = 255 x opacity, halves rounded up.
QColor colorWithOpacity(const QColor &colour, double opacity);

// Where the parts of a switch of the given size are drawn.
namespace SwitchGeometry
{
QRect indicatorRect(const QSize &widgetSize, const SwitchStyle &style, Qt::LayoutDirection direction);
QRect textRect(const QSize &widgetSize, const SwitchStyle &style, Qt::LayoutDirection direction);
QRect trackRect(const QRect &indicator, const SwitchStyle &style);
// Centre of the thumb for a thumb position between 0 (off) and thumbTravel() (on).
QPointF thumbCentre(const QRect &track, int position, const SwitchStyle &style);
} // namespace SwitchGeometry

// The animated on/off toggle used in place of a check box.
class Switch : public SelectionControl
{
    Q_OBJECT

public:
    explicit Switch(QWidget *parent = nullptr);
    explicit Switch(const QString &text, QWidget *parent = nullptr);
    ~Switch() override;

    QSize sizeHint() const override;
    // Its whole text: a layout short of room must not cut it.
    QSize minimumSizeHint() const override;

    // Recolours from the application palette, which the theme has set.
    // The new look shows after the next toggle.
    void refreshTheme(THEME_T theme);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void toggle(int state) override;

private:
    QRect trackRect() const;
    void paintEnabled(QPainter &painter);
    void paintDisabled(QPainter &painter);
    void paintThumb(QPainter &painter, int position, const QColor &colour);
    void paintText(QPainter &painter, QPalette::ColorGroup group, double opacity);

    SwitchStyle style;
    QPixmap shadowPixmap;
    QPointer<Animator> thumbColourAnimator;
    QPointer<Animator> trackColourAnimator;
    QPointer<Animator> thumbPositionAnimator;
};

// Every live switch, so that a theme change reaches all of them.
const QSet<Switch *> &switchRegistry();
