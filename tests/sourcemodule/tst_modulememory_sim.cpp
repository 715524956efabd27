// The module memory transfer against the simulated board's 64 KiB module
// memory, over the real port and receive queue: whole and block reads land
// byte for byte, and written blocks read back equal.

#include "ComPort.h"
#include "DeviceCommandSet.h"
#include "EepromImage.h"
#include "MemoryDocument.h"
#include "MemoryEdits.h"
#include "ModuleImages.h"
#include "ModuleMemoryTransfer.h"
#include "ReceiveQueue.h"
#include "SimulatedBoard.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ModuleImages;

namespace
{

// The board side as the device session gives it: reads switch the receive
// queue to raw-transfer mode before their command; every write is checked.
class PortLink : public ModuleMemoryLink
{
public:
    // Raising the static flag before the command goes out means it is already set when the first
    // reply byte of the read arrives.
    bool requestModuleRead() override
    {
        ReceiveQueue::rawTransferMode = 1;
        return sent(DeviceCommandSet::encodeRMMEM());
    }
    // Same order as the whole read: the flag first, then the block command carrying address and
    // length.
    bool requestModuleBlockRead(uint32_t address, uint32_t length) override
    {
        ReceiveQueue::rawTransferMode = 1;
        return sent(DeviceCommandSet::encodeRMMEMB(address, length));
    }
    // Writes leave the raw-transfer flag alone; only the two read requests raise it.
    bool requestModuleWrite() override { return sent(DeviceCommandSet::encodeWMMEM()); }
    bool writePacket(const QByteArray &packet) override { return sent(packet); }

private:
    // A send counts as done only when the port took every byte, so a short or failed write reaches
    // the transfer as false.
    static bool sent(const QByteArray &bytes) { return ComPort::write(bytes) == bytes.size(); }
};

// Fills a whole image with pseudo-random words from a fixed seed, so every run sends the same
// bytes and any misplaced byte shows up as a mismatch. The fill goes by 32-bit words, so it covers
// a quarter of the byte count.
QByteArray noise()
{
    QByteArray image(EepromMap::imageSize, 0);
    QRandomGenerator generator(22);
    generator.fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
    return image;
}

} // namespace

// Each test gets a fresh queue, image, byte marks and transfer from init, and cleanup drops the
// transfer before the board it talks to.
class TstModuleMemorySim : public QObject
{
    Q_OBJECT

    QTemporaryFile memoryFile;
    // A copy of what the board started with; the expected bytes of the comparisons are cut from
    // it.
    QByteArray boardMemory;
    std::unique_ptr<SimulatedBoard> board;
    std::unique_ptr<ReceiveQueue> queue;
    QByteArray image;
    KnownBytes known;
    PortLink link;
    std::unique_ptr<ModuleMemoryTransfer> transfer;

    // Writes the memory into the temporary file the board loads through --memory-file, starts the
    // board and opens the port it exposes. Truncating first leaves nothing of an earlier image in
    // the file.
    bool startBoard(const QByteArray &memory)
    {
        boardMemory = memory;
        if (!memoryFile.open() || !memoryFile.resize(0) || memoryFile.write(memory) != memory.size() ||
            !memoryFile.flush())
            return false;
        board = std::make_unique<SimulatedBoard>(QStringList{"--memory-file", memoryFile.fileName()});
        if (!board->start())
            return false;
        // The port path reaches ComPort through the environment, so it must be set before open.
        qputenv(ComPort::portEnvironmentVariable, board->portPath().toLocal8Bit());
        // Here success is open returning zero.
        return !ComPort::open();
    }

