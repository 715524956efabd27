/*
 * Drives the text importer with in-memory CSV text and with files on disk, and checks what comes
 * back: the result code, one ImportedSpectrum per column with x, y and unit codes, the Raman
 * wavelength, and the ImportNotes that count skipped rows and values or carry a refusal. Most
 * slots are data-driven, with a _data table whose columns the checker fetches. The helpers in the
 * anonymous namespace wrap importSpectrumText and turn NaN gaps into a value QCOMPARE can match.
 * Later slots cover the user-facing text of the notes, the size limits, and block-wise progress
 * with cancellation through readSpectrumFile. The last slots cover pairReferences, which gives
 * each drawn column its reference.
 */
#include "SpectrumImporter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A point without a value as these tables write it: the reader never gives
// this number, and points compare with it where NaN compares with nothing.
constexpr double gap = std::numeric_limits<double>::lowest();

// Works on a copy and swaps each NaN for gap. QCOMPARE of two vectors fails on any NaN, since NaN
// never equals NaN, so without this swap no case could check where a column has a point without a
// value.
QVector<double> gapsMarked(QVector<double> values)
{
    std::replace_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }, gap);
    return values;
}

// Collects the three outputs of one importSpectrumText call. raman starts at -1 so that a case
// expecting 0 shows the importer really wrote the value.
struct Imported {
    int result = 0;
    QList<ImportedSpectrum> records;
    double raman = -1;
};

// Imports without ImportNotes. Cases that check skipped counts, cut rows or refusal text call
// importSpectrumText themselves with a notes argument.
Imported import(const QByteArray &text, bool hasHeader)
{
    Imported out;
    out.result = importSpectrumText(text, hasHeader, &out.records, &out.raman);
    return out;
}

QStringList names(const QList<ImportedSpectrum> &records)
{
    QStringList out;
    for (const ImportedSpectrum &record : records)
        out << record.name;
    return out;
}

// Every record gets the same three x values, 400 to 402, so the y passed decides whether the
// column is whole or short. The pairing case "short column cuts x" passes two y values against the
// three x.
ImportedSpectrum record(const QString &name, const QVector<double> &y)
{
    ImportedSpectrum r;
    r.name = name;
    r.x = {400, 401, 402};
    r.y = y;
    return r;
}

} // namespace

// Registers these types so that QTest::addColumn and QFETCH can carry them in data tables.
Q_DECLARE_METATYPE(ImportedSpectrum)
Q_DECLARE_METATYPE(ImportNotes)

class TstSpectrumImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data();
    void refusals();
    void units_data();
    void units();
    void separatorAndFields_data();
    void separatorAndFields();
    void lastRowCut_data();
    void lastRowCut();
    void skippedText();
    void notesText_data();
    void notesText();
    void limits();
    void ramanWavelengthLastLine();
    void valuesKeepDoublePrecision();
    void windowsLineEnds();
    void rowsOfAnyWidthKeepEveryPoint_data();
    void rowsOfAnyWidthKeepEveryPoint();
    void columnsGrowPastNarrowingRows();
    void files();
    void progressAndStop_data();
    void progressAndStop();
    void pairing_data();
    void pairing();
    void pairingWideFile();
};

// The header shape expected is a title line, an empty line, then a column line starting with
// lowercase "x" and the separator. A file that starts with the column line, has no empty line
// before it, or writes "X" lacks that shape and is refused. A column line at the very end, with no
// data rows after it, is still accepted.
void TstSpectrumImporter::refusals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QByteArray() << int(ImportEmptyFile);
    QTest::newRow("no separator") << QByteArray("400 12\n401 13\n") << int(ImportNoColumns);
    QTest::newRow("column line first") << QByteArray("x,A\n400,1\n") << int(ImportNoColumns);
    QTest::newRow("no column line") << QByteArray("Gain,1\n\n400,1\n") << int(ImportNoColumns);
    QTest::newRow("txt title block") << QByteArray("\"a.txt - RawData\"\n\"Wavelength nm\",\"Abs.\"\n400.00,1.000\n")
                                     << int(ImportNoColumns);
    QTest::newRow("capital X") << QByteArray("Gain,1\n\nX,A\n400,1\n") << int(ImportNoColumns);
    QTest::newRow("column line at the end") << QByteArray("Gain,1\n\nx,A") << int(ImportOk);
}

// A refused import must leave records empty. For the accepted case only the result is checked.
void TstSpectrumImporter::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    const Imported got = import(text, true);
    QCOMPARE(got.result, result);
    if (result != ImportOk)
        QVERIFY(got.records.isEmpty());
}

