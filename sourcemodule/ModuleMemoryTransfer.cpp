/*
 * Runs module memory reads and writes over a link, one at a time, against an image and a record of
 * its known bytes, both owned by the caller. A read starts with a request on the link and fills
 * the image from data packets. It ends at an end packet or when the read timer fires, and then the
 * next queued block read starts. A write is planned by writePackets and sent one packet per pause
 * by sendNextPacket, ending with an end packet and finishWrite.
 */
#include "ModuleMemoryTransfer.h"

#include "EepromImage.h"
#include "ModuleMemoryPacket.h"

#include <QDebug>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

// Gives the address and length each block kind reads; any other kind gets length 0, which the
// block-read paths skip.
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

namespace
{

// The bytes that say whether what follows them is complete.
struct ValidityFlag {
    uint32_t address;
    bool covered; // whether the plan's write needs it marked
};

} // namespace

// Produces packets for the known bytes of the plan's blocks, in send order: each covered validity
// flag set to 0, then the data runs with flag bytes zeroed, then the flags with their final
// values. So the descriptor flag is cleared first and restored last, and a write cut in between
// leaves it cleared. The result is empty when the descriptor byte is unknown, the range is empty
// or the image is short.
QVector<WritePacket> writePackets(const QByteArray &image, const KnownBytes &known, BlockPlan plan,
                                  CutWrite cutWrite)
{
    constexpr int block = ModuleMemoryTransfer::blockSize;
    // The plan's byte range, capped at the image size; for example, firstBlock 1 and blockCount 2
    // cover bytes blockSize up to 3*blockSize.
    const int from = int(plan.firstBlock) * block;
    const int to = std::min<int>(int(plan.firstBlock + plan.blockCount) * block, int(image.size()));
    if (!known.isKnown(EepromMap::descriptorAddress) || to <= from || image.size() < EepromMap::imageSize)
        return {};
    // A write that finishes a cut one makes the memory whole again, its
    // reference records included, whatever part it writes: the cut cleared
    // their flag, it did not empty the area.
    const bool finishesCut = writeWasCut(image) && cutWrite == CutWrite::Finish;
    // Needs the reference count and flag bytes known. With it, or with the flag inside the range
    // and known, the reference flag is covered; the descriptor flag always is.
    const bool referencesCut =
        finishesCut && known.allKnown(EepromMap::referenceCountAddress, 2) && referenceAreaWasCut(image);
    // Descriptor last: the reference area's flag is put back before it.
    const ValidityFlag flags[] = {
        {EepromMap::referenceFlagAddress,
         referencesCut || (from <= EepromMap::referenceFlagAddress && EepromMap::referenceFlagAddress < to &&
                           known.isKnown(EepromMap::referenceFlagAddress))},
        {EepromMap::descriptorAddress, true},
    };
    // Only covered flags count, so an uncovered reference flag inside the range goes out as plain
    // data.
    const auto isFlag = [&flags](int address) {
        for (const ValidityFlag &flag : flags) {
            if (flag.covered && int(flag.address) == address)
                return true;
        }
        return false;
    };

    QVector<WritePacket> data;
    for (const KnownBytes::Run &run : known.knownRuns(from, to, block)) {
        // A run that is only a flag goes out with the flags.
        if (run.length == 1 && isFlag(run.address))
            continue;
        // Covered flag bytes inside a run go out as 0 here; their real value follows in the final
        // flag packets.
        QByteArray bytes = image.mid(run.address, run.length);
        for (int i = 0; i < run.length; ++i) {
            if (isFlag(run.address + i))
                bytes[i] = 0;
        }
        data.append({uint32_t(run.address), bytes});
    }
    if (data.isEmpty())
        return {};

    QVector<WritePacket> packets;
    // Reverse order clears the descriptor flag before the reference flag; the forward loop below
    // restores the reference flag before the descriptor.
    for (auto it = std::rbegin(flags); it != std::rend(flags); ++it) {
        if (it->covered)
            packets.append({it->address, QByteArray(1, '\0')});
    }
    packets += data;
    for (const ValidityFlag &flag : flags) {
        if (!flag.covered)
            continue;
        QByteArray value = image.mid(int(flag.address), 1);
        // When finishing a cut, the descriptor flag, and the reference flag if its area was cut,
        // is sent as 1 instead of the image's byte.
        if ((flag.address == EepromMap::descriptorAddress && finishesCut) ||
            (flag.address == EepromMap::referenceFlagAddress && referencesCut))
            value[0] = 1;
        packets.append({flag.address, value});
    }
    return packets;
}

