#include "DeviceSession.h"
#include "DeviceLogging.h"

#include "AcquisitionSettings.h"
#include "Waiting.h"
#include "ByteLink.h"
#include "ComPort.h"
#include "DeviceCommandSet.h"
#include "LinkProcedure.h"
#include "PortFolderWatch.h"
#include "QueueWaits.h"
#include "ReceiveQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDebug>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace
{

// The panel's conditions a request is asked under: kept with it to its
// answer, whatever the panel says by then.
CaptureRequest askedUnder(const AcquisitionForm &panel)
{
    CaptureRequest request;
    request.pixelMode = panel.pixelMode;
    request.sourceId = panel.sourceId;
    request.sourceName = panel.sourceName;
    request.smartSource = panel.smartSource;
    return request;
}

// Same clock and unit as AnswerRecord::arrivalTicks.
qint64 systemTicksNow()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

constexpr int fastTickMs = 10;
constexpr int slowTickMs = 250;
// Bytes waiting for their line end longer than this are no answer still
// arriving: the board sends a line in one go.
constexpr qint64 lineArrivalMs = 200;
// Unanswered TESTs after which a wait for a clean link gives up.
constexpr int barrierRoundsAwaited = 3;

QString captureHeldMessage()
{
    return QCoreApplication::translate("MainWindow",
                                       "captures held: the board has not answered since the failed capture");
}

} // namespace

DeviceSession::DeviceSession(std::unique_ptr<ByteLink> byteLink, QObject *parent)
    : QObject(parent), link(std::move(byteLink)), receiveQueue(std::make_unique<ReceiveQueue>())
{
    qRegisterMetaType<DeviceSession::FormSwitch>();
    qRegisterMetaType<DarkReferenceState::Latch>();
    qRegisterMetaType<CaptureConditions>();
    qRegisterMetaType<CaptureRequest>();
    ComPort::attach(link.get());
    // The transfer mode is the process's: a session ended in the middle of
    // a memory read (a window closed meanwhile) must not make this one's
    // handshake answers read as transfer bytes.
    ReceiveQueue::rawTransferMode = 0;
    for (quint32 i = 0; i < 4; ++i)
        params.calibrationPoints[i] = CalibrationPoint{101 + i, 101 + i};
    params.spectrometerType = 0;
    params.calibrationMethod = 0;
    params.startWavelength = 300;
    params.stopWavelength = 900;
    params.pointCount = 1200;

    fast.setInterval(fastTickMs);
    slow.setInterval(slowTickMs);
    connect(&fast, &QTimer::timeout, this, &DeviceSession::tick);
    connect(&slow, &QTimer::timeout, this, &DeviceSession::supervise);
    captureTimeout.setSingleShot(true);
    connect(&captureTimeout, &QTimer::timeout, this, &DeviceSession::onCaptureTimeout);
    gadvTimeout.setSingleShot(true);
    gadvTimeout.setInterval(ConnectionRules::gadvTimeoutMs);
    connect(&gadvTimeout, &QTimer::timeout, this, &DeviceSession::onGadvTimeout);
    monotonic.start();
}

DeviceSession::~DeviceSession()
{
    stop();
    if (&ComPort::link() == link.get())
        ComPort::attach(nullptr);
}

void DeviceSession::start()
{
    if (!portWatch) {
        portWatch = new PortFolderWatch(link->portFolders(), this);
        connect(portWatch, &PortFolderWatch::changed, this, &DeviceSession::portFoldersChanged);
    }
    // A change while stopped went unheard: the first supervision looks.
    portAwaited = false;
    timersRunning = true;
    fast.start();
    slow.start();
    paceTimers();
}

void DeviceSession::stop()
{
    timersRunning = false;
    fast.stop();
    slow.stop();
}

// ---- Supervision and reading -------------------------------------------------

void DeviceSession::supervise()
{
    portAwaited = false;
    // The first tick after an update sees the loss and connects again.
    if (link_.firmwareUpdating) {
        emit supervised();
        return;
    }
    // A capture or image that was under way never completes once the board
    // is gone: such a loss is handled as one while idle, else the link would
    // stay busy for good. A handshake in progress retries by itself.
    const ConnectionState seen = boardWorkInProgress() ? ConnectionState::Ready : connection();
    switch (ConnectionRules::superviseTick(link->isLost(), seen)) {
    case ConnectionRules::SupervisionAction::ReportLossAndReopen:
        link_.captureAllowed = false;
        abort();
        emit linkLost();
        resetConnection();
        reopen();
        break;
    case ConnectionRules::SupervisionAction::Reopen:
        link_.captureAllowed = false;
        // Requests asked while the board was connecting end with it.
        if (serving || !waitingRequests.isEmpty())
            abort();
        reopen();
        link_.capturesRemaining = 0;
        break;
    case ConnectionRules::SupervisionAction::StartConnection:
        handshakeComplete = false;
        handshakeDue = true;
        boardIdentified = false;
        emit connectionStarting();
        link_.deviceState = int(ConnectionState::Busy);
        QTimer::singleShot(ConnectionRules::handshakeDelayMs, this, &DeviceSession::runHandshake);
        link_.capturesRemaining = 0;
        receiveQueue->setSeparator("\r\n", 2);
        break;
    case ConnectionRules::SupervisionAction::None:
        break;
    }
    paceTimers();
    emit supervised();
}

// Without a port to open, the supervision rests until an entry comes or
// goes where the port appears; a port that is there but refuses is tried
// again at each tick, as is one whose folders cannot be watched.
void DeviceSession::reopen()
{
    const bool opened = link->open();
    // Said once per problem, not at every attempt.
    const QString problem = opened ? QString() : link->openError();
    if (problem != portProblem && !problem.isEmpty()) {
        qCWarning(lcDevice).noquote() << problem;
        emit statusMessage(problem);
    }
    portProblem = problem;
    portAwaited = !opened && link->portAbsent() && portWatch && portWatch->watchAll();
    watchLink();
}

// Only a supervision resting for the port needs the news: a running one
// looks at its next tick, and a connected link reports its own loss.
void DeviceSession::portFoldersChanged()
{
    if (timersRunning && portAwaited)
        supervise();
}

// A notifier on the link's descriptor dispatches bytes as soon as they
// arrive; it is made again for each opened handle.
void DeviceSession::watchLink()
{
    // The old one may be the sender of a reading still under way: it goes
    // quiet now and away once control is back in the event loop.
    if (notifier) {
        notifier->setEnabled(false);
        disconnect(notifier, nullptr, this, nullptr);
        notifier->deleteLater();
        notifier = nullptr;
    }
    const int fd = link->descriptor();
    if (fd < 0)
        return;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DeviceSession::onReadable);
}

void DeviceSession::onReadable()
{
    // While a wait reads the queue itself, or nobody may read, the notifier
    // rests (it is level-triggered); the next tick wakes it.
    if (dispatchRests() || connection() == ConnectionState::NotConnected) {
        notifier->setEnabled(false);
        paceTimers();
        return;
    }
    const qint64 before = receiveQueue->receivedBytes();
    readLink();
    // Readable without a byte: the end of the line (a hung-up tty reads as
    // empty). Asking the link marks such a hang-up, so it is seen now, not at
    // the next supervision, which is resting.
    const bool silent = receiveQueue->receivedBytes() == before;
    const bool lost = silent && link->isLost();
    // A hang-up keeps the descriptor readable: rest until reopened; the
    // supervision wakes and reopens.
    if (notifier && (lost || link->descriptor() < 0)) {
        notifier->setEnabled(false);
        paceTimers();
    }
}

void DeviceSession::tick()
{
    // A long exchange is reading the queue itself.
    if (dispatchRests()) {
        paceTimers();
        return;
    }
    const bool connected = connection() != ConnectionState::NotConnected;
    link_.capturesRemaining = AnswerDispatch::sanitizedCapturesRemaining(link_.capturesRemaining, connected);
    if (!connected) {
        paceTimers();
        return;
    }
    if (notifier && !notifier->isEnabled() && link->descriptor() >= 0)
        notifier->setEnabled(true);
    readLink();
}

