/*
 * Drives ReceiveQueue, which cuts the bytes the board sends into records at a separator (CR LF
 * unless setSeparator changes it), types each piece and keeps its value span. While the static
 * rawTransferMode is 1, it reads length-prefixed transfer frames instead, until an end frame sets
 * the mode back to 0. Bytes arrive through receive in reads of any size, and records are taken in
 * arrival order through firstRecord, takeFirstRecord or removeFirstRecord. The tests also check
 * the queue's bounds (waiting buffer, record count, held bytes), the dropping of sample-like
 * pieces before a capture request and the battery answer counter.
 */
#include "ReceiveQueue.h"

#include <QRegularExpression>
#include <QLoggingCategory>
#include <QtTest>

#include <memory>

// Lets AnswerType travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(AnswerType)

namespace
{

// A chunk of 0 or less sends the whole stream in one read. qMax keeps the step at least 1, so an
// empty stream loops zero times instead of for ever. For "OK\r\n" with chunk 3 the reads are
// "OK\r" and "\n".
void feedInChunks(ReceiveQueue &q, const QByteArray &stream, int chunk)
{
    if (chunk <= 0)
        chunk = qMax(1, int(stream.size()));
    for (int at = 0; at < stream.size(); at += chunk)
        q.receive(stream.mid(at, chunk));
}

// Empties the queue in arrival order and returns the pieces and, if asked, their types. Each
// record is freed when its unique_ptr leaves the loop body.
QList<QByteArray> drainPieces(ReceiveQueue &q, QList<AnswerType> *types = nullptr)
{
    QList<QByteArray> pieces;
    while (!q.isEmpty()) {
        const std::unique_ptr<AnswerRecord> r = q.takeFirstRecord();
        pieces << r->bytes();
        if (types)
            *types << r->type;
    }
    return pieces;
}

// Data frame of a module read: type, length MSB first, address LSB first, data.
QByteArray wireFrame(quint8 type, const QByteArray &address, const QByteArray &data)
{
    // wireFrame(1, 00 01 00 00, "abc") gives 01 00 03 00 01 00 00 61 62 63: the length 3 as 00 03,
    // then the address bytes exactly as passed, then the data.
    QByteArray f;
    f.append(char(type));
    f.append(char(data.size() >> 8));
    f.append(char(data.size() & 0xFF));
    f.append(address);
    f.append(data);
    return f;
}

// Laid out as wireFrame's header with no data. The rawTransfer rows show that it closes the
// transfer and sets rawTransferMode back to 0.
const QByteArray endFrame = QByteArray::fromHex("02000000000000");

// Two 3-byte frames at address 0x100 (wire bytes 00 01 00 00) and the end frame.
QByteArray twoFramesAndEnd()
{
    const QByteArray address = QByteArray::fromHex("00010000");
    return wireFrame(1, address, "abc") + wireFrame(1, address, "def") + endFrame;
}

// Records keep the type and length as they were on the wire but hold the address most significant
// byte first, so wire bytes 00 01 00 00 become 00 00 01 00.
QList<QByteArray> twoFramesAndEndRecords()
{
    return {QByteArray::fromHex("01000300000100") + "abc", QByteArray::fromHex("01000300000100") + "def", endFrame};
}

} // namespace

class TstReceiveQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These checks read the board link's trace lines, off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("veltranova.device.debug=true")); }
    void init();

    void classification_data();
    void classification();
    void cutting_data();
    void cutting();
    void separator_data();
    void separator();
    void rawTransfer_data();
    void rawTransfer();
    void interruptedTransferDoesNotShiftTheNext_data();
    void interruptedTransferDoesNotShiftTheNext();
    void frameLongerThanFrameBuffer_data();
    void frameLongerThanFrameBuffer();
    void fullWaitingBuffer_data();
    void fullWaitingBuffer();
    void oneByteSeparatorOverFullWaitingBuffer();
    void droppingPendingSamplesKeepsTheAnswers_data();
    void droppingPendingSamplesKeepsTheAnswers();
    void batteryAnswersAreCounted();
};

