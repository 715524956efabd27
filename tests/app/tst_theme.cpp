/*
 * Tests that a theme switch on the main window reaches the application palette and style, the
 * spectrum chart, the spectral view, every switch, the status and action buttons, the
 * intensity-calibration plot, the link status and the save dialog. One window is built from
 * cleared settings in initTestCase and shared by every test slot, so a test sets the other theme
 * first and then the chosen one, whatever the previous slot left. Rows carry themes as ints that
 * each test casts back to THEME_T. The contrast helpers turn colours into WCAG ratios and blend
 * translucent legend brushes over their background first. Tests that change shared state restore
 * it at the end.
 */
#include "ConnectionRules.h"
#include "ThemePalette.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "RandomColor.h"
#include "SpectralImageView.h"
#include "StatusButton.h"
#include "Switch.h"
#include "XlsxSaveBox.h"
#include "SettingsNames.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// Records every newTheme of a window.
class ThemeRecorder
{
public:
    explicit ThemeRecorder(MainWindow &window)
    {
        // The lambda captures this, so the recorder must not move once connected.
        connection = QObject::connect(&window, &MainWindow::newTheme, [this](THEME_T theme) { themes << theme; });
    }
    // Disconnecting stops the window from calling the lambda after the recorder is gone, since the
    // shared window outlives every test's recorder.
    ~ThemeRecorder() { QObject::disconnect(connection); }

    // Themes in the order they were emitted; tests compare the whole list, so a repeated emission
    // shows up as a repeated entry.
    QList<THEME_T> themes;

private:
    QMetaObject::Connection connection;
};

// Looks the name up among all descendants of the window; on no match it logs the name and returns
// null, so the failure that follows can be traced to that name.
template <typename T> T *child(const MainWindow &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no object" << name;
    return found;
}

void addThemeRows()
{
    // Rows hold the theme as an int; each test converts it back with THEME_T(theme).
    QTest::addColumn<int>("theme");
    QTest::newRow("dark") << int(THEME_DARK);
    QTest::newRow("light") << int(THEME_LIGHT);
}

// WCAG's contrast ratio, from the relative luminance of sRGB colours.
double luminance(const QColor &c)
{
    // Undoes the sRGB gamma per channel: 0.5 lies above 0.03928, so it becomes ((0.5 + 0.055) /
    // 1.055)^2.4 ≈ 0.214; values at or below the threshold are divided by 12.92.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // Green weighs most; white gives 1.0 and black 0.0.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance is always on top, so argument order does not matter: white on black
    // gives 1.05 / 0.05 = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour laid over an opaque one.
QColor over(const QColor &top, const QColor &below)
{
    // With alpha 1 the result is the top colour, with alpha 0 the colour below; below's own alpha
    // is ignored and the result is opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(a * top.redF() + (1 - a) * below.redF(), a * top.greenF() + (1 - a) * below.greenF(),
                            a * top.blueF() + (1 - a) * below.blueF());
}

// The theme other than the given one, so that every switch is a real change.
THEME_T other(THEME_T theme)
{
    // Any theme other than THEME_DARK maps to THEME_DARK.
    return theme == THEME_DARK ? THEME_LIGHT : THEME_DARK;
}

} // namespace

class TstTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void startsDarkWithFusion();
    void applicationPalette_data();
    void applicationPalette();
    void chartFollows_data();
    void chartFollows();
    void spectralViewFollows_data();
    void spectralViewFollows();
    void switchesFollowSilently_data();
    void switchesFollowSilently();
    void blockedSwitchStaysBlocked();
    void statusButtonFollows_data();
    void statusButtonFollows();
    void unlitActionButtonsFollow_data();
    void unlitActionButtonsFollow();
    void sameThemeTwiceEmitsTwice();
    void intensityCalibrationPlotFollows_data();
    void intensityCalibrationPlotFollows();
    void intensityCalibrationPlotStartsInTheStoredTheme();
    void saveGraphsDialogFollows_data();
    void saveGraphsDialogFollows();
    void curvesAndTextsStandOut_data();
    void curvesAndTextsStandOut();

private:
    std::unique_ptr<MainWindow> window;
};

void TstTheme::initTestCase()
{
    // Stored settings are cleared before the window is built, so startsDarkWithFusion sees the
    // state a window gets from empty settings.
    QSettings().clear();
    window = std::make_unique<MainWindow>();
}

