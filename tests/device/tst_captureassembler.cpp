/*
 * Tests the path a capture takes from the board's bytes to a spectrum or an image. ReceiveQueue
 * cuts a byte stream into records, and routeSamplePiece picks which records carry samples.
 * CaptureAssembler, armed with an expected size, joins the pieces again with the separator put
 * back between them, and a capture must be taken after it reports Complete. isCaptureVaried and
 * CaptureRetryCounter then accept or retry the capture, after which decodeSamples, foldIntoMean,
 * subtractDark and captureAxis turn the bytes into corrected values. ImageAssembler places image
 * rows by count, and the local helpers feed every test through the real queue.
 */
#include "CaptureAssembler.h"
#include "ImageAssembler.h"
#include "OrlaParams.h"
#include "ReceiveQueue.h"

#include "../core/FuzzyCompare.h"

#include <QtTest>

#include <limits>

namespace
{

// n bytes that never form a text answer the queue would classify otherwise.
QByteArray filler(int n, char first = 'a')
{
    // Zero-filled first, then each byte is overwritten with first + i % 20, so a run cycles
    // through 20 consecutive characters. A misplaced or dropped piece therefore shows up in a byte
    // comparison.
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(first + i % 20);
    return bytes;
}

// Cuts a stream as the board's link does and returns the records' bytes and types.
struct Pieces {
    // Kept parallel to types: index i in both lists describes the same record, in the order the
    // queue produced them.
    QList<QByteArray> bytes;
    QList<AnswerType> types;
};
// The whole stream goes into one receive call, and then every record is drained in order. No
// record is left behind for a later test.
Pieces cutByQueue(const QByteArray &stream)
{
    ReceiveQueue queue;
    queue.receive(stream);
    Pieces pieces;
    while (!queue.isEmpty()) {
        // takeFirstRecord hands over ownership, so each record is freed at the end of its
        // iteration, once its bytes and type have been copied.
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        pieces.bytes << record->bytes();
        pieces.types << record->type;
    }
    return pieces;
}

// "P" pending, "C" complete, "I" ignored, "L" too long: one letter per piece.
QString appendAll(CaptureAssembler &assembler, const QList<QByteArray> &pieces)
{
    // Letters follow the piece order. For example, "PPC" means the first two pieces left the
    // capture pending and the third completed it.
    QString outcome;
    for (const QByteArray &piece : pieces) {
        switch (assembler.append(piece)) {
        case CaptureAssembler::Append::Ignored:
            outcome += QLatin1Char('I');
            break;
        case CaptureAssembler::Append::Pending:
            outcome += QLatin1Char('P');
            break;
        case CaptureAssembler::Append::Complete:
            outcome += QLatin1Char('C');
            break;
        case CaptureAssembler::Append::TooLong:
            outcome += QLatin1Char('L');
            break;
        }
    }
    return outcome;
}

// High byte first. For example, 1000 gives 0x03 0xE8, and 0x0D0A gives a CR LF pair, which the
// queue takes for a separator.
QByteArray bigEndian16(const QVector<int> &samples)
{
    QByteArray bytes;
    for (int s : samples) {
        bytes += char(s >> 8);
        bytes += char(s & 0xFF);
    }
    return bytes;
}

} // namespace

