// The colorimetry data file: the writer byte for byte, the way back, and the
// reader's rules for files written by hand.
#include "CieTables.h"
#include "ColorimetryFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

using R = ColorimetryRecord;

// Builds a record with only the listed positions set and the rest left at their defaults.
ColorimetryRecord record(std::initializer_list<std::pair<int, double>> values, int cct)
{
    ColorimetryRecord r;
    for (const auto &[position, value] : values)
        r.at(position) = value;
    r.cct = cct;
    return r;
}

// The two samples of data/written_by_module.csv.
ColorimetryFileContent twoSamples()
{
    // This must match data/written_by_module.csv byte for byte: any change to a name, value, flag
    // or Delta E here breaks writtenByteForByte.
    ColorimetryFileContent c;
    c.darkSet = true;
    c.referenceSet = false;
    c.illuminant = ILLUMINANT_D65;
    c.degree = 2;
    // The comma in "red, dark" is there to show the writer replacing it, because the name reads
    // back as "red; dark".
    c.names << QStringLiteral("White") << QStringLiteral("red, dark");
    c.records << record({{R::X, 0.950435},
                         {R::Y, 1.0},
                         {R::Z, 1.088347},
                         {R::CHROMA_X, 0.312768},
                         {R::CHROMA_Y, 0.329079},
                         {R::RED, 255},
                         {R::GREEN, 255},
                         {R::BLUE, 254.92},
                         {R::U_PRIME, 0.197848},
                         {R::V_PRIME, 0.468372},
                         {R::L_STAR, 100}},
                        6500)
              << record({{R::X, 0.25},
                         {R::Y, 0.125},
                         {R::Z, 0.0625},
                         {R::CHROMA_X, 0.5},
                         {R::CHROMA_Y, 0.25},
                         {R::RED, 200},
                         {R::GREEN, 30.5},
                         {R::BLUE, 10},
                         {R::U_STAR, 120.5},
                         {R::V_STAR, 40.25},
                         {R::U_PRIME, 0.4},
                         {R::V_PRIME, 0.5},
                         {R::L_STAR, 42.5},
                         {R::A_STAR, 60.125},
                         {R::B_STAR, 30.0625},
                         {R::C_STAR_AB, 67.25},
                         {R::HUE_AB, 26.5}},
                        1500);
    c.sample1 = QStringLiteral("White");
    c.sample2 = QStringLiteral("red, dark");
    c.deltaE1976 = 63.52187;
    c.deltaE2000 = 2.5;
    return c;
}

// The buffer is opened in Text mode, so CR LF line ends reach the reader as a single line feed.
int readText(const QByteArray &text, ColorimetryFileData &data)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return readColorimetryFile(buffer, data);
}

// These 17 positions are the values the file stores. The L* copies and V_STAR_COPY are not among
// them; the reader fills those from L_STAR and V_STAR.
const int fileColumns[] = {R::X,      R::Y,      R::Z,      R::CHROMA_X,  R::CHROMA_Y, R::RED,
                           R::GREEN,  R::BLUE,   R::U_STAR, R::V_STAR,    R::U_PRIME,  R::V_PRIME,
                           R::L_STAR, R::A_STAR, R::B_STAR, R::C_STAR_AB, R::HUE_AB};

} // namespace