void TstTheme::cleanupTestCase()
{
    // The window is destroyed here, before the application object goes away.
    window.reset();
}

void TstTheme::startsDarkWithFusion()
{
    // QtTest runs slots in declaration order, so this runs before any test calls setTheme.
    QCOMPARE(window->theme, THEME_DARK);
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::palette().color(QPalette::Window), themePalette(THEME_DARK).color(QPalette::Window));
}

void TstTheme::applicationPalette_data()
{
    addThemeRows();
}

void TstTheme::applicationPalette()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));

    // Created after the first switch, so it records only the switch to the selected theme.
    ThemeRecorder announced(*window);
    window->setTheme(selected);

    QCOMPARE(window->theme, selected);
    QCOMPARE(announced.themes, QList<THEME_T>{selected});
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));

    const QPalette expected = themePalette(selected);
    const QPalette actual = QApplication::palette();
    // Three colour groups times seven roles: 21 comparisons, each naming its group and role on
    // failure.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                         QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
            QVERIFY2(actual.color(group, role) == expected.color(group, role),
                     qPrintable(QStringLiteral("group %1 role %2").arg(group).arg(role)));
        }
    }
}

void TstTheme::chartFollows_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("axis");
    QTest::newRow("dark") << int(THEME_DARK) << QColor(Qt::white);
    QTest::newRow("light") << int(THEME_LIGHT) << QColor(Qt::black);
}

void TstTheme::chartFollows()
{
    QFETCH(int, theme);
    QFETCH(QColor, axis);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    window->setTheme(selected);

    auto *chart = child<OrlaChart>(*window, "GV");
    QCOMPARE(chart->theme, selected);
    // The axis line and tick labels take the theme's axis colour: white when dark, black when
    // light.
    QCOMPARE(chart->xAxis->basePen().color(), axis);
    QCOMPARE(chart->yAxis->tickLabelColor(), axis);
}

void TstTheme::spectralViewFollows_data()
{
    addThemeRows();
}

void TstTheme::spectralViewFollows()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    window->setTheme(selected);

    auto *view = child<SpectralImageView>(*window, "GV_SPECTRALVIEW");
    QVERIFY(view->scene());
    // The scene's background must equal the selected palette's Window colour.
    QCOMPARE(view->scene()->backgroundBrush().color(), themePalette(selected).color(QPalette::Window));
}

void TstTheme::switchesFollowSilently_data()
{
    addThemeRows();
}

// Every switch takes the new palette, keeps its state and tells nobody.
void TstTheme::switchesFollowSilently()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));

    auto *on = child<Switch>(*window, "AS_CB");
    auto *off = child<Switch>(*window, "LFCB");
    // Preconditions of the shared window: one switch is checked and one unchecked, so both states
    // are checked after the switch.
    QVERIFY(on->isChecked());
    QVERIFY(!off->isChecked());
    // The spies attach after the first switch, so only signals caused by the second one count.
    QSignalSpy onState(on, &Switch::stateChanged);
    QSignalSpy onToggled(on, &Switch::toggled);
    QSignalSpy offState(off, &Switch::stateChanged);
    QSignalSpy offToggled(off, &Switch::toggled);

    window->setTheme(selected);

    QVERIFY(on->isChecked());
    QVERIFY(!off->isChecked());
    QCOMPARE(onState.count() + onToggled.count() + offState.count() + offToggled.count(), 0);
    const QColor background = themePalette(selected).color(QPalette::Window);
    // Each registered switch, including ones not named above, must carry the new Window colour and
    // must not be left with its signals blocked.
    for (Switch *item : switchRegistry()) {
        QVERIFY2(item->palette().color(QPalette::Window) == background, qPrintable(item->objectName()));
        QVERIFY2(!item->signalsBlocked(), qPrintable(item->objectName()));
    }
}

void TstTheme::blockedSwitchStaysBlocked()
{
    // This switch has no parent in the window, yet setTheme still restyles it; its blocked signals
    // must stay blocked.
    Switch quiet(QStringLiteral("quiet"));
    quiet.setChecked(true);
    quiet.blockSignals(true);
    window->setTheme(THEME_LIGHT);
    QVERIFY(quiet.signalsBlocked());
    QVERIFY(quiet.isChecked());
    QCOMPARE(quiet.palette().color(QPalette::Window), themePalette(THEME_LIGHT).color(QPalette::Window));
}