// Reads the link until it is empty, dispatches every record, then sends the
// next CPI when one is due: a capture that just completed is followed at once.
void DeviceSession::readLink()
{
    if (link_.captureAllowed)
        scheduleCapture();
    pollLink();
    while (const std::unique_ptr<AnswerRecord> record = receiveQueue->takeFirstRecord()) {
        answerTaken(record->arrivalTicks);
        lastLineMs = nowMs();
        ++linesSinceGadv;
        dispatchRecord(*record);
    }
    endMemoryTransferAtItsEndFrame();
    runTurns();
    if (link_.captureAllowed && connection() != ConnectionState::NotConnected)
        scheduleCapture();
    paceTimers();
}

// A wait reads the queue itself, or a procedure or the handshake holds the
// link: what comes is theirs to read.
bool DeviceSession::dispatchRests()
{
    const BoardTurns::Holder holder = boardTurns.holder(nowMs());
    return link_.answersSuspended || holder == BoardTurns::Holder::Procedure ||
           holder == BoardTurns::Holder::Handshake;
}

void DeviceSession::allowCaptures(bool allowed)
{
    link_.captureAllowed = allowed;
    paceTimers();
}

bool DeviceSession::portLost() const
{
    return link->isLost();
}

bool DeviceSession::boardWorkInProgress() const
{
    return connection() == ConnectionState::Busy && (link_.captureInFlight || link_.imageMode);
}

std::function<qint64()> DeviceSession::waitsClock() const
{
    if (clock)
        return clock;
    return [this] { return monotonic.elapsed(); };
}

// Bytes that come, and a hang-up, make the descriptor readable.
bool DeviceSession::watched() const
{
    return notifier && notifier->isEnabled() && link->descriptor() >= 0;
}

// The tick is needed for what no byte announces: a capture or image line
// owed (a series' rest, the link barrier's TEST), a module read held back,
// the live feed, answers a long exchange left in the queue, a link without
// a descriptor to watch, a connection under way. Not connected, the tick
// does nothing and the supervision connects.
bool DeviceSession::tickMayRest() const
{
    if (link_.answersSuspended || !receiveQueue->isEmpty())
        return false;
    if (connection() == ConnectionState::NotConnected)
        return true;
    if (!watched() || connection() != ConnectionState::Ready)
        return false;
    if (link_.capturesRemaining > 0 || link_.captureInFlight || link_.imageMode)
        return false;
    // A turn that ends by its answer or its time, or waits for the link.
    if (!boardTurns.isIdle(nowMs()))
        return false;
    // Last: reading the panel costs the most.
    return !form().liveFeed;
}

// The supervision is needed to find the board, to see a handshake through,
// and to notice the loss of a link that cannot be watched or whose notifier
// rests. A watched, connected link reports its loss itself (onReadable); a
// port not there yet is announced by its folders (portFoldersChanged).
bool DeviceSession::supervisionMayRest() const
{
    if (link_.firmwareUpdating)
        return false;
    if (connection() == ConnectionState::NotConnected)
        return portAwaited;
    return handshakeComplete && watched();
}

// Each timer stops while it may rest and starts again as soon as it may
// not; callers run this after every change they make. What others change
// behind the session's back (a wait that reads the queue itself) passes
// through pump(), which runs it too.
void DeviceSession::paceTimers()
{
    if (!timersRunning)
        return;
    if (tickMayRest())
        fast.stop();
    else if (!fast.isActive())
        fast.start();
    if (supervisionMayRest())
        slow.stop();
    else if (!slow.isActive())
        slow.start();
}

// Ends a wait that read the queue itself: what it left there, or the
// bytes its notifier let pass, go to the tick at once.
void DeviceSession::resumeAnswers(bool wasSuspended)
{
    link_.answersSuspended = wasSuspended;
    paceTimers();
}

void DeviceSession::pollLink()
{
    const qint64 before = receiveQueue->receivedBytes();
    if (receiveQueue->poll() > 0 && receiveQueue->waitingStart() >= before)
        waitingSinceMs = nowMs();
}

void DeviceSession::resetConnection()
{
    gadvTimeout.stop();
    failedHandshakes = 0;
    handshakeComplete = false;
    handshakeDue = false;
    // Whatever was asked of the board before can no longer be answered.
    barrier.forgetUnanswered(receiveQueue->batteryAnswers());
    link_.deviceState = int(ConnectionState::NotConnected);
    params.moduleType = 0;
    boardIdentified = false;
    params.deviceDark = false;
    emit connectionReset();
    // Fails silently when the port is gone. Ahead of what waits: the board
    // leaves live mode before anything of the next connection.
    sendFirst(QStringLiteral("reset"), {DeviceCommandSet::encodeSSM(1)});
    // The supervision connects again (ABORT resets a link it was resting on).
    paceTimers();
}

void DeviceSession::abort()
{
    // The answer to what is given up here may still come.
    if (link_.captureInFlight || link_.imageMode || ReceiveQueue::rawTransferMode != 0 || memoryTurn != 0)
        raiseBarrier();
    QList<CaptureRequest> ended;
    if (serving)
        ended << inFlight;
    ended += std::exchange(waitingRequests, {});
    serving = false;
    servedRemaining = 0;
    requestQueued = false;
    // Every turn ends here: one still running reads nothing after it.
    const QList<BoardExchange> dropped = boardTurns.clear();
    handshakeTurn = 0;
    memoryTurn = 0;
    memoryWriting = false;
    memoryReading = false;
    imageTurn = 0;
    lentTurn = 0;
    link_.imageMode = false;
    link_.imageLine = 0;
    link_.capturesRemaining = 0;
    link_.captureInFlight = false;
    captureTimeout.stop();
    // Nothing gathered so far may leak into the next capture, image or transfer.
    assembler.clear();
    imageAssembler.clear();
    imageAssemblyRunning = false;
    ReceiveQueue::rawTransferMode = 0;
    // A series ended this way (ABORT, a lost board) must not leave STOP showing.
    showSeriesRunning();
    // Every request asked ends, each with its owner told; the dark or
    // reference one waited for is not taken from a later capture.
    const DarkReferenceEffects cancelled = darkRef.cancelRequests();
    for (const CaptureRequest &request : qAsConst(ended))
        emit captureLost(request, captureAbortedMessage());
    emit darkReferenceChanged(cancelled);
    for (const BoardExchange &exchange : dropped) {
        if (exchange.done)
            exchange.done(false);
    }
    paceTimers();
}

void DeviceSession::dispatchRecord(const AnswerRecord &record)
{
    if (AnswerDispatch::isSamplePiece(record.type, link_.capturesRemaining, link_.captureInFlight)) {
        onSamplePiece(record);
        return;
    }
    switch (record.type) {
    case AnswerType::INFO:
        if (const std::optional<bool> overload = AnswerParsers::parseOverload(record.bytes()))
            emit overloadChanged(*overload);
        break;
    case AnswerType::ANSWER:
        dispatchAnswer(record.bytes());
        break;
    case AnswerType::PHYSIO:
        if (const std::optional<AnswerParsers::PhysioReading> reading = AnswerParsers::parsePhysio(record.bytes()))
            emit physioRead(*reading);
        break;
    case AnswerType::RAW_XFER:
        emit rawTransferFrame(record.data, int(record.length));
        break;
    case AnswerType::COMMAND:
    case AnswerType::REQUEST:
    case AnswerType::UNKNOWN: // no capture awaits it
    case AnswerType::RAW_DATA:
        break;
    }
}

void DeviceSession::dispatchAnswer(const QByteArray &line)
{
    using AnswerDispatch::AnswerRoute;
    const AnswerRoute route =
        AnswerDispatch::routeAnswer(line, link_.imageMode, link_.capturesRemaining, params.binnedLines);
    switch (route) {
    case AnswerRoute::SensorImageEnd:
        endSensorImage();
        break;
    case AnswerRoute::AdvancedParameters:
        adoptAdvancedParameters(line);
        break;
    case AnswerRoute::SelectiveWavelength:
        if (AnswerParsers::parseGswc(line, params))
            emit parametersAdopted(params);
        break;
    case AnswerRoute::SecondOrder:
        if (AnswerParsers::parseGsoc(line, params))
            emit parametersAdopted(params);
        break;
    case AnswerRoute::DeviceDark:
        AnswerParsers::parseGade(line, params);
        emit parametersAdopted(params);
        break;
    case AnswerRoute::AdcReadings:
    case AnswerRoute::DeviceValue:
    case AnswerRoute::BlackLevel:
        emit answerReceived(route, line);
        break;
    case AnswerRoute::Dropped:
        break;
    }
    boardTurns.answerArrived(route);
}

