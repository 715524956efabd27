// The transfer of the module memory: packets byte for byte, received packets
// landing in the image, the read queue and its time-out, paced writes and
// their failures. A fake link records what would reach the board.

#include "EepromImage.h"
#include "MemoryDocument.h"
#include "ModuleImages.h"
#include "ModuleMemoryPacket.h"
#include "ModuleMemoryTransfer.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ModuleImages;

Q_DECLARE_METATYPE(BlockPlan)

namespace
{

// Records every request as a line ("read", "block 0 256", "write") and every
// packet as its bytes, with the time it went out; refuses from a chosen call on.
class FakeLink : public ModuleMemoryLink
{
public:
    FakeLink() { clock.start(); }
    bool requestModuleRead() override { return take(QByteArray("read")); }
    bool requestModuleBlockRead(uint32_t address, uint32_t length) override
    {
        return take("block " + QByteArray::number(address) + ' ' + QByteArray::number(length));
    }
    bool requestModuleWrite() override { return take(QByteArray("write")); }
    bool writePacket(const QByteArray &packet) override { return take(packet); }
    bool refusalShown() const override { return saysRefusal; }

    QList<QByteArray> sent;
    bool saysRefusal = false; // the other end tells the user about refusals
    QList<qint64> sentAtNs;
    int refuseFrom = -1; // index of the first refused call, -1 for none
    int calls = 0;
    QElapsedTimer clock;

private:
    bool take(const QByteArray &what)
    {
        if (refuseFrom >= 0 && calls++ >= refuseFrom)
            return false;
        sent << what;
        sentAtNs << clock.nsecsElapsed();
        return true;
    }
};

// A received packet as the receive queue hands it over: address bytes most
// significant first.
QByteArray received(uint8_t type, uint32_t address, const QByteArray &data, int announced = -1)
{
    const int length = announced < 0 ? int(data.size()) : announced;
    QByteArray p;
    p.append(char(type));
    p.append(char(length >> 8));
    p.append(char(length & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.append(char((address >> shift) & 0xFF));
    return p + data;
}

const QByteArray endPacketBytes = QByteArray::fromHex("02000000000000");

struct Fixture {
    QByteArray image = erased();
    KnownBytes known;
    FakeLink link;
    ModuleMemoryTransfer transfer{image, known, link};
    QVector<int> pauses;

    Fixture()
    {
        transfer.setPacer([this](int ms, const std::function<void()> &next) {
            pauses << ms;
            next();
        });
    }
    // Starts a read of any kind; false when it was refused.
    bool startRead(PendingRead kind)
    {
        if (kind == PendingRead::WholeModule)
            return transfer.readModule();
        if (kind == PendingRead::UnknownBytes)
            return transfer.readUnknownBytes();
        transfer.requestBlockRead(kind);
        return transfer.pendingRead() == kind;
    }
    void deliver(const QByteArray &packet)
    {
        transfer.onRawXferPktAvailable(reinterpret_cast<const uint8_t *>(packet.constData()), uint32_t(packet.size()));
    }
};

} // namespace

class TstModuleMemoryTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { eepromBindImage(nullptr); }

    void encodedPackets_data();
    void encodedPackets();
    void receivedPackets_data();
    void receivedPackets();
    void packetsNeedAPendingRead();
    void blockReadsStartOneAfterTheOther();
    void wholeReadRefusedWhileAReadIsPending();
    void wholeReadSizesTheImage();
    void endPacketEmptiesTheSourceCache();
    void lostReadTimesOut();
    void refusedReadIsNotLeftPending();
    void readsOfALostBoardAreAbandoned();
    void unknownBytesReadKeepsWhatIsKnown();
    void repeatedBytesFailTheRead_data();
    void repeatedBytesFailTheRead();
    void writePlans_data();
    void writePlans();
    void writeFailures_data();
    void writeFailures();
    void wholeWriteCarriesTheReferenceArea();
    void cutWriteReadsAsNotValid_data();
    void cutWriteReadsAsNotValid();
    void writeRunsFromTheEventLoop();
};

void TstModuleMemoryTransfer::encodedPackets_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("end") << ModuleMemoryPacket::endPacket() << endPacketBytes;
    QTest::newRow("data at 0x0100") << ModuleMemoryPacket::encode(1, 0x100, QByteArray(128, 'x')).left(7)
                                    << QByteArray::fromHex("01008000010000");
    QTest::newRow("address little-endian")
        << ModuleMemoryPacket::encode(1, 0x12345678, "ab") << QByteArray::fromHex("010002785634126162");
    QTest::newRow("data too long") << ModuleMemoryPacket::encode(1, 0, QByteArray(0x10000, 0)) << QByteArray();
}