class TestColorimetryFile : public QObject
{
    Q_OBJECT

private slots:
    void writtenByteForByte()
    {
        // VN_TEST_DATA_DIR comes from the build, and the reference file is read in binary mode so
        // that every byte counts.
        QFile expected(QStringLiteral(VN_TEST_DATA_DIR "/written_by_module.csv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(colorimetryFileText(twoSamples()), expected.readAll());
    }

    // The values come back as they were: a sample reopens with the values
    // the tab showed, to the last decimal of Delta E computed from them. The
    // comma of a name no longer costs the samples after it.
    void readBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lighting.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const ColorimetryFileContent written = twoSamples();
        // Written to a real file so that importColorimetryFile runs its whole path-based route.
        file.write(colorimetryFileText(written));
        file.close();

        ColorimetryFileData data;
        QCOMPARE(importColorimetryFile(path, data), int(COLORIMETRY_READ_OK));
        QCOMPARE(data.illuminant, int(ILLUMINANT_D65));
        QCOMPARE(data.degree, 2);
        // The writer turned the comma in the second name into a semicolon, so both the name list
        // and sample2 come back with "; ".
        QCOMPARE(data.names, (QStringList{QStringLiteral("White"), QStringLiteral("red; dark")}));
        QCOMPARE(data.sample1, QStringLiteral("White"));
        QCOMPARE(data.sample2, QStringLiteral("red; dark"));
        QCOMPARE(data.records.size(), 2);
        for (int s = 0; s < 2; ++s) {
            for (int position : fileColumns) {
                // Values must come back exactly equal, not merely close. The message prints 17
                // significant digits to show the smallest difference.
                QVERIFY2(data.records[s].at(position) == written.records[s].at(position),
                         qPrintable(QStringLiteral("sample %1 position %2: %3")
                                        .arg(s)
                                        .arg(position)
                                        .arg(data.records[s].at(position), 0, 'g', 17)));
            }
            QCOMPARE(data.records[s].cct, written.records[s].cct);
            // Every copy of L* and v* is filled from the file's one.
            for (int copy : {R::L_STAR_LCH_AB, R::L_STAR_LUV, R::L_STAR_LCH_UV})
                QCOMPARE(data.records[s].at(copy), data.records[s].at(R::L_STAR));
            QCOMPARE(data.records[s].at(R::V_STAR_COPY), data.records[s].at(R::V_STAR));
            // L* is nonzero for both samples, so the copies checked just above cannot pass merely
            // by all being 0.
            QVERIFY(data.records[s].at(R::L_STAR) != 0.0);
        }
    }

    // A black sample has no chromaticity: it reopens without one, not at 0.
    void blackSampleReadsBackWithoutChromaticity()
    {
        // Only a name and one record are set. Illuminant, degree and the Delta E fields stay at
        // their defaults.
        ColorimetryFileContent black;
        black.names << QStringLiteral("black");
        ColorimetryRecord r;
        for (int position : {R::CHROMA_X, R::CHROMA_Y, R::U_PRIME, R::V_PRIME, R::U_STAR, R::V_STAR})
            r.at(position) = std::numeric_limits<double>::quiet_NaN();
        r.cct = INT_MIN;
        black.records << r;
        ColorimetryFileData data;
        QCOMPARE(readText(colorimetryFileText(black), data), int(COLORIMETRY_READ_OK));
        QCOMPARE(data.records.size(), 1);
        for (int position : {R::CHROMA_X, R::CHROMA_Y, R::U_PRIME, R::V_PRIME, R::U_STAR, R::V_STAR})
            QVERIFY2(std::isnan(data.records[0].at(position)), qPrintable(QString::number(position)));
        // X was never set, so it writes and reads back as 0, unlike the NaN positions.
        QCOMPARE(data.records[0].at(R::X), 0.0);
        QCOMPARE(data.records[0].cct, INT_MIN);
    }

    void readBackUnderGermanLocale()
    {
        const QLocale previous;
        // German uses a decimal comma, so this checks that the reader parses dot decimals whatever
        // the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ColorimetryFileData data;
        const int result = readText(colorimetryFileText(twoSamples()), data);
        // The locale is restored before any QCOMPARE, because a failing QCOMPARE returns early and
        // would leave German in force for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(result, int(COLORIMETRY_READ_OK));
        QCOMPARE(data.records.value(1).at(R::GREEN), 30.5);
        QCOMPARE(data.records.value(0).cct, 6500);
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("illuminant");
        QTest::addColumn<int>("degree");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("sample1");

        QTest::newRow("empty") << QByteArray() << 4 << 5 << 2 << QStringList() << QString();
        QTest::newRow("marker on line 2") << QByteArray("Saved by hand\nColorimetry data begin\nIlluminant,A\n") << 4
                                          << 5 << 2 << QStringList() << QString();
        // The marker only has to appear somewhere on the first line, so this is accepted and
        // illuminant A reads as 0.
        QTest::newRow("marker among other text") << QByteArray("# Colorimetry data begin (copy)\nIlluminant,A\n") << 1
                                                 << 0 << 2 << QStringList() << QString();
        // Illuminant names are matched exactly, so "d65" falls back to E, 5. The degree still
        // reads 10.
        QTest::newRow("lower-case illuminant is E") << QByteArray("Colorimetry data begin\nIlluminant,d65\nDegree,10\n")
                                                    << 1 << 5 << 10 << QStringList() << QString();
        // A degree that is not a number is stored as 0.
        QTest::newRow("degree that is no number")
            << QByteArray("Colorimetry data begin\nDegree,ten\n") << 1 << 5 << 0 << QStringList() << QString();
        // A title line followed by no samples still reads, and a later "DeltaE Sample 1" line
        // still sets sample1.
        QTest::newRow("no sample line") << QByteArray(
                                               "Colorimetry data begin\nIlluminant,C\nName, X\nDeltaE Sample 1,gone\n")
                                        << 1 << 2 << 2 << QStringList() << QStringLiteral("gone");
        // "b,c" adds a field, so the table ends at that line. Only "a" survives, and the later
        // sample line is no longer read.
        QTest::newRow("comma in a name ends the table")
            << QByteArray("Colorimetry data begin\r\nName, X, Y\r\na, 1, 2\r\nb,c, 3, 4\r\nd, 5, 6\r\n"
                          "DeltaE Sample 1,a\r\n")
            << 1 << 5 << 2 << QStringList{QStringLiteral("a")} << QString();
        // A value under an unknown title replaces the name, untrimmed, so the leading blank stays.
        QTest::newRow("unknown column after the name replaces it")
            << QByteArray("Colorimetry data begin\nName, X, Label\nfirst, 0.5, renamed\n") << 1 << 5 << 2
            << QStringList{QStringLiteral(" renamed")} << QString();
        // After the "DeltaE 1976" line, the following "DeltaE Sample 1" line no longer sets
        // sample1.
        QTest::newRow("delta E lines end the reading")
            << QByteArray("Colorimetry data begin\nName, X, Y\na, 1, 2\nDeltaE 1976,3\nDeltaE Sample 1,late\n") << 1
            << 5 << 2 << QStringList{QStringLiteral("a")} << QString();
    }
    void readerRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(int, illuminant);
        QFETCH(int, degree);
        QFETCH(QStringList, names);
        QFETCH(QString, sample1);
        ColorimetryFileData data;
        QCOMPARE(readText(text, data), result);
        QCOMPARE(data.illuminant, illuminant);
        QCOMPARE(data.degree, degree);
        QCOMPARE(data.names, names);
        // The reader keeps exactly one record per name.
        QCOMPARE(data.records.size(), names.size());
        QCOMPARE(data.sample1, sample1);
    }