// Before a capture request: what could be taken for its samples goes, the
// answers others wait for stay in their order. Bytes still waiting for their
// line end stay only when they are the start of a text answer still coming,
// and become part of no sample piece: the line they begin is kept whole only
// when it reads as a text answer.
void TstReceiveQueue::droppingPendingSamplesKeepsTheAnswers_data()
{
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<bool>("lineInProgress");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<QList<QByteArray>>("pieces");
    const QByteArray samples("\x81\x82\x83\x84");
    // Waiting bytes are kept only when lineInProgress is true and they could still open a text
    // answer. "GBTP 1" is dropped when idle, and "1281", "GX" or over-long text are dropped even
    // while a line is arriving.
    QTest::newRow("binary bytes, arriving") << QByteArray("\x01\x02\x03") << true << false << samples + "\r\n"
                                            << QList<QByteArray>{samples};
    QTest::newRow("text answer, arriving")
        << QByteArray("GBTP 1") << true << true << QByteArray("2.5\r\n") << QList<QByteArray>{"GBTP 12.5"};
    QTest::newRow("text answer, idle") << QByteArray("GBTP 1") << false << false << samples + "\r\n"
                                       << QList<QByteArray>{samples};
    // Kept bytes join the line they begin only when that line reads as a text answer, so "GB" then
    // "LV 3" gives "GBLV 3". When samples follow instead, the kept bytes vanish and the piece
    // holds just the samples.
    QTest::newRow("first bytes of a key, completed")
        << QByteArray("GB") << true << true << QByteArray("LV 3\r\n") << QList<QByteArray>{"GBLV 3"};
    QTest::newRow("first bytes of a key, then samples") << QByteArray("GB") << true << true << samples + "\r\n"
                                                        << QList<QByteArray>{samples};
    QTest::newRow("first bytes of a battery answer, completed")
        << QByteArray("128-1") << true << true << QByteArray("28\r\n") << QList<QByteArray>{"128-128"};
    QTest::newRow("digits, then samples") << QByteArray("12") << true << true << samples + "\r\n" + samples + "\r\n"
                                          << QList<QByteArray>{samples, samples};
    // When the samples start with the separator, the kept digits end at once as an empty piece,
    // not as "12".
    QTest::newRow("digits, then samples that begin with the separator")
        << QByteArray("12") << true << true << "\r\n" + samples + "\r\n"
        << QList<QByteArray>{"", samples};
    QTest::newRow("digits, then samples longer than a text answer")
        << QByteArray("12") << true << true << QByteArray(300, '\x81') + "\r\n"
        << QList<QByteArray>{QByteArray(300, '\x81')};
    QTest::newRow("a short reply's start, then samples") << QByteArray("OK") << true << true << samples + "\r\n"
                                                         << QList<QByteArray>{samples};
    // Samples that read as text are the board's to avoid, kept bytes or not.
    QTest::newRow("a short reply's start, then text")
        << QByteArray("OK") << true << true << QByteArray("AB\r\n") << QList<QByteArray>{"OKAB"};
    QTest::newRow("digits that no answer begins with") << QByteArray("1281") << true << false << samples + "\r\n"
                                                       << QList<QByteArray>{samples};
    QTest::newRow("letters that no answer begins with") << QByteArray("GX") << true << false << samples + "\r\n"
                                                        << QList<QByteArray>{samples};
    // "GBTP " plus 200 digits is 205 bytes, past the 200 bytes a text piece may have
    // (classification types a 201-byte piece as RAW_DATA), so it is dropped.
    QTest::newRow("text beyond the length of a text answer")
        << QByteArray("GBTP ") + QByteArray(200, '1') << true << false << samples + "\r\n"
        << QList<QByteArray>{samples};
}