// GADV: the advanced parameters, and the answer that completes a connection.
void DeviceSession::adoptAdvancedParameters(const QByteArray &line)
{
    if (params.firmwareVersion < ConnectionRules::firmwareWithCrlfAnswers)
        receiveQueue->setSeparator("\r\n", 2);
    AnswerParsers::parseGadv(line, params);
    params.variantName = spectrometerVariantText(params.spectrometerType);
    if (params.spectrometerType == SPECTRO_RAMAN)
        params.moduleType = AnswerParsers::moduleTypeForSpectrometer(params.spectrometerType, params.moduleType);
    gadvTimeout.stop();
    link_.deviceState = int(ConnectionState::Ready);
    link_.captureAllowed = true;
    handshakeCompleted();
    emit advancedParametersAdopted();
}

// No GADV answer: the connection is not complete, so the handshake failed
// and runs again.
void DeviceSession::onGadvTimeout()
{
    if (link_.captureAllowed || connection() == ConnectionState::NotConnected)
        return;
    // A slow board still answering the requests before GADV is waited for.
    if (nowMs() - lastLineMs < gadvTimeout.interval() && linesSinceGadv <= QueueWaits::maxLinesAwaited) {
        gadvTimeout.start();
        return;
    }
    qCWarning(lcDevice) << "no GADV answer within" << gadvTimeout.interval() << "ms: handshake again";
    link_.deviceState = int(ConnectionState::Busy);
    retryHandshake();
}

// ---- Handshake -----------------------------------------------------------------

// One turn of a loop that reads the queue itself.
void DeviceSession::pump()
{
    // The caller raised answersSuspended: what it leaves in the queue is
    // the tick's once it lets go.
    paceTimers();
    {
        // What the events ask is never the lent turn's own.
        const quint64 lent = std::exchange(lentTurn, 0);
        QCoreApplication::processEvents();
        lentTurn = lent;
    }
    pollLink();
    // Yield the processor while the board is silent.
    if (receiveQueue->isEmpty())
        QThread::msleep(1);
}

// Reads the board's parameter dump and identity record straight from the
// queue, then asks for the remaining parameters, whose answers the normal
// dispatch takes once this returns; the GADV answer completes the connection.
void DeviceSession::runHandshake()
{
    // One at a time: the one asked or running connects or retries itself.
    if (handshakeTurn != 0 && boardTurns.asked(handshakeTurn))
        return;
    // It goes before everything asked while the board connects, once the
    // turn holding the link (a script's read awaiting its answer) has ended.
    askHandedOver(BoardTurns::Holder::Handshake, [this] { handshakeInTurn(); }, true);
}

void DeviceSession::handshakeInTurn()
{
    if (connection() == ConnectionState::NotConnected)
        return;
    // One whose turn ended at the loss of the link is still unwinding (its
    // waits end by their time): this one goes once it has.
    if (handshakeRunning) {
        QTimer::singleShot(ConnectionRules::handshakeRetryMs, this, &DeviceSession::runHandshake);
        return;
    }
    handshakeRunning = true;
    handshakeHolding = handshakeTurn;
    boardPixelMode.reset(); // a board plugged in again may be in either mode
    gadvTimeout.stop();
    link_.answersSuspended = true;
    // The tail of a dump that came too slowly for the last run would be
    // taken as the start of this one.
    if (failedHandshakes > 0)
        drainHandshakeTail();
    qCDebug(lcDevice) << "**************** requested RALL *********************";
    write(DeviceCommandSet::encodeRALL());
    const QueueWaits::RallCollection dump =
        QueueWaits::collectRallDump(*receiveQueue, [this] { pump(); }, ConnectionRules::rallTimeoutMs,
                                    ConnectionRules::handshakeWaitMaxMs, waitsClock());
    // Its turn ended (ABORT, unplug): it reads and writes nothing after it.
    if (!handshakeHoldsLink()) {
        resumeAnswers(false);
        handshakeRunning = false;
        return;
    }

    const ConnectionRules::RallOutcome outcome = ConnectionRules::judgeRallCollection(dump.endedWithAnswer, dump.lines);
    if (outcome == ConnectionRules::RallOutcome::Parse) {
        for (int i = 0; i < dump.lines.size(); ++i)
            qCDebug(lcDevice) << i << dump.lines[i];
        if (const std::optional<AnswerParsers::RallDump> parsed = AnswerParsers::parseRall(dump.lines)) {
            for (size_t i = 0; i < parsed->calibrationPoints.size(); ++i)
                params.calibrationPoints[i] = parsed->calibrationPoints[i];
            params.serialNumber = parsed->serialNumber;
            emit rallDumpAdopted(*parsed);
        }
        if (!identify())
            retryHandshake();
    } else {
        qCDebug(lcDevice) << "timed out " << !dump.endedWithAnswer << "len" << dump.lines.size();
        // A board that does not know RALL is taken as connected without parameters.
        if (outcome == ConnectionRules::RallOutcome::AcceptWithoutParameters) {
            link_.deviceState = int(ConnectionState::Ready);
            handshakeCompleted();
        } else
            retryHandshake();
    }

    resumeAnswers(false);
    handshakeRunning = false;
}

// deviceState stays busy, so the handshake repeats until it succeeds or the
// port is lost; after a few failures in a row the user is told.
void DeviceSession::retryHandshake()
{
    ++failedHandshakes;
    if (failedHandshakes >= ConnectionRules::handshakeFailuresReported) {
        qCWarning(lcDevice) << "handshake failed" << failedHandshakes << "times in a row";
        emit statusMessage(ConnectionRules::handshakeUnansweredText());
    }
    QTimer::singleShot(ConnectionRules::handshakeRetryMs, this, &DeviceSession::runHandshake);
}

void DeviceSession::handshakeCompleted()
{
    handshakeComplete = true;
    handshakeDue = false;
    failedHandshakes = 0;
    emit connectionCompleted();
    // Requests asked meanwhile go out once the handshake has let go of the link.
    if (!waitingRequests.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (link_.captureAllowed && !link_.answersSuspended && connection() != ConnectionState::NotConnected)
                scheduleCapture();
        });
}

void DeviceSession::drainHandshakeTail()
{
    const qint64 dropped = QueueWaits::drainUntilQuiet(*receiveQueue, [this] { pump(); },
                                                       ConnectionRules::handshakeDrainQuietMs,
                                                       ConnectionRules::rallTimeoutMs, waitsClock());
    if (dropped > 0)
        qCDebug(lcDevice) << "dropped" << dropped << "bytes left over from the last handshake";
}

// GINF: false when no acceptable identity record came in time.
bool DeviceSession::identify()
{
    write(DeviceCommandSet::encodeGINF());
    const std::optional<AnswerParsers::GinfRecord> identity = QueueWaits::awaitIdentity(
        *receiveQueue, [this] { pump(); }, ConnectionRules::ginfTimeoutMs, ConnectionRules::handshakeWaitMaxMs,
        waitsClock());
    if (!handshakeHoldsLink())
        return true; // ended with its turn: the next handshake connects
    if (!identity)
        return false;
    adoptIdentity(*identity);
    requestRemainingParameters();
    return true;
}

void DeviceSession::adoptIdentity(const AnswerParsers::GinfRecord &record)
{
    const AcquisitionForm panel = form();
    const ConnectionRules::ExposureGain sent =
        ConnectionRules::handshakeExposureGain(record, panel.keepUserSettings, panel.gainText, panel.exposureText,
                                              params.sensorType);
    params.integrationTime = float(sent.exposureMs);
    params.gain = sent.gain;
    AnswerParsers::applyGinf(record, params);
    boardIdentified = true;
    for (const QByteArray &command : ConnectionRules::handshakeExposureGainCommands(sent, params.firmwareVersion))
        write(command);
    onBoard = CaptureConditions{params.integrationTime, params.gain};
    // A setting made while the handshake ran (a script's) stays asked: the
    // board is brought to it before the captures asked with it.
    if (!std::exchange(conditionsSetInHandshake, false))
        asked = onBoard;

    // The dark is left as it was taken: a reconnection (ABORT) keeps it in
    // force, and one that no longer fits the captures is outdated by redraw().
    if (record.geometry) {
        image = QByteArray(int(params.imageWidth * params.sensorLines), '\0');
        current.resize(int(params.imageWidth));
        corrected.resize(int(params.imageWidth));
    }
    params.sourceName = panel.sourceName;
    link_.deviceState = int(ConnectionState::Ready);
    // Boards that never answer GADV are complete here.
    link_.captureAllowed = ConnectionRules::handshakeAllowsCaptures(params.firmwareVersion);
    if (link_.captureAllowed)
        handshakeCompleted();
    emit identityAdopted(record);
}

