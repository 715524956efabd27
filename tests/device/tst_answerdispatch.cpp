/*
 * Checks AnswerDispatch's routing rules and the QueueWaits loops that read a ReceiveQueue, with
 * every wait driven by ScriptedBoard's simulated clock. Table rows test the pure dispatch
 * functions directly. Each wait case builds a queue, scripts chunks with arrival times, and hands
 * the board's pump and clock to the wait. The wait pumps, each pump moves the clock one
 * millisecond and releases the chunks now due, and the wait reads that clock for its bounds.
 * Afterwards remaining() empties the queue to show which records the wait consumed and which it
 * left for later readers.
 */
#include "AnswerDispatch.h"
#include "QueueWaits.h"
#include "ReceiveQueue.h"

#include <QtTest>

using AnswerDispatch::AnswerRoute;

// QTest data columns and QFETCH need these types declared as metatypes; the chunk list gets its
// declaration after the anonymous namespace.
Q_DECLARE_METATYPE(AnswerRoute)
Q_DECLARE_METATYPE(AnswerType)

namespace
{

// Plays the board on a clock of its own, which the waits read too: each
// pump is one millisecond, and each chunk reaches the queue once its time
// has come, as the port would deliver it. No wall-clock time is involved, so
// a busy machine changes nothing.
class ScriptedBoard
{
public:
    // One scripted delivery: the bytes reach the queue in a single receive once the board clock
    // reaches atMs. Chunks must be listed in ascending atMs, because the pump only ever looks at
    // the first one left.
    struct Chunk {
        int atMs;
        QByteArray bytes;
    };

    // The board keeps a reference to the queue, and the lambdas from pump and clock capture this,
    // so both the queue and the board must outlive every wait they are handed to.
    ScriptedBoard(ReceiveQueue &queue, QList<Chunk> chunks) : queue(queue), chunks(std::move(chunks)) {}

    QueueWaits::Pump pump()
    {
        return [this] {
            // The clock moves before delivery, so the first pump already runs at 1 ms and releases
            // every chunk due at 0 or 1. All chunks whose time has come arrive in that one pump,
            // in list order.
            ++nowMs;
            while (!chunks.isEmpty() && nowMs >= chunks.first().atMs)
                queue.receive(chunks.takeFirst().bytes);
        };
    }
    QueueWaits::Clock clock()
    {
        // Time moves only when a wait pumps, so a wait that stops pumping also stops its own
        // clock.
        return [this] { return nowMs; };
    }

    // Public so the tests can check how long a wait ran, counted in pumps.
    qint64 nowMs = 0;

private:
    ReceiveQueue &queue;
    QList<Chunk> chunks;
};

QByteArray ginf(const QByteArray &firmware)
{
    // The two characters given first are the firmware field, so ginf("76") is read back as
    // firmware 0x76 and ginf("00") as firmware 0.
    return firmware + "00000000006400C8"; // module 0, 100 ms, gain 2.00
}

QByteArray rallDump(int lines)
{
    QByteArray dump;
    for (int i = 0; i < lines; ++i)
        dump += QByteArray::number(0x1000 + i, 16).toUpper() + "0000\r\n";
    return dump;
}

QList<QByteArray> remaining(ReceiveQueue &queue)
{
    // Takes records until takeFirstRecord returns null, so the queue is left empty. The bytes
    // compared are the records as the queue split them, without their CR LF.
    QList<QByteArray> pieces;
    while (const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord())
        pieces << record->bytes();
    return pieces;
}

} // namespace

// Lets the acknowledgement table carry whole chunk scripts as a column.
Q_DECLARE_METATYPE(QList<ScriptedBoard::Chunk>)

class TstAnswerDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rules of the fast timer's dispatch.
    void routeAnswer_data();
    void routeAnswer();
    void samplePieces_data();
    void samplePieces();
    void capturesRemaining_data();
    void capturesRemaining();

    // Waits that read the queue themselves.
    void rallDumpEndsAtTheAnswer();
    void rallDumpTimesOutWithoutAnAnswer();
    void identitySkipsShortAndFirmwareZeroRecords();
    void identityTimeoutRunsFromTheLastRecord();
    void identityTimesOut();
    void slowPiecesKeepTheWaitsAlive();
    void verySlowDumpIsWaitedForWhileLinesKeepComing();
    void neverSilentLinkEndsTheWaitAtItsBound_data();
    void neverSilentLinkEndsTheWaitAtItsBound();
    void drainDropsTheTailUntilTheLinkIsQuiet();
    void drainWaitsForAVerySlowTail();
    void acknowledgement_data();
    void acknowledgement();
};

// A "$$" line ends the sensor image only in image mode, and only while capturesRemaining is at
// most half of binnedLines. With 101 binned lines, half rounds down to 50, so 51 drops. The other
// keys route by their word at the very start of the line, whatever the image state.
void TstAnswerDispatch::routeAnswer_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<int>("capturesRemaining");
    QTest::addColumn<uint>("binnedLines");
    QTest::addColumn<AnswerRoute>("route");

    QTest::newRow("$$ at half the binned lines")
        << QByteArray("$$") << true << 50 << 100u << AnswerRoute::SensorImageEnd;
    QTest::newRow("$$ with no line left") << QByteArray("$$") << true << 0 << 100u << AnswerRoute::SensorImageEnd;
    QTest::newRow("$$ above half") << QByteArray("$$") << true << 51 << 100u << AnswerRoute::Dropped;
    QTest::newRow("$$ odd binned lines round down") << QByteArray("$$") << true << 51 << 101u << AnswerRoute::Dropped;
    QTest::newRow("$$ without an image") << QByteArray("$$") << false << 0 << 100u << AnswerRoute::Dropped;
    QTest::newRow("GADV") << QByteArray("GADV 3 0 0 340 1040 1400 0.0") << false << 0 << 100u
                          << AnswerRoute::AdvancedParameters;
    QTest::newRow("GADV during an image")
        << QByteArray("GADV 1") << true << 80 << 100u << AnswerRoute::AdvancedParameters;
    QTest::newRow("UV8R") << QByteArray("UV8R 1 2 3 4") << false << 0 << 100u << AnswerRoute::AdcReadings;
    QTest::newRow("GBTP") << QByteArray("GBTP 23.5") << false << 0 << 100u << AnswerRoute::DeviceValue;
    QTest::newRow("GBLV") << QByteArray("GBLV 7") << false << 0 << 100u << AnswerRoute::BlackLevel;
    QTest::newRow("GSWC") << QByteArray("GSWC 1 0 1") << false << 0 << 100u << AnswerRoute::SelectiveWavelength;
    QTest::newRow("GSOC") << QByteArray("GSOC 1") << false << 0 << 100u << AnswerRoute::SecondOrder;
    QTest::newRow("GADE") << QByteArray("GADE 1") << false << 0 << 100u << AnswerRoute::DeviceDark;
    QTest::newRow("OK is the acknowledgement's") << QByteArray("OK") << false << 0 << 100u << AnswerRoute::Dropped;
    QTest::newRow("KO") << QByteArray("KO") << false << 0 << 100u << AnswerRoute::Dropped;
    QTest::newRow("identity line") << QByteArray("Version_Firmware 118") << false << 0 << 100u << AnswerRoute::Dropped;
    QTest::newRow("key not at the start") << QByteArray(" GADV 1") << false << 0 << 100u << AnswerRoute::Dropped;
}

void TstAnswerDispatch::routeAnswer()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, imageMode);
    QFETCH(int, capturesRemaining);
    QFETCH(uint, binnedLines);
    QFETCH(AnswerRoute, route);

    QCOMPARE(AnswerDispatch::routeAnswer(line, imageMode, capturesRemaining, binnedLines), route);
}

