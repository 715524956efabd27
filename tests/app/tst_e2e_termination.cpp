// The program asked to end (SIGTERM) while it is as busy as a user can make
// it: a window on an X server with the Timelapse tab and its 3D view shown,
// captures of 8191 noisy points coming as fast as the board answers them and
// a script taking each. It must end by itself, cleanly, and say why; so it
// must after a user picked a named pipe to open, whose reader runs on a
// worker.

#include "ProgramUnderTest.h"
#include "QueueWaits.h"
#include "RequiredInput.h"
#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
// The program's environment on the virtual display, with a window. Under the
// leak checker the OpenGL driver stays loaded, so that its own leaks are told
// apart from the program's.
QProcessEnvironment onDisplay(QProcessEnvironment env, const QString &display)
{
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!QByteArray(VN_GL_DRIVER_PRELOAD).isEmpty())
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VN_GL_DRIVER_PRELOAD));
    return env;
}

void startProgram(QProcess &app, const QProcessEnvironment &env)
{
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(VN_APP_BINARY), QStringList());
}

// Why a program asked to end (SIGTERM) did not end cleanly by itself and
// say so (output: all it wrote); empty when it did.
QString uncleanEnd(const QProcess &app, bool ended, const QByteArray &output)
{
    const QString tail = QString::fromLocal8Bit(output.right(2000));
    if (!ended)
        return QStringLiteral("still running: ") + tail;
    if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
        return QStringLiteral("ended with status %1: ").arg(app.exitCode()) + tail;
    if (!output.contains("[MAIN] ending: asked to end (SIGTERM)"))
        return QStringLiteral("did not say why it ended: ") + tail;
    return QString();
}
} // namespace