void TstReceiveQueue::droppingPendingSamplesKeepsTheAnswers()
{
    QFETCH(QByteArray, waiting);
    QFETCH(bool, lineInProgress);
    QFETCH(bool, kept);
    QFETCH(QByteArray, later);
    QFETCH(QList<QByteArray>, pieces);
    ReceiveQueue q;
    const QByteArray raw(300, 'r');
    // The backlog is cut into "12", "GBLV 3", 300 raw bytes and "OVERLOAD 1", followed by the
    // row's waiting bytes, which still have no line end.
    q.receive("12\r\nGBLV 3\r\n" + raw + "\r\nOVERLOAD 1\r\n" + waiting);
    const qint64 heldBefore = q.heldBytes();
    // waitingStart counts from the first byte ever received, so it equals the total received minus
    // the bytes still waiting.
    QCOMPARE(q.waitingStart(), q.receivedBytes() - waiting.size());
    // The count returned is 2 for "12" (a digits-only piece counts as sample-like) plus 300 for
    // the raw piece, plus the waiting bytes when they are not kept.
    QCOMPARE(q.dropPendingSamples(lineInProgress), qint64(2 + 300 + (kept ? 0 : waiting.size())));
    QCOMPARE(q.waitingSize(), kept ? int(waiting.size()) : 0);
    // heldBytes drops with the records removed. After draining it is 0 even when waiting bytes
    // were kept, so waiting bytes are not counted in it.
    QVERIFY(q.heldBytes() < heldBefore);
    QList<AnswerType> types;
    QCOMPARE(drainPieces(q, &types), (QList<QByteArray>{"GBLV 3", "OVERLOAD 1"}));
    QCOMPARE(q.heldBytes(), qint64(0));
    // What comes after the request begins its own pieces; a text answer
    // still coming ends with it. One byte at a time cuts the same.
    for (const char c : later)
        q.receive(&c, 1);
    QCOMPARE(drainPieces(q), pieces);
}

// Battery answers are counted where the link is cut, whoever takes them.
void TstReceiveQueue::batteryAnswersAreCounted()
{
    ReceiveQueue q;
    // Of the three full lines only "128-128" adds to the count, though classification types
    // "BAT-128" as PHYSIO as well; "128-1280" adds nothing, and "12" waits.
    q.receive("128-128\r\nBAT-128\r\n128-1280\r\n12");
    QCOMPARE(q.batteryAnswers(), quint64(1));
    // "12" completed by "8-130" reads "128-130" and counts, so a battery answer split across reads
    // is counted once its line ends.
    q.receive("8-130\r\n");
    QCOMPARE(q.batteryAnswers(), quint64(2));
    q.dropPendingSamples();
    drainPieces(q);
    QCOMPARE(q.batteryAnswers(), quint64(2));
}

// rawTransferMode is static and shared by every queue, and rows that end inside a transfer leave
// it at 1. It is reset before each row so no row inherits binary mode.
void TstReceiveQueue::init()
{
    ReceiveQueue::rawTransferMode = 0;
}