class TstCaptureAssembler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A script may set any exposure: the time-out stays a valid interval.
    void captureTimeout_data()
    {
        QTest::addColumn<float>("exposureMs");
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<int>("timeoutMs");
        const float inf = std::numeric_limits<float>::infinity();
        // Expected time-outs for a 100 ms exposure: 6000 ms for a single capture and 1700 ms for a
        // cyclic one. The two rows below check that huge or infinite exposures end at int's
        // maximum rather than overflowing.
        QTest::newRow("single") << 100.0f << false << 6000;
        QTest::newRow("cyclic") << 100.0f << true << 1700;
        QTest::newRow("1e30 held to the largest interval") << 1e30f << false << std::numeric_limits<int>::max();
        QTest::newRow("+inf held to the largest interval") << inf << true << std::numeric_limits<int>::max();
    }

    void captureTimeout()
    {
        QFETCH(float, exposureMs);
        QFETCH(bool, cyclic);
        QFETCH(int, timeoutMs);
        // captureTimeoutMs takes the exposure as a float, so infinity is a possible input.
        QCOMPARE(captureTimeoutMs(exposureMs, cyclic), timeoutMs);
    }

    // Qt Test runs each _data slot first and then calls the slot of the same name once per row it
    // added.
    void expectedBytes_data();
    void expectedBytes();
    void routing_data();
    void routing();
    void reassemblesWhatTheQueueCut_data();
    void reassemblesWhatTheQueueCut();
    void piecesCompleteAtExpectedSize_data();
    void piecesCompleteAtExpectedSize();
    void staleBytesNeverReachTheNextCapture_data();
    void staleBytesNeverReachTheNextCapture();
    void retries_data();
    void retries();
    void variedTest_data();
    void variedTest();
    void decoding_data();
    void decoding();
    void averagedCount_data();
    void averagedCount();
    void runningMeanOfFourCaptures();
    void darkSubtraction_data();
    void darkSubtraction();
    void captureAxis_data();
    void captureAxis();
    void endToEndFromStreamToCorrectedSpectrum();

    // Image tests: ImageAssembler places fixed-width rows by their count rather than by their byte
    // offset.
    void imageRowsFromQueue_data();
    void imageRowsFromQueue();
    void imageRowWithLostBytesKeepsLaterRowsInPlace();
    void imageRowLongerThanTheWidthIsRefused();
    void imageRowsBeyondTheImageAreCountedNotStored();
    void imageProgress_data();
    void imageProgress();
};

void TstCaptureAssembler::expectedBytes_data()
{
    QTest::addColumn<quint32>("pointCount");
    QTest::addColumn<quint32>("imageWidth");
    QTest::addColumn<bool>("pixelMode");
    QTest::addColumn<int>("sampleBits");
    QTest::addColumn<qint64>("expected");

    // Rows up to 16 bits take two bytes per sample and rows above take four. Worked values: 2048 ×
    // 2 = 4096, 1280 columns × 2 = 2560, 2048 × 4 = 8192, 100 × 4 = 400, and 1280 × 4 = 5120.
    QTest::newRow("2048 points, 16 bits") << 2048u << 1280u << false << 16 << qint64(4096);
    QTest::newRow("pixel mode counts columns") << 2048u << 1280u << true << 12 << qint64(2560);
    QTest::newRow("24-bit samples take four bytes") << 2048u << 1280u << false << 24 << qint64(8192);
    QTest::newRow("17 bits already four bytes") << 100u << 1280u << false << 17 << qint64(400);
    QTest::newRow("pixel mode, 32 bits") << 2048u << 1280u << true << 32 << qint64(5120);
}

void TstCaptureAssembler::expectedBytes()
{
    QFETCH(quint32, pointCount);
    QFETCH(quint32, imageWidth);
    QFETCH(bool, pixelMode);
    QFETCH(int, sampleBits);
    QFETCH(qint64, expected);

    // Only the three fields under test are set; the rest keep their defaults.
    OrlaParams params;
    params.pointCount = pointCount;
    params.imageWidth = imageWidth;
    params.sampleBitDepth = quint8(sampleBits);
    QCOMPARE(expectedCaptureBytes(params, pixelMode), expected);
}

void TstCaptureAssembler::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<int>("route");

    // RAW_DATA and UNKNOWN records are both sample data. Image mode sends them to ImageRow instead
    // of Capture, and ANSWER and INFO records go nowhere.
    QTest::newRow("raw data to capture") << int(AnswerType::RAW_DATA) << false << int(SampleRoute::Capture);
    QTest::newRow("short fragment to capture") << int(AnswerType::UNKNOWN) << false << int(SampleRoute::Capture);
    QTest::newRow("image: raw data is a row") << int(AnswerType::RAW_DATA) << true << int(SampleRoute::ImageRow);
    QTest::newRow("image: short fragment is a row, not a capture")
        << int(AnswerType::UNKNOWN) << true << int(SampleRoute::ImageRow);
    QTest::newRow("answers are not samples") << int(AnswerType::ANSWER) << false << int(SampleRoute::None);
    QTest::newRow("info in image mode") << int(AnswerType::INFO) << true << int(SampleRoute::None);
}

void TstCaptureAssembler::routing()
{
    QFETCH(int, type);
    QFETCH(bool, imageMode);
    QFETCH(int, route);
    // The enums travel through the data columns as int, so the columns need no metatype of their
    // own.
    QCOMPARE(int(routeSamplePiece(AnswerType(type), imageMode)), route);
}

