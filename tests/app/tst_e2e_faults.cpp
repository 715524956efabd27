// The capture road of the whole application when the board misbehaves: an
// answer that never comes, a board that falls silent or is unplugged in the
// middle of a capture, a handshake answer that is lost, hostile script
// values, and an old board met without a window.

#include "AppUnderTest.h"
#include "DeviceCommandSet.h"
#include "PyLink.h"
#include "ReceiveQueue.h"
#include "ScriptClientSupport.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace
{

constexpr int exposureMs = 10;
// The single-capture time-out at that exposure.
constexpr int singleCaptureTimeoutMs = exposureMs * 10 + 5000;

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;
    quint16 intercomPort = 0;
    int captures = 0; // newCapture since start()
    QVector<double> lastCapture; // y of the last newCapture

    MainWindow &window() { return app->window(); }
    SimulatedBoard &board() { return app->board(); }

    // A window on a board of short exposure, idle and connected.
    void startApp(const QStringList &boardOptions = {}, MODE_GUI mode = MODE_WITH_GUI)
    {
        app = std::make_unique<AppUnderTest>(QStringList{"--exposure", QString::number(exposureMs)} + boardOptions);
        app->guiMode = mode;
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        using VectorSignal = void (MainWindow::*)(QVector<double>, QVector<double>);
        connect(&window(), VectorSignal(&MainWindow::newCapture), this, [this](QVector<double>, QVector<double> y) {
            ++captures;
            lastCapture = y;
        });
    }

    static QVector<double> asDoubles(const QVector<qint64> &samples)
    {
        QVector<double> y;
        for (qint64 v : samples)
            y << double(v);
        return y;
    }

    void requestCapture() { QVERIFY(QMetaObject::invokeMethod(&window(), "on_CSBT_pressed")); }
    QString status() { return window().statusBar()->currentMessage(); }

    QJsonObject runClient(const QStringList &arguments)
    {
        return ScriptClientSupport::runIntercomClient(
            intercomPort, QStringList{QStringLiteral("--timeout"), QStringLiteral("10")} + arguments);
    }

    int captureCommandsOnWire()
    {
        int n = 0;
        for (const QString &line : board().commandLog())
            n += line.startsWith(QLatin1String("CPI")) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        intercomPort = ScriptClientSupport::freePort();
        QVERIFY(intercomPort != 0);
        // Read once, when the first window creates the intercom link.
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        // One window serves every case that needs no board option at start.
        startApp();
    }

    void init()
    {
        QVERIFY(app && ScriptClientSupport::waitIdle(window()));
        captures = 0;
    }

    void cleanupTestCase() { app.reset(); }

    // Given up by its own time-out, the capture is taken again for its
    // owner, without a new request, and that one is answered.
    void droppedCaptureTimesOutAndIsTakenAgain()
    {
        QVERIFY(board().fault(QStringLiteral("drop_cpi"), QStringLiteral("1")));
        const int sentBefore = captureCommandsOnWire();
        QStringList messages;
        QObject listening;
        connect(window().statusBar(), &QStatusBar::messageChanged, &listening,
                [&](const QString &text) { messages << text; });
        const QVector<qint64> expected = board().nextSpectrum();
        QElapsedTimer clock;
        clock.start();
        requestCapture();
        QVERIFY(AppUnderTest::waitFor([this] { return captures == 1; },
                                      singleCaptureTimeoutMs + TestWaits::endToEndMs));
        // Given up by its own time-out (coarse timers may fire up to 5 % early).
        QVERIFY2(clock.elapsed() >= singleCaptureTimeoutMs * 95 / 100, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(messages.contains(QStringLiteral("capture timed out")), qPrintable(messages.join('|')));
        QCOMPARE(lastCapture, asDoubles(expected));
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        QCOMPARE(captureCommandsOnWire(), sentBefore + 2); // dropped, answered
        QCOMPARE(captures, 1);
    }

    // The board answers a capture after its time-out: the capture taken
    // again goes out only once the board has answered the TEST sent after
    // the failure, which it answers after the late capture. The capture handed out is the new spectrum, never the
    // old one. Each row prints "asked right refused wrong" for the record.
    void lateAnswerIsNeverTheNextCapture_data()
    {
        QTest::addColumn<int>("lateByMs"); // after the time-out
        QTest::newRow("0.6 s late") << 600;
        QTest::newRow("1 s late") << 1000;
        QTest::newRow("2 s late") << 2000;
        QTest::newRow("5 s late") << 5000;
    }

    void lateAnswerIsNeverTheNextCapture()
    {
        QFETCH(int, lateByMs);
        const int logBefore = int(board().commandLog().size());
        const QVector<qint64> old = board().nextSpectrum();
        QVERIFY(board().fault(QStringLiteral("late_capture"), QString::number(singleCaptureTimeoutMs + lateByMs)));
        requestCapture();
        QVERIFY(AppUnderTest::waitFor(
            [this] { return status() == QStringLiteral("capture timed out") || captures > 0; },
            singleCaptureTimeoutMs + TestWaits::endToEndMs));
        // A machine slow enough to fire the time-out after the late answer
        // came hands that answer out to its own request, which is right too.
        const bool lateAnswerTaken = captures > 0;
        if (lateAnswerTaken) {
            QCOMPARE(lastCapture, asDoubles(old));
            captures = 0;
        }
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.5")));
        const QVector<qint64> fresh = board().nextSpectrum();
        QVERIFY(fresh != old);
        // The capture timed out is taken again by itself, before the late
        // answer comes; one handed out already is asked for again.
        if (lateAnswerTaken)
            requestCapture();
        const bool answered = AppUnderTest::waitFor([this] { return captures == 1; },
                                                    lateByMs + TestWaits::endToEndMs);
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        const int right = answered && lastCapture == asDoubles(fresh) ? 1 : 0;
        const int wrong = answered && !right ? 1 : 0;
        qInfo().noquote() << QStringLiteral("late by %1 ms: asked 1 right %2 refused %3 wrong %4")
                                 .arg(lateByMs)
                                 .arg(right)
                                 .arg(answered ? 0 : 1)
                                 .arg(wrong);
        QCOMPARE(wrong, 0);
        QCOMPARE(right, 1);
        const QStringList wire = board().commandLog().mid(logBefore);
        QCOMPARE(wire.count(QStringLiteral("CPI0")), 2);
        if (!lateAnswerTaken) {
            const int first = int(wire.indexOf(QStringLiteral("CPI0")));
            const int second = int(wire.lastIndexOf(QStringLiteral("CPI0")));
            QVERIFY(wire.mid(first, second - first).contains(QStringLiteral("TEST")));
        }
    }

    // Live view: a text answer whose first half came behind one capture and
    // whose rest comes with the next is read whole; no capture is refused.
    void textAnswerAcrossACaptureBoundaryIsRead()
    {
        QStringList messages;
        connect(window().statusBar(), &QStatusBar::messageChanged, this,
                [&](const QString &text) { messages << text; });
        QList<quint32> keysAnswered;
        connect(&window(), &MainWindow::deviceDataReceived, this,
                [&](int n, uint32_t *keys, DEVICE_VALUE_TYPE_T *, uint32_t *, void *) {
                    for (int i = 0; i < n; ++i)
                        keysAnswered << keys[i];
                });
        auto *live = window().findChild<Switch *>(QStringLiteral("LFCB"));
        QVERIFY(live);
        live->setChecked(true);
        QVERIFY(AppUnderTest::waitFor([this] { return captures >= 2; }, TestWaits::endToEndMs));
        QVERIFY(board().fault(QStringLiteral("text_across_capture"), QStringLiteral("on")));
        uint32_t key = 1; // GBTP
        window().readDeviceValues(1, &key);
        const bool read = AppUnderTest::waitFor([&] { return !keysAnswered.isEmpty(); }, TestWaits::endToEndMs);
        const int before = captures;
        QVERIFY(AppUnderTest::waitFor([&] { return captures >= before + 2; }, TestWaits::endToEndMs));
        live->setChecked(false);
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        disconnect(window().statusBar(), nullptr, this, nullptr);
        disconnect(&window(), &MainWindow::deviceDataReceived, this, nullptr);
        QVERIFY(board().fault(QStringLiteral("text_across_capture"), QStringLiteral("off")));
        QVERIFY(read);
        QCOMPARE(keysAnswered, QList<quint32>{1});
        for (const QString &text : messages)
            QVERIFY2(!text.contains(QLatin1String("refused")), qPrintable(text));
    }

    // Bytes without a line end that came while idle are no samples of the
    // next capture.
    void strayBytesWhileIdleNeverJoinACapture()
    {
        const qint64 receivedBefore = window().receiveQueue->receivedBytes();
        QVERIFY(board().fault(QStringLiteral("stray"), QStringLiteral("5")));
        QVERIFY(AppUnderTest::waitFor(
            [&] { return window().receiveQueue->receivedBytes() >= receivedBefore + 5; }, TestWaits::endToEndMs));
        const QVector<qint64> expected = board().nextSpectrum();
        requestCapture();
        QVERIFY(AppUnderTest::waitFor([this] { return captures == 1; }, TestWaits::endToEndMs));
        QCOMPARE(lastCapture, asDoubles(expected));
    }

    // An answer longer or shorter than the handshake announced is refused and
    // said so, each of the three tries; then the request is given up, and
    // the next one works.
    void answerOfAnotherLengthIsRefused_data()
    {
        QTest::addColumn<int>("extraSamples");
        QTest::addColumn<QString>("message");
        QTest::newRow("1800 samples") << 400
                                      << QStringLiteral("capture refused: the board sent more than the 1400 samples announced");
        QTest::newRow("1100 samples") << -300
                                      << QStringLiteral("capture refused: 1100 of the 1400 samples announced came in time");
    }

    void answerOfAnotherLengthIsRefused()
    {
        QFETCH(int, extraSamples);
        QFETCH(QString, message);
        QVERIFY(board().fault(QStringLiteral("extra_samples"), QString::number(extraSamples)));
        const int sentBefore = captureCommandsOnWire();
        requestCapture();
        QVERIFY(AppUnderTest::waitFor(
            [&] {
                return captureCommandsOnWire() == sentBefore + 3 && window().capturesRemaining == 0 &&
                       !window().captureInFlight;
            },
            3 * singleCaptureTimeoutMs + TestWaits::endToEndMs));
        QCOMPARE(status(), message);
        QVERIFY(board().fault(QStringLiteral("extra_samples"), QStringLiteral("0")));
        QCOMPARE(captures, 0);
        QCOMPARE(captureCommandsOnWire(), sentBefore + 3);
        const QVector<qint64> expected = board().nextSpectrum();
        requestCapture();
        QVERIFY(AppUnderTest::waitFor([this] { return captures == 1; }, TestWaits::endToEndMs));
        QCOMPARE(lastCapture, asDoubles(expected));
    }

    // Bytes that reach the program after its request, ahead of an answer
    // whose last sample holds CR LF, fill the announced length early: the
    // capture is refused, not handed out shifted and cut; it is taken again,
    // and that one is the board's own.
    void bytesAheadOfTheAnswerRefuseTheCapture_data()
    {
        QTest::addColumn<QString>("ahead");
        QTest::newRow("digits") << QStringLiteral("3132");
        QTest::newRow("a key's start") << QStringLiteral("4742");
    }

    void bytesAheadOfTheAnswerRefuseTheCapture()
    {
        QFETCH(QString, ahead);
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("1399")));
        QVERIFY(board().fault(QStringLiteral("ahead_of_capture"), ahead));
        QStringList messages;
        QObject listening;
        connect(window().statusBar(), &QStatusBar::messageChanged, &listening,
                [&](const QString &text) { messages << text; });
        const QVector<qint64> expected = board().nextSpectrum();
        const int logBefore = int(board().commandLog().size());
        requestCapture();
        QVERIFY(AppUnderTest::waitFor([this] { return captures == 1; }, TestWaits::endToEndMs));
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        QVERIFY(board().fault(QStringLiteral("crlf"), QStringLiteral("off")));
        const QString refused = QStringLiteral("capture refused: the board sent more than the 1400 samples announced");
        QVERIFY2(messages.contains(refused), qPrintable(messages.join('|')));
        QCOMPARE(lastCapture, asDoubles(expected));
        // Taken again once the board answered a TEST.
        const QStringList wire = board().commandLog().mid(logBefore);
        QCOMPARE(wire.count(QStringLiteral("CPI0")), 2);
        const int first = int(wire.indexOf(QStringLiteral("CPI0")));
        QVERIFY2(wire.mid(first, wire.lastIndexOf(QStringLiteral("CPI0")) - first).contains(QStringLiteral("TEST")),
                 qPrintable(wire.join('|')));
    }

    // Every answer in halves 100 ms apart: the dump alone outlasts the RALL
    // time-out, yet the first handshake connects.
    void slowBoardConnects()
    {
        const int handshakesBefore = board().commandLog().count(QStringLiteral("RALL"));
        QVERIFY(board().fault(QStringLiteral("slow"), QStringLiteral("100")));
        QVERIFY(board().unplug());
        QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 0; }, TestWaits::endToEndMs));
        QVERIFY(!board().replug().isEmpty());
        const bool connected = app->waitConnected(40000);
        QVERIFY(board().fault(QStringLiteral("slow"), QStringLiteral("0")));
        QVERIFY2(connected, qPrintable(app->errorString()));
        QCOMPARE(board().commandLog().count(QStringLiteral("RALL")), handshakesBefore + 1);
        QVERIFY(ScriptClientSupport::waitIdle(window()));
    }

    void liveViewResumesAfterSilence()
    {
        // Kept as they come: the next capture's message can follow at once.
        // The connection ends with this case.
        QStringList messages;
        QObject listening;
        connect(window().statusBar(), &QStatusBar::messageChanged, &listening,
                [&](const QString &text) { messages << text; });
        auto *live = window().findChild<Switch *>(QStringLiteral("LFCB"));
        QVERIFY(live);
        live->setChecked(true);
        QVERIFY(AppUnderTest::waitFor([this] { return captures >= 3; }, TestWaits::endToEndMs));
        QVERIFY(board().fault(QStringLiteral("silent_for"), QStringLiteral("2000")));
        // The capture under way when the board fell silent is never answered.
        QVERIFY(AppUnderTest::waitFor([&] { return messages.contains(QStringLiteral("capture timed out")); },
                                      singleCaptureTimeoutMs + TestWaits::endToEndMs));
        const int before = captures;
        QVERIFY(AppUnderTest::waitFor([&] { return captures >= before + 3; }, TestWaits::endToEndMs));
        live->setChecked(false);
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        QCOMPARE(window().deviceState, 1);
    }

    void unplugDuringCaptureThenReplug()
    {
        QVERIFY(board().set(QStringLiteral("capture_delay_ms"), QStringLiteral("1000")));
        QVERIFY(board().fault(QStringLiteral("unplug_in_capture"), QStringLiteral("300")));
        requestCapture();
        QVERIFY(AppUnderTest::waitFor([this] { return board().control(QStringLiteral("path")).isEmpty(); },
                                      TestWaits::endToEndMs));
        // The loss is seen though a capture was in flight.
        QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 0; }, TestWaits::endToEndMs));
        QVERIFY(!window().captureInFlight);
        QTest::qWait(1700);
        const int handshakesBefore = board().commandLog().count(QStringLiteral("RALL"));
        QVERIFY(board().set(QStringLiteral("capture_delay_ms"), QStringLiteral("0")));
        QVERIFY(!board().replug().isEmpty());
        QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
        QCOMPARE(board().commandLog().count(QStringLiteral("RALL")), handshakesBefore + 1);
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        const QJsonObject reply = runClient({QStringLiteral("capture")});
        QVERIFY2(reply.contains(QStringLiteral("y")), "no answer to the script's capture");
    }

    void lostGadvAnswerIsRetried()
    {
        const int handshakesBefore = board().commandLog().count(QStringLiteral("RALL"));
        QVERIFY(board().fault(QStringLiteral("mute_once"), QStringLiteral("GADV")));
        QVERIFY(board().unplug());
        QVERIFY(AppUnderTest::waitFor([this] { return window().deviceState == 0; }, TestWaits::endToEndMs));
        QVERIFY(!board().replug().isEmpty());
        QVERIFY2(app->waitConnected(30000), qPrintable(app->errorString()));
        // The first handshake's GADV got no answer; the second one's did.
        QCOMPARE(board().commandLog().count(QStringLiteral("RALL")), handshakesBefore + 2);
    }

    void scriptExposureIsClampedToTheBoard_data()
    {
        QTest::addColumn<QString>("exposure");
        QTest::newRow("1e30") << QStringLiteral("1e30");
        QTest::newRow("+inf") << QStringLiteral("inf");
    }

    void scriptExposureIsClampedToTheBoard()
    {
        QFETCH(QString, exposure);
        const QString sint = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(24000));
        QCOMPARE(runClient({QStringLiteral("set-exposure"), exposure}).value(QStringLiteral("received")).toInt(-1), 0);
        QVERIFY2(board().waitForCommand(sint), qPrintable(board().commandLog().join(QLatin1Char('|'))));
        QCOMPARE(window().params.integrationTime, 24000.0f);
        QVERIFY(ScriptClientSupport::waitIdle(window()));
        const QJsonObject reply = runClient({QStringLiteral("capture")});
        QVERIFY2(reply.contains(QStringLiteral("y")), "no answer to the script's capture");
    }

    void oldFirmwareConnectsWithoutWindow()
    {
        startApp({"--profile", "old-firmware"}, MODE_NO_GUI);
        QVERIFY(window().params.firmwareVersion < 118);
        QCOMPARE(app->user().unexpected(), 0);
        QVERIFY(app->user().seen().isEmpty());
    }
};

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