// The unit codes, as these rows pin them, are: x nm 0, pixel 1, wave number 2, ramanshift 3; y
// absolute 0, %R 1, %T 2, %A 3. With the header flag, only the first "X unit" and "Y unit" lines
// count, even one without a value. An unknown word or a wrong case leaves the code at 0. Without
// the header flag, the first ten lines are searched for an x unit word and the first match wins; y
// then stays 0.
void TstSpectrumImporter::units_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hasHeader");
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<int>("yUnit");
    const QByteArray body("\nx,A\n400,1\n");
    QTest::newRow("nm, %T") << "X unit,nm\nY unit,%T\n" + body << true << 0 << 2;
    QTest::newRow("cm-1, %A") << "X unit,cm\xe2\x81\xbb\xc2\xb9\nY unit,%A\n" + body << true << 2 << 3;
    QTest::newRow("ramanshift, %R") << "X unit,ramanshift\nY unit,%R\n" + body << true << 3 << 1;
    // A pixel-mode file's indices are no wavelengths.
    QTest::newRow("pixel") << "X unit,pixel\nY unit,Absolute (a.u.)\n" + body << true << 1 << 0;
    QTest::newRow("quoted") << "\"X unit\",\"nm\"\n\"Y unit\",\"Absolute (a.u.)\"\n" + body << true << 0 << 0;
    QTest::newRow("first unit lines count")
        << "X unit,ramanshift\nX unit,nm\nY unit,%A\nY unit,%T\n" + body << true << 3 << 3;
    QTest::newRow("unknown x word") << "X unit,furlong\n" + body << true << 0 << 0;
    QTest::newRow("no second field") << "X unit\nY unit\n" + body << true << 0 << 0;
    QTest::newRow("no second field counts as read") << "X unit\nX unit,cm\n" + body << true << 0 << 0;
    QTest::newRow("case matters") << "x unit,ramanshift\nY unit,%a\n" + body << true << 0 << 0;
    QTest::newRow("no header: first unit word") << "raman data\nnm scale\n" + body << false << 3 << 0;
    QTest::newRow("no header: cm") << "a,b\ncm\n" + body << false << 2 << 0;
    QTest::newRow("no header: eleventh line ignored") << "a,\n\n\n\n\n\n\n\n\n\nnm\n" + body << false << 0 << 0;
    QTest::newRow("no header: y stays absolute") << "Y unit,%A\n" + body << false << 0 << 0;
}

// Every case has the single column A, so the one record is the one checked.
void TstSpectrumImporter::units()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, hasHeader);
    QFETCH(int, xUnit);
    QFETCH(int, yUnit);
    const Imported got = import(text, hasHeader);
    QCOMPARE(got.result, int(ImportOk));
    QCOMPARE(got.records.size(), 1);
    QCOMPARE(got.records[0].xUnit, xUnit);
    QCOMPARE(got.records[0].yUnit, yUnit);
}

using Points = QVector<QPointF>;