// UNKNOWN pieces are sample data while a capture is awaited or one is still in flight. RAW_DATA
// counts in every case shown, and the other types listed never do.
void TstAnswerDispatch::samplePieces_data()
{
    QTest::addColumn<AnswerType>("type");
    QTest::addColumn<int>("capturesRemaining");
    QTest::addColumn<bool>("inFlight");
    QTest::addColumn<bool>("sample");

    QTest::newRow("UNKNOWN while a capture is awaited") << AnswerType::UNKNOWN << 1 << true << true;
    QTest::newRow("UNKNOWN with nothing awaited") << AnswerType::UNKNOWN << 0 << false << false;
    QTest::newRow("UNKNOWN tail of a capture in flight after STOP") << AnswerType::UNKNOWN << 0 << true << true;
    QTest::newRow("RAW_DATA whatever remains") << AnswerType::RAW_DATA << 0 << false << true;
    QTest::newRow("ANSWER") << AnswerType::ANSWER << 1 << true << false;
    QTest::newRow("INFO") << AnswerType::INFO << 1 << true << false;
    QTest::newRow("PHYSIO") << AnswerType::PHYSIO << 1 << true << false;
    QTest::newRow("RAW_XFER") << AnswerType::RAW_XFER << 1 << true << false;
}

void TstAnswerDispatch::samplePieces()
{
    QFETCH(AnswerType, type);
    QFETCH(int, capturesRemaining);
    QFETCH(bool, inFlight);
    QFETCH(bool, sample);

    QCOMPARE(AnswerDispatch::isSamplePiece(type, capturesRemaining, inFlight), sample);
}

// The requested count is kept only when connected and at most 100000; anything else becomes 0, as
// 100001 shows.
void TstAnswerDispatch::capturesRemaining_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("kept");

    QTest::newRow("connected") << 5 << true << 5;
    QTest::newRow("not connected") << 5 << false << 0;
    QTest::newRow("100000") << 100000 << true << 100000;
    QTest::newRow("beyond 100000") << 100001 << true << 0;
}

void TstAnswerDispatch::capturesRemaining()
{
    QFETCH(int, requested);
    QFETCH(bool, connected);
    QFETCH(int, kept);

    QCOMPARE(AnswerDispatch::sanitizedCapturesRemaining(requested, connected), kept);
}

void TstAnswerDispatch::rallDumpEndsAtTheAnswer()
{
    ReceiveQueue queue;
    const QByteArray dump = rallDump(20);
    // Cut across lines and separators, as the port delivers them.
    ScriptedBoard board(queue, {{0, dump.left(37)}, {5, dump.mid(37, 100)}, {10, dump.mid(137) + "OK\r\nGBLV 0\r\n"}});

    // Lines are ten bytes, so the cuts at 37 and 137 fall mid-line and the wait must join pieces
    // across chunks. The 3000 ms and 10000 ms bounds are far above the 5 ms gaps, so only the OK
    // ends this wait.
    const QueueWaits::RallCollection collected = QueueWaits::collectRallDump(queue, board.pump(), 3000, 10000, board.clock());

    QVERIFY(collected.endedWithAnswer);
    QCOMPARE(collected.lines.size(), 20);
    QCOMPARE(collected.lines.first(), QByteArray("10000000"));
    QCOMPARE(collected.lines.last(), QByteArray("10130000"));
    QCOMPARE(remaining(queue), QList<QByteArray>{"GBLV 0"}); // the ANSWER is gone, what follows stays
}

void TstAnswerDispatch::rallDumpTimesOutWithoutAnAnswer()
{
    ReceiveQueue queue;
    ScriptedBoard board(queue, {{0, "BAT 4.00\r\nBAT 4.00\r\n"}});

    // Nothing follows the chunk at 0, so the wait ends by its 200 ms bound with no answer. Lines
    // that are not dump lines are still collected as they came.
    const QueueWaits::RallCollection collected = QueueWaits::collectRallDump(queue, board.pump(), 200, 10000, board.clock());

    QVERIFY(board.nowMs > 200);
    QVERIFY(!collected.endedWithAnswer);
    QCOMPARE(collected.lines, (QList<QByteArray>{"BAT 4.00", "BAT 4.00"}));
}

