// The program started as the README documents a headless run: without a
// window (--nogui), on Qt's offscreen platform, while DISPLAY names a real X
// server. It must connect to the board and hand a script a capture.

#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(TestWaits::conditionMs)) {
        process.kill();
        process.waitForFinished();
    }
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TstE2eHeadless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noGuiOffscreenWithDisplayCaptures()
    {
        // A private X server; -displayfd prints the display number it took.
        QProcess xserver;
        xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1024x24")});
        QVERIFY2(xserver.waitForStarted(), "Xvfb (Debian package xvfb) does not start");
        QByteArray displayNumber;
        QDeadlineTimer xDeadline(TestWaits::endToEndMs);
        while (!displayNumber.contains('\n') && !xDeadline.hasExpired() && xserver.state() == QProcess::Running) {
            xserver.waitForReadyRead(200);
            displayNumber += xserver.readAllStandardOutput();
        }
        QVERIFY2(displayNumber.contains('\n'), "Xvfb gave no display number");

        SimulatedBoard board;
        QVERIFY2(board.start(), qPrintable(board.errorString()));

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const quint16 port = freePort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(displayNumber.trimmed()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELTRANOVA_PORT"), board.portPath());
        env.insert(QStringLiteral("VELTRANOVA_INTERCOM_PORT"), QString::number(port));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path()); // its own instance locks
        // Every line of Qt's log says its kind, so that the quiet start can be checked.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(VN_APP_BINARY), {QStringLiteral("--nogui")});
        QVERIFY(app.waitForStarted());

        QVERIFY2(board.waitForCommand(QStringLiteral("GADV"), 2 * TestWaits::endToEndMs),
                 app.readAll().right(2000).constData());

        // Captures are refused until the handshake has ended: ask until one
        // comes back.
        QJsonObject capture;
        QDeadlineTimer deadline(2 * TestWaits::endToEndMs);
        while (capture.isEmpty() && !deadline.hasExpired() && app.state() == QProcess::Running) {
            QProcess client;
            client.start(QStringLiteral(VN_PYTHON3),
                         {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"), QString::number(port),
                          QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("capture")});
            if (client.waitForFinished(TestWaits::endToEndMs) && client.exitCode() == 0)
                capture = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
            else
                stop(client);
        }
        const bool running = app.state() == QProcess::Running;
        const QByteArray output = app.readAll();
        stop(app);
        stop(xserver);
        QVERIFY2(running, output.right(2000).constData());
        QVERIFY2(!capture.isEmpty(), output.right(2000).constData());

        // A normal start and capture log warnings only; debug lines are off.
        const QList<QByteArray> lines = output.split('\n');
        for (const QByteArray &line : lines)
            QVERIFY2(!line.startsWith("debug: ") && !line.startsWith("info: "), line.constData());

        const QVector<qint64> expected = board.nextSpectrum();
        const QJsonArray y = capture.value(QStringLiteral("y")).toArray();
        QCOMPARE(y.size(), expected.size());
        for (int i = 0; i < y.size(); ++i)
            QCOMPARE(y.at(i).toDouble(), double(expected.at(i)));
    }
};

QTEST_GUILESS_MAIN(TstE2eHeadless)
#include "tst_e2e_headless.moc"
