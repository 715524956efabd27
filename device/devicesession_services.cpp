#include "DeviceSession.h"

#include "ComPort.h"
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
    if (link_.captureInFlight || link_.imageMode || !synchroniseLink()) {
        waitingMemoryRead = command;
        memoryRequestSent = true;
        paceTimers();
        return MemoryRequest::Waiting;
    }
    waitingMemoryRead.clear();
    // The board's frames follow the command at once.
    ReceiveQueue::rawTransferMode = 1;
    memoryRequestSent = ComPort::writeAll(command);
    if (!memoryRequestSent)
        ReceiveQueue::rawTransferMode = 0;
    paceTimers();
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

// Called after each read of the link: the capture that held the read may
// just have completed.
void DeviceSession::sendWaitingMemoryRead()
{
    if (waitingMemoryRead.isEmpty() || link_.captureInFlight || link_.imageMode || !synchroniseLink())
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
    memoryRequestSent = DeviceCommandSet::sendWMMEM();
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

DeviceSession::MemoryRequest DeviceSession::writeModuleMemoryPacket(const char *bytes, int count)
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    memoryRequestSent = count > 0 && DeviceCommandSet::sendRawPacket(bytes, count);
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

bool DeviceSession::requestDeviceValue(quint32 key)
{
    return key == 1 && DeviceCommandSet::sendGBTP();
}

bool DeviceSession::writeDeviceValue(quint32 key, qint32 value)
{
    switch (key) {
    case 2:
        return DeviceCommandSet::sendSNBR(value);
    case 3:
        return DeviceCommandSet::sendSSTR(value);
    default:
        return false;
    }
}
