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
    syncCaptureTurn();
    if (link_.captureInFlight || link_.imageMode || !boardTurns.isIdle(nowMs()) || !synchroniseLink()) {
        waitingMemoryRead = command;
        memoryRequestSent = true;
        paceTimers();
        return MemoryRequest::Waiting;
    }
    waitingMemoryRead.clear();
    // The board's frames follow the command at once.
    ReceiveQueue::rawTransferMode = 1;
    memoryRequestSent = write(command);
    if (!memoryRequestSent)
        ReceiveQueue::rawTransferMode = 0;
    paceTimers();
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

// Called after each read of the link: the capture that held the read may
// just have completed.
void DeviceSession::sendWaitingMemoryRead()
{
    syncCaptureTurn();
    if (waitingMemoryRead.isEmpty() || link_.captureInFlight || link_.imageMode || !boardTurns.isIdle(nowMs()) ||
        !synchroniseLink())
        return;
    const QByteArray command = waitingMemoryRead;
    if (requestMemoryRead(command) == MemoryRequest::NotSent)
        qCWarning(lcDevice) << "module memory read not sent:" << command.trimmed();
}

bool DeviceSession::memoryReadHoldsCaptures() const
{
    return !waitingMemoryRead.isEmpty() || ReceiveQueue::rawTransferMode != 0;
}

DeviceSession::MemoryRequest DeviceSession::readModuleMemory()
{
    return requestMemoryRead(DeviceCommandSet::encodeRMMEM());
}

DeviceSession::MemoryRequest DeviceSession::readModuleMemoryBlock(quint32 address, quint32 byteCount)
{
    return requestMemoryRead(DeviceCommandSet::encodeRMMEMB(address, byteCount));
}

DeviceSession::MemoryRequest DeviceSession::startModuleMemoryWrite()
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    if (!awaitSynchronised())
        return MemoryRequest::NotSent;
    memoryRequestSent = write(DeviceCommandSet::encodeWMMEM());
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

DeviceSession::MemoryRequest DeviceSession::writeModuleMemoryPacket(const char *bytes, int count)
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    memoryRequestSent = count > 0 && write(QByteArray(bytes, count));
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

void DeviceSession::endModuleMemoryRead()
{
    waitingMemoryRead.clear();
    if (std::exchange(ReceiveQueue::rawTransferMode, 0) != 0) {
        qCWarning(lcDevice) << "module memory read given up before its end frame: the link waits for a TEST's answer";
        raiseBarrier();
    }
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
    if (link_.capturesRemaining > 0 || !boardTurns.isIdle(nowMs()))
        return ImageStart::CapturesOwed;
    // After a failed capture its answer may still come: not as image rows.
    if (!awaitSynchronised())
        return ImageStart::LinkNotInStep;
    link_.capturesRemaining = lines;
    link_.imageMode = true;
    link_.imageLine = 0;
    image.fill('\0');
    link_.deviceState = int(ConnectionState::Busy);
    dropInputBeforeRequest();
    if (write(block ? DeviceCommandSet::encodeLINA() : DeviceCommandSet::encodeIMAG()))
        return ImageStart::Started;
    return ImageStart::NotSent;
}