// Each case lists the titles, the (x, y) points expected per column with gap marking a point
// without a value, and the two skip counts. A row whose x fails is dropped from every column and
// counted once. A y that fails is dropped from its own column and counted. Empty cells are never
// counted: inside a column they become gaps, and before its first value or after its last they
// give nothing.
void TstSpectrumImporter::separatorAndFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVector<Points>>("columns");
    QTest::addColumn<int>("skippedRows");
    QTest::addColumn<int>("skippedValues");

    QTest::newRow("empty cell between values is a point without a value")
        << QByteArray("h\n\nx,A\n400,10\n401,\n402,30\n403,40\n") << QStringList{"A"}
        << QVector<Points>{{{400, 10}, {401, gap}, {402, 30}, {403, 40}}} << 0 << 0;
    QTest::newRow("empty cells before the first value and after the last give no point")
        << QByteArray("h\n\nx,A\n399,\n400,10\n401,\n402,\n403,40\n404,\n405, \n") << QStringList{"A"}
        << QVector<Points>{{{400, 10}, {401, gap}, {402, gap}, {403, 40}}} << 0 << 0;
    QTest::newRow("empty field inside a row")
        << QByteArray("h\n\nx,A,B\n400.0,,12.5\n401.0,3,13.5\n") << QStringList{"A", "B"}
        << QVector<Points>{{{401, 3}}, {{400, 12.5}, {401, 13.5}}} << 0 << 0;
    QTest::newRow("writer's empty fields at the end")
        << QByteArray("h\n\nx,A,B,C\n400.00,1.000,2.000,3.000\n401.00,1.500,,\n402.00,1.750,,3.500\n")
        << QStringList{"A", "B", "C"}
        << QVector<Points>{{{400, 1}, {401, 1.5}, {402, 1.75}}, {{400, 2}}, {{400, 3}, {401, gap}, {402, 3.5}}} << 0 << 0;
    QTest::newRow("one trailing separator keeps an empty title")
        << QByteArray("h\n\nx,A,\n400,1,\n") << QStringList{"A", ""} << QVector<Points>{{{400, 1}}, {}} << 0 << 0;
    // Row 401 has no B cell at all. It is treated like an empty one and, lying between two values,
    // becomes a gap.
    QTest::newRow("the cells a short row lacks are empty ones")
        << QByteArray("h\n\nx,A,B\n400,1,2\n401,3\n402,5,6\n") << QStringList{"A", "B"}
        << QVector<Points>{{{400, 1}, {401, 3}, {402, 5}}, {{400, 2}, {401, gap}, {402, 6}}} << 0 << 0;
    // The first separator found in the text decides. Here ';' comes before any ',', so ';' splits
    // the fields and ',' is read as the decimal point, giving 400.5 and 12.25.
    QTest::newRow("semicolon first, decimal commas") << QByteArray("Gain;1,5\n\nx;A\n400,5;12,25\n") << QStringList{"A"}
                                                     << QVector<Points>{{{400.5, 12.25}}} << 0 << 0;
    // Here ',' comes first, so it stays the separator although a ';' follows on the same line.
    QTest::newRow("comma first") << QByteArray("a,b;c\n\nx,A\n400,7\n") << QStringList{"A"}
                                 << QVector<Points>{{{400, 7}}} << 0 << 0;
    QTest::newRow("x not a number: no point in any column, counted")
        << QByteArray("h\n\nx,A,B\nabc,1,2\n,3,4\n401,5,6\n") << QStringList{"A", "B"}
        << QVector<Points>{{{401, 5}}, {{401, 6}}} << 2 << 0;
    // Three values fail: "--" twice and "3 4". The empty line between rows counts as neither a row
    // nor a value. Quotes stay part of a title.
    QTest::newRow("y not a number: no point for that column, counted")
        << QByteArray("h\n\nx,\"A\",B\n400,1e3,--\n\n401,--,2\n402,3 4,5\n") << QStringList{"\"A\"", "B"}
        << QVector<Points>{{{400, 1000}}, {{401, 2}, {402, 5}}} << 0 << 3;
    // nan, inf, -inf and the overflowing 1e999 and 1e309 are five skipped values. The rows whose x
    // is inf or nan are two skipped rows, which leaves only the point at 405.
    QTest::newRow("non-finite values are no points")
        << QByteArray("h\n\nx,A\n400,nan\n401,inf\n402,-inf\n403,1e999\n404,1e309\ninf,5\nnan,6\n405,7\n")
        << QStringList{"A"} << QVector<Points>{{{405, 7}}} << 2 << 5;
    // Blanks around a number are trimmed and a leading + is read. 1e-999 underflows to 0 instead
    // of being refused.
    QTest::newRow("blanks, plus sign and tiny values read")
        << QByteArray("h\n\nx,A,B,C\n 400 ,+2,\t.5 ,1e-999\n") << QStringList{"A", "B", "C"}
        << QVector<Points>{{{400, 2}}, {{400, 0.5}}, {{400, 0}}} << 0 << 0;
    // Spreadsheet exports pad with no-break spaces and write the Unicode minus.
    QTest::newRow("Unicode blanks are blanks, U+2212 is a minus")
        << QByteArray("h\n\nx,A,B\n\xc2\xa0"
                      "400\xc2\xa0,\xe2\x88\x92"
                      "2,\xe2\x80\xaf\n401,\xe2\x88\x92"
                      "1,5\n")
        << QStringList{"A", "B"} << QVector<Points>{{{400, -2}, {401, -1}}, {{401, 5}}} << 0 << 0;
    // Trailing letters, a doubled sign and a hex prefix each fail as a whole, three values.
    // 401.5.2 fails as x, one row, so no column keeps a point.
    QTest::newRow("part of a number is not a number")
        << QByteArray("h\n\nx,A,B,C\n400,12abc,+-3,0x10\n401.5.2,1,1,1\n") << QStringList{"A", "B", "C"}
        << QVector<Points>{{}, {}, {}} << 1 << 3;
}