void TstModuleMemoryTransfer::encodedPackets()
{
    QFETCH(QByteArray, packet);
    QFETCH(QByteArray, expected);
    QCOMPARE(packet.toHex(), expected.toHex());
}

// Every read kind stores what it receives by the same rule: the address and
// the length come from the board and are checked before a byte lands.
void TstModuleMemoryTransfer::receivedPackets_data()
{
    QTest::addColumn<PendingRead>("kind");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("landed");
    const QList<QPair<const char *, PendingRead>> kinds{{"descriptor", PendingRead::Descriptor},
                                                        {"sources", PendingRead::Sources},
                                                        {"references", PendingRead::ReferenceMaterial},
                                                        {"whole", PendingRead::WholeModule},
                                                        {"unknown bytes", PendingRead::UnknownBytes}};
    for (const auto &[name, kind] : kinds) {
        const auto row = [name = name, kind = kind](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", name, what) << kind;
        };
        row("four bytes at 0x0010") << received(1, 0x10, "\x11\x22\x33\x44") << 0x10 << QByteArray("\x11\x22\x33\x44");
        row("last four bytes") << received(1, 0xFFFC, "wxyz") << 0xFFFC << QByteArray("wxyz");
        row("length says 128, 100 arrive") << received(1, 0x200, QByteArray(100, 'q'), 128) << 0 << QByteArray();
        row("length 0") << received(1, 0x10, {}) << 0 << QByteArray();
        row("past the end of the image") << received(1, 0xFFFC, "12345678") << 0 << QByteArray();
        row("at 0x10000") << received(1, 0x10000, "1234") << 0 << QByteArray();
        row("at 0x7FFFFFFF") << received(1, 0x7FFFFFFF, "1234") << 0 << QByteArray();
        row("at 0x80000000") << received(1, 0x80000000, QByteArray(128, 'x')) << 0 << QByteArray();
        row("far past the end") << received(1, 0xFFFFFFF0, "12345678") << 0 << QByteArray();
        row("wrapping to 0") << received(1, 0xFFFFFFFC, "12345678") << 0 << QByteArray();
        row("shorter than a header") << QByteArray::fromHex("010004000000") << 0 << QByteArray();
        row("unknown type") << received(3, 0x10, "abcd") << 0 << QByteArray();
    }
}

void TstModuleMemoryTransfer::receivedPackets()
{
    QFETCH(PendingRead, kind);
    QFETCH(QByteArray, packet);
    QFETCH(int, address);
    QFETCH(QByteArray, landed);
    Fixture f;
    QVERIFY(f.startRead(kind));
    const QByteArray before = f.image;
    f.deliver(packet);
    QByteArray expected = before;
    expected.replace(address, landed.size(), landed);
    QCOMPARE(f.image, expected);
    QCOMPARE(f.transfer.pendingRead(), kind);
    // What landed is known, and nothing else.
    QCOMPARE(f.known.knownCount(), int(landed.size()));
    QVERIFY(f.known.allKnown(address, int(landed.size())));
}

void TstModuleMemoryTransfer::packetsNeedAPendingRead()
{
    Fixture f;
    const QByteArray before = f.image;
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::readFinished);
    f.deliver(received(1, 0x10, "abcd"));
    f.deliver(endPacketBytes);
    QCOMPARE(f.image, before);
    QCOMPARE(finished.count(), 0);
}

