#include "InstanceLock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace InstanceLock
{

QString lockFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir::cleanPath(runtime.isEmpty() ? QDir::tempPath() : runtime);
}

QString lockPath(const char *name)
{
    return lockFolder() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('_') + QString::number(::getuid());
}

bool startsWithoutGui(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1String("--nogui")) || argument.contains(QLatin1String("-ng")))
            return true;
    }
    return false;
}

StartPlan planStart(bool withGuiTaken, bool withoutGuiTaken, bool startWithGui)
{
    StartPlan plan;
    // An instance with a window takes precedence over one without.
    plan.endHiddenInstance = startWithGui && withoutGuiTaken;
    plan.run = !withGuiTaken && (startWithGui || !withoutGuiTaken);
    return plan;
}

bool isTaken(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name, QIODevice::ReadWrite);
    const bool taken = probe.isOpen();
    probe.abort();
    return taken;
}

bool waitUntilFree(const QString &name, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (isTaken(name)) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

bool listen(QLocalServer &server, const QString &name)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!isTaken(name))
        QLocalServer::removeServer(name);
    if (!server.listen(name)) {
        qWarning() << "[MAIN] could not listen on" << name << ":" << server.errorString();
        return false;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    return true;
}

QString killerScriptPath(const QString &applicationDir)
{
    return applicationDir + QLatin1String("/scripts/killer.sh");
}

QString pidFilePath()
{
    return lockPath(withoutGuiName) + QLatin1String(".pid");
}

bool writePidFile(const QString &path, qint64 pid)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "[MAIN] could not write" << path << ":" << file.errorString();
        return false;
    }
    file.write(QByteArray::number(pid) + '\n');
    if (!file.commit()) {
        qWarning() << "[MAIN] could not write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

void removePidFile(const QString &path, qint64 pid)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const bool ours = file.readAll().trimmed() == QByteArray::number(pid);
    file.close();
    if (ours)
        file.remove();
}

void runKillerScript(const QString &scriptPath, const QString &pidFile)
{
    if (!QFileInfo::exists(scriptPath)) {
        qWarning() << "[MAIN] killer script not found:" << scriptPath;
        return;
    }
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("/bin/sh"), {scriptPath, pidFile});
    if (!script.waitForStarted()) {
        qWarning() << "[MAIN] could not run" << scriptPath << ":" << script.errorString();
        return;
    }
    // The script gives up after about three seconds of its own.
    if (!script.waitForFinished(15000)) {
        qWarning() << "[MAIN]" << scriptPath << "did not finish; stopped";
        script.kill();
        script.waitForFinished(1000);
    }
}

namespace
{
int terminateFds[2] = {-1, -1};
bool terminateSeen = false;

void onTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminateFds[0], &byte, 1);
}
} // namespace

void quitOnTerminate(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateFds) != 0) {
        qWarning() << "[MAIN] no termination handler: socketpair failed";
        return;
    }
    auto *notifier = new QSocketNotifier(terminateFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t count = ::read(terminateFds[1], &byte, 1);
        terminateSeen = true;
        app.quit();
    });

    struct sigaction action = {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0)
        qWarning() << "[MAIN] no termination handler: sigaction failed";
}

bool terminationRequested()
{
    return terminateSeen;
}

} // namespace InstanceLock