ModuleMemoryTransfer::ModuleMemoryTransfer(QByteArray &image, KnownBytes &known, ModuleMemoryLink &link,
                                           QObject *parent)
    : QObject(parent), image(image), known(known), link(link)
{
    qRegisterMetaType<PendingRead>();
    readTimer.setSingleShot(true);
    readTimer.setInterval(defaultReadTimeoutMs);
    connect(&readTimer, &QTimer::timeout, this, &ModuleMemoryTransfer::giveUpRead);
    // Precise, and restarted after each packet: the module needs the whole pause.
    packetTimer.setSingleShot(true);
    packetTimer.setTimerType(Qt::PreciseTimer);
    // afterPause is emptied before it is called, so the callback may store the next one.
    connect(&packetTimer, &QTimer::timeout, this, [this] { std::exchange(afterPause, {})(); });
    // The default pacer keeps the continuation and runs it when the single-shot timer fires.
    // setPacer can replace it, and an empty pacer makes sendNextPacket continue at once.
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
    return startRead(PendingRead::WholeModule);
}

bool ModuleMemoryTransfer::readUnknownBytes()
{
    return startRead(PendingRead::UnknownBytes);
}

bool ModuleMemoryTransfer::startRead(PendingRead kind)
{
    if (pending != PendingRead::None) {
        emit message(tr("A read operation is already in progress. Please wait."));
        return false;
    }
    if (write) {
        emit message(tr("A write operation is already in progress. Please wait."));
        return false;
    }
    // An image of another size is resized: a 100-byte image keeps its 100 bytes and the rest
    // becomes 0xFF, while a longer one is cut to imageSize.
    if (image.size() != EepromMap::imageSize) {
        // Bytes the image did not hold read as erased memory.
        const int held = int(image.size());
        image.resize(EepromMap::imageSize);
        if (held < EepromMap::imageSize)
            std::memset(image.data() + held, 0xFF, size_t(EepromMap::imageSize - held));
    }
    // The read is marked pending and its timer started before the request; a refusal undoes both,
    // with no message when the link already told the user.
    beginRead(kind);
    if (!link.requestModuleRead()) {
        pending = PendingRead::None;
        readTimer.stop();
        if (!link.refusalShown())
            emit message(tr("Unable to request the module memory read."));
        return false;
    }
    emit message(tr("Reading module memory. This might take a few seconds..."));
    return true;
}

void ModuleMemoryTransfer::requestBlockRead(PendingRead kind)
{
    // Starts at once only when no read or write runs; otherwise the kind waits in the queue until
    // processNextRequest.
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
    beginRead(kind);
    if (!link.requestModuleBlockRead(block.address, block.length)) {
        // The reads waiting behind it would meet the same refusal.
        pending = PendingRead::None;
        readTimer.stop();
        queue.clear();
        if (!link.refusalShown())
            emit message(tr("Unable to request the module memory read."));
    }
}

void ModuleMemoryTransfer::beginRead(PendingRead kind)
{
    // Resets the per-read duplicate record and fault state; the timer also counts the silence
    // before the first packet.
    pending = kind;
    readBytes = 0;
    receivedBytes.clear();
    readFaulty = false;
    readTimer.start();
}

// A running write is left alone; only reads, running and queued, are dropped.
void ModuleMemoryTransfer::abandonReads()
{
    readTimer.stop();
    pending = PendingRead::None;
    queue.clear();
}

