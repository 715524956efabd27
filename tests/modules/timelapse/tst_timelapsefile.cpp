/*
 * Tests the timelapse CSV writer and reader. Fixtures build a header and heap-allocated captures
 * in memory. saveTimelapseCsv or timelapseCsvText turns them into text, and the result is checked
 * three ways: byte for byte against stored fixture files, against a reference builder of the body,
 * or against what readTimelapseCsv and parseTimelapseCsv give back. Each test deletes its captures
 * with qDeleteAll once the text or file exists. Other tests cover failed or stopped saves leaving
 * an existing file untouched, header keys of earlier files, progress callbacks, and the size
 * limits in TimelapseLimits.
 */
#include "FuzzyCompare.h"
#include "SeriesNoise.h"
#include "TimelapseFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <limits>

#include <sys/resource.h>

// These declarations let the status enum and the optional request be used as QTest data columns
// and fetched with QFETCH.
Q_DECLARE_METATYPE(TimelapseFileStatus)
Q_DECLARE_METATYPE(std::optional<CaptureRequest>)

namespace
{

// A header paired with its captures, one header entry per capture in takenBy and timing.
struct Fixture {
    TimelapseFileHeader header;
    QList<TimelapseCapture *> captures; // owned by the test
};

// Returns a new capture the caller must delete. x serves as both raw and processed x. The
// processed values are narrowed to float, so a double such as 532.414 becomes its nearest float
// here, before any writer sees it.
TimelapseCapture *shown(const QString &name, const QVector<double> &x, const QVector<double> &processedY)
{
    auto *c = new TimelapseCapture;
    c->name = name;
    c->x = x;
    c->processedX = x;
    // The raw values differ from those on display: the file holds the latter.
    c->y = QVector<double>(processedY.size(), -999.0);
    // The iterator-range constructor converts each double to float element by element.
    c->processedY = QVector<float>(processedY.cbegin(), processedY.cend());
    return c;
}

// A capture asked with the board's source lit.
CaptureRequest boardSource(const QString &name, float exposureMs, float gain)
{
    // Owner Timelapse and source 0 mark a capture lit by the board; exposure and gain go into
    // takenWith in that order.
    CaptureRequest request;
    request.owner = CaptureOwner::Timelapse;
    request.sourceId = 0;
    request.sourceName = name;
    request.takenWith = CaptureConditions{exposureMs, gain};
    return request;
}

// Three captures off the board's own source, one packet.
Fixture boardSourceNoBursts()
{
    Fixture f;
    // One request per capture, all identical, so the header can give each field as a single value.
    f.header.takenBy = QVector<std::optional<CaptureRequest>>(3, boardSource("Halogen", 12.3456789f, 1.5f));
    f.header.bitDepth = 16;
    f.header.yMode = TIMELAPSE_ABSOLUTE;
    f.header.timestamp = QStringLiteral("2026/12/14 10:20:30");
    TimelapseSeries::Settings series;
    series.captures = 3;
    series.captureInterval = 2;
    series.captureUnit = QStringLiteral("s");
    series.packets = 5; // not written: burst is off
    series.packetInterval = 7;
    series.packetUnit = QStringLiteral("h");
    // Each capture gets the same timing map built from the series settings.
    f.header.timing = QVector<QMap<QString, QString>>(3, timelapseTimingOf(series));
    // x has three decimals but is written with two, so 532.414 appears in the file as 532.41.
    const QVector<double> x{532.414, 533.0, 533.75};
    // The values include a negative fraction, a zero and integers, so sign and trailing-zero
    // formatting are exercised. In counts mode 1203.5 is written as 1203.500.
    f.captures << shown("capture 1", x, {1203.5, -2.125, 7}) << shown("capture 2", x, {1187.25, 0, 8.5})
               << shown("capture 3", x, {1199, 1024, 9.25});
    return f;
}

// Two bursts in absorbance with a light-source module channel on.
Fixture smartSourceBursts()
{
    Fixture f;
    // The board's source is not written: the module's source wins.
    CaptureRequest lit = boardSource("Halogen", 100, 1);
    // Intensity 40 and period 1000 are the figures the header later reports for this source.
    lit.smartSource = SmartSourceSetting{2, QStringLiteral("UV LED"), 40, 1000};
    f.header.takenBy = QVector<std::optional<CaptureRequest>>(2, lit);
    f.header.bitDepth = 10;
    f.header.yMode = TIMELAPSE_ABSORBANCE;
    f.header.timestamp = QStringLiteral("2026/12/14 10:20:30");
    TimelapseSeries::Settings series;
    series.captures = 2;
    series.captureInterval = 500;
    series.captureUnit = QStringLiteral("ms");
    // With burst on, packets and packet interval belong to the timing written for each capture.
    series.burst = true;
    series.packets = 2;
    series.packetInterval = 1;
    series.packetUnit = QStringLiteral("mn");
    f.header.timing = QVector<QMap<QString, QString>>(2, timelapseTimingOf(series));
    const QVector<double> x{400, 401.5};
    f.captures << shown("capture 1.1", x, {0.5, 1.125}) << shown("capture 1.2", x, {0.25, 2});
    return f;
}

// captures x points of values that move every digit, in counts.
Fixture largeSeries(int captures, int points)
{
    // Keeps the board fixture's header and replaces only its captures.
    Fixture f = boardSourceNoBursts();
    // The three captures made by boardSourceNoBursts are deleted before the list is cleared,
    // otherwise they would leak.
    qDeleteAll(f.captures);
    f.captures.clear();
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 340.0 + 0.37 * i;
    SeriesNoise noise;
    for (int c = 0; c < captures; ++c)
        f.captures << shown(QStringLiteral("capture %1").arg(c + 1), x, noise.values(points, -8000, 17000));
    return f;
}

// The body as the program wrote it when the whole file was built as one
// string: the column row, then one row per point of the first capture.
QByteArray referenceBody(const TimelapseFileHeader &header, const QList<TimelapseCapture *> &captures)
{
    // The column row lists the capture names in order after "x". Rows follow the first capture's
    // processedX only: a shorter capture leaves empty fields after its commas, and a longer one
    // has its extra points dropped.
    QStringList names;
    for (const TimelapseCapture *capture : captures)
        names << capture->name;
    QString text = QStringLiteral("x,") + names.join(QLatin1Char(',')) + QLatin1Char('\n');
    const QVector<double> &x = captures.first()->processedX;
    // Absorbance or normalised values get six decimals, all others three. So 0.5 in absorbance is
    // written as 0.500000, and 1203.5 in counts as 1203.500.
    const int decimals = header.yMode == TIMELAPSE_ABSORBANCE || header.normalised ? 6 : 3;
    for (int i = 0; i < x.size(); ++i) {
        // x always has two decimals; 533.75 is written as 533.75.
        text += QString::number(x[i], 'f', 2);
        for (const TimelapseCapture *capture : captures) {
            text += QLatin1Char(',');
            // A point past the capture's end, or a NaN, leaves an empty field. An infinity still
            // goes through QString::number.
            if (i < capture->shownCount() && !std::isnan(capture->shownY(i)))
                text += QString::number(capture->shownY(i), 'f', decimals);
        }
        text += QLatin1Char('\n');
    }
    // Encoded as UTF-8, so names outside ASCII are compared as the bytes the file holds.
    return text.toUtf8();
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expectation instead of stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString fixturePath(const QString &name)
{
    // VN_TEST_DATA_DIR must be a string literal macro from the build; it joins the "/" by literal
    // concatenation.
    return QStringLiteral(VN_TEST_DATA_DIR "/") + name;
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows its partner fetches.
class TstTimelapseFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesByteExact_data();
    void writesByteExact();
    void readsBackSameSeries_data();
    void readsBackSameSeries();
    void yUnitLine_data();
    void yUnitLine();
    void xUnitLineReopens_data();
    void xUnitLineReopens();
    void saveFailures_data();
    void saveFailures();
    void writerMatchesReference_data();
    void writerMatchesReference();
    void stoppedSaveKeepsTheOldFile();
    void readFailures_data();
    void readFailures();
    void readerSkipsToColumnRow();
    void earlierVersionFileReads();
    void tooManyColumnsIsRefused();
    void readingReportsProgressAndStops();
    void refusalNamesTheLimitPassed_data();
    void refusalNamesTheLimitPassed();
    void reopensAsSavedInEveryMode_data();
    void reopensAsSavedInEveryMode();
    void headerStatesUnitAndNormalisation_data();
    void headerStatesUnitAndNormalisation();
    void headerStatesHowEachCaptureWasTaken_data();
    void headerStatesHowEachCaptureWasTaken();
    void limitsFollowMemoryCost_data();
    void limitsFollowMemoryCost();
    void readerStopsAtTheLimit_data();
    void readerStopsAtTheLimit();

private:
    // Shared by every test for files it writes. Rows choose distinct names so they do not
    // overwrite each other's output.
    QTemporaryDir dir;
};

void TstTimelapseFile::writesByteExact_data()
{
    QTest::addColumn<QString>("fixture");
    // The file name doubles as the selector: names starting with "board" pick boardSourceNoBursts.
    QTest::newRow("board source, no bursts") << "board_source_no_bursts.csv";
    QTest::newRow("light-source module, bursts") << "smart_source_bursts.csv";
}

void TstTimelapseFile::writesByteExact()
{
    QFETCH(QString, fixture);
    const Fixture f = fixture.startsWith("board") ? boardSourceNoBursts() : smartSourceBursts();
    const QString path = dir.filePath(fixture);
    // The file is written into the temporary folder, then compared with the stored fixture of the
    // same name.
    QCOMPARE(saveTimelapseCsv(path, timelapseSnapshot(f.header, f.captures)), TimelapseFileStatus::Ok);
    // The captures are no longer needed once the file exists, so they are freed before the
    // comparison that may return early.
    qDeleteAll(f.captures);
    QCOMPARE(fileBytes(path), fileBytes(fixturePath(fixture)));
}

void TstTimelapseFile::readsBackSameSeries_data()
{
    // Reads back exactly the files the byte-exact test writes.
    writesByteExact_data();
}

void TstTimelapseFile::readsBackSameSeries()
{
    QFETCH(QString, fixture);
    // Numbers stay point-separated whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Fixture f = fixture.startsWith("board") ? boardSourceNoBursts() : smartSourceBursts();
    // The "again_" prefix keeps this file apart from the one written by writesByteExact.
    const QString path = dir.filePath("again_" + fixture);
    QCOMPARE(saveTimelapseCsv(path, timelapseSnapshot(f.header, f.captures)), TimelapseFileStatus::Ok);
    const TimelapseReadResult read = readTimelapseCsv(path);
    // The locale is reset before the first QCOMPARE, so a failing comparison's early return cannot
    // leave German as the default for later tests.
    QLocale::setDefault(QLocale::c());

    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    // The reader gives one column per capture, each with its own x.
    QCOMPARE(read.columns.size(), f.captures.size());
    for (int c = 0; c < f.captures.size(); ++c) {
        const TimelapseCapture &written = *f.captures[c];
        QCOMPARE(read.columns[c].first.size(), written.processedX.size());
        for (int i = 0; i < written.processedX.size(); ++i) {
            // Single precision, at the written number of decimals.
            QCOMPARE(read.columns[c].first[i],
                     double(float(QString::number(written.processedX[i], 'f', 2).toDouble())));
            // The fixture values have at most three decimals, so the printed text parses back to
            // the same float that processedY held.
            QCOMPARE(read.columns[c].second[i], double(float(written.shownY(i))));
        }
    }
    qDeleteAll(f.captures);
}

void TstTimelapseFile::yUnitLine_data()
{
    // The mode is an int so it can be assigned straight to header.yMode; 0 to 3 run from absolute
    // to absorbance.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line");
    QTest::newRow("absolute") << 0 << "Y unit,Absolute (a.u.)";
    QTest::newRow("%R") << 1 << "Y unit,%R";
    QTest::newRow("%T") << 2 << "Y unit,%T";
    QTest::newRow("absorbance") << 3 << "Y unit,Absorbance";
}

void TstTimelapseFile::yUnitLine()
{
    QFETCH(int, mode);
    QFETCH(QString, line);
    Fixture f = boardSourceNoBursts();
    f.header.yMode = mode;
    // The header lines are counted from zero after splitting on newlines. The Y unit is the fifth
    // line, index 4.
    const QStringList lines = timelapseCsvText(f.header, f.captures).split('\n');
    qDeleteAll(f.captures);
    // value() returns an empty string past the end, so a short text fails the comparison instead
    // of indexing out of range.
    QCOMPARE(lines.value(4), line);
}

// A series in pixel mode says so, and reopens on its own x; files of
// earlier versions wrote the key in the interface language.
void TstTimelapseFile::xUnitLineReopens_data()
{
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line");
    // Each row gives the key to put in place of "X unit" and the line expected after the swap.
    QTest::newRow("wavelengths") << false << "X unit"
                                 << "X unit,nm";
    QTest::newRow("pixels") << true << "X unit"
                            << "X unit,pixel";
    QTest::newRow("pixels, French key") << true << QStringLiteral("Unit\u00e9 X")
                                        << QStringLiteral("Unit\u00e9 X,pixel");
    QTest::newRow("pixels, German key") << true << "X-Einheit"
                                        << "X-Einheit,pixel";
}

void TstTimelapseFile::xUnitLineReopens()
{
    QFETCH(bool, pixels);
    QFETCH(QString, key);
    QFETCH(QString, line);
    Fixture f = boardSourceNoBursts();
    f.header.xInPixels = pixels;
    QStringList lines = timelapseCsvText(f.header, f.captures).split('\n');
    qDeleteAll(f.captures);
    // The writer itself always uses the "X unit" key, followed by "pixel" or "nm".
    QCOMPARE(lines.value(3), QStringLiteral("X unit,") + (pixels ? "pixel" : "nm"));
    // Rewrites the key as an earlier file in another interface language would have it.
    lines[3].replace(QStringLiteral("X unit"), key);
    QCOMPARE(lines.value(3), line);
    // The reader must still recognise the line by any of these keys and set xInPixels from its
    // value.
    const TimelapseReadResult read = parseTimelapseCsv(lines.join('\n').toUtf8());
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    QCOMPARE(read.xInPixels, pixels);
}

void TstTimelapseFile::saveFailures_data()
{
    // where is relative to a fresh folder unless it is empty or absolute. A " FULL" suffix asks
    // for a file-size limit during the save.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("withCaptures");
    QTest::addColumn<TimelapseFileStatus>("status");
    QTest::newRow("no file name") << "" << true << TimelapseFileStatus::NoFileName;
    // A default Fixture has no captures, and an empty list is expected to report the same status
    // as an empty name.
    QTest::newRow("nothing to write") << "old.csv" << false << TimelapseFileStatus::NoFileName;
    QTest::newRow("no such folder") << "no/such/folder/run.csv" << true << TimelapseFileStatus::OpenFailed;
    // "folder" is a directory made in the test, so opening it as a file for writing fails.
    QTest::newRow("a folder of that name") << "folder" << true << TimelapseFileStatus::OpenFailed;
    // Opens, then every write fails: never reported as saved.
    QTest::newRow("a device") << "/dev/full" << true << TimelapseFileStatus::OpenFailed;
    // Targets the existing old.csv, so this row checks that a save failing midway leaves the
    // earlier content in place.
    QTest::newRow("the disk fills half way") << "old.csv FULL" << true << TimelapseFileStatus::OpenFailed;
}

// Every failure is reported, and the file that was there stays as it was.
void TstTimelapseFile::saveFailures()
{
    QFETCH(QString, where);
    QFETCH(bool, withCaptures);
    QFETCH(TimelapseFileStatus, status);
    // A fresh folder per row keeps the leftover check below to this row's own files.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("folder"));
    QFile old(folder.filePath("old.csv"));
    // The existing file holds exactly the three bytes "old", which every row expects to find
    // afterwards.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    const bool diskFills = where.endsWith(" FULL");
    where.remove(" FULL");
    // Absolute paths such as /dev/full are used as given; an empty name stays empty so the no-name
    // case is reached.
    const QString path = where.isEmpty() || where.startsWith('/') ? where : folder.filePath(where);

    // Forty captures of 2000 rows give at least 2000 × 40 × 6 = 480000 bytes (each field is at
    // least "0.000" plus a comma). That is far past the 64 KiB limit below.
    const Fixture f = withCaptures ? largeSeries(40, 2000) : Fixture();
    // Zero-initialised; it is filled and used only when the disk is made to fill.
    struct rlimit before {};
    if (diskFills) {
        // Writes past 64 KiB fail as on a full disk, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        struct rlimit small = before;
        small.rlim_cur = 64 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    const TimelapseFileStatus saved = saveTimelapseCsv(path, timelapseSnapshot(f.header, f.captures));
    if (diskFills)
        QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);
    qDeleteAll(f.captures);
    QCOMPARE(saved, status);
    QCOMPARE(fileBytes(folder.filePath("old.csv")), QByteArray("old"));
    // Nothing left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});
}

// The writer's text is the one the program always wrote, number for number:
// a reference writer that builds the whole text as before gives the same bytes.
void TstTimelapseFile::writerMatchesReference_data()
{
    // shape picks the data: 0 awkward values, 1 captures of uneven length, 2 names outside ASCII,
    // 3 a large series.
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("normalised");
    QTest::newRow("counts, awkward values") << 0 << int(TIMELAPSE_ABSOLUTE) << false;
    QTest::newRow("%R, awkward values") << 0 << int(TIMELAPSE_REFLECTANCE) << false;
    QTest::newRow("%T normalised") << 0 << int(TIMELAPSE_TRANSMITTANCE) << true;
    QTest::newRow("absorbance") << 0 << int(TIMELAPSE_ABSORBANCE) << false;
    QTest::newRow("a stopped series: captures shorter and longer than the first")
        << 1 << int(TIMELAPSE_ABSOLUTE) << false;
    QTest::newRow("names outside ASCII") << 2 << int(TIMELAPSE_ABSOLUTE) << false;
    // Absorbance gives six decimals, making the large series' text bigger still.
    QTest::newRow("many blocks") << 3 << int(TIMELAPSE_ABSORBANCE) << false;
}

void TstTimelapseFile::writerMatchesReference()
{
    QFETCH(int, shape);
    QFETCH(int, mode);
    QFETCH(bool, normalised);
    // Numbers stay point-separated whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Fixture f = boardSourceNoBursts();
    qDeleteAll(f.captures);
    f.captures.clear();
    // Infinities and a NaN are placed among the values to check that writer and reference treat
    // them the same.
    const double inf = std::numeric_limits<double>::infinity();
    // x mixes negative zero, a tiny value and a huge one. With two decimals 1e-7 prints as 0.00,
    // and 1e12 as 1000000000000.00.
    const QVector<double> x{532.414, -0.0, 1e-7, 2.675, 0.125, 1e12};
    if (shape == 0 || shape == 2) {
        const QString first = shape == 2 ? QString::fromUtf8("Messung Âµ") : QStringLiteral("capture 1");
        const QString second = shape == 2 ? QString::fromUtf8("æ¸¬å®") : QStringLiteral("capture 2");
        // Values sit at rounding boundaries at three and six decimals. Both writer and reference
        // start from the same float copies made by shown.
        f.captures << shown(first, x, {1203.5, -2.125, 0.0005, 2.675, 0.0625, 123456789.0125})
                   << shown(second, x, {-0.0, 1e9, std::nan(""), inf, -inf, 1e-300})
                   << shown("capture 3", x, {0.0000005, -0.0000004, 65535, 1.0000005, 99.9995, -1e-9});
    } else if (shape == 1) {
        // Every capture's timing claims ten captures per packet while only three exist.
        for (QMap<QString, QString> &timing : f.header.timing)
            timing.insert(TimelapseTiming::capturesPerPacket, QStringLiteral("10")); // stopped after three
        // The first capture has 4 points, the second 2 and the third 6. The reference gives 4
        // rows: capture 2's fields are empty in rows 3 and 4, and capture 3's last two points are
        // not written.
        f.captures << shown("capture 1", x.mid(0, 4), {1, 2, 3, 4}) << shown("capture 2", x.mid(0, 2), {5, 6})
                   << shown("capture 3", x, {7, 8, 9, 10, 11, 12});
    } else {
        // f.captures was already emptied above, so replacing the whole fixture leaks nothing.
        f = largeSeries(40, 6000);
    }
    f.header.yMode = mode;
    f.header.normalised = normalised;
    // The data tag in the name gives each row its own file.
    const QString path = dir.filePath(QStringLiteral("reference%1.csv").arg(QTest::currentDataTag()));
    QCOMPARE(saveTimelapseCsv(path, timelapseSnapshot(f.header, f.captures)), TimelapseFileStatus::Ok);
    // The reference is built while the captures still exist and the German default is still set.
    // QString::number formats the same whatever the default locale.
    const QByteArray expected = referenceBody(f.header, f.captures);
    qDeleteAll(f.captures);
    QLocale::setDefault(QLocale::c());
    const QByteArray written = fileBytes(path);
    // Over 2 MiB of text means the writer has had to go through its output in many pieces.
    if (shape == 3)
        QVERIFY(written.size() > 2 * 1024 * 1024);
    // The header ends at the first blank line. If none is found, indexOf gives -1 and headerEnd
    // becomes 1, which the next check rejects.
    const int headerEnd = written.indexOf("\n\n") + 2;
    QVERIFY(headerEnd > 2);
    // Only the body is compared; the header is covered by the header tests.
    QCOMPARE(written.mid(headerEnd), expected);
}

// A stop asked at any report, the first before anything is written, or a
// later one, leaves the file that was there as it was.
void TstTimelapseFile::stoppedSaveKeepsTheOldFile()
{
    // With stopAt 1 the callback refuses on its first call. With 2 it accepts the first and
    // refuses the second.
    for (int stopAt : {1, 2}) {
        QTemporaryDir folder;
        const QString path = folder.filePath("run.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // The series is large enough that the saver reports progress at least twice, which stopAt
        // 2 relies on.
        const Fixture f = largeSeries(40, 4000);
        int reports = 0;
        QVector<int> told;
        const TimelapseFileStatus status =
            saveTimelapseCsv(path, timelapseSnapshot(f.header, f.captures), [&](int permille) {
                told << permille;
                return ++reports < stopAt;
            });
        qDeleteAll(f.captures);
        QCOMPARE(status, TimelapseFileStatus::Cancelled);
        // The saver makes no further calls once told to stop, so the count equals stopAt.
        QCOMPARE(reports, stopAt);
        // The saver's first report is 0, made before anything has been written.
        QCOMPARE(told.first(), 0);
        QCOMPARE(fileBytes(path), QByteArray("old"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"run.csv"});
    }
}

void TstTimelapseFile::readFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TimelapseFileStatus>("status");
    // A null path is treated like a file that cannot be opened.
    QTest::newRow("no file name") << QString() << TimelapseFileStatus::OpenFailed;
    QTest::newRow("missing file") << fixturePath("no_such_file.csv") << TimelapseFileStatus::OpenFailed;
    // "EMPTY" and "LONG LINE" are markers replaced in the test by files it builds in the temporary
    // folder.
    QTest::newRow("empty file") << QString("EMPTY") << TimelapseFileStatus::Empty;
    QTest::newRow("a line far longer than any written") << QString("LONG LINE") << TimelapseFileStatus::Invalid;
    QTest::newRow("ends before the column row")
        << fixturePath("ends_before_column_row.csv") << TimelapseFileStatus::Invalid;
    QTest::newRow("row short of fields") << fixturePath("row_short_of_fields.csv") << TimelapseFileStatus::Invalid;
}

void TstTimelapseFile::readFailures()
{
    QFETCH(QString, path);
    QFETCH(TimelapseFileStatus, status);
    if (path == QLatin1String("EMPTY")) {
        // Opening for writing creates the file with no content; the QFile closes when the block
        // ends.
        path = dir.filePath("empty.csv");
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else if (path == QLatin1String("LONG LINE")) {
        // Read a block at a time, a line is held whole: one without end is not read.
        path = dir.filePath("long.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five header lines, the blank line, a column row, then a data row that starts but never
        // ends.
        QVERIFY(file.write("1\n2\n3\n4\n5\n\nx,a\n400,") > 0);
        // maxLineBytes more characters follow the "400," already written, with no newline, so the
        // line passes the limit.
        QVERIFY(file.write(QByteArray(int(TimelapseLimits::maxLineBytes), '1')) > 0);
    }
    const TimelapseReadResult read = readTimelapseCsv(path);
    QCOMPARE(read.status, status);
    // No failure returns partial columns.
    QVERIFY(read.columns.isEmpty());
}

void TstTimelapseFile::readerSkipsToColumnRow()
{
    // Five lines ignored, the rest of the header up to a blank line, further
    // blank lines; CR LF ends, blanks, stray words and blank rows in the data.
    // An empty or blank value field is a point without value.
    const QByteArray text("1\r\n2\r\n3\r\n4\r\n5\r\nkey,value\r\n\r\n\r\nx,a,b,c\r\n"
                          "400.00, 1.5 ,word,\r\n\r\n401.00,2.5,-3, 7\r\n402.00,,8, \r\n");
    // Parses from memory, so no file is involved.
    const TimelapseReadResult read = parseTimelapseCsv(text);
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    QCOMPARE(read.columns.size(), 3);
    // x is parsed as a number, so "400.00" reads as 400. The blank data row is skipped rather than
    // counted.
    QCOMPARE(read.columns[0].first, (QVector<double>{400, 401, 402}));
    // Padding around " 1.5 " is ignored. An empty field gives NaN, and because NaN is unequal to
    // itself an exact vector comparison would fail.
    FUZZY_COMPARE_ARRAYS(read.columns[0].second, (QVector<double>{1.5, 2.5, qQNaN()}));
    QCOMPARE(read.columns[1].first, (QVector<double>{400, 401, 402}));
    // The stray word in column b reads as 0, not as a missing value; -3 and 8 follow.
    QCOMPARE(read.columns[1].second, (QVector<double>{0, -3, 8}));
    // Both the empty field and the lone space give NaN; " 7" reads as 7.
    FUZZY_COMPARE_ARRAYS(read.columns[2].second, (QVector<double>{qQNaN(), 7, qQNaN()}));
}

// Files of earlier versions said "10bit" whatever the board: they read as before.
void TstTimelapseFile::earlierVersionFileReads()
{
    // The stored file was written by an earlier version and says "10bit" in its header.
    const TimelapseReadResult read = readTimelapseCsv(fixturePath(QStringLiteral("written_by_earlier_version.csv")));
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    QCOMPARE(read.columns.size(), 3);
    // x comes back at float precision, so 532.41 is expected as float(532.41). 533.0 and 533.75
    // are exact in float.
    QCOMPARE(read.columns[0].first, (QVector<double>{double(532.41f), 533.0, 533.75}));
    // Matches capture 2 of boardSourceNoBursts.
    QCOMPARE(read.columns[1].second, (QVector<double>{1187.25, 0, 8.5}));
}

// The column count comes from the column row's commas: beyond the limit the
// file is refused before anything is sized from it.
void TstTimelapseFile::tooManyColumnsIsRefused()
{
    const QByteArray header("1\n2\n3\n4\n5\n\n");
    // Exactly maxCaptures named columns plus x, and one data row with a 1 in each, must still
    // open.
    const QByteArray atLimit = header + "x" + QByteArray(",c").repeated(TimelapseLimits::maxCaptures) + "\n400" +
                               QByteArray(",1").repeated(TimelapseLimits::maxCaptures) + '\n';
    const TimelapseReadResult read = parseTimelapseCsv(atLimit);
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    QCOMPARE(read.columns.size(), TimelapseLimits::maxCaptures);
    const TimelapseReadResult refused =
        parseTimelapseCsv(header + "x" + QByteArray(",").repeated(TimelapseLimits::maxCaptures + 1));
    QCOMPARE(refused.status, TimelapseFileStatus::TooLarge);
    QVERIFY(refused.columns.isEmpty());
}

// The reader tells how far it got, rising to the end, and stops when told.
void TstTimelapseFile::readingReportsProgressAndStops()
{
    // Two data columns over 1000 rows give the reader enough to report many times.
    QByteArray text("1\n2\n3\n4\n5\n\nx,a,b\n");
    for (int row = 0; row < 1000; ++row)
        text += QByteArray::number(400 + row) + ",1,2\n";
    QVector<int> told;
    // Records every report and always lets the read continue.
    const TimelapseReadResult read = parseTimelapseCsv(text, [&told](int permille) {
        told << permille;
        return true;
    });
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    QCOMPARE(read.columns.size(), 2);
    QCOMPARE(read.columns[1].second.size(), 1000);
    QVERIFY(told.size() >= 10);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    // Unlike the saver, the reader's first report is above 0. The last is over 900 and at most
    // 1000.
    QVERIFY(told.first() > 0 && told.last() <= 1000 && told.last() > 900);

    int calls = 0;
    // Continues after the first report and stops at the second.
    const TimelapseReadResult stopped = parseTimelapseCsv(text, [&calls](int) { return ++calls < 2; });
    QCOMPARE(stopped.status, TimelapseFileStatus::Cancelled);
    QVERIFY(stopped.columns.isEmpty());
    // The reader makes no call after the one that stopped it.
    QCOMPARE(calls, 2);
}

void TstTimelapseFile::refusalNamesTheLimitPassed_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");
    // Each row names the limit to pass, text the refusal must contain, and text it must not.
    QTest::newRow("captures") << "captures" << "100001 captures: at most 100000" << "values";
    // 501 rows of two columns hold 1002 values, past a lowered limit of 1000.
    QTest::newRow("values") << "values" << "more than 1000 values" << "captures";
}

// A refused file is told the one limit it passes, with its own figure.
void TstTimelapseFile::refusalNamesTheLimitPassed()
{
    QFETCH(QString, limit);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    const QByteArray header("1\n2\n3\n4\n5\n\n");
    TimelapseReadResult read;
    if (limit == QLatin1String("captures")) {
        // maxCaptures + 1 named columns, with no data rows needed.
        read = parseTimelapseCsv(header + "x" + QByteArray(",c").repeated(TimelapseLimits::maxCaptures + 1));
    } else {
        // A lowered limit: the series' own is tens of millions.
        QByteArray text = header + "x,a,b\n";
        text += QByteArray("400,1,2\n").repeated(501);
        // The empty callback means no progress reports. The third argument lowers the value limit
        // to 1000.
        read = parseTimelapseCsv(text, {}, 1000);
    }
    QCOMPARE(read.status, TimelapseFileStatus::TooLarge);
    // On failure the refusal text itself is printed.
    QVERIFY2(read.refusal.contains(said), qPrintable(read.refusal));
    QVERIFY2(!read.refusal.contains(notSaid), qPrintable(read.refusal));
}

namespace
{

const QVector<double> seriesX{500, 600, 700, 800};
// The reference counts that turn the counts below into the percentages stated above.
const QVector<double> seriesReference{1000, 2500, 4000, 800};
// 50.067 %, 20 %, 40 %, 40 % of the reference, then 100.134 %, 50 %, 50 %, 50 %.
const QVector<QVector<double>> seriesCounts{{500.67, 500, 1600, 320}, {1001.34, 1250, 2000, 400}};

// The series of two captures in a view, as the tab shows it in mode.
void showSeries(TimelapseSurfaceModel &view, int mode, bool withReference)
{
    // A view without a reference can only show counts, or the modes that do not need one.
    if (withReference) {
        TimelapseCapture reference;
        reference.x = seriesX;
        reference.y = seriesReference;
        view.setReference(reference);
    }
    // The mode is set after the reference, so the view shows the series in that mode from then on.
    view.setYMode(mode);
}

} // namespace

// A series saved in one Y mode and reopened reads as it was saved, and so in
// every other mode: the file is read in the unit its header states.
void TstTimelapseFile::reopensAsSavedInEveryMode_data()
{
    QTest::addColumn<int>("savedMode");
    QTest::newRow("counts") << int(TIMELAPSE_ABSOLUTE);
    QTest::newRow("%R") << int(TIMELAPSE_REFLECTANCE);
    QTest::newRow("%T") << int(TIMELAPSE_TRANSMITTANCE);
    QTest::newRow("absorbance") << int(TIMELAPSE_ABSORBANCE);
}

void TstTimelapseFile::reopensAsSavedInEveryMode()
{
    QFETCH(int, savedMode);
    TimelapseSurfaceModel saved;
    showSeries(saved, savedMode, true);
    for (int c = 0; c < seriesCounts.size(); ++c) {
        // Each capture holds raw counts; the view shows them in savedMode.
        auto *capture = new TimelapseCapture;
        capture->x = seriesX;
        capture->y = seriesCounts[c];
        capture->name = QStringLiteral("capture %1").arg(c + 1);
        saved.addCapture(capture);
    }
    // Only yMode is set, so the header tells the reader which unit the values are in.
    TimelapseFileHeader header;
    header.yMode = savedMode;
    // The text is built from the view's captures as shown in savedMode, then parsed straight back.
    const TimelapseReadResult read = parseTimelapseCsv(timelapseCsvText(header, saved.captures()).toUtf8());
    QCOMPARE(read.status, TimelapseFileStatus::Ok);
    // The reader takes the mode from the header's Y unit line.
    QCOMPARE(read.yMode, savedMode);
    QCOMPARE(read.columns.size(), seriesCounts.size());

    for (bool withReference : {false, true}) {
        // A fresh view per pass, shown in the mode read from the file.
        TimelapseSurfaceModel reopened;
        showSeries(reopened, read.yMode, withReference);
        for (const TimelapseColumn &column : read.columns) {
            auto *capture = new TimelapseCapture;
            capture->x = column.first;
            capture->y = column.second;
            // Marks the values as already in the file's unit rather than in counts.
            capture->yUnit = read.yMode;
            reopened.addCapture(capture);
        }
        // Counts need the reference to be turned into any other mode and
        // back: without it only the ratio modes and absorbance meet.
        for (int mode = TIMELAPSE_ABSOLUTE; mode <= TIMELAPSE_ABSORBANCE; ++mode) {
            // Without a reference, counts cannot be converted to or from the other modes. For
            // example, a series saved in counts is checked only in counts, and one saved in %R
            // only in %R, %T and absorbance.
            if (!withReference && (mode == TIMELAPSE_ABSOLUTE) != (savedMode == TIMELAPSE_ABSOLUTE))
                continue;
            saved.setYMode(mode);
            reopened.setYMode(mode);
            for (int c = 0; c < seriesCounts.size(); ++c) {
                // Values must agree within 1e-5; an empty mismatch string means every value
                // matched.
                const QString mismatch =
                    fuzzyMismatch(reopened.captures()[c]->shownValues(), saved.captures()[c]->shownValues(), 1e-5);
                QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("shown in mode %1, capture %2, reference %3: %4")
                                                            .arg(mode)
                                                            .arg(c)
                                                            .arg(withReference)
                                                            .arg(mismatch)));
            }
        }
    }
}

// The header says what the values are: their unit (absorbance by name, read
// back also from the "%A" of earlier files) and their normalisation.
void TstTimelapseFile::headerStatesUnitAndNormalisation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("readNormalised");
    QTest::newRow("counts") << 0 << false << false << "Normalisation,none" << false;
    QTest::newRow("counts normalised") << 0 << true << false << "Normalisation,maximum" << true;
    // The window is written into the line as given: 400 to 700.5 nm.
    QTest::newRow("%T normalised in a window") << 2 << true << true << "Normalisation,maximum in 400-700.5 nm" << true;
    // Asking for normalisation in absorbance still writes "none" and reads back not normalised.
    QTest::newRow("absorbance is never normalised") << 3 << true << false << "Normalisation,none" << false;
}

