#include "DeviceSession.h"

#include "DeviceCommandSet.h"
#include "DeviceLogging.h"
#include "ReceiveQueue.h"

#include <QDebug>

#include <utility>

// Module memory traffic shares the receive queue with the captures. A read
// waits for the capture in flight, and after a failed one for the link to be
// in step again, and holds the next captures back until its transfer ends, so
// a read asked for during live view (the one at connection after a replug)
// runs without a refusal. Writes block the thread packet by packet, so they
// are refused while captures run, and wait for the link to be in step; the
// editor learns of a refusal through lastMemoryRequestSent().

namespace
{

bool captureRunning(bool liveFeed, int capturesRemaining)
{
    return liveFeed || capturesRemaining >= 1;
}

} // namespace

DeviceSession::MemoryRequest DeviceSession::requestMemoryRead(const QByteArray &command)
{
    memoryRequestSent = false;
    // Asked as the last end frame is handed out: that read is over.
    endMemoryTransferAtItsEndFrame();
    // A read still waiting for its turn is replaced by this one.
    if (memoryTurn != 0 && !memoryWriting && !boardTurns.holds(memoryTurn))
        boardTurns.end(std::exchange(memoryTurn, 0));
    if (memoryTurn != 0 && boardTurns.asked(memoryTurn)) {
        qCWarning(lcDevice) << "module memory read not sent: another transfer is under way";
        return MemoryRequest::NotSent;
    }
    auto ran = std::make_shared<bool>(false);
    // It begins once the link is in step after a failed request: its answer
    // may still come, and not as frames.
    askHandedOver(BoardTurns::Holder::MemoryTransfer, [this, command, ran] {
        *ran = true;
        memoryWriting = false;
        // The board's frames follow the command at once.
        ReceiveQueue::rawTransferMode = 1;
        memoryRequestSent = write(command);
        memoryReading = memoryRequestSent;
        if (!memoryRequestSent) {
            qCWarning(lcDevice) << "module memory read not sent:" << command.trimmed();
            ReceiveQueue::rawTransferMode = 0;
            boardTurns.end(std::exchange(memoryTurn, 0));
        }
    });
    if (*ran)
        return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
    memoryRequestSent = true;
    return MemoryRequest::Waiting;
}

// Called after each read of the link: the read's end frame ends its turn.
void DeviceSession::endMemoryTransferAtItsEndFrame()
{
    if (memoryReading && ReceiveQueue::rawTransferMode == 0) {
        memoryReading = false;
        boardTurns.end(std::exchange(memoryTurn, 0));
    }
}

DeviceSession::MemoryRequest DeviceSession::readModuleMemory()
{
    return requestMemoryRead(DeviceCommandSet::encodeRMMEM());
}

DeviceSession::MemoryRequest DeviceSession::readModuleMemoryBlock(quint32 address, quint32 byteCount)
{
    return requestMemoryRead(DeviceCommandSet::encodeRMMEMB(address, byteCount));
}

// The write holds the link from WMMEM to its end packet: nothing else goes
// out between two packets, and a packet after the loss of the link does not
// go out (and is never reported written).
DeviceSession::MemoryRequest DeviceSession::startModuleMemoryWrite(quint64 &ticket)
{
    memoryRequestSent = false;
    ticket = 0;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    if (memoryTurn != 0 && boardTurns.asked(memoryTurn))
        return MemoryRequest::NotSent;
    const quint64 asked = boardTurns.askInPlace(BoardTurns::Holder::MemoryTransfer);
    if (!awaitTurnOf(asked, QStringLiteral("module memory write"))) {
        boardTurns.end(asked);
        return MemoryRequest::NotSent;
    }
    memoryTurn = asked;
    memoryWriting = true;
    memoryRequestSent = awaitSynchronised() && boardTurns.holds(asked) && write(DeviceCommandSet::encodeWMMEM());
    if (!memoryRequestSent) {
        endModuleMemoryWrite(asked);
        return MemoryRequest::NotSent;
    }
    ticket = asked;
    return MemoryRequest::Sent;
}