void TstAnswerDispatch::identitySkipsShortAndFirmwareZeroRecords()
{
    ReceiveQueue queue;
    // The BAT line is too short for an identity and the first GINF carries firmware 0, so both are
    // skipped. The record at 5 ms is the one taken, and the GBLV after it is left for other
    // readers.
    ScriptedBoard board(queue, {{0, "BAT 4.00\r\n" + ginf("00") + "\r\n"}, {5, ginf("76") + "\r\nGBLV 0\r\n"}});

    const std::optional<AnswerParsers::GinfRecord> identity =
        QueueWaits::awaitIdentity(queue, board.pump(), 2000, 10000, board.clock());

    QVERIFY(identity);
    QCOMPARE(identity->firmwareVersion, 0x76);
    QCOMPARE(identity->integrationTimeMs, 100u);
    QCOMPARE(remaining(queue), QList<QByteArray>{"GBLV 0"});
}

void TstAnswerDispatch::identityTimeoutRunsFromTheLastRecord()
{
    ReceiveQueue queue;
    // Five unusable lines 150 ms apart keep a 400 ms wait alive past 400 ms.
    ScriptedBoard board(
        queue,
        {{0, "x\r\n"}, {150, "x\r\n"}, {300, "x\r\n"}, {450, "x\r\n"}, {600, "x\r\n"}, {700, ginf("76") + "\r\n"}});

    // Each unusable line arrives within 150 ms of the last, and the identity comes 100 ms after
    // the fifth. The 400 ms bound is therefore never exceeded between records, although the whole
    // wait runs past 700 ms.
    const std::optional<AnswerParsers::GinfRecord> identity =
        QueueWaits::awaitIdentity(queue, board.pump(), 400, 10000, board.clock());

    QVERIFY(identity);
}

void TstAnswerDispatch::identityTimesOut()
{
    ReceiveQueue queue;
    ScriptedBoard board(queue, {{0, "short\r\n"}, {400, ginf("76") + "\r\n"}});

    // Nothing usable comes after the short line at 0, so the 150 ms bound runs out long before the
    // identity due at 400 ms, which never reaches the queue.
    const std::optional<AnswerParsers::GinfRecord> identity =
        QueueWaits::awaitIdentity(queue, board.pump(), 150, 10000, board.clock());

    QVERIFY(!identity);
    QVERIFY(board.nowMs > 150);
    QVERIFY(board.nowMs < 400);
}

// A slow board: every piece comes 60 ms after the last, the whole answer
// takes far longer than the 150 ms of silence the waits allow.
QList<ScriptedBoard::Chunk> inSlowPieces(const QByteArray &answer, int pieceBytes)
{
    // Piece k holds the bytes from k * pieceBytes onwards and arrives at 60 * k ms; the last piece
    // may be shorter.
    QList<ScriptedBoard::Chunk> chunks;
    for (int at = 0; at < answer.size(); at += pieceBytes)
        chunks.append({60 * (at / pieceBytes), answer.mid(at, pieceBytes)});
    return chunks;
}

void TstAnswerDispatch::slowPiecesKeepTheWaitsAlive()
{
    ReceiveQueue queue;
    // The 204-byte dump in 20-byte pieces makes eleven pieces over 600 ms, four times the 150 ms
    // bound, yet no gap between pieces reaches that bound.
    ScriptedBoard dumpBoard(queue, inSlowPieces(rallDump(20) + "OK\r\n", 20));
    const QueueWaits::RallCollection collected = QueueWaits::collectRallDump(queue, dumpBoard.pump(), 150, 10000, dumpBoard.clock());
    QVERIFY(collected.endedWithAnswer);
    QCOMPARE(collected.lines.size(), 20);

    // A record whose pieces come slowly appears in the queue only with its
    // last one; the silence is between bytes, not between records.
    ScriptedBoard identityBoard(queue, inSlowPieces(ginf("76") + "\r\n", 3));
    // The 20-byte record in 3-byte pieces makes seven pieces, the last at 360 ms. It is whole only
    // then, past the 150 ms bound, and is still taken because the gaps between bytes stay at 60
    // ms.
    const std::optional<AnswerParsers::GinfRecord> identity =
        QueueWaits::awaitIdentity(queue, identityBoard.pump(), 150, 10000, identityBoard.clock());
    QVERIFY(identity);
    QCOMPARE(identity->firmwareVersion, 0x76);
}