void TstModuleMemoryTransfer::blockReadsStartOneAfterTheOther()
{
    Fixture f;
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::readFinished);
    f.transfer.requestModuleDescriptor();
    f.transfer.requestModuleSources();
    f.transfer.requestModuleReferences();
    QCOMPARE(f.link.sent, (QList<QByteArray>{"block 0 256"}));
    QCOMPARE(f.transfer.queuedReads(), (QList<PendingRead>{PendingRead::Sources, PendingRead::ReferenceMaterial}));

    f.deliver(endPacketBytes);
    QCOMPARE(f.link.sent.last(), QByteArray("block 256 16384"));
    QCOMPARE(f.transfer.pendingRead(), PendingRead::Sources);
    f.deliver(endPacketBytes);
    QCOMPARE(f.link.sent.last(), QByteArray("block 32768 8192"));
    f.deliver(endPacketBytes);
    QCOMPARE(f.transfer.pendingRead(), PendingRead::None);
    QCOMPARE(f.link.sent.size(), 3);

    QCOMPARE(finished.count(), 3);
    QCOMPARE(finished.at(0).at(0).value<PendingRead>(), PendingRead::Descriptor);
    QCOMPARE(finished.at(1).at(0).value<PendingRead>(), PendingRead::Sources);
    QCOMPARE(finished.at(2).at(0).value<PendingRead>(), PendingRead::ReferenceMaterial);
}

void TstModuleMemoryTransfer::wholeReadRefusedWhileAReadIsPending()
{
    Fixture f;
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    f.transfer.requestModuleDescriptor();
    QVERIFY(!f.transfer.readModule());
    QCOMPARE(f.link.sent, (QList<QByteArray>{"block 0 256"}));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("A read operation is already in progress. Please wait."));

    f.deliver(endPacketBytes);
    QVERIFY(f.transfer.readModule());
    QCOMPARE(f.link.sent.last(), QByteArray("read"));
    QCOMPARE(messages.last().at(0).toString(),
             QStringLiteral("Reading module memory. This might take a few seconds..."));
    QCOMPARE(f.transfer.pendingRead(), PendingRead::WholeModule);
}

void TstModuleMemoryTransfer::wholeReadSizesTheImage()
{
    Fixture f;
    f.image = QByteArray("\x01\x02\x03", 3);
    QVERIFY(f.transfer.readModule());
    QCOMPARE(f.image.size(), EepromMap::imageSize);
    QCOMPARE(f.image.left(4), QByteArray("\x01\x02\x03\xFF", 4));
}

void TstModuleMemoryTransfer::endPacketEmptiesTheSourceCache()
{
    Fixture f;
    f.image = withSources(4, 2);
    eepromInit();
    eepromBindImage(&f.image);
    QCOMPARE(QByteArray(eepromReadSource(0).name), QByteArray("LED365"));

    f.transfer.requestModuleSources();
    f.deliver(received(1, EepromMap::firstSourceAddress, QByteArray("UVC\0", 4)));
    QCOMPARE(QByteArray(eepromReadSource(0).name), QByteArray("LED365")); // still the cached copy
    f.deliver(endPacketBytes);
    QCOMPARE(QByteArray(eepromReadSource(0).name), QByteArray("UVC"));
}

void TstModuleMemoryTransfer::lostReadTimesOut()
{
    Fixture f;
    f.transfer.setReadTimeout(30);
    QSignalSpy timedOut(&f.transfer, &ModuleMemoryTransfer::readTimedOut);
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    // The read behind it gets the usual long time: it is surely still pending
    // when the test looks, however slow the machine.
    connect(&f.transfer, &ModuleMemoryTransfer::readTimedOut, &f.transfer,
            [&f] { f.transfer.setReadTimeout(ModuleMemoryTransfer::defaultReadTimeoutMs); });
    f.transfer.requestModuleDescriptor();
    f.transfer.requestModuleSources();
    QVERIFY(timedOut.wait(TestWaits::conditionMs));
    QCOMPARE(timedOut.at(0).at(0).value<PendingRead>(), PendingRead::Descriptor);
    QCOMPARE(messages.count(), 1);
    // The read waiting behind it starts.
    QCOMPARE(f.link.sent.last(), QByteArray("block 256 16384"));
    QCOMPARE(f.transfer.pendingRead(), PendingRead::Sources);

    // Packets keep a slow read alive. The test sleeps without running events,
    // so no time-out can come between packets however slow the machine is;
    // the gaps add up to more than the time-out, which a read not kept alive
    // shows at the next turn of the event loop.
    f.transfer.setReadTimeout(300);
    for (int i = 0; i < 4; ++i) {
        QTest::qSleep(100);
        f.deliver(received(1, 0x100, "x"));
    }
    QCoreApplication::processEvents();
    QCOMPARE(timedOut.count(), 1);
    f.deliver(endPacketBytes);
    QVERIFY(!timedOut.wait(400));
}