void TstTheme::statusButtonFollows_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("colour"); // invalid: the theme's button colour
    for (THEME_T theme : {THEME_DARK, THEME_LIGHT}) {
        const char *name = theme == THEME_DARK ? "dark" : "light";
        // Invalid colour for state 0; the test replaces it with the theme's Button colour.
        QTest::addRow("%s off", name) << int(theme) << 0 << QColor();
        QTest::addRow("%s valid", name) << int(theme) << 1 << QColor(76, 187, 23);
        QTest::addRow("%s outdated", name) << int(theme) << 2 << QColor(184, 15, 10);
        QTest::addRow("%s running", name) << int(theme) << 3 << QColor(200, 140, 10);
    }
}

void TstTheme::statusButtonFollows()
{
    QFETCH(int, theme);
    QFETCH(int, state);
    QFETCH(QColor, colour);
    const auto selected = THEME_T(theme);
    if (!colour.isValid())
        colour = themePalette(selected).color(QPalette::Button);

    auto *preheat = child<StatusButton>(*window, "PREHEATBT");
    // The current state is saved and put back at the end, so later tests find the preheat button
    // as it was.
    const int previous = preheat->state();
    preheat->setState(state);
    window->setTheme(other(selected));
    window->setTheme(selected);

    QCOMPARE(preheat->palette().color(preheat->backgroundRole()), colour);
    // State 0 disables the button; any other state enables it.
    QCOMPARE(preheat->isEnabled(), state != 0);
    preheat->setState(previous);
}

void TstTheme::unlitActionButtonsFollow_data()
{
    addThemeRows();
}

// DARK and REFERENCE without a valid spectrum are the theme's own buttons,
// whichever theme they were switched off in.
void TstTheme::unlitActionButtonsFollow()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    // Disabled while the other theme is active, so the test shows that the later switch recolours
    // them instead of keeping the colours set when they were disabled.
    window->set_BGBT_disabled();
    window->set_REFBT_disabled();
    window->setTheme(selected);

    const QPalette expected = themePalette(selected);
    for (const char *name : {"BGBT", "REFBT"}) {
        auto *button = child<QPushButton>(*window, name);
        // Greyed without a board: the theme's disabled colours then.
        const QPalette::ColorGroup group = button->isEnabled() ? QPalette::Active : QPalette::Disabled;
        QVERIFY2(button->palette().color(group, QPalette::Button) == expected.color(group, QPalette::Button), name);
        QVERIFY2(button->palette().color(group, QPalette::ButtonText) == expected.color(group, QPalette::ButtonText),
                 name);
    }
}

void TstTheme::sameThemeTwiceEmitsTwice()
{
    window->setTheme(THEME_LIGHT);
    // Taken after light is already active, so the repeated calls must leave it unchanged.
    const QColor before = QApplication::palette().color(QPalette::Window);
    ThemeRecorder announced(*window);
    window->setTheme(THEME_LIGHT);
    window->setTheme(THEME_LIGHT);
    // setTheme emits newTheme on every call, even when the theme does not change.
    QCOMPARE(announced.themes, QList<THEME_T>({THEME_LIGHT, THEME_LIGHT}));
    QCOMPARE(QApplication::palette().color(QPalette::Window), before);
    QCOMPARE(child<OrlaChart>(*window, "GV")->theme, THEME_LIGHT);
}

void TstTheme::intensityCalibrationPlotFollows_data()
{
    // Same rows as chartFollows: the plot's axes must match the chart's colours.
    chartFollows_data();
}

// Axes and backgrounds as the spectrum chart's; the capture graph, drawn in
// the look's default colour, stays visible on the new background.
void TstTheme::intensityCalibrationPlotFollows()
{
    QFETCH(int, theme);
    QFETCH(QColor, axis);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    window->setTheme(selected);

    auto *chart = child<OrlaChart>(*window, "GV");
    auto *plot = child<QCustomPlot>(*window, "CALCP");
    QCOMPARE(plot->xAxis->basePen().color(), axis);
    QCOMPARE(plot->yAxis->tickLabelColor(), axis);
    QCOMPARE(plot->yAxis->labelColor(), axis);
    const QGradient *plotArea = plot->axisRect()->backgroundBrush().gradient();
    const QGradient *chartArea = chart->axisRect()->backgroundBrush().gradient();
    // Both backgrounds must be gradients; comparing their stops means the two plot areas are
    // painted the same.
    QVERIFY(plotArea && chartArea);
    QCOMPARE(plotArea->stops(), chartArea->stops());
    QCPGraph *captured = nullptr;
    for (int i = 0; i < plot->graphCount(); ++i) {
        // The captured-data graph is found by its name; if several match, the last one counts.
        if (plot->graph(i)->name() == QLatin1String("Captured data"))
            captured = plot->graph(i);
    }
    QVERIFY(captured);
    QCOMPARE(captured->pen().color(), axis);
}

