/*
 * Tests the colour helpers: themePalette's role colours per theme, randomColor with and without a
 * plot area, readableOn with the graph hues, and distinctReadableColour for graphs opened one
 * after another. Contrast is measured with sRgbContrast, and the bar is a 3:1 ratio against every
 * colour of a plot area from plotAreaColours. graphColoursRead also checks that contrastRatio
 * agrees with sRgbContrast to within 1e-9. Nothing is shown on screen, so the tests run under
 * QTEST_GUILESS_MAIN.
 */
#include "ContrastRatio.h"
#include "GraphColours.h"
#include "RandomColor.h"
#include "ThemePalette.h"

#include <QtTest>

#include <algorithm>
#include <cmath>


class TstWidgetColours : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void themePalette_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("groupCode");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("highlight");
        const QColor darkBg(53, 53, 53), darkBase(96, 103, 111), purple(142, 45, 197);
        const QColor lightBg("#F5F5F5"), white("#FFFFFF");
        QTest::newRow("dark active") << 0 << int(QPalette::Active) << darkBg << QColor(217, 225, 229) << darkBase
                                     << purple;
        QTest::newRow("dark inactive") << 0 << int(QPalette::Inactive) << darkBg << QColor(217, 225, 229) << darkBase
                                       << purple;
        // The disabled groups differ from the active ones only in text colour, and in the light
        // theme also in highlight.
        QTest::newRow("dark disabled") << 0 << int(QPalette::Disabled) << darkBg << QColor(150, 155, 160) << darkBase
                                       << purple;
        QTest::newRow("light active") << 1 << int(QPalette::Active) << lightBg << QColor("#2E3440") << white
                                      << QColor("#4E97D1");
        QTest::newRow("light inactive") << 1 << int(QPalette::Inactive) << lightBg << QColor("#2E3440") << white
                                        << QColor("#4E97D1");
        QTest::newRow("light disabled") << 1 << int(QPalette::Disabled) << lightBg << QColor(120, 125, 130) << white
                                        << QColor("#009DCF");
    }
    void themePalette()
    {
        QFETCH(int, theme);
        QFETCH(int, groupCode);
        const auto group = QPalette::ColorGroup(groupCode);
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        QFETCH(QColor, highlight);

        const QPalette p = ::themePalette(THEME_T(theme));
        QCOMPARE(p.color(group, QPalette::Window), window);
        // In every group Button equals Window, and Text, WindowText and ButtonText all share one
        // colour.
        QCOMPARE(p.color(group, QPalette::Button), window);
        QCOMPARE(p.color(group, QPalette::WindowText), text);
        QCOMPARE(p.color(group, QPalette::Text), text);
        QCOMPARE(p.color(group, QPalette::ButtonText), text);
        QCOMPARE(p.color(group, QPalette::Base), base);
        QCOMPARE(p.color(group, QPalette::Highlight), highlight);
        QCOMPARE(p.brush(group, QPalette::Window).style(), Qt::SolidPattern);
        // Roles the themes do not name keep the default palette's colours.
        const QPalette defaults;
        QCOMPARE(p.color(group, QPalette::Link), defaults.color(group, QPalette::Link));
        QCOMPARE(p.color(group, QPalette::ToolTipBase), defaults.color(group, QPalette::ToolTipBase));
    }

    // A theme value outside the known ones gives a default-constructed palette.
    void unknownThemeGivesDefaultPalette() { QCOMPARE(::themePalette(THEME_T(5)), QPalette()); }

    void randomColorIsOpaqueAndBelow255()
    {
        for (int i = 0; i < 200; ++i) {
            const QColor c = randomColor();
            QVERIFY(c.isValid());
            QCOMPARE(c.alpha(), 255);
            // Every channel must stay at 254 or below, and alpha stays at 255.
            QVERIFY(c.red() < 255 && c.green() < 255 && c.blue() < 255);
        }
    }

    // A colour drawn for a plot area reads at 3:1 or more on each of its
    // colours, the ratio computed here from the sRGB definition.
    void randomColorStandsOut_data()
    {
        QTest::addColumn<QList<QColor>>("area");
        QTest::newRow("white") << QList<QColor>{Qt::white};
        QTest::newRow("light gradient") << QList<QColor>{QColor("#F5F5F5"), QColor("#FFFFFF")};
        QTest::newRow("dark gradient") << QList<QColor>{QColor(53, 53, 53), QColor(30, 30, 30)};
        QTest::newRow("middle grey, no room") << QList<QColor>{QColor(119, 119, 119), QColor(130, 130, 130)};
    }

    void randomColorStandsOut()
    {
        QFETCH(QList<QColor>, area);
        const auto contrast = sRgbContrast;
        double best = 0;
        for (const QColor &candidate : {QColor(Qt::black), QColor(Qt::white)}) {
            // 21 is the highest ratio the sRGB contrast formula can give (white on black), so the
            // search for the worst background starts there.
            double worst = 21;
            for (const QColor &background : area)
                worst = std::min(worst, contrast(candidate, background));
            best = std::max(best, worst);
        }
        // best is how well the better of black or white reads on the whole area. When even that is
        // below 3, the bar drops to best, so every row can pass.
        const double least = std::min(3.0, best);
        for (int i = 0; i < 300; ++i) {
            const QColor c = randomColor(area);
            QCOMPARE(c.alpha(), 255);
            for (const QColor &background : area)
                QVERIFY2(contrast(c, background) >= least - 1e-9, qPrintable(c.name() + " on " + background.name()));
        }
    }

    // Every colour a graph is given (the saved copies' hues, the math
    // result's blue, the test solution's red, the default white and black)
    // is drawn at 3:1 or more on every colour of each theme's plot area (the
    // report's is the light one), in its own hue when it has one.
    void graphColoursRead_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<int>("theme");
        QList<QColor> given = graphHues();
        given << QColor(Qt::blue) << QColor(Qt::red) << QColor(Qt::white) << QColor(Qt::black);
        for (const QColor &colour : qAsConst(given)) {
            QTest::addRow("%s dark", qPrintable(colour.name())) << colour << int(THEME_DARK);
            QTest::addRow("%s light", qPrintable(colour.name())) << colour << int(THEME_LIGHT);
        }
    }
    void graphColoursRead()
    {
        QFETCH(QColor, given);
        QFETCH(int, theme);
        const QList<QColor> area = plotAreaColours(THEME_T(theme));
        // readableOn returns the colour actually drawn for a given graph colour on this area.
        const QColor drawn = readableOn(given, area);
        for (const QColor &background : area) {
            QVERIFY2(sRgbContrast(drawn, background) >= 3.0,
                     qPrintable(drawn.name() + " on " + background.name()));
            QVERIFY(std::abs(contrastRatio(drawn, background) - sRgbContrast(drawn, background)) < 1e-9);
        }
        // The hue check applies only to coloured inputs that were not swapped for black or white.
        // The 2-degree slack allows for rounding in the adjusted colour.
        if (given.hslSaturation() > 0 && drawn != QColor(Qt::black) && drawn != QColor(Qt::white))
            QVERIFY2(std::min(std::abs(drawn.hslHue() - given.hslHue()), 360 - std::abs(drawn.hslHue() - given.hslHue())) <= 2,
                     qPrintable(drawn.name()));
        // A colour that already reads is drawn as given.
        const bool reads = std::all_of(area.cbegin(), area.cend(),
                                       [&](const QColor &background) { return sRgbContrast(given, background) >= 3.0; });
        // A colour that already reads must come back unchanged, and one that does not read must be
        // changed.
        if (reads)
            QCOMPARE(drawn, given);
        else
            QVERIFY(drawn != given);
    }

    // The saved copies' hues stay told apart in each theme.
    void graphHuesStayDistinct()
    {
        for (const THEME_T theme : {THEME_DARK, THEME_LIGHT}) {
            QSet<QRgb> drawn;
            for (const QColor &hue : graphHues())
                drawn.insert(readableOn(hue, plotAreaColours(theme)).rgb());
            QCOMPARE(drawn.size(), graphHues().size());
        }
    }

    // Graphs opened one after another beside the live capture take hues a
    // glance tells apart (not mostly greens), each readable on the plot area
    // of the theme, as long as the wheel has room; the drawn hues come from
    // the colours themselves.
    void openedGraphsTakeDistinctReadableHues_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("live");
        QTest::newRow("dark") << int(THEME_DARK) << QColor(Qt::white);
        QTest::newRow("light") << int(THEME_LIGHT) << QColor(Qt::black);
    }
    void openedGraphsTakeDistinctReadableHues()
    {
        QFETCH(int, theme);
        QFETCH(QColor, live);
        const QList<QColor> area = plotAreaColours(THEME_T(theme));
        // The live colour comes first. The hue-gap check starts at index 1 because the live white
        // or black has no hue to keep away from.
        QList<QColor> inUse{live};
        // The gap is the shorter way round the wheel: hues 350 and 10 give 340, and min(340, 20) =
        // 20.
        const auto hueApart = [](const QColor &a, const QColor &b) {
            const int d = std::abs(a.hslHue() - b.hslHue());
            return std::min(d, 360 - d);
        };
        for (int opened = 0; opened < 8; ++opened) {
            const QColor next = distinctReadableColour(inUse, area);
            // Each opened graph must get a coloured hue, not a grey, that reads on every area
            // colour and sits at least 25 degrees from every earlier pick.
            QVERIFY(next.hslSaturation() > 0);
            for (const QColor &background : area)
                QVERIFY2(sRgbContrast(next, background) >= 3.0, qPrintable(next.name() + " on " + background.name()));
            for (int i = 1; i < inUse.size(); ++i)
                QVERIFY2(hueApart(next, inUse.at(i)) >= 25,
                         qPrintable(QStringLiteral("%1 beside %2").arg(next.name(), inUse.at(i).name())));
            inUse << next;
        }
    }
};

QTEST_GUILESS_MAIN(TstWidgetColours)
#include "tst_widgetcolours.moc"
