/*
 * Tests the free functions of FlashCalibration: the refusal checks for point counts, factor counts
 * and lamp files; splitting a little-endian float table into 64-byte chunks; and the paced write
 * that sends W323, then the chunks, then waits for a "done" answer. They also cover interpolating
 * lamp-file pairs onto the board's wavelength grid, rebuilding a read-back table from pieces split
 * at line ends, and the R323 read. PacedBoard implements CalibrationLink in memory: it timestamps
 * each write, hands out scripted answers in order, and sleeps for real, so the tests can check
 * both timing and total waiting.
 */
#include "CalibrationLink.h"
#include "FlashCalibration.h"
#include "FuzzyCompare.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QtTest>

using namespace FlashCalibration;

namespace
{
// A board behind the queue: records each write with its time and hands out
// the pieces queued for after a given write.
class PacedBoard : public CalibrationLink
{
public:
    // atNs counts nanoseconds since the board was built, which lets the tests measure gaps between
    // writes.
    struct Write {
        QByteArray bytes;
        qint64 atNs;
    };
    QList<Write> writes;
    // The answers are handed out first in, first out, one per nextAnswer call.
    QList<QByteArray> answers; // handed out once the last write is in
    qint64 waitedMs = 0;       // time-outs the silent board was asked to sit out
    // The index is compared with the count of accepted writes, and a refused write is never
    // recorded. With 2, the first two writes go through and every later one fails.
    int refuseWrite = -1;      // index of a write the port does not take
    QElapsedTimer clock;

    PacedBoard() { clock.start(); }
    bool send(const QByteArray &bytes) override
    {
        if (writes.size() == refuseWrite)
            return false;
        writes << Write{bytes, clock.nsecsElapsed()};
        return true;
    }
    // With no answer left, the call sleeps the whole timeout, adds it to waitedMs and returns
    // nothing, so writeOutcome can check the total time spent waiting.
    std::optional<QByteArray> nextAnswer(int timeoutMs) override
    {
        if (answers.isEmpty()) {
            waitedMs += timeoutMs;
            QTest::qSleep(timeoutMs);
            return std::nullopt;
        }
        return answers.takeFirst();
    }
    bool awaitAcknowledgement() override { return true; }
    // Pausing really sleeps, so the pacing gaps show up in the write timestamps.
    void pause(int ms) override { QTest::qSleep(ms); }
    void useLfSeparator() override {}
    // Joins every write after the first, leaving out the W323 command so that only the table bytes
    // remain.
    QByteArray data() const
    {
        QByteArray all;
        for (int i = 1; i < writes.size(); ++i)
            all += writes.at(i).bytes;
        return all;
    }
};

// Packs each float as four little-endian bytes, laid out as the table the board stores.
QByteArray floats(const QVector<float> &values)
{
    QByteArray bytes(4 * values.size(), '\0');
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian(values.at(i), bytes.data() + 4 * i);
    return bytes;
}
} // namespace

class TstFlashCalibration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data();
    void refusals();
    void fileMustCoverTheGrid_data();
    void fileMustCoverTheGrid();
    void chunking_data();
    void chunking();
    void pacedWriteOf1200Points();
    void writeOutcome_data();
    void writeOutcome();
    void refusedWriteSendsNothing();
    void factorsFromFile_data();
    void factorsFromFile();
    void readBackPutsSeparatorsBack();
    void readTable_data();
    void readTable();
};

