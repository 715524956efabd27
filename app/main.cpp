#include "InstanceLock.h"
#include "MainWindow.h"
#include "ShellLogging.h"

#include <QApplication>
#include <QDebug>
#include <QLocalServer>

#include <iostream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Every default-constructed QSettings opens ~/.config/Brevant/Veltranova.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));
    InstanceLock::quitOnTerminate(app);

    const bool withGui = !InstanceLock::startsWithoutGui(QCoreApplication::arguments());
    const InstanceLock::Location lockLocation = InstanceLock::lockLocation();
    if (!lockLocation.error.isEmpty()) {
        std::cerr << "veltranova: no safe place for the instance lock: " << qPrintable(lockLocation.error)
                  << "; not starting" << std::endl;
        return 1;
    }
    const QString withGuiName = InstanceLock::lockPath(InstanceLock::withGuiName);
    const QString withoutGuiName = InstanceLock::lockPath(InstanceLock::withoutGuiName);

    const bool withoutGuiTaken = InstanceLock::isTaken(withoutGuiName);
    const bool withGuiTaken = InstanceLock::isTaken(withGuiName);
    const InstanceLock::StartPlan plan = InstanceLock::planStart(withGuiTaken, withoutGuiTaken, withGui);
    if (plan.endHiddenInstance) {
        const qint64 hiddenPid = InstanceLock::readPidFile(InstanceLock::pidFilePath());
        InstanceLock::runKillerScript(InstanceLock::killerScriptPath(QCoreApplication::applicationDirPath()),
                                      InstanceLock::pidFilePath());
        // Two instances must never share the board: give up rather than run
        // beside one that survived the script.
        if (plan.run && !InstanceLock::waitUntilFree(withoutGuiName, 3000)) {
            std::cerr << "veltranova: the instance without a window still runs and did not end; not starting"
                      << std::endl;
            return 1;
        }
        // A start with a window always wins: say whom it replaced.
        if (plan.run) {
            std::cerr << "veltranova: replaced the instance without a window that ran for this user";
            if (hiddenPid > 0)
                std::cerr << " (process " << hiddenPid << ")";
            std::cerr << "; a start with a window ends it" << std::endl;
        }
    }
    if (!plan.run) {
        std::cerr << "veltranova: an instance " << (withGuiTaken ? "with" : "without")
                  << " a window already runs for this user; not starting" << std::endl;
        return 1;
    }

    // The pid file is in place before the lock can be seen, so a start with a
    // window that finds the lock also finds whom to end.
    const QString pidFile = InstanceLock::pidFilePath();
    const qint64 pid = QCoreApplication::applicationPid();
    if (!withGui)
        InstanceLock::writePidFile(pidFile, pid);
    QLocalServer withGuiServer;
    QLocalServer withoutGuiServer;
    QLocalServer &lock = withGui ? withGuiServer : withoutGuiServer;
    const QString &lockName = withGui ? withGuiName : withoutGuiName;
    // Unlocked, this start and every later one would share the board.
    if (!InstanceLock::listen(lock, lockName)) {
        if (!withGui)
            InstanceLock::removePidFile(pidFile, pid);
        std::cerr << "veltranova: cannot hold the instance lock " << qPrintable(lockName) << ": "
                  << qPrintable(lock.errorString()) << "; not starting" << std::endl;
        return 1;
    }

    MainWindow window;
    if (withGui) {
        window.setModeGUI(MODE_WITH_GUI);
        window.show();
        qCDebug(lcShell) << "Start with GUI";
    } else {
        QApplication::setQuitOnLastWindowClosed(false);
        window.setModeGUI(MODE_NO_GUI);
        window.hide();
        std::cout << "Start without GUI" << std::endl;
    }

    const int result = InstanceLock::terminationRequested() ? 0 : app.exec();
    if (InstanceLock::terminationRequested())
        qInfo().noquote() << "[MAIN] ending:" << InstanceLock::terminationReason();
    if (!withGui)
        InstanceLock::removePidFile(pidFile, pid);
    return result;
}
