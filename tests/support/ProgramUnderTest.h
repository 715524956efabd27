#pragma once

#include "TestWaits.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

// Helpers of the tests that run the program itself in a process of its own.
namespace ProgramUnderTest
{

// A loopback port that nothing listens on right now.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Asks the process to end (SIGTERM), then kills it when it does not.
inline void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(TestWaits::conditionMs)) {
        process.kill();
        process.waitForFinished();
    }
}

// A private X server on a free display, for as long as the object lives.
class XServer
{
public:
    explicit XServer(const QString &screen = QStringLiteral("1280x1024x24"))
    {
        // -displayfd prints the display number it took.
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (!server.waitForStarted())
            return;
        QByteArray number;
        QDeadlineTimer deadline(TestWaits::endToEndMs);
        while (!number.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
            server.waitForReadyRead(200);
            number += server.readAllStandardOutput();
        }
        if (number.contains('\n'))
            name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~XServer() { stop(server); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // ":N"; empty when the server did not start.
    QString display() const { return name; }

private:
    QProcess server;
    QString name;
};

// The environment of a program that keeps to home and talks to the board at
// boardPort and to scripts at intercomPort.
inline QProcessEnvironment environment(const QTemporaryDir &home, const QString &boardPort, quint16 intercomPort)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRANOVA_PORT"), boardPort);
    env.insert(QStringLiteral("VELTRANOVA_INTERCOM_PORT"), QString::number(intercomPort));
    // Its instance lock lies in the test's lock folder (VELTRANOVA_LOCK_DIR,
    // set by tests/isolated.sh), which every program the test starts shares;
    // the home folders do not move it.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QLatin1String(name), home.path());
    // Every line of Qt's log says its kind.
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

// Starts program in process with env, its output and errors in one channel;
// whether it started.
inline bool start(QProcess &process, const QProcessEnvironment &env, const QString &program,
                  const QStringList &arguments)
{
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForStarted();
}

} // namespace ProgramUnderTest