void TstFlashCalibration::refusals_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("factors");
    QTest::addColumn<QString>("message");
    const QString capacityText = QStringLiteral(
        "This device is configured for 1537 points, which exceeds the 1536-point capacity of the flash calibration "
        "table. The device cannot be calibrated this way until that's resolved.");
    // Zero points means no device parameters are loaded, whatever the factor count.
    QTest::newRow("no parameters") << 0 << 10 << QString::fromLatin1(notLoadedMessage);
    // 1536 is the table's capacity; one point more is refused with a message naming the count.
    QTest::newRow("1536 fits") << 1536 << 1536 << QString();
    QTest::newRow("1537 too many") << 1537 << 1537 << capacityText;
    QTest::newRow("too few factors") << 1200 << 1199 << QString::fromLatin1(tooFewFactorsMessage);
    // Extra factors are accepted; only fewer factors than points is refused.
    QTest::newRow("more factors than points") << 1200 << 1300 << QString();
}

void TstFlashCalibration::refusals()
{
    QFETCH(int, points);
    QFETCH(int, factors);
    QFETCH(QString, message);
    QCOMPARE(refusal(points, factors).value_or(QString()), message);
    const QList<QPointF> wholeRange{{300, 1.0}, {900, 1.0}};
    // A file with a single pair is refused as too few points before its range is even checked.
    QCOMPARE(fileRefusal(1200, {{600, 1.0}}, 300, 900).value_or(QString()),
             QString::fromLatin1(tooFewFilePointsMessage));
    // The file check applies the same capacity limit; only the message's opening is compared.
    QCOMPARE(fileRefusal(1537, wholeRange, 300, 900).value_or(QString()).left(37),
             QStringLiteral("This device is configured for 1537 po"));
}

// The file's factors are the table: a file that stops short of either end
// of the board's grid would have the rest guessed along its end slopes.
void TstFlashCalibration::fileMustCoverTheGrid_data()
{
    QTest::addColumn<QList<QPointF>>("pairs");
    QTest::addColumn<QString>("message");
    const auto refused = [](const char *covers, const char *needs) {
        return QStringLiteral("The lamp file covers %1 nm, but the calibration range needs %2 nm. Nothing was "
                              "written to the device.")
            .arg(QLatin1String(covers), QLatin1String(needs));
    };
    // Grid: 1400 points from 340 nm in steps of 0.5, the last at 1039.5.
    QTest::newRow("400 to 900 nm") << QList<QPointF>{{400, 1.0}, {650, 1.2}, {900, 1.1}}
                                   << refused("400 to 900", "340 to 1039.5");
    // Stopping at 1039 misses the last grid point, 1039.5, by half a nanometre.
    QTest::newRow("short at the top") << QList<QPointF>{{340, 1.0}, {1039, 1.1}}
                                      << refused("340 to 1039", "340 to 1039.5");
    // Pairs given from high to low are still reported as a low-to-high range.
    QTest::newRow("short at the bottom, high to low")
        << QList<QPointF>{{1040, 1.0}, {340.5, 1.1}} << refused("340.5 to 1040", "340 to 1039.5");
    QTest::newRow("the grid exactly") << QList<QPointF>{{340, 1.0}, {1039.5, 1.1}} << QString();
    QTest::newRow("beyond both ends, high to low") << QList<QPointF>{{1100, 1.0}, {300, 1.1}} << QString();
    // 3e38 is still within float range, so a file reaching it is accepted.
    QTest::newRow("0 to 3e38: every factor a float") << QList<QPointF>{{340, 0.0}, {1040, 3e38}} << QString();
    // Never a silent 1 for a factor the table cannot hold.
    QTest::newRow("a value beyond a float")
        << QList<QPointF>{{340, 1.0}, {640, 1e39}, {1040, 1.0}}
        << QStringLiteral("The factor at 340 nm comes out as nan, which the calibration table cannot hold. "
                          "Nothing was written to the device.");
}

void TstFlashCalibration::fileMustCoverTheGrid()
{
    QFETCH(QList<QPointF>, pairs);
    QFETCH(QString, message);
    QCOMPARE(fileRefusal(1400, pairs, 340, 1040).value_or(QString()), message);
}

