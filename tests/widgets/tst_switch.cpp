/*
 * Tests the Switch toggle widget through several paths: the SwitchGeometry layout helpers,
 * colorWithOpacity, the painted look of each checked and enabled state, the stateChanged and
 * toggled signals, the Animator that slides the thumb, switchRegistry, and refreshTheme. Painted
 * results are checked pixel by pixel on grabbed images. An expected track colour is built by
 * blending the translucent colour over the background sampled at the grab's corner, and compared
 * within a small per-channel tolerance. Some tests install a theme palette for the whole
 * application, so initTestCase saves the starting palette and cleanup restores it after every test
 * function.
 */
#include "SignalBlocking.h"
#include "Switch.h"
#include "TestWaits.h"
#include "ThemePalette.h"

#include <QApplication>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(THEME_T)

namespace
{

const QColor Accent(142, 45, 197);
const QColor ThumbOff(0xfa, 0xfa, 0xfa);
const QColor ThumbDisabled(0xbd, 0xbd, 0xbd);
const QColor Black(0, 0, 0);
const QColor Label(217, 225, 229);

// The colour a pixel gets when colour (with its alpha) is drawn over an
// opaque background.
QColor over(const QColor &colour, const QColor &background)
{
    // Each channel is blended as c·a + b·(1 − a) and rounded. For example, black at alpha 97
    // (alphaF about 0.380) over a background channel of 240 gives 240 × 0.620 ≈ 149.
    const double a = colour.alphaF();
    auto mix = [a](int c, int b) { return qRound(c * a + b * (1.0 - a)); };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    // Each channel is compared on its own, with a default slack of 2, so small rounding
    // differences between this blend and the painter's do not fail the test.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray describe(const QColor &actual, const QColor &expected)
{
    // The QByteArray temporary lives until the end of the full expression that calls describe, so
    // its constData is still valid while QVERIFY2 uses the message.
    return QStringLiteral("got %1, expected %2").arg(actual.name(), expected.name()).toLatin1();
}

// The do/while(false) wrapper makes the macro a single statement. The pixel is read once into
// actual_, so the check and the failure message use the same value.
#define VERIFY_PIXEL(image, x, y, expected)                                                                            \
    do {                                                                                                               \
        const QColor actual_ = (image).pixelColor((x), (y));                                                           \
        QVERIFY2(near(actual_, (expected)), describe(actual_, (expected)).constData());                                \
    } while (false)

// The animator that moves the thumb: the only one with an eased curve.
Animator *positionAnimator(Switch &s)
{
    // The position animator is picked out by its InOutQuad curve. The function returns nullptr
    // when no child Animator uses that curve.
    for (Animator *a : s.findChildren<Animator *>()) {
        if (a->easingCurve().type() == QEasingCurve::InOutQuad)
            return a;
    }
    return nullptr;
}

QImage snapshot(Switch &s)
{
    // grab renders the widget off screen, so snapshots also work on switches that were never
    // shown.
    return s.grab().toImage();
}

// Background of a grab: the indicator's top-left corner is never painted.
QColor background(const QImage &image)
{
    return image.pixelColor(0, 0);
}

} // namespace

class TstSwitch : public QObject
{
    Q_OBJECT

private:
    // The application palette as it was when the tests started. cleanup puts it back after each
    // test function.
    QPalette startPalette;

private Q_SLOTS:
    void initTestCase() { startPalette = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(startPalette); }