// Each column's x and y must be of equal length before they are zipped into points. NaN is turned
// into gap so the comparison can match it.
void TstSpectrumImporter::separatorAndFields()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, titles);
    QFETCH(QVector<Points>, columns);
    QList<ImportedSpectrum> records;
    double raman = 0;
    ImportNotes notes;
    QCOMPARE(importSpectrumText(text, true, &records, &raman, &notes), int(ImportOk));
    QCOMPARE(names(records), titles);
    for (int k = 0; k < titles.size(); ++k) {
        Points got;
        QCOMPARE(records[k].x.size(), records[k].y.size());
        const QVector<double> y = gapsMarked(records[k].y);
        for (int i = 0; i < records[k].x.size(); ++i)
            got << QPointF(records[k].x[i], y[i]);
        QCOMPARE(got, columns[k]);
    }
    QTEST(notes.skippedRows, "skippedRows");
    QTEST(notes.skippedValues, "skippedValues");
}

// Any last row without its line feed is dropped and flagged, whatever it holds, even a
// complete-looking number. Only a row that ends with its line feed, or blanks alone after the last
// line feed, count as whole.
void TstSpectrumImporter::lastRowCut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Points>("points");
    QTest::addColumn<bool>("cut");
    const QByteArray top("h\n\nx,A\n400.00,123.500\n");
    QTest::newRow("cut in its last value") << top + "401.00,12" << Points{{400, 123.5}} << true;
    QTest::newRow("cut after the separator") << top + "401.00," << Points{{400, 123.5}} << true;
    QTest::newRow("cut in its x") << top + "40" << Points{{400, 123.5}} << true;
    QTest::newRow("cut after a Windows line end") << QByteArray("h\r\n\r\nx,A\r\n400.00,123.500\r\n401.00,1")
                                                  << Points{{400, 123.5}} << true;
    // No length tells a cut number from a short one: 2027.000 cut to 2.
    QTest::newRow("cut to the length of the row before")
        << QByteArray("h\n\nx,A,B\n404.00,108.000,3\n404.50,109.000,2") << Points{{404, 108}} << true;
    // Our resampled CSVs leave a column's cell empty outside its range.
    QTest::newRow("cut after an empty last cell")
        << QByteArray("h\n\nx,A,B\n404.00,108.000,\n404.50,109.000,2") << Points{{404, 108}} << true;
    QTest::newRow("a short number, without its line feed") << top + "401.00,124.250" << Points{{400, 123.5}}
                                                          << true;
    // The only data row lacks its line feed, so column A comes back with no points at all.
    QTest::newRow("a single row without its line feed") << QByteArray("h\n\nx,A\n400,1") << Points{} << true;
    QTest::newRow("short, with its line feed") << top + "401.00,12\n" << Points{{400, 123.5}, {401, 12}} << false;
    QTest::newRow("blanks after the last line feed") << top + "  " << Points{{400, 123.5}} << false;
}

// A file cut while it was written (a program killed, a disk full) ends in a
// row without its line feed: its values may be cut too, so it is left out
// and said, never read as a shorter spectrum without a word.
void TstSpectrumImporter::lastRowCut()
{
    QFETCH(QByteArray, text);
    QFETCH(Points, points);
    QFETCH(bool, cut);
    QList<ImportedSpectrum> records;
    double raman = 0;
    ImportNotes notes;
    QCOMPARE(importSpectrumText(text, true, &records, &raman, &notes), int(ImportOk));
    QVERIFY(!records.isEmpty()); // column A
    Points got;
    for (int i = 0; i < records[0].x.size(); ++i)
        got << QPointF(records[0].x[i], records[0].y[i]);
    QCOMPARE(got, points);
    QCOMPARE(notes.lastRowCut, cut);
    // The cut must also appear in the text skippedText builds for the user, and must not appear
    // when nothing was cut.
    QCOMPARE(::skippedText(notes).contains(QStringLiteral("cut short")), cut);
}

// skippedText is empty when both counts are zero. Otherwise it gives one line per non-zero count,
// rows before values. The first two initializers of ImportNotes are those two counts.
void TstSpectrumImporter::skippedText()
{
    QCOMPARE(::skippedText(ImportNotes{}), QString());
    QCOMPARE(::skippedText(ImportNotes{2, 0, {}}), QStringLiteral("Rows skipped because their x is not a number: 2"));
    QCOMPARE(::skippedText(ImportNotes{1, 3, {}}), QStringLiteral("Rows skipped because their x is not a number: 1\n"
                                                                  "Values skipped because they are not numbers: 3"));
}

