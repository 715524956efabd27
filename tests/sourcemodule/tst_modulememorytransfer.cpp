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

    QList<QByteArray> sent;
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
    FakeLink link;
    ModuleMemoryTransfer transfer{image, link};
    QVector<int> pauses;

    Fixture()
    {
        transfer.setPacer([this](int ms, const std::function<void()> &next) {
            pauses << ms;
            next();
        });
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
    void writePlans_data();
    void writePlans();
    void writeFailures_data();
    void writeFailures();
    void wholeWriteCarriesTheReferenceArea();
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

void TstModuleMemoryTransfer::receivedPackets_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("landed");
    QTest::newRow("four bytes at 0x0010")
        << received(1, 0x10, "\x11\x22\x33\x44") << 0x10 << QByteArray("\x11\x22\x33\x44");
    QTest::newRow("last four bytes") << received(1, 0xFFFC, "wxyz") << 0xFFFC << QByteArray("wxyz");
    QTest::newRow("length says 128, 100 arrive") << received(1, 0x200, QByteArray(100, 'q'), 128) << 0 << QByteArray();
    QTest::newRow("length 0") << received(1, 0x10, {}) << 0 << QByteArray();
    QTest::newRow("past the end of the image") << received(1, 0xFFFC, "12345678") << 0 << QByteArray();
    QTest::newRow("far past the end") << received(1, 0xFFFFFFF0, "12345678") << 0 << QByteArray();
    QTest::newRow("shorter than a header") << QByteArray::fromHex("010004000000") << 0 << QByteArray();
    QTest::newRow("unknown type") << received(3, 0x10, "abcd") << 0 << QByteArray();
}

void TstModuleMemoryTransfer::receivedPackets()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, address);
    QFETCH(QByteArray, landed);
    Fixture f;
    f.transfer.requestModuleDescriptor();
    const QByteArray before = f.image;
    f.deliver(packet);
    QByteArray expected = before;
    expected.replace(address, landed.size(), landed);
    QCOMPARE(f.image, expected);
    QCOMPARE(f.transfer.pendingRead(), PendingRead::Descriptor);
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

void TstModuleMemoryTransfer::writePlans_data()
{
    QTest::addColumn<BlockPlan>("plan");
    QTest::addColumn<int>("firstBlock");
    QTest::addColumn<int>("blockCount");
    QTest::addColumn<QByteArray>("firstHeaders"); // of the first two data packets
    QTest::newRow("descriptor") << BlockPlans::descriptor << 0 << 2 << QByteArray("01008000000000 01008080000000");
    QTest::newRow("sources") << BlockPlans::sources << 2 << 128 << QByteArray("01008000010000 01008080010000");
    QTest::newRow("reference area") << BlockPlans::referenceArea << 256 << 64
                                    << QByteArray("01008000800000 01008080800000");
    QTest::newRow("whole module") << BlockPlans::wholeModule << 0 << 512 << QByteArray("01008000000000 01008080000000");
}

void TstModuleMemoryTransfer::writePlans()
{
    QFETCH(BlockPlan, plan);
    QFETCH(int, firstBlock);
    QFETCH(int, blockCount);
    QFETCH(QByteArray, firstHeaders);
    Fixture f;
    QByteArray binary(EepromMap::imageSize, 0);
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 + i / 256);
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::writeFinished);
    QSignalSpy progress(&f.transfer, &ModuleMemoryTransfer::transferProgress);
    QVERIFY(f.transfer.writeBinaryToModule(binary, plan));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(progress.count(), blockCount);
    QCOMPARE(progress.last(), QVariantList({qint64(blockCount) * 128, qint64(blockCount) * 128}));

    QCOMPARE(f.link.sent.size(), blockCount + 2);
    QCOMPARE(f.link.sent.first(), QByteArray("write"));
    QCOMPARE(f.link.sent.at(1).left(7).toHex() + ' ' + f.link.sent.at(2).left(7).toHex(), firstHeaders);
    for (int k = 0; k < blockCount; ++k) {
        const int address = (firstBlock + k) * 128;
        QCOMPARE(f.link.sent.at(k + 1).size(), 135);
        QCOMPARE(f.link.sent.at(k + 1).mid(7), binary.mid(address, 128));
    }
    QCOMPARE(f.link.sent.last(), endPacketBytes);
    QCOMPARE(f.pauses, QVector<int>(blockCount + 1, 20));
}