void TstFlashCalibration::chunking_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("chunkCount");
    QTest::addColumn<int>("lastSize");
    // 1200 floats make 4800 bytes, which is exactly 75 chunks of 64.
    QTest::newRow("1200 points: 75 full chunks, no remainder") << 1200 << 75 << 64;
    // 1201 floats make 4804 bytes, so a 76th chunk carries the last 4 bytes.
    QTest::newRow("1201 points: 75 chunks and 4 bytes") << 1201 << 76 << 4;
    QTest::newRow("less than a chunk") << 3 << 1 << 12;
}

void TstFlashCalibration::chunking()
{
    QFETCH(int, points);
    QFETCH(int, chunkCount);
    QFETCH(int, lastSize);
    // Every factor is 1.0, so the first four bytes must be 1.0 as a little-endian float.
    const QByteArray table = tableBytes(QVector<double>(points, 1.0), points);
    QCOMPARE(table.size(), 4 * points);
    QCOMPARE(table.left(4), QByteArray::fromHex("0000803f"));
    const QList<QByteArray> pieces = chunks(table);
    QCOMPARE(pieces.size(), chunkCount);
    QCOMPARE(pieces.last().size(), lastSize);
    // Joining the chunks must give the table back unchanged, so nothing is dropped or padded.
    QCOMPARE(pieces.join(), table);
}

void TstFlashCalibration::pacedWriteOf1200Points()
{
    PacedBoard board;
    // "OK" is the first answer the write sees; the write only ends once "done" follows.
    board.answers << "OK"
                  << "done";
    QVector<double> factors(1200);
    for (int i = 0; i < factors.size(); ++i)
        factors[i] = 1.0 + i / 1000.0;
    QList<int> progress;
    const auto sent = [&](int done, int total) { progress << done << total; };
    // The fourth argument is the wait budget in milliseconds, the same budget writeOutcome bounds
    // with waitedMs.
    QCOMPARE(writeTable(board, factors, 1200, 1000, sent), QString::fromLatin1(calibratedMessage));

    // 76 writes: W323 followed by the 75 chunks.
    QCOMPARE(board.writes.size(), 76);
    QCOMPARE(progress.size(), 2 * 75);
    // Progress is reported once per chunk as bytes sent out of 4800, from 64/4800 to 4800/4800.
    QCOMPARE(progress.mid(0, 2), QList<int>({64, 4800}));
    QCOMPARE(progress.mid(148), QList<int>({4800, 4800}));
    QCOMPARE(board.writes.first().bytes, QByteArray("W323\r\n"));
    // At least 150 ms must pass between W323 and the first chunk, and at least 11 ms between
    // chunks after that.
    QVERIFY2(board.writes.at(1).atNs - board.writes.first().atNs >= 150'000'000, "no settling time after W323");
    for (int k = 2; k < board.writes.size(); ++k) {
        QCOMPARE(board.writes.at(k).bytes.size(), 64);
        QVERIFY2(board.writes.at(k).atNs - board.writes.at(k - 1).atNs >= 11'000'000,
                 qPrintable(QStringLiteral("chunk %1 came too early").arg(k - 1)));
    }
    const QByteArray data = board.data();
    QCOMPARE(data.size(), 4800);
    // The factor is stored as a float, so 2.199 is matched fuzzily.
    FUZZY_COMPARE(double(qFromLittleEndian<float>(data.constData() + 4 * 1199)), 2.199);
}

void TstFlashCalibration::writeOutcome_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QString>("message");
    // "done" is found after unrelated pieces and also at the start of "done!"; a partial "don" or
    // silence ends as a time-out.
    QTest::newRow("done after other pieces")
        << QList<QByteArray>{"noise", "done"} << QString::fromLatin1(calibratedMessage);
    QTest::newRow("done with more after it") << QList<QByteArray>{"done!"} << QString::fromLatin1(calibratedMessage);
    QTest::newRow("never done") << QList<QByteArray>{"don", "OK"} << QString::fromLatin1(writeTimedOutMessage);
    QTest::newRow("silent") << QList<QByteArray>{} << QString::fromLatin1(writeTimedOutMessage);
}