void TstCaptureAssembler::reassemblesWhatTheQueueCut_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("outcome");

    // filler(300) contains no CR or LF, so only the separators written into a row cut it.
    const QByteArray data = filler(300);
    QTest::newRow("no separator in the data") << data << "C";
    // Bytes 100 and 101 become CR LF and the size stays 300. The queue yields 100 bytes, then 198
    // bytes, and 100 + 2 + 198 = 300 completes on the second piece.
    QTest::newRow("separator pair inside sample data") << data.left(100) + "\r\n" + data.mid(102) << "PC";
    QTest::newRow("block starting with the separator") << "\r\n" + data.mid(2) << "PC";
    QTest::newRow("block ending with the separator") << data.left(298) + "\r\n"
                                                     << "PC";
    // Adjacent separators give three pieces with an empty one in the middle: 50 + 2 + 0 + 2 + 246
    // = 300.
    QTest::newRow("two separators in a row") << data.left(50) + "\r\n\r\n" + data.mid(54) << "PPC";
    QTest::newRow("separator at start and inside") << "\r\n" + data.mid(2, 148) + "\r\n" + data.mid(152) << "PPC";
    // The stream is 03 E8 0D 0A 07 D0 0B B8. It is cut into 2 and 4 bytes, and 2 + 2 + 4 = 8.
    QTest::newRow("16-bit sample 0x0D0A") << bigEndian16({1000, 0x0D0A, 2000, 3000}) << "PC";
    QTest::newRow("8192 16-bit samples in one piece") << filler(16384) << "C";
    QTest::newRow("longest piece the queue cuts") << filler(65534) << "C";
}

// The board's block, cut by the real queue, comes back byte for byte.
void TstCaptureAssembler::reassemblesWhatTheQueueCut()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, outcome);

    // The trailing CR LF closes the last record. It is not part of the block and so is not counted
    // by arm.
    const Pieces pieces = cutByQueue(block + "\r\n");
    CaptureAssembler assembler;
    // The armed size counts the separators that the assembler puts back between pieces.
    assembler.arm(block.size());
    QCOMPARE(appendAll(assembler, pieces.bytes), outcome);
    QCOMPARE(assembler.takeCapture(), block);
    // Taking a complete capture leaves the assembler disarmed, so later pieces count as Ignored.
    QVERIFY(!assembler.isArmed());
}

void TstCaptureAssembler::piecesCompleteAtExpectedSize_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("capture");

    const QByteArray a = filler(1000, 'a');
    const QByteArray b = filler(2000, 'b');
    const QByteArray c = filler(1092, 'c');
    // 1000 + 2 + 2000 + 2 + 1092 = 4096 bytes, so the third piece completes the 2048 16-bit points
    // exactly.
    QTest::newRow("2048 points from 1000 + 2000 + 1092 bytes")
        << QList<QByteArray>{a, b, c} << qint64(4096) << QByteArray("\r\n") << "PPC" << a + "\r\n" + b + "\r\n" + c;
    // An answer of another length than announced is never cut to size.
    QTest::newRow("answer longer than announced is refused")
        << QList<QByteArray>{filler(6, 'a'), filler(10, 'k')} << qint64(10) << QByteArray("\r\n") << "PL"
        << QByteArray();
    // 3600 bytes in a single piece overshoot the 2800 announced, and the result is TooLong, not a
    // capture of the first 2800 bytes.
    QTest::newRow("1800 samples where 1400 were announced")
        << QList<QByteArray>{filler(3600)} << qint64(2800) << QByteArray("\r\n") << "L" << QByteArray();
    QTest::newRow("one byte beyond 8192 16-bit samples")
        << QList<QByteArray>{filler(16385)} << qint64(16384) << QByteArray("\r\n") << "L" << QByteArray();
    // A refusal disarms the assembler, so the next piece, although it is exactly 10 bytes, is
    // Ignored.
    QTest::newRow("nothing is taken after a refusal")
        << QList<QByteArray>{filler(12), filler(10)} << qint64(10) << QByteArray("\r\n") << "LI" << QByteArray();
    // takeCapture still returns the six bytes gathered, even though the capture never completed.
    QTest::newRow("shorter answer stays incomplete")
        << QList<QByteArray>{filler(6)} << qint64(10) << QByteArray("\r\n") << "P" << filler(6);
    // With LF as the separator: 3 + 1 + 4 = 8.
    QTest::newRow("old board cutting at LF keeps its separator")
        << QList<QByteArray>{filler(3), filler(4)} << qint64(8) << QByteArray("\n") << "PC"
        << filler(3) + "\n" + filler(4);
}