    // Drains the receive queue as the device timer does, handing every
    // transfer frame over, until `count` reads have finished.
    bool readsFinish(int count, int timeoutMs = 10000)
    {
        // The spy counts only signals from now on, but frames are handed over inside this loop, so
        // reads started before the call are still counted.
        QSignalSpy finished(transfer.get(), &ModuleMemoryTransfer::readFinished);
        QElapsedTimer clock;
        clock.start();
        while (finished.count() < count) {
            if (clock.elapsed() > timeoutMs)
                return false;
            queue->poll();
            while (!queue->isEmpty()) {
                // Records of any other type are taken off the queue and dropped.
                const std::unique_ptr<AnswerRecord> record = queue->takeFirstRecord();
                if (record->type == AnswerType::RAW_XFER)
                    transfer->onRawXferPktAvailable(reinterpret_cast<const uint8_t *>(record->data), record->length);
            }
            // Yields to the event loop so the board's bytes and queued signals arrive between
            // polls.
            QTest::qWait(2);
        }
        return true;
    }

    QByteArray boardBytes(int address, int count)
    {
        // The board answers the control query with hex text, decoded here into raw bytes.
        return QByteArray::fromHex(board->control(QStringLiteral("memory %1 %2").arg(address).arg(count)).toLatin1());
    }

private Q_SLOTS:
    void init()
    {
        // The flag is static, so a test that ended mid-read would otherwise leave it set for the
        // next one.
        ReceiveQueue::rawTransferMode = 0;
        queue = std::make_unique<ReceiveQueue>();
        image = erased();
        known = KnownBytes();
        transfer = std::make_unique<ModuleMemoryTransfer>(image, known, link);
        // The pacer ignores the requested int, sleeps 1 ms and calls next directly. The packet
        // chain therefore runs inside writeBinaryToModule rather than on timers.
        transfer->setPacer([](int, const std::function<void()> &next) {
            QThread::msleep(1);
            next();
        });
    }
    void cleanup()
    {
        // Unbinding keeps the eeprom readers from holding this test's image after it is gone.
        transfer.reset();
        board.reset();
        qunsetenv(ComPort::portEnvironmentVariable);
        eepromBindImage(nullptr);
    }

    void wholeMemoryRead()
    {
        QVERIFY(startBoard(noise()));
        QVERIFY(transfer->readModule());
        QVERIFY(readsFinish(1));
        // The whole read must land byte for byte and must leave the raw-transfer flag cleared.
        QCOMPARE(image, boardMemory);
        QCOMPARE(ReceiveQueue::rawTransferMode, 0);
    }

    void blockReads()
    {
        QVERIFY(startBoard(noise()));
        transfer->requestModuleDescriptor();
        transfer->requestModuleSources();
        transfer->requestModuleReferences();
        QVERIFY(readsFinish(3));
        // Only the three requested blocks come from the board: the descriptor at 0 for 256 bytes,
        // the sources at 256 for 16384 and the references at 32768 for 8192. Every other byte
        // stays erased.
        QByteArray expected = erased();
        expected.replace(0, 256, boardMemory.mid(0, 256));
        expected.replace(256, 16384, boardMemory.mid(256, 16384));
        expected.replace(32768, 8192, boardMemory.mid(32768, 8192));
        QCOMPARE(image, expected);
    }