void TstFlashCalibration::writeOutcome()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, message);
    PacedBoard board;
    board.answers = answers;
    QCOMPARE(writeTable(board, QVector<double>(4, 1.0), 4, 300), message);
    // The wait for "done" shares one budget, whatever pieces came meanwhile.
    QVERIFY2(board.waitedMs <= 300, qPrintable(QString::number(board.waitedMs)));
}

void TstFlashCalibration::refusedWriteSendsNothing()
{
    PacedBoard board;
    board.answers << "done";
    // Both refusals return before anything is written, even though a "done" answer is waiting.
    QCOMPARE(writeTable(board, QVector<double>(1537, 1.0), 1537, 100).left(29),
             QStringLiteral("This device is configured for"));
    QCOMPARE(writeTable(board, QVector<double>(10, 1.0), 11, 100), QString::fromLatin1(tooFewFactorsMessage));
    QVERIFY(board.writes.isEmpty());

    // A chunk the port did not take is a failure, whatever the board says after.
    PacedBoard broken;
    broken.answers << "done";
    // 40 floats make three chunks. W323 and the first chunk go through, the second is refused, and
    // the queued "done" must not turn that into success.
    broken.refuseWrite = 2;
    QCOMPARE(writeTable(broken, QVector<double>(40, 1.0), 40, 100), QString::fromLatin1(writeTimedOutMessage));
}

void TstFlashCalibration::factorsFromFile_data()
{
    QTest::addColumn<QList<QPointF>>("pairs");
    QTest::addColumn<QVector<double>>("factors");
    // Grid: 4 points from 300 to 700 nm, i.e. 300, 400, 500, 600.
    QTest::newRow("inside: interpolated")
        << QList<QPointF>{{300, 1.0}, {700, 2.0}} << QVector<double>{1.0, 1.25, 1.5, 1.75};
    QTest::newRow("given from high to low is reversed")
        << QList<QPointF>{{700, 2.0}, {300, 1.0}} << QVector<double>{1.0, 1.25, 1.5, 1.75};
    // Outside the pairs the end slope continues: one unit per 100 nm, giving 1 at 300 and 4 at
    // 600.
    QTest::newRow("below and above: extrapolated")
        << QList<QPointF>{{400, 2.0}, {500, 3.0}} << QVector<double>{1.0, 2.0, 3.0, 4.0};
    // At 300 the slope gives 0.4 - 0.5 = -0.1, and that negative factor becomes 1.
    QTest::newRow("negative extrapolation becomes 1")
        << QList<QPointF>{{400, 0.4}, {500, 0.9}} << QVector<double>{1.0, 0.4, 0.9, 1.4};
    // 400 falls between 300 and 450, giving 1 + 100/150 = 1 + 2/3. Past 450 the end segment has
    // zero width, so 500 and 600 become 1 instead of infinity, and 300 is the first pair's 1.
    QTest::newRow("equal wavelengths at the end give 1, not infinity")
        << QList<QPointF>{{300, 1.0}, {450, 2.0}, {450, 3.0}} << QVector<double>{1.0, 1.0 + 2.0 / 3.0, 1.0, 1.0};
    // Every grid point, including 300, is expected to be 1 once a pair lies beyond float range.
    QTest::newRow("beyond a float's range becomes 1")
        << QList<QPointF>{{300, 1.0}, {700, 1e300}} << QVector<double>{1.0, 1.0, 1.0, 1.0};
    // Values a float holds, whose spans overflow a float when multiplied.
    QTest::newRow("0 to 3e38: interpolated, not 1")
        << QList<QPointF>{{300, 0.0}, {700, 3e38}} << QVector<double>{0.0, 0.75e38, 1.5e38, 2.25e38};
}