void TstReceiveQueue::classification_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<AnswerType>("type");
    QTest::addColumn<uint>("valueStart");
    QTest::addColumn<uint>("valueLength");
    QTest::addColumn<QByteArray>("value");

    const QByteArray hex200(200, 'A');
    // Pieces of up to 200 bytes are read as text. At 201 bytes a piece is RAW_DATA whatever it
    // begins with, so "OK" followed by 199 blanks is not an answer.
    QTest::newRow("200 bytes") << hex200 << AnswerType::UNKNOWN << 0u << 200u << hex200;
    QTest::newRow("201 bytes") << QByteArray(201, 'A') << AnswerType::RAW_DATA << 0u << 201u << QByteArray(201, 'A');
    QTest::newRow("201 bytes beginning OK") << QByteArray("OK") + QByteArray(199, ' ') << AnswerType::RAW_DATA << 0u
                                            << 201u << QByteArray("OK") + QByteArray(199, ' ');
    // value() returns the span valueStart and valueLength give; a length of 0 means value() is
    // empty, and unknown pieces get the whole piece as their value.
    QTest::newRow("empty piece") << QByteArray() << AnswerType::UNKNOWN << 0u << 0u << QByteArray();
    QTest::newRow("PHYSIO") << QByteArray("128-128") << AnswerType::PHYSIO << 0u << 0u << QByteArray();
    // The dash form takes precedence over the BAT prefix: "BAT-128" is PHYSIO, not INFO as "BAT
    // 3.91V" is.
    QTest::newRow("PHYSIO wins over BAT") << QByteArray("BAT-128") << AnswerType::PHYSIO << 0u << 0u << QByteArray();
    QTest::newRow("no dash") << QByteArray("128_128") << AnswerType::UNKNOWN << 0u << 7u << QByteArray("128_128");
    // An 8-byte piece with a dash is not PHYSIO, while the 7-byte "128-128" is.
    QTest::newRow("dash in 8 bytes") << QByteArray("128-1280") << AnswerType::UNKNOWN << 0u << 8u << QByteArray("128-1280");
    QTest::newRow("firmware line with e-acute")
        << QByteArray("Rechargement de la configuration stock\xE9 en flash : 1") << AnswerType::INFO << 0u << 0u << QByteArray();
    // The firmware line matches only with the byte 0xE9 and its trailing blank. Cut off after the
    // colon, it is an unknown 50-byte piece.
    QTest::newRow("firmware line without its trailing blank")
        << QByteArray("Rechargement de la configuration stock\xE9 en flash :") << AnswerType::UNKNOWN << 0u << 50u
        << QByteArray("Rechargement de la configuration stock\xE9 en flash :");
    QTest::newRow("firmware line, background") << QByteArray("Background tableau pixels (2048 valeurs):")
                                               << AnswerType::INFO << 0u << 0u << QByteArray();
    QTest::newRow("Version_Firmware") << QByteArray("Version_Firmware: 118") << AnswerType::ANSWER << 18u << 0u << QByteArray();
    QTest::newRow("Version_Hardware") << QByteArray("Version_Hardware: V1.3") << AnswerType::ANSWER << 18u << 0u << QByteArray();
    // In these rows only Firmware and Hardware are recognised after Version_, and only Lambda3
    // among the Lambda lines.
    QTest::newRow("Version_ other") << QByteArray("Version_Software: 2") << AnswerType::UNKNOWN << 0u << 19u
                                    << QByteArray("Version_Software: 2");
    QTest::newRow("Write parameter") << QByteArray("Write parameter: 123456 ok") << AnswerType::ANSWER << 17u << 6u
                                     << QByteArray("123456");
    // value() is clipped to the piece: "Write parameter: 12" keeps valueLength 6 but returns only
    // the two bytes present.
    QTest::newRow("Write parameter, value clipped") << QByteArray("Write parameter: 12") << AnswerType::ANSWER << 17u
                                                    << 6u << QByteArray("12");
    QTest::newRow("Flash cycle") << QByteArray("Flash cycle : 12") << AnswerType::ANSWER << 14u << 0u << QByteArray();
    QTest::newRow("Serial_Number") << QByteArray("Serial_Number: AB12") << AnswerType::ANSWER << 15u << 0u << QByteArray();
    QTest::newRow("Part_Number") << QByteArray("Part_Number: PN0000") << AnswerType::ANSWER << 13u << 0u << QByteArray();
    QTest::newRow("Parameter") << QByteArray("Parameter: 1") << AnswerType::ANSWER << 11u << 0u << QByteArray();
    QTest::newRow("Reception") << QByteArray("Reception: 123456789") << AnswerType::ANSWER << 11u << 9u
                               << QByteArray("123456789");
    QTest::newRow("OVERLOAD") << QByteArray("OVERLOAD 1") << AnswerType::INFO << 0u << 10u << QByteArray("OVERLOAD 1");
    QTest::newRow("Lambda3") << QByteArray("Lambda3 : 600") << AnswerType::ANSWER << 9u << 0u << QByteArray();
    QTest::newRow("Lambda5") << QByteArray("Lambda5 : 600") << AnswerType::UNKNOWN << 0u << 13u << QByteArray("Lambda5 : 600");
    QTest::newRow("Lambda without digit") << QByteArray("Lambda") << AnswerType::UNKNOWN << 0u << 6u << QByteArray("Lambda");
    QTest::newRow("GADV") << QByteArray("GADV 1 0 0 350 1000 2048") << AnswerType::ANSWER << 5u << 0u << QByteArray();
    QTest::newRow("BAT") << QByteArray("BAT 3.91V") << AnswerType::INFO << 4u << 0u << QByteArray();
    QTest::newRow("OK") << QByteArray("OK") << AnswerType::ANSWER << 0u << 0u << QByteArray();
    QTest::newRow("$$") << QByteArray("$$") << AnswerType::ANSWER << 0u << 0u << QByteArray();
    QTest::newRow("GSOC") << QByteArray("GSOC 1 10 20") << AnswerType::ANSWER << 0u << 0u << QByteArray();
    QTest::newRow("one byte of a reply") << QByteArray("O") << AnswerType::UNKNOWN << 0u << 1u << QByteArray("O");
}