void TstModuleMemoryTransfer::refusedReadIsNotLeftPending()
{
    Fixture f;
    f.link.refuseFrom = 1;
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    f.transfer.requestModuleDescriptor();
    f.transfer.requestModuleSources();
    f.transfer.requestModuleReferences();
    f.deliver(endPacketBytes); // the sources' request is refused
    QCOMPARE(f.transfer.pendingRead(), PendingRead::None);
    QVERIFY(f.transfer.queuedReads().isEmpty());
    QCOMPARE(messages.count(), 1);
    QVERIFY(!f.transfer.readModule());
    QCOMPARE(f.transfer.pendingRead(), PendingRead::None);

    f.link.refuseFrom = -1;
    QVERIFY(f.transfer.readModule());
}

// A board lost in the middle of the connection's reads: the next
// connection's reads start at once, and nothing of the lost one lands.
void TstModuleMemoryTransfer::readsOfALostBoardAreAbandoned()
{
    Fixture f;
    f.transfer.setReadTimeout(30);
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::readFinished);
    QSignalSpy timedOut(&f.transfer, &ModuleMemoryTransfer::readTimedOut);
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    f.transfer.requestModuleDescriptor();
    f.transfer.requestModuleSources();

    f.transfer.abandonReads();
    QCOMPARE(f.transfer.pendingRead(), PendingRead::None);
    QVERIFY(f.transfer.queuedReads().isEmpty());
    const QByteArray before = f.image;
    f.deliver(received(1, 0x10, "late"));
    f.deliver(endPacketBytes);
    QCOMPARE(f.image, before);
    QCOMPARE(finished.count(), 0);

    f.transfer.requestModuleDescriptor();
    QCOMPARE(f.link.sent, (QList<QByteArray>{"block 0 256", "block 0 256"}));
    QCOMPARE(f.transfer.pendingRead(), PendingRead::Descriptor);
    f.deliver(endPacketBytes);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!timedOut.wait(100));
    QCOMPARE(messages.count(), 0);
}

// Filling the bytes never read (before a backup): an edit not yet written
// stays, every other byte takes the module's value, and all become known.
void TstModuleMemoryTransfer::unknownBytesReadKeepsWhatIsKnown()
{
    Fixture f;
    f.known.mark(0, 256);
    f.image.replace(0x10, 4, "edit");
    f.known.mark(0x5000, 4);
    f.image.replace(0x5000, 4, "mine");
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::readFinished);
    QVERIFY(f.transfer.readUnknownBytes());
    QCOMPARE(f.link.sent, QList<QByteArray>{"read"});
    QByteArray module(EepromMap::imageSize, 0);
    for (int i = 0; i < module.size(); ++i)
        module[i] = char(i % 251);
    for (int a = 0; a < module.size(); a += 128)
        f.deliver(received(1, uint32_t(a), module.mid(a, 128)));
    f.deliver(endPacketBytes);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<PendingRead>(), PendingRead::UnknownBytes);
    QByteArray expected = module;
    expected.replace(0, 256, erased().left(256));
    expected.replace(0x10, 4, "edit");
    expected.replace(0x5000, 4, "mine");
    QCOMPARE(f.image.toHex(), expected.toHex());
    QVERIFY(f.known.allKnown());
}

using Ranges = QList<QPair<int, int>>; // address, length

namespace
{

// Bytes that tell each packet from the image: byte i holds i * 7 + i / 256,
// the descriptor's flag 1 and the reference area's flag 1.
QByteArray patterned()
{
    QByteArray image(EepromMap::imageSize, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + i / 256);
    image[EepromMap::descriptorAddress] = 1;
    image[EepromMap::referenceFlagAddress] = 1;
    return image;
}

// What the connection reads of a module: descriptor, sources, references.
const Ranges connectionReads{{0, 256}, {256, 16384}, {0x8000, 8192}};

} // namespace