class TstE2eTermination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void busyWindowEndsOnSigterm()
    {
        ProgramUnderTest::XServer xserver(QStringLiteral("1920x1080x24"));
        QVERIFY2(!xserver.display().isEmpty(), "Xvfb (Debian package xvfb) does not start or gives no display number");

        SimulatedBoard board({QStringLiteral("--point-count"), QStringLiteral("8191"), QStringLiteral("--noise"),
                              QStringLiteral("300")});
        QVERIFY2(board.start(), qPrintable(board.errorString()));

        QTemporaryDir home;
        QVERIFY(home.isValid());
        {
            // The Timelapse module on and its tab (the second in the
            // default order) shown at the start: every capture joins the
            // series and its view.
            QSettings settings(home.filePath(QStringLiteral("Brevant/Veltranova.conf")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
            settings.setValue(QStringLiteral("MainWindow/INDEX.TAB"), 1);
        }
        const quint16 port = ProgramUnderTest::freePort();
        const QProcessEnvironment env =
            onDisplay(ProgramUnderTest::environment(home, board.portPath(), port), xserver.display());
        QProcess app;
        startProgram(app, env);
        QVERIFY(app.waitForStarted());
        QVERIFY2(board.waitForCommand(QStringLiteral("GADV"), 2 * TestWaits::endToEndMs),
                 app.readAll().right(2000).constData());

        // Single captures back to back for as long as the program answers.
        QProcess client;
        client.start(QStringLiteral(VN_PYTHON3),
                     {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"), QString::number(port),
                      QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("loop"),
                      QStringLiteral("1000000")});
        QVERIFY(client.waitForStarted());
        const auto captureRequests = [&board] {
            return board.commandLog().filter(QRegularExpression(QStringLiteral("^CPI"))).size();
        };
        const int atStart = captureRequests();
        QDeadlineTimer flowing(4 * TestWaits::endToEndMs);
        while (captureRequests() < atStart + 100 && !flowing.hasExpired() && app.state() == QProcess::Running)
            QTest::qWait(100);
        QVERIFY2(captureRequests() >= atStart + 100, app.readAll().right(2000).constData());

        app.terminate();
        const bool ended = app.waitForFinished(2 * TestWaits::endToEndMs);
        const QByteArray output = app.readAll();
        ProgramUnderTest::stop(app);
        ProgramUnderTest::stop(client);
        const QString unclean = uncleanEnd(app, ended, output);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
    }

    // A wrong device on the port, which answers nothing and sends a line of
    // its own every 0.9 s: the handshake's wait for the parameter dump would
    // go on until its 64th line. Asked to end, the program ends that wait
    // and itself long before it, cleanly.
    void endsOnSigtermWhileTheHandshakeWaitsOnAWrongDevice()
    {
        SimulatedBoard device({QStringLiteral("--chatter-ms"), QStringLiteral("900")});
        QVERIFY2(device.start(), qPrintable(device.errorString()));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = ProgramUnderTest::environment(home, device.portPath(), ProgramUnderTest::freePort());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess app;
        startProgram(app, env);
        QVERIFY(app.waitForStarted());
        QVERIFY2(device.waitForCommand(QStringLiteral("RALL"), 2 * TestWaits::endToEndMs),
                 app.readAll().right(2000).constData());
        // The dump's wait is taking the device's lines.
        const auto linesSent = [&device] { return device.control(QStringLiteral("chattered")).toInt(); };
        const int atRall = linesSent();
        QTRY_VERIFY_WITH_TIMEOUT(linesSent() >= atRall + 2, TestWaits::endToEndMs);
        QVERIFY2(!device.commandLog().contains(QStringLiteral("GINF")), qPrintable(device.commandLog().join(' ')));

        app.terminate();
        const bool ended = app.waitForFinished(3 * TestWaits::endToEndMs);
        const int linesUntilTheEnd = linesSent() - atRall;
        const QByteArray output = app.readAll();
        ProgramUnderTest::stop(app);
        // Its waits ended: the event loop returned and said why.
        const QString unclean = uncleanEnd(app, ended, output);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
        // Ended by being asked, not by the wait's own limit.
        QVERIFY2(linesUntilTheEnd < QueueWaits::maxLinesAwaited, qPrintable(QString::number(linesUntilTheEnd)));
    }

private:
    // Runs xdotool on display; false when it fails.
    static bool xdotool(const QString &display, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(VN_XDOTOOL), arguments);
        const bool ended = tool.waitForFinished(TestWaits::endToEndMs);
        if (output)
            *output = tool.readAllStandardOutput();
        if (!ended)
            ProgramUnderTest::stop(tool);
        return ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

private Q_SLOTS:
    // File > Open on the Timelapse tab, a named pipe typed in the dialog:
    // the open is refused at once, and SIGTERM ends the program.
    void endsOnSigtermAfterANamedPipeWasPicked()
    {
        VN_REQUIRE_INPUT(QFileInfo::exists(QStringLiteral(VN_XDOTOOL)), "xdotool (Debian package xdotool) is absent");
        ProgramUnderTest::XServer xserver(QStringLiteral("1280x1024x24"));
        QVERIFY2(!xserver.display().isEmpty(), "Xvfb (Debian package xvfb) does not start or gives no display number");
        SimulatedBoard board;
        QVERIFY2(board.start(), qPrintable(board.errorString()));

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString settingsPath = home.filePath(QStringLiteral("Brevant/Veltranova.conf"));
        {
            QSettings settings(settingsPath, QSettings::IniFormat);
            settings.setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
            settings.setValue(QStringLiteral("MainWindow/INDEX.TAB"), 1);
        }
        QTemporaryDir picked;
        QVERIFY(picked.isValid());
        const QString pipe = picked.filePath(QStringLiteral("series.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        const QProcessEnvironment env = onDisplay(
            ProgramUnderTest::environment(home, board.portPath(), ProgramUnderTest::freePort()), xserver.display());
        QProcess app;
        startProgram(app, env);
        QVERIFY(app.waitForStarted());
        QVERIFY2(board.waitForCommand(QStringLiteral("GADV"), 2 * TestWaits::endToEndMs),
                 app.readAll().right(2000).constData());

        // The menu bar's "File", its first item "Open", then the dialog's
        // name field. The keys follow the click in the program's own event
        // order: they go to the menu the click opened, however long it
        // takes to show. Each window is given the keyboard before it is
        // typed into (there is no window manager to do it).
        const QString display = xserver.display();
        const auto firstWindow = [](const QByteArray &found) {
            return QString::fromLatin1(found.split('\n').first().trimmed());
        };
        QByteArray found;
        QVERIFY(xdotool(display, {"search", "--sync", "--onlyvisible", "--classname", "veltranova"}, &found));
        const QString mainWindow = firstWindow(found);
        QVERIFY(xdotool(display, {"windowfocus", "--sync", mainWindow}));
        QVERIFY(xdotool(display, {"mousemove", "--window", mainWindow, "20", "10", "click", "1"}));
        QVERIFY(xdotool(display, {"key", "Down", "Return"}));
        QVERIFY(xdotool(display, {"search", "--sync", "--onlyvisible", "--name", "Open timelapse"}, &found));
        QVERIFY(xdotool(display, {"windowfocus", "--sync", firstWindow(found)}));
        QVERIFY(xdotool(display, {"type", "--delay", "20", pipe}));
        QVERIFY(xdotool(display, {"key", "Return"}));
        // The reader has met the pipe once the program says what it is: a
        // reader that waits in it for a writer never says it.
        QByteArray output;
        const QByteArray refusal = "[NOTICE] The file cannot be opened: it is a named pipe (FIFO), not a file.";
        QTRY_VERIFY2_WITH_TIMEOUT((output += app.readAll()).contains(refusal), output.right(2000).constData(),
                                  TestWaits::endToEndMs);

        app.terminate();
        const bool ended = app.waitForFinished(2 * TestWaits::endToEndMs);
        output += app.readAll();
        ProgramUnderTest::stop(app);
        const QString unclean = uncleanEnd(app, ended, output);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
        // The dialog took the pipe: its folder is the one to open from next.
        QSettings settings(settingsPath, QSettings::IniFormat);
        QVERIFY2(settings.allKeys().filter(QStringLiteral("LastOpenDir")).size() > 0 &&
                     settings.value(settings.allKeys().filter(QStringLiteral("LastOpenDir")).first()).toString() ==
                         picked.path(),
                 qPrintable(settings.allKeys().join(' ')));
    }
};

QTEST_GUILESS_MAIN(TstE2eTermination)
#include "tst_e2e_termination.moc"
