#include "ModuleMemoryTransfer.h"

#include "EepromImage.h"
#include "ModuleMemoryPacket.h"

#include <QDebug>

#include <cstring>
#include <utility>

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
    : QObject(parent), image(image), link(link)
{
    qRegisterMetaType<PendingRead>();
    readTimer.setSingleShot(true);
    readTimer.setInterval(defaultReadTimeoutMs);
    connect(&readTimer, &QTimer::timeout, this, &ModuleMemoryTransfer::giveUpRead);
    // Precise, and restarted after each packet: the module needs the whole pause.
    packetTimer.setSingleShot(true);
    packetTimer.setTimerType(Qt::PreciseTimer);
    connect(&packetTimer, &QTimer::timeout, this, [this] { std::exchange(afterPause, {})(); });
    pace = [this](int ms, std::function<void()> next) {
        afterPause = std::move(next);
        packetTimer.start(ms);
    };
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
    if (write) {
        emit message(tr("A write operation is already in progress. Please wait."));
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
    readBytes = 0;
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
    if (pending == PendingRead::None && !write)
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
    readBytes = 0;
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
        readBytes += packet->data.size();
        const BlockRead block = blockReadOf(pending);
        emit transferProgress(readBytes, block.length ? qint64(block.length) : qint64(EepromMap::imageSize));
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
    // A read or write still running starts the next one when it ends.
    if (queue.isEmpty() || pending != PendingRead::None || write)
        return;
    const PendingRead kind = queue.takeFirst();
    if (blockReadOf(kind).length == 0)
        return;
    startBlockRead(kind);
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
    if (write) {
        emit message(tr("A write operation is already in progress. Please wait."));
        return false;
    }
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
    write = Write{binary, plan.firstBlock, plan.firstBlock + plan.blockCount, plan.firstBlock, {}, false, false};
    sendNextPacket();
    return true;
}

// One packet per call: the data packets in order until one is refused, then
// the end packet, which returns the board to commands even after a failure.
void ModuleMemoryTransfer::sendNextPacket()
{
    if (!write)
        return;
    if (write->endSent) {
        finishWrite();
        return;
    }
    if (!write->failedAddress && write->next < write->end) {
        const uint32_t address = write->next * blockSize;
        if (sendPacket(ModuleMemoryPacket::Data, address, write->image.mid(int(address), blockSize))) {
            ++write->next;
            emit transferProgress(qint64(write->next - write->first) * blockSize,
                                  qint64(write->end - write->first) * blockSize);
        } else {
            write->failedAddress = address;
        }
    } else {
        write->ended = sendPacket(ModuleMemoryPacket::End, 0);
        write->endSent = true;
    }
    const auto next = [this] { sendNextPacket(); };
    if (pace)
        pace(packetPauseMs, next);
    else
        next();
}

void ModuleMemoryTransfer::finishWrite()
{
    const Write done = *std::exchange(write, std::nullopt);
    if (done.failedAddress)
        emit message(
            tr("The module memory write failed at address 0x%1.").arg(*done.failedAddress, 4, 16, QLatin1Char('0')));
    else if (!done.ended)
        emit message(tr("The module memory write could not be ended."));
    const bool written = !done.failedAddress && done.ended;
    emit writeFinished(written);
    processNextRequest();
}

bool ModuleMemoryTransfer::sendPacket(uint8_t type, uint32_t address, const QByteArray &data)
{
    const QByteArray packet = ModuleMemoryPacket::encode(type, address, data);
    return !packet.isEmpty() && link.writePacket(packet);
}
