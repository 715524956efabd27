#include "DeviceSession.h"

#include "DeviceCommandSet.h"
#include "ReceiveQueue.h"

#include <QDebug>

// Module memory traffic shares the receive queue with the captures, so it
// waits until no capture runs; the editor learns of a refusal through
// lastMemoryRequestSent().

namespace
{

bool captureRunning(bool liveFeed, int capturesRemaining)
{
    return liveFeed || capturesRemaining >= 1;
}

} // namespace

DeviceSession::MemoryRequest DeviceSession::readModuleMemory()
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    // The board's frames follow the command at once.
    ReceiveQueue::rawTransferMode = 1;
    memoryRequestSent = DeviceCommandSet::sendRMMEM();
    if (!memoryRequestSent)
        ReceiveQueue::rawTransferMode = 0;
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

DeviceSession::MemoryRequest DeviceSession::readModuleMemoryBlock(quint32 address, quint32 byteCount)
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
    ReceiveQueue::rawTransferMode = 1;
    memoryRequestSent = DeviceCommandSet::sendRMMEMB(address, byteCount);
    if (!memoryRequestSent)
        ReceiveQueue::rawTransferMode = 0;
    return memoryRequestSent ? MemoryRequest::Sent : MemoryRequest::NotSent;
}

DeviceSession::MemoryRequest DeviceSession::startModuleMemoryWrite()
{
    memoryRequestSent = false;
    if (captureRunning(form().liveFeed, link_.capturesRemaining))
        return MemoryRequest::RefusedDuringCapture;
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
    ReceiveQueue::rawTransferMode = 0;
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