DeviceSession::MemoryRequest DeviceSession::writeModuleMemoryPacket(quint64 ticket, const char *bytes, int count)
{
    memoryRequestSent = false;
    // Outside its write (never begun, ended by the loss of the link, or
    // another's) a packet goes nowhere.
    if (!memoryWriting || ticket != memoryTurn || !boardTurns.holds(memoryTurn))
        return captureRunning(form().liveFeed, link_.capturesRemaining) ? MemoryRequest::RefusedDuringCapture
                                                                        : MemoryRequest::NotSent;
    memoryRequestSent = count > 0 && write(QByteArray(bytes, count));
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

void DeviceSession::endModuleMemoryWrite(quint64 ticket)
{
    if (!memoryWriting || ticket != memoryTurn)
        return;
    memoryWriting = false;
    boardTurns.end(std::exchange(memoryTurn, 0));
    runTurns();
    paceTimers();
}

void DeviceSession::endModuleMemoryRead()
{
    if (memoryWriting)
        return;
    memoryReading = false;
    if (memoryTurn != 0)
        boardTurns.end(std::exchange(memoryTurn, 0));
    if (std::exchange(ReceiveQueue::rawTransferMode, 0) != 0) {
        qCWarning(lcDevice) << "module memory read given up before its end frame: the link waits for a TEST's answer";
        raiseBarrier();
    }
    runTurns();
    paceTimers();
}

// Each is a turn of its own: GBTP holds the link until its answer has come,
// so the next CPI's answer never runs into it.
bool DeviceSession::requestDeviceValue(quint32 key)
{
    if (key != 1)
        return false;
    BoardExchange exchange;
    exchange.owner = QStringLiteral("device value");
    exchange.commands = {DeviceCommandSet::encodeGBTP()};
    exchange.answer = AnswerDispatch::AnswerRoute::DeviceValue;
    return send(std::move(exchange)) != Exchange::NotSent;
}

bool DeviceSession::requestAdcReadings()
{
    BoardExchange exchange;
    exchange.owner = QStringLiteral("ADC readings");
    exchange.commands = {DeviceCommandSet::encodeUV8R()};
    exchange.answer = AnswerDispatch::AnswerRoute::AdcReadings;
    return send(std::move(exchange)) != Exchange::NotSent;
}

bool DeviceSession::writeDeviceValue(quint32 key, qint32 value)
{
    switch (key) {
    case 2:
        return send(QStringLiteral("device value"), DeviceCommandSet::encodeSNBR(value)) != Exchange::NotSent;
    case 3:
        return send(QStringLiteral("device value"), DeviceCommandSet::encodeSSTR(value)) != Exchange::NotSent;
    default:
        return false;
    }
}

DeviceSession::ImageStart DeviceSession::startSensorImage(int lines, bool block)
{
    syncCaptureTurn();
    if (link_.capturesRemaining > 0 || link_.imageMode || !boardTurns.isIdle(nowMs()))
        return ImageStart::CapturesOwed;
    // After a failed capture its answer may still come: not as image rows.
    if (!awaitSynchronised())
        return ImageStart::LinkNotInStep;
    // The image holds the link from IMAG or LINA to its end.
    auto started = std::make_shared<std::optional<ImageStart>>();
    askHandedOver(BoardTurns::Holder::SensorImage, [this, lines, block, started] {
        link_.capturesRemaining = lines;
        link_.imageMode = true;
        link_.imageLine = 0;
        image.fill('\0');
        link_.deviceState = int(ConnectionState::Busy);
        dropInputBeforeRequest();
        if (write(block ? DeviceCommandSet::encodeLINA() : DeviceCommandSet::encodeIMAG())) {
            *started = ImageStart::Started;
            return;
        }
        *started = ImageStart::NotSent;
        link_.capturesRemaining = 0;
        link_.imageMode = false;
        link_.deviceState = int(ConnectionState::Ready);
        boardTurns.end(std::exchange(imageTurn, 0));
    });
    if (!started->has_value()) {
        // Taken by another turn between the check and the ask: not started.
        boardTurns.end(std::exchange(imageTurn, 0));
        return ImageStart::CapturesOwed;
    }
    return **started;
}
