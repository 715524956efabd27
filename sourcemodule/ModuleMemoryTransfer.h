#pragma once

#include "EepromImage.h"
#include "KnownBytes.h"
#include "ModuleMemoryPacket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

// The board side of a module memory transfer. Each call returns false when
// the request or the bytes did not go out (refused while a capture runs, or
// the link failed).
class ModuleMemoryLink
{
public:
    virtual ~ModuleMemoryLink() = default;
    // Switches the receive queue to raw-transfer mode and asks for the whole memory.
    virtual bool requestModuleRead() = 0;
    // The same for `length` bytes from `address` on.
    virtual bool requestModuleBlockRead(uint32_t address, uint32_t length) = 0;
    // Announces that memory packets follow.
    virtual bool requestModuleWrite() = 0;
    // Sends the packet's bytes unchanged.
    virtual bool writePacket(const QByteArray &packet) = 0;
    // After a refusal: whether the other end has already told the user why,
    // so the transfer does not say it a second time.
    virtual bool refusalShown() const { return false; }
};

// The read in progress. UnknownBytes reads the whole memory into the bytes
// of the image that are not known yet, leaving those known (edits) as they are.
enum class PendingRead : int {
    None = 0,
    WholeModule = 1,
    Descriptor = 2,
    Sources = 3,
    ReferenceMaterial = 4,
    UnknownBytes = 5
};

// What a block read asks the board for.
struct BlockRead {
    uint32_t address = 0;
    uint32_t length = 0;
};
// Descriptor 0/256, sources 256/16384 (records 0 to 7 whole), reference
// material 32768/8192 (record 0 up to value 2042); {0, 0} for other kinds.
BlockRead blockReadOf(PendingRead kind);

// Which 128-byte blocks of the image a write sends.
struct BlockPlan {
    uint32_t firstBlock = 0;
    uint32_t blockCount = 0;
};
namespace BlockPlans
{
constexpr BlockPlan wholeModule{0, 512};    // 0x0000 to 0xFFFF
constexpr BlockPlan descriptor{0, 2};       // 0x0000 to 0x00FF
constexpr BlockPlan sources{2, 128};        // 0x0100 to 0x40FF: records 0 to 7
constexpr BlockPlan referenceArea{256, 64}; // 0x8000 to 0x9FFF
} // namespace BlockPlans

// Whether a write of a memory whose last write was cut finishes that one
// (marks it valid again), or leaves it marked unfinished: the reference
// records the cut left may mix old and new values and are not known whole.
enum class CutWrite { Finish, LeaveUnfinished };

// One data packet of a write.
struct WritePacket {
    uint32_t address = 0;
    QByteArray data;
    bool operator==(const WritePacket &o) const { return address == o.address && data == o.data; }
};

// The data packets that write the plan's blocks of an image: its known runs
// alone, at most one packet per 128-byte page, so no byte the program did not
// read or set reaches the module. The write is marked unfinished first and
// finished last: the descriptor's validity flag at 0x0000 (and the reference
// area's flag at 0x8001 when the plan covers it) goes out as 0 in a packet of
// its own before anything else, stays 0 in the data packets and is put back
// to the image's value after everything else, the descriptor last (set to 1
// when the image is a memory whose last write was cut, see writeWasCut, and
// the reference area's to 1 when that cut left its records behind, see
// referenceAreaWasCut, whether or not the plan covers it; with
// LeaveUnfinished both keep the image's values). A write cut anywhere thus
// reads as not valid.
// Empty when the plan holds no known byte besides the flags, or the
// descriptor's flag is not known.
QVector<WritePacket> writePackets(const QByteArray &image, const KnownBytes &known, BlockPlan plan,
                                  CutWrite cutWrite = CutWrite::Finish);

// Reads the module memory into the editor's image and writes images back.
// One read at a time: block reads wait in a queue behind the pending one and
// start, one by one, as each end packet arrives. A read that sees no packet
// for readTimeoutMs is given up, so a refused or lost read never blocks the
// ones after it. A write sends one packet per pause from the event loop, so
// the window stays live; one write at a time, and block reads asked for
// meanwhile wait for its end. GUI thread only.
class ModuleMemoryTransfer : public QObject
{
    Q_OBJECT

public:
    // Runs `next` once the given time has passed after a packet was sent;
    // the default lets the event loop run meanwhile (a single-shot timer).
    using Pacer = std::function<void(int milliseconds, std::function<void()> next)>;
    static constexpr int blockSize = 128;
    static constexpr int packetPauseMs = 20;
    static constexpr int defaultReadTimeoutMs = 15000;

    // image: filled by reads, whose bytes become known (not owned); link: not
    // owned. All outlive this.
    ModuleMemoryTransfer(QByteArray &image, KnownBytes &known, ModuleMemoryLink &link, QObject *parent = nullptr);
    ~ModuleMemoryTransfer() override;

