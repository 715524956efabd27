// The device session against an in-memory link playing the board: the
// handshake, the capture cycle, dark and reference, and the light guard, in
// milliseconds and without a pseudo-terminal.

#include "CaptureSamples.h"
#include "ComPort.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "DeviceSessionTestAccess.h"
#include "FakeByteLink.h"
#include "LinkProcedure.h"
#include "ModuleMemoryWrite.h"
#include "ReceiveQueue.h"
#include "TestWaits.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>

namespace
{

// 16-bit big-endian samples of a capture of n points, each round different.
QByteArray sampleBlock(int n, int round, bool flat = false)
{
    return CaptureSamples::bigEndianSamples(flat ? QVector<int>(n, 500) : CaptureSamples::roundValues(n, round));
}

QVector<double> samplesOf(int n, int round)
{
    return CaptureSamples::asDoubles(CaptureSamples::roundValues(n, round));
}

// The board as far as the session needs it: the handshake answers, captures
// of `points` samples (answered at once unless held), flat captures on demand.
struct FakeBoard {
    int points = 1400;
    int round = 0;
    int flatCaptures = 0;
    int extraSamples = 0;      // answers longer (or shorter) than announced
    bool holdCaptures = false; // CPI answered only by release()
    int heldCaptures = 0;
    bool muteGadv = false;
    bool muteTest = false;
    // The next CPI is answered late: its answer, and every answer after it
    // (the board answers in order), wait in the backlog until released.
    bool answerNextCaptureLate = false;
    QByteArray backlog;
    bool shortRall = false; // a dump of five lines: the handshake fails
    // A slow board: every line comes in two halves, pieceGapMs apart, timed
    // in timerContext's event loop (the session: no piece outlives it).
    int pieceGapMs = 0;
    QObject *timerContext = nullptr;
    QElapsedTimer clock;
    qint64 lastPieceDueMs = 0;
    // The same on the session's own clock, which the test advances: pieces
    // are due at clocked times and fed when the clock reaches them.
    bool clocked = false;
    qint64 clockMs = 0;
    QList<QPair<qint64, QByteArray>> due;

    qint64 advanceClock(FakeByteLink &link, qint64 ms)
    {
        clockMs += ms;
        while (!due.isEmpty() && due.first().first <= clockMs)
            link.feed(due.takeFirst().second);
        return clockMs;
    }

    void attach(FakeByteLink &link)
    {
        link.setResponder([this](const QByteArray &written, FakeByteLink &l) { answer(written, l); });
    }

    QByteArray capture()
    {
        const bool flat = flatCaptures > 0;
        if (flat)
            --flatCaptures;
        return sampleBlock(points + extraSamples, round++, flat) + "\r\n";
    }

    void release(FakeByteLink &link)
    {
        link.feed(std::exchange(backlog, QByteArray()));
    }

    void send(FakeByteLink &link, const QByteArray &bytes)
    {
        if (!backlog.isEmpty()) {
            backlog += bytes;
            return;
        }
        if (pieceGapMs <= 0) {
            link.feed(bytes);
            return;
        }
        if (clocked) {
            const int half = int(bytes.size()) / 2;
            for (const QByteArray &piece : {bytes.left(half), bytes.mid(half)}) {
                lastPieceDueMs = qMax(lastPieceDueMs, clockMs) + pieceGapMs;
                due.append({lastPieceDueMs, piece});
            }
            return;
        }
        if (!clock.isValid())
            clock.start();
        const int half = int(bytes.size()) / 2;
        for (const QByteArray &piece : {bytes.left(half), bytes.mid(half)}) {
            lastPieceDueMs = qMax(lastPieceDueMs, clock.elapsed()) + pieceGapMs;
            // Precise (a coarse timer, Qt's choice from 2 s on, may fire 5 %
            // early and put pieces out of order) and never negative (a
            // preempted test would lose the piece).
            QTimer::singleShot(int(qMax<qint64>(0, lastPieceDueMs - clock.elapsed())), Qt::PreciseTimer, timerContext,
                               [&link, piece] { link.feed(piece); });
        }
    }

    void answer(const QByteArray &written, FakeByteLink &link)
    {
        if (written.startsWith("CPI")) {
            if (std::exchange(answerNextCaptureLate, false))
                backlog = capture();
            else if (!backlog.isEmpty())
                backlog += capture();
            else if (holdCaptures)
                ++heldCaptures;
            else
                link.feed(capture());
        } else if (written == "RALL\r\n") {
            const int lines = shortRall ? 5 : 20;
            for (int i = 0; i < lines; ++i) {
                QByteArray line = QByteArray::number(0x10000000 + i, 16).toUpper();
                if (i == 15)
                    line = "SIM00042 serial";
                send(link, line + "\r\n");
            }
            send(link, "OK\r\n");
        } else if (written == "GINF\r\n") {
            // firmware 118, module 0, exposure 100 ms, gain 1.00, 1280 x 100 binned of 1024 lines,
            // MT9M001, 12-bit ADC, 16-bit samples, 16 apparent.
            send(link, "76000000000064006405000064040001000000000C100010\r\n");
        } else if (written == "GADV\r\n") {
            if (!muteGadv)
                send(link, "GADV 3 0 0 340 1040 " + QByteArray::number(points) + " 0.0000\r\n");
        } else if (written == "GBLV\r\n") {
            send(link, "GBLV 12\r\n");
        } else if (written == "TEST\r\n") {
            if (!muteTest)
                send(link, "128-128\r\n");
        } else if (written == "UV8R\r\n") {
            send(link, "UV8R 1 2 3 4\r\n");
        } else if (written == "GBTP\r\n") {
            send(link, "GBTP 77\r\n");
        } else if (written == "GPCC\r\n") {
            send(link, "GPCC 1 2 3\r\n");
        }
    }
};

// What may keep the session busy while the fast tick would rest.
enum class Waiting {
    Nothing,
    NotConnected,
    LinkNotWatched,
    Connecting,
    AnswersSuspended,
    CaptureOwed,
    CaptureInFlight,
    SeriesRestingBetweenCaptures,
    ImageLines,
    LiveFeedWhileCapturesHeld,
    ModuleMemoryRead,
};

} // namespace

Q_DECLARE_METATYPE(Waiting)

class TstDeviceSession : public QObject
{
    Q_OBJECT

    FakeByteLink *link = nullptr; // owned by the session
    std::unique_ptr<DeviceSession> session;
    FakeBoard board;
    AcquisitionForm panel;
    bool lightOpen = true;
    int lightAsks = 0;

    // Connected as the handshake leaves it, without its pauses.
    void connectDirectly()
    {
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        s.deviceState = int(ConnectionState::Ready);
        s.captureAllowed = true;
        OrlaParams &p = session->parameters();
        p.startWavelength = 340;
        p.stopWavelength = 1040;
        p.pointCount = quint32(board.points);
        p.apparentBitDepth = 16;
        p.imageWidth = 1280;
        p.binnedLines = 100;
        p.sensorLines = 1024;
        session->rawImage() = QByteArray(1280 * 1024, '\0');
    }

    // The panel of a cyclic series as the user fills it in.
    void cyclicPanel(int length, int restMs)
    {
        panel.cyclic = true;
        panel.seriesLength = length;
        panel.seriesText = QString::number(length);
        panel.restMs = restMs;
        panel.restText = QString::number(restMs);
    }

    // Ticks as the fast timer does until done() holds (a capture after a
    // failed one waits until the link was quiet; a slow board takes seconds).
    bool tickUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(TestWaits::conditionMs + 5000);
        while (!done() && !deadline.hasExpired()) {
            session->tick();
            QTest::qWait(5);
        }
        return done();
    }

    QStringList wire() const { return link->writtenLines(); }

    // The session reads this clock; each reading moves it on by stepMs.
    qint64 fakeMs = 0;
    void useFakeClock(qint64 stepMs = 0)
    {
        fakeMs = 0;
        session->setClock([this, stepMs] { return fakeMs += stepMs; });
    }
    int count(const QString &line) const { return wire().count(line); }

    // The link as a serial port is: its descriptor is readable while bytes
    // wait, and the session watches it from the next open.
    void watchTheLink()
    {
        QVERIFY(link->setWatchable());
        link->setLost(true);
        session->supervise();
        QVERIFY(!link->isLost());
    }
    bool tickRests() const { return !session->fastTimer().isActive(); }

    // ---- Requests and what changes while one is in flight ---------------------
    // The wire in order, with "|" where the board answered the oldest capture
    // it holds; exposure and gain commands by their name.
    QStringList timeline;
    std::function<void(const QByteArray &)> noteWrite; // sees each write first
    QList<int> heldSizes; // samples of each capture the board holds, oldest first
    QStringList deliveries;
    std::optional<bool> boardPixelMode; // the fake board's, from the LBM written
    QStringList lostOwners;
    CaptureConditions initialConditions;

    static QString ownerName(CaptureOwner owner)
    {
        switch (owner) {
        case CaptureOwner::UserCapture:
            return QStringLiteral("user");
        case CaptureOwner::CyclicSeries:
            return QStringLiteral("series");
        case CaptureOwner::LiveView:
            return QStringLiteral("live");
        case CaptureOwner::Dark:
            return QStringLiteral("dark");
        case CaptureOwner::Reference:
            return QStringLiteral("reference");
        case CaptureOwner::Script:
            return QStringLiteral("script");
        case CaptureOwner::Timelapse:
            return QStringLiteral("timelapse");
        default:
            return QStringLiteral("module");
        }
    }

    // Which of the board's answers y holds, the dark in force taken off: "r3",
    // or the mean of two, "r2+r3".
    static QString roundsIn(const QVector<double> &y, const QVector<double> &subtracted)
    {
        const int n = int(y.size());
        for (int k = 0; k < 12; ++k) {
            for (int j = k; j < k + 2; ++j) {
                const QVector<double> a = samplesOf(n, k);
                const QVector<double> b = samplesOf(n, j);
                bool same = true;
                for (int i = 0; i < n && same; ++i) {
                    const double expected = (a[i] + b[i]) / 2 - (subtracted.size() == n ? subtracted[i] : 0.0);
                    same = qAbs(expected - y[i]) < 1e-9;
                }
                if (same)
                    return j == k ? QStringLiteral("r%1").arg(k) : QStringLiteral("r%1+r%2").arg(k).arg(j);
            }
        }
        return QStringLiteral("?");
    }

    // "owner rounds latch", then px for a pixel-mode capture (its x checked
    // against the record), s<k> for a lit one, and the exposure and gain when
    // they are not those the test began with.
    void recordDeliveries()
    {
        connect(session.get(), &DeviceSession::captureReady, this,
                [this](const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                       const CaptureRequest &request) {
                    const QString rounds =
                        latch.asDark ? roundsIn(session->darkSpectrum(), {})
                                     : roundsIn(y, session->darkReference().subtractsDark() ? session->darkSpectrum()
                                                                                            : QVector<double>());
                    QString word = latch.asDark ? QStringLiteral("dark")
                                   : latch.asReference ? QStringLiteral("reference")
                                   : latch.emitCapture ? QStringLiteral("capture")
                                                       : QStringLiteral("-");
                    if (latch.asDark && latch.asReference)
                        word = QStringLiteral("dark+reference");
                    QString text = ownerName(request.owner) + ' ' + rounds + ' ' + word;
                    const bool pixelAxis = x.size() == y.size() && x.size() > 1 && x[0] == 0 && x[1] == 1;
                    const bool boardAxis = x.size() == y.size() && !x.isEmpty() && x[0] == 340;
                    if (request.pixelMode ? !pixelAxis : !boardAxis)
                        text += QStringLiteral(" wrong-axis");
                    if (request.pixelMode)
                        text += QStringLiteral(" px");
                    if (request.sourceId >= 0)
                        text += QStringLiteral(" s%1").arg(request.sourceId);
                    if (request.takenWith.exposureMs != initialConditions.exposureMs)
                        text += QStringLiteral(" @%1").arg(double(request.takenWith.exposureMs));
                    if (request.takenWith.gain != initialConditions.gain)
                        text += QStringLiteral(" g%1").arg(double(request.takenWith.gain));
                    deliveries << text;
                });
        connect(session.get(), &DeviceSession::captureLost, this,
                [this](const CaptureRequest &request, const QString &) { lostOwners << ownerName(request.owner); });
    }

    // Connected, the wire recorded, and the answers handed to their owners
    // (ADC readings, device values) gathered.
    void watchSenders(QStringList &answers)
    {
        connectDirectly();
        watchRequests();
        recordAnswers(answers);
    }

    // The answers handed to their owners (ADC readings, device values).
    void recordAnswers(QStringList &answers)
    {
        connect(session.get(), &DeviceSession::answerReceived, this,
                [&answers](AnswerDispatch::AnswerRoute, const QByteArray &answer) { answers << QString::fromLatin1(answer); });
    }

    // Connected, with the wire, the deliveries and the losses recorded.
    void watchRequests()
    {
        session->parameters().firmwareVersion = 118; // gain as SGDB
        initialConditions = {session->parameters().integrationTime, session->parameters().gain};
        recordTimeline();
        recordDeliveries();
    }

    void recordTimeline()
    {
        board.holdCaptures = true;
        link->setResponder([this](const QByteArray &written, FakeByteLink &l) {
            if (noteWrite)
                noteWrite(written);
            QString line = QString::fromLatin1(written.endsWith("\r\n") ? written.chopped(2) : written);
            for (const char *binary : {"SINT", "SGDB"}) {
                if (line.startsWith(QLatin1String(binary)))
                    line = QLatin1String(binary);
            }
            timeline << line;
            if (written.startsWith("LBM"))
                boardPixelMode = written.startsWith("LBM0");
            // The board answers in the mode it was switched to last, one
            // sample per column in pixel mode; never switched, in the
            // request's.
            if (written.startsWith("CPI")) {
                const QList<CaptureRequest> pending = session->pendingRequests();
                const bool pixel = boardPixelMode.value_or(!pending.isEmpty() && pending.first().pixelMode);
                heldSizes << (pixel ? 1280 : board.points);
            }
            board.answer(written, l);
        });
    }

    // The board answers the oldest capture it holds.
    void answerOne()
    {
        timeline << QStringLiteral("|");
        link->feed(sampleBlock(heldSizes.takeFirst(), board.round++) + "\r\n");
    }

    // Answers every capture asked for, in order, until nothing is owed.
    bool answerAll()
    {
        QDeadlineTimer deadline(TestWaits::conditionMs);
        while (!deadline.hasExpired()) {
            if (session->state().captureInFlight && !heldSizes.isEmpty())
                answerOne();
            session->tick();
            if (!session->state().captureInFlight && session->state().capturesRemaining <= 0)
                return true;
            QTest::qWait(2); // a series' rest of 0 ms still needs the clock to move
        }
        return false;
    }

    // "dark valid, reference waiting": what DARK and REFERENCE stand for.
    QString buttonsShown() const
    {
        const auto state = [](bool mode, bool valid, bool requested) {
            return valid       ? QStringLiteral("valid")
                   : requested ? QStringLiteral("waiting")
                   : mode      ? QStringLiteral("on")
                               : QStringLiteral("off");
        };
        const DarkReferenceState &d = session->darkReference();
        return QStringLiteral("dark %1, reference %2")
            .arg(state(d.differentialMode(), d.hasValidDark(), d.darkRequested()),
                 state(d.referenceMode(), d.hasValidReference(), d.referenceRequested()));
    }

    void askFor(const DarkReferenceEffects &effects)
    {
        if (effects.startCapture)
            session->requestCapture(effects.captureOwner);
    }


    // ---- Each request's own conditions ------------------------------------------
    // The board's exposure and gain as the wire left them, "e120g2", read
    // at each CPI; and the conditions each delivered capture states.
    QStringList conditionsAtCpi;
    QStringList conditionsDelivered;
    QString boardExposure = QStringLiteral("?");
    QString boardGain = QStringLiteral("?");

    static QString conditionsText(const CaptureConditions &c)
    {
        return QStringLiteral("e%1g%2").arg(double(c.exposureMs)).arg(double(c.gain));
    }

    void followBoardConditions()
    {
        recordTimeline();
        // Read from each write before the timeline takes it.
        const auto noteConditions = [this](const QByteArray &written) {
            for (int ms : {10, 40, 100, 120, 250, 380})
                if (written == DeviceCommandSet::encodeSINT(quint32(ms)))
                    boardExposure = QString::number(ms);
            for (int gain : {1, 2, 3, 6})
                if (written == DeviceCommandSet::encodeSGDB(gain * 1000))
                    boardGain = QString::number(gain);
            if (written.startsWith("CPI"))
                conditionsAtCpi << QStringLiteral("e%1g%2").arg(boardExposure, boardGain);
        };
        noteWrite = noteConditions;
        connect(session.get(), &DeviceSession::captureReady, this,
                [this](const QVector<double> &, const QVector<double> &, DarkReferenceState::Latch,
                       const CaptureRequest &request) { conditionsDelivered << conditionsText(request.takenWith); });
    }

    // As Save asks them: gain, then exposure, each in its turn.
    void saveConditions(int exposureMs, int gain)
    {
        BoardExchange save;
        save.commands = {DeviceCommandSet::encodeSGDB(gain * 1000), DeviceCommandSet::encodeSINT(quint32(exposureMs))};
        session->setConditions({float(exposureMs), float(gain)}, save);
    }