void DeviceSession::requestRemainingParameters()
{
    for (const QByteArray &request : ConnectionRules::parameterRequests())
        write(request);
    waitMs(float(ConnectionRules::parameterWaitMs));
    if (!handshakeHoldsLink())
        return;
    const QByteArray separator = ConnectionRules::separatorBeforeGadv(params.firmwareVersion);
    receiveQueue->setSeparator(separator.constData(), int(separator.size()));
    write(DeviceCommandSet::encodeGADV());
    qCDebug(lcDevice) << "requested";

    // The board needs these pauses between its mode switches. The window
    // goes on meanwhile; the dispatch still rests, so the GADV answer waits
    // in the queue. A connection reset during a pause ends the sequence.
    if (!pauseHandshake(300))
        return;
    write(DeviceCommandSet::encodeLBM(1));
    if (!pauseHandshake(200))
        return;
    write(DeviceCommandSet::encodeFBM(1));
    if (!pauseHandshake(200))
        return;
    write(DeviceCommandSet::encodeSCM(0));
    if (!pauseHandshake(200))
        return;
    emit switchOffRequested(FormSwitch::PixelMode);
    if (!pauseHandshake(200))
        return;
    emit switchOffRequested(FormSwitch::IntensityCorrection);
    // Counted from here, where the answer can be read: on a busy machine the
    // pauses above alone can outlast the wait.
    // Boards that never answer GADV are complete already.
    if (!link_.captureAllowed) {
        linesSinceGadv = 0;
        gadvTimeout.start();
    }
}

// Waits ms in an event loop of its own, so the window keeps running; false
// when the connection was reset meanwhile (ABORT, a lost port).
bool DeviceSession::pauseHandshake(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return connection() != ConnectionState::NotConnected && handshakeHoldsLink();
}

bool DeviceSession::handshakeHoldsLink() const
{
    return boardTurns.holds(handshakeHolding);
}

// The wait suspends the dispatch, as the handshake does: otherwise the
// dispatch would take the acknowledgement first and drop it.
bool DeviceSession::waitForAcknowledgement()
{
    const bool wasSuspended = link_.answersSuspended;
    link_.answersSuspended = true;
    const bool acknowledged = QueueWaits::awaitAcknowledgement(
        *receiveQueue, [this] { pump(); }, ConnectionRules::acknowledgeTimeoutMs);
    resumeAnswers(wasSuspended);
    return acknowledged;
}

// ---- Light-path guard ----------------------------------------------------------

bool DeviceSession::allowsLight(bool mayAsk)
{
    return !lightGate || lightGate(mayAsk);
}

void DeviceSession::lightRequest(LightRequest request, int source, int value)
{
    if (request == LightRequest::State) {
        if (source < 0)
            return;
        // Switching off never waits for the key, nor for the capture in
        // flight (it goes in that capture's turn); the on, PWM and DAC of the
        // source still waiting would light it again after it, so they go
        // nowhere. Any other turn holding the link ends first.
        if (value == 0) {
            for (const BoardExchange &withdrawn : boardTurns.withdrawLight(source)) {
                if (withdrawn.done)
                    withdrawn.done(false);
            }
            if (boardTurns.holder(nowMs()) == BoardTurns::Holder::Capture)
                write(DeviceCommandSet::encodeRIO(source));
            else
                send(QStringLiteral("light"), DeviceCommandSet::encodeRIO(source));
            return;
        }
    }
    if (!allowsLight(true))
        return;
    // Light that changes during an exposure would change the capture in
    // flight: it waits for its answer.
    QByteArray command;
    switch (request) {
    case LightRequest::State:
        command = DeviceCommandSet::encodeSIO(source);
        break;
    case LightRequest::Pwm:
        command = DeviceCommandSet::encodeUV8P(source, value);
        askedPwm[source] = value;
        break;
    case LightRequest::Dac:
        command = DeviceCommandSet::encodeDACV(source, value);
        break;
    }
    BoardExchange light;
    light.owner = QStringLiteral("light");
    light.commands = {command};
    light.lightSource = source;
    light.done = [this, request, source, value](bool sent) {
        if (sent && request == LightRequest::Pwm)
            boardPwm[source] = value;
    };
    send(std::move(light));
}

bool DeviceSession::setLiveFeed(bool on)
{
    const AcquisitionForm panel = form();
    if (on && panel.sourceId >= 0 && !allowsLight(true))
        return false;
    send(QStringLiteral("live feed"), DeviceCommandSet::encodeSSM(panel.multiExposureSource || !on ? 1 : 0));
    paceTimers();
    return true;
}

// ---- Capture cycle ---------------------------------------------------------------

namespace
{

// The user's own requests follow the cyclic switch; scripts, modules and
// calibration runs take single captures.
bool followsCyclicSwitch(CaptureOwner owner)
{
    return owner == CaptureOwner::UserCapture || owner == CaptureOwner::CyclicSeries || owner == CaptureOwner::Dark ||
           owner == CaptureOwner::Reference;
}

} // namespace

DeviceSession::Request DeviceSession::requestCapture(CaptureOwner owner, std::optional<CaptureConditions> conditions,
                                                     const void *asker, std::optional<bool> pixelMode)
{
    const AcquisitionForm panel = form();
    // STOP comes before the interlock: ending a series must never wait for
    // the key.
    if ((owner == CaptureOwner::UserCapture || owner == CaptureOwner::CyclicSeries) && stopSeries())
        return Request::Stopped;

    const bool cyclic = followsCyclicSwitch(owner) && panel.cyclic;
    CaptureRequest request = askedUnder(panel);
    request.id = ++lastRequestId;
    request.owner = cyclic && owner == CaptureOwner::UserCapture ? CaptureOwner::CyclicSeries : owner;
    request.seriesMode = cyclic ? SeriesMode::Cyclic : SeriesMode::SingleShot;
    request.seriesLength = cyclic ? panel.seriesLength : 0;
    request.restMs = cyclic ? panel.restMs : 0;
    request.takenWith = conditions.value_or(askedConditions());
    request.asker = asker;
    request.pixelMode = pixelMode.value_or(panel.pixelMode);
    // The PWM asked last for its channel (a script's or the panel's).
    if (askedPwm.contains(request.smartSource.index))
        request.smartSource.pwmPercent = askedPwm.value(request.smartSource.index);
    darkRef.asked(request);

    if (connection() == ConnectionState::NotConnected) {
        loseRequest(request, captureNotConnectedMessage());
        return Request::Ignored;
    }
    // Connected, and captures held (a source warming up): nothing is taken.
    // While the board is still connecting, the request waits for it.
    if (!link_.captureAllowed && handshakeComplete) {
        loseRequest(request, capturesPausedMessage());
        return Request::Ignored;
    }
    if (cyclic) {
        const QString error = AcquisitionSettings::cyclicSeriesError(panel.seriesText, panel.restText);
        if (!error.isEmpty()) {
            emit seriesRefused(error);
            loseRequest(request, error);
            return Request::Refused;
        }
    }
    // A script's source the module does not list is never replaced by the
    // user's or by none; a board without a module (as its identity says)
    // lights none of them. A module's list may not be read yet: then nothing
    // holds the source.
    const bool withoutModule = boardIdentified && params.moduleType == 0;
    const bool sourceMissing = panel.sourceCount > 0 ? panel.scriptSourceId >= panel.sourceCount : withoutModule;
    if (panel.scriptSourceId >= 0 && sourceMissing) {
        const QString why = panel.sourceCount > 0 ? captureSourceMissingMessage(panel.scriptSourceId + 1)
                                                  : captureWithoutModuleMessage(panel.scriptSourceId + 1);
        emit statusMessage(why);
        loseRequest(request, why);
        return Request::Refused;
    }
    // A capture without a source (CPI0) lights nothing: it needs no key.
    if (request.sourceId >= 0 && !allowsLight(true)) {
        loseRequest(request, captureLightRefusedMessage());
        return Request::Refused;
    }

    const bool behindAnother = serving || !waitingRequests.isEmpty();
    waitingRequests.append(request);
    publishOwed();
    showSeriesRunning();
    // A listener of the capture being handed out (a module whose dark just
    // came) asks for its next one: it goes out once that hand-out is over.
    if (handingOutCapture)
        requestQueued = true;
    else if (link_.captureAllowed && !link_.answersSuspended && connection() != ConnectionState::NotConnected)
        scheduleCapture(); // an idle link takes it at once
    paceTimers();
    return behindAnother ? Request::Queued : Request::Accepted;
}