    void writtenDescriptorAndSourceReadBack()
    {
        QByteArray memory = withSources(4, 2);
        // A reference to source 0 gives the image records in all three regions.
        putReferences(memory, {reference(0)});
        QVERIFY(startBoard(memory));
        QVERIFY(transfer->readModule());
        QVERIFY(readsFinish(1));
        // The eeprom readers decode the freshly read image from here on.
        eepromInit();
        eepromBindImage(&image);

        // Edit through the document, as the editor does, and write both blocks back.
        QJsonObject document = memoryToJson(image);
        QJsonObject descriptor = document.value(QStringLiteral("definitionStructure")).toObject();
        descriptor.insert(QStringLiteral("moduleName"), QStringLiteral("renamed"));
        descriptor.insert(QStringLiteral("moduleSerialNumber"), 900001);
        document.insert(QStringLiteral("definitionStructure"), descriptor);
        QJsonObject sources = document.value(QStringLiteral("Sources")).toObject();
        QJsonObject second = sources.value(QStringLiteral("Source_1")).toObject();
        second.insert(QStringLiteral("defaultPWMValuePercent"), 61);
        second.insert(QStringLiteral("Commentary"), QStringLiteral("rewritten"));
        sources.insert(QStringLiteral("Source_1"), second);
        document.insert(QStringLiteral("Sources"), sources);
        QVERIFY(applyDecodedImage(image, jsonToMemory(QString::fromUtf8(QJsonDocument(document).toJson()))));
        const QByteArray written = image;
        // Both block writes send from one snapshot of the edited image.
        QVERIFY(transfer->writeBinaryToModule(written, known, BlockPlans::descriptor));
        QVERIFY(transfer->writeBinaryToModule(written, known, BlockPlans::sources));

        // RMMEM, then each write: WMMEM, the flag cleared, its data packets,
        // the flag set, the end packet.
        QVERIFY(board->waitForLogSize(1 + (1 + 1 + 2 + 1 + 1) + (1 + 1 + 128 + 1 + 1)));
        // 0x4100 is 256 + 16384, the descriptor and source blocks just written. The upper half
        // from 0x8000 must still be what the board started with.
        QCOMPARE(boardBytes(0, 0x4100), written.left(0x4100));
        QCOMPARE(boardBytes(0x8000, 0x8000), memory.mid(0x8000));

        // Read back into an erased image: equal bytes, equal records.
        image = erased();
        transfer->requestModuleDescriptor();
        transfer->requestModuleSources();
        QVERIFY(readsFinish(2));
        QCOMPARE(image.left(0x4100), written.left(0x4100));
        QCOMPARE(QByteArray(eepromReadDescriptor().moduleName), QByteArray("renamed"));
        QCOMPARE(eepromReadDescriptor().moduleSerialNumber, 900001);
        const EEPROM_SOURCE_STRUCT_V4 s = eepromReadSource(1);
        QCOMPARE(int(s.defaultPWMValuePercent), 61);
        QCOMPARE(QByteArray(s.Commentary), QByteArray("rewritten"));
        // The name was not edited, so it must survive the round trip unchanged.
        QCOMPARE(QByteArray(s.name), QByteArray("LED405"));
    }

    // After the connection's block reads alone, a whole write keeps every
    // byte they left out: the module holds the marks and the edit.
    void writeAfterBlockReadsKeepsWhatWasNotRead()
    {
        const QByteArray memory = markedModule();
        QVERIFY(startBoard(memory));
        transfer->requestModuleDescriptor();
        transfer->requestModuleSources();
        transfer->requestModuleReferences();
        QVERIFY(readsFinish(3));
        eepromInit();
        eepromBindImage(&image);
        const QJsonObject document = memoryToJson(image);
        QJsonObject descriptor = document.value(QStringLiteral("definitionStructure")).toObject();
        descriptor.insert(QStringLiteral("moduleComment"), QStringLiteral("edited"));
        QJsonObject edited = document;
        edited.insert(QStringLiteral("definitionStructure"), descriptor);
        // applyDocument also updates the byte marks, so the edit travels with the whole write.
        QVERIFY(MemoryEdits::applyDocument(image, edited, &known));
        // The expected memory is the board's original with only the 256-byte descriptor replaced
        // by the edited one. A whole write that sent erased bytes for unread regions would fail
        // the comparison.
        QByteArray expected = memory;
        expected.replace(0, 256, image.left(256));

        // Counted before the write, so the check below proves commands were actually sent.
        const int before = board->commandLog().size();
        QVERIFY(transfer->writeBinaryToModule(image, known, BlockPlans::wholeModule));
        QVERIFY(board->waitForCommand(SimulatedBoard::escape(ModuleMemoryPacket::endPacket())));
        QVERIFY(board->commandLog().size() > before);
        QCOMPARE(boardBytes(0, EepromMap::imageSize).toHex(), expected.toHex());
    }