void TstModuleMemoryTransfer::writeFailures_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("refuseFrom");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QString>("message");
    const QByteArray firstPacket = ModuleMemoryPacket::encode(1, 0, QByteArray(128, 0));
    QTest::newRow("empty image") << 0 << -1 << QList<QByteArray>{} << "Error while checkign binary data : empty binary";
    QTest::newRow("image shorter than the plan") << 200 << -1 << QList<QByteArray>{} << QString();
    QTest::newRow("write start refused") << EepromMap::imageSize << 0 << QList<QByteArray>{} << "start";
    // The end packet still goes out so the board leaves its packet mode.
    QTest::newRow("second packet refused")
        << EepromMap::imageSize << 2 << QList<QByteArray>{"write", firstPacket} << "0x0080";
}

void TstModuleMemoryTransfer::writeFailures()
{
    QFETCH(int, imageSize);
    QFETCH(int, refuseFrom);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QString, message);
    Fixture f;
    f.link.refuseFrom = refuseFrom;
    QSignalSpy messages(&f.transfer, &ModuleMemoryTransfer::message);
    QSignalSpy finished(&f.transfer, &ModuleMemoryTransfer::writeFinished);
    // Refused at the start, or started and ended as a failure.
    if (f.transfer.writeBinaryToModule(QByteArray(imageSize, 0), BlockPlans::descriptor))
        QVERIFY(finished.count() == 1 && !finished.at(0).at(0).toBool());
    else
        QCOMPARE(finished.count(), 0);
    QVERIFY(!f.transfer.writing());
    QCOMPARE(f.link.sent, sent);
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(messages.at(0).at(0).toString().contains(message), qPrintable(messages.at(0).at(0).toString()));
}

void TstModuleMemoryTransfer::wholeWriteCarriesTheReferenceArea()
{
    Fixture f;
    QByteArray image = withSources(4, 2);
    putReferences(image, {reference(0)});
    const QByteArray before = image;
    QVERIFY(applyDecodedImage(image, jsonToMemory(memoryToJsonText(image))));
    QVERIFY(f.transfer.writeBinaryToModule(image, BlockPlans::wholeModule));
    QByteArray written;
    for (int k = 1; k <= 512; ++k)
        written += f.link.sent.at(k).mid(ModuleMemoryPacket::headerLength);
    QCOMPARE(written.mid(0x8000), before.mid(0x8000));
    QCOMPARE(written, image);
}

// Without an injected pacer the packets go out from the event loop, each a
// whole pause after the one before; meanwhile another write and a whole read
// are refused and a block read waits for the write's end.
void TstModuleMemoryTransfer::writeRunsFromTheEventLoop()
{
    QByteArray image = erased();
    FakeLink link;
    ModuleMemoryTransfer transfer(image, link);
    QSignalSpy finished(&transfer, &ModuleMemoryTransfer::writeFinished);
    QSignalSpy messages(&transfer, &ModuleMemoryTransfer::message);
    const QByteArray binary(EepromMap::imageSize, 'w');
    QVERIFY(transfer.writeBinaryToModule(binary, BlockPlans::descriptor));
    QCOMPARE(link.sent.size(), 2);
    QVERIFY(transfer.writing());

    QVERIFY(!transfer.writeBinaryToModule(binary, BlockPlans::descriptor));
    QVERIFY(!transfer.readModule());
    transfer.requestModuleDescriptor();
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(messages.count(), 2);

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!transfer.writing());
    QCOMPARE(link.sent.size(), 5);
    QCOMPARE(link.sent.at(3), endPacketBytes);
    QCOMPARE(link.sent.at(4), QByteArray("block 0 256"));
    QCOMPARE(transfer.pendingRead(), PendingRead::Descriptor);
    for (int k = 2; k < link.sent.size(); ++k)
        QVERIFY2(link.sentAtNs.at(k) - link.sentAtNs.at(k - 1) >= qint64(ModuleMemoryTransfer::packetPauseMs) * 1000000,
                 qPrintable(QStringLiteral("request %1 came too early").arg(k)));
}

QTEST_GUILESS_MAIN(TstModuleMemoryTransfer)
#include "tst_modulememorytransfer.moc"
