// The main window in-process, as the program builds it with a window, for
// tools/soak_scripts.py: lines on standard input switch its live view
// ("live on", "live off"), as the user's switch does, while scripts capture.
//
//   vn_soak_host    (its environment as the program's: VELTRANOVA_PORT, ...)

#include "MainWindow.h"
#include "Switch.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));
    MainWindow window;
    window.show();

    auto *liveView = window.findChild<Switch *>(QStringLiteral("LFCB"));
    if (!liveView) {
        std::cerr << "vn_soak_host: the window has no live view switch" << std::endl;
        return 2;
    }
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input, liveView] {
        // Every line read at once, not only the first.
        do {
            std::string line;
            if (!std::getline(std::cin, line)) {
                // The soak ended: the program ends with it.
                input.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            if (line == "live on" || line == "live off") {
                liveView->setChecked(line == "live on");
                std::cerr << "vn_soak_host: " << line << " -> live view " << (liveView->isChecked() ? "on" : "off")
                          << std::endl;
            }
        } while (std::cin.rdbuf()->in_avail() > 0);
    });
    return app.exec();
}