    void colorWithOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        // 0.38 × 255 = 96.9, which rounds to 97. 0.12 × 255 = 30.6 gives 31. 0.5 × 255 = 127.5
        // rounds up to 128.
        QTest::newRow("track off") << 0.38 << 97;
        QTest::newRow("track on, half rounds up") << 0.5 << 128;
        QTest::newRow("track disabled") << 0.12 << 31;
        QTest::newRow("opaque") << 1.0 << 255;
        QTest::newRow("transparent") << 0.0 << 0;
    }
    void colorWithOpacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        const QColor c = ::colorWithOpacity(Accent, opacity);
        QCOMPARE(c.alpha(), alpha);
        // rgb() ignores alpha, so this proves that only the alpha changed and the accent's red,
        // green and blue are kept.
        QCOMPARE(c.rgb(), Accent.rgb());
    }

    void geometry_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("indicator");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("track");
        QTest::addColumn<QPointF>("thumbOff");
        QTest::addColumn<QPointF>("thumbOn");
        // The indicator is 52 by 36 at the leading edge, and the text gets the rest of the width
        // (0 for the bare 52-pixel switch). The 36 by 16 track sits 8 pixels in from the
        // indicator's left and 10 down from its top.
        QTest::newRow("bare") << Qt::LeftToRight << 52 << QRect(0, 0, 52, 36) << QRect(52, 0, 0, 36)
                              << QRect(8, 10, 36, 16) << QPointF(17, 18) << QPointF(35, 18);
        QTest::newRow("with text") << Qt::LeftToRight << 200 << QRect(0, 0, 52, 36) << QRect(52, 0, 148, 36)
                                   << QRect(8, 10, 36, 16) << QPointF(17, 18) << QPointF(35, 18);
        // Right to left mirrors the layout: the indicator starts at 200 − 52 = 148, the text takes
        // 0 to 147, and track and thumb x values shift by 148 (8 to 156, 17 to 165, 35 to 183).
        QTest::newRow("right to left") << Qt::RightToLeft << 200 << QRect(148, 0, 52, 36) << QRect(0, 0, 148, 36)
                                       << QRect(156, 10, 36, 16) << QPointF(165, 18) << QPointF(183, 18);
    }
    void geometry()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, width);
        const SwitchStyle style;
        const QSize size(width, 36);
        const QRect indicator = SwitchGeometry::indicatorRect(size, style, direction);
        QTEST(indicator, "indicator");
        QTEST(SwitchGeometry::textRect(size, style, direction), "text");
        const QRect track = SwitchGeometry::trackRect(indicator, style);
        QTEST(track, "track");
        // thumbTravel is the position value at the on end. Over that range of 36 the thumb centre
        // moves only from x 17 to x 35, so position values are not pixels.
        QCOMPARE(style.thumbTravel(), 36);
        QTEST(SwitchGeometry::thumbCentre(track, 0, style), "thumbOff");
        QTEST(SwitchGeometry::thumbCentre(track, style.thumbTravel(), style), "thumbOn");
    }

    void newSwitchDefaults()
    {
        Switch s;
        QCOMPARE(s.sizeHint(), QSize(52, 36));
        QCOMPARE(s.objectName(), QStringLiteral("Switch"));
        QVERIFY(s.isCheckable());
        QVERIFY(!s.isChecked());
        QCOMPARE(s.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(s.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // The switch sets its own label colour, the same in the active and disabled groups, rather
        // than using the application palette's ButtonText.
        QCOMPARE(s.palette().color(QPalette::Active, QPalette::ButtonText), Label);
        QCOMPARE(s.palette().color(QPalette::Disabled, QPalette::ButtonText), Label);

        Switch labelled(QStringLiteral("Enable"));
        QCOMPARE(labelled.text(), QStringLiteral("Enable"));
        QCOMPARE(labelled.sizeHint().height(), 36);
        // A label widens the size hint beyond the bare 52, while the height stays at 36.
        QVERIFY(labelled.sizeHint().width() > 52);
    }

    // The look of each state, shown at once because the switch is hidden.
    void paintedLook_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPoint>("thumbCentre");
        QTest::addColumn<QColor>("thumb");
        QTest::addColumn<QPoint>("trackSample");
        QTest::addColumn<QColor>("track");
        QTest::addColumn<double>("trackOpacity");
        // The thumb is sampled at its centre, (17, 18) when off and (35, 18) when on. The track is
        // sampled on the side away from the thumb, (38, 18) or (12, 18), so the thumb does not
        // cover that pixel. Off shows black at 0.38, on shows the accent at 0.5, and both disabled
        // rows show black at 0.12 with a grey thumb.
        QTest::newRow("off") << false << true << QPoint(17, 18) << ThumbOff << QPoint(38, 18) << Black << 0.38;
        QTest::newRow("on") << true << true << QPoint(35, 18) << Accent << QPoint(12, 18) << Accent << 0.5;
        QTest::newRow("disabled off") << false << false << QPoint(17, 18) << ThumbDisabled << QPoint(38, 18) << Black
                                      << 0.12;
        QTest::newRow("disabled on") << true << false << QPoint(35, 18) << ThumbDisabled << QPoint(12, 18) << Black
                                     << 0.12;
    }
    void paintedLook()
    {
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QPoint, thumbCentre);
        QFETCH(QColor, thumb);
        QFETCH(QPoint, trackSample);
        QFETCH(QColor, track);
        QFETCH(double, trackOpacity);

        Switch s;
        s.resize(s.sizeHint());
        s.setChecked(checked);
        s.setEnabled(enabled);
        const QImage image = snapshot(s);
        VERIFY_PIXEL(image, thumbCentre.x(), thumbCentre.y(), thumb);
        VERIFY_PIXEL(image, trackSample.x(), trackSample.y(),
                     over(::colorWithOpacity(track, trackOpacity), background(image)));
    }

    // The shadow darkens the background just below the thumb, not far away.
    void shadowBelowThumb()
    {
        Switch s;
        s.resize(s.sizeHint());
        const QImage image = snapshot(s);
        const QColor bg = background(image);
        // (17, 27) is 9 pixels below the off thumb's centre and must be darker than the
        // background. (17, 34), 16 pixels below, must equal the background.
        const QColor belowThumb = image.pixelColor(17, 27);
        QVERIFY2(belowThumb.lightness() < bg.lightness(), describe(belowThumb, bg).constData());
        VERIFY_PIXEL(image, 17, 34, bg);
    }

    void rightToLeft_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QPoint>("thumbCentre");
        QTest::newRow("off") << false << QPoint(165, 18);
        QTest::newRow("on") << true << QPoint(183, 18);
    }
    void rightToLeft()
    {
        QFETCH(bool, checked);
        QFETCH(QPoint, thumbCentre);
        Switch s(QStringLiteral("Enable"));
        s.setLayoutDirection(Qt::RightToLeft);
        // A width of 200 puts the indicator at 148 to 199, as in the geometry test's right-to-left
        // row.
        s.resize(200, 36);
        s.setChecked(checked);
        const QImage image = snapshot(s);
        VERIFY_PIXEL(image, thumbCentre.x(), thumbCentre.y(), checked ? Accent : ThumbOff);

        // Nothing of the indicator on the left; the label lies left of the indicator.
        const QColor bg = background(image);
        // (17, 18) is where a left-to-right off thumb would be drawn, so here it must show plain
        // background.
        VERIFY_PIXEL(image, 17, 18, bg);
        bool textLeftOfIndicator = false;
        // The scan covers the 148-pixel text area and stops at the first pixel that differs from
        // the background, which counts as label text.
        for (int x = 0; x < 148 && !textLeftOfIndicator; ++x) {
            for (int y = 0; y < 36 && !textLeftOfIndicator; ++y)
                textLeftOfIndicator = !near(image.pixelColor(x, y), bg);
        }
        QVERIFY(textLeftOfIndicator);
    }

    void stateSignals()
    {
        Switch s;
        QSignalSpy states(&s, &SelectionControl::stateChanged);
        QSignalSpy toggled(&s, &QAbstractButton::toggled);

        s.setChecked(false); // the state it has: nothing to announce
        s.setChecked(true);
        s.setChecked(true); // same state again: its owner's slot must not run twice
        s.setChecked(false);
        QCOMPARE(states.count(), 2);
        // stateChanged carries Qt::CheckState values as ints: 2 is Qt::Checked and 0 is
        // Qt::Unchecked.
        QCOMPARE(states.at(0).at(0).toInt(), 2);
        QCOMPARE(states.at(1).at(0).toInt(), 0);
        QCOMPARE(toggled.count(), 2);

        // A change made while blocked counts as the state it has.
        const bool wasBlocked = s.blockSignals(true);
        s.setChecked(true);
        s.blockSignals(wasBlocked);
        // The silent change already made the switch checked, so this call emits nothing and the
        // count stays 2. The uncheck that follows is a real change and emits 0.
        s.setChecked(true);
        QCOMPARE(states.count(), 2);
        s.setChecked(false);
        QCOMPARE(states.count(), 3);
        QCOMPARE(states.at(2).at(0).toInt(), 0);

        // A click flips the state and announces it once.
        s.resize(s.sizeHint());
        states.clear();
        // (26, 18) lies inside the indicator, on the track between the off and on thumb centres.
        QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(26, 18));
        QVERIFY(s.isChecked());
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.at(0).at(0).toInt(), 2);
        QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(26, 18));
        QVERIFY(!s.isChecked());
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(1).at(0).toInt(), 0);
    }

    // The owner refuses a click from its slot (the laser key was not given)
    // and sets the switch back with its signals blocked: the switch is drawn
    // off, and the next click asks again.
    void clickRefusedByTheOwnerShowsWhatHolds()
    {
        Switch s;
        s.resize(s.sizeHint());
        Switch plainOff;
        plainOff.resize(plainOff.sizeHint());
        QList<int> asked;
        // The slot records every requested state. On Checked it puts the switch back to unchecked
        // with its signals blocked, so the reset itself emits nothing.
        connect(&s, &SelectionControl::stateChanged, this, [&](int state) {
            asked << state;
            if (state == Qt::Checked) {
                const QSignalBlocker quiet(s);
                s.setChecked(false);
            }
        });
        for (int click = 1; click <= 2; ++click) {
            QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(26, 18));
            QVERIFY(!s.isChecked());
            // Comparing with a switch that was never clicked shows that no checked colours or
            // thumb position remain in the painting.
            QCOMPARE(snapshot(s), snapshot(plainOff));
            // Each click adds exactly one entry, so the second click asks again. That only happens
            // if the switch takes the silent reset as its current state.
            QCOMPARE(asked.size(), click);
            QCOMPARE(asked.last(), int(Qt::Checked));
        }
    }

    void animationRunsWhileVisible()
    {
        Switch s;
        s.resize(s.sizeHint());
        s.show();
        // The thumb slides only while the switch can be seen, so the window must be exposed before
        // the state changes.
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        Animator *position = positionAnimator(s);
        QVERIFY(position);

        s.setChecked(true);
        // Just after setChecked the animator runs from 0, and once stopped it rests at 36.
        QCOMPARE(position->state(), QAbstractAnimation::Running);
        QCOMPARE(position->currentValue().toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(position->state(), QAbstractAnimation::Stopped, TestWaits::conditionMs);
        QCOMPARE(position->currentValue().toInt(), 36);
        const QImage on = snapshot(s);
        VERIFY_PIXEL(on, 35, 18, Accent);

        // Setting the same state again (as a theme change does) shows it at
        // once: no slide from the other side, no other state's colours.
        s.setChecked(true);
        // Setting the current state again leaves the animator stopped at 36, and the grab matches
        // the earlier one pixel for pixel.
        QCOMPARE(position->state(), QAbstractAnimation::Stopped);
        QCOMPARE(position->currentValue().toInt(), 36);
        QCOMPARE(snapshot(s), on);
        s.setChecked(false);
        QTRY_COMPARE_WITH_TIMEOUT(position->state(), QAbstractAnimation::Stopped, TestWaits::conditionMs);
        const QImage off = snapshot(s);
        s.setChecked(false);
        QCOMPARE(snapshot(s), off);
    }

    void reversingMidway()
    {
        Switch s;
        s.resize(s.sizeHint());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        Animator *position = positionAnimator(s);

        // Unchecking halfway through the on-slide goes back from where the thumb is.
        s.setChecked(true);
        // Jumping to 75 ms into the slide leaves an eased value strictly between 0 and 36.
        position->setCurrentTime(75);
        const int halfway = position->currentValue().toInt();
        QVERIFY(halfway > 0 && halfway < 36);
        // Reversing keeps the current value and retargets the end to 0, so the thumb turns back
        // from where it is.
        s.setChecked(false);
        QCOMPARE(position->state(), QAbstractAnimation::Running);
        QCOMPARE(position->currentValue().toInt(), halfway);
        QCOMPARE(position->endValue().toInt(), 0);

        // Checking halfway through the off-slide starts again from the left edge.
        position->setCurrentTime(75);
        QVERIFY(position->currentValue().toInt() > 0);
        // In this direction the slide restarts from 0 rather than continuing from the current
        // position, then runs on to 36.
        s.setChecked(true);
        QCOMPARE(position->currentValue().toInt(), 0);
        QCOMPARE(position->endValue().toInt(), 36);
        QTRY_COMPARE_WITH_TIMEOUT(position->currentValue().toInt(), 36, TestWaits::conditionMs);
    }

    void hiddenSwitchShowsFinalLook()
    {
        Switch s;
        s.resize(s.sizeHint());
        s.setChecked(true);
        // The switch is not visible, so setChecked leaves the animator stopped and the thumb is
        // drawn at its end at once.
        QCOMPARE(positionAnimator(s)->state(), QAbstractAnimation::Stopped);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        const QImage image = snapshot(s);
        VERIFY_PIXEL(image, 35, 18, Accent);
    }

    // A switch hidden while its slide runs must not freeze half-way.
    void hiddenMidAnimationSettlesAtEnd()
    {
        Switch s;
        s.resize(s.sizeHint());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        Animator *position = positionAnimator(s);
        s.setChecked(true);
        // Hiding mid-slide must not leave the animator running part-way: it still stops at 36, and
        // the grab shows the on thumb.
        s.hide();
        QTRY_COMPARE_WITH_TIMEOUT(position->state(), QAbstractAnimation::Stopped, TestWaits::conditionMs);
        QCOMPARE(position->currentValue().toInt(), 36);
        const QImage image = snapshot(s);
        VERIFY_PIXEL(image, 35, 18, Accent);
    }

    void animatorTarget()
    {
        QWidget shown;
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        Animator animator(&shown);
        animator.setup(1000);
        // The widget given to the constructor becomes the animator's targetObject.
        QCOMPARE(animator.property("targetObject").value<QObject *>(), &shown);

        animator.interpolate(0, 10);
        QCOMPARE(animator.state(), QAbstractAnimation::Running);
        QWidget other;
        // ignoreMessage expects this exact warning text. QTest also fails the test if the warning
        // is not printed.
        QTest::ignoreMessage(QtWarningMsg,
                             "Animation::setTargetObject: you can't change the target of a running animation");
        animator.setTargetObject(&other);
        QCOMPARE(animator.targetObject(), &shown);

        // A target that cannot show the animation stops it at its end value.
        shown.hide();
        // With its target hidden, interpolate goes straight to the end value 10 and stops instead
        // of running.
        animator.interpolate(0, 10);
        QCOMPARE(animator.state(), QAbstractAnimation::Stopped);
        QCOMPARE(animator.currentValue().toInt(), 10);

        // On a stopped animator, setCurrentValue also sets the start value.
        animator.setCurrentValue(4);
        QCOMPARE(animator.startValue().toInt(), 4);
        QCOMPARE(animator.currentValue().toInt(), 4);

        // Once the animator has stopped, the target can be changed.
        animator.setTargetObject(&other);
        QCOMPARE(animator.targetObject(), &other);
    }

    void registryFollowsLifetime()
    {
        const int before = switchRegistry().size();
        auto parent = std::make_unique<QWidget>();
        auto *a = new Switch(parent.get());
        auto *b = new Switch(QStringLiteral("b"), parent.get());
        {
            Switch c;
            QCOMPARE(switchRegistry().size(), before + 3);
            QVERIFY(switchRegistry().contains(&c));
        }
        QCOMPARE(switchRegistry().size(), before + 2);
        QVERIFY(switchRegistry().contains(a));
        QVERIFY(switchRegistry().contains(b));
        delete a;
        QVERIFY(!switchRegistry().contains(a));
        // Resetting the parent deletes b, its remaining child, which must leave the registry too.
        parent.reset();
        QCOMPARE(switchRegistry().size(), before);
    }

    void refreshTheme_data()
    {
        QTest::addColumn<THEME_T>("theme");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QPalette::ColorRole>("thumbRole");
        QTest::addColumn<QPalette::ColorRole>("trackRole");
        QTest::addColumn<double>("trackOpacity");
        // In the dark theme the off thumb uses ButtonText and the off track Base; the light theme
        // swaps these. The on state uses Highlight for both in either theme.
        QTest::newRow("dark off") << THEME_DARK << false << QPalette::ButtonText << QPalette::Base << 0.38;
        QTest::newRow("dark on") << THEME_DARK << true << QPalette::Highlight << QPalette::Highlight << 0.5;
        QTest::newRow("light off") << THEME_LIGHT << false << QPalette::Base << QPalette::ButtonText << 0.38;
        QTest::newRow("light on") << THEME_LIGHT << true << QPalette::Highlight << QPalette::Highlight << 0.5;
    }
    void refreshTheme()
    {
        QFETCH(THEME_T, theme);
        QFETCH(bool, checked);
        QFETCH(QPalette::ColorRole, thumbRole);
        QFETCH(QPalette::ColorRole, trackRole);
        QFETCH(double, trackOpacity);

        Switch s(QStringLiteral("label"));
        s.resize(200, 36);
        s.setChecked(checked);

        const QPalette palette = themePalette(theme);
        QApplication::setPalette(palette);
        QSignalSpy states(&s, &SelectionControl::stateChanged);
        QSignalSpy toggled(&s, &QAbstractButton::toggled);
        // What the theme change does to every switch: refresh, then replay
        // the state silently.
        s.refreshTheme(theme);
        const bool wasBlocked = blockSignalsOnce(&s);
        // Replaying the current state with signals blocked must neither emit a signal nor change
        // the checked state.
        s.setChecked(s.isChecked());
        restoreSignals(&s, wasBlocked);
        QCOMPARE(states.count(), 0);
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(s.isChecked(), checked);

        const QImage image = snapshot(s);
        const QPoint thumb = checked ? QPoint(35, 18) : QPoint(17, 18);
        const QPoint trackSample = checked ? QPoint(12, 18) : QPoint(38, 18);
        VERIFY_PIXEL(image, thumb.x(), thumb.y(), palette.color(thumbRole));
        VERIFY_PIXEL(image, trackSample.x(), trackSample.y(),
                     over(::colorWithOpacity(palette.color(trackRole), trackOpacity), background(image)));
        // After refreshTheme the label colour follows the installed palette, unlike the fixed
        // Label colour a new switch has.
        QCOMPARE(s.palette().color(QPalette::Active, QPalette::ButtonText), palette.color(QPalette::ButtonText));

        // A switch made after the change keeps the built-in colours.
        Switch later;
        later.resize(later.sizeHint());
        later.setChecked(checked);
        const QImage laterImage = snapshot(later);
        // later is built while the theme palette is still installed, yet it paints the accent and
        // ThumbOff colours.
        VERIFY_PIXEL(laterImage, thumb.x(), thumb.y(), checked ? Accent : ThumbOff);
        QCOMPARE(later.palette().color(QPalette::Active, QPalette::ButtonText), Label);
    }

    void disabledAfterThemeChange()
    {
        const QPalette palette = themePalette(THEME_LIGHT);
        QApplication::setPalette(palette);
        Switch s;
        s.resize(s.sizeHint());
        s.refreshTheme(THEME_LIGHT);
        s.setChecked(true);
        s.setEnabled(false);
        const QImage image = snapshot(s);
        // Disabled after the light theme is applied, the thumb takes the palette's Base, and the
        // track takes ButtonText at 0.12 opacity.
        VERIFY_PIXEL(image, 35, 18, palette.color(QPalette::Base));
        VERIFY_PIXEL(image, 12, 18,
                     over(::colorWithOpacity(palette.color(QPalette::ButtonText), 0.12), background(image)));
    }
};

QTEST_MAIN(TstSwitch)
#include "tst_switch.moc"