void TstFlashCalibration::factorsFromFile()
{
    QFETCH(QList<QPointF>, pairs);
    QFETCH(QVector<double>, factors);
    // 4 points between 300 and 700 sit 100 nm apart, at 300, 400, 500 and 600.
    const QVector<double> got = FlashCalibration::factorsFromFile(pairs, 300, 700, 4);
    // fuzzyMismatch is empty when the lists match and describes the difference otherwise, which
    // becomes the failure text.
    QVERIFY2(fuzzyMismatch(got, factors).isEmpty(), qPrintable(fuzzyMismatch(got, factors)));
}

void TstFlashCalibration::readBackPutsSeparatorsBack()
{
    // 1200 floats whose bytes hold CR LF at 1000 and 3002: the queue hands
    // them out as 1000, 2000 and 1796 bytes.
    QByteArray table = floats(QVector<float>(1200, 1.25f));
    table.replace(1000, 2, "\r\n");
    table.replace(3002, 2, "\r\n");
    // Splitting at LF confirms the table falls into three pieces, as the queue would deliver it.
    const QList<QByteArray> pieces = table.split('\n');
    QCOMPARE(pieces.size(), 3);
    ReadBack readBack(1200);
    // Each piece is passed without its CR LF, so ReadBack must put the two bytes back. add reports
    // completion only once 1000 + 2 + 2000 + 2 + 1796 = 4800 bytes are rebuilt.
    QVERIFY(!readBack.add(table.left(1000)));
    QVERIFY(!readBack.add(table.mid(1002, 2000)));
    QVERIFY(readBack.add(table.mid(3004)));
    const QVector<double> percent = readBack.percent();
    QCOMPARE(percent.size(), 1200);
    // percent is the stored factor times 100, so 1.25 reads as 125.
    QCOMPARE(percent.first(), 125.0);
    QCOMPARE(percent.last(), 125.0);
    const QByteArray patched = floats(QVector<float>(1, qFromLittleEndian<float>(table.constData() + 1000)));
    // Float 250 covers bytes 1000 to 1003, which now start with CR LF, so it is compared with that
    // float's value times 100.
    QCOMPARE(percent.at(250), double(qFromLittleEndian<float>(patched.constData())) * 100.0);
}

void TstFlashCalibration::readTable_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("first");
    const QByteArray table = floats({0.5f, 1.0f, 2.0f});
    // The first factor, 0.5, reads back as 50 percent.
    QTest::newRow("one piece") << QList<QByteArray>{table} << true << 50.0;
    // Bytes beyond the three floats are ignored once the table is complete.
    QTest::newRow("longer than the table") << QList<QByteArray>{table + "xyz"} << true << 50.0;
    // Ten bytes arrive. The row expects the line end that closed the piece to count as its last
    // two bytes, which completes the 12-byte table without waiting for more.
    QTest::newRow("ends in CR LF: complete without a further piece")
        << QList<QByteArray>{floats({0.5f, 1.0f}) + QByteArray::fromHex("aaaa")} << true << 50.0;
    // Six bytes followed by silence leave the table incomplete, so readTable returns nothing.
    QTest::newRow("short then silent") << QList<QByteArray>{table.left(6)} << false << 0.0;
    QTest::newRow("silent") << QList<QByteArray>{} << false << 0.0;
}

void TstFlashCalibration::readTable()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, read);
    QFETCH(double, first);
    PacedBoard board;
    board.answers = answers;
    const std::optional<QVector<double>> stored = FlashCalibration::readTable(board, 3, 200);
    // R323 is sent first even when the board then stays silent.
    QCOMPARE(board.writes.first().bytes, QByteArray("R323\r\n"));
    QCOMPARE(stored.has_value(), read);
    if (read) {
        QCOMPARE(stored->size(), 3);
        QCOMPARE(stored->first(), first);
    }
}

// No widgets are built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstFlashCalibration)
#include "tst_flashcalibration.moc"