// A board 300 ms between pieces: the dump takes far longer than the bound,
// which only counts the time since the last complete line.
void TstAnswerDispatch::verySlowDumpIsWaitedForWhileLinesKeepComing()
{
    ReceiveQueue queue;
    QList<ScriptedBoard::Chunk> chunks;
    const QByteArray dump = rallDump(20) + "OK\r\n";
    // The 204 bytes in 5-byte pieces make 41 pieces, the last at 12000 ms. A ten-byte line
    // completes every 600 ms, under the 2000 ms bound, and each 300 ms gap is under the 3000 ms
    // one.
    for (int at = 0, piece = 0; at < dump.size(); at += 5, ++piece)
        chunks.append({300 * piece, dump.mid(at, 5)});
    ScriptedBoard board(queue, chunks);
    const QueueWaits::RallCollection collected = QueueWaits::collectRallDump(queue, board.pump(), 3000, 2000, board.clock());
    QVERIFY(collected.endedWithAnswer);
    QCOMPARE(collected.lines.size(), 20);
    QVERIFY(board.nowMs > 10000);
}

// A link that never falls silent still ends the waits: lines that no answer
// holds so many of, or bytes that never end a line.
void TstAnswerDispatch::neverSilentLinkEndsTheWaitAtItsBound_data()
{
    // A chunk comes every 20 ms, so neither wait ever sees 150 ms of quiet. Repeated BAT lines end
    // the dump wait once one more than maxLinesAwaited lines are held. A lone x per chunk never
    // ends a line, so the 400 ms bound ends the wait within one chunk of it. The 8192-byte chunks
    // end it within nine chunks, well below 400 ms.
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("endsBeforeMs");
    QTest::newRow("lines without end") << QByteArray("BAT 4.00\r\n") << QueueWaits::maxLinesAwaited + 1 << 20 * 70;
    QTest::newRow("bytes without a line end") << QByteArray("x") << 0 << 400 + 20;
    // More than any answer holds, long before the time without a line ends it.
    QTest::newRow("a flood of bytes without a line end") << QByteArray(8192, 'x') << 0 << 9 * 20;
}

void TstAnswerDispatch::neverSilentLinkEndsTheWaitAtItsBound()
{
    QFETCH(QByteArray, repeated);
    QFETCH(int, lines);
    QFETCH(int, endsBeforeMs);
    QList<ScriptedBoard::Chunk> stream;
    for (int at = 0; at < 20000; at += 20)
        stream.append({at, repeated});
    // The same endless stream is run against both waits, each with a fresh queue and board, since
    // a board's chunks are used up as they are delivered.
    for (const bool drain : {false, true}) {
        ReceiveQueue queue;
        ScriptedBoard board(queue, stream);
        if (drain) {
            QueueWaits::drainUntilQuiet(queue, board.pump(), 150, 400, board.clock());
        } else {
            const QueueWaits::RallCollection collected =
                QueueWaits::collectRallDump(queue, board.pump(), 150, 400, board.clock());
            QVERIFY(!collected.endedWithAnswer);
            QCOMPARE(collected.lines.size(), lines);
        }
        // The message shows how far the clock ran when a row misses its bound.
        QVERIFY2(board.nowMs <= endsBeforeMs, qPrintable(QString::number(board.nowMs)));
    }
}

