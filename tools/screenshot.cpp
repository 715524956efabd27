// Builds the main window in-process, as the program does with a window, and
// saves a picture of the whole screen once it has settled. Run it through
// tools/screenshot.sh, which gives it a virtual X display.
//
//   vn_screenshot <output.png> [--theme dark|light] [--tab <tab name>] [--delay <ms>]

#include "MainWindow.h"
#include "SpectroTabWidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
    parser.addOptions({themeOption, tabOption, delayOption, languageOption});
    parser.addHelpOption();
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString output = parser.positionalArguments().first();

    MainWindow window;
    window.setModeGUI(MODE_WITH_GUI);
    window.show();
    window.setTheme(parser.value(themeOption) == QLatin1String("light") ? THEME_LIGHT : THEME_DARK);
    if (parser.isSet(languageOption))
        window.loadLanguage(parser.value(languageOption));
    if (parser.isSet(tabOption)) {
        auto *tabs = window.findChild<SpectroTabWidget *>(QStringLiteral("tabWidget"));
        tabs->showTab(parser.value(tabOption));
        tabs->selectTab(parser.value(tabOption));
    }

    int result = 1;
    QTimer::singleShot(parser.value(delayOption).toInt(), &app, [&] {
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        if (picture.save(output, "PNG"))
            result = 0;
        else
            std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        app.quit();
    });
    app.exec();
    return result;
}