void ModuleMemoryTransfer::onRawXferPktAvailable(const uint8_t *buf, uint32_t len)
{
    // Packets are ignored when no read is pending, when shorter than a header, or when of any type
    // other than data or end.
    if (pending == PendingRead::None)
        return;
    const std::optional<ModuleMemoryPacket::Received> packet = ModuleMemoryPacket::parseReceived(buf, len);
    if (!packet)
        return;
    if (packet->type == ModuleMemoryPacket::Data) {
        // Every data packet restarts the timeout, even one dropped after a fault, so a read times
        // out only after a silence.
        readTimer.start();
        // Once a byte has come twice, the rest of the read's data is dropped and the end packet
        // reports readFailed.
        if (readFaulty || !takeOnce(*packet))
            return;
        storeReceived(*packet);
        readBytes += packet->data.size();
        const BlockRead block = blockReadOf(pending);
        // Progress counts stored bytes against the block's length, or against the whole image for
        // reads with no block.
        emit transferProgress(readBytes, block.length ? qint64(block.length) : qint64(EepromMap::imageSize));
    } else if (packet->type == ModuleMemoryPacket::End) {
        readTimer.stop();
        eepromClearSourceCache();
        const PendingRead kind = pending;
        // pending is cleared before the signals so handlers can start another read, and the fault
        // flag is reset for the next one.
        pending = PendingRead::None;
        if (std::exchange(readFaulty, false))
            emit readFailed(kind);
        else
            emit readFinished(kind);
        processNextRequest();
    }
}

bool ModuleMemoryTransfer::takeOnce(const ModuleMemoryPacket::Received &packet)
{
    // A packet outside the duplicate record passes unrecorded; storeReceived then checks it
    // against the image.
    if (!ModuleMemoryPacket::fitsImage(packet, receivedBytes.size()))
        return true;
    const int from = int(packet.address);
    for (int i = 0; i < packet.data.size(); ++i) {
        if (receivedBytes.isKnown(from + i)) {
            // Which of two versions of a byte the module holds cannot be told.
            readFaulty = true;
            emit message(tr("The module memory read failed: the board sent the byte at address 0x%1 twice.")
                             .arg(from + i, 4, 16, QLatin1Char('0')));
            return false;
        }
    }
    // Bytes are recorded only when none of them came before, so a rejected packet marks nothing.
    receivedBytes.mark(from, int(packet.data.size()));
    return true;
}