// Which of two versions of a byte the module holds cannot be told: a
// packet holding a byte already received fails the read at its end packet;
// nothing of it or after it is stored, and the next read starts then.
void TstModuleMemoryTransfer::repeatedBytesFailTheRead_data()
{
    QTest::addColumn<PendingRead>("kind");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("address");
    const QByteArray first = received(1, 0x0000, QByteArray(128, 'a'));
    QTest::newRow("the same packet again") << PendingRead::Descriptor << first << "0x0000";
    QTest::newRow("other bytes at the same address")
        << PendingRead::Descriptor << received(1, 0x0000, QByteArray(128, 'b')) << "0x0000";
    QTest::newRow("overlapping by one byte")
        << PendingRead::WholeModule << received(1, 0x007F, QByteArray(128, 'b')) << "0x007f";
    QTest::newRow("inside the first")
        << PendingRead::UnknownBytes << received(1, 0x0040, QByteArray(4, 'b')) << "0x0040";
}

void TstModuleMemoryTransfer::repeatedBytesFailTheRead()
{
    QFETCH(PendingRead, kind);
    QFETCH(QByteArray, second);
    QFETCH(QString, address);
    Fixture f;
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::readFinished);
    QSignalSpy failed(&f.transfer, &ModuleMemoryTransfer::readFailed);
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    QVERIFY(f.startRead(kind));
    f.transfer.requestModuleSources();
    f.deliver(received(1, 0x0000, QByteArray(128, 'a')));
    f.deliver(second);
    f.deliver(received(1, 0x0100, QByteArray(128, 'c')));
    QCOMPARE(f.image.left(128), QByteArray(128, 'a'));
    QCOMPARE(f.image.mid(128, 256), erased().mid(128, 256));
    QCOMPARE(f.known.knownCount(), 128);
    QCOMPARE(f.transfer.pendingRead(), kind);
    f.deliver(endPacketBytes);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().value<PendingRead>(), kind);
    QVERIFY(!messages.isEmpty());
    const QString said = messages.last().first().toString();
    QVERIFY2(said.contains("read failed") && said.contains(address), qPrintable(said));
    // The next read starts afresh: the bytes of the failed one are not repeats.
    QCOMPARE(f.transfer.pendingRead(), PendingRead::Sources);
    f.deliver(received(1, 0x0100, QByteArray(128, 'd')));
    f.deliver(endPacketBytes);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(f.image.mid(0x100, 128), QByteArray(128, 'd'));
}

void TstModuleMemoryTransfer::writePlans_data()
{
    QTest::addColumn<Ranges>("knownRanges");
    QTest::addColumn<BlockPlan>("plan");
    // Packets as address:length, the flags first and last.
    QTest::addColumn<QStringList>("packets");
    const auto pages = [](int from, int to) {
        QStringList list;
        for (int a = from; a < to; a += 128)
            list << QStringLiteral("%1:128").arg(a, 0, 16);
        return list;
    };
    QTest::newRow("descriptor") << connectionReads << BlockPlans::descriptor
                                << (QStringList{"0:1"} + pages(0, 0x100) + QStringList{"0:1"});
    QTest::newRow("sources") << connectionReads << BlockPlans::sources
                             << (QStringList{"0:1"} + pages(0x100, 0x4100) + QStringList{"0:1"});
    QTest::newRow("reference area") << connectionReads << BlockPlans::referenceArea
                                    << (QStringList{"0:1", "8001:1"} + pages(0x8000, 0xA000) +
                                        QStringList{"8001:1", "0:1"});
    // After the connection's reads a whole write skips what they left out:
    // 0x4100 to 0x7FFF and 0xA000 on.
    QTest::newRow("whole module after the connection")
        << connectionReads << BlockPlans::wholeModule
        << (QStringList{"0:1", "8001:1"} + pages(0, 0x4100) + pages(0x8000, 0xA000) + QStringList{"8001:1", "0:1"});
    QTest::newRow("whole module, all read")
        << Ranges{{0, EepromMap::imageSize}} << BlockPlans::wholeModule
        << (QStringList{"0:1", "8001:1"} + pages(0, 0x10000) + QStringList{"8001:1", "0:1"});
    // An edit beyond what was read goes out alone, cut at the page boundary.
    QTest::newRow("edited bytes in memory never read")
        << (connectionReads + Ranges{{0x4266, 30}, {0xC010, 3}}) << BlockPlans::wholeModule
        << (QStringList{"0:1", "8001:1"} + pages(0, 0x4100) + QStringList{"4266:26", "4280:4"} + pages(0x8000, 0xA000) +
            QStringList{"c010:3", "8001:1", "0:1"});
    QTest::newRow("descriptor flag not known") << Ranges{{1, 255}} << BlockPlans::descriptor << QStringList();
    QTest::newRow("nothing of the plan known") << Ranges{{0, 256}} << BlockPlans::referenceArea << QStringList();
    QTest::newRow("only the flag known") << Ranges{{0, 1}} << BlockPlans::descriptor << QStringList();
}