void TstTimelapseFile::headerStatesUnitAndNormalisation()
{
    QFETCH(int, mode);
    QFETCH(bool, normalised);
    QFETCH(bool, window);
    QFETCH(QString, line);
    QFETCH(bool, readNormalised);
    Fixture f = boardSourceNoBursts();
    f.header.yMode = mode;
    f.header.normalised = normalised;
    f.header.normalisationWindow = window;
    // The window is set for every row but only shows in the line when normalisationWindow is on.
    f.header.window = {400.0f, 700.5f};
    const QString text = timelapseCsvText(f.header, f.captures);
    qDeleteAll(f.captures);
    // The normalisation line is the sixth header line, index 5.
    QCOMPARE(text.split('\n').value(5), line);
    const TimelapseReadResult read = parseTimelapseCsv(text.toUtf8());
    QCOMPARE(read.yMode, mode);
    QCOMPARE(read.normalised, readNormalised);

    // Files of earlier versions: "%A", and keys in the language of the time.
    QByteArray earlier = text.toUtf8();
    // Only the line matching the row's mode is present, so at most one replacement takes effect.
    earlier.replace("Y unit,Absorbance", "Unit\xc3\xa9 Y,%A").replace("Y unit,%T", "Y-Einheit,%T");
    QCOMPARE(parseTimelapseCsv(earlier).yMode, mode);
}