void TstAnswerDispatch::drainDropsTheTailUntilTheLinkIsQuiet()
{
    ReceiveQueue queue;
    // Before the board starts, the queue already holds one complete record and the start of the
    // next.
    queue.receive(QByteArray("1004000\r\n10050"));
    // The tail of a dump in slow pieces, then the answer to the next request
    // once the link was quiet.
    ScriptedBoard board(queue, {{0, "000\r\n1006"}, {60, "0000\r\n"}, {120, "OK\r\n1007"}, {600, "10080000\r\nOK\r\n"}});
    const qint64 dropped = QueueWaits::drainUntilQuiet(queue, board.pump(), 200, 10000, board.clock());
    // 23 equals the bytes the board delivers at 0, 60 and 120 ms (9 + 6 + 8). The 14 bytes queued
    // beforehand are cleared as well, as the two checks after show, without being part of that
    // count.
    QCOMPARE(dropped, qint64(23));
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.waitingSize(), 0);
    // The chunk at 600 ms comes 480 ms after the last one, beyond the 200 ms quiet bound, so the
    // drain has stopped before it and the next RALL reads it whole.
    const QueueWaits::RallCollection next = QueueWaits::collectRallDump(queue, board.pump(), 1000, 10000, board.clock());
    QVERIFY(next.endedWithAnswer);
    QCOMPARE(next.lines, QList<QByteArray>{"10080000"});
}

// The tail of a very slow dump lasts longer than the drain's bound: it is
// drained to its end all the same, so the next RALL never meets it.
void TstAnswerDispatch::drainWaitsForAVerySlowTail()
{
    ReceiveQueue queue;
    QList<ScriptedBoard::Chunk> chunks;
    const QByteArray tail = rallDump(12) + "OK\r\n";
    for (int at = 0, piece = 0; at < tail.size(); at += 5, ++piece)
        chunks.append({300 * piece, tail.mid(at, 5)});
    ScriptedBoard board(queue, chunks);
    // The 124-byte tail in 5-byte pieces makes 25 pieces, the last at 7200 ms. Each 300 ms gap is
    // under the 500 ms quiet bound, so the drain runs past its 3000 ms bound until all of them are
    // gone.
    QCOMPARE(QueueWaits::drainUntilQuiet(queue, board.pump(), 500, 3000, board.clock()), qint64(tail.size()));
    QVERIFY(board.nowMs > 3000);
    QVERIFY(queue.isEmpty());
}

void TstAnswerDispatch::acknowledgement_data()
{
    QTest::addColumn<QList<ScriptedBoard::Chunk>>("chunks");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<QList<QByteArray>>("left");

    using Chunks = QList<ScriptedBoard::Chunk>;
    // awaitAcknowledgement is given 200 ms. OK and KO both end it as acknowledged. The lambda
    // answer does too, after the UNKNOWN and BAT pieces before it are consumed, and only the
    // record after the answer stays queued.
    QTest::newRow("OK") << Chunks{{20, "OK\r\n"}} << true << QList<QByteArray>();
    QTest::newRow("KO counts too") << Chunks{{20, "KO\r\n"}} << true << QList<QByteArray>();
    QTest::newRow("lambda answer after other pieces, rest kept")
        << Chunks{{0, "1234\r\nBAT 4.00\r\n"}, {20, "Lambda1: 019500C8\r\nGBLV 0\r\n"}} << true
        << QList<QByteArray>{"GBLV 0"};
    QTest::newRow("only UNKNOWN pieces, all consumed")
        << Chunks{{0, "1234\r\n5678\r\n"}} << false << QList<QByteArray>();
    // The OK due at 400 ms is never pumped into the queue because the wait gives up at its 200 ms
    // bound, so nothing is left.
    QTest::newRow("answer too late") << Chunks{{400, "OK\r\n"}} << false << QList<QByteArray>();
}

void TstAnswerDispatch::acknowledgement()
{
    QFETCH(QList<ScriptedBoard::Chunk>, chunks);
    QFETCH(bool, acknowledged);
    QFETCH(QList<QByteArray>, left);

    ReceiveQueue queue;
    ScriptedBoard board(queue, chunks);

    QCOMPARE(QueueWaits::awaitAcknowledgement(queue, board.pump(), 200, board.clock()), acknowledged);
    QCOMPARE(remaining(queue), left);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstAnswerDispatch)
#include "tst_answerdispatch.moc"