void TstCaptureAssembler::piecesCompleteAtExpectedSize()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(qint64, expected);
    QFETCH(QByteArray, separator);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, capture);

    CaptureAssembler assembler;
    // The second argument sets the separator put back between pieces. With the one-argument form
    // the other tests expect CR LF.
    assembler.arm(expected, separator);
    QCOMPARE(appendAll(assembler, pieces), outcome);
    QCOMPARE(assembler.takeCapture(), capture);
}

void TstCaptureAssembler::staleBytesNeverReachTheNextCapture_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("outcome");

    // a: arm 8 bytes, x: ABORT (clear), s: stale 5 bytes, d: the capture's 8 bytes.
    QTest::newRow("nothing armed: pieces ignored") << "sd"
                                                   << "II";
    // Arm, 5 stale bytes pending, clear, then the real 8 bytes are Ignored, because clear disarms
    // as well as dropping the partial bytes.
    QTest::newRow("ABORT drops a partial capture") << "asxd"
                                                   << "PI";
    // Re-arming after the clear lets the 8 bytes complete on their own.
    QTest::newRow("next capture after ABORT is clean") << "asxad"
                                                       << "PC";
    // Stale bytes that arrive while disarmed are Ignored and do not carry into the capture armed
    // afterwards.
    QTest::newRow("bytes between ABORT and the next command") << "asxsad"
                                                              << "PIC";
    // The second arm discards the 5 pending bytes. Otherwise 5 + 2 + 8 = 15 would have been
    // refused as TooLong.
    QTest::newRow("re-arming drops what a lost capture left") << "asad"
                                                              << "PC";
}

void TstCaptureAssembler::staleBytesNeverReachTheNextCapture()
{
    QFETCH(QString, script);
    QFETCH(QString, outcome);

    const QByteArray stale = filler(5, 'k');
    const QByteArray data = filler(8, 'a');
    CaptureAssembler assembler;
    QString seen;
    for (QChar step : script) {
        if (step == QLatin1Char('a'))
            assembler.arm(8);
        else if (step == QLatin1Char('x'))
            assembler.clear();
        else
            seen += appendAll(assembler, {step == QLatin1Char('s') ? stale : data});
    }
    QCOMPARE(seen, outcome);
    // The completed capture equals the 8 data bytes, which shows that no stale byte was mixed in.
    if (outcome.endsWith(QLatin1Char('C')))
        QCOMPARE(assembler.takeCapture(), data);
}

void TstCaptureAssembler::retries_data()
{
    QTest::addColumn<QString>("captures");
    QTest::addColumn<QString>("verdicts");

    // Per capture: '=' all equal or '~' varied, then 'U' (UNKNOWN) or 'R'
    // (RAW_DATA) for the piece that completed it. Verdicts: a accept, r retry.
    QTest::newRow("varied capture accepted") << "~R"
                                             << "a";
    // Equal captures of one type are retried twice and the third is accepted.
    QTest::newRow("third all-equal capture accepted") << "=R =R =R"
                                                      << "rra";
    // After an acceptance the count starts again, so the fourth equal capture is retried.
    QTest::newRow("counter restarts after an accepted capture") << "=R =R =R =R"
                                                                << "rrar";
    // The varied capture is accepted and restarts the count, so two more retries come before the
    // next acceptance.
    QTest::newRow("a varied capture resets the count") << "=R ~R =R =R =R"
                                                       << "rarra";
    // Counts are kept per AnswerType. The single U does not advance the R count, so R is accepted
    // on its third equal capture.
    QTest::newRow("piece types counted apart") << "=R =U =R =R"
                                               << "rrra";
    QTest::newRow("unknown pieces alone") << "=U =U =U"
                                          << "rra";
}

void TstCaptureAssembler::retries()
{
    QFETCH(QString, captures);
    QFETCH(QString, verdicts);

    // One counter is used for the whole row: its verdicts depend on the calls before.
    CaptureRetryCounter counter;
    QString seen;
    for (const QString &capture : captures.split(QLatin1Char(' '))) {
        const bool varied = capture[0] == QLatin1Char('~');
        const AnswerType type = capture[1] == QLatin1Char('R') ? AnswerType::RAW_DATA : AnswerType::UNKNOWN;
        seen += counter.accept(varied, type) ? QLatin1Char('a') : QLatin1Char('r');
    }
    QCOMPARE(seen, verdicts);
}