void ModuleMemoryTransfer::storeReceived(const ModuleMemoryPacket::Received &packet)
{
    if (!ModuleMemoryPacket::fitsImage(packet, image.size()))
        return;
    // Whole and block reads overwrite the image and mark the bytes known; an UnknownBytes read
    // fills only bytes not yet known.
    if (pending != PendingRead::UnknownBytes) {
        if (ModuleMemoryPacket::storeData(image, packet))
            known.mark(int(packet.address), int(packet.data.size()));
        return;
    }
    // Only where nothing is known yet: an edit not yet written stays.
    const int from = int(packet.address);
    for (int i = 0; i < packet.data.size(); ++i) {
        if (!known.isKnown(from + i)) {
            image[from + i] = packet.data.at(i);
            known.mark(from + i, 1);
        }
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
    // Signals after clearing pending, so a handler may start a new read, and then the queue
    // continues.
    pending = PendingRead::None;
    emit message(tr("The module memory read timed out: the board did not complete the transfer."));
    emit readTimedOut(kind);
    processNextRequest();
}

bool ModuleMemoryTransfer::writeBinaryToModule(const QByteArray &binary, const KnownBytes &knownBytes, BlockPlan plan,
                                               CutWrite cutWrite)
{
    if (write) {
        emit message(tr("A write operation is already in progress. Please wait."));
        return false;
    }
    if (binary.isEmpty()) {
        emit message(tr("Error while checkign binary data : empty binary"));
        return false;
    }
    // Computed in 64 bits so a large plan cannot wrap; for example, firstBlock 2 and blockCount 3
    // need 5*blockSize bytes.
    const quint64 required = (quint64(plan.firstBlock) + plan.blockCount) * blockSize;
    if (quint64(binary.size()) < required) {
        qDebug() << "Error in "
                 << "ModSmartSource::writeBinaryToModule"
                 << " : binary size " << binary.size() << "smaller than required [" << plan.firstBlock * blockSize
                 << "," << plan.blockCount * blockSize << "]";
        return false;
    }
    if (!knownBytes.isKnown(EepromMap::descriptorAddress)) {
        emit message(tr("The module memory has not been read: read it before writing it."));
        return false;
    }
    Write planned;
    planned.packets = writePackets(binary, knownBytes, plan, cutWrite);
    if (planned.packets.isEmpty()) {
        emit message(tr("Nothing of that part of the module memory was read or edited: nothing was written."));
        return false;
    }
    for (const WritePacket &packet : qAsConst(planned.packets))
        planned.bytesTotal += packet.data.size();
    // The flags go out last; where they differ from the image, a cut write is being finished.
    for (const uint32_t flag : {uint32_t(EepromMap::referenceFlagAddress), uint32_t(EepromMap::descriptorAddress)}) {
        // The last packet to each flag address holds its final value. Where it differs from the
        // image, finishWrite copies it into the image once the write is done.
        const auto last = std::find_if(planned.packets.crbegin(), planned.packets.crend(),
                                       [flag](const WritePacket &p) { return p.address == flag; });
        if (last != planned.packets.crend() && last->data.size() == 1 && last->data.at(0) != binary.at(int(flag)))
            planned.flagsSet.append({int(flag), binary.at(int(flag)), last->data.at(0)});
    }
    // On refusal none of the planned write is kept, so another write may start.
    if (!link.requestModuleWrite()) {
        if (!link.refusalShown())
            emit message(tr("Unable to start the module memory write."));
        return false;
    }
    write = std::move(planned);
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
    // A refused data packet is recorded and not retried; the next call sends the end packet
    // instead.
    if (!write->failedAddress && write->next < write->packets.size()) {
        const WritePacket &packet = write->packets.at(write->next);
        if (sendPacket(ModuleMemoryPacket::Data, packet.address, packet.data)) {
            ++write->next;
            write->bytesSent += packet.data.size();
            emit transferProgress(write->bytesSent, write->bytesTotal);
        } else {
            write->failedAddress = packet.address;
        }
    } else {
        write->ended = sendPacket(ModuleMemoryPacket::End, 0);
        write->endSent = true;
    }
    // Each step, including the end packet and the finishing call, waits for the pace, so three
    // data packets take four pauses before finishWrite. Without a pacer the steps recurse at once.
    const auto next = [this] { sendNextPacket(); };
    if (pace)
        pace(packetPauseMs, next);
    else
        next();
}

void ModuleMemoryTransfer::finishWrite()
{
    // write is emptied before any signal, so handlers may start another write or read.
    const Write done = *std::exchange(write, std::nullopt);
    if (done.failedAddress && !link.refusalShown())
        emit message(
            tr("The module memory write failed at address 0x%1.").arg(*done.failedAddress, 4, 16, QLatin1Char('0')));
    else if (!done.failedAddress && !done.ended)
        emit message(tr("The module memory write could not be ended."));
    const bool written = !done.failedAddress && done.ended;
    bool mended = false;
    for (const FlagSet &flag : done.flagsSet) {
        // Unless an edit changed it meanwhile.
        if (written && image.size() > flag.address && image.at(flag.address) == flag.held) {
            image[flag.address] = flag.sent;
            mended = true;
        }
    }
    if (mended) {
        eepromClearSourceCache();
        emit cutWriteMended();
    }
    emit writeFinished(written, done.bytesSent);
    processNextRequest();
}

bool ModuleMemoryTransfer::sendPacket(uint8_t type, uint32_t address, const QByteArray &data)
{
    // A payload too large for the length field gives an empty packet and counts as refused.
    const QByteArray packet = ModuleMemoryPacket::encode(type, address, data);
    return !packet.isEmpty() && link.writePacket(packet);
}