QList<CaptureRequest> DeviceSession::pendingRequests() const
{
    QList<CaptureRequest> pending;
    if (serving)
        pending << inFlight;
    return pending + waitingRequests;
}

void DeviceSession::withdrawRequests(const QList<quint64> &requestIds)
{
    const auto withdrawn = [&requestIds](const CaptureRequest &request) { return requestIds.contains(request.id); };
    waitingRequests.erase(std::remove_if(waitingRequests.begin(), waitingRequests.end(), withdrawn),
                          waitingRequests.end());
    if (serving && !link_.captureInFlight && withdrawn(inFlight)) {
        serving = false;
        servedRemaining = 0;
    }
    publishOwed();
    showSeriesRunning();
    paceTimers();
}

void DeviceSession::setWaitingConditions(quint64 requestId, const CaptureConditions &conditions)
{
    for (CaptureRequest &request : waitingRequests)
        if (request.id == requestId)
            request.takenWith = conditions;
}

DeviceSession::Exchange DeviceSession::send(BoardExchange exchange)
{
    // Told at once when it goes out now.
    auto told = std::make_shared<std::optional<bool>>();
    exchange.done = [told, done = std::move(exchange.done)](bool sent) {
        *told = sent;
        if (done)
            done(sent);
    };
    boardTurns.ask(std::move(exchange));
    runTurns();
    paceTimers();
    if (!told->has_value())
        return Exchange::Waiting;
    return **told ? Exchange::Sent : Exchange::NotSent;
}

DeviceSession::Exchange DeviceSession::send(const QString &owner, const QByteArray &command,
                                            std::function<void(bool)> done)
{
    BoardExchange exchange;
    exchange.owner = owner;
    exchange.commands = {command};
    exchange.done = std::move(done);
    return send(std::move(exchange));
}

void DeviceSession::sendFirst(const QString &owner, const QList<QByteArray> &commands)
{
    BoardExchange exchange;
    exchange.owner = owner;
    exchange.commands = commands;
    boardTurns.askFirst(std::move(exchange));
    runTurns();
    paceTimers();
}

bool DeviceSession::write(const QByteArray &command)
{
    // Whoever switches the mode (the panel, the handshake, a calibration),
    // the board is in it from here: captures compare their own with it.
    if (command.startsWith("LBM"))
        boardPixelMode = command.startsWith("LBM0");
    return ComPort::writeAll(command);
}

// The handshake holds the link from RALL to its last switch; a capture
// holds it from its CPI to its answer, a procedure for as long as it runs.
void DeviceSession::runTurns()
{
    if (runningTurns)
        return;
    syncCaptureTurn();
    runningTurns = true;
    for (;;) {
        // While the board connects, the handshake (asked first) goes before
        // anything else.
        if (handshakeDue && handshakeTurn == 0)
            break;
        if (std::optional<BoardExchange> exchange = boardTurns.beginExchange(nowMs())) {
            bool sent = true;
            for (const QByteArray &command : qAsConst(exchange->commands))
                sent = write(command) && sent;
            if (exchange->work)
                exchange->work();
            boardTurns.exchangeWritten(*exchange, sent, nowMs());
            if (!sent)
                qCWarning(lcDevice).noquote() << exchange->owner << ": not every command went out";
            if (exchange->done)
                exchange->done(sent);
            continue;
        }
        // A transfer or an image starts once the link is in step after a
        // failed request: what is still coming of its answer is no frame or
        // row of theirs (synchroniseLink asks the TEST that proves it).
        const std::optional<BoardTurns::Holder> next = boardTurns.firstWaiting();
        if ((next == BoardTurns::Holder::MemoryTransfer || next == BoardTurns::Holder::SensorImage) &&
            boardTurns.isFree(nowMs()) && !synchroniseLink())
            break;
        const auto handedOver = boardTurns.beginHandedOver(nowMs());
        if (!handedOver)
            break;
        // Their commands go out now; a procedure's or the handshake's work
        // runs from the event loop, not inside whoever let go of the link,
        // the turn holding it meanwhile.
        const quint64 ticket = handedOver->first;
        if (ticket == memoryTurn || ticket == imageTurn) {
            runHandedOver(ticket, handedOver->second);
            continue;
        }
        QTimer::singleShot(0, this, [this, ticket, work = handedOver->second] { runHandedOver(ticket, work); });
        break;
    }
    runningTurns = false;
}

void DeviceSession::askHandedOver(BoardTurns::Holder kind, std::function<void()> work, bool first)
{
    const quint64 ticket = boardTurns.askHandedOver(kind, work, first);
    if (kind == BoardTurns::Holder::Handshake)
        handshakeTurn = ticket;
    else if (kind == BoardTurns::Holder::MemoryTransfer)
        memoryTurn = ticket;
    else if (kind == BoardTurns::Holder::SensorImage)
        imageTurn = ticket;
    syncCaptureTurn();
    // A procedure or the handshake begun at once on a free link runs now.
    const bool runsInPlace = kind == BoardTurns::Holder::Procedure || kind == BoardTurns::Holder::Handshake;
    if (runsInPlace && !runningTurns && (!handshakeDue || kind == BoardTurns::Holder::Handshake) &&
        boardTurns.waiting() == 1) {
        if (auto handedOver = boardTurns.beginHandedOver(nowMs())) {
            runHandedOver(handedOver->first, handedOver->second);
            return;
        }
    }
    runTurns();
    paceTimers();
}

void DeviceSession::runHandedOver(quint64 ticket, const std::function<void()> &work)
{
    // Ended before its work ran (ABORT, a lost board).
    if (!boardTurns.holds(ticket))
        return;
    const bool longTurn = ticket == memoryTurn || ticket == imageTurn;
    boardTurns.runsInPlace(longTurn ? 0 : ticket);
    // Only a procedure's work makes the procedure that is its turn's own.
    const bool procedure = !longTurn && ticket != handshakeTurn;
    const quint64 outer = std::exchange(lentTurn, procedure ? ticket : lentTurn);
    work();
    lentTurn = outer;
    // A memory transfer and a sensor image hold the link until their end.
    if (longTurn)
        return;
    boardTurns.end(ticket);
    if (ticket == handshakeTurn)
        handshakeTurn = 0;
    runTurns();
    paceTimers();
}