void TstCaptureAssembler::variedTest_data()
{
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<int>("apparentBits");
    QTest::addColumn<bool>("varied");

    // An empty capture is not varied.
    QTest::newRow("empty") << QByteArray() << 12 << false;
    // At 8 bits each byte is one sample, so six equal bytes mean no variation.
    QTest::newRow("8 bits: equal bytes") << QByteArray(6, '\x07') << 8 << false;
    QTest::newRow("8 bits: one byte differs") << QByteArray("\x07\x07\x08", 3) << 8 << true;
    // At 12 bits samples are compared as byte pairs. Every pair reads 01 02, so this capture is
    // not varied even though its bytes differ.
    QTest::newRow("12 bits: equal pairs of different bytes")
        << QByteArray("\x01\x02\x01\x02\x01\x02", 6) << 12 << false;
    QTest::newRow("16 bits: pair differs") << QByteArray("\x01\x02\x02\x01", 4) << 16 << true;
    // At 24 and 32 bits samples are compared in groups of four bytes.
    QTest::newRow("24 bits: equal groups of four") << QByteArray("\x01\x02\x03\x04\x01\x02\x03\x04", 8) << 24 << false;
    QTest::newRow("32 bits: last group differs") << QByteArray("\x01\x02\x03\x04\x01\x02\x03\x05", 8) << 32 << true;
    // Depths above 32 bits report no variation, whatever the bytes are.
    QTest::newRow("above 32 bits never varied") << QByteArray("\x01\x02\x03\x04", 4) << 33 << false;
}

void TstCaptureAssembler::variedTest()
{
    QFETCH(QByteArray, capture);
    QFETCH(int, apparentBits);
    QFETCH(bool, varied);
    // apparentBits, not the stored sample width, selects the group size.
    QCOMPARE(isCaptureVaried(capture, apparentBits), varied);
}

void TstCaptureAssembler::decoding_data()
{
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<QVector<double>>("samples");

    // Without fullRange, samples are 16-bit big-endian: 0x0102 = 258, and FF FF = 65535.
    QTest::newRow("16-bit big-endian") << QByteArray("\x01\x02\xFF\xFF\x00\x00", 6) << false
                                       << QVector<double>{258, 65535, 0};
    QTest::newRow("16-bit trailing odd byte ignored") << QByteArray("\x01\x02\x03", 3) << false << QVector<double>{258};
    // With fullRange, samples are 32-bit little-endian: 00 01 02 00 reads 0x00020100 = 131328.
    QTest::newRow("32-bit little-endian")
        << QByteArray("\x01\x00\x00\x00\x00\x01\x02\x00", 8) << true << QVector<double>{1, 131328};
    // Signed reading: FF FF FF FF is -1, and 00 00 00 80 is 0x80000000 = -2147483648.
    QTest::newRow("32-bit two's complement")
        << QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 8) << true << QVector<double>{-1, -2147483648.0};
    QTest::newRow("24-bit value in 32-bit sample")
        << QByteArray("\x56\x34\x12\x00", 4) << true << QVector<double>{0x123456};
    // Each pair is 00 followed by the low byte of i, so sample i decodes to i % 256.
    QByteArray board(2 * 2048, '\0');
    for (int i = 0; i < 2048; ++i)
        board[2 * i + 1] = char(i);
    QVector<double> boardSamples(2048);
    for (int i = 0; i < 2048; ++i)
        boardSamples[i] = i % 256;
    QTest::newRow("a board's 2,048 points") << board << false << boardSamples;
}

// A timelapse series keeps each decoded capture's block: it holds exactly
// the samples, never the room a growing array rounds up to.
void TstCaptureAssembler::decoding()
{
    QFETCH(QByteArray, capture);
    QFETCH(bool, fullRange);
    QFETCH(QVector<double>, samples);
    const QVector<double> decoded = decodeSamples(capture, fullRange);
    QCOMPARE(decoded, samples);
    QCOMPARE(decoded.capacity(), decoded.size());
}

void TstCaptureAssembler::averagedCount_data()
{
    QTest::addColumn<int>("seriesLength");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("averaged");
    QTest::addColumn<bool>("inconsistent");

    // The rows fit length − 1 − remaining: 4 − 1 − 3 = 0 and 4 − 1 − 0 = 3. A length of 2 with 3
    // remaining would go negative, so the result is 0 and the inconsistency is flagged.
    QTest::newRow("first of four") << 4 << 3 << 0 << false;
    QTest::newRow("last of four") << 4 << 0 << 3 << false;
    QTest::newRow("length edited below the remaining count") << 2 << 3 << 0 << true;
}