    // A write cut anywhere reads back as not valid; only the whole write
    // makes the memory valid again.
    void cutWriteReadsBackAsNotValid_data()
    {
        QTest::addColumn<int>("cut"); // data packets the module keeps; -1: all
        // Cut points run from the first packet to the very end of the write.
        for (const int cut : {1, 2, 65, 128, 129})
            QTest::addRow("cut after %d of 130", cut) << cut;
        QTest::newRow("whole") << -1;
    }
    void cutWriteReadsBackAsNotValid()
    {
        QFETCH(int, cut);
        QVERIFY(startBoard(withSources(4, 2)));
        QVERIFY(transfer->readModule());
        QVERIFY(readsFinish(1));
        // Overwrites the first source's name and marks those four bytes as known, so the sources
        // write carries them.
        image.replace(EepromMap::firstSourceAddress, 4, QByteArray("NEW\0", 4));
        known.mark(EepromMap::firstSourceAddress, 4);
        // The fault is armed before the write; the whole row leaves it unset.
        if (cut >= 0)
            QVERIFY(board->fault(QStringLiteral("cut_write"), QString::number(cut)));
        QVERIFY(transfer->writeBinaryToModule(image, known, BlockPlans::sources));
        QVERIFY(board->waitForCommand(SimulatedBoard::escape(ModuleMemoryPacket::endPacket())));

        // Starting from an erased image with no marks keeps the first read's bytes out of the
        // check.
        image = erased();
        known.clear();
        transfer->requestModuleDescriptor();
        transfer->requestModuleSources();
        QVERIFY(readsFinish(2));
        QCOMPARE(writeWasCut(image), cut >= 0);
        eepromInit();
        eepromBindImage(&image);
        // The descriptor's isValid is 0 after any cut and 1 only after the whole write, which
        // alone must also show the new name.
        QCOMPARE(int(eepromReadDescriptor().isValid), cut >= 0 ? 0 : 1);
        if (cut < 0)
            QCOMPARE(QByteArray(eepromReadSource(0).name), QByteArray("NEW"));
    }

    // A whole write cut by the module, then after an unplug the connection's
    // reads and the same write: the module holds what it held, its reference
    // records valid again.
    void cutWholeWriteIsFinishedByTheNextOne_data()
    {
        QTest::addColumn<int>("cut"); // data packets the module keeps
        for (const int cut : {2, 60, 129})
            QTest::addRow("cut after %d", cut) << cut;
    }
    void cutWholeWriteIsFinishedByTheNextOne()
    {
        QFETCH(int, cut);
        const QByteArray memory = markedModule();
        QVERIFY(startBoard(memory));
        const QString endLine = SimulatedBoard::escape(ModuleMemoryPacket::endPacket());
        // Replays a reconnect: it drops pending reads, resets image and marks, runs the
        // connection's three block reads, then the whole write, and waits until one more end
        // packet than before is logged.
        const auto connectAndWrite = [this, &endLine] {
            // Counted per call because the log still holds the end packets of earlier writes.
            const int ends = int(board->commandLog().count(endLine));
            transfer->abandonReads();
            image = erased();
            known.clear();
            transfer->requestModuleDescriptor();
            transfer->requestModuleSources();
            transfer->requestModuleReferences();
            QVERIFY(readsFinish(3));
            QVERIFY(transfer->writeBinaryToModule(image, known, BlockPlans::wholeModule));
            QVERIFY(QTest::qWaitFor([&] { return board->commandLog().count(endLine) > ends; }, 20000));
        };
        // The fault is armed once, before the first write.
        QVERIFY(board->fault(QStringLiteral("cut_write"), QString::number(cut)));
        connectAndWrite();
        // The first write was cut, so the board's memory must read as cut.
        QVERIFY(writeWasCut(boardBytes(0, EepromMap::imageSize)));
        connectAndWrite();
        // The second, identical write completes the job: the board memory equals the original
        // marked module.
        QCOMPARE(boardBytes(0, EepromMap::imageSize).toHex(), memory.toHex());
    }
};

// Runs the tests under a core application only, since no GUI is needed.
QTEST_GUILESS_MAIN(TstModuleMemorySim)
#include "tst_modulememory_sim.moc"