void TstReceiveQueue::classification()
{
    QFETCH(QByteArray, piece);
    QFETCH(AnswerType, type);
    QFETCH(uint, valueStart);
    QFETCH(uint, valueLength);
    QFETCH(QByteArray, value);

    auto q = std::make_unique<ReceiveQueue>();
    q->receive(piece + "\r\n");
    // The single CR LF must end exactly one record, whatever the piece holds, even when it is
    // empty.
    QCOMPARE(q->recordCount(), 1);
    const AnswerRecord *r = q->firstRecord();
    QCOMPARE(r->bytes(), piece);
    QCOMPARE(r->length, quint32(piece.size()));
    QCOMPARE(r->type, type);
    QCOMPARE(r->valueStart, valueStart);
    QCOMPARE(r->valueLength, valueLength);
    QCOMPARE(r->value(), value);
    // The test only requires arrivalTicks to be set to a positive value when the piece is cut.
    QVERIFY(r->arrivalTicks > 0);
}

void TstReceiveQueue::cutting_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("waiting");

    // Chunk 0 means one read. The other rows split the stream so that the separator or a piece
    // spans several reads.
    QTest::newRow("one reply") << QByteArray("OK\r\n") << 0 << QList<QByteArray>{"OK"} << 0;
    QTest::newRow("CR LF in the second read") << QByteArray("OK\r\n") << 2 << QList<QByteArray>{"OK"} << 0;
    QTest::newRow("separator split across reads") << QByteArray("OK\r\n") << 3 << QList<QByteArray>{"OK"} << 0;
    QTest::newRow("byte by byte") << QByteArray("OK\r\nGBLV 12\r\n") << 1 << QList<QByteArray>{"OK", "GBLV 12"} << 0;
    QTest::newRow("two separators in a row") << QByteArray("OK\r\n\r\nKO\r\n") << 0
                                             << QList<QByteArray>{"OK", "", "KO"} << 0;
    // Only the full pair cuts, so the first CR of "\r\r\n" stays in the piece.
    QTest::newRow("lone CR is data") << QByteArray("\r\r\n") << 0 << QList<QByteArray>{"\r"} << 0;
    // "GADV 1" has no line end yet, so its 6 bytes stay in the waiting buffer and make no record.
    QTest::newRow("unfinished line waits") << QByteArray("OK\r\nGADV 1") << 0 << QList<QByteArray>{"OK"} << 6;
    // Pieces of 16383 to 16385 bytes arrive over three reads of 8191 bytes and must come out
    // whole.
    QTest::newRow("16383-byte piece kept") << QByteArray(16383, 'a') + "\r\nOK\r\n" << 8191
                                           << QList<QByteArray>{QByteArray(16383, 'a'), "OK"} << 0;
    // 8192 16-bit samples (or 4096 32-bit ones) with no separator pair inside.
    QTest::newRow("16384-byte piece kept") << QByteArray(16384, 'a') + "\r\nOK\r\n" << 8191
                                           << QList<QByteArray>{QByteArray(16384, 'a'), "OK"} << 0;
    QTest::newRow("16385-byte piece kept") << QByteArray(16385, 'a') + "\r\nOK\r\n" << 8191
                                           << QList<QByteArray>{QByteArray(16385, 'a'), "OK"} << 0;
    // 65534 bytes plus their CR LF make 65536, the overflow amount fullWaitingBuffer expects in
    // its message; the row name marks this as the longest piece kept.
    QTest::newRow("longest piece the waiting buffer holds") << QByteArray(65534, 'a') + "\r\nOK\r\n" << 8191
                                                            << QList<QByteArray>{QByteArray(65534, 'a'), "OK"} << 0;
}