void TstModuleMemoryTransfer::writePlans()
{
    QFETCH(Ranges, knownRanges);
    QFETCH(BlockPlan, plan);
    QFETCH(QStringList, packets);
    KnownBytes known;
    for (const auto &range : knownRanges)
        known.mark(range.first, range.second);
    const QByteArray image = patterned();
    const QVector<WritePacket> planned = writePackets(image, known, plan);
    QStringList shape;
    for (const WritePacket &packet : planned)
        shape << QStringLiteral("%1:%2").arg(packet.address, 0, 16).arg(packet.data.size());
    QCOMPARE(shape, packets);
    // Each packet carries the image's own bytes, the flags cleared until the
    // packets that set them, which come last.
    const int flags = planned.isEmpty() ? 0 : (planned.first().address == 0 && planned.at(1).address == 0x8001 ? 2 : 1);
    for (int k = 0; k < planned.size(); ++k) {
        const WritePacket &packet = planned.at(k);
        QByteArray expected = image.mid(int(packet.address), packet.data.size());
        const bool setting = k >= planned.size() - flags;
        for (int i = 0; i < expected.size(); ++i) {
            const int address = int(packet.address) + i;
            if (!setting && (address == 0 || (flags == 2 && address == EepromMap::referenceFlagAddress)))
                expected[i] = 0;
        }
        QCOMPARE(packet.data.toHex(), expected.toHex());
    }
}

void TstModuleMemoryTransfer::writeFailures_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<Ranges>("knownRanges");
    QTest::addColumn<int>("refuseFrom");
    QTest::addColumn<bool>("saysRefusal");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QString>("message");
    const Ranges all{{0, EepromMap::imageSize}};
    const QByteArray flagCleared = ModuleMemoryPacket::encode(1, 0, QByteArray(1, 0));
    const QByteArray firstPacket = ModuleMemoryPacket::encode(1, 0, QByteArray(128, 0));
    QTest::newRow("empty image") << 0 << all << -1 << false << QList<QByteArray>{}
                                 << "Error while checkign binary data : empty binary";
    QTest::newRow("image shorter than the plan") << 200 << all << -1 << false << QList<QByteArray>{} << QString();
    QTest::newRow("memory never read") << EepromMap::imageSize << Ranges{} << -1 << false << QList<QByteArray>{}
                                       << "read it before writing it";
    QTest::newRow("nothing of the plan read")
        << EepromMap::imageSize << Ranges{{0, 1}} << -1 << false << QList<QByteArray>{} << "nothing was written";
    QTest::newRow("write start refused") << EepromMap::imageSize << all << 0 << false << QList<QByteArray>{} << "start";
    // The window said why already: one message, not two.
    QTest::newRow("write start refused and said")
        << EepromMap::imageSize << all << 0 << true << QList<QByteArray>{} << QString();
    // The end packet still goes out so the board leaves its packet mode; the
    // flag stays cleared.
    QTest::newRow("data packet refused") << EepromMap::imageSize << all << 3 << false
                                         << QList<QByteArray>{"write", flagCleared, firstPacket} << "0x0080";
    QTest::newRow("data packet refused and said") << EepromMap::imageSize << all << 3 << true
                                                  << QList<QByteArray>{"write", flagCleared, firstPacket} << QString();
}

