// Builds the main window in-process, as the program does with a window, and
// saves a picture of the whole screen once it has settled. Run it through
// tools/screenshot.sh, which gives it a virtual X display.
//
//   vn_screenshot <output.png> [--theme dark|light] [--tab <tab name>] [--delay <ms>]
//                 [--language <code>] [--at-start] [--width <px>] [--user-mode 0|1|2]
//                 [--click <button object name>]... [--font-size <pt>]
//                 [--timelapse-series <captures>]
//
// With --at-start the theme and language are stored before the window is
// built, as a restart finds them; otherwise they are switched at run time.

#include "MainWindow.h"
#include "ModTimelapse.h"
#include "SpectroTabWidget.h"
#include "ThemeSetting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace
{
// A series of 2048-point captures whose peak drifts and grows from one
// capture to the next, as the Timelapse tab is fed by the board.
void feedTimelapseSeries(ModTimelapse *timelapse, int captures)
{
    constexpr int points = 2048;
    QVector<double> x(points);
    // Spreads x evenly from 340 to 1040: i = 0 gives 340 and i = 2047 gives 1040.
    for (int i = 0; i < points; ++i)
        x[i] = 340.0 + 700.0 * i / (points - 1);
    for (int capture = 0; capture < captures; ++capture) {
        // The peak moves from 500 to 700 over the series; with 5 captures it sits at 500, 550,
        // 600, 650, 700. std::max keeps a one-capture series from dividing by zero, leaving its
        // peak at 500.
        const double peak = 500.0 + 200.0 * capture / std::max(1, captures - 1);
        QVector<double> y(points);
        for (int i = 0; i < points; ++i)
            y[i] = 800.0 + (1500.0 + 10.0 * capture) * std::exp(-std::pow((x[i] - peak) / 40.0, 2));
        timelapse->onNewCapture(x, y);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The names are set before any QSettings is made, so the values stored below go to the same
    // settings store.
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file to write"));
    const QCommandLineOption themeOption(QStringLiteral("theme"), QStringLiteral("dark or light"),
                                         QStringLiteral("theme"), QStringLiteral("dark"));
    const QCommandLineOption tabOption(QStringLiteral("tab"), QStringLiteral("tab to show and select"),
                                       QStringLiteral("name"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("milliseconds before the picture"),
                                         QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("language code of a translation beside the program"),
                                            QStringLiteral("code"));
    const QCommandLineOption atStartOption(QStringLiteral("at-start"),
                                           QStringLiteral("store theme and language before the window is built"));
    const QCommandLineOption widthOption(QStringLiteral("width"), QStringLiteral("window width instead of maximised"),
                                         QStringLiteral("px"));
    const QCommandLineOption userModeOption(QStringLiteral("user-mode"),
                                            QStringLiteral("0 normal, 1 administrator, 2 superAdmin (unlocked)"),
                                            QStringLiteral("mode"));
    const QCommandLineOption clickOption(QStringLiteral("click"),
                                         QStringLiteral("button to click once the tab is shown (repeatable)"),
                                         QStringLiteral("object name"));
    const QCommandLineOption fontSizeOption(QStringLiteral("font-size"),
                                            QStringLiteral("font size in points, stored before the window is built"),
                                            QStringLiteral("pt"));
    const QCommandLineOption timelapseOption(QStringLiteral("timelapse-series"),
                                             QStringLiteral("synthetic captures fed to the Timelapse tab"),
                                             QStringLiteral("captures"));
    parser.addOptions({themeOption, tabOption, delayOption, languageOption, atStartOption, widthOption, userModeOption,
                       clickOption, fontSizeOption, timelapseOption});
    parser.addHelpOption();
    parser.process(app);
    // Exactly one positional argument is required; otherwise the help is shown and the program
    // exits with code 1.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString output = parser.positionalArguments().first();

    const bool light = parser.value(themeOption) == QLatin1String("light");
    const bool atStart = parser.isSet(atStartOption);
    // With --at-start, these values are written before the window is constructed.
    if (atStart) {
        QSettings settings;
        settings.setValue(QStringLiteral("MainWindow/theme"), ThemeSetting::storedValue(light ? THEME_LIGHT : THEME_DARK));
        if (parser.isSet(languageOption))
            settings.setValue(QStringLiteral("MainWindow/language"), parser.value(languageOption));
    }

    // The font size is stored whether or not --at-start is given, always before the window is
    // built.
    if (parser.isSet(fontSizeOption))
        QSettings().setValue(QStringLiteral("MainWindow/fontSize"), parser.value(fontSizeOption));

    // An unset or non-numeric mode reads as 0.
    const int userMode = parser.value(userModeOption).toInt();
    if (parser.isSet(userModeOption)) {
        QSettings settings;
        settings.setValue(QStringLiteral("MainWindow/usermode"), userMode);
    }

    MainWindow window;
    // superAdmin is never restored from the settings: unlocked here as a
    // right password unlocks it.
    if (parser.isSet(userModeOption) && userMode == 2) {
        window.onPassDialogPass(true);
        window.userMode = userMode;
        window.applyUserMode();
    }
    window.setModeGUI(MODE_WITH_GUI);
    if (parser.isSet(widthOption)) {
        window.showNormal();
        // The window sits at the top-left corner with the given width and a fixed height of 1100.
        window.setGeometry(0, 0, parser.value(widthOption).toInt(), 1100);
    } else {
        window.show();
    }
    if (!atStart) {
        // Without --at-start, the theme and language are switched after the window is shown.
        window.setTheme(light ? THEME_LIGHT : THEME_DARK);
        if (parser.isSet(languageOption))
            window.loadLanguage(parser.value(languageOption));
    }
    if (parser.isSet(tabOption)) {
        auto *tabs = window.findChild<SpectroTabWidget *>(QStringLiteral("tabWidget"));
        tabs->showTab(parser.value(tabOption));
        tabs->selectTab(parser.value(tabOption));
    }
    if (parser.isSet(timelapseOption))
        feedTimelapseSeries(window.modTimelapse, parser.value(timelapseOption).toInt());
    // Buttons are clicked in command-line order, after the tab and the timelapse data are set up.
    // Unknown names are reported and skipped.
    for (const QString &name : parser.values(clickOption)) {
        if (auto *button = window.findChild<QAbstractButton *>(name))
            button->click();
        else
            std::fprintf(stderr, "no button %s\n", qPrintable(name));
    }

    // Stays 1, the exit code, unless the picture is saved.
    int result = 1;
    // The delay counts from the start of the event loop; by default the window gets 1500 ms to
    // settle.
    QTimer::singleShot(parser.value(delayOption).toInt(), &app, [&] {
        // grabWindow(0) captures the whole screen, not just the main window.
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        if (picture.save(output, "PNG"))
            result = 0;
        else
            std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        // quit() ends app.exec(), and main then returns result.
        app.quit();
    });
    app.exec();
    return result;
}