void TstTimelapseFile::headerStatesHowEachCaptureWasTaken_data()
{
    using Requests = QVector<std::optional<CaptureRequest>>;
    // One entry per capture; std::nullopt stands for a column taken from a reopened file.
    QTest::addColumn<Requests>("takenBy");
    QTest::addColumn<QStringList>("lines"); // the header's first lines

    const CaptureRequest halogen = boardSource("Halogen", 200, 2);
    CaptureRequest longer = halogen;
    // Differs from halogen in exposure only.
    longer.takenWith.exposureMs = 250;
    CaptureRequest lit = halogen;
    lit.smartSource = SmartSourceSetting{0, QStringLiteral("UV LED"), 40, 1000};
    // Identical requests give each field once.
    QTest::newRow("all alike") << Requests{halogen, halogen}
                               << QStringList{"Excitation mode,Halogen", "Exposure (ms),200", "Gain,2"};
    QTest::newRow("the exposure differs")
        << Requests{halogen, longer}
        << QStringList{"Excitation mode,Halogen", "Exposure (ms),per graph in order: 200; 250", "Gain,2"};
    // A reopened column gives "unknown" in every field, which makes each line per graph.
    QTest::newRow("a column of a reopened file among them")
        << Requests{std::nullopt, halogen}
        << QStringList{"Excitation mode,per graph in order: unknown; Halogen",
                       "Exposure (ms),per graph in order: unknown; 200", "Gain,per graph in order: unknown; 2"};
    QTest::newRow("only reopened columns")
        << Requests{std::nullopt} << QStringList{"Excitation mode,unknown", "Exposure (ms),unknown", "Gain,unknown"};
    // Only the module's capture has source details, so the others read "none" in those lines.
    QTest::newRow("a light-source module channel for some")
        << Requests{lit, halogen}
        << QStringList{"Excitation mode, per graph in order: Smart Source; Halogen",
                       "Source name, per graph in order: UV LED; none",
                       "Source PWM intensity (%), per graph in order: 40; none",
                       QString::fromUtf8("Source PWM perdiod (\xC2\xB5s), per graph in order: 1000; none"),
                       "Exposure (ms),200", "Gain,2"};
}