void TstCaptureAssembler::averagedCount()
{
    QFETCH(int, seriesLength);
    QFETCH(int, remaining);
    QFETCH(int, averaged);
    QFETCH(bool, inconsistent);

    // flagged starts as the opposite of the expected value, so the check proves the function
    // writes it in both cases.
    bool flagged = !inconsistent;
    QCOMPARE(cyclicAveragedCount(seriesLength, remaining, &flagged), averaged);
    QCOMPARE(flagged, inconsistent);
}

// After the k-th capture of a series of 4 the mean is that of the first k.
void TstCaptureAssembler::runningMeanOfFourCaptures()
{
    // Last step: the count is 3, so (20·3 + 40) / 4 = 25, (2·3 + 6) / 4 = 3 and (4·3 + 1000) / 4 =
    // 253.
    const QVector<QVector<double>> captures = {{10, 0, 4}, {20, 2, 4}, {30, 4, 4}, {40, 6, 1000}};
    const QVector<QVector<double>> means = {{10, 0, 4}, {15, 1, 4}, {20, 2, 4}, {25, 3, 253}};

    QVector<double> mean(3, 99.0); // whatever the previous capture left
    int remaining = 4;
    for (int k = 0; k < captures.size(); ++k) {
        // Decremented before the call, so the first capture has 3 remaining, an averaged count of
        // 0, and replaces the stale 99s outright.
        --remaining;
        foldIntoMean(mean, captures[k], cyclicAveragedCount(4, remaining));
        FUZZY_COMPARE_ARRAYS(mean, means[k]);
    }
}

void TstCaptureAssembler::darkSubtraction_data()
{
    QTest::addColumn<QVector<double>>("capture");
    QTest::addColumn<QVector<double>>("dark");
    QTest::addColumn<bool>("subtract");
    QTest::addColumn<QVector<double>>("corrected");
    QTest::addColumn<bool>("mismatch");

    const QVector<double> capture{100, 200, 300, 400};
    // Differential mode subtracts point by point: 100 − 10 = 90, and so on up to 400 − 40 = 360.
    QTest::newRow("differential mode") << capture << QVector<double>{10, 20, 30, 40} << true
                                       << QVector<double>{90, 180, 270, 360} << false;
    // With subtract false, the dark is not applied even though it is present.
    QTest::newRow("no valid dark: capture as it is")
        << capture << QVector<double>{10, 20, 30, 40} << false << capture << false;
    // A dark of 3 points against a capture of 4 leaves the capture unchanged and sets
    // lengthMismatch.
    QTest::newRow("dark of another length ignored")
        << capture << QVector<double>{10, 20, 30} << true << capture << true;
    QTest::newRow("the dark itself comes out as zeros")
        << capture << capture << true << QVector<double>(4, 0.0) << false;
}

void TstCaptureAssembler::darkSubtraction()
{
    QFETCH(QVector<double>, capture);
    QFETCH(QVector<double>, dark);
    QFETCH(bool, subtract);
    QFETCH(QVector<double>, corrected);
    QFETCH(bool, mismatch);

    const DarkCorrection result = subtractDark(capture, dark, subtract);
    FUZZY_COMPARE_ARRAYS(result.corrected, corrected);
    // The corrected block is allocated exactly as large as its samples.
    QCOMPARE(result.corrected.capacity(), result.corrected.size());
    QCOMPARE(result.lengthMismatch, mismatch);
    if (mismatch) {
        // The message takes the dark's length first, then the capture's length.
        QCOMPARE(darkLengthMismatchMessage(dark.size(), capture.size()),
                 QStringLiteral("background length [3] doesn't match capture [4] - ignoring differential mode"));
    }
}