    // Replaces the pause after each packet; an empty one sends the next at once.
    void setPacer(Pacer pacer);
    void setReadTimeout(int milliseconds);

    PendingRead pendingRead() const { return pending; }
    bool writing() const { return write.has_value(); }
    QList<PendingRead> queuedReads() const { return queue; }

    // Sizes the image to 64 KiB and reads it whole; refused while a read is
    // pending or a write runs.
    bool readModule();
    // Reads the whole memory into the bytes not known yet (kind UnknownBytes);
    // refused like readModule. The image must be 64 KiB.
    bool readUnknownBytes();
    // Starts the block read of a kind (2, 3 or 4), or queues it behind the
    // pending read or the running write.
    void requestBlockRead(PendingRead kind);
    void requestModuleDescriptor() { requestBlockRead(PendingRead::Descriptor); }
    void requestModuleSources() { requestBlockRead(PendingRead::Sources); }
    void requestModuleReferences() { requestBlockRead(PendingRead::ReferenceMaterial); }

    // The board went away: the read in progress and those waiting behind it
    // belong to it. Drops them without a message; a late end packet is
    // ignored and the next connection's reads start at once.
    void abandonReads();

    // One received packet (address bytes most significant first); the bytes
    // are read during the call only. Ignored unless a read is pending. A data
    // packet holding a byte the read already received is a fault of the
    // transfer: it is not stored, the read's later data packets are ignored
    // and its end packet ends it with readFailed, not readFinished.
    void onRawXferPktAvailable(const uint8_t *buf, uint32_t len);

    // Starts the write of a copy of the image: the write start, the packets
    // of writePackets for the known bytes of the plan and the end packet,
    // each followed by the pause. False, with a message, when the image is
    // empty, nothing of the plan is known, a write already runs or the start
    // was refused (no message when the link has told the user why); the
    // outcome of a started write comes with writeFinished.
    bool writeBinaryToModule(const QByteArray &image, const KnownBytes &known, BlockPlan plan,
                             CutWrite cutWrite = CutWrite::Finish);

Q_SIGNALS:
    // The end packet of a read arrived: the image holds what the board sent
    // and the source cache is empty. The next queued read starts after this.
    void readFinished(PendingRead kind);
    // A read got no packet in time and was given up; the receive queue may
    // still be in raw-transfer mode.
    void readTimedOut(PendingRead kind);
    // The end packet of a read whose transfer was faulty arrived (the user
    // is told why); the bytes stored before the fault stay.
    void readFailed(PendingRead kind);
    // Data bytes sent or received so far by the running write or read.
    void transferProgress(qint64 bytesDone, qint64 bytesTotal);
    // The end packet of a started write went out and its pause is over;
    // false when a packet was refused (with a message). bytesSent counts the
    // data bytes of the packets that went out.
    void writeFinished(bool written, qint64 bytesSent);
    // A write that finished a cut one set validity flags the image still
    // showed clear; the image now shows them set, as the module holds them.
    // Comes before writeFinished.
    void cutWriteMended();
    // A text for the user's popup.
    void message(const QString &text);

private:
    void startBlockRead(PendingRead kind);
    void processNextRequest();
    void giveUpRead();
    bool sendPacket(uint8_t type, uint32_t address, const QByteArray &data = {});
    void sendNextPacket();
    void finishWrite();

    bool startRead(PendingRead kind);
    void beginRead(PendingRead kind);
    // False, with the user told, when the packet repeats bytes already received.
    bool takeOnce(const ModuleMemoryPacket::Received &packet);
    void storeReceived(const ModuleMemoryPacket::Received &packet);

    // The write under way: the packets still to send and what went wrong.
    // A flag the write sets to another value than the image it wrote held.
    struct FlagSet {
        int address = 0;
        char held = 0;
        char sent = 0;
    };
    struct Write {
        QVector<WritePacket> packets;
        QVector<FlagSet> flagsSet;
        int next = 0;
        qint64 bytesSent = 0;
        qint64 bytesTotal = 0;
        std::optional<uint32_t> failedAddress;
        bool endSent = false;
        bool ended = false;
    };

    QByteArray &image;
    KnownBytes &known;
    ModuleMemoryLink &link;
    Pacer pace;
    QTimer readTimer;
    QTimer packetTimer;
    std::function<void()> afterPause;
    std::optional<Write> write;
    qint64 readBytes = 0;
    // The bytes the pending read received, and whether its transfer was faulty.
    KnownBytes receivedBytes;
    bool readFaulty = false;
    PendingRead pending = PendingRead::None;
    QList<PendingRead> queue;
};

Q_DECLARE_METATYPE(PendingRead)