void TstModuleMemoryTransfer::writeFailures()
{
    QFETCH(int, imageSize);
    QFETCH(Ranges, knownRanges);
    QFETCH(int, refuseFrom);
    QFETCH(bool, saysRefusal);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QString, message);
    Fixture f;
    for (const auto &range : knownRanges)
        f.known.mark(range.first, range.second);
    f.link.refuseFrom = refuseFrom;
    f.link.saysRefusal = saysRefusal;
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::writeFinished);
    // Refused at the start, or started and ended as a failure.
    if (f.transfer.writeBinaryToModule(QByteArray(imageSize, 0), f.known, BlockPlans::descriptor))
        QVERIFY(finished.count() == 1 && !finished.at(0).at(0).toBool());
    else
        QCOMPARE(finished.count(), 0);
    QVERIFY(!f.transfer.writing());
    QCOMPARE(f.link.sent, sent);
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(messages.at(0).at(0).toString().contains(message), qPrintable(messages.at(0).at(0).toString()));
}

namespace
{

// The memory a module holds after the first `count` data packets of a write.
QByteArray afterPackets(QByteArray memory, const QList<QByteArray> &sent, int count)
{
    int taken = 0;
    for (const QByteArray &packet : sent) {
        if (packet.size() <= ModuleMemoryPacket::headerLength || packet.at(0) != 1)
            continue;
        if (taken++ == count)
            break;
        uint32_t address = 0;
        for (int i = 6; i >= 3; --i)
            address = address << 8 | uint8_t(packet.at(i));
        memory.replace(int(address), packet.size() - ModuleMemoryPacket::headerLength,
                       packet.mid(ModuleMemoryPacket::headerLength));
    }
    return memory;
}

} // namespace

void TstModuleMemoryTransfer::wholeWriteCarriesTheReferenceArea()
{
    Fixture f;
    QByteArray image = withSources(4, 2);
    putReferences(image, {reference(0)});
    const QByteArray before = image;
    QVERIFY(applyDecodedImage(image, jsonToMemory(memoryToJsonText(image))));
    f.known.markAll();
    QVERIFY(f.transfer.writeBinaryToModule(image, f.known, BlockPlans::wholeModule));
    const QByteArray written = afterPackets(erased(), f.link.sent, f.link.sent.size());
    QCOMPARE(written.mid(0x8000), before.mid(0x8000));
    QCOMPARE(written, image);
}

// A write cut after any of its packets leaves a memory that reads as not
// valid, whatever part it writes; only the whole write reads as valid again.
void TstModuleMemoryTransfer::cutWriteReadsAsNotValid_data()
{
    QTest::addColumn<BlockPlan>("plan");
    QTest::addColumn<int>("packets"); // sent before the cut; -1 for all
    QTest::addColumn<bool>("valid");
    const QList<QPair<const char *, BlockPlan>> plans{{"descriptor", BlockPlans::descriptor},
                                                      {"sources", BlockPlans::sources},
                                                      {"reference area", BlockPlans::referenceArea},
                                                      {"whole", BlockPlans::wholeModule}};
    for (const auto &[name, plan] : plans) {
        for (const int cut : {1, 2, 3, 60}) {
            QTest::addRow("%s cut after %d", name, cut) << plan << cut << false;
        }
        QTest::addRow("%s cut before its last packet", name) << plan << -2 << false;
        QTest::addRow("%s whole", name) << plan << -1 << true;
    }
}