    void numbersOfSampleLines()
    {
        ColorimetryFileData data;
        // Fields are trimmed before parsing, and CCT is truncated. "x" gives 0, and a CCT of "nan"
        // gives INT_MIN.
        QCOMPARE(readText("Colorimetry data begin\nName, X, CCT\na,  0.25 , 6500.9\nb, x, nan\n", data), 1);
        QCOMPARE(data.records.size(), 2);
        QCOMPARE(data.records[0].at(R::X), 0.25);
        QCOMPARE(data.records[0].cct, 6500);
        QCOMPARE(data.records[1].at(R::X), 0.0);
        QCOMPARE(data.records[1].cct, INT_MIN);
    }

    // 4 preamble lines and the titles leave 995 of the 1000 lines for samples.
    void atMost995SamplesOfAModuleFile()
    {
        ColorimetryFileContent content;
        // 1200 samples are written, more than the line budget allows.
        for (int i = 0; i < 1200; ++i) {
            content.names << QStringLiteral("s%1").arg(i);
            content.records << ColorimetryRecord();
        }
        ColorimetryFileData data;
        // The result is still a successful read. Only the first 995 samples are kept, in order, so
        // the last one is s994.
        QCOMPARE(readText(colorimetryFileText(content), data), 1);
        QCOMPARE(data.records.size(), 995);
        QCOMPARE(data.names.last(), QStringLiteral("s994"));
    }

    void importResults()
    {
        ColorimetryFileData data;
        // An empty path, a missing file and an empty file each get their own result code.
        QCOMPARE(importColorimetryFile(QString(), data), int(COLORIMETRY_EMPTY_PATH));
        QTemporaryDir dir;
        QCOMPARE(importColorimetryFile(dir.filePath(QStringLiteral("missing.csv")), data),
                 int(COLORIMETRY_CANNOT_OPEN));
        QFile empty(dir.filePath(QStringLiteral("empty.csv")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(importColorimetryFile(empty.fileName(), data), int(COLORIMETRY_EMPTY_OR_INVALID));
    }

    // A file whose lines end in no line feed reads as one line: refused and
    // said, never "read" with no sample.
    void withoutLineFeedsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = colorimetryFileText(twoSamples());
        // The line feeds are removed entirely or replaced by lone carriage returns, and each
        // variant must be refused.
        QTest::newRow("no line end at all") << QByteArray(whole).replace('\n', QByteArray());
        QTest::newRow("carriage returns alone") << QByteArray(whole).replace('\n', '\r');
        // Its first line alone is longer than the begin marker's could be.
        QByteArray many;
        // Copies the CR-only text until it reaches at least 64 KiB, so the one "line" is far
        // longer than the begin marker's.
        while (many.size() < 64 * 1024)
            many += QByteArray(whole).replace('\n', '\r');
        QTest::newRow("carriage returns alone, many lines") << many;
    }

    void withoutLineFeedsIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("lines.csv")));
        // Checks that every byte was written, so the refusal cannot come from a short file.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        ColorimetryFileData data;
        QCOMPARE(importColorimetryFile(file.fileName(), data), int(COLORIMETRY_EMPTY_OR_INVALID));
        // The refusal text must name the missing line feed, and no records may be kept.
        QVERIFY2(data.refusal.contains(QStringLiteral("line feed")), qPrintable(data.refusal));
        QVERIFY(data.records.isEmpty());
    }

    void columnTitles()
    {
        // Each of the 19 column titles maps back to its own index. Numbers 19 and −1 give an empty
        // name.
        for (int i = 0; i < 19; ++i)
            QCOMPARE(colorimetryColumnIndex(colorimetryColumnName(i)), i);
        // Blanks, the comma and the line end around "v,pp" do not stop it from matching column 12.
        QCOMPARE(colorimetryColumnIndex(QStringLiteral(" v,pp\r\n")), 12);
        // Lower-case "cct" gets 0, the same index as colorimetryColumnName(0).
        QCOMPARE(colorimetryColumnIndex(QStringLiteral("cct")), 0);
        QCOMPARE(colorimetryColumnName(19), QString());
        QCOMPARE(colorimetryColumnName(-1), QString());
    }
};

QTEST_GUILESS_MAIN(TestColorimetryFile)
#include "tst_colorimetryfile.moc"
