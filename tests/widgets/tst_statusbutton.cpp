/*
 * Checks how StatusButton turns an integer state into a button face colour under the dark and
 * light themes, whether it is enabled, and whether it is listed in statusButtonRegistry. Each case
 * builds a button, applies a theme with onNewTheme and sets a state. It then compares the
 * palette's Button colour in all three colour groups and the hue of a pixel from the painted face.
 * In the data, state 0 is off: disabled and painted in the theme's own Button colour. States 1, 2
 * and 3 give green, red and orange, and other values such as 7 or -1 are expected to give red.
 */
#include "ThemePalette.h"
#include "StatusButton.h"

#include <QApplication>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(THEME_T)

namespace
{

const QColor Green(76, 187, 23);
const QColor Red(184, 15, 10);
const QColor Orange(200, 140, 10);

// Same colour in every group, so the look does not depend on focus or enabling.
bool paintedInEveryGroup(const StatusButton &button, const QColor &colour)
{
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (button.palette().color(group, QPalette::Button) != colour)
            return false;
    }
    return true;
}

// Fusion lightens and shades the face; its hue stays the state's colour.
bool sameHue(const QColor &a, const QColor &b)
{
    // QColor reports hue -1 for a grey. In that case both colours must be grey to match, because a
    // real angle can never equal -1.
    if (a.hue() < 0 || b.hue() < 0)
        return a.hue() == b.hue();
    const int diff = qAbs(a.hue() - b.hue());
    // Hues wrap at 360, so the shorter way round the wheel is used. For 355 and 3, diff is 352 and
    // 360 - 352 = 8, which still passes.
    return qMin(diff, 360 - diff) <= 8;
}

} // namespace

class TstStatusButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application's style, so the face is painted as users see it.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void stateColours_data()
    {
        QTest::addColumn<THEME_T>("theme");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour"); // invalid: the theme's Button colour
        QTest::addColumn<bool>("enabled");
        for (THEME_T theme : {THEME_DARK, THEME_LIGHT}) {
            const char *name = theme == THEME_DARK ? "dark" : "light";
            QTest::addRow("%s off", name) << theme << 0 << QColor() << false;
            QTest::addRow("%s green", name) << theme << 1 << Green << true;
            QTest::addRow("%s red", name) << theme << 2 << Red << true;
            QTest::addRow("%s orange", name) << theme << 3 << Orange << true;
            QTest::addRow("%s 7 is red", name) << theme << 7 << Red << true;
            QTest::addRow("%s -1 is red", name) << theme << -1 << Red << true;
        }
    }
    void stateColours()
    {
        QFETCH(THEME_T, theme);
        QFETCH(int, state);
        QFETCH(QColor, colour);
        QFETCH(bool, enabled);
        // An invalid colour in the data marks the off state, whose expected face is read from the
        // theme's palette at run time.
        if (!colour.isValid())
            colour = themePalette(theme).color(QPalette::Button);

        StatusButton button;
        button.onNewTheme(theme);
        button.setState(state);
        QCOMPARE(button.state(), state);
        QCOMPARE(button.isEnabled(), enabled);
        QVERIFY(paintedInEveryGroup(button, colour));

        button.resize(80, 30);
        // Pixel (40, 15) is the centre of the 80 by 30 button, away from the frame that Fusion
        // draws around the face.
        const QColor middle = button.grab().toImage().pixelColor(40, 15);
        QVERIFY2(sameHue(middle, colour),
                 qPrintable(QStringLiteral("got %1, expected the hue of %2").arg(middle.name(), colour.name())));
    }

    void themeChangeKeepsStateColours()
    {
        StatusButton off;
        StatusButton orange;
        orange.setState(3);
        for (THEME_T theme : {THEME_DARK, THEME_LIGHT}) {
            off.onNewTheme(theme);
            orange.onNewTheme(theme);
            QVERIFY(paintedInEveryGroup(off, themePalette(theme).color(QPalette::Button)));
            QVERIFY(!off.isEnabled());
            QVERIFY(paintedInEveryGroup(orange, Orange));
            QVERIFY(orange.isEnabled());
            // The rest of the button follows the theme.
            QCOMPARE(orange.palette().color(QPalette::ButtonText), themePalette(theme).color(QPalette::ButtonText));
        }
        // Back to 0 after a state: the current theme's colour, disabled again.
        orange.setState(0);
        QVERIFY(paintedInEveryGroup(orange, themePalette(THEME_LIGHT).color(QPalette::Button)));
        QVERIFY(!orange.isEnabled());
    }

    void newButtonIsOff()
    {
        StatusButton button;
        QCOMPARE(button.state(), 0);
        QVERIFY(!button.isEnabled());
        // No theme yet: the unset base colour still paints.
        QVERIFY(!button.grab().isNull());
    }

    void registryFollowsLifetime()
    {
        // The registry is shared by the whole test program, so its size is compared with the size
        // before, not with zero.
        const int before = statusButtonRegistry().size();
        auto parent = std::make_unique<QWidget>();
        auto *a = new StatusButton(parent.get());
        auto *b = new StatusButton(parent.get());
        QCOMPARE(statusButtonRegistry().size(), before + 2);
        QVERIFY(statusButtonRegistry().contains(a));
        delete a;
        QVERIFY(!statusButtonRegistry().contains(a));
        QVERIFY(statusButtonRegistry().contains(b));
        // Destroying the parent deletes b as its child, and b must leave the registry too,
        // bringing the count back to where it started.
        parent.reset();
        QCOMPARE(statusButtonRegistry().size(), before);
    }
};

QTEST_MAIN(TstStatusButton)
#include "tst_statusbutton.moc"
