// Captures taken inside a running procedure and the exposure search, against
// an in-memory board: the fast timer and live view keep running meanwhile.

#include "AutoExposure.h"
#include "CaptureSamples.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "DeviceSessionTestAccess.h"
#include "FakeByteLink.h"
#include "ReceiveQueue.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QtTest>

#include <utility>

namespace
{

using namespace CaptureSamples;

// Answers every CPI with a capture of its own round, after a short delay as
// a board does; held captures wait for release.
struct DelayedBoard {
    int points = 64;
    int round = 0;
    int answerDelayMs = 3;
    bool silent = false;
    QList<bool> suspendedAtCpi; // answersSuspended when each CPI went out
    DeviceSession *session = nullptr;

    void answer(const QByteArray &written, FakeByteLink &link)
    {
        if (!written.startsWith("CPI"))
            return;
        suspendedAtCpi << session->state().answersSuspended;
        const QByteArray capture = bigEndianSamples(roundValues(points, round++)) + "\r\n";
        // Tied to the session, so no answer outlives its link.
        if (!silent)
            QTimer::singleShot(answerDelayMs, session, [&link, capture] { link.feed(capture); });
    }
};

} // namespace

class TstBlockingCapture : public QObject
{
    Q_OBJECT

    FakeByteLink *link = nullptr; // owned by the session
    std::unique_ptr<DeviceSession> session;
    DelayedBoard board;
    AcquisitionForm panel;
    bool lightOpen = true;

    void connectDirectly()
    {
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        s.deviceState = int(ConnectionState::Ready);
        s.captureAllowed = true;
        OrlaParams &p = session->parameters();
        p.pointCount = quint32(board.points);
        p.apparentBitDepth = 16;
        p.blockingTimeout = 2000;
    }

private Q_SLOTS:
    void init()
    {
        auto fake = std::make_unique<FakeByteLink>();
        link = fake.get();
        session = std::make_unique<DeviceSession>(std::move(fake));
        DeviceSessionTestAccess::checkTurns(*session, *link);
        board = DelayedBoard();
        board.session = session.get();
        link->setResponder([this](const QByteArray &w, FakeByteLink &l) { board.answer(w, l); });
        panel = AcquisitionForm();
        lightOpen = true;
        session->setFormReader([this] { return panel; });
        session->setLightGate([this](bool) { return lightOpen; });
        session->supervise();
        connectDirectly();
    }

    void cleanup()
    {
        // Only the turn holding the board's link writes to it.
        QCOMPARE(DeviceSessionTestAccess::writtenOutsideTurn(*link), QByteArray());
        session.reset();
    }