// For a read file, importNotesText gives the skipped-count text. For ImportTooLarge it passes on
// the notes' own message. For the other refusals it gives a fixed sentence and ignores the notes.
void TstSpectrumImporter::notesText_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<ImportNotes>("notes");
    QTest::addColumn<QString>("text");
    QTest::newRow("read whole") << int(ImportOk) << ImportNotes{} << QString();
    QTest::newRow("read, values skipped")
        << int(ImportOk) << ImportNotes{0, 2, {}} << "Values skipped because they are not numbers: 2";
    QTest::newRow("too large") << int(ImportTooLarge) << ImportNotes{0, 0, "The file has 4097 columns."}
                               << "The file has 4097 columns.";
    QTest::newRow("no column line") << int(ImportNoColumns) << ImportNotes{}
                                    << "No column line was found: a title line, an empty line, then the column line "
                                       "\"x,\" followed by the column names.";
    QTest::newRow("empty") << int(ImportEmptyFile) << ImportNotes{} << "The file is empty.";
    QTest::newRow("unreadable") << int(ImportUnreadable) << ImportNotes{} << "The file cannot be read.";
}

void TstSpectrumImporter::notesText()
{
    QFETCH(int, result);
    QFETCH(ImportNotes, notes);
    QTEST(importNotesText(result, notes), "text");
}

// Beyond a limit the file is refused whole: no record, and the reason.
void TstSpectrumImporter::limits()
{
    // Builds a header with the given number of columns and one data row giving each column the
    // value 1.
    const auto wide = [](int columns) {
        QByteArray text("h\n\nx");
        QByteArray row("400");
        for (int k = 0; k < columns; ++k) {
            text += ",C" + QByteArray::number(k);
            row += ",1";
        }
        return text + '\n' + row + '\n';
    };
    QList<ImportedSpectrum> records;
    double raman = 0;
    ImportNotes notes;
    // Exactly maxColumns is accepted: 4096 records, the last one holding its single value.
    QCOMPARE(importSpectrumText(wide(ImportLimits::maxColumns), true, &records, &raman, &notes), int(ImportOk));
    QCOMPARE(records.size(), ImportLimits::maxColumns);
    QCOMPARE(records.last().y, QVector<double>{1});
    records.clear();
    // One column more refuses the whole file, and the refusal names both the count found and the
    // limit.
    QCOMPARE(importSpectrumText(wide(ImportLimits::maxColumns + 1), true, &records, &raman, &notes),
             int(ImportTooLarge));
    QVERIFY(records.isEmpty());
    QCOMPARE(notes.refusal, QStringLiteral("The file has 4097 columns; at most 4096 can be opened."));

    // Four columns of 2.5 million rows: one value over the limit.
    QByteArray many("h\n\nx,A,B,C,D\n");
    const QByteArray row("1,2,3,4,5\n");
    // Reserves once so that about 25 MB of text is not regrown through millions of appends.
    many.reserve(many.size() + row.size() * int(ImportLimits::maxPoints / 4 + 1));
    // maxPoints / 4 rows of four values reach the limit of 10000000 exactly. The final "1,2" row
    // adds one more value, 10000001 in all, which tips the file over.
    for (qint64 i = 0; i < ImportLimits::maxPoints / 4; ++i)
        many += row;
    many += "1,2\n";
    // Clears the notes so that the refusal checked is this read's and not the leftover from the
    // column case.
    notes = ImportNotes();
    QCOMPARE(importSpectrumText(many, true, &records, &raman, &notes), int(ImportTooLarge));
    QVERIFY(records.isEmpty());
    QCOMPARE(notes.refusal, QStringLiteral("The file has more than 10000000 values; it cannot be opened."));
}

void TstSpectrumImporter::ramanWavelengthLastLine()
{
    QCOMPARE(import("Raman Wavelength (nm),532\nRaman Wavelength (nm),785.5\n\nx,A\n1,2\n", true).raman, 785.5);
    // A line without its value leaves the wavelength read before.
    QCOMPARE(import("Raman Wavelength (nm),532\nRaman Wavelength (nm)\n\nx,A\n1,2\n", true).raman, 532.0);
    // A value that is not a number gives 0, not the -1 the helper starts with.
    QCOMPARE(import("Raman Wavelength (nm),laser\n\nx,A\n1,2\n", true).raman, 0.0);
    // Read even from a file that is refused; never without the header.
    const Imported refused = import("Raman Wavelength (nm),633\nno columns\n", true);
    QCOMPARE(refused.result, int(ImportNoColumns));
    QCOMPARE(refused.raman, 633.0);
    QCOMPARE(import("Raman Wavelength (nm),633\n\nx,A\n1,2\n", false).raman, 0.0);
}

// As written: a wave number with two decimals, counts with three, so that a
// graph read back lies on the grid it was saved from and saves the same.
void TstSpectrumImporter::valuesKeepDoublePrecision()
{
    // A rounding through float or through a fixed count of decimals would move these values by far
    // more than QCOMPARE's double tolerance allows.
    const Imported got = import("h\n\nx,A\n29405.71,30000.333\n", true);
    QCOMPARE(got.records[0].x[0], 29405.71);
    QCOMPARE(got.records[0].y[0], 30000.333);
}