void TstCaptureAssembler::captureAxis_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("pixelMode");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("stop");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<QVector<double>>("x");

    // The step is (800 − 400) / 4 = 100 and x = start + i·step, so the last point is 700, not 800.
    QTest::newRow("400 to 800, 4 points: ends one step short")
        << 4 << false << 400u << 800u << 4u << QVector<double>{400, 500, 600, 700};
    // In pixel mode the axis is the sample index, and start, stop and count are unused.
    QTest::newRow("pixel mode: sample index") << 3 << true << 400u << 800u << 4u << QVector<double>{0, 1, 2};
    // The step is computed signed, so 800 to 400 gives −100 rather than wrapping around as an
    // unsigned value.
    QTest::newRow("stop below start does not wrap") << 2 << false << 800u << 400u << 4u << QVector<double>{800, 700};
    // The step 600 / 7 is computed in float, so the second point equals the float sum, not the
    // double value.
    QTest::newRow("step in single precision")
        << 2 << false << 300u << 900u << 7u << QVector<double>{300, double(300.0f + 600.0f / 7.0f)};
}

void TstCaptureAssembler::captureAxis()
{
    QFETCH(int, n);
    QFETCH(bool, pixelMode);
    QFETCH(quint32, start);
    QFETCH(quint32, stop);
    QFETCH(quint32, count);
    QFETCH(QVector<double>, x);
    // The qualifier is needed because inside this slot the plain name captureAxis would find the
    // member slot itself.
    QCOMPARE(::captureAxis(n, pixelMode, start, stop, count), x);
}

// One capture from the board's bytes to the dark-subtracted spectrum.
void TstCaptureAssembler::endToEndFromStreamToCorrectedSpectrum()
{
    OrlaParams params;
    params.pointCount = 4;
    params.sampleBitDepth = 12;
    params.apparentBitDepth = 12;

    // The second sample is 0x0D0A, the separator, and the stream also carries
    // an overload line the dispatch keeps away from the capture.
    const QByteArray block = bigEndian16({1000, 0x0D0A, 3000, 4000});
    ReceiveQueue queue;
    queue.receive(block + "\r\nOVERLOAD 0\r\n");

    CaptureAssembler assembler;
    // Four 12-bit points need 4 × 2 = 8 bytes.
    assembler.arm(expectedCaptureBytes(params, false));
    QByteArray capture;
    while (!queue.isEmpty()) {
        const std::unique_ptr<AnswerRecord> r = queue.takeFirstRecord();
        // Only pieces routed to Capture are appended. The OVERLOAD record is skipped here, so it
        // never counts toward the 8 bytes.
        if (routeSamplePiece(r->type, false) == SampleRoute::Capture &&
            assembler.append(r->data, int(r->length)) == CaptureAssembler::Append::Complete)
            capture = assembler.takeCapture();
    }
    QCOMPARE(capture, block);
    // The pairs differ, so at 12 bits the capture counts as varied and would be accepted.
    QVERIFY(isCaptureVaried(capture, params.apparentBitDepth));
    const DarkCorrection corrected =
        subtractDark(decodeSamples(capture, params.fullRange), QVector<double>{100, 100, 100, 100}, true);
    // fullRange is left at its default, and the values match 16-bit big-endian decoding: 0x0D0A =
    // 3338, and 3338 − 100 = 3238.
    FUZZY_COMPARE_ARRAYS(corrected.corrected, (QVector<double>{900, 3238, 2900, 3900}));
}

void TstCaptureAssembler::imageRowsFromQueue_data()
{
    QTest::addColumn<QList<QByteArray>>("rows");

    // The image is 16 bytes wide and 4 rows high, with three rows sent. The fourth row stays zero
    // and is expected below.
    const QByteArray r0 = filler(16, 'a');
    const QByteArray r1 = filler(16, 'f');
    const QByteArray r2 = filler(16, 'k');
    QTest::newRow("plain rows") << QList<QByteArray>{r0, r1, r2};
    // 5 + 2 + 9 = 16, so the row is still one sensor width once the separator is put back.
    QTest::newRow("separator inside a row") << QList<QByteArray>{r0, r1.left(5) + "\r\n" + r1.mid(7), r2};
    QTest::newRow("row starting with the separator") << QList<QByteArray>{r0, "\r\n" + r1.mid(2), r2};
    QTest::newRow("row ending with the separator") << QList<QByteArray>{r0, r1.left(14) + "\r\n", r2};
    QTest::newRow("two separators inside a row")
        << QList<QByteArray>{r0.left(3) + "\r\n" + r0.mid(5, 6) + "\r\n" + r0.mid(13), r1, r2};
    // Eight CR LF pairs form a 16-byte row made only of separators. It must still add one row, not
    // eight empty pieces.
    QTest::newRow("row of separators only") << QList<QByteArray>{r0, QByteArray("\r\n").repeated(8), r2};
}