void TstModuleMemoryTransfer::cutWriteReadsAsNotValid()
{
    QFETCH(BlockPlan, plan);
    QFETCH(int, packets);
    QFETCH(bool, valid);
    Fixture f;
    QByteArray module = withSources(4, 2);
    putReferences(module, {reference(0)});
    QByteArray image = module;
    image.replace(EepromMap::firstSourceAddress, 4, QByteArray("NEW\0", 4));
    f.known.markAll();
    QVERIFY(f.transfer.writeBinaryToModule(image, f.known, plan));
    int dataPackets = 0;
    for (const QByteArray &packet : f.link.sent)
        dataPackets += packet.size() > ModuleMemoryPacket::headerLength ? 1 : 0;
    const int cut = packets == -1 ? dataPackets : packets == -2 ? dataPackets - 1 : std::min(packets, dataPackets - 1);
    const QByteArray left = afterPackets(module, f.link.sent, cut);

    QCOMPARE(writeWasCut(left), !valid);
    eepromInit();
    eepromBindImage(const_cast<QByteArray *>(&left));
    QCOMPARE(int(eepromReadDescriptor().isValid), valid ? 1 : 0);
    if (plan.firstBlock + plan.blockCount > 256 && cut >= 2) {
        // Once the reference area's own flag is cleared, its material reads
        // as absent until the area's data is whole and the flag set again,
        // the packet before the descriptor's.
        EEPROM_REF_STRUCT_V1 record;
        QCOMPARE(eepromReadReference(0, &record), cut >= dataPackets - 1);
    }
    if (valid) {
        const int from = int(plan.firstBlock) * 128;
        const int length = int(plan.blockCount) * 128;
        QCOMPARE(left.toHex(), QByteArray(module).replace(from, length, image.mid(from, length)).toHex());
        return;
    }

    // Read back and written again whole, the memory is valid again, its
    // reference material too: the cut cleared the area's flag, it did not
    // empty the area. The image the editor holds shows the flags set.
    Fixture again;
    again.image = left;
    again.known.markAll();
    QSignalSpy mended(&again.transfer, &ModuleMemoryTransfer::cutWriteMended);
    QVERIFY(again.transfer.writeBinaryToModule(left, again.known, plan));
    const QByteArray rewritten = afterPackets(left, again.link.sent, again.link.sent.size());
    QVERIFY(!writeWasCut(rewritten));
    QCOMPARE(int(rewritten.at(0)), 1);
    QCOMPARE(int(rewritten.at(EepromMap::referenceFlagAddress)), 1);
    QCOMPARE(rewritten.mid(EepromMap::referenceCountAddress).toHex(),
             module.mid(EepromMap::referenceCountAddress).toHex());
    QCOMPARE(again.image.toHex(), rewritten.toHex());
    QCOMPARE(mended.count(), 1);
    eepromBindImage(const_cast<QByteArray *>(&rewritten));
    EEPROM_REF_STRUCT_V1 record;
    QVERIFY(eepromReadReference(0, &record));
}

// Without an injected pacer the packets go out from the event loop, each a
// whole pause after the one before; meanwhile another write and a whole read
// are refused and a block read waits for the write's end.
void TstModuleMemoryTransfer::writeRunsFromTheEventLoop()
{
    QByteArray image = erased();
    KnownBytes known;
    known.markAll();
    FakeLink link;
    ModuleMemoryTransfer transfer(image, known, link);
    QSignalSpy finished(&transfer, &ModuleMemoryTransfer::writeFinished);
    QSignalSpy messages(&transfer, &ModuleMemoryTransfer::message);
    const QByteArray binary(EepromMap::imageSize, 'w');
    QVERIFY(transfer.writeBinaryToModule(binary, known, BlockPlans::descriptor));
    QCOMPARE(link.sent.size(), 2);
    QVERIFY(transfer.writing());

    QVERIFY(!transfer.writeBinaryToModule(binary, known, BlockPlans::descriptor));
    QVERIFY(!transfer.readModule());
    transfer.requestModuleDescriptor();
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(messages.count(), 2);

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!transfer.writing());
    QCOMPARE(link.sent.size(), 7);
    QCOMPARE(link.sent.at(5), endPacketBytes);
    QCOMPARE(link.sent.at(6), QByteArray("block 0 256"));
    QCOMPARE(transfer.pendingRead(), PendingRead::Descriptor);
    for (int k = 2; k < link.sent.size(); ++k)
        QVERIFY2(link.sentAtNs.at(k) - link.sentAtNs.at(k - 1) >= qint64(ModuleMemoryTransfer::packetPauseMs) * 1000000,
                 qPrintable(QStringLiteral("request %1 came too early").arg(k)));
}

QTEST_GUILESS_MAIN(TstModuleMemoryTransfer)
#include "tst_modulememorytransfer.moc"