void TstReceiveQueue::cutting()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chunk);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, waiting);

    auto q = std::make_unique<ReceiveQueue>();
    feedInChunks(*q, stream, chunk);
    QCOMPARE(drainPieces(*q), pieces);
    QCOMPARE(q->waitingSize(), waiting);
}

void TstReceiveQueue::separator_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("stored");

    // With "\n" alone as the separator, the CR before it stays in the piece. currentSeparator
    // returns the separator as stored.
    QTest::newRow("LF keeps the CR of a GADV answer")
        << QByteArray() << QByteArray("\n") << QByteArray("GADV 1 0 0 350 1000 2048\r\n")
        << QList<QByteArray>{"GADV 1 0 0 350 1000 2048\r"} << QByteArray("\n");
    QTest::newRow("back to CR LF") << QByteArray() << QByteArray("\r\n") << QByteArray("OK\r\n")
                                   << QList<QByteArray>{"OK"} << QByteArray("\r\n");
    // setSeparator cuts what is already waiting right away: "A" is cut at once, while "B" waits
    // and ends at the next "\n" as "B\r".
    QTest::newRow("waiting bytes cut by the new separator")
        << QByteArray("A\nB") << QByteArray("\n") << QByteArray("\r\n") << QList<QByteArray>{"A", "B\r"}
        << QByteArray("\n");
    // Only the first 8 bytes are stored, so "x" is cut at "ABCDEFGH" and "IJ" is left waiting.
    QTest::newRow("longer than 8 bytes is cut to 8") << QByteArray() << QByteArray("ABCDEFGHIJ")
                                                      << QByteArray("xABCDEFGHIJ")
                                                      << QList<QByteArray>{"x"} << QByteArray("ABCDEFGH");
    // An empty separator would match everywhere and cut empty pieces for ever.
    QTest::newRow("empty separator refused") << QByteArray() << QByteArray() << QByteArray("OK\r\n")
                                             << QList<QByteArray>{"OK"} << QByteArray("\r\n");
}

void TstReceiveQueue::separator()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, after);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, stored);

    auto q = std::make_unique<ReceiveQueue>();
    q->receive(before);
    // The separator is set between the two receives, so bytes already waiting meet the new
    // separator.
    q->setSeparator(separator.constData(), int(separator.size()));
    QCOMPARE(q->currentSeparator(), stored);
    q->receive(after);
    QCOMPARE(drainPieces(*q), pieces);
}

void TstReceiveQueue::rawTransfer_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("modeAfter");

    // These rows vary only how the frames are split across reads, and the records must come out
    // the same.
    QTest::newRow("two frames and end frame") << twoFramesAndEnd() << 0 << twoFramesAndEndRecords() << 0;
    QTest::newRow("one byte per read") << twoFramesAndEnd() << 1 << twoFramesAndEndRecords() << 0;
    QTest::newRow("frame split in three") << twoFramesAndEnd() << 4 << twoFramesAndEndRecords() << 0;
    // Text that follows the end frame in the same read is not cut into pieces.
    QTest::newRow("text after the end frame is discarded") << twoFramesAndEnd() + "OK\r\n" << 0
                                                          << twoFramesAndEndRecords() << 0;
    // CR LF bytes in the address and data do not cut a frame, and with no end frame the mode stays
    // 1.
    QTest::newRow("separator bytes inside a frame")
        << wireFrame(1, QByteArray::fromHex("0d0a0d0a"), "\r\n") << 0
        << QList<QByteArray>{QByteArray::fromHex("0100020a0d0a0d0d0a")} << 1;
    QTest::newRow("empty data frame") << wireFrame(1, QByteArray::fromHex("00000000"), QByteArray()) << 0
                                      << QList<QByteArray>{QByteArray::fromHex("01000000000000")} << 1;
    // Eight of the ten bytes make no record and, unlike unfinished text, add nothing to
    // waitingSize.
    QTest::newRow("unfinished frame waits") << wireFrame(1, QByteArray::fromHex("00010000"), "abc").left(8) << 0
                                            << QList<QByteArray>{} << 1;
}