    void captureIsDecodedWhileTheDispatchRests()
    {
        session->start();
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 2, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples, asDoubles(roundValues(board.points, 0)));
        QCOMPARE(link->writtenLines(), QStringList{"CPI2"});
        QCOMPARE(board.suspendedAtCpi, QList<bool>{true});
        QVERIFY(!session->state().answersSuspended);
    }

    // Live view keeps sending captures on the fast timer: the blocking capture
    // gets the answer to its own CPI, and the cycle never sees that one.
    void liveViewDoesNotTakeTheBlockingCapture()
    {
        panel.liveFeed = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->start();
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 3, TestWaits::conditionMs);

        // A live capture may be on its way: it completes first, then ours goes out.
        const int cpisBefore = board.round;
        const bool liveInFlight = session->state().captureInFlight;
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
        const int ours = board.suspendedAtCpi.indexOf(true);
        QCOMPARE(ours, cpisBefore);
        QCOMPARE(board.suspendedAtCpi.count(true), 1);
        QCOMPARE(samples, asDoubles(roundValues(board.points, ours)));
        if (liveInFlight)
            QCOMPARE(ready.last().at(1).value<QVector<double>>(), asDoubles(roundValues(board.points, ours - 1)));
        for (const QList<QVariant> &drawn : ready)
            QVERIFY(drawn.at(1).value<QVector<double>>() != samples);

        // Live view goes on afterwards.
        const int before = ready.count();
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > before + 1, TestWaits::conditionMs);
    }

    // The queue cuts the block at a CR LF inside the samples; the pieces are
    // glued back.
    void piecesAreGathered_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QVector<double>>("expected");
        QVector<int> withSeparator = roundValues(64, 0);
        withSeparator[10] = 0x0D0A;
        QTest::newRow("separator inside the samples") << bigEndianSamples(withSeparator) + "\r\n"
                                                      << asDoubles(withSeparator);
        QTest::newRow("separator as the first two bytes")
            << "\r\n" + bigEndianSamples(roundValues(64, 1)).mid(2) + "\r\n"
            << [] {
                   QVector<int> v = roundValues(64, 1);
                   v[0] = 0x0D0A;
                   return asDoubles(v);
               }();
        QTest::newRow("an answer line in between")
            << QByteArray("GBTP 23.5\r\n") + bigEndianSamples(roundValues(64, 4)) + "\r\n"
            << asDoubles(roundValues(64, 4));
    }

    void piecesAreGathered()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QVector<double>, expected);
        board.silent = true;
        link->setResponder([&](const QByteArray &w, FakeByteLink &l) {
            if (w.startsWith("CPI"))
                l.feed(answer);
        });
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples, expected);
    }

    // Bytes that came before the CPI would be read with its answer.
    void inputBeforeTheRequestIsDropped()
    {
        link->feed(QByteArray::fromHex("123456"));
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples, asDoubles(roundValues(board.points, 0)));
    }

    // An answer of another length is refused and said so, never waited past
    // (what follows may be the rest of it). The next capture goes out once
    // the board answered a TEST and gets the board's next answer.
    void answerOfAnotherLengthIsRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("one byte too long")
            << bigEndianSamples(roundValues(64, 0)) + "x\r\n" << int(DeviceSession::BlockingCapture::Mismatched)
            << QStringLiteral("capture refused: the board sent more than the 64 samples announced");
        QTest::newRow("two answers for one request")
            << bigEndianSamples(roundValues(64, 0)) + "\r\n" + bigEndianSamples(roundValues(64, 1)) + "\r\n"
            << int(DeviceSession::BlockingCapture::Captured) << QString();
        QTest::newRow("60 samples of 64")
            << bigEndianSamples(roundValues(60, 0)) + "\r\n" << int(DeviceSession::BlockingCapture::TimedOut)
            << QStringLiteral("capture refused: 60 of the 64 samples announced came in time");
    }

    void answerOfAnotherLengthIsRefused()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        int cpis = 0;
        link->setResponder([&](const QByteArray &w, FakeByteLink &l) {
            if (w.startsWith("CPI"))
                l.feed(cpis++ == 0 ? answer : bigEndianSamples(roundValues(64, 7)) + "\r\n");
            else if (w == "TEST\r\n")
                l.feed("128-128\r\n");
        });
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        QVector<double> samples;
        QCOMPARE(int(session->captureBlocking(samples, 0, false)), outcome);
        if (message.isEmpty()) {
            QCOMPARE(status.count(), 0);
            QCOMPARE(samples, asDoubles(roundValues(64, 0)));
        } else {
            QCOMPARE(status.last().first().toString(), message);
            QVERIFY(samples.isEmpty());
        }
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples, asDoubles(roundValues(64, 7)));
    }

    // After a failed capture, of the cycle or a blocking one, the board may
    // still send its answer: it answers in order, so the late answer comes
    // before the answer to whatever is asked next. The blocking capture
    // waits for a TEST's answer first and gets its own samples.
    void captureAfterAFailureWaitsForTheLinkInStep_data()
    {
        QTest::addColumn<bool>("blockingFailed");
        QTest::newRow("after a failed capture of the cycle") << false;
        QTest::newRow("after a failed blocking capture") << true;
    }

    void captureAfterAFailureWaitsForTheLinkInStep()
    {
        QFETCH(bool, blockingFailed);
        int cpis = 0;
        QByteArray owed; // the first capture's answer, held back
        link->setResponder([&](const QByteArray &w, FakeByteLink &l) {
            QByteArray reply;
            if (w.startsWith("CPI"))
                reply = bigEndianSamples(roundValues(board.points, cpis++)) + "\r\n";
            else if (w == "TEST\r\n")
                reply = "128-128\r\n";
            if (cpis == 1 && owed.isEmpty())
                owed = reply;
            else
                l.feed(std::exchange(owed, QByteArray()) + reply);
        });
        QVector<double> samples;
        if (blockingFailed) {
            session->parameters().blockingTimeout = 50;
            QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::TimedOut);
            session->parameters().blockingTimeout = 2000;
        } else {
            QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
            QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        }
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples, asDoubles(roundValues(board.points, 1)));
        QCOMPARE(link->writtenLines(), QStringList({"CPI0", "TEST", "CPI0"}));
    }

    void thirtyTwoBitPixelModeExpectsFourBytesPerColumn()
    {
        OrlaParams &p = session->parameters();
        p.fullRange = true;
        p.imageWidth = 1280;
        board.silent = true;
        QByteArray block;
        for (qint32 i = 0; i < 1280; ++i) {
            const qint32 v = 100000 + i;
            block.append(reinterpret_cast<const char *>(&v), 4); // little-endian host
        }
        link->setResponder([&](const QByteArray &w, FakeByteLink &l) {
            if (w.startsWith("CPI"))
                l.feed(block + "\r\n");
        });
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 0, true), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(samples.size(), 1280);
        QCOMPARE(samples.first(), 100000.0);
        QCOMPARE(samples.last(), 101279.0);
    }

    void silentBoardTimesOut()
    {
        board.silent = true;
        session->parameters().blockingTimeout = 100;
        QElapsedTimer clock;
        clock.start();
        QVector<double> samples{1, 2, 3};
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::TimedOut);
        QVERIFY(clock.elapsed() >= 100);
        QVERIFY(samples.isEmpty());
        QVERIFY(!session->state().answersSuspended);
    }

    void closedLightGateRefusesALitCaptureOnly()
    {
        lightOpen = false;
        QVector<double> samples;
        QCOMPARE(session->captureBlocking(samples, 1, false), DeviceSession::BlockingCapture::Refused);
        QVERIFY(link->writes().isEmpty());
        QCOMPARE(session->captureBlocking(samples, 0, false), DeviceSession::BlockingCapture::Captured);
    }

    void measurementSetsTheExposureFirst()
    {
        QVector<double> samples;
        QCOMPARE(session->measureAtExposure(40, samples, 0, false), DeviceSession::BlockingCapture::Captured);
        QCOMPARE(link->writes().size(), 2);
        QCOMPARE(link->writes().at(0), DeviceCommandSet::encodeSINT(40));
        QCOMPARE(link->writes().at(1), QByteArray("CPI0\r\n"));
    }

    // The sensor settles after SINT with the window's events running, but
    // live view sends no capture of its own before the measurement's CPI.
    // (Without live view nothing else runs before that CPI, so the ticks
    // seen are the settle's own.)
    void measurementSettlesWithEventsRunning_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("idle") << false;
        QTest::newRow("live view") << true;
    }
    void measurementSettlesWithEventsRunning()
    {
        QFETCH(bool, live);
        QStringList wire; // commands and timer ticks, in order; a CPI as "live" or "blocking"
        link->setResponder([&](const QByteArray &w, FakeByteLink &l) {
            if (w.startsWith("CPI"))
                wire << (session->state().answersSuspended ? QStringLiteral("blocking") : QStringLiteral("live"));
            else
                wire << QString::fromLatin1(w.left(4));
            board.answer(w, l);
        });
        panel.liveFeed = live;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->start();
        if (live)
            QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 2, TestWaits::conditionMs);
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, [&wire] { wire << QStringLiteral("tick"); });
        ticks.start(10);

        QVector<double> samples;
        QCOMPARE(session->measureAtExposure(40, samples, 0, false), DeviceSession::BlockingCapture::Captured);
        ticks.stop();
        const int sint = wire.indexOf(QStringLiteral("SINT"));
        const int cpi = wire.indexOf(QStringLiteral("blocking"));
        QVERIFY2(sint >= 0 && cpi > sint, qPrintable(wire.join(' ')));
        const QStringList settle = wire.mid(sint + 1, cpi - sint - 1);
        if (!live)
            QVERIFY2(settle.contains(QStringLiteral("tick")), "no event ran while the sensor settled");
        QVERIFY2(!settle.contains(QStringLiteral("live")), qPrintable(settle.join(' ')));
        QCOMPARE(samples, asDoubles(roundValues(board.points, wire.mid(0, cpi).count(QStringLiteral("live")))));
    }
};

QTEST_GUILESS_MAIN(TstBlockingCapture)
#include "tst_blockingcapture.moc"