bool DeviceSession::awaitTurnOf(quint64 ticket, const QString &owner)
{
    QElapsedTimer waited;
    waited.start();
    // The session's own dispatch runs meanwhile, so the capture in flight
    // completes and the turns ahead take theirs. Nothing begins before the
    // handshake of a board that connects.
    while (handshakeDue || !boardTurns.begin(ticket, nowMs())) {
        if (!boardTurns.asked(ticket) || connection() == ConnectionState::NotConnected ||
            waited.elapsed() > LinkProcedure::turnWaitMs || everyWaitEnded()) {
            qCWarning(lcDevice).noquote() << owner << ": the board's link did not come free";
            return false;
        }
        runTurns();
        paceTimers();
        const quint64 lent = std::exchange(lentTurn, 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        lentTurn = lent;
        QThread::msleep(1);
    }
    return true;
}

void DeviceSession::waitWithEvents(int ms)
{
    const quint64 lent = std::exchange(lentTurn, 0);
    waitMs(float(ms));
    lentTurn = lent;
}

void DeviceSession::runProcedure(const QString &owner, std::function<void()> work)
{
    // Asked by the work of a turn handed over (not by events it let run):
    // part of that turn.
    if (lentTurn != 0 || !boardTurns.inPlaceTurnAhead()) {
        work();
        return;
    }
    qCDebug(lcDevice).noquote() << owner << ": waits for the procedure holding the board's link";
    askHandedOver(BoardTurns::Holder::Procedure, std::move(work));
}

// captureInFlight and the capture's turn are one: whoever ends the one ends
// the other.
void DeviceSession::syncCaptureTurn()
{
    if (!link_.captureInFlight)
        boardTurns.endCapture();
    else if (boardTurns.isFree(nowMs()))
        boardTurns.beginCapture();
}

void DeviceSession::endCaptureTurn()
{
    link_.captureInFlight = false;
    boardTurns.endCapture();
}

DeviceSession::Exchange DeviceSession::setConditions(const CaptureConditions &conditions, BoardExchange save)
{
    asked = conditions;
    conditionsSetInHandshake = handshakeRunning;
    save.done = [this, conditions, done = std::move(save.done)](bool sent) {
        if (sent)
            onBoard = conditions;
        if (done)
            done(sent);
    };
    return send(std::move(save));
}

CaptureConditions DeviceSession::askedConditions() const
{
    return asked.value_or(CaptureConditions{params.integrationTime, params.gain});
}

CaptureConditions DeviceSession::boardConditions() const
{
    return onBoard.value_or(CaptureConditions{params.integrationTime, params.gain});
}

bool DeviceSession::conditionsInForce(const CaptureRequest &request) const
{
    const int channel = request.smartSource.index;
    const bool pwmInForce = channel < 0 || !boardPwm.contains(channel) ||
                            boardPwm.value(channel) == request.smartSource.pwmPercent;
    return request.takenWith == boardConditions() && pwmInForce && pixelModeInForce(request.pixelMode);
}

bool DeviceSession::askedStillInForce(const CaptureRequest &request) const
{
    return request.takenWith == askedConditions() && request.pixelMode == form().pixelMode;
}

bool DeviceSession::pixelModeInForce(bool pixelMode) const
{
    return !boardPixelMode || *boardPixelMode == pixelMode;
}

void DeviceSession::askConditions(const CaptureRequest &request)
{
    BoardExchange exchange;
    exchange.owner = QStringLiteral("conditions of a request");
    exchange.work = [this, request] { writeConditions(request); };
    // Boards of old need a pause after exposure and gain; every board one
    // after a mode switch.
    if (params.firmwareVersion <= AcquisitionSettings::slowFirmwareMax)
        exchange.settleMs = AcquisitionSettings::slowFirmwarePauseMs;
    if (!pixelModeInForce(request.pixelMode))
        exchange.settleMs = qMax(exchange.settleMs, AcquisitionSettings::switchPauseMs);
    send(std::move(exchange));
}

// Gain first, then exposure, as Save sends them; only what differs.
void DeviceSession::writeConditions(const CaptureRequest &request)
{
    const CaptureConditions &conditions = request.takenWith;
    const CaptureConditions board = boardConditions();
    bool sent = true;
    if (conditions.gain != board.gain)
        sent = write(AcquisitionSettings::gainCommand(conditions.gain, params.firmwareVersion)) && sent;
    if (conditions.exposureMs != board.exposureMs)
        sent = write(AcquisitionSettings::exposureCommand(quint32(qMax(conditions.exposureMs, 0.0f)))) && sent;
    // Taken as set either way: a port that did not take them fails the CPI too.
    onBoard = conditions;
    const SmartSourceSetting &smartSource = request.smartSource;
    const int channel = smartSource.index;
    if (channel >= 0 && boardPwm.value(channel, smartSource.pwmPercent) != smartSource.pwmPercent &&
        allowsLight(false)) {
        sent = write(DeviceCommandSet::encodeUV8P(channel, smartSource.pwmPercent)) && sent;
        boardPwm[channel] = smartSource.pwmPercent;
    }
    // A capture of the other mode comes back in another length: the board
    // takes each in its request's mode.
    if (!pixelModeInForce(request.pixelMode))
        sent = write(AcquisitionSettings::pixelModeCommand(request.pixelMode ? AcquisitionSettings::switchOn : 0).bytes) &&
               sent;
    if (!sent)
        qCWarning(lcDevice) << "the conditions of a request did not all go out";
}

// capturesRemaining counts what is owed: the captures still to take of the
// request being served and one for each request waiting behind it. While a
// sensor image runs it counts the image's lines instead.
void DeviceSession::publishOwed()
{
    if (link_.imageMode)
        return;
    link_.capturesRemaining = (serving ? servedRemaining : 0) + int(waitingRequests.size());
}

void DeviceSession::showSeriesRunning()
{
    bool running = serving && inFlight.seriesMode == SeriesMode::Cyclic && servedRemaining > 0;
    for (const CaptureRequest &request : qAsConst(waitingRequests))
        running = running || request.seriesMode == SeriesMode::Cyclic;
    if (running != std::exchange(seriesShown, running))
        emit seriesRunning(running);
}

// STOP: the series being served takes no more captures (one in flight still
// completes, joins the mean and ends it); else a series still waiting is
// withdrawn. False when no series runs or waits.
bool DeviceSession::stopSeries()
{
    if (serving && inFlight.seriesMode == SeriesMode::Cyclic && servedRemaining > 0) {
        servedRemaining = 0;
        publishOwed();
        showSeriesRunning();
        if (!link_.captureInFlight) {
            serving = false;
            const CaptureRequest stopped = inFlight;
            endCyclicSeries(stopped);
            current.fill(0.0);
            seriesAveraged = 0;
            loseRequest(stopped, cyclicStoppedMessage(series.held, series.length));
        }
        return true;
    }
    for (int i = 0; i < waitingRequests.size(); ++i) {
        if (waitingRequests.at(i).seriesMode != SeriesMode::Cyclic)
            continue;
        const CaptureRequest withdrawn = waitingRequests.takeAt(i);
        publishOwed();
        showSeriesRunning();
        loseRequest(withdrawn, cyclicStoppedMessage(0, withdrawn.seriesLength));
        return true;
    }
    return false;
}

void DeviceSession::loseRequest(const CaptureRequest &request, const QString &why)
{
    const DarkReferenceEffects effects = darkRef.requestLost(request);
    if (effects.darkButton || effects.referenceButton)
        emit darkReferenceChanged(effects);
    emit captureLost(request, why);
}

// Makes the next request the one served: the first one waiting, else the
// live feed's next capture. A dark or reference whose press was undone
// meanwhile goes without a CPI.
// The first request waiting, unless it is a script's: then the script's
// request waiting whose script was served longest ago (or never), so that
// one script's many requests do not hold the others back.
int DeviceSession::nextInTurn() const
{
    if (waitingRequests.first().owner != CaptureOwner::Script)
        return 0;
    int chosen = 0;
    quint64 chosenTurn = scriptTurns.value(waitingRequests.first().asker, 0);
    for (int i = 1; i < waitingRequests.size() && chosenTurn > 0; ++i) {
        const CaptureRequest &request = waitingRequests.at(i);
        if (request.owner != CaptureOwner::Script)
            continue;
        const quint64 turn = scriptTurns.value(request.asker, 0);
        if (turn < chosenTurn) {
            chosen = i;
            chosenTurn = turn;
        }
    }
    return chosen;
}

bool DeviceSession::takeNextRequest(const AcquisitionForm &panel)
{
    const int waitingBefore = int(waitingRequests.size());
    while (!waitingRequests.isEmpty() && !darkRef.awaits(waitingRequests.first()))
        waitingRequests.removeFirst();
    // What was withdrawn is no longer owed, even when nothing follows it.
    if (waitingRequests.size() != waitingBefore)
        publishOwed();
    if (!waitingRequests.isEmpty()) {
        inFlight = waitingRequests.takeAt(nextInTurn());
        if (inFlight.owner == CaptureOwner::Script)
            scriptTurns[inFlight.asker] = ++scriptTurnsServed;
    } else if (panel.liveFeed) {
        inFlight = askedUnder(panel);
        inFlight.id = ++lastRequestId;
        inFlight.takenWith = askedConditions();
        inFlight.owner = CaptureOwner::LiveView;
        inFlight.seriesMode = SeriesMode::Live;
    } else {
        return false;
    }
    serving = true;
    servedTries = 0;
    current.fill(0.0);
    seriesAveraged = 0;
    if (inFlight.seriesMode == SeriesMode::Cyclic) {
        servedRemaining = inFlight.seriesLength;
        series = {inFlight.seriesLength, 0};
        // The first capture of the series waits one period too.
        answerTaken(systemTicksNow());
        if (!panel.multiExposureSource)
            send(QStringLiteral("cyclic series"), DeviceCommandSet::encodeSSM(0));
    } else {
        servedRemaining = 1;
    }
    publishOwed();
    return true;
}

namespace
{
// An exchange queued while a request's conditions go out is written right
// behind them; the queue empties in one pass, so a second ask settles it.
constexpr int maxConditionAsks = 3;
} // namespace

// Starts a due capture: at most one CPI per call. Work that waited for the
// capture in flight goes first.
void DeviceSession::scheduleCapture()
{
    // Nothing goes before the handshake of a board that connects.
    if (link_.captureInFlight || link_.imageMode || handingOutCapture || handshakeDue)
        return;
    // Other turns asked meanwhile go first.
    runTurns();
    if (link_.captureInFlight || !boardTurns.mayBeginCapture(nowMs()))
        return;
    const AcquisitionForm panel = form();
    // Live view switched off before its capture went out.
    if (serving && inFlight.owner == CaptureOwner::LiveView && !panel.liveFeed) {
        serving = false;
        publishOwed();
    }
    if (!serving && !takeNextRequest(panel)) {
        // Nothing waits: the board ends at the conditions asked last and
        // in the panel's mode.
        CaptureRequest panelConditions;
        panelConditions.takenWith = askedConditions();
        panelConditions.pixelMode = panel.pixelMode;
        if (!conditionsInForce(panelConditions) && boardTurns.waiting() == 0)
            askConditions(panelConditions);
        return;
    }
    if (!synchroniseLink())
        return;
    // A retake too goes out at its own request's conditions. An exchange
    // queued behind them while they went out (the Save that waited for live
    // view's last capture) may have changed them again: then once more.
    if (!conditionsInForce(inFlight)) {
        for (int asks = 0; asks == 0 || inFlight.takenWith != boardConditions(); ++asks) {
            if (asks == maxConditionAsks)
                return;
            askConditions(inFlight);
            if (link_.captureInFlight || !boardTurns.mayBeginCapture(nowMs()))
                return;
        }
    }
    if (inFlight.seriesMode != SeriesMode::Cyclic) {
        startCapture();
        return;
    }
    const qint64 sinceLastAnswerMs = nowMs() - lastAnswerMs;
    if (sinceLastAnswerMs > inFlight.restMs) {
        // The capture starting now is no longer to come.
        emit statusMessage(cyclicProgressMessage(servedRemaining - 1, QString::number(inFlight.seriesLength)));
        startCapture();
    }
}

void DeviceSession::answerTaken(qint64 arrivalTicks)
{
    link_.lastAnswerTicks = arrivalTicks;
    lastAnswerMs = nowMs();
}

void DeviceSession::startCapture()
{
    emit captureStarting();
    const bool cyclic = inFlight.seriesMode == SeriesMode::Cyclic;
    const int source = inFlight.sourceId + 1;
    // The gate may have been armed after the request passed it: a lit
    // source needs the gate open at the moment of the CPI.
    if (source > 0 && !allowsLight(false)) {
        qWarning() << "[MAINWINDOW] laser interlock locked: capture with source" << source << "refused";
        const CaptureRequest refused = inFlight;
        serving = false;
        servedRemaining = 0;
        publishOwed();
        if (cyclic)
            endCyclicSeries(refused);
        if (refused.owner == CaptureOwner::LiveView)
            emit liveFeedRefused();
        loseRequest(refused, captureLightRefusedMessage());
        return;
    }

    link_.captureInFlight = true;
    imageAssembler.clear();
    imageAssemblyRunning = false;
    ReceiveQueue::rawTransferMode = 0;
    dropInputBeforeRequest(boardTurns.takeAnswerOverdue());
    assembler.arm(expectedCaptureBytes(params, inFlight.pixelMode), receiveQueue->currentSeparator());
    boardTurns.beginCapture();
    write(DeviceCommandSet::encodeCPI(source));
    captureTimeout.start(captureTimeoutMs(inFlight.takenWith.exposureMs, cyclic));
    link_.deviceState = int(ConnectionState::Busy);
    if (!cyclic)
        current.fill(0.0);
}

void DeviceSession::onSamplePiece(const AnswerRecord &piece)
{
    switch (routeSamplePiece(piece.type, link_.imageMode)) {
    case SampleRoute::None:
        return;
    case SampleRoute::ImageRow:
        addImagePiece(piece);
        return;
    case SampleRoute::Capture:
        break;
    }
    // The assembler takes pieces only while its capture is in flight, also
    // after STOP.
    const qint64 expected = assembler.expectedSize();
    switch (assembler.append(piece.data, int(piece.length))) {
    case CaptureAssembler::Append::Complete:
        // Bytes that came after the request ahead of the answer push a
        // sample holding the separator to the announced length: its answer
        // runs on right behind the piece, and nothing of it is a capture.
        if (receiveQueue->sampleBytesFollow()) {
            qCWarning(lcDevice) << "capture refused: sample bytes follow the" << expected << "bytes announced";
            giveUpCapture(captureTooLongMessage(expectedSamples(expected)));
            break;
        }
        finishCapture(piece.type);
        break;
    case CaptureAssembler::Append::TooLong:
        qCWarning(lcDevice) << "capture refused: the answer is longer than the" << expected << "bytes announced";
        giveUpCapture(captureTooLongMessage(expectedSamples(expected)));
        break;
    case CaptureAssembler::Append::Ignored:
    case CaptureAssembler::Append::Pending:
        break;
    }
}

qint64 DeviceSession::expectedSamples(qint64 bytes) const
{
    return bytes / captureSampleBytes(params);
}

void DeviceSession::dropInputBeforeRequest(bool answerOverdue)
{
    pollLink();
    const qint64 dropped =
        receiveQueue->dropPendingSamples(answerOverdue || nowMs() - waitingSinceMs < lineArrivalMs);
    if (dropped > 0)
        qCWarning(lcDevice) << dropped << "bytes that came before the request dropped";
}

void DeviceSession::raiseBarrier()
{
    barrier.raise(receiveQueue->batteryAnswers());
}

bool DeviceSession::pollBattery()
{
    // A poll never waits: while a turn holds the link or waits for it, the
    // next poll asks.
    if (handshakeDue || !boardTurns.mayBegin(nowMs()))
        return false;
    return send(QStringLiteral("battery poll"), DeviceCommandSet::encodeTEST(), [this](bool sent) {
               if (sent)
                   barrier.querySent(nowMs());
           }) == Exchange::Sent;
}

bool DeviceSession::sendLinkTest()
{
    // Asked on a free link for the turn first in line, it goes in a turn of
    // its own ahead of that one; else the turn holding the link asks it
    // (a procedure, a transfer) and it goes in that turn.
    const bool ownTurn = boardTurns.beginAhead(nowMs());
    const bool sent = write(DeviceCommandSet::encodeTEST());
    if (ownTurn)
        boardTurns.exchangeWritten(BoardExchange{}, sent, nowMs());
    if (sent)
        barrier.querySent(nowMs());
    return sent;
}

bool DeviceSession::synchroniseLink()
{
    const bool wasRaised = barrier.isRaised();
    if (barrier.clearIfProven(receiveQueue->batteryAnswers())) {
        if (wasRaised)
            qCWarning(lcDevice) << "the board answered TEST: the link is in step again after a failed request";
        return true;
    }
    const qint64 now = nowMs();
    if (barrier.queryDue(now)) {
        if (barrier.lastQueryUnanswered(now)) {
            qCWarning(lcDevice) << "no answer to TEST within" << SyncBarrier::answerWaitMs
                                << "ms after a failed request: captures held, asking again";
            emit statusMessage(captureHeldMessage());
        }
        // Stray bytes still waiting (behind a whole answer, in the same
        // read) would run into the TEST's answer and hide it.
        dropInputBeforeRequest();
        if (!sendLinkTest())
            qCDebug(lcDevice) << "TEST did not go out";
    }
    return false;
}

bool DeviceSession::awaitSynchronised()
{
    if (synchroniseLink())
        return true;
    const bool wasSuspended = link_.answersSuspended;
    link_.answersSuspended = true;
    const qint64 start = nowMs();
    bool clean = false;
    while (!(clean = synchroniseLink()) && nowMs() - start < barrierRoundsAwaited * SyncBarrier::answerWaitMs &&
           connection() != ConnectionState::NotConnected && !everyWaitEnded()) {
        pump();
        while (const std::unique_ptr<AnswerRecord> record = receiveQueue->takeFirstRecord()) {
            answerTaken(record->arrivalTicks);
            dispatchRecord(*record);
        }
    }
    resumeAnswers(wasSuspended);
    return clean;
}

void DeviceSession::finishCapture(AnswerType completingPiece)
{
    // A listener may run an event loop (a message box) in which another
    // capture completes: the request waits for the outermost hand-out.
    const bool nested = std::exchange(handingOutCapture, true);
    handOutCapture(completingPiece);
    handingOutCapture = nested;
    if (!nested && std::exchange(requestQueued, false) && link_.captureAllowed && !link_.answersSuspended &&
        connection() != ConnectionState::NotConnected)
        scheduleCapture();
}

void DeviceSession::handOutCapture(AnswerType completingPiece)
{
    captureTimeout.stop();
    const QByteArray capture = assembler.takeCapture();
    endCaptureTurn();
    const bool cyclic = inFlight.seriesMode == SeriesMode::Cyclic;
    if (!darkRef.awaits(inFlight)) {
        // A dark or reference withdrawn while its capture was out: its answer
        // is nobody's capture, and the rest of its series is not taken.
        serving = false;
        servedRemaining = 0;
        publishOwed();
        if (cyclic)
            endCyclicSeries(inFlight);
        current.fill(0.0);
        seriesAveraged = 0;
    } else if (retries.accept(isCaptureVaried(capture, params.apparentBitDepth), completingPiece)) {
        servedTries = 0;
        // Never below 0: a capture completing after STOP ends the series.
        servedRemaining = qMax(servedRemaining - 1, 0);
        if (cyclic)
            ++series.held;
        if (servedRemaining == 0)
            serving = false;
        publishOwed();
        if (servedRemaining == 0 && cyclic)
            endCyclicSeries(inFlight);
        adoptCapture(capture);
    } else {
        // A flat capture (a dark at no light, for one) is normal: taken again
        // without a word outside the board link's debug lines.
        qCDebug(lcDevice).noquote() << "Capture failed. Retrying.";
        // After STOP nothing is taken again: the series ends here.
        if (servedRemaining <= 0 && cyclic) {
            serving = false;
            publishOwed();
            endCyclicSeries(inFlight);
            loseRequest(inFlight, cyclicStoppedMessage(series.held, series.length));
        }
    }
    link_.deviceState = int(ConnectionState::Ready);
}

// The answer never completed (a lost CPI, a silent board, an answer shorter
// than announced): the capture ends as ABORT would end it, so later captures
// are not held up for good.
void DeviceSession::onCaptureTimeout()
{
    if (!link_.captureInFlight)
        return;
    const qint64 gathered = assembler.gatheredSize();
    const qint64 expected = assembler.expectedSize();
    qCWarning(lcDevice) << "capture timed out after" << captureTimeout.interval() << "ms with" << gathered << "of"
                        << expected << "bytes";
    giveUpCapture(gathered > 0 ? captureIncompleteMessage(expectedSamples(gathered), expectedSamples(expected))
                               : captureTimedOutMessage());
}

// Nothing of a refused capture is handed out, and its answer, or the rest
// of it, is drained before the next CPI. A single capture is taken again
// for its owner once the link is in step, at most captureTries times in
// all, then its owner hears why it was lost; live view goes on with its
// next capture; a cyclic series ends as STOP ends it.
void DeviceSession::giveUpCapture(const QString &why)
{
    captureTimeout.stop();
    endCaptureTurn();
    assembler.clear();
    raiseBarrier();
    current.fill(0.0);
    seriesAveraged = 0;
    if (connection() == ConnectionState::Busy)
        link_.deviceState = int(ConnectionState::Ready);
    const CaptureRequest failed = inFlight;
    const bool again = failed.seriesMode == SeriesMode::SingleShot && ++servedTries < captureTries;
    if (again) {
        qCWarning(lcDevice) << "capture of request" << failed.id << "taken again, try" << servedTries + 1 << "of"
                            << captureTries;
        emit statusMessage(why);
        return;
    }
    serving = false;
    servedRemaining = 0;
    publishOwed();
    if (failed.seriesMode == SeriesMode::Cyclic)
        endCyclicSeries(failed);
    emit statusMessage(why);
    loseRequest(failed, why);
}

// A series leaves its source lit between captures; switch it off, before
// whatever was asked during its last capture.
void DeviceSession::endCyclicSeries(const CaptureRequest &request)
{
    QList<QByteArray> lightOff = {DeviceCommandSet::encodeSSM(1)};
    if (request.sourceId >= 0)
        lightOff << DeviceCommandSet::encodeRIO(request.sourceId);
    sendFirst(QStringLiteral("end of a cyclic series"), lightOff);
    showSeriesRunning();
    if (series.stopped())
        emit statusMessage(cyclicStoppedMessage(series.held, series.length));
}

void DeviceSession::adoptCapture(const QByteArray &capture)
{
    const QVector<double> samples = decodeSamples(capture, params.fullRange);
    const bool cyclic = inFlight.seriesMode == SeriesMode::Cyclic;
    // A series' captures share its request's pixel mode: the mean never
    // mixes the two axes.
    if (cyclic) {
        foldIntoMean(current, samples, seriesAveraged);
        ++seriesAveraged;
    } else {
        current = samples;
    }
    const bool final = !serving;
    drawCapture(final);
    if (final) {
        // A stopped series has said how many captures it holds.
        if (!(cyclic && series.stopped()))
            emit statusMessage(captureDoneMessage());
        current.fill(0.0);
        seriesAveraged = 0;
    }
}

void DeviceSession::redraw()
{
    drawCapture(false);
}

// Latches the request's last capture by its owner, before the subtraction,
// so a dark taken in differential mode is drawn as zeros; the x axis is the
// request's, whatever the panel says now.
void DeviceSession::drawCapture(bool final)
{
    const DarkReferenceState::Latch latch =
        final ? darkRef.latchCapture(inFlight, askedStillInForce(inFlight)) : DarkReferenceState::Latch{};
    if (latch.asDark) {
        dark = current;
        darkTakenWith = inFlight.takenWith;
    }
    if (latch.outdated)
        emit statusMessage(latchedOutdatedMessage(latch.asDark));
    // A dark serves only captures of its own exposure and gain (a script's
    // own, a run's, are others).
    const bool subtracts = darkRef.subtractsDark() && inFlight.takenWith == darkTakenWith;
    const DarkCorrection correction = subtractDark(current, dark, subtracts);
    corrected = correction.corrected;
    if (correction.lengthMismatch) {
        emit statusMessage(darkLengthMismatchMessage(dark.size(), current.size()));
        // Not subtracted, so no longer shown as valid.
        emit darkReferenceChanged(darkRef.invalidateDark());
    }
    const QVector<double> x = captureAxis(corrected.size(), inFlight.pixelMode, params.startWavelength,
                                          params.stopWavelength, params.pointCount);
    inFlight.seriesHeld = inFlight.seriesMode == SeriesMode::Cyclic ? series.held : 0;
    emit captureReady(x, corrected, latch, inFlight);
}

void DeviceSession::addImagePiece(const AnswerRecord &piece)
{
    const int width = int(params.imageWidth);
    if (!imageAssemblyRunning) {
        imageAssembler.reset(width, width > 0 ? int(image.size()) / width : 0, receiveQueue->currentSeparator());
        imageAssemblyRunning = true;
    }
    const QString progress = imageProgressMessage(link_.imageLine, link_.capturesRemaining);
    if (!progress.isEmpty())
        emit imageProgress(progress);
    if (link_.capturesRemaining <= 0)
        return;

    const int firstRow = imageAssembler.currentLine();
    const int finished = imageAssembler.addPiece(piece.data, int(piece.length));
    const int rows = qMin(imageAssembler.currentLine(), imageAssembler.lines());
    if (rows > firstRow && image.size() >= imageAssembler.image().size()) {
        const qint64 offset = qint64(firstRow) * width;
        std::memcpy(image.data() + offset, imageAssembler.image().constData() + offset,
                    size_t(qint64(rows - firstRow) * width));
    }
    link_.imageLine = imageAssembler.currentLine();
    link_.capturesRemaining -= finished;
}

void DeviceSession::endSensorImage()
{
    if (!link_.imageMode || link_.capturesRemaining > int(params.binnedLines >> 1))
        return;
    boardTurns.end(std::exchange(imageTurn, 0));
    link_.capturesRemaining = 0;
    link_.imageMode = false;
    publishOwed();
    const int refusedRows = imageAssembler.refusedRows();
    imageAssembler.clear();
    imageAssemblyRunning = false;
    link_.deviceState = int(ConnectionState::Ready);
    if (refusedRows > 0)
        emit statusMessage(imageRowsRefusedMessage(refusedRows));
    emit imageEnded();
    runTurns();
}
