// Drives the module memory transfer as the editor does, with arbitrary board
// answers: each read kind in turn, packets of any type, length and address
// (the whole 32-bit range), in any order, then the write of what is known.
//
// Input: one byte that chooses which bytes are known before the first read,
// then a stream of steps. A step starts with a byte:
//   0x00 to 0x05  starts a read of that kind (0 none, 1 whole module,
//                 2 descriptor, 3 sources, 4 reference material, 5 the bytes
//                 not known); the next byte says how the read starts (even:
//                 queued behind the pending one, odd: the pending read is
//                 given up first, as when the board goes away)
//   0x06          two bytes, big-endian, give the size of the packet that
//                 follows; the board may lie in its own length field
//   0x07          a packet of seven header bytes whose length field gives its
//                 size (data follow as far as the input holds)
//   other         an end packet
// Whatever the board sends, the image stays 64 KiB, a byte known before a
// read of the unknown bytes keeps its value, and a write sends only known
// bytes (and the two validity flags).
#include "EepromImage.h"
#include "KnownBytes.h"
#include "ModuleMemoryTransfer.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

class RecordingLink : public ModuleMemoryLink
{
public:
    bool requestModuleRead() override { return true; }
    bool requestModuleBlockRead(uint32_t, uint32_t) override { return true; }
    bool requestModuleWrite() override { return true; }
    bool writePacket(const QByteArray &packet) override
    {
        require(packet.size() >= 7);
        sent << packet;
        return true;
    }
    QList<QByteArray> sent;
};

void startRead(ModuleMemoryTransfer &transfer, uint8_t kind, uint8_t how)
{
    if (how & 1)
        transfer.abandonReads();
    switch (PendingRead(kind)) {
    case PendingRead::WholeModule:
        transfer.readModule();
        break;
    case PendingRead::UnknownBytes:
        transfer.readUnknownBytes();
        break;
    default:
        transfer.requestBlockRead(PendingRead(kind));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessage);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray image(EepromMap::imageSize, char(0xFF));
    KnownBytes known;
    // Known beforehand: every (seed)th run of 256 bytes, as edits and block
    // reads leave it; the descriptor always, so that a write can start.
    const int seed = data[0] % 8;
    static const QByteArray marks = [] {
        QByteArray bytes(256, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        return bytes;
    }();
    for (int at = 0; seed > 0 && at < EepromMap::imageSize; at += 256 * seed) {
        known.mark(at, 256);
        image.replace(at, 256, marks);
    }
    known.mark(0, 256);
    RecordingLink link;
    ModuleMemoryTransfer transfer(image, known, link);
    transfer.setPacer({});

    // A read of the unknown bytes leaves every byte known before it as it was.
    QByteArray knownBefore;
    QVector<KnownBytes::Run> knownRuns;
    const auto checkUnknownRead = [&] {
        for (const KnownBytes::Run &run : qAsConst(knownRuns))
            require(std::memcmp(image.constData() + run.address, knownBefore.constData() + run.address,
                                size_t(run.length)) == 0);
    };
    size_t at = 1;
    while (at < size) {
        const bool readingUnknown = transfer.pendingRead() == PendingRead::UnknownBytes;
        const uint8_t step = data[at++];
        if (step <= 5) {
            const uint8_t how = at < size ? data[at++] : 0;
            if (readingUnknown)
                checkUnknownRead();
            startRead(transfer, step, how);
            if (transfer.pendingRead() == PendingRead::UnknownBytes) {
                knownBefore = image;
                knownRuns = known.knownRuns(0, EepromMap::imageSize, EepromMap::imageSize);
            }
            continue;
        }
        size_t packetSize = 0;
        if (step == 6) {
            if (at + 2 > size)
                break;
            packetSize = size_t(data[at] << 8 | data[at + 1]);
            at += 2;
        } else if (step == 7) {
            packetSize = at + 3 <= size ? 7 + size_t(data[at + 1] << 8 | data[at + 2]) : 7;
        } else {
            static const uint8_t end[7] = {2, 0, 0, 0, 0, 0, 0};
            transfer.onRawXferPktAvailable(end, sizeof end);
            if (readingUnknown)
                checkUnknownRead();
            continue;
        }
        const size_t n = std::min(packetSize, size - at);
        // A copy of exactly the packet's bytes, so a read past it is caught.
        const QByteArray packet(reinterpret_cast<const char *>(data + at), int(n));
        transfer.onRawXferPktAvailable(reinterpret_cast<const uint8_t *>(packet.constData()), uint32_t(n));
        at += n;
        require(image.size() == EepromMap::imageSize);
    }
    if (transfer.pendingRead() == PendingRead::UnknownBytes)
        checkUnknownRead();

    transfer.abandonReads();
    link.sent.clear();
    if (transfer.writeBinaryToModule(image, known, BlockPlans::wholeModule)) {
        for (const QByteArray &packet : qAsConst(link.sent)) {
            if (packet.at(0) != 1)
                continue;
            const uint32_t address = uint8_t(packet[3]) | uint8_t(packet[4]) << 8 | uint8_t(packet[5]) << 16 |
                                     uint32_t(uint8_t(packet[6])) << 24;
            const int length = int(packet.size()) - 7;
            const bool flag =
                length == 1 && (address == EepromMap::descriptorAddress || address == EepromMap::referenceFlagAddress);
            require(flag || known.allKnown(int(address), length));
        }
    }
    return 0;
}
