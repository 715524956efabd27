#include "InstanceLock.h"
#include "MainWindow.h"
#include "SettingsGuard.h"
#include "ShellLogging.h"

#include <QApplication>
#include <QDebug>
#include <QLocalServer>

#include <iostream>

namespace
{

// Says why the lock file could not be taken; the exit code of a refused start.
int refuseStart(const InstanceLock::FileLock &lock, const char *whenHeld)
{
    const QByteArray why = lock.error().isEmpty() ? QByteArray(whenHeld) : lock.error().toLocal8Bit();
    std::cerr << "veltranova: cannot take " << qPrintable(lock.path()) << ": " << why.constData() << "; not starting"
              << std::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Every default-constructed QSettings opens ~/.config/Brevant/Veltranova.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));
    // Before any QSettings reads them: a settings file that is no file is left unread.
    const auto settingsStandIn = SettingsGuard::guardAtStart();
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

    // Starts decide one after the other: between a start's probe and its
    // listen, no other start may probe.
    InstanceLock::FileLock startLock(InstanceLock::lockFilePath(InstanceLock::startLockName));
    if (!startLock.tryLock(30000))
        return refuseStart(startLock, "another start did not finish its own");
    // Held by whichever instance runs, until its process ends.
    InstanceLock::FileLock runningLock(InstanceLock::lockFilePath(InstanceLock::runningLockName));
    runningLock.tryLock();

    const bool withoutGuiTaken = InstanceLock::isTaken(withoutGuiName);
    const bool withGuiTaken = InstanceLock::isTaken(withGuiName);
    const InstanceLock::StartPlan plan = InstanceLock::planStart(withGuiTaken, withoutGuiTaken, withGui);
    if (plan.endHiddenInstance) {
        const qint64 hiddenPid = InstanceLock::readPidFile(InstanceLock::pidFilePath());
        InstanceLock::runKillerScript(InstanceLock::killerScriptPath(QCoreApplication::applicationDirPath()),
                                      InstanceLock::pidFilePath());
        // Two instances must never share the board: give up rather than run
        // beside one that survived the script.
        if (plan.run && !(InstanceLock::waitUntilFree(withoutGuiName, 3000) && runningLock.tryLock(3000))) {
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
    // Neither socket answers, yet an instance holds the lock: it is ending
    // (its socket goes first), or too busy to answer; a moment for the first.
    if (!runningLock.tryLock(3000))
        return refuseStart(runningLock, "another instance holds it and does not end");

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
    // The socket answers from here on: the next start may decide.
    startLock.unlock();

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