void TstReceiveQueue::rawTransfer()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chunk);
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, modeAfter);

    auto q = std::make_unique<ReceiveQueue>();
    ReceiveQueue::rawTransferMode = 1;
    feedInChunks(*q, stream, chunk);
    QList<AnswerType> types;
    QCOMPARE(drainPieces(*q, &types), records);
    // Every record of a transfer is typed RAW_XFER.
    QCOMPARE(types.count(AnswerType::RAW_XFER), records.size());
    QCOMPARE(ReceiveQueue::rawTransferMode, modeAfter);
    QCOMPARE(q->waitingSize(), 0);
}

void TstReceiveQueue::interruptedTransferDoesNotShiftTheNext_data()
{
    QTest::addColumn<QByteArray>("interrupted");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QList<QByteArray>>("records");

    // The end frame ends the transfer after its header, and is handed on as
    // one: its data never comes.
    QTest::newRow("end frame announcing data")
        << QByteArray::fromHex("02000500000000") << false
        << QList<QByteArray>{QByteArray::fromHex("02000000000000"), "OK"};
    // Five header bytes arrive, then the test ends the transfer itself; those bytes must not end
    // up in front of "OK".
    QTest::newRow("abort in the middle of a frame")
        << QByteArray::fromHex("0100030001") << true << QList<QByteArray>{"OK"};
}

void TstReceiveQueue::interruptedTransferDoesNotShiftTheNext()
{
    QFETCH(QByteArray, interrupted);
    QFETCH(bool, abort);

    auto q = std::make_unique<ReceiveQueue>();
    ReceiveQueue::rawTransferMode = 1;
    q->receive(interrupted);
    if (abort)
        ReceiveQueue::rawTransferMode = 0;
    // Both rows must be back in text mode before "OK" arrives.
    QCOMPARE(ReceiveQueue::rawTransferMode, 0);
    q->receive("OK\r\n");
    QTEST(drainPieces(*q), "records");

    // A new transfer afterwards must parse as if nothing had come before it.
    ReceiveQueue::rawTransferMode = 1;
    q->receive(twoFramesAndEnd());
    QCOMPARE(drainPieces(*q), twoFramesAndEndRecords());
}

void TstReceiveQueue::frameLongerThanFrameBuffer_data()
{
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<bool>("kept");

    // maxFrameData is the largest data length a record holds. One byte more drops the frame with a
    // debug message, yet the frames after it are still parsed.
    QTest::newRow("600 bytes") << 600 << true;
    QTest::newRow("fills a record") << ReceiveQueue::maxFrameData << true;
    QTest::newRow("one byte more than a record") << ReceiveQueue::maxFrameData + 1 << false;
    QTest::newRow("largest length") << 65535 << false;
}

void TstReceiveQueue::frameLongerThanFrameBuffer()
{
    QFETCH(int, dataLength);
    QFETCH(bool, kept);

    // Filling the data with i * 7 makes any shifted or lost byte show in the comparison.
    QByteArray data(dataLength, '\0');
    for (int i = 0; i < dataLength; ++i)
        data[i] = char(i * 7);
    const QByteArray big = wireFrame(1, QByteArray::fromHex("00020000"), data);

    if (!kept)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("\\[QUEUES\\] transfer frame of \\d+ data bytes dropped"));
    auto q = std::make_unique<ReceiveQueue>();
    ReceiveQueue::rawTransferMode = 1;
    // Reads one byte shorter than readCapacity make the big frame span several reads.
    feedInChunks(*q, big + twoFramesAndEnd(), ReceiveQueue::readCapacity - 1);

    QList<QByteArray> expected = twoFramesAndEndRecords();
    if (kept)
        expected.prepend(QByteArray::fromHex("01") + big.mid(1, 2) + QByteArray::fromHex("00000200") + data);
    QCOMPARE(drainPieces(*q), expected);
    // The end frame still closes the transfer after a dropped frame.
    QCOMPARE(ReceiveQueue::rawTransferMode, 0);
}