void TstTheme::intensityCalibrationPlotStartsInTheStoredTheme()
{
    // The stored value is read when the window is built; it is removed right away so that no later
    // window starts light.
    QSettings().setValue(QStringLiteral("MainWindow/theme"), QStringLiteral("light"));
    MainWindow started;
    QSettings().remove(QStringLiteral("MainWindow/theme"));
    QCOMPARE(started.theme, THEME_LIGHT);
    QCOMPARE(child<QCustomPlot>(started, "CALCP")->xAxis->basePen().color(), QColor(Qt::black));
    // Puts the shared window back in dark, the state the earlier slots began from.
    window->setTheme(THEME_DARK);
}

void TstTheme::curvesAndTextsStandOut_data()
{
    addThemeRows();
}

// Every curve of the intensity-calibration plot, on its area and in the
// legend box, the legend's names, and the link status in each of its states
// read at 3:1 or more in both themes.
void TstTheme::curvesAndTextsStandOut()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    window->setTheme(selected);
    // The minimum ratio, checked against each curve, the legend names and every status colour.
    const double least = 3.0;

    auto *plot = child<QCustomPlot>(*window, "CALCP");
    // Exactly six curves are expected; the loop below checks each of them.
    QCOMPARE(plot->graphCount(), 6);
    // brushColours gives the colours the area's brush paints with, so each colour of a gradient is
    // checked.
    for (const QColor &area : brushColours(plot->axisRect()->backgroundBrush())) {
        // The legend brush may be translucent, so the box's real colour is blended over each area
        // colour first.
        const QColor legendBox = over(plot->legend->brush().color(), area);
        QVERIFY2(contrast(plot->legend->textColor(), legendBox) >= least, "legend names");
        for (int i = 0; i < plot->graphCount(); ++i) {
            const QColor curve = plot->graph(i)->pen().color();
            QVERIFY2(contrast(curve, area) >= least, qPrintable(plot->graph(i)->name() + " on the plot area"));
            QVERIFY2(contrast(curve, legendBox) >= least, qPrintable(plot->graph(i)->name() + " in the legend"));
        }
    }

    auto *status = child<QLabel>(*window, "LB_STATUS");
    const QColor panel = themePalette(selected).color(QPalette::Window);
    // Three link states while idle, and Ready while updating.
    for (const auto &[state, updating] : {std::pair{ConnectionState::NotConnected, false},
                                          std::pair{ConnectionState::Ready, false},
                                          std::pair{ConnectionState::Busy, false},
                                          std::pair{ConnectionState::Ready, true}}) {
        // The style sheet is built for the selected theme; ensurePolished applies it, so the
        // palette read next holds its text colour.
        status->setStyleSheet(ConnectionRules::statusStyleSheet(state, false, updating, 9, selected));
        status->ensurePolished();
        const QColor text = status->palette().color(QPalette::WindowText);
        QVERIFY2(contrast(text, panel) >= least, qPrintable(ConnectionRules::statusText(state, false, updating)));
    }
}

void TstTheme::saveGraphsDialogFollows_data()
{
    addThemeRows();
}

// The "Save graphs" dialog takes the theme's palette: its header reads on
// its band in both themes.
void TstTheme::saveGraphsDialogFollows()
{
    QFETCH(int, theme);
    const auto selected = THEME_T(theme);
    window->setTheme(other(selected));
    window->setTheme(selected);

    QStringList names{QStringLiteral("Capture")};
    // The dialog gets its names by pointer and the window as parent, and is built after the
    // switch, so it must take the theme when it is created.
    XlsxSaveBox box(&names, window.get());
    const QPalette expected = themePalette(selected);
    auto *header = box.findChild<QLabel *>(QStringLiteral("lgraph"));
    QVERIFY(header);
    QCOMPARE(header->palette().color(QPalette::WindowText), expected.color(QPalette::WindowText));
    // Both the header's text colour and the dialog's background must come from the selected
    // palette.
    QCOMPARE(box.palette().color(QPalette::Window), expected.color(QPalette::Window));
}

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