// Rows cut by the real queue land in their rows whole, one count per row.
void TstCaptureAssembler::imageRowsFromQueue()
{
    QFETCH(QList<QByteArray>, rows);

    QByteArray stream;
    for (const QByteArray &row : rows)
        stream += row + "\r\n";
    // The stream ends with a "$$" line. The counts checked below show that it adds no row.
    const Pieces pieces = cutByQueue(stream + "$$\r\n");

    ImageAssembler image;
    image.reset(16, 4);
    int finished = 0;
    for (int i = 0; i < pieces.bytes.size(); ++i) {
        if (routeSamplePiece(pieces.types[i], true) == SampleRoute::ImageRow)
            finished += image.addPiece(pieces.bytes[i]);
    }
    QCOMPARE(finished, rows.size());
    QCOMPARE(image.currentLine(), rows.size());
    // No partial row is left waiting for more bytes.
    QCOMPARE(image.pendingSize(), 0);
    QByteArray expected;
    for (const QByteArray &row : rows)
        expected += row;
    expected += QByteArray(16, '\0');
    QCOMPARE(image.image(), expected);
}

void TstCaptureAssembler::imageRowWithLostBytesKeepsLaterRowsInPlace()
{
    ImageAssembler image;
    image.reset(8, 3);
    // Eight bytes wide and three rows high, so "AAAAAAAA" finishes row 0.
    QCOMPARE(image.addPiece(QByteArray("AAAAAAAA")), 1);
    QCOMPARE(image.addPiece(QByteArray("BB")), 0); // the rest of this row never arrives
    // This piece closes the incomplete row as refused, left as zeros, and also fills row 2, so two
    // rows finish at once.
    QCOMPARE(image.addPiece(QByteArray("CCCCCCCC")), 2);
    QCOMPARE(image.currentLine(), 3);
    QCOMPARE(image.image(), QByteArray("AAAAAAAA") + QByteArray(8, '\0') + "CCCCCCCC");
    QCOMPARE(image.refusedRows(), 1);
}

// A row longer than the sensor width is no row of this sensor: it stays
// empty rather than cut to size, and later rows keep their places.
void TstCaptureAssembler::imageRowLongerThanTheWidthIsRefused()
{
    ImageAssembler image;
    image.reset(4, 3);
    QCOMPARE(image.addPiece(QByteArray("aaaa")), 1);
    // Six bytes against a width of 4: the row counts as finished but stays zero and is recorded as
    // refused.
    QCOMPARE(image.addPiece(QByteArray("bbbbXX")), 1);
    QCOMPARE(image.addPiece(QByteArray("cccc")), 1);
    QCOMPARE(image.image(), QByteArray("aaaa") + QByteArray(4, '\0') + "cccc");
    QCOMPARE(image.refusedRows(), 1);
    QCOMPARE(imageRowsRefusedMessage(1),
             QStringLiteral("1 image rows refused: their length did not match the sensor width"));
    // clear resets the refused count to zero.
    image.clear();
    QCOMPARE(image.refusedRows(), 0);
}

void TstCaptureAssembler::imageRowsBeyondTheImageAreCountedNotStored()
{
    ImageAssembler image;
    image.reset(4, 2);
    QCOMPARE(image.addPiece(QByteArray("aaaa")), 1);
    QCOMPARE(image.addPiece(QByteArray("bbbb")), 1);
    // The third row counts toward currentLine but is not stored, so the image stays 2 × 4 bytes.
    QCOMPARE(image.addPiece(QByteArray("cccc")), 1);
    QCOMPARE(image.currentLine(), 3);
    QCOMPARE(image.image(), QByteArray("aaaabbbb"));

    // reset zero-fills the image and rewinds the line count.
    image.reset(4, 2);
    QCOMPARE(image.image(), QByteArray(8, '\0'));
    QCOMPARE(image.currentLine(), 0);
}

void TstCaptureAssembler::imageProgress_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("message");

    // line is zero-based: 9 + 1 = 10 is shown, and 9 + 55 = 64 is the total.
    QTest::newRow("tenth row") << 9 << 55 << "Image line 10 of 64";
    QTest::newRow("other rows say nothing") << 10 << 54 << "";
}

void TstCaptureAssembler::imageProgress()
{
    QFETCH(int, line);
    QFETCH(int, remaining);
    QFETCH(QString, message);
    QCOMPARE(imageProgressMessage(line, remaining), message);
}

// The test's main runs with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TstCaptureAssembler)
#include "tst_captureassembler.moc"