void TstReceiveQueue::fullWaitingBuffer_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<bool>("discarded");

    // 70000 bytes without a separator never form a piece; the line after them
    // must still come through.
    QList<QByteArray> noSeparator;
    for (int sent = 0; sent < 70000; sent += 7000)
        noSeparator << QByteArray(7000, 'x');
    // The first 65536 bytes are discarded with the message. The 4464 left (70000 − 65536) end as
    // one piece at the next CR LF, followed by "OK".
    QTest::newRow("full without a separator") << (noSeparator << "\r\nOK\r\n")
                                              << QList<QByteArray>{QByteArray(70000 - 65536, 'x'), "OK"} << true;

    // The buffer fills in the middle of a read that holds separators: what is
    // complete is cut first, so nothing behind it is lost.
    const QByteArray rest = "\r\n" + QByteArray(6000, 'y') + "\r\nOK\r\n";
    // 60000 bytes plus the 6010 bytes of rest exceed 65536, but the pieces are cut before the
    // buffer fills, so no message is expected and all three pieces arrive.
    QTest::newRow("full with a separator in the read") << QList<QByteArray>{QByteArray(60000, 'x'), rest}
                                                       << QList<QByteArray>{QByteArray(60000, 'x'), QByteArray(6000, 'y'), "OK"}
                                                       << false;
}

void TstReceiveQueue::fullWaitingBuffer()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, discarded);

    if (discarded)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[QUEUES\\] inWaitingBuffer overflowed by 65536 bytes$"));
    auto q = std::make_unique<ReceiveQueue>();
    for (const QByteArray &chunk : chunks)
        q->receive(chunk);
    QCOMPARE(drainPieces(*q), pieces);
    QCOMPARE(q->waitingSize(), 0);
}


// Setting a one-byte separator over a full waiting buffer cuts 65536 empty
// pieces in one go: each record holds only its piece, and the records held
// stay within their bounds (later pieces are dropped until some are taken).
void TstReceiveQueue::oneByteSeparatorOverFullWaitingBuffer()
{
    ReceiveQueue q;
    // waitingCapacity bytes with no CR LF fill the waiting buffer and make no record.
    q.receive(QByteArray(ReceiveQueue::waitingCapacity, 'A'));
    QCOMPARE(q.recordCount(), 0);
    q.setSeparator("A", 1);
    q.receive(QByteArray("A"));
    // The record count stops at maxRecords, and the surplus is counted in droppedRecords.
    QCOMPARE(q.recordCount(), ReceiveQueue::maxRecords);
    QCOMPARE(q.droppedRecords(), qint64(1));
    // Each empty record costs only recordOverhead, so heldBytes is maxRecords times that.
    QCOMPARE(q.heldBytes(), qint64(ReceiveQueue::maxRecords) * ReceiveQueue::recordOverhead);
    QVERIFY(q.heldBytes() <= ReceiveQueue::maxHeldBytes);

    // Room again once a consumer took records.
    QVERIFY(q.takeFirstRecord());
    // Once a slot is free, "OKA" cuts "OK" into it, filling the queue again.
    q.receive(QByteArray("OKA"));
    QCOMPARE(q.recordCount(), ReceiveQueue::maxRecords);
    while (q.recordCount() > 1)
        q.removeFirstRecord();
    QCOMPARE(q.firstRecord()->bytes(), QByteArray("OK"));
    // heldBytes is the piece length plus recordOverhead for each record: 2 for "OK" plus one
    // overhead.
    QCOMPARE(q.heldBytes(), qint64(2 + ReceiveQueue::recordOverhead));
}

QTEST_APPLESS_MAIN(TstReceiveQueue)
#include "tst_receivequeue.moc"