void TstTimelapseFile::headerStatesHowEachCaptureWasTaken()
{
    QFETCH(QVector<std::optional<CaptureRequest>>, takenBy);
    QFETCH(QStringList, lines);
    Fixture f = boardSourceNoBursts();
    f.header.takenBy = takenBy;
    const QString text = timelapseCsvText(f.header, f.captures);
    qDeleteAll(f.captures);
    // Only the first lines of the header are compared, as many as the row lists.
    QCOMPARE(text.split('\n').mid(0, lines.size()), lines);
}

// One limit for a series, live or opened: the series, its view and a file of
// its size read beside it fit the memory budget, and so does the largest
// series a live run stops at. Files the program wrote before and refused
// to open (the former live bound) now open.
void TstTimelapseFile::limitsFollowMemoryCost_data()
{
    QTest::addColumn<qint64>("values");
    QTest::addColumn<qint64>("captures");
    QTest::addColumn<bool>("fits");
    const qint64 most = TimelapseLimits::maxCaptures;
    // Files this size were written and refused before; they must now open.
    QTest::newRow("the former live bound, 13,003 captures") << qint64(26630553) << qint64(13003) << true;
    QTest::newRow("1,039 captures of 2,048 points") << qint64(1039) * 2048 << qint64(1039) << true;
    // maxValues with maxCaptures columns is the largest series allowed.
    QTest::newRow("at the limit, the most captures") << TimelapseLimits::maxValues << most << true;
    QTest::newRow("one value past it") << TimelapseLimits::maxValues + 1 << most << false;
}