private Q_SLOTS:
    void init()
    {
        // Process-wide: a row that failed inside a transfer must not fail the next.
        ReceiveQueue::rawTransferMode = 0;
        auto fake = std::make_unique<FakeByteLink>();
        link = fake.get();
        board = FakeBoard();
        board.attach(*link);
        session = std::make_unique<DeviceSession>(std::move(fake));
        DeviceSessionTestAccess::checkTurns(*session, *link);
        panel = AcquisitionForm();
        lightOpen = true;
        lightAsks = 0;
        timeline.clear();
        heldSizes.clear();
        deliveries.clear();
        boardPixelMode.reset();
        lostOwners.clear();
        noteWrite = nullptr;
        conditionsAtCpi.clear();
        conditionsDelivered.clear();
        boardExposure = boardGain = QStringLiteral("?");
        session->setFormReader([this] { return panel; });
        session->setLightGate([this](bool mayAsk) {
            lightAsks += mayAsk ? 1 : 0;
            return lightOpen;
        });
        // The first supervision opens the link.
        session->supervise();
        QVERIFY(!link->isLost());
    }

    void cleanup()
    {
        // Only the turn holding the board's link writes to it.
        QCOMPARE(DeviceSessionTestAccess::writtenOutsideTurn(*link), QByteArray());
        session.reset();
    }

    void handshakeAdoptsTheBoardsAnswers()
    {
        session->supervise();
        QCOMPARE(session->connection(), ConnectionState::Busy);
        QSignalSpy adopted(session.get(), &DeviceSession::advancedParametersAdopted);
        QSignalSpy switches(session.get(), &DeviceSession::switchOffRequested);
        QElapsedTimer clock;
        clock.start();
        session->runHandshake();
        // The board's pauses between mode switches hold.
        QVERIFY(clock.elapsed() >= 1400);
        QCOMPARE(switches.count(), 2);
        session->tick();
        QCOMPARE(adopted.count(), 1);

        // The record's gain 1 is held to its sensor's 2..15, as Save would hold it.
        QCOMPARE(wire(), QStringList({"RALL", "GINF", QString::fromLatin1(DeviceCommandSet::encodeSINT(100).chopped(2)),
                                      QString::fromLatin1(DeviceCommandSet::encodeSGDB(2000).chopped(2)), "GBLV",
                                      "GSWC", "GSOC", "GADE", "GADV", "LBM1", "FBM1", "SCM0"}));
        const OrlaParams &p = session->parameters();
        QCOMPARE(p.serialNumber, QStringLiteral("SIM00042"));
        QCOMPARE(p.firmwareVersion, 118);
        QCOMPARE(p.pointCount, 1400u);
        QCOMPARE(p.startWavelength, 340u);
        QCOMPARE(p.integrationTime, 100.0f);
        QCOMPARE(p.variantName, QStringLiteral("VIS"));
        QCOMPARE(session->connection(), ConnectionState::Ready);
        QVERIFY(session->state().captureAllowed);
        QVERIFY(!session->state().answersSuspended);
    }

    // A session ended in the middle of a module memory read (its window
    // closed meanwhile): the next session's handshake still connects.
    void sessionAfterOneEndedInAMemoryReadConnects()
    {
        connectDirectly();
        QCOMPARE(session->readModuleMemory(), DeviceSession::MemoryRequest::Sent);
        QVERIFY(tickUntil([&] { return ReceiveQueue::rawTransferMode == 1; }));
        session.reset();
        auto fake = std::make_unique<FakeByteLink>();
        link = fake.get();
        board = FakeBoard();
        board.attach(*link);
        session = std::make_unique<DeviceSession>(std::move(fake));
        DeviceSessionTestAccess::checkTurns(*session, *link);
        session->setFormReader([this] { return panel; });
        session->setLightGate([](bool) { return true; });
        session->supervise();
        session->supervise();
        session->runHandshake();
        session->tick();
        QCOMPARE(session->connection(), ConnectionState::Ready);
        QCOMPARE(session->parameters().serialNumber, QStringLiteral("SIM00042"));
    }

    void singleCaptureGoesOutAtOnceAndIsDecoded()
    {
        connectDirectly();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        // No tick needed: an idle link sends CPI on the request.
        QCOMPARE(wire(), QStringList{"CPI0"});
        QVERIFY(session->state().captureInFlight);
        session->tick();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 0));
        QCOMPARE(ready.first().at(0).value<QVector<double>>().first(), 340.0);
        QVERIFY(ready.first().at(2).value<DarkReferenceState::Latch>().emitCapture);
        QCOMPARE(session->state().capturesRemaining, 0);
        QCOMPARE(session->connection(), ConnectionState::Ready);
        session->tick();
        QCOMPARE(wire(), QStringList{"CPI0"});
    }

    // A module that answers a capture with its next request (one waiting for
    // the dark) asks from inside the hand-out: the request is held until that
    // capture is handled, so it is announced as done and the next CPI goes
    // out with the link busy again. Two requests asked there are two CPIs.
    void requestFromInsideTheCompletionWaitsForIt()
    {
        connectDirectly();
        session->darkReference().pressDark();
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        QList<QVector<double>> drawn;
        QList<DeviceSession::Request> answers;
        connect(session.get(), &DeviceSession::captureReady, this,
                [&](const QVector<double> &, const QVector<double> &y, DarkReferenceState::Latch) {
                    drawn << y;
                    if (drawn.size() == 1) {
                        answers << session->requestCapture(CaptureOwner::Timelapse);
                        // Nothing of the capture being handed out changes.
                        answers << session->requestCapture(CaptureOwner::Timelapse);
                    }
                });
        session->requestCapture(CaptureOwner::Dark);
        session->tick();
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), captureDoneMessage());
        // The first held request's CPI; its answer is read at the next tick.
        QCOMPARE(wire(), QStringList({"CPI0", "CPI0"}));
        QVERIFY(session->state().captureInFlight);
        QCOMPARE(session->connection(), ConnectionState::Busy);
        QCOMPARE(answers, (QList<DeviceSession::Request>{DeviceSession::Request::Accepted, DeviceSession::Request::Queued}));

        session->tick();
        session->tick();
        QCOMPARE(drawn.size(), 3);
        // Each later capture less the dark the first one became.
        const QVector<double> first = samplesOf(1400, 0);
        for (int k = 1; k < 3; ++k) {
            const QVector<double> later = samplesOf(1400, k);
            for (int i = 0; i < first.size(); ++i)
                QCOMPARE(drawn.at(k).at(i), later.at(i) - first.at(i));
        }
        QCOMPARE(status.count(), 3);
        QCOMPARE(session->connection(), ConnectionState::Ready);
        session->tick();
        QCOMPARE(wire(), QStringList({"CPI0", "CPI0", "CPI0"}));
    }

    // ABORT (a lost board) while a capture is handed out drops a request
    // held meanwhile.
    void abortDuringTheHandOutDropsTheHeldRequest()
    {
        connectDirectly();
        connect(session.get(), &DeviceSession::captureReady, this, [this] {
            session->requestCapture();
            session->abort();
        });
        session->requestCapture();
        session->tick();
        session->tick();
        QCOMPARE(wire(), QStringList{"CPI0"});
    }

    // A tty hands out at most 4095 bytes per read: one poll reads on until empty.
    void largeCaptureCompletesInOneRead()
    {
        board.points = 8191;
        connectDirectly();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        session->tick();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(8191, 0));
    }

    void liveFeedSendsTheNextCaptureAsSoonAsOneCompletes()
    {
        connectDirectly();
        panel.liveFeed = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        for (int i = 0; i < 5; ++i)
            session->tick();
        // Each tick completes one capture and sends the next CPI at once.
        QCOMPARE(ready.count(), 5);
        QCOMPARE(count("CPI0"), 6);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(ready.at(k).at(1).value<QVector<double>>(), samplesOf(1400, k));
    }

    void cyclicSeriesRestsAndAverages()
    {
        connectDirectly();
        cyclicPanel(3, 30);
        panel.sourceId = 0;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QSignalSpy running(session.get(), &DeviceSession::seriesRunning);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        // The first capture waits one rest too.
        QCOMPARE(wire(), QStringList{"SSM0"});
        QTRY_COMPARE_WITH_TIMEOUT(
            [this] {
                session->tick();
                return session->state().capturesRemaining;
            }(),
            0, TestWaits::conditionMs);
        QCOMPARE(wire(), QStringList({"SSM0", "CPI1", "CPI1", "CPI1", "SSM1", "RIO0"}));
        QCOMPARE(ready.count(), 3);
        QVector<double> mean(1400, 0.0);
        for (int k = 0; k < 3; ++k) {
            const QVector<double> y = samplesOf(1400, k);
            for (int i = 0; i < mean.size(); ++i)
                mean[i] += y[i] / 3.0;
        }
        const QVector<double> drawn = ready.last().at(1).value<QVector<double>>();
        for (int i = 0; i < mean.size(); ++i)
            QVERIFY(qAbs(drawn[i] - mean[i]) < 1e-9);
        // Only the last capture of the series is announced.
        QVERIFY(!ready.first().at(2).value<DarkReferenceState::Latch>().emitCapture);
        QVERIFY(ready.last().at(2).value<DarkReferenceState::Latch>().emitCapture);
        QCOMPARE(running.first().first().toBool(), true);
        QCOMPARE(running.last().first().toBool(), false);
        // The count leaves out the capture starting; the whole series is held.
        QStringList said;
        for (const QList<QVariant> &message : qAsConst(status))
            said << message.first().toString();
        QCOMPARE(said, QStringList({"2 captures remaining out of 3", "1 captures remaining out of 3",
                                    "0 captures remaining out of 3", "capture done"}));
        QCOMPARE(session->lastSeries().held, 3);
        QVERIFY(!session->lastSeries().stopped());
    }

    void cyclicSeriesRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("cycles");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("field");
        QTest::newRow("no capture") << "0"
                                    << "100"
                                    << "Number of cycles";
        QTest::newRow("empty") << ""
                               << "100"
                               << "Number of cycles";
        QTest::newRow("not a number") << "abc"
                                      << "100"
                                      << "Number of cycles";
        QTest::newRow("negative") << "-3"
                                  << "100"
                                  << "Number of cycles";
        QTest::newRow("above the range") << "100001"
                                         << "100"
                                         << "Number of cycles";
        QTest::newRow("rest not a number") << "4"
                                           << "soon"
                                           << "Rest time";
    }

    // Nothing goes out, the button never turns to STOP, and ABORT has no
    // series to end.
    void cyclicSeriesRefusedBeforeAnythingIsSent()
    {
        QFETCH(QString, cycles);
        QFETCH(QString, rest);
        QFETCH(QString, field);
        connectDirectly();
        panel.cyclic = true;
        panel.seriesText = cycles;
        panel.seriesLength = cycles.toInt();
        panel.restText = rest;
        QSignalSpy running(session.get(), &DeviceSession::seriesRunning);
        QSignalSpy refused(session.get(), &DeviceSession::seriesRefused);

        QCOMPARE(session->requestCapture(), DeviceSession::Request::Refused);
        for (int i = 0; i < 3; ++i)
            session->tick();

        QCOMPARE(wire(), QStringList());
        QCOMPARE(session->state().capturesRemaining, 0);
        QCOMPARE(refused.count(), 1);
        QVERIFY2(refused.first().first().toString().startsWith(field), qPrintable(refused.first().first().toString()));
        session->abort();
        QCOMPARE(running.count(), 0);
    }

    void stopEndsTheSeries_data()
    {
        QTest::addColumn<bool>("inFlight");
        QTest::newRow("between captures") << false;
        QTest::newRow("capture in flight") << true;
    }

    void stopEndsTheSeries()
    {
        QFETCH(bool, inFlight);
        connectDirectly();
        // A rest of a minute on a clock that stands still but where the test
        // moves it: no second CPI can follow the first however slowly this
        // build runs.
        cyclicPanel(4, 60000);
        useFakeClock();
        panel.sourceId = 1;
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        board.holdCaptures = true;
        session->requestCapture();
        // The first capture waits one rest too.
        fakeMs += 60001;
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                session->tick();
                return count("CPI2") == 1;
            }(),
            TestWaits::conditionMs);
        if (!inFlight) {
            // The capture lands; the rest before the next one holds STOP
            // between captures.
            link->feed(board.capture());
            session->tick();
            QCOMPARE(count("CPI2"), 1);
            QVERIFY(!session->state().captureInFlight);
        }
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Stopped);
        QCOMPARE(session->state().capturesRemaining, 0);
        if (inFlight) {
            // The capture in flight completes, joins the mean and ends the series.
            QCOMPARE(wire(), QStringList({"SSM0", "CPI2"}));
            QSignalSpy ready(session.get(), &DeviceSession::captureReady);
            link->feed(board.capture());
            session->tick();
            QCOMPARE(ready.count(), 1);
        }
        QCOMPARE(wire(), QStringList({"SSM0", "CPI2", "SSM1", "RIO1"}));
        session->tick();
        QCOMPARE(count("CPI2"), 1);
        // The series holds the one capture that completed, and says so last.
        QCOMPARE(session->lastSeries().held, 1);
        QCOMPARE(session->lastSeries().length, 4);
        QVERIFY(session->lastSeries().stopped());
        QCOMPARE(status.last().first().toString(), QStringLiteral("cyclic series stopped after 1 of 4 captures"));
    }

    void abortDropsTheCaptureInFlight()
    {
        connectDirectly();
        board.holdCaptures = true;
        session->requestCapture();
        link->feed(QByteArray::fromHex("1020304050600d0a"));
        session->tick();
        QCOMPARE(session->captureAssembler().gatheredSize(), 6);
        session->abort();
        session->resetConnection();
        QVERIFY(!session->state().captureInFlight);
        QCOMPARE(session->captureAssembler().gatheredSize(), 0);
        QCOMPARE(session->connection(), ConnectionState::NotConnected);
        QCOMPARE(wire().last(), QStringLiteral("SSM1"));
    }

    void allEqualCaptureIsTakenAgainTwice()
    {
        connectDirectly();
        board.flatCaptures = 3;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        for (int i = 0; i < 3; ++i)
            session->tick();
        QCOMPARE(count("CPI0"), 3);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), QVector<double>(1400, 500.0));
        session->tick();
        QCOMPARE(count("CPI0"), 3);
    }

    void imageRowsStayOutOfTheCapture()
    {
        connectDirectly();
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        const int lines = 100;
        s.capturesRemaining = lines;
        s.imageMode = true;
        s.deviceState = int(ConnectionState::Busy);
        QSignalSpy ended(session.get(), &DeviceSession::imageEnded);
        QByteArray rows;
        for (int r = 0; r < lines; ++r) {
            QByteArray row(1280, char(8 + r % 200));
            if (r == 0)
                row.replace(100, 2, "\r\n");
            rows += row + "\r\n";
        }
        link->feed(rows + "$$\r\n");
        session->tick();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!s.imageMode);
        QCOMPARE(s.imageLine, lines);
        QCOMPARE(s.capturesRemaining, 0);
        QCOMPARE(session->connection(), ConnectionState::Ready);
        QCOMPARE(session->rawImage().mid(100, 2), QByteArray("\r\n"));
        QCOMPARE(session->rawImage().at((lines - 1) * 1280), char(8 + 99));
        QCOMPARE(session->rawImage().at(lines * 1280), '\0');
        QVERIFY(!session->captureAssembler().isArmed());
        QVERIFY(wire().isEmpty());
    }

    void darkIsLatchedThenSubtracted()
    {
        connectDirectly();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        const DarkReferenceEffects effects = session->darkReference().pressDark();
        QVERIFY(effects.startCapture);
        session->requestCapture(effects.captureOwner);
        session->tick();
        QVERIFY(ready.last().at(2).value<DarkReferenceState::Latch>().asDark);
        // Taken in differential mode, the dark is drawn as zeros.
        QCOMPARE(ready.last().at(1).value<QVector<double>>(), QVector<double>(1400, 0.0));
        QCOMPARE(session->darkSpectrum(), samplesOf(1400, 0));

        session->requestCapture();
        session->tick();
        QVector<double> expected = samplesOf(1400, 1);
        const QVector<double> dark = samplesOf(1400, 0);
        for (int i = 0; i < expected.size(); ++i)
            expected[i] -= dark[i];
        QCOMPARE(ready.last().at(1).value<QVector<double>>(), expected);
    }

    void referenceIsLatched()
    {
        connectDirectly();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QVERIFY(session->darkReference().pressReference().startCapture);
        session->requestCapture(CaptureOwner::Reference);
        session->tick();
        const auto latch = ready.last().at(2).value<DarkReferenceState::Latch>();
        QVERIFY(latch.asReference);
        QVERIFY(!latch.emitCapture);
        QVERIFY(session->darkReference().hasValidReference());
    }

    void closedLightGateSendsNothing()
    {
        connectDirectly();
        lightOpen = false;
        panel.sourceId = 0;
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Refused);
        session->lightRequest(DeviceSession::LightRequest::State, 0, 1);
        session->lightRequest(DeviceSession::LightRequest::Pwm, 0, 40);
        QVERIFY(!session->setLiveFeed(true));
        session->tick();
        QVERIFY(!wire().join(' ').contains("CPI"));
        QVERIFY(!wire().contains("SIO0"));
        // Switching off never asks.
        const int asked = lightAsks;
        session->lightRequest(DeviceSession::LightRequest::State, 0, 0);
        QCOMPARE(lightAsks, asked);
        QCOMPARE(wire().last(), QStringLiteral("RIO0"));

        // A gate armed after the request stops a lit capture at the CPI.
        lightOpen = true;
        panel.sourceId = 0;
        panel.liveFeed = true;
        QSignalSpy refused(session.get(), &DeviceSession::liveFeedRefused);
        // As the window does: the live switch goes off.
        connect(session.get(), &DeviceSession::liveFeedRefused, this, [this] { panel.liveFeed = false; });
        board.holdCaptures = true;
        lightOpen = false;
        session->tick();
        QCOMPARE(refused.count(), 1);
        QVERIFY(!wire().contains("CPI1"));
    }

    // A script's request names its source: one the module lists is lit, one
    // it lacks is refused with the reason before the key is asked and with
    // nothing sent, whatever the panel has chosen. Without a module there is
    // no list to hold it to: taken without light, as always.
    void scriptSourceTheModuleLacksIsRefused_data()
    {
        QTest::addColumn<int>("sourceCount");  // the module's; 0 without one
        QTest::addColumn<int>("scriptSource"); // 0-based; -1 none named
        QTest::addColumn<int>("panelSource");  // what the selector holds
        QTest::addColumn<QString>("sent");     // empty: refused
        QTest::newRow("listed") << 3 << 2 << 2 << "CPI3";
        QTest::newRow("not listed, none chosen") << 3 << 3 << -1 << "";
        QTest::newRow("not listed, the user's chosen") << 3 << 6 << 0 << "";
        QTest::newRow("none named") << 3 << -1 << -1 << "CPI0";
        QTest::newRow("no module") << 0 << 1 << -1 << "CPI0";
    }

    void scriptSourceTheModuleLacksIsRefused()
    {
        QFETCH(int, sourceCount);
        QFETCH(int, scriptSource);
        QFETCH(int, panelSource);
        QFETCH(QString, sent);
        connectDirectly();
        panel.sourceCount = sourceCount;
        panel.scriptSourceId = scriptSource;
        panel.sourceId = panelSource;
        QSignalSpy lost(session.get(), &DeviceSession::captureLost);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        const DeviceSession::Request outcome = session->requestCapture(CaptureOwner::Script);
        session->tick();
        if (sent.isEmpty()) {
            const QString why = QStringLiteral("capture not taken: the module has no source %1").arg(scriptSource + 1);
            QCOMPARE(outcome, DeviceSession::Request::Refused);
            QCOMPARE(wire(), QStringList());
            QCOMPARE(lightAsks, 0);
            QCOMPARE(lost.count(), 1);
            QCOMPARE(lost.first().at(1).toString(), why);
            QCOMPARE(status.count(), 1);
            QCOMPARE(status.first().first().toString(), why);
        } else {
            QCOMPARE(outcome, DeviceSession::Request::Accepted);
            QCOMPARE(wire(), QStringList{sent});
            QCOMPARE(lost.count(), 0);
        }
    }

    // CPI0 lights nothing: with the gate locked, a capture without a source
    // goes out without asking for the key.
    void captureWithoutSourceNeedsNoKey()
    {
        connectDirectly();
        lightOpen = false;
        QCOMPARE(panel.sourceId, -1);
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        session->tick();
        QCOMPARE(count("CPI0"), 1);
        QCOMPARE(lightAsks, 0);
    }

    // The answer of a capture never completes: its time-out ends it, and the
    // road is open for the next one.
    void captureTimeoutEndsTheCapture_data()
    {
        QTest::addColumn<bool>("liveFeed");
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<int>("remainingAfter");
        QTest::addColumn<QStringList>("wireAfter");
        QTest::newRow("single, taken again") << false << false << 1 << QStringList{"CPI0"};
        QTest::newRow("live feed goes on") << true << false << 1 << QStringList{"CPI0"};
        QTest::newRow("cyclic series ends, light off") << false << true << 0
                                                        << QStringList{"SSM0", "CPI1", "SSM1", "RIO0"};
    }

    void captureTimeoutEndsTheCapture()
    {
        QFETCH(bool, liveFeed);
        QFETCH(bool, cyclic);
        QFETCH(int, remainingAfter);
        QFETCH(QStringList, wireAfter);
        connectDirectly();
        panel.liveFeed = liveFeed;
        if (cyclic)
            cyclicPanel(3, 0);
        panel.sourceId = cyclic ? 0 : -1;
        board.holdCaptures = true;
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                session->tick();
                return session->state().captureInFlight;
            }(),
            TestWaits::conditionMs);
        QVERIFY(session->captureTimeoutTimer().isActive());
        // Part of the answer came.
        link->feed(QByteArray::fromHex("1020304050600d0a"));
        session->tick();
        QCOMPARE(session->captureAssembler().gatheredSize(), 6);

        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        QVERIFY(!session->state().captureInFlight);
        QCOMPARE(session->captureAssembler().gatheredSize(), 0);
        QCOMPARE(session->connection(), ConnectionState::Ready);
        QCOMPARE(session->state().capturesRemaining, remainingAfter);
        QCOMPARE(wire(), wireAfter);
        // Three of the 1400 samples came.
        QCOMPARE(status.last().first().toString(),
                 QStringLiteral("capture refused: 3 of the 1400 samples announced came in time"));

        // The next capture goes out, once the link was quiet, and completes:
        // live feed and a single capture by themselves, a series on the next
        // request.
        board.holdCaptures = false;
        panel.cyclic = false;
        if (cyclic)
            QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 0));
    }

    // Input that came while idle (a few bytes without a line end, a line, a
    // whole stale answer, the start of a text line that never ended) would be
    // read together with the next answer.
    void inputBeforeTheRequestIsDropped_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<bool>("idle");
        QTest::newRow("bytes without a line end") << QByteArray::fromHex("123456") << false;
        QTest::newRow("a short line") << QByteArray::fromHex("12340d0a") << false;
        QTest::newRow("a stale answer") << sampleBlock(1400, 99) + "\r\n" << false;
        QTest::newRow("a text line that stopped") << QByteArray("GBTP 1") << true;
    }

    void inputBeforeTheRequestIsDropped()
    {
        QFETCH(QByteArray, stray);
        QFETCH(bool, idle);
        useFakeClock();
        connectDirectly();
        link->feed(stray);
        if (idle) {
            session->tick();
            fakeMs += 1000;
        }
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        session->tick();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 0));
    }

    // Stray bytes that came just before the request and begin as an answer
    // might ("12" a battery answer, "GB" a key) are never part of its
    // capture, also when a sample of the capture is the separator.
    void strayBytesJustBeforeTheRequestStayOutOfTheCapture_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("separatorAt");
        QTest::newRow("digits, separator as the last sample") << QByteArray("12") << 1399;
        QTest::newRow("digits, separator as the first sample") << QByteArray("12") << 0;
        QTest::newRow("a key's start, separator inside") << QByteArray("GB") << 700;
        QTest::newRow("a short reply's start, separator as the last sample") << QByteArray("##") << 1399;
    }

    void strayBytesJustBeforeTheRequestStayOutOfTheCapture()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, separatorAt);
        useFakeClock();
        connectDirectly();
        board.holdCaptures = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        link->feed(stray);
        session->tick();
        fakeMs += 50;
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        QVector<int> values = CaptureSamples::roundValues(board.points, 0);
        values[separatorAt] = 0x0D0A;
        link->feed(CaptureSamples::bigEndianSamples(values) + "\r\n");
        session->tick();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), CaptureSamples::asDoubles(values));
    }

    // Bytes that reach the program after the request, ahead of its answer,
    // make the gathered bytes reach the announced length early or pass it:
    // the capture is refused, never shifted or cut, and the next one waits
    // for the link in step and is the board's own.
    void strayBytesAfterTheRequestRefuseTheCapture_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<int>("separatorAt");
        QTest::addColumn<bool>("oneWrite");
        QTest::newRow("digits, separator as the last sample") << QByteArray("12") << 1399 << true;
        QTest::newRow("digits apart, separator as the last sample") << QByteArray("12") << 1399 << false;
        QTest::newRow("a key's start, separator as the last sample") << QByteArray("GB") << 1399 << true;
        QTest::newRow("four bytes, separator one sample short") << QByteArray("\x81\x82\x83\x84") << 1398 << true;
        QTest::newRow("digits, no separator") << QByteArray("12") << -1 << true;
    }

    void strayBytesAfterTheRequestRefuseTheCapture()
    {
        QFETCH(QByteArray, stray);
        QFETCH(int, separatorAt);
        QFETCH(bool, oneWrite);
        connectDirectly();
        board.holdCaptures = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        QCOMPARE(session->requestCapture(), DeviceSession::Request::Accepted);
        QVector<int> values = CaptureSamples::roundValues(board.points, 0);
        if (separatorAt >= 0)
            values[separatorAt] = 0x0D0A;
        const QByteArray answer = CaptureSamples::bigEndianSamples(values) + "\r\n";
        if (oneWrite) {
            link->feed(stray + answer);
        } else {
            link->feed(stray);
            session->tick();
            link->feed(answer);
        }
        session->tick();
        QCOMPARE(ready.count(), 0);
        QVERIFY(!session->state().captureInFlight);
        QCOMPARE(status.last().first().toString(),
                 QStringLiteral("capture refused: the board sent more than the 1400 samples announced"));

        // Taken again by itself, once the link is in step.
        board.holdCaptures = false;
        board.round = 1;
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 1));
        QVERIFY(wire().contains("TEST"));
    }

    // A whole answer followed in the same read by stray bytes is refused; the
    // link is proven in step by the first TEST's answer, at once, and the
    // capture taken again (the clock stands still: no second TEST is due).
    void strayBytesBehindAWholeAnswerAreRecoveredAtOnce_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::newRow("binary") << QByteArray("\x81\x82\x83");
        QTest::newRow("letters no answer begins with") << QByteArray("zq");
    }
    void strayBytesBehindAWholeAnswerAreRecoveredAtOnce()
    {
        QFETCH(QByteArray, stray);
        connectDirectly();
        watchRequests();
        useFakeClock(0);
        session->requestCapture(CaptureOwner::Script);
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        timeline << QStringLiteral("|");
        link->feed(sampleBlock(heldSizes.takeFirst(), board.round++) + "\r\n" + stray);
        QVERIFY(answerAll());
        QCOMPARE(timeline.join(' '), QStringLiteral("CPI0 | TEST CPI0 |"));
        QCOMPARE(deliveries, QStringList{"script r1 capture"});
    }

    // "Moments ago" is measured from the bytes' own arrival: bytes that
    // began to wait long ago do not stay because more came lately.
    void waitingBytesAgeFromTheirFirstByte()
    {
        useFakeClock();
        connectDirectly();
        board.holdCaptures = true;
        link->feed("GB");
        session->tick();
        fakeMs += 150;
        link->feed("TP");
        session->tick();
        fakeMs += 100;
        session->requestCapture();
        QCOMPARE(session->queue().waitingSize(), 0);
    }

    // The board answers a capture after its time-out, and after the next
    // request was made: the next CPI waits until the board has answered a
    // TEST sent after the failure, which it answers after the late capture.
    // The late answer is never handed out, however its bytes arrive.
    void lateAnswerIsNotTakenForTheNextCapture_data()
    {
        QTest::addColumn<bool>("liveFeed");
        QTest::addColumn<int>("readChunk");
        QTest::newRow("single") << false << 4095;
        QTest::newRow("live feed") << true << 4095;
        QTest::newRow("single, late answer in small reads") << false << 7;
    }

    void lateAnswerIsNotTakenForTheNextCapture()
    {
        QFETCH(bool, liveFeed);
        QFETCH(int, readChunk);
        connectDirectly();
        panel.liveFeed = liveFeed;
        board.answerNextCaptureLate = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        session->requestCapture();
        QVERIFY(session->state().captureInFlight);
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        QCOMPARE(status.last().first().toString(), QStringLiteral("capture timed out"));

        // The capture taken again (the live feed's next) goes out as a TEST
        // only, however long the link was quiet.
        for (int i = 0; i < 5; ++i)
            session->tick();
        QCOMPARE(wire(), QStringList({"CPI0", "TEST"}));

        link->setReadChunk(readChunk);
        board.release(*link); // the late capture (round 0), then the TEST answer
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(wire().mid(0, 3), QStringList({"CPI0", "TEST", "CPI0"}));
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 1));
    }

    // The TEST's answer that was asked for before the capture failed proves
    // nothing: only an answer to a TEST sent after the failure clears the way.
    void answerToAnEarlierTestDoesNotClearTheWay()
    {
        connectDirectly();
        board.muteTest = true;
        QVERIFY(session->pollBattery()); // the poll, unanswered so far
        board.answerNextCaptureLate = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        session->requestCapture();
        session->tick();
        // The poll's answer comes late, before the late capture.
        link->feed("128-128\r\n");
        for (int i = 0; i < 5; ++i)
            session->tick();
        QCOMPARE(count("CPI0"), 1);
        board.muteTest = false;
        board.backlog += "128-128\r\n"; // the answer to the TEST after the failure
        board.release(*link);
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 1));
    }

    // A board that leaves the TEST unanswered holds the captures, says so on
    // the status bar, and is asked again; its answer opens the way.
    void unansweredTestIsReportedAndAskedAgain()
    {
        useFakeClock();
        connectDirectly();
        board.holdCaptures = true;
        board.muteTest = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        session->requestCapture();
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        board.holdCaptures = false;
        // The capture is taken again once the board answers.
        session->tick();
        fakeMs += SyncBarrier::answerWaitMs - 1;
        session->tick();
        QCOMPARE(count("TEST"), 1);
        QCOMPARE(status.last().first().toString(), QStringLiteral("capture timed out"));
        fakeMs += 1;
        session->tick();
        QCOMPARE(count("TEST"), 2);
        QCOMPARE(status.last().first().toString(),
                 QStringLiteral("captures held: the board has not answered since the failed capture"));
        QCOMPARE(count("CPI0"), 1);
        board.muteTest = false;
        fakeMs += SyncBarrier::answerWaitMs;
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(count("CPI0"), 2);
    }

    // Module memory traffic after a failed capture waits until the link is
    // in step, so the late capture is never read as transfer frames. A read
    // waits in the cycle; a write waits where it is asked for.
    void memoryTrafficWaitsForTheLinkInStep_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }

    void memoryTrafficWaitsForTheLinkInStep()
    {
        QFETCH(bool, write);
        connectDirectly();
        board.answerNextCaptureLate = true;
        QSignalSpy frames(session.get(), &DeviceSession::rawTransferFrame);
        session->requestCapture();
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        if (write) {
            // Writes are refused while a capture is owed: the capture taken
            // again is given up first.
            session->abort();
            // The late answer comes while the write waits.
            link->setResponder([this](const QByteArray &written, FakeByteLink &l) {
                board.answer(written, l);
                if (written == "TEST\r\n")
                    QTimer::singleShot(50, session.get(), [this] { board.release(*link); });
            });
            ModuleMemoryWrite write(*session);
            QCOMPARE(write.begin(), DeviceSession::MemoryRequest::Sent);
            QCOMPARE(wire(), QStringList({"CPI0", "TEST", "WMMEM"}));
            return;
        }
        QCOMPARE(session->readModuleMemory(), DeviceSession::MemoryRequest::Waiting);
        session->tick();
        QCOMPARE(wire(), QStringList({"CPI0", "TEST"}));
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
        board.release(*link);
        QVERIFY(tickUntil([&] { return wire().contains(QStringLiteral("RMMEM")); }));
        QCOMPARE(ReceiveQueue::rawTransferMode, 1);
        QCOMPARE(frames.count(), 0);
        session->endModuleMemoryRead();
    }

    // Live view: a text answer whose first half came with one capture and
    // whose rest comes with the next one is neither lost nor glued into it.
    void textAnswerAcrossACaptureBoundaryIsKept()
    {
        connectDirectly();
        panel.liveFeed = true;
        board.holdCaptures = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QList<QByteArray> answers;
        connect(session.get(), &DeviceSession::answerReceived, this,
                [&](AnswerDispatch::AnswerRoute, const QByteArray &line) { answers << line; });
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        session->tick();
        QCOMPARE(count("CPI0"), 1);
        link->feed(board.capture() + "GBTP 1");
        session->tick();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(count("CPI0"), 2);
        link->feed("2.5\r\n" + board.capture());
        session->tick();
        QCOMPARE(answers, QList<QByteArray>{"GBTP 12.5"});
        QCOMPARE(ready.count(), 2);
        QCOMPARE(ready.last().at(1).value<QVector<double>>(), samplesOf(1400, 1));
        for (const QList<QVariant> &message : status)
            QVERIFY2(!message.first().toString().contains(QLatin1String("refused")), qPrintable(message.first().toString()));
    }

    // A capture asked for while the one in flight fails is still owed: the
    // failed one is taken again once the link is in step, then this one, each
    // with its own CPI and handed out with its own record.
    void requestDuringAFailingCaptureIsKept()
    {
        connectDirectly();
        board.holdCaptures = true;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        QCOMPARE(session->requestCapture(CaptureOwner::Script), DeviceSession::Request::Queued);
        const QList<CaptureRequest> asked = session->pendingRequests();
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        QCOMPARE(session->state().capturesRemaining, 2);
        board.holdCaptures = false;
        QVERIFY(tickUntil([&] { return ready.count() == 2; }));
        QCOMPARE(wire(), QStringList({"CPI0", "TEST", "CPI0", "CPI0"}));
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(ready.at(k).at(3).value<CaptureRequest>().id, asked.at(k).id);
            QCOMPARE(ready.at(k).at(1).value<QVector<double>>(), samplesOf(1400, k));
        }
    }

    // An answer of another length than the handshake announced is refused
    // and said so; the next capture works.
    void answerOfAnotherLengthIsRefused_data()
    {
        QTest::addColumn<int>("extraSamples");
        QTest::addColumn<bool>("liveFeed");
        QTest::addColumn<QString>("message");
        const QString longer = QStringLiteral("capture refused: the board sent more than the 1400 samples announced");
        QTest::newRow("1800 samples, single") << 400 << false << longer;
        QTest::newRow("1800 samples, live feed") << 400 << true << longer;
        QTest::newRow("1401 samples") << 1 << false << longer;
        QTest::newRow("1100 samples") << -300 << false
                                      << QStringLiteral("capture refused: 1100 of the 1400 samples announced came in time");
    }

    void answerOfAnotherLengthIsRefused()
    {
        QFETCH(int, extraSamples);
        QFETCH(bool, liveFeed);
        QFETCH(QString, message);
        connectDirectly();
        panel.liveFeed = liveFeed;
        board.extraSamples = extraSamples;
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        session->requestCapture();
        session->tick();
        if (extraSamples < 0) {
            QVERIFY(session->state().captureInFlight);
            QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        }
        QVERIFY(!session->state().captureInFlight);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(status.last().first().toString(), message);
        QCOMPARE(session->connection(), ConnectionState::Ready);

        // Taken again by itself (live view with its next capture).
        board.extraSamples = 0;
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(ready.first().at(1).value<QVector<double>>(), samplesOf(1400, 1));
    }

    // A time-out that fires after its capture completed changes nothing.
    void lateCaptureTimeoutIsIgnored()
    {
        connectDirectly();
        session->requestCapture();
        session->tick();
        QVERIFY(!session->state().captureInFlight);
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        panel.liveFeed = true;
        DeviceSessionTestAccess::flags(*session).deviceState = int(ConnectionState::Busy);
        QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
        QCOMPARE(status.count(), 0);
        QCOMPARE(session->connection(), ConnectionState::Busy);
    }

    // Unplugged while busy: a capture or image under way is given up and the
    // link starts again; a firmware update or a handshake keeps its state.
    void lossWhileBusy_data()
    {
        QTest::addColumn<QString>("busyWith");
        QTest::addColumn<bool>("reset");
        QTest::newRow("capture in flight") << "capture" << true;
        QTest::newRow("cyclic series") << "series" << true;
        QTest::newRow("sensor image") << "image" << true;
        QTest::newRow("firmware update") << "update" << false;
        QTest::newRow("handshake") << "handshake" << false;
    }

    void lossWhileBusy()
    {
        QFETCH(QString, busyWith);
        QFETCH(bool, reset);
        connectDirectly();
        board.holdCaptures = true;
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        if (busyWith == "series") {
            cyclicPanel(5, 0);
        }
        QSignalSpy running(session.get(), &DeviceSession::seriesRunning);
        if (busyWith == "capture" || busyWith == "series") {
            session->requestCapture();
            // A series sends its first CPI after one rest.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    session->tick();
                    return s.captureInFlight;
                }(),
                TestWaits::conditionMs);
        } else if (busyWith == "image") {
            s.imageMode = true;
            s.capturesRemaining = 100;
        } else if (busyWith == "update") {
            s.firmwareUpdating = true;
        }
        s.deviceState = int(ConnectionState::Busy);
        QSignalSpy lost(session.get(), &DeviceSession::linkLost);
        link->setLost(true);
        session->supervise();
        QCOMPARE(lost.count(), reset ? 1 : 0);
        if (!reset) {
            QCOMPARE(session->connection(), ConnectionState::Busy);
            return;
        }
        QCOMPARE(session->connection(), ConnectionState::NotConnected);
        QVERIFY(!s.captureInFlight);
        QVERIFY(!s.imageMode);
        QVERIFY(!session->captureTimeoutTimer().isActive());
        // A series given up this way shows CAPTURE again.
        if (busyWith == "series")
            QCOMPARE(running.last().at(0).toBool(), false);
        // Replugged: the next supervision starts the handshake.
        link->setLost(false);
        session->supervise();
        QCOMPARE(session->connection(), ConnectionState::Busy);
    }

    // Unplugged during a capture: once the board is back, its first capture
    // waits for the answer to a TEST too (a board that kept its power may
    // still send the old answer).
    void captureAfterALossWaitsForTheLinkInStep()
    {
        connectDirectly();
        board.holdCaptures = true;
        session->requestCapture();
        link->setLost(true);
        session->supervise();
        QCOMPARE(session->connection(), ConnectionState::NotConnected);
        link->setLost(false);
        connectDirectly();
        board.holdCaptures = false;
        link->clearWrites();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(wire(), QStringList({"TEST", "CPI0"}));
    }

    // GADV never answered, and nothing else came for the whole wait: the
    // connection is not complete, and the handshake runs again until it is.
    void unansweredGadvRunsTheHandshakeAgain()
    {
        useFakeClock(1);
        board.muteGadv = true;
        session->supervise();
        session->runHandshake();
        session->tick();
        QVERIFY(!session->state().captureAllowed);
        QVERIFY(session->advancedParametersTimeoutTimer().isActive());
        QCOMPARE(count("RALL"), 1);

        board.muteGadv = false;
        fakeMs += ConnectionRules::gadvTimeoutMs;
        QVERIFY(QMetaObject::invokeMethod(&session->advancedParametersTimeoutTimer(), "timeout"));
        QCOMPARE(session->connection(), ConnectionState::Busy);
        QTRY_VERIFY_WITH_TIMEOUT(count("RALL") == 2, TestWaits::conditionMs);
        session->tick();
        QVERIFY(session->state().captureAllowed);
        QCOMPARE(session->connection(), ConnectionState::Ready);
        QVERIFY(!session->advancedParametersTimeoutTimer().isActive());
    }

    // The board's pauses between the mode switches leave the window running;
    // a reset meanwhile ends the sequence.
    void handshakePausesLetTheWindowRun_data()
    {
        QTest::addColumn<bool>("resetInPause");
        QTest::newRow("window runs") << false;
        QTest::newRow("reset in a pause") << true;
    }

    void handshakePausesLetTheWindowRun()
    {
        QFETCH(bool, resetInPause);
        session->supervise();
        QStringList wireSeenByEvent;
        link->setResponder([&](const QByteArray &written, FakeByteLink &l) {
            board.answer(written, l);
            if (written != "LBM1\r\n")
                return;
            QTimer::singleShot(0, session.get(), [&] {
                wireSeenByEvent = wire();
                if (resetInPause) {
                    session->abort();
                    session->resetConnection();
                }
            });
        });
        session->runHandshake();
        QVERIFY(!wireSeenByEvent.isEmpty());
        QCOMPARE(wireSeenByEvent.last(), QStringLiteral("LBM1"));
        const QStringList afterLbm = wire().mid(wire().indexOf(QStringLiteral("LBM1")));
        if (resetInPause) {
            QCOMPARE(afterLbm, QStringList({"LBM1", "SSM1"}));
            QVERIFY(!session->advancedParametersTimeoutTimer().isActive());
        } else {
            QCOMPARE(afterLbm, QStringList({"LBM1", "FBM1", "SCM0"}));
        }
        QVERIFY(!session->state().answersSuspended);
    }

    // A capture asked for while the handshake still runs (a script's) is not
    // dropped: it goes out once the connection is complete.
    void captureAskedForDuringTheHandshakeGoesOutAfterIt()
    {
        session->supervise();
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        DeviceSession::Request during = DeviceSession::Request::Ignored;
        link->setResponder([&](const QByteArray &written, FakeByteLink &l) {
            board.answer(written, l);
            if (written == "LBM1\r\n")
                QTimer::singleShot(0, session.get(), [&] { during = session->requestCapture(); });
        });
        session->runHandshake();
        QCOMPARE(during, DeviceSession::Request::Accepted);
        QVERIFY(!session->state().captureAllowed);
        QCOMPARE(count("CPI0"), 0);
        QVERIFY(tickUntil([&] { return !ready.isEmpty(); }));
        QCOMPARE(count("CPI0"), 1);
        QCOMPARE(ready.count(), 1);
    }

    // Every line of every answer in two halves 80 ms apart: the dump alone
    // takes longer than the RALL time-out, yet no silence lasts that long.
    void slowBoardConnectsAtTheFirstHandshake()
    {
        board.pieceGapMs = 80;
        board.timerContext = session.get();
        session->supervise();
        session->runHandshake();
        QVERIFY(tickUntil([&] { return session->state().captureAllowed; }));
        QCOMPARE(count("RALL"), 1);
        QCOMPARE(session->parameters().serialNumber, QStringLiteral("SIM00042"));
    }

    // Pieces 750 ms apart: the dump alone takes 31 s, the answers before GADV
    // 7 s, yet complete lines keep coming, so the first handshake connects
    // and no second RALL goes out while the dump still comes.
    void verySlowBoardConnectsAtTheFirstHandshake()
    {
        board.pieceGapMs = 750;
        board.clocked = true;
        session->setClock([this] { return board.advanceClock(*link, 5); });
        session->supervise();
        session->runHandshake();
        QVERIFY(board.clockMs > 31000);
        QVERIFY(tickUntil([&] {
            board.advanceClock(*link, 50);
            return session->state().captureAllowed;
        }));
        QCOMPARE(count("RALL"), 1);
        QCOMPARE(session->parameters().serialNumber, QStringLiteral("SIM00042"));
    }

    // A board whose dump never fits, or a "board" that streams bytes of no
    // answer without pause: each handshake gives up within its time, it
    // repeats, and after a few failures the user reads why nothing
    // connects. A board that answers then connects.
    void unansweredHandshakeIsReported_data()
    {
        QTest::addColumn<bool>("shortRall");
        QTest::addColumn<QByteArray>("stream"); // fed at every reading of the session's clock
        QTest::newRow("dump that never fits") << true << QByteArray();
        QTest::newRow("bytes without a line end, without pause") << false << QByteArray(4096, char(0x9a));
    }
    void unansweredHandshakeIsReported()
    {
        QFETCH(bool, shortRall);
        QFETCH(QByteArray, stream);
        board.shortRall = shortRall;
        bool streaming = true;
        session->setClock([&] {
            if (streaming)
                link->feed(stream);
            return ++fakeMs;
        });
        session->supervise();
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        const qint64 before = fakeMs;
        session->runHandshake();
        QVERIFY2(fakeMs - before < ConnectionRules::rallTimeoutMs, qPrintable(QString::number(fakeMs - before)));
        QCOMPARE(status.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(status.count() > 0, 15000);
        QCOMPARE(count("RALL"), ConnectionRules::handshakeFailuresReported);
        QCOMPARE(status.first().first().toString(), QStringLiteral("The board does not answer the handshake"));

        board.shortRall = false;
        streaming = false;
        QVERIFY(tickUntil([&] { return session->state().captureAllowed; }));
    }

    // With a watched link, bytes wake the session; the fast tick is only
    // needed for work no byte announces. A situation that rests by mistake
    // would hold a capture, an image or a transfer back by a resting period.
    void tickRestsOnlyWhenNothingWaits_data()
    {
        QTest::addColumn<Waiting>("waiting");
        QTest::addColumn<bool>("rests");
        QTest::newRow("nothing") << Waiting::Nothing << true;
        QTest::newRow("not connected") << Waiting::NotConnected << true;
        QTest::newRow("link not watched") << Waiting::LinkNotWatched << false;
        QTest::newRow("connecting") << Waiting::Connecting << false;
        QTest::newRow("answers suspended") << Waiting::AnswersSuspended << false;
        QTest::newRow("capture owed") << Waiting::CaptureOwed << false;
        QTest::newRow("capture in flight") << Waiting::CaptureInFlight << false;
        QTest::newRow("series resting") << Waiting::SeriesRestingBetweenCaptures << false;
        QTest::newRow("image lines") << Waiting::ImageLines << false;
        QTest::newRow("live feed, captures held") << Waiting::LiveFeedWhileCapturesHeld << false;
        QTest::newRow("module memory read") << Waiting::ModuleMemoryRead << false;
    }

    void tickRestsOnlyWhenNothingWaits()
    {
        QFETCH(Waiting, waiting);
        QFETCH(bool, rests);
        session->start();
        if (waiting != Waiting::LinkNotWatched)
            watchTheLink();
        connectDirectly();
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        switch (waiting) {
        case Waiting::Nothing:
        case Waiting::LinkNotWatched:
            break;
        case Waiting::NotConnected:
            s.deviceState = int(ConnectionState::NotConnected);
            s.captureAllowed = false;
            break;
        case Waiting::Connecting:
            s.deviceState = int(ConnectionState::Busy);
            s.captureAllowed = false;
            break;
        case Waiting::AnswersSuspended:
            s.answersSuspended = true;
            break;
        case Waiting::CaptureOwed: // as the window and scripts set it
            board.holdCaptures = true;
            s.capturesRemaining = 1;
            break;
        case Waiting::CaptureInFlight:
            board.holdCaptures = true;
            session->requestCapture();
            break;
        case Waiting::SeriesRestingBetweenCaptures:
            cyclicPanel(3, 60000);
            session->requestCapture();
            break;
        case Waiting::ImageLines:
            s.capturesRemaining = 100;
            s.imageMode = true;
            s.deviceState = int(ConnectionState::Busy);
            break;
        case Waiting::LiveFeedWhileCapturesHeld:
            panel.liveFeed = true;
            s.captureAllowed = false;
            break;
        case Waiting::ModuleMemoryRead:
            QCOMPARE(session->readModuleMemory(), DeviceSession::MemoryRequest::Sent);
            break;
        }
        session->tick();
        ReceiveQueue::rawTransferMode = 0;
        QCOMPARE(tickRests(), rests);
    }

    // At rest, bytes are still taken as they come, and what is asked for
    // brings the 10 ms tick back before the call returns.
    void restingTickWakesAtOnce()
    {
        session->start();
        watchTheLink();
        connectDirectly();
        session->tick();
        QVERIFY(tickRests());

        QSignalSpy overload(session.get(), &DeviceSession::overloadChanged);
        link->feed("OVERLOAD 1\r\n");
        QVERIFY(overload.wait(TestWaits::conditionMs));
        QVERIFY(tickRests());

        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        session->requestCapture();
        QCOMPARE(wire(), QStringList{"CPI0"});
        QVERIFY(!tickRests());
        // The answer is read as it comes, without a tick; then the tick rests again.
        QVERIFY(ready.wait(TestWaits::conditionMs));
        QVERIFY(tickRests());

        // An image the window started behind the session's back: its first
        // line wakes the tick.
        DeviceSession::LinkState &s = DeviceSessionTestAccess::flags(*session);
        s.capturesRemaining = 2;
        s.imageMode = true;
        s.deviceState = int(ConnectionState::Busy);
        link->feed(QByteArray(1280, 'a') + "\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(s.imageLine == 1, TestWaits::conditionMs);
        QVERIFY(!tickRests());
        QSignalSpy imageEnded(session.get(), &DeviceSession::imageEnded);
        link->feed("$$\r\n");
        QVERIFY(imageEnded.wait(TestWaits::conditionMs));
        QVERIFY(tickRests());

        panel.liveFeed = true;
        QVERIFY(session->setLiveFeed(true));
        QVERIFY(!tickRests());
        session->tick();
        QVERIFY(count("CPI0") > 1);
    }

    // An answer that came with the acknowledgement stays in the queue after
    // the wait: no byte is left to wake the session, so the tick takes it.
    void answerLeftByAWaitIsTakenAtFullPace()
    {
        session->start();
        watchTheLink();
        connectDirectly();
        session->tick();
        QVERIFY(tickRests());
        int answers = 0;
        connect(session.get(), &DeviceSession::answerReceived, this, [&answers] { ++answers; });
        link->feed("OK\r\nGBLV 12\r\n");
        QVERIFY(session->waitForAcknowledgement());
        QVERIFY(!tickRests());
        session->tick();
        QCOMPARE(answers, 1);
        QVERIFY(tickRests());
    }

    // One request in flight, then something changes before its answer: each
    // request takes its own CPI and its own answer, the answer goes to its
    // owner with the conditions it was asked under, only a dark or reference
    // request is latched, and nothing reaches the board between a CPI and its
    // answer. Captures are told apart by the board's answer they hold.
    void eachRequestTakesItsOwnCapture_data()
    {
        QTest::addColumn<QString>("inFlight");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<QString>("buttons");

        const QString none = QStringLiteral("dark off, reference off");
        const QString darkValid = QStringLiteral("dark valid, reference off");
        const QString referenceValid = QStringLiteral("dark off, reference valid");
        // What a single request in flight makes of the same changes.
        struct Single {
            const char *kind;
            const char *delivered; // its own delivery
            const char *owner;
            QString buttons;       // once its answer is in
            // once its answer is in after its exposure, gain or mode changed:
            // a dark or reference then serves no capture
            QString outdatedButtons;
        };
        const QString darkOutdated = QStringLiteral("dark on, reference off");
        const QString referenceOutdated = QStringLiteral("dark off, reference on");
        const QList<Single> singles = {
            {"dark", "dark r0 dark", "dark", darkValid, darkOutdated},
            {"reference", "reference r0 reference", "reference", referenceValid, referenceOutdated},
            {"capture", "user r0 capture", "user", none, none},
            {"live", "live r0 capture", "live", none, none},
            {"script", "script r0 capture", "script", none, none},
            {"timelapse", "timelapse r0 capture", "timelapse", none, none},
        };
        for (const Single &in : singles) {
            const QString kind = QLatin1String(in.kind);
            const QString own = QLatin1String(in.delivered);
            const auto row = [&](const char *change) -> QTestData & {
                return QTest::addRow("%s in flight, %s", in.kind, change) << kind << QString::fromLatin1(change);
            };
            // Pressing a lit button again undoes it: its answer is nobody's,
            // and is handed to nobody.
            if (kind == "dark")
                row("DARK") << "CPI0 |" << QStringList() << QStringList() << none;
            else if (kind == "reference")
                row("DARK") << "CPI0 | CPI0 |" << QStringList{own, "dark r1 dark"} << QStringList()
                            << "dark valid, reference on"; // a reference taken before the dark is outdated by it
            else
                row("DARK") << "CPI0 | CPI0 |" << QStringList{own, "dark r1 dark"} << QStringList() << darkValid;
            if (kind == "reference")
                row("REFERENCE") << "CPI0 |" << QStringList() << QStringList() << none;
            else if (kind == "dark")
                row("REFERENCE") << "CPI0 | CPI0 |" << QStringList{own, "reference r1 reference"} << QStringList()
                                 << "dark valid, reference valid";
            else
                row("REFERENCE") << "CPI0 | CPI0 |" << QStringList{own, "reference r1 reference"} << QStringList()
                                 << referenceValid;
            row("ABORT") << "CPI0" << QStringList() << QStringList{in.owner} << none;
            row("link lost") << "CPI0" << QStringList() << QStringList{in.owner} << none;
            row("pixel mode") << "CPI0 |" << QStringList{own} << QStringList() << in.outdatedButtons;
            row("exposure") << "CPI0 | SINT" << QStringList{own} << QStringList() << in.outdatedButtons;
            row("gain") << "CPI0 | SGDB" << QStringList{own} << QStringList() << in.outdatedButtons;
            row("source") << "CPI0 | SIO0" << QStringList{own} << QStringList() << in.buttons;
            row("script's capture") << "CPI0 | CPI0 |" << QStringList{own, "script r1 capture"} << QStringList()
                                    << in.buttons;
            row("script's exposure, then its capture")
                << "CPI0 | SINT CPI0 |" << QStringList{own, "script r1 capture @150"} << QStringList()
                << in.outdatedButtons;
            // A dark of the other axis no longer fits: it is outdated, not subtracted.
            row("pixel mode, then CAPTURE") << "CPI0 | CPI0 |" << QStringList{own, "user r1 capture px"}
                                            << QStringList() << in.outdatedButtons;
        }

        // A series: what is asked meanwhile waits for its end; settings go
        // between two of its captures; its record keeps its own conditions.
        const auto series = [](const char *change) -> QTestData & {
            return QTest::addRow("series in flight, %s", change) << QStringLiteral("series") << QString::fromLatin1(change);
        };
        const QStringList mean = {"series r0 -", "series r0+r1 capture"};
        const QString whole = QStringLiteral("SSM0 CPI0 | CPI0 | SSM1");
        // With the cyclic switch on, a dark or reference is a mean of its own.
        series("DARK") << whole + " SSM0 CPI0 | CPI0 | SSM1" << mean + QStringList{"dark r2 -", "dark r2+r3 dark"}
                       << QStringList() << darkValid;
        series("REFERENCE") << whole + " SSM0 CPI0 | CPI0 | SSM1"
                            << mean + QStringList{"reference r2 -", "reference r2+r3 reference"} << QStringList()
                            << referenceValid;
        // STOP ends the user's series, not the dark waiting behind it.
        series("DARK, then STOP") << "SSM0 CPI0 | SSM1 SSM0 CPI0 | CPI0 | SSM1"
                                  << QStringList{"series r0 capture", "dark r1 -", "dark r1+r2 dark"} << QStringList()
                                  << darkValid;
        series("ABORT") << "SSM0 CPI0" << QStringList() << QStringList{"series"} << none;
        series("link lost") << "SSM0 CPI0" << QStringList() << QStringList{"series"} << none;
        series("pixel mode") << whole << mean << QStringList() << none;
        // A series is one request: all its captures at the conditions it was
        // asked with; the board then ends at those asked since.
        series("exposure") << "SSM0 CPI0 | SINT SINT CPI0 | SSM1 SINT" << mean << QStringList() << none;
        series("gain") << "SSM0 CPI0 | SGDB SGDB CPI0 | SSM1 SGDB" << mean << QStringList() << none;
        // The series lit nothing: it switches nothing off at its end.
        series("source") << "SSM0 CPI0 | SIO0 CPI0 | SSM1" << mean << QStringList() << none;
        series("script's capture") << whole + " CPI0 |" << mean + QStringList{"script r2 capture"} << QStringList()
                                   << none;
    }

    void eachRequestTakesItsOwnCapture()
    {
        QFETCH(QString, inFlight);
        QFETCH(QString, change);
        QFETCH(QString, wire);
        QFETCH(QStringList, delivered);
        QFETCH(QStringList, lost);
        QFETCH(QString, buttons);
        connectDirectly();
        watchRequests();
        DarkReferenceState &darkRef = session->darkReference();

        if (inFlight == "dark")
            askFor(darkRef.pressDark());
        else if (inFlight == "reference")
            askFor(darkRef.pressReference());
        else if (inFlight == "capture")
            session->requestCapture();
        else if (inFlight == "script")
            session->requestCapture(CaptureOwner::Script);
        else if (inFlight == "timelapse")
            session->requestCapture(CaptureOwner::Timelapse);
        else if (inFlight == "live")
            panel.liveFeed = true;
        else if (inFlight == "series") {
            cyclicPanel(2, 0);
            session->requestCapture();
        }
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));

        // As Save asks them: from now on, in their turn.
        const auto setConditions = [this](float exposureMs, float gain, const QByteArray &command) {
            BoardExchange save;
            save.commands = {command};
            session->setConditions({exposureMs, gain}, save);
        };
        const auto setExposure = [&] { setConditions(150, initialConditions.gain, DeviceCommandSet::encodeSINT(150)); };
        if (change == "DARK") {
            askFor(darkRef.pressDark());
        } else if (change == "REFERENCE") {
            askFor(darkRef.pressReference());
        } else if (change == "DARK, then STOP") {
            askFor(darkRef.pressDark());
            QCOMPARE(session->requestCapture(), DeviceSession::Request::Stopped);
        } else if (change == "ABORT") {
            session->abort();
        } else if (change == "link lost") {
            link->setLost(true);
            session->supervise();
        } else if (change == "pixel mode") {
            panel.pixelMode = true;
        } else if (change == "pixel mode, then CAPTURE") {
            panel.pixelMode = true;
            session->requestCapture();
        } else if (change == "exposure") {
            setExposure();
        } else if (change == "gain") {
            setConditions(initialConditions.exposureMs, 6, DeviceCommandSet::encodeSGDB(6000));
        } else if (change == "source") {
            panel.sourceId = 0;
            session->lightRequest(DeviceSession::LightRequest::State, 0, 1);
        } else if (change == "script's capture") {
            session->requestCapture(CaptureOwner::Script);
        } else if (change == "script's exposure, then its capture") {
            setExposure();
            session->requestCapture(CaptureOwner::Script);
        } else {
            QFAIL("unknown change");
        }
        // The live feed is switched off after the change: what was asked
        // meanwhile comes before its next capture.
        panel.liveFeed = false;
        if (change != "link lost")
            QVERIFY(answerAll());

        QCOMPARE(timeline.join(' '), wire);
        QCOMPARE(deliveries, delivered);
        QCOMPARE(lostOwners, lost);
        QCOMPARE(buttonsShown(), buttons);
        QVERIFY(session->pendingRequests().isEmpty());
    }

    // Every sender a user or a script reaches, triggered while the board
    // holds a capture: nothing goes out between the CPI and its answer, the
    // capture reaches its owner, and each sender's owner its own answer.
    void everySenderWaitsForTheCaptureInFlight_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("received");
        const auto line = [](const QByteArray &command) { return QString::fromLatin1(command.chopped(2)); };
        QTest::newRow("pixel mode switch") << "LBM" << "CPI0 | LBM0" << "sent";
        QTest::newRow("module output on") << "SMIO" << "CPI0 | SMIO0" << "sent";
        QTest::newRow("module output off") << "RMIO" << "CPI0 | RMIO1" << "sent";
        QTest::newRow("intensity correction switch") << "SCM" << "CPI0 | SCM1" << "sent";
        QTest::newRow("live feed switch") << "SSM" << "CPI0 | SSM0" << "sent";
        QTest::newRow("ADC readings") << "UV8R" << "CPI0 | UV8R" << "UV8R 1 2 3 4";
        QTest::newRow("device value read") << "GBTP" << "CPI0 | GBTP" << "GBTP 77";
        QTest::newRow("device value write") << "SNBR" << "CPI0 | " + line(DeviceCommandSet::encodeSNBR(5)) << "sent";
        QTest::newRow("source period") << "PWMT" << "CPI0 | " + line(DeviceCommandSet::encodePWMT(0, 500)) << "sent";
        QTest::newRow("source on") << "SIO" << "CPI0 | SIO0" << "sent";
        QTest::newRow("source PWM") << "UV8P" << "CPI0 | " + line(DeviceCommandSet::encodeUV8P(0, 40)) << "sent";
        QTest::newRow("source DAC") << "DACV" << "CPI0 | " + line(DeviceCommandSet::encodeDACV(0, 9)) << "sent";
        QTest::newRow("calibration table") << "SSWC" << "CPI0 | SSWC GADE GSWC" << "sent";
        QTest::newRow("calibration read") << "GPCC" << "CPI0 | GPCC" << "GPCC 1 2 3";
        QTest::newRow("flash table write") << "W32" << "CPI0 | W321" << "sent";
        QTest::newRow("capture inside a procedure") << "blocking CPI" << "CPI0 | CPI1 |" << "captured r1";
        QTest::newRow("exposure at a new value") << "SINT" << "CPI0 | SINT CPI0 |" << "captured r1";
        QTest::newRow("module memory read") << "RMMEM" << "CPI0 | RMMEM" << "waiting";
        QTest::newRow("handshake") << "RALL" << "CPI0 | RALL GINF SINT SGDB GBLV GSWC GSOC GADE GADV LBM1 FBM1 SCM0"
                                   << "connected";
        // Read Device clicked while Erase waits for its turn: each runs
        // whole, in the order asked, with its own answer.
        QTest::newRow("procedure asked while another waits for its turn")
            << "two procedures" << "CPI0 | GPCC GBTP" << "GPCC 1 2 3, GBTP 77";
    }
    void everySenderWaitsForTheCaptureInFlight()
    {
        QFETCH(QString, sender);
        QFETCH(QString, wire);
        QFETCH(QString, received);
        QStringList answers;
        watchSenders(answers);
        session->requestCapture();
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));

        // The board answers what it holds a while after it was asked, as the
        // fast timer reads, also while a procedure waits for its turn.
        int heldTicks = 0;
        QTimer board;
        connect(&board, &QTimer::timeout, this, [&] {
            if (!heldSizes.isEmpty() && ++heldTicks > 5) {
                heldTicks = 0;
                answerOne();
            }
            session->tick();
        });
        board.start(5);

        QString got = QStringLiteral("sent");
        const auto told = [&got](bool sent) {
            if (!sent)
                got = QStringLiteral("not sent");
        };
        if (sender == "LBM") {
            panel.pixelMode = true; // the panel's switch, which the board ends in
            session->send("pixel mode", DeviceCommandSet::encodeLBM(0), told);
        } else if (sender == "SMIO") {
            session->send("module output", DeviceCommandSet::encodeSMIO(0), told);
        } else if (sender == "RMIO") {
            session->send("module output", DeviceCommandSet::encodeRMIO(1), told);
        } else if (sender == "SCM") {
            session->send("intensity correction", DeviceCommandSet::encodeSCM(1), told);
        } else if (sender == "SSM") {
            QVERIFY(session->setLiveFeed(true));
        } else if (sender == "UV8R") {
            QVERIFY(session->requestAdcReadings());
        } else if (sender == "RIO") {
            session->lightRequest(DeviceSession::LightRequest::State, 0, 0);
        } else if (sender == "TEST") {
            got = session->pollBattery() ? "sent" : "not sent";
        } else if (sender == "GBTP") {
            QVERIFY(session->requestDeviceValue(1));
        } else if (sender == "SNBR") {
            QVERIFY(session->writeDeviceValue(2, 5));
        } else if (sender == "PWMT") {
            session->send("source period", DeviceCommandSet::encodePWMT(0, 500), told);
        } else if (sender == "SIO") {
            session->lightRequest(DeviceSession::LightRequest::State, 0, 1);
        } else if (sender == "UV8P") {
            session->lightRequest(DeviceSession::LightRequest::Pwm, 0, 40);
        } else if (sender == "DACV") {
            session->lightRequest(DeviceSession::LightRequest::Dac, 0, 9);
        } else if (sender == "SSWC") {
            BoardExchange table;
            table.commands = {"SSWC\r\n", DeviceCommandSet::encodeGADE(), DeviceCommandSet::encodeGSWC()};
            table.done = told;
            session->send(table);
        } else if (sender == "GPCC") {
            LinkProcedure calibration(*session, "calibration");
            QVERIFY(calibration.send(DeviceCommandSet::encodeGPCC()));
            got = QString::fromLatin1(calibration.nextAnswer(TestWaits::conditionMs).value_or("nothing"));
        } else if (sender == "W32") {
            LinkProcedure calibration(*session, "calibration");
            QVERIFY(calibration.send(DeviceCommandSet::encodeW32(1)));
        } else if (sender == "blocking CPI") {
            QVector<double> samples;
            QCOMPARE(session->captureBlocking(samples, 1, false), DeviceSession::BlockingCapture::Captured);
            got = QStringLiteral("captured ") + roundsIn(samples, {});
        } else if (sender == "SINT") {
            QVector<double> samples;
            QCOMPARE(session->measureAtExposure(150, samples, 0, false), DeviceSession::BlockingCapture::Captured);
            got = QStringLiteral("captured ") + roundsIn(samples, {});
        } else if (sender == "RMMEM") {
            QCOMPARE(session->readModuleMemory(), DeviceSession::MemoryRequest::Waiting);
            got = QStringLiteral("waiting");
        } else if (sender == "RALL") {
            got = QString();
            connect(session.get(), &DeviceSession::advancedParametersAdopted, this,
                    [&got] { got = QStringLiteral("connected"); });
            session->runHandshake();
        } else if (sender == "two procedures") {
            const auto readBy = [this, &got](const QByteArray &command) {
                LinkProcedure procedure(*session, QString::fromLatin1(command));
                QVERIFY(procedure.send(command));
                got += QString::fromLatin1(procedure.nextAnswer(TestWaits::conditionMs).value_or("nothing"));
            };
            got = QString();
            session->runProcedure("erase", [&] {
                // A click handled while this one waits for its turn.
                QTimer::singleShot(0, this, [this, &got, readBy] {
                    session->runProcedure("read", [&got, readBy] {
                        got += QStringLiteral(", ");
                        readBy(DeviceCommandSet::encodeGBTP());
                    });
                });
                readBy(DeviceCommandSet::encodeGPCC());
            });
        } else {
            QFAIL("unknown sender");
        }
        QVERIFY(tickUntil([this] {
            return !session->state().captureInFlight && session->state().capturesRemaining <= 0 &&
                   session->turnsWaiting() == 0;
        }));
        const bool answerOwed = received.startsWith("UV8R") || received.startsWith("GBTP");
        tickUntil([&] {
            return timeline.join(' ') == wire && (!answerOwed || !answers.isEmpty()) &&
                   ((sender != "RALL" && sender != "two procedures") || got == received);
        });
        board.stop();
        ReceiveQueue::rawTransferMode = 0;

        QCOMPARE(timeline.join(' '), wire);
        QCOMPARE(deliveries, QStringList{"user r0 capture"});
        if (answerOwed)
            got = answers.join(',');
        QCOMPARE(got, received);
    }

    // A long turn holds the link from its first command to its end: a
    // module memory write (WMMEM and every packet), a module memory read (to
    // its end frame), a sensor image (to its "$$"). Whatever a user or a
    // script asks meanwhile goes out after its end ("|"), each owner with
    // its own answer.
    void nothingGoesInsideALongTurn_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("received");
        QTest::newRow("module write, a script's read") << "WMMEM" << "GBTP" << "WMMEM P1 P2 | GBTP" << "GBTP 77";
        QTest::newRow("module write, pixel mode") << "WMMEM" << "LBM" << "WMMEM P1 P2 | LBM0" << "sent";
        QTest::newRow("module write, a script's exposure") << "WMMEM" << "SINT" << "WMMEM P1 P2 | SGDB SINT" << "sent";
        QTest::newRow("module write, a calibration read") << "WMMEM" << "GPCC" << "WMMEM P1 P2 | GPCC" << "GPCC 1 2 3";
        QTest::newRow("module read, a calibration read") << "RMMEM" << "GPCC" << "RMMEM | GPCC" << "GPCC 1 2 3";
        QTest::newRow("module read, a script's read") << "RMMEM" << "GBTP" << "RMMEM | GBTP" << "GBTP 77";
        QTest::newRow("sensor image, pixel mode") << "IMAG" << "LBM" << "IMAG | LBM0" << "sent";
        QTest::newRow("sensor image, ADC readings") << "IMAG" << "UV8R" << "IMAG | UV8R" << "UV8R 1 2 3 4";
        QTest::newRow("sensor image, a script's exposure") << "IMAG" << "SINT" << "IMAG | SGDB SINT" << "sent";
        QTest::newRow("line image, pixel mode") << "LINA" << "LBM" << "LINA | LBM0" << "sent";
        QTest::newRow("line image, a calibration read") << "LINA" << "GPCC" << "LINA | GPCC" << "GPCC 1 2 3";
        // A second transfer during one is refused: its frames would be
        // taken for the first one's.
        QTest::newRow("module read, a block read") << "RMMEM" << "RMMEMB" << "RMMEM |" << "not sent";
        QTest::newRow("module write, a module read") << "WMMEM" << "RMMEM" << "WMMEM P1 P2 |" << "not sent";
        QTest::newRow("sensor image, a module read") << "IMAG" << "RMMEM" << "IMAG | RMMEM" << "waiting";
        // A light switched off goes after a long turn; the battery poll skips it.
        QTest::newRow("module write, a light switched off") << "WMMEM" << "RIO" << "WMMEM P1 P2 | RIO0" << "sent";
        QTest::newRow("sensor image, a light switched off") << "IMAG" << "RIO" << "IMAG | RIO0" << "sent";
        QTest::newRow("module read, the battery poll") << "RMMEM" << "TEST" << "RMMEM |" << "not sent";
        QTest::newRow("module write, the battery poll") << "WMMEM" << "TEST" << "WMMEM P1 P2 |" << "not sent";
    }
    void nothingGoesInsideALongTurn()
    {
        QFETCH(QString, turn);
        QFETCH(QString, sender);
        QFETCH(QString, wire);
        QFETCH(QString, received);
        QStringList answers;
        watchSenders(answers);
        ModuleMemoryWrite write(*session);
        if (turn == "WMMEM") {
            QCOMPARE(write.begin(), DeviceSession::MemoryRequest::Sent);
            QCOMPARE(write.packet("P1", 2), DeviceSession::MemoryRequest::Sent);
        } else if (turn == "RMMEM") {
            QCOMPARE(session->readModuleMemory(), DeviceSession::MemoryRequest::Sent);
        } else {
            QCOMPARE(session->startSensorImage(2, turn == "LINA"), DeviceSession::ImageStart::Started);
        }

        // The turn ends a while later, as the board or the editor ends it,
        // also while a procedure waits for its turn.
        int ticks = 0;
        bool ended = false;
        QTimer board;
        connect(&board, &QTimer::timeout, this, [&] {
            if (!ended && ++ticks > 5) {
                ended = true;
                if (turn == "WMMEM") {
                    QCOMPARE(write.packet("P2", 2), DeviceSession::MemoryRequest::Sent);
                    timeline << QStringLiteral("|");
                    write.end();
                } else {
                    timeline << QStringLiteral("|");
                    link->feed(turn == "RMMEM" ? QByteArray::fromHex("02000000000000") : QByteArray("$$\r\n"));
                }
            }
            session->tick();
        });
        board.start(5);

        QString got = QStringLiteral("sent");
        if (sender == "GBTP") {
            QVERIFY(session->requestDeviceValue(1));
        } else if (sender == "LBM") {
            panel.pixelMode = true;
            session->send("pixel mode", DeviceCommandSet::encodeLBM(0),
                          [&got](bool sent) { got = sent ? "sent" : "not sent"; });
        } else if (sender == "SINT") {
            saveConditions(250, 3);
        } else if (sender == "UV8R") {
            QVERIFY(session->requestAdcReadings());
        } else if (sender == "RIO") {
            session->lightRequest(DeviceSession::LightRequest::State, 0, 0);
        } else if (sender == "TEST") {
            got = session->pollBattery() ? "sent" : "not sent";
        } else if (sender == "GPCC") {
            session->runProcedure("calibration", [&] {
                LinkProcedure calibration(*session, "calibration");
                QVERIFY(calibration.send(DeviceCommandSet::encodeGPCC()));
                got = QString::fromLatin1(calibration.nextAnswer(TestWaits::conditionMs).value_or("nothing"));
            });
        } else if (sender == "RMMEM" || sender == "RMMEMB") {
            const DeviceSession::MemoryRequest read =
                sender == "RMMEM" ? session->readModuleMemory() : session->readModuleMemoryBlock(0x100, 16);
            got = read == DeviceSession::MemoryRequest::Waiting   ? QStringLiteral("waiting")
                  : read == DeviceSession::MemoryRequest::NotSent ? QStringLiteral("not sent")
                                                                   : QStringLiteral("sent at once");
        } else {
            QFAIL("unknown sender");
        }
        const bool answerOwed = received.startsWith("UV8R") || received.startsWith("GBTP");
        QVERIFY(tickUntil([&] { return timeline.join(' ') == wire && (!answerOwed || !answers.isEmpty()); }));
        board.stop();
        // A read that waited went out last: its end frame ends it.
        if (got == "waiting") {
            link->feed(QByteArray::fromHex("02000000000000"));
            QVERIFY(tickUntil([] { return ReceiveQueue::rawTransferMode == 0; }));
        }
        QVERIFY(tickUntil([this] { return session->turnsWaiting() == 0; }));
        QCOMPARE(timeline.join(' '), wire);
        if (!answers.isEmpty())
            got = answers.join(',');
        QCOMPARE(got, received);
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
    }

    // A procedure asked while another waits for its capture runs after it,
    // never inside it: each gets its own answer (Read flash during Intensity
    // calibration > Capture, Read Device during Erase).
    void aProcedureAskedDuringAnotherWaitsForItsEnd()
    {
        connectDirectly();
        watchRequests();
        QString read;
        int ticks = 0;
        bool asked = false;
        QTimer board;
        connect(&board, &QTimer::timeout, this, [&] {
            ++ticks;
            // A click handled while the capture waits for the board.
            if (!asked && ticks > 3) {
                asked = true;
                session->runProcedure("read", [&] {
                    LinkProcedure reader(*session, "read");
                    QVERIFY(reader.send(DeviceCommandSet::encodeGPCC()));
                    read = QString::fromLatin1(reader.nextAnswer(TestWaits::conditionMs).value_or("nothing"));
                });
            }
            if (asked && ticks > 8 && !heldSizes.isEmpty())
                answerOne();
        });
        board.start(5);
        QVector<double> samples;
        {
            LinkProcedure calibration(*session, "calibration");
            QVERIFY(calibration.send(DeviceCommandSet::encodeLBM(1)));
            QCOMPARE(session->captureBlocking(samples, 0, false, &calibration), DeviceSession::BlockingCapture::Captured);
        }
        QCOMPARE(roundsIn(samples, {}), QStringLiteral("r0"));
        QVERIFY(tickUntil([&] { return !read.isEmpty(); }));
        board.stop();
        QCOMPARE(timeline.join(' '), QStringLiteral("LBM1 CPI0 | GPCC"));
        QCOMPARE(read, QStringLiteral("GPCC 1 2 3"));
    }

    // A procedure of its own made while one runs could never have its turn:
    // refused at once, it sends nothing.
    void aProcedureInsideAnotherIsRefused()
    {
        connectDirectly();
        watchRequests();
        LinkProcedure calibration(*session, "calibration");
        QVERIFY(calibration.send(DeviceCommandSet::encodeLBM(1)));
        LinkProcedure other(*session, "other");
        QVERIFY(!other.send(DeviceCommandSet::encodeGPCC()));
        QVERIFY(!other.nextAnswer(10));
        QCOMPARE(timeline.join(' '), QStringLiteral("LBM1"));
    }

    // ABORT or a lost board ends the turn of a procedure waiting for its
    // answer: it reads nothing after it, not even the reconnection's.
    void aProcedureReadsNothingAfterTheLossOfTheLink()
    {
        connectDirectly();
        watchRequests();
        QTimer::singleShot(30, this, [this] {
            session->abort();
            link->feed("GBLV 1 2 3\r\n");
        });
        LinkProcedure reader(*session, "read");
        QVERIFY(reader.send(DeviceCommandSet::encodeW32(3)));
        QCOMPARE(reader.nextAnswer(TestWaits::conditionMs), std::optional<QByteArray>());
        QVERIFY(!reader.holdsLink());
    }

    // The handshake is a turn of the queue: asked while a script's read waits
    // for its answer (the handshake after Intensity calibration > Capture),
    // it goes after that answer and the script gets it.
    void handshakeWaitsForTheAnswerOwedBeforeIt()
    {
        connectDirectly();
        recordTimeline();
        QStringList answers;
        recordAnswers(answers);
        board.backlog = "\r\n"; // the board keeps its answers until released
        QVERIFY(session->requestDeviceValue(1));
        QTimer::singleShot(30, this, [this] { board.release(*link); });
        session->runHandshake();
        QVERIFY(tickUntil([this] { return session->state().captureAllowed && timeline.contains("GADV"); }));
        QCOMPARE(answers.filter("GBTP"), QStringList{"GBTP 77"});
        QCOMPARE(timeline.mid(0, 2), QStringList({"GBTP", "RALL"}));
        QCOMPARE(session->parameters().serialNumber, QStringLiteral("SIM00042"));
    }

    // While the board connects (after ABORT too), what is asked meanwhile
    // goes after its handshake, never before.
    void nothingGoesBeforeTheHandshake_data()
    {
        QTest::addColumn<bool>("afterAbort");
        QTest::newRow("board plugged in") << false;
        QTest::newRow("ABORT of a capture in flight") << true;
    }
    void nothingGoesBeforeTheHandshake()
    {
        QFETCH(bool, afterAbort);
        if (afterAbort) {
            // As ABORT does it: the capture given up, the link reset.
            connectDirectly();
            watchRequests();
            session->requestCapture();
            QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
            session->abort();
            session->resetConnection();
        } else {
            recordTimeline();
        }
        const int connectingFrom = int(timeline.size());
        session->supervise();
        QCOMPARE(session->connection(), ConnectionState::Busy);
        session->send("pixel mode", DeviceCommandSet::encodeLBM(0));
        // A script's capture waits for the board's identity.
        QVERIFY(session->requestCapture(CaptureOwner::Script) != DeviceSession::Request::Refused);
        session->tick();
        QCOMPARE(timeline.mid(connectingFrom), QStringList());
        session->runHandshake();
        QVERIFY(tickUntil([&] {
            const QStringList connecting = timeline.mid(connectingFrom);
            return connecting.contains("LBM0") && connecting.contains("CPI0");
        }));
        const QStringList connecting = timeline.mid(connectingFrom);
        QCOMPARE(connecting.first(), QStringLiteral("RALL"));
        QVERIFY2(connecting.indexOf("LBM0") > connecting.indexOf("GADV"), qPrintable(timeline.join(' ')));
        QVERIFY2(connecting.indexOf("CPI0") > connecting.indexOf("GADV"), qPrintable(timeline.join(' ')));
    }

    // Light switches asked while a capture is in flight: the off goes out
    // at once, and an on, PWM or DAC of the same source still waiting goes
    // nowhere, so the board ends in the state asked last whatever the order.
    void lightEndsAsAskedLast_data()
    {
        QTest::addColumn<QString>("asked"); // source:on|off|pwm|dac, in order
        QTest::addColumn<QString>("wire");
        const auto line = [](const QByteArray &command) { return QString::fromLatin1(command.chopped(2)); };
        const QString pwm = line(DeviceCommandSet::encodeUV8P(0, 40));
        const QString dac = line(DeviceCommandSet::encodeDACV(0, 9));
        QTest::newRow("on, off") << "0:on 0:off" << "CPI0 RIO0 |";
        QTest::newRow("on, PWM, DAC, off") << "0:on 0:pwm 0:dac 0:off" << "CPI0 RIO0 |";
        QTest::newRow("off, on") << "0:off 0:on" << "CPI0 RIO0 | SIO0";
        QTest::newRow("on, off, on, PWM") << "0:on 0:off 0:on 0:pwm" << "CPI0 RIO0 | SIO0 " + pwm;
        QTest::newRow("another source's on stays") << "1:on 0:off" << "CPI0 RIO0 | SIO1";
        QTest::newRow("off, then PWM and DAC") << "0:off 0:pwm 0:dac" << "CPI0 RIO0 | " + pwm + " " + dac;
    }
    void lightEndsAsAskedLast()
    {
        QFETCH(QString, asked);
        QFETCH(QString, wire);
        connectDirectly();
        watchRequests();
        session->requestCapture();
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        for (const QString &step : asked.split(' ')) {
            const int source = step.section(':', 0, 0).toInt();
            const QString what = step.section(':', 1);
            if (what == "on" || what == "off")
                session->lightRequest(DeviceSession::LightRequest::State, source, what == "on" ? 1 : 0);
            else if (what == "pwm")
                session->lightRequest(DeviceSession::LightRequest::Pwm, source, 40);
            else
                session->lightRequest(DeviceSession::LightRequest::Dac, source, 9);
        }
        QVERIFY(answerAll());
        QVERIFY(tickUntil([this] { return session->turnsWaiting() == 0; }));
        QCOMPARE(timeline.join(' '), wire);
        QCOMPARE(deliveries, QStringList{"user r0 capture"});
    }

    void eachRequestGoesOutAtItsOwnConditions_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("atCpi");     // the board's at each CPI
        QTest::addColumn<QString>("delivered"); // what each capture states
        QTest::addColumn<QString>("ends");      // the board's once nothing waits
        QTest::newRow("scripts asking in turn")
            << "set 120 2; ask; all; set 250 2; ask; all" << "e120g2 e250g2" << "e120g2 e250g2" << "e250g2";
        QTest::newRow("scripts asking at once behind a capture")
            << "ask; set 250 2; ask; set 380 3; ask; all" << "e100g2 e250g2 e380g3" << "e100g2 e250g2 e380g3"
            << "e380g3";
        QTest::newRow("the same exposure at other gains")
            << "set 120 3; ask; set 120 6; ask; all" << "e120g3 e120g6" << "e120g3 e120g6" << "e120g6";
        QTest::newRow("the user's capture between two scripts'")
            << "set 250 2; ask; set 40 6; user; set 380 2; ask; all" << "e250g2 e40g6 e380g2"
            << "e250g2 e40g6 e380g2" << "e380g2";
        QTest::newRow("a retake after a refusal at its own")
            << "set 40 2; ask; set 250 2; ask; refuse; all" << "e40g2 e40g2 e250g2" << "e40g2 e250g2" << "e250g2";
    }
    void eachRequestGoesOutAtItsOwnConditions()
    {
        QFETCH(QString, steps);
        QFETCH(QString, atCpi);
        QFETCH(QString, delivered);
        QFETCH(QString, ends);
        connectDirectly();
        session->parameters().firmwareVersion = 118;
        followBoardConditions();
        saveConditions(100, 2);
        for (const QString &step : steps.split(';')) {
            const QStringList word = step.simplified().split(' ');
            if (word[0] == "set") {
                saveConditions(word[1].toInt(), word[2].toInt());
            } else if (word[0] == "ask") {
                session->requestCapture(CaptureOwner::Script);
            } else if (word[0] == "user") {
                session->requestCapture(CaptureOwner::UserCapture);
            } else if (word[0] == "refuse") {
                // Longer than announced: refused, and taken again once the
                // board has answered a TEST.
                QVERIFY(tickUntil([this] { return !heldSizes.isEmpty(); }));
                timeline << QStringLiteral("|");
                link->feed(sampleBlock(heldSizes.takeFirst() + 3, board.round++) + "\r\n");
            } else if (word[0] == "all") {
                QVERIFY(answerAll());
            }
        }
        QVERIFY(answerAll());
        QVERIFY(tickUntil([this] { return session->turnsWaiting() == 0; }));
        QCOMPARE(conditionsAtCpi.join(' '), atCpi);
        QCOMPARE(conditionsDelivered.join(' '), delivered);
        QCOMPARE(QStringLiteral("e%1g%2").arg(boardExposure, boardGain), ends);
    }

    // A script's setting made while the handshake runs is not undone by the
    // handshake's own: its capture goes out at it.
    void settingDuringTheHandshakeKeepsItsCapture()
    {
        followBoardConditions();
        session->supervise();
        QTimer::singleShot(20, this, [this] {
            saveConditions(250, 3);
            session->requestCapture(CaptureOwner::Script);
        });
        session->runHandshake();
        QVERIFY(tickUntil([this] { return !heldSizes.isEmpty(); }));
        QVERIFY(answerAll());
        QCOMPARE(conditionsAtCpi, QStringList{"e250g3"});
        QCOMPARE(conditionsDelivered, QStringList{"e250g3"});
    }

    // The rest between a series' captures is its request's, whatever the
    // field says by then.
    void seriesRestsAsItsRequestSays()
    {
        connectDirectly();
        watchRequests();
        // The session's clock moves only as the test says.
        useFakeClock(0);
        cyclicPanel(2, 400);
        session->requestCapture();
        fakeMs += 401; // the first capture waits one rest too
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        // The field is emptied mid-series.
        panel.restMs = 0;
        panel.restText.clear();
        answerOne();
        QVERIFY(tickUntil([this] { return !session->state().captureInFlight; }));
        fakeMs += 400;
        for (int i = 0; i < 20; ++i)
            session->tick();
        QCOMPARE(count("CPI0"), 1);
        fakeMs += 1;
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        QCOMPARE(count("CPI0"), 2);
        QVERIFY(answerAll());
    }

    // The pixel mode switched on the panel while requests wait: each capture
    // goes out in its request's mode (a series to its end), and the board
    // ends in the panel's once nothing waits.
    void eachCaptureGoesOutInItsRequestsMode_data()
    {
        QTest::addColumn<bool>("askedInPixels");
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("delivered");
        QTest::newRow("a series in nm, pixels switched on")
            << false << true << "series r0 -|series r0+r1 capture";
        QTest::newRow("a series in pixels, switched off")
            << true << true << "series r0 - px|series r0+r1 capture px";
        QTest::newRow("a capture waiting in nm, pixels switched on")
            << false << false << "script r0 capture|user r1 capture";
        QTest::newRow("a capture waiting in pixels, switched off")
            << true << false << "script r0 capture px|user r1 capture px";
    }
    void eachCaptureGoesOutInItsRequestsMode()
    {
        QFETCH(bool, askedInPixels);
        QFETCH(bool, series);
        QFETCH(QString, delivered);
        connectDirectly();
        watchRequests();
        const auto switchPanel = [this](bool pixelMode) {
            panel.pixelMode = pixelMode;
            session->send(QStringLiteral("acquisition panel"), pixelMode ? "LBM0\r\n" : "LBM1\r\n");
        };
        switchPanel(askedInPixels);
        if (series) {
            cyclicPanel(2, 0);
            session->requestCapture();
        } else {
            session->requestCapture(CaptureOwner::Script);
            QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
            session->requestCapture();
        }
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        switchPanel(!askedInPixels);
        QVERIFY(answerAll());
        QVERIFY(tickUntil([this] { return session->turnsWaiting() == 0; }));
        QCOMPARE(deliveries.join('|'), delivered);
        QCOMPARE(lostOwners, QStringList());
        QCOMPARE(boardPixelMode, std::optional<bool>(!askedInPixels));
    }

    // A dark or reference serves only captures of its own exposure, gain and
    // mode: one whose answer comes after a Save or a mode switch is latched
    // outdated, and a dark is never subtracted from a capture taken at other
    // conditions (a script's own).
    void darkAndReferenceKeepToTheirConditions_data()
    {
        QTest::addColumn<bool>("reference");
        QTest::addColumn<QString>("whileWaiting"); // what changes while its capture waits
        QTest::addColumn<int>("nextExposure");     // the next capture's own exposure; 0: the one asked
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("nextSubtracted");
        QTest::newRow("dark, nothing changed") << false << "" << 0 << true << true;
        QTest::newRow("dark, exposure saved meanwhile") << false << "exposure" << 0 << false << false;
        QTest::newRow("dark, gain saved meanwhile") << false << "gain" << 0 << false << false;
        QTest::newRow("dark, pixel mode switched meanwhile") << false << "pixel" << 0 << false << false;
        QTest::newRow("valid dark, a script's capture at its own exposure") << false << "" << 250 << true << false;
        QTest::newRow("reference, nothing changed") << true << "" << 0 << true << false;
        QTest::newRow("reference, exposure saved meanwhile") << true << "exposure" << 0 << false << false;
        QTest::newRow("reference, pixel mode switched meanwhile") << true << "pixel" << 0 << false << false;
    }
    void darkAndReferenceKeepToTheirConditions()
    {
        QFETCH(bool, reference);
        QFETCH(QString, whileWaiting);
        QFETCH(int, nextExposure);
        QFETCH(bool, valid);
        QFETCH(bool, nextSubtracted);
        connectDirectly();
        session->parameters().firmwareVersion = 118;
        recordTimeline();
        saveConditions(100, 2);
        QSignalSpy ready(session.get(), &DeviceSession::captureReady);
        // The dark or reference waits behind a capture in flight.
        session->requestCapture();
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        DarkReferenceState &state = session->darkReference();
        session->requestCapture((reference ? state.pressReference() : state.pressDark()).captureOwner);
        if (whileWaiting == "exposure")
            saveConditions(250, 2);
        else if (whileWaiting == "gain")
            saveConditions(100, 3);
        else if (whileWaiting == "pixel")
            panel.pixelMode = true;
        QVERIFY(answerAll());
        const auto latch = ready.last().at(2).value<DarkReferenceState::Latch>();
        QCOMPARE(reference ? latch.asReference : latch.asDark, true);
        QCOMPARE(reference ? state.hasValidReference() : state.hasValidDark(), valid);

        if (nextExposure > 0)
            session->requestCapture(CaptureOwner::Script, CaptureConditions{float(nextExposure), 2});
        else
            session->requestCapture();
        QVERIFY(answerAll());
        const int points = panel.pixelMode ? 1280 : 1400;
        QVector<double> expected = samplesOf(points, 2);
        if (nextSubtracted) {
            const QVector<double> dark = samplesOf(points, 1);
            for (int i = 0; i < points; ++i)
                expected[i] -= dark[i];
        }
        QCOMPARE(ready.last().at(1).value<QVector<double>>(), expected);
    }

    // A capture queued behind a script's is lit at the PWM it was asked
    // with, not at the one a script set meanwhile, and says so.
    void smartSourcePwmIsTheRequests()
    {
        connectDirectly();
        watchRequests();
        QList<int> pwmDelivered;
        connect(session.get(), &DeviceSession::captureReady, this,
                [&pwmDelivered](const QVector<double> &, const QVector<double> &, DarkReferenceState::Latch,
                                const CaptureRequest &request) { pwmDelivered << request.smartSource.pwmPercent; });
        panel.smartSource = {0, QStringLiteral("UV"), 70, 1000};
        session->lightRequest(DeviceSession::LightRequest::Pwm, 0, 70);
        session->requestCapture(CaptureOwner::Script);
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        session->requestCapture();
        session->lightRequest(DeviceSession::LightRequest::Pwm, 0, 45); // a script's, meanwhile
        QVERIFY(answerAll());
        const QString uv8p70 = QString::fromLatin1(DeviceCommandSet::encodeUV8P(0, 70).chopped(2));
        const QString uv8p45 = QString::fromLatin1(DeviceCommandSet::encodeUV8P(0, 45).chopped(2));
        QCOMPARE(timeline.join(' '), QStringList({uv8p70, "CPI0", "|", uv8p45, uv8p70, "CPI0", "|"}).join(' '));
        QCOMPARE(pwmDelivered, QList<int>({70, 70}));
    }

    // DARK or REFERENCE pressed and pressed again, waiting behind a capture
    // or with its own capture out: nothing stays owed, and only the user's
    // capture is handed out.
    void withdrawnRequestLeavesNothingOwed_data()
    {
        QTest::addColumn<QString>("withdrawn");
        QTest::addColumn<bool>("ownCaptureOut");
        QTest::addColumn<QString>("wire");
        QTest::newRow("dark waiting") << "dark" << false << "CPI0 |";
        QTest::newRow("reference waiting") << "reference" << false << "CPI0 |";
        QTest::newRow("dark with its capture out") << "dark" << true << "CPI0 | CPI0 |";
        QTest::newRow("reference with its capture out") << "reference" << true << "CPI0 | CPI0 |";
    }
    void withdrawnRequestLeavesNothingOwed()
    {
        QFETCH(QString, withdrawn);
        QFETCH(bool, ownCaptureOut);
        QFETCH(QString, wire);
        connectDirectly();
        watchRequests();
        DarkReferenceState &darkRef = session->darkReference();
        const auto press = [&] { askFor(withdrawn == "dark" ? darkRef.pressDark() : darkRef.pressReference()); };
        session->requestCapture();
        QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
        press();
        if (ownCaptureOut) {
            answerOne();
            QVERIFY(tickUntil([this] { return session->state().captureInFlight && !heldSizes.isEmpty(); }));
        }
        press();
        QVERIFY(answerAll());
        QVERIFY(tickUntil([this] { return session->turnsWaiting() == 0; }));
        QCOMPARE(timeline.join(' '), wire);
        QCOMPARE(deliveries, QStringList{"user r0 capture"});
        QCOMPARE(session->state().capturesRemaining, 0);
        QVERIFY(session->pendingRequests().isEmpty());
    }

    // A capture the link refuses (stray bytes ahead of the answer, an answer
    // of the wrong length, no answer in time) is taken again for its owner
    // once the board has answered a TEST, at most captureTries times in all;
    // then its owner hears why, and a dark or reference waiting for it goes
    // off. Nothing is dropped without a word.
    void refusedCaptureIsTakenAgainForItsOwner_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<QString>("lostWhy");
        QTest::addColumn<QString>("buttons");

        const QString tooLong = QStringLiteral("capture refused: the board sent more than the 1400 samples announced");
        const QString timedOut = QStringLiteral("capture timed out");
        const QString once = QStringLiteral("CPI0 x TEST CPI0 |");
        const QString thrice = QStringLiteral("CPI0 x TEST CPI0 x TEST CPI0 x");
        const QString none = QStringLiteral("dark off, reference off");
        QTest::newRow("script, stray bytes once") << "script" << "stray bytes" << 1 << once
                                                  << QStringList{"script r0 capture"} << QString() << none;
        QTest::newRow("script, wrong length once") << "script" << "wrong length" << 1 << once
                                                   << QStringList{"script r0 capture"} << QString() << none;
        QTest::newRow("script, time-out twice") << "script" << "time-out" << 2 << "CPI0 x TEST CPI0 x TEST CPI0 |"
                                                << QStringList{"script r0 capture"} << QString() << none;
        QTest::newRow("script, stray bytes three times")
            << "script" << "stray bytes" << 3 << thrice << QStringList() << tooLong << none;
        QTest::newRow("script, time-out three times")
            << "script" << "time-out" << 3 << thrice << QStringList() << timedOut << none;
        QTest::newRow("dark, wrong length once") << "dark" << "wrong length" << 1 << once
                                                 << QStringList{"dark r0 dark"} << QString()
                                                 << "dark valid, reference off";
        QTest::newRow("dark, wrong length three times: DARK goes off")
            << "dark" << "wrong length" << 3 << thrice << QStringList() << tooLong << none;
        QTest::newRow("reference, time-out three times: REFERENCE goes off")
            << "reference" << "time-out" << 3 << thrice << QStringList() << timedOut << none;
        QTest::newRow("user capture, stray bytes once") << "capture" << "stray bytes" << 1 << once
                                                        << QStringList{"user r0 capture"} << QString() << none;
        QTest::newRow("timelapse, time-out once") << "timelapse" << "time-out" << 1 << once
                                                  << QStringList{"timelapse r0 capture"} << QString() << none;
    }

    void refusedCaptureIsTakenAgainForItsOwner()
    {
        QFETCH(QString, owner);
        QFETCH(QString, failure);
        QFETCH(int, failures);
        QFETCH(QString, wire);
        QFETCH(QStringList, delivered);
        QFETCH(QString, lostWhy);
        QFETCH(QString, buttons);
        connectDirectly();
        watchRequests();
        QSignalSpy lost(session.get(), &DeviceSession::captureLost);
        DarkReferenceState &darkRef = session->darkReference();
        if (owner == "dark")
            askFor(darkRef.pressDark());
        else if (owner == "reference")
            askFor(darkRef.pressReference());
        else if (owner == "capture")
            session->requestCapture();
        else
            session->requestCapture(owner == "script" ? CaptureOwner::Script : CaptureOwner::Timelapse);

        for (int k = 0; k < failures; ++k) {
            QVERIFY(tickUntil([this] { return session->state().captureInFlight; }));
            timeline << QStringLiteral("x");
            const int n = heldSizes.takeFirst();
            if (failure == "stray bytes")
                link->feed("12" + sampleBlock(n, 99) + "\r\n");
            else if (failure == "wrong length")
                link->feed(sampleBlock(n + 400, 99) + "\r\n");
            else
                QVERIFY(QMetaObject::invokeMethod(&session->captureTimeoutTimer(), "timeout"));
            session->tick();
        }
        QVERIFY(answerAll());
        // Given up, it stays given up.
        for (int i = 0; i < 3; ++i)
            session->tick();

        QCOMPARE(timeline.join(' '), wire);
        QCOMPARE(deliveries, delivered);
        QCOMPARE(lost.count(), lostWhy.isEmpty() ? 0 : 1);
        if (!lostWhy.isEmpty())
            QCOMPARE(lost.first().at(1).toString(), lostWhy);
        QCOMPARE(buttonsShown(), buttons);
    }

    // Connected over a watched link and idle, the session wakes for nothing
    // but the board: neither the tick nor the supervision runs. The line's
    // hang-up wakes it by itself, as ABORT's reset does, and the supervision
    // runs again until the board is back.
    void idleConnectedSessionWakesOnlyForTheBoard_data()
    {
        QTest::addColumn<bool>("hangUp"); // else ABORT resets the connection
        QTest::newRow("the line hangs up") << true;
        QTest::newRow("ABORT") << false;
    }

    void idleConnectedSessionWakesOnlyForTheBoard()
    {
        QFETCH(bool, hangUp);
        QVERIFY(link->setWatchable());
        link->setLost(true);
        QSignalSpy adopted(session.get(), &DeviceSession::advancedParametersAdopted);
        session->start();
        QVERIFY(adopted.wait(ConnectionRules::handshakeDelayMs + TestWaits::conditionMs));
        QTRY_VERIFY_WITH_TIMEOUT(!session->fastTimer().isActive(), TestWaits::conditionMs);
        QVERIFY(!session->slowTimer().isActive());

        QSignalSpy ticks(&session->fastTimer(), &QTimer::timeout);
        QSignalSpy supervisions(session.get(), &DeviceSession::supervised);
        QTest::qWait(1000);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(supervisions.count(), 0);

        // What the board says is still taken as it comes.
        QSignalSpy overload(session.get(), &DeviceSession::overloadChanged);
        link->feed("OVERLOAD 1\r\n");
        QVERIFY(overload.wait(TestWaits::conditionMs));
        QCOMPARE(supervisions.count(), 0);

        QSignalSpy lost(session.get(), &DeviceSession::linkLost);
        QSignalSpy starting(session.get(), &DeviceSession::connectionStarting);
        if (hangUp) {
            link->setLost(true);
            QVERIFY(lost.wait(TestWaits::conditionMs));
        } else {
            session->abort();
            session->resetConnection();
        }
        QCOMPARE(session->connection(), ConnectionState::NotConnected);
        QVERIFY(session->slowTimer().isActive());
        // The next supervision connects again.
        QVERIFY(starting.wait(TestWaits::conditionMs));
    }

    // Without a port to open, the supervision rests until an entry comes or
    // goes in the folder where the port appears, and then connects. A port
    // that is there but refuses to open, or whose folder cannot be watched,
    // gives no such sign: it is tried again at each tick.
    void sessionWithoutABoardWakesOnlyForItsPort_data()
    {
        QTest::addColumn<bool>("portThere"); // else none to open
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("rests");
        QTest::newRow("no port") << false << true << true;
        QTest::newRow("no port, its folder not made yet") << false << false << false;
        QTest::newRow("a port that refuses to open") << true << true << false;
    }

    void sessionWithoutABoardWakesOnlyForItsPort()
    {
        QFETCH(bool, portThere);
        QFETCH(bool, folderThere);
        QFETCH(bool, rests);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = folderThere ? dir.path() : dir.filePath(QStringLiteral("by-id"));
        link->setPortFolders({folder});
        link->setPortPresent(portThere);
        link->setOpenSucceeds(false);
        link->setLost(true);
        QSignalSpy starting(session.get(), &DeviceSession::connectionStarting);
        const int openedBefore = link->openCalls();
        session->start();
        // The first supervision looks for the port.
        QTRY_VERIFY_WITH_TIMEOUT(link->openCalls() > openedBefore, TestWaits::conditionMs);

        const int opened = link->openCalls();
        QSignalSpy supervisions(session.get(), &DeviceSession::supervised);
        if (rests) {
            QTest::qWait(2000);
            QCOMPARE(supervisions.count(), 0);
            QCOMPARE(link->openCalls(), opened);
            QVERIFY(!session->slowTimer().isActive());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(link->openCalls() >= opened + 3, TestWaits::conditionMs);
        }
        QCOMPARE(session->connection(), ConnectionState::NotConnected);

        // The port comes; where it is watched, its entry is made.
        link->setPortPresent(true);
        link->setOpenSucceeds(true);
        if (folderThere) {
            QFile entry(QDir(folder).filePath(QStringLiteral("ttyACM0")));
            QVERIFY(entry.open(QIODevice::WriteOnly));
        }
        QVERIFY(starting.wait(TestWaits::conditionMs));
        QVERIFY(!link->isLost());
        QCOMPARE(session->connection(), ConnectionState::Busy);
    }

    // A port that is there but refuses (no serial device, access denied)
    // says why: once, not at every attempt, and again when it refuses
    // anew after it had opened.
    void refusedPortSaysWhyOnce()
    {
        link->setLost(true);
        link->setOpenSucceeds(false);
        link->setRefusal(QStringLiteral("The board's port /tmp/board is a regular file, not a serial device"));
        QSignalSpy status(session.get(), &DeviceSession::statusMessage);
        for (int tick = 0; tick < 5; ++tick)
            session->supervise();
        QVERIFY(link->openCalls() >= 5);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(),
                 QStringLiteral("The board's port /tmp/board is a regular file, not a serial device"));

        link->setOpenSucceeds(true);
        session->supervise();
        QVERIFY(!link->isLost());
        link->setLost(true);
        link->setOpenSucceeds(false);
        session->supervise();
        QCOMPARE(status.count(), 2);
    }

    void lostLinkIsReportedAndReopened()
    {
        connectDirectly();
        QSignalSpy lost(session.get(), &DeviceSession::linkLost);
        link->setLost(true);
        session->supervise();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(session->connection(), ConnectionState::NotConnected);
        QVERIFY(!session->state().captureAllowed);
        // Reopened at once; the next supervision connects.
        QVERIFY(!link->isLost());
        session->supervise();
        QCOMPARE(session->connection(), ConnectionState::Busy);
    }
};

QTEST_GUILESS_MAIN(TstDeviceSession)
#include "tst_devicesession.moc"
