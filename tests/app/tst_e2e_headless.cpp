// The program started as the README documents a headless run: without a
// window (--nogui), on Qt's offscreen platform, while DISPLAY names a real X
// server. It must connect to the board and hand a script a capture.

#include "ProgramUnderTest.h"
#include "SimulatedBoard.h"
#include "TestWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstE2eHeadless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noGuiOffscreenWithDisplayCaptures()
    {
        ProgramUnderTest::XServer xserver;
        QVERIFY2(!xserver.display().isEmpty(), "Xvfb (Debian package xvfb) does not start or gives no display number");

        SimulatedBoard board;
        QVERIFY2(board.start(), qPrintable(board.errorString()));

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const quint16 port = ProgramUnderTest::freePort();
        QProcessEnvironment env = ProgramUnderTest::environment(home, board.portPath(), port);
        env.insert(QStringLiteral("DISPLAY"), xserver.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess app;
        QVERIFY(ProgramUnderTest::start(app, env, QStringLiteral(VN_APP_BINARY), {QStringLiteral("--nogui")}));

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
                ProgramUnderTest::stop(client);
        }
        const bool running = app.state() == QProcess::Running;
        const QByteArray output = app.readAll();
        ProgramUnderTest::stop(app);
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