// With CR LF endings the CR must not stick to the last field. If it did, neither B's title and
// value nor the %T unit would read.
void TstSpectrumImporter::windowsLineEnds()
{
    const Imported got = import("X unit,nm\r\nY unit,%T\r\n\r\nx,A,B\r\n400,1,2\r\n", true);
    QCOMPARE(got.result, int(ImportOk));
    QCOMPARE(names(got.records), (QStringList{"A", "B"}));
    QCOMPARE(got.records[0].yUnit, 2);
    QCOMPARE(got.records[1].y, QVector<double>{2});
}

// filledEvery 1 fills every column on every row. With 97, the columns after the first are empty on
// 96 rows out of every 97.
void TstSpectrumImporter::rowsOfAnyWidthKeepEveryPoint_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("filledEvery"); // column k > 0 holds a value on every filledEvery-th row
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("one column") << 1 << 1 << 5000 << QByteArray("\n");
    QTest::newRow("three full columns") << 3 << 1 << 5000 << QByteArray("\n");
    QTest::newRow("wide and sparse") << 40 << 97 << 5000 << QByteArray("\n");
    // Lines, and a CR before its LF, cut by the blocks the file is read in.
    QTest::newRow("many blocks, CR LF") << 3 << 1 << 30000 << QByteArray("\r\n");
}

// A long first row then rows of every width, some columns nearly empty: every
// value comes back at its own x, however the reader sized its arrays.
void TstSpectrumImporter::rowsOfAnyWidthKeepEveryPoint()
{
    QFETCH(int, columns);
    QFETCH(int, filledEvery);
    QFETCH(int, rows);
    QFETCH(QByteArray, lineEnd);
    QByteArray text("X unit,nm" + lineEnd + lineEnd + "x");
    for (int k = 0; k < columns; ++k)
        text += ",C" + QByteArray::number(k);
    text += lineEnd;
    QVector<QVector<double>> expectedX(columns);
    QVector<QVector<double>> expectedY(columns);
    // Empty cells after a column's last value give no point.
    QVector<QVector<double>> gapsX(columns);
    for (int i = 0; i < rows; ++i) {
        // Row 0 is far wider than the rest (x 123456.75, y -98765.25), so any array size guessed
        // from the first row is wrong for the rows after it. Later x values cycle through 400 to
        // 406.
        const double x = i == 0 ? 123456.75 : 400 + i % 7;
        text += QByteArray::number(x, 'f', i == 0 ? 2 : 0);
        for (int k = 0; k < columns; ++k) {
            text += ',';
            // An empty cell is kept only by its x. It becomes a gap only if a value follows later
            // in the same column; otherwise it is dropped.
            if (k > 0 && i % filledEvery != 0) {
                gapsX[k] << x;
                continue;
            }
            const double y = i == 0 ? -98765.25 : i % 11;
            text += QByteArray::number(y, 'f', i == 0 ? 2 : 0);
            // A value flushes the pending empty cells as gaps before its own point. With
            // filledEvery 97, for example, column 1 expects rows 1 to 96 as gaps and then row 97's
            // value.
            expectedX[k] << gapsX[k] << x;
            expectedY[k] << QVector<double>(gapsX[k].size(), gap) << y;
            gapsX[k].clear();
        }
        text += lineEnd;
    }
    const Imported got = import(text, true);
    QCOMPARE(got.result, int(ImportOk));
    QCOMPARE(got.records.size(), columns);
    for (int k = 0; k < columns; ++k) {
        QCOMPARE(got.records[k].x, expectedX[k]);
        QCOMPARE(gapsMarked(got.records[k].y), expectedY[k]);
    }
}

// The first block's rows are ten times wider than the rest: the columns
// outgrow the room made for them, and every point still comes back.
void TstSpectrumImporter::columnsGrowPastNarrowingRows()
{
    // Wide rows take about 40 bytes each and narrow ones about 4. Any capacity estimated from the
    // wide rows therefore falls short of the 100000 narrow rows that follow.
    QByteArray text("X unit,nm\n\nx,A\n");
    const int wideRows = 2000;
    const int narrowRows = 100000;
    for (int i = 0; i < wideRows; ++i)
        text += QByteArray::number(i) + ".0000000000000000000,-" + QByteArray::number(i) + ".000000000000000000\n";
    for (int i = 0; i < narrowRows; ++i)
        text += QByteArray::number(i % 10) + ',' + QByteArray::number(i % 7) + '\n';
    const Imported got = import(text, true);
    QCOMPARE(got.result, int(ImportOk));
    const ImportedSpectrum &a = got.records.at(0);
    QCOMPARE(a.x.size(), wideRows + narrowRows);
    QCOMPARE(a.y.size(), wideRows + narrowRows);
    // The last wide row keeps its negated y, -1999.
    QCOMPARE(a.y[wideRows - 1], -(wideRows - 1.0));
    // This is row 12345 of the narrow part: 12345 % 10 = 5 and 12345 % 7 = 4.
    QCOMPARE(a.x[wideRows + 12345], 5.0);
    QCOMPARE(a.y[wideRows + 12345], 4.0);
    // (100000 - 1) % 7 = 4, which shows the very last narrow row was read too.
    QCOMPARE(a.y.last(), double((narrowRows - 1) % 7));
}