void TstTimelapseFile::limitsFollowMemoryCost()
{
    QFETCH(qint64, values);
    QFETCH(qint64, captures);
    QFETCH(bool, fits);
    // The memory cost must fit the budget exactly when the plain limits are met.
    QCOMPARE(timelapseMemoryCost(values, captures) <= TimelapseLimits::memoryBudget, fits);
    // Both tests must agree on every row.
    QCOMPARE(values <= TimelapseLimits::maxValues && captures <= TimelapseLimits::maxCaptures, fits);
}

// The reader keeps to the limit it is given: two columns at it open, one
// row more is refused.
void TstTimelapseFile::readerStopsAtTheLimit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("opens");
    // 500 rows of two columns hold 1000 values, equal to the limit passed.
    QTest::newRow("2 captures at the limit") << 500 << true;
    // 501 rows hold 1002 values, one row past the limit.
    QTest::newRow("2 captures one point past it") << 501 << false;
}

void TstTimelapseFile::readerStopsAtTheLimit()
{
    QFETCH(int, rows);
    QFETCH(bool, opens);
    // The fifth header line gives the Y unit; the column row names two captures.
    QByteArray text("1\n2\n3\n4\nY unit,%T\n\nx,a,b\n");
    for (int i = 0; i < rows; ++i)
        text += "400,1,2\n";
    // No progress callback, with a value limit of 1000.
    const TimelapseReadResult read = parseTimelapseCsv(text, {}, 1000);
    QCOMPARE(read.status, opens ? TimelapseFileStatus::Ok : TimelapseFileStatus::TooLarge);
    QCOMPARE(read.columns.size(), opens ? 2 : 0);
}

// Runs the tests with a non-GUI application object, as no widget is created.
QTEST_GUILESS_MAIN(TstTimelapseFile)
#include "tst_timelapsefile.moc"
