#include "ModuleMemoryTransfer.h"

#include "EepromImage.h"
#include "ModuleMemoryPacket.h"

#include <QDebug>
#include <QThread>

#include <cstring>

BlockRead blockReadOf(PendingRead kind)
{
    switch (kind) {
    case PendingRead::Descriptor:
        return {0, 256};
    case PendingRead::Sources:
        return {256, 16384};
    case PendingRead::ReferenceMaterial:
        return {32768, 8192};
    default:
        return {};
    }
}

ModuleMemoryTransfer::ModuleMemoryTransfer(QByteArray &image, ModuleMemoryLink &link, QObject *parent)
    : QObject(parent), image(image), link(link), pace([](int ms) { QThread::msleep(ulong(ms)); })
{
    qRegisterMetaType<PendingRead>();
    readTimer.setSingleShot(true);
    readTimer.setInterval(defaultReadTimeoutMs);
    connect(&readTimer, &QTimer::timeout, this, &ModuleMemoryTransfer::giveUpRead);
}

ModuleMemoryTransfer::~ModuleMemoryTransfer() = default;

void ModuleMemoryTransfer::setPacer(Pacer pacer)
{
    pace = std::move(pacer);
}

void ModuleMemoryTransfer::setReadTimeout(int milliseconds)
{
    readTimer.setInterval(milliseconds);
}

bool ModuleMemoryTransfer::readModule()
{
    if (pending != PendingRead::None) {
        emit message(tr("A read operation is already in progress. Please wait."));
        return false;
    }
    if (image.size() != EepromMap::imageSize) {
        // Bytes the image did not hold read as erased memory.
        const int held = int(image.size());
        image.resize(EepromMap::imageSize);
        if (held < EepromMap::imageSize)
            std::memset(image.data() + held, 0xFF, size_t(EepromMap::imageSize - held));
    }
    pending = PendingRead::WholeModule;
    readTimer.start();
    if (!link.requestModuleRead()) {
        pending = PendingRead::None;
        readTimer.stop();
        emit message(tr("Unable to request the module memory read."));
        return false;
    }
    emit message(tr("Reading module memory. This might take a few seconds..."));
    return true;
}

void ModuleMemoryTransfer::requestBlockRead(PendingRead kind)
{
    if (pending == PendingRead::None)
        startBlockRead(kind);
    else
        queue.append(kind);
}

void ModuleMemoryTransfer::startBlockRead(PendingRead kind)
{
    const BlockRead block = blockReadOf(kind);
    if (block.length == 0)
        return;
    pending = kind;
    readTimer.start();
    if (!link.requestModuleBlockRead(block.address, block.length)) {
        // The reads waiting behind it would meet the same refusal.
        pending = PendingRead::None;
        readTimer.stop();
        queue.clear();
        emit message(tr("Unable to request the module memory read."));
    }
}

void ModuleMemoryTransfer::abandonReads()
{
    readTimer.stop();
    pending = PendingRead::None;
    queue.clear();
}

void ModuleMemoryTransfer::onRawXferPktAvailable(const uint8_t *buf, uint32_t len)
{
    if (pending == PendingRead::None)
        return;
    const std::optional<ModuleMemoryPacket::Received> packet = ModuleMemoryPacket::parseReceived(buf, len);
    if (!packet)
        return;
    if (packet->type == ModuleMemoryPacket::Data) {
        readTimer.start();
        ModuleMemoryPacket::storeData(image, *packet);
    } else if (packet->type == ModuleMemoryPacket::End) {
        readTimer.stop();
        eepromClearSourceCache();
        const PendingRead kind = pending;
        pending = PendingRead::None;
        emit readFinished(kind);
        processNextRequest();
    }
}

void ModuleMemoryTransfer::processNextRequest()
{
    if (queue.isEmpty())
        return;
    const PendingRead kind = queue.takeFirst();
    if (blockReadOf(kind).length == 0)
        return;
    if (pending == PendingRead::None)
        startBlockRead(kind);
    else
        queue.append(kind);
}

void ModuleMemoryTransfer::giveUpRead()
{
    if (pending == PendingRead::None)
        return;
    const PendingRead kind = pending;
    pending = PendingRead::None;
    emit message(tr("The module memory read timed out: the board did not complete the transfer."));
    emit readTimedOut(kind);
    processNextRequest();
}

bool ModuleMemoryTransfer::writeBinaryToModule(const QByteArray &binary, BlockPlan plan)
{
    if (binary.isEmpty()) {
        emit message(tr("Error while checkign binary data : empty binary"));
        return false;
    }
    const quint64 required = (quint64(plan.firstBlock) + plan.blockCount) * blockSize;
    if (quint64(binary.size()) < required) {
        qDebug() << "Error in "
                 << "ModSmartSource::writeBinaryToModule"
                 << " : binary size " << binary.size() << "smaller than required [" << plan.firstBlock * blockSize
                 << "," << plan.blockCount * blockSize << "]";
        return false;
    }
    if (!link.requestModuleWrite()) {
        emit message(tr("Unable to start the module memory write."));
        return false;
    }
    bool sent = true;
    uint32_t failedAddress = 0;
    for (uint32_t b = plan.firstBlock; b < plan.firstBlock + plan.blockCount; ++b) {
        const uint32_t address = b * blockSize;
        if (!sendPacket(ModuleMemoryPacket::Data, address, binary.mid(int(address), blockSize))) {
            sent = false;
            failedAddress = address;
            break;
        }
    }
    // Even after a failure: the end packet returns the board to commands.
    const bool ended = sendPacket(ModuleMemoryPacket::End, 0);
    if (!sent) {
        emit message(tr("The module memory write failed at address 0x%1.").arg(failedAddress, 4, 16, QLatin1Char('0')));
        return false;
    }
    if (!ended) {
        emit message(tr("The module memory write could not be ended."));
        return false;
    }
    return true;
}

bool ModuleMemoryTransfer::sendPacket(uint8_t type, uint32_t address, const QByteArray &data)
{
    const QByteArray packet = ModuleMemoryPacket::encode(type, address, data);
    const bool sent = !packet.isEmpty() && link.writePacket(packet);
    if (pace)
        pace(packetPauseMs);
    return sent;
}