void TstSpectrumImporter::files()
{
    QList<ImportedSpectrum> records;
    double raman = -1;
    // An empty path gives ImportEmptyPath and still sets raman to 0, over the -1 it held before.
    QCOMPARE(importSpectrumFile(QString(), true, &records, &raman), int(ImportEmptyPath));
    QCOMPARE(raman, 0.0);
    QTemporaryDir dir;
    // A file that does not exist reports ImportEmptyFile, the same code as a file of zero bytes.
    QCOMPARE(importSpectrumFile(dir.filePath("missing.csv"), true, &records, &raman), int(ImportEmptyFile));
    QFile empty(dir.filePath("empty.csv"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(importSpectrumFile(empty.fileName(), true, &records, &raman), int(ImportEmptyFile));
    // A directory named like a CSV exists, but it cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
    QCOMPARE(importSpectrumFile(dir.filePath("folder.csv"), true, &records, &raman), int(ImportUnreadable));
    QFile good(dir.filePath("good.csv"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("Raman Wavelength (nm),532\n\nx,A\n1,2\n");
    good.close();
    QCOMPARE(importSpectrumFile(good.fileName(), true, &records, &raman), int(ImportOk));
    QCOMPARE(raman, 532.0);
    QCOMPARE(records.size(), 1);
    // Refused before it is read (sparse on disk).
    QVERIFY(good.open(QIODevice::ReadWrite) && good.resize(ImportLimits::maxFileBytes + 1));
    good.close();
    ImportNotes notes;
    QCOMPARE(importSpectrumFile(good.fileName(), true, &records, &raman, &notes), int(ImportTooLarge));
    QCOMPARE(notes.refusal, QStringLiteral("The file holds 268435457 bytes; at most 256 MiB can be opened."));
}

// stopAtCall is the progress call whose callback returns false. -1 stands for the last call, which
// the checker works out from the file size.
void TstSpectrumImporter::progressAndStop_data()
{
    QTest::addColumn<int>("stopAtCall"); // 0: never stopped
    QTest::addColumn<int>("expected");
    QTest::newRow("read whole") << 0 << int(ImportOk);
    // The first block holds the header and the first rows; the stop is
    // heard wherever the read stands.
    QTest::newRow("stopped at the first block") << 1 << int(ImportCancelled);
    QTest::newRow("stopped among the rows") << 3 << int(ImportCancelled);
    QTest::newRow("stopped at the last block") << -1 << int(ImportCancelled);
}

// Progress rises block by block to the whole file; a read stopped at any
// point gives no record, and the Raman wavelength is not taken over.
void TstSpectrumImporter::progressAndStop()
{
    QFETCH(int, stopAtCall);
    QFETCH(int, expected);
    QByteArray text("Raman Wavelength (nm),785\nX unit,nm\n\nx,A,B\n");
    const int rows = 40000; // about 0.8 MB: a dozen blocks
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i) + ".5," + QByteArray::number(i % 97) + ',' + QByteArray::number(-i) + '\n';
    QTemporaryDir dir;
    QFile file(dir.filePath("rows.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();
    // There is one progress call per 64 KiB block, rounded up: 65537 bytes, for example, give 2
    // calls.
    const int blocks = int((text.size() + 65535) / 65536);
    const int stopAt = stopAtCall < 0 ? blocks : stopAtCall;

    QVector<int> heard;
    // The callback records each permille value and returns false on call stopAt, which cancels the
    // read. With stopAt 0 it never returns false, because the size is at least 1 once the value is
    // appended.
    const SpectrumFileRead read = readSpectrumFile(file.fileName(), true, [&](int permille) {
        heard << permille;
        return heard.size() != stopAt;
    });
    QCOMPARE(read.result, expected);
    if (expected == ImportOk) {
        // A full read calls back once per block, with values that never go down and end at 1000.
        QCOMPARE(heard.size(), blocks);
        QVERIFY(std::is_sorted(heard.cbegin(), heard.cend()));
        QCOMPARE(heard.last(), 1000);
        QCOMPARE(names(read.records), (QStringList{"A", "B"}));
        QCOMPARE(read.records[1].y.size(), rows);
        QCOMPARE(read.records[1].y.last(), -(rows - 1.0));
        QCOMPARE(read.ramanWavelength, 785.0);
    } else {
        // A cancelled read makes no further calls after the stop. It returns no records and a zero
        // wavelength even though the header gave 785, and importNotesText has no message for
        // ImportCancelled.
        QCOMPARE(heard.size(), stopAt);
        QVERIFY(read.records.isEmpty());
        QCOMPARE(read.ramanWavelength, 0.0);
        QCOMPARE(importNotesText(read.result, read.notes), QString());
    }
}

// Names decide the roles. "GlobalReference" and "Reference" are common references, and
// "Reference_<name>" belongs to the column of that name; a reference that finds its column is not
// drawn. Each row lists the names drawn and, in the same order, the referenceY each one gets,
// empty for none.
void TstSpectrumImporter::pairing_data()
{
    QTest::addColumn<QList<ImportedSpectrum>>("records");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QList<QVector<double>>>("references");

    const QVector<double> g{10, 10, 10}, r{20, 20, 20}, r2{30, 30, 30}, a{1, 2, 3}, b{4, 5, 6};
    QTest::newRow("global reference for all, not drawn")
        << QList<ImportedSpectrum>{record("A", a), record("GlobalReference", g), record("B", b)}
        << QStringList{"A", "B"} << QList<QVector<double>>{g, g};
    QTest::newRow("own reference wins, last match counts")
        << QList<ImportedSpectrum>{record("Reference", g), record("A", a), record("Reference_A", r),
                                   record("Reference_A", r2), record("B", b)}
        << QStringList{"A", "B"} << QList<QVector<double>>{r2, g};
    // There is no column Z, so Reference_Z is drawn as a spectrum and no column gets a reference.
    QTest::newRow("orphan Reference_ is a spectrum")
        << QList<ImportedSpectrum>{record("A", a), record("Reference_Z", r)} << QStringList{"A", "Reference_Z"}
        << QList<QVector<double>>{{}, {}};
    // Of two common references, the first in the list is taken.
    QTest::newRow("first common reference counts")
        << QList<ImportedSpectrum>{record("A", a), record("Reference", r), record("GlobalReference", g)}
        << QStringList{"A"} << QList<QVector<double>>{r};
    // y is one shorter than the fixed x. The size check in pairing shows that the drawn x is cut
    // to y's length.
    QTest::newRow("short column cuts x") << QList<ImportedSpectrum>{record("A", {1, 2})} << QStringList{"A"}
                                         << QList<QVector<double>>{{}};
}

// Every column of a wide file finds its own reference.
void TstSpectrumImporter::pairingWideFile()
{
    // References are not drawn, so the drawn list keeps the order S0 to S1999 and index k is Sk.
    // Even k get the global 9, and odd k get their own -k.
    QList<ImportedSpectrum> records;
    records << record("GlobalReference", {9, 9, 9});
    for (int k = 0; k < 2000; ++k) {
        records << record(QStringLiteral("S%1").arg(k), {double(k), 0, 0});
        if (k % 2)
            records << record(QStringLiteral("Reference_S%1").arg(k), {double(-k), 0, 0});
    }
    const QList<SpectrumToDraw> got = pairReferences(records);
    QCOMPARE(got.size(), 2000);
    QCOMPARE(got[6].referenceY.first(), 9.0);
    QCOMPARE(got[7].referenceY.first(), -7.0);
    QCOMPARE(got[1999].referenceY.first(), -1999.0);
}

// Every drawn spectrum must have x and y, and referenceX and referenceY, of matching lengths. Only
// then are the names and references compared in order.
void TstSpectrumImporter::pairing()
{
    QFETCH(QList<ImportedSpectrum>, records);
    QFETCH(QStringList, drawn);
    QFETCH(QList<QVector<double>>, references);
    const QList<SpectrumToDraw> got = pairReferences(records);
    QStringList gotNames;
    for (const SpectrumToDraw &spectrum : got) {
        gotNames << spectrum.name;
        QCOMPARE(spectrum.x.size(), spectrum.y.size());
        QCOMPARE(spectrum.referenceX.size(), spectrum.referenceY.size());
    }
    QCOMPARE(gotNames, drawn);
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(got[i].referenceY, references[i]);
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TstSpectrumImporter)
#include "tst_spectrumimporter.moc"
