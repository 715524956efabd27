/*
 * Tests the workbook model behind spreadsheet export: sheet naming, A1-style cell references,
 * per-sheet cell writes and column widths, and saving to a file. SpectrumWorkbook::build turns
 * settings and spectrum columns into a "settings" sheet followed by one sheet per column. The
 * read-back tests save to a temporary folder and read the file back as JSON through
 * READ_XLSX_OR_SKIP, then compare rows, cell types and widths. The last tests check what a save
 * does to the file system: links, permission bits and hidden scratch files.
 */
#include "IoTestSupport.h"
#include "SpectrumWorkbook.h"
#include "XlsxReadBack.h"
#include "XlsxWorkbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <sys/stat.h>

namespace
{

// Builds a column with no capture request; settingsSheetValues uses it for the graphs whose
// settings are "unknown".
SpectrumColumn column(const QString &name, const QVector<double> &x, const QVector<double> &y)
{
    return SpectrumColumn{name, x, y};
}

using Requests = QList<std::optional<CaptureRequest>>;

// Both values must come out as blank cells, never as numbers.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

// Lets QTest::addColumn<Requests> and QFETCH carry the list of optional requests between the _data
// function and its test.
Q_DECLARE_METATYPE(Requests)

class TstXlsxWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetNameFor_data();
    void sheetNameFor();
    void cellReferences_data();
    void cellReferences();
    void modelWrites();
    void settingsSheetValues_data();
    void settingsSheetValues();
    void unitTexts_data();
    void unitTexts();
    void singleShotWorkbookReadBack();
    void cyclicSettingsSheetReadBack();
    void saveFailures();
    void savedThroughALink();
    void newWorkbookFollowsTheUmask_data();
    void newWorkbookFollowsTheUmask();
    void leftoversOfAKilledSaveGo();
};

void TstXlsxWorkbook::sheetNameFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    const QStringList settings{QStringLiteral("settings")};
    QTest::newRow("valid name kept") << "Capture 1" << settings << "Capture 1";
    QTest::newRow("31 characters kept") << QString(31, 'a') << settings << QString(31, 'a');
    QTest::newRow("inner apostrophe kept") << "it's" << settings << "it's";
    QTest::newRow("the settings sheet's name") << "settings" << settings << "settings (2)";
    QTest::newRow("any case clashes") << "SETTINGS" << settings << "SETTINGS (2)";
    QTest::newRow("third of a name") << "A" << QStringList{"a", "A (2)"} << "A (3)";
    QTest::newRow("forbidden characters") << "a/b:c[d]*?\\" << settings << "a_b_c_d____";
    QTest::newRow("apostrophes at the ends") << "''quoted'" << settings << "quoted";
    QTest::newRow("only apostrophes") << "''" << settings << "Sheet";
    QTest::newRow("too long") << QString(40, 'x') << settings << QString(31, 'x');
    // Forty x's cut to 31 clash with the taken name, so the base is cut to 27 to leave room for "
    // (2)": 27 + 4 = 31 characters.
    QTest::newRow("too long and taken") << QString(40, 'x') << QStringList{QString(31, 'x')}
                                        << QString(27, 'x') + " (2)";
    // Thirty-two copies of the four-byte UTF-8 sequence are cut to 31 copies, so the limit of 31
    // is applied to whole characters.
    QTest::newRow("cut counts characters, not UTF-16 units")
        << QString::fromUtf8("\xF0\x9F\x94\xAC").repeated(32) << settings
        << QString::fromUtf8("\xF0\x9F\x94\xAC").repeated(31);
}

void TstXlsxWorkbook::sheetNameFor()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const QString result = XlsxWorkbook::sheetNameFor(name, taken);
    QCOMPARE(result, expected);
    // Besides matching exactly, every result must pass isValidSheetName against the same taken
    // list.
    QVERIFY(XlsxWorkbook::isValidSheetName(result, taken));
}

// A valid reference gives its row and column counted from 1; "AA" is column 26 + 1 = 27, and
// XFD1048576 is the last cell. Anything else, including one past either limit, lower case or
// trailing text, is expected to be rejected.
void TstXlsxWorkbook::cellReferences_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("A1") << "A1" << 1 << 1;
    QTest::newRow("B12") << "B12" << 12 << 2;
    QTest::newRow("AA3") << "AA3" << 3 << 27;
    QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384;
    QTest::newRow("past the last column") << "XFE1" << 0 << 0;
    QTest::newRow("past the last row") << "A1048577" << 0 << 0;
    QTest::newRow("row 0") << "A0" << 0 << 0;
    QTest::newRow("lower case") << "a1" << 0 << 0;
    QTest::newRow("no row") << "A" << 0 << 0;
    QTest::newRow("no column") << "12" << 0 << 0;
    QTest::newRow("trailing text") << "A1x" << 0 << 0;
}

void TstXlsxWorkbook::cellReferences()
{
    QFETCH(QString, cell);
    QFETCH(int, row);
    QFETCH(int, column);
    int parsedRow = 0;
    int parsedColumn = 0;
    // The return value must be true exactly for the valid rows, and on failure both outputs must
    // still read 0.
    QCOMPARE(XlsxWorkbook::parseCellReference(cell, &parsedRow, &parsedColumn), row > 0);
    QCOMPARE(parsedRow, row);
    QCOMPARE(parsedColumn, column);
}

void TstXlsxWorkbook::modelWrites()
{
    XlsxWorkbook book;
    // Writing fails while no sheet exists.
    QVERIFY(!book.write(1, 1, 1.0)); // no sheet yet
    QCOMPARE(book.addSheet(QStringLiteral("one")), QStringLiteral("one"));
    // addSheet returns the name actually used, made unique without regard to case, and makes that
    // sheet current.
    QCOMPARE(book.addSheet(QStringLiteral("ONE")), QStringLiteral("ONE (2)"));
    QCOMPARE(book.currentSheet(), QStringLiteral("ONE (2)"));
    QVERIFY(book.write(QStringLiteral("B3"), QStringLiteral("text")));
    QVERIFY(!book.write(QStringLiteral("3B"), 1));
    QVERIFY(!book.write(0, 1, 1));
    QVERIFY(book.selectSheet(QStringLiteral("one")));
    QVERIFY(!book.selectSheet(QStringLiteral("missing")));
    QCOMPARE(book.currentSheet(), QStringLiteral("one"));
    // Cells belong to a sheet: B3 was written while "ONE (2)" was current.
    QVERIFY(!book.read(QStringLiteral("B3")).isValid()); // written to the other sheet
    QVERIFY(book.write(2, 1, 5));
    // An integer written reads back as a double.
    QCOMPARE(book.read(QStringLiteral("A2")), QVariant(5.0));
    // Not finite: blank, also over an earlier value.
    QVERIFY(book.write(2, 1, notANumber));
    QVERIFY(!book.read(2, 1).isValid());
    QVERIFY(book.write(2, 1, -infinity));
    QVERIFY(!book.read(2, 1).isValid());

    QVERIFY(book.write(1, 1, QStringLiteral("twelve chars")));
    QVERIFY(book.write(2, 2, 0.1234567890123));
    // Widths are expected to cover at least the length of the text written: "twelve chars" has 12
    // characters. A column with no cells keeps width 0.
    book.autosizeColumnWidth();
    QVERIFY(book.columnWidth(1) >= 12);
    QVERIFY(book.columnWidth(2) >= 11);
    QCOMPARE(book.columnWidth(3), 0.0);
}

// The settings state how the spectra were taken, from their captures'
// records: the source (B1), exposure (B2), gain (B3) and series (B6).
void TstXlsxWorkbook::settingsSheetValues_data()
{
    // Each row gives the requests behind the columns and the expected values of B1, B2, B3 and B6
    // of the settings sheet.
    QTest::addColumn<Requests>("requests");
    QTest::addColumn<QVariant>("b1");
    QTest::addColumn<QVariant>("b2");
    QTest::addColumn<QVariant>("b3");
    QTest::addColumn<QVariant>("b6");
    // The gain is given as the float 1.1f, yet B3 must compare equal to the double 1.1.
    const CaptureRequest lamp = captureRequest(0, QStringLiteral("Lamp"), {10, 1.1f});
    QTest::newRow("numbers") << Requests{lamp} << QVariant("Lamp") << QVariant(10.0) << QVariant(1.1)
                             << QVariant("single shot");
    // What the spectra were taken with is stated, never turned into 0.
    QTest::newRow("statements") << Requests{captureRequest(-1, QString(), {10, 2}), std::nullopt}
                                << QVariant("per graph in order: None; unknown")
                                << QVariant("per graph in order: 10; unknown")
                                << QVariant("per graph in order: 2; unknown")
                                << QVariant("per graph in order: single shot; unknown");
    // With no columns at all, every setting reads "unknown".
    QTest::newRow("nothing measured") << Requests{} << QVariant("unknown") << QVariant("unknown")
                                      << QVariant("unknown") << QVariant("unknown");
    // An exposure with a fraction is kept as the number 10.5, and the gain 2 reads back as 2.0.
    QTest::newRow("decimal exposure") << Requests{captureRequest(-1, QString(), {10.5, 2})} << QVariant("None")
                                      << QVariant(10.5) << QVariant(2.0) << QVariant("single shot");
    QTest::newRow("a series") << Requests{cyclicRequest(5, 250, 5, 0, QStringLiteral("Lamp"))} << QVariant("Lamp")
                              << QVariant(100.0) << QVariant(2.0) << QVariant("cyclic");
}

void TstXlsxWorkbook::settingsSheetValues()
{
    QFETCH(Requests, requests);
    QList<SpectrumColumn> columns;
    for (const std::optional<CaptureRequest> &request : requests)
        columns << (request ? capturedColumn(QStringLiteral("A"), {1}, {2}, *request) : column("B", {1}, {2}));
    const XlsxWorkbook book = SpectrumWorkbook::build(WorkbookSettings{}, columns);
    // build leaves the settings sheet current, so the reads below hit it.
    QCOMPARE(book.currentSheet(), QStringLiteral("settings"));
    QTEST(book.read(QStringLiteral("B1")), "b1");
    QTEST(book.read(QStringLiteral("B2")), "b2");
    QTEST(book.read(QStringLiteral("B3")), "b3");
    QTEST(book.read(QStringLiteral("B6")), "b6");
}

// The unit indices 0 to 3 choose the texts that build writes into B4 (x) and B5 (y).
void TstXlsxWorkbook::unitTexts_data()
{
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<QString>("xText");
    QTest::addColumn<QString>("yText");
    QTest::newRow("nm, absolute") << 0 << 0 << "nm"
                                  << "Absolute (a.u.)";
    QTest::newRow("pixel, %R") << 1 << 1 << "pixel"
                               << "Reflection (%)";
    QTest::newRow("wave number, %T") << 2 << 2 << "cm^-1"
                                     << "Transmittance (%)";
    // Absorbance is a number without unit: no percent.
    QTest::newRow("Raman shift, absorbance") << 3 << 3 << "Raman shift (cm^-1)"
                                             << "Absorbance";
}

void TstXlsxWorkbook::unitTexts()
{
    QFETCH(int, xUnit);
    QFETCH(int, yUnit);
    WorkbookSettings settings;
    settings.xUnit = xUnit;
    settings.yUnit = yUnit;
    const XlsxWorkbook book = SpectrumWorkbook::build(settings, {column("A", {1}, {2})});
    QTEST(book.read(QStringLiteral("B4")).toString(), "xText");
    QTEST(book.read(QStringLiteral("B5")).toString(), "yText");
}

// Single shot in Raman shift: six settings rows and the laser wavelength, one
// sheet per graph with n + 1 rows, names made valid and unique (the full name
// in row 1), not-finite points blank.
void TstXlsxWorkbook::singleShotWorkbookReadBack()
{
    WorkbookSettings settings;
    // x unit 3 and y unit 2 are expected to give "Raman shift (cm^-1)" and "Transmittance (%)" in
    // rows 4 and 5.
    settings.xUnit = 3;
    settings.yUnit = 2;
    settings.laserWavelength = 785.3f;
    const QString longName = QStringLiteral("Capture - GlobalReference, second series");
    const CaptureRequest laser = captureRequest(1, QStringLiteral("Laser 785"), {10, 1.5});
    // The names cover a duplicate, a case-insensitive clash with "settings", forbidden characters
    // and a 40-character name.
    const QList<SpectrumColumn> columns{
        capturedColumn(QStringLiteral("Capture"), {400, 401, 402}, {1, notANumber, infinity}, laser),
        capturedColumn(QStringLiteral("Settings"), {400}, {7}, laser),
        capturedColumn(QStringLiteral("Capture"), {400, 401}, {2, 3}, laser),
        capturedColumn(QStringLiteral("a/b:c"), ramp(5, 1, 1), ramp(5, 1, 1), laser),
        capturedColumn(longName, {1}, {2}, laser),
    };
    const XlsxWorkbook book = SpectrumWorkbook::build(settings, columns);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("single.xlsx"));
    QVERIFY(book.saveAs(path));
    READ_XLSX_OR_SKIP(read, path);

    // Sheets follow the column order after "settings". "Settings" and the second "Capture" get "
    // (2)", and the long name is cut to its first 31 characters.
    QCOMPARE(read.value("sheets").toArray(),
             (QJsonArray{"settings", "Capture", "Settings (2)", "Capture (2)", "a_b_c", longName.left(31)}));
    QCOMPARE(read.value("active").toString(), QStringLiteral("settings"));

    const QJsonArray rows = sheetRows(read, "settings");
    // Eight rows: the six settings, the laser wavelength and "Processing".
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[0].toArray(), (QJsonArray{"Excitation mode", "Laser 785"}));
    // Exposure and gain must be stored as numeric cells, type "n", not as text.
    QCOMPARE(cellType(read, "settings", 2, 2), QStringLiteral("n"));
    QCOMPARE(cellValue(read, "settings", 2, 2).toDouble(), 10.0);
    QCOMPARE(cellType(read, "settings", 3, 2), QStringLiteral("n"));
    QCOMPARE(cellValue(read, "settings", 3, 2).toDouble(), 1.5);
    QCOMPARE(cellValue(read, "settings", 4, 2).toString(), QStringLiteral("Raman shift (cm^-1)"));
    QCOMPARE(cellValue(read, "settings", 5, 2).toString(), QStringLiteral("Transmittance (%)"));
    QCOMPARE(cellValue(read, "settings", 6, 2).toString(), QStringLiteral("single shot"));
    QCOMPARE(rows[6].toArray(), (QJsonArray{"Raman Wavelength (nm)", 785.3}));
    QCOMPARE(rows[7].toArray(), (QJsonArray{"Processing", "none"}));
    // Column A fits "Excitation mode", its longest text.
    const QJsonObject widths = read.value("widths").toObject().value("settings").toObject();
    QVERIFY2(widths.value("A").toDouble() >= QStringLiteral("Excitation mode").size(),
             qPrintable(QString::number(widths.value("A").toDouble())));
    QVERIFY(widths.value("B").toDouble() >= QStringLiteral("Raman shift (cm^-1)").size());

    const QJsonArray capture = sheetRows(read, "Capture");
    QCOMPARE(capture.size(), 4);
    QCOMPARE(capture[0].toArray(), (QJsonArray{"x", "y", "Capture"}));
    // Row 1 holds "x", "y" and the full graph name. In the data rows the third cell is blank, and
    // the NaN and infinity points are blank too.
    QCOMPARE(capture[1].toArray(), (QJsonArray{400, 1, QJsonValue()}));
    QCOMPARE(capture[2].toArray(), (QJsonArray{401, QJsonValue(), QJsonValue()}));
    QCOMPARE(capture[3].toArray(), (QJsonArray{402, QJsonValue(), QJsonValue()}));
    QCOMPARE(cellType(read, "Capture", 2, 1), QStringLiteral("n"));
    QCOMPARE(sheetRows(read, "Settings (2)").size(), 2);
    QCOMPARE(sheetRows(read, "Capture (2)")[2].toArray(), (QJsonArray{401, 3, QJsonValue()}));
    QCOMPARE(sheetRows(read, "a_b_c")[0].toArray(), (QJsonArray{"x", "y", "a/b:c"}));
    // A header plus five points gives six rows.
    QCOMPARE(sheetRows(read, "a_b_c").size(), 6);
    QCOMPARE(sheetRows(read, longName.left(31))[0].toArray(), (QJsonArray{"x", "y", longName}));
}

void TstXlsxWorkbook::cyclicSettingsSheetReadBack()
{
    // Default settings leave the units unknown, as row 4 shows.
    const WorkbookSettings settings;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cyclic.xlsx"));
    const CaptureRequest whole = cyclicRequest(5, 250, 5);
    QVERIFY(SpectrumWorkbook::build(settings, {capturedColumn(QStringLiteral("A"), {1}, {2}, whole)}).saveAs(path));
    READ_XLSX_OR_SKIP(read, path);
    const QJsonArray rows = sheetRows(read, "settings");
    // A cyclic series adds the rows "Number of cycles", "Rest time (ms)" and "Method" before
    // "Processing", giving ten; "Method" is blank.
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows[3].toArray(), (QJsonArray{"X unit", "unknown"}));
    QCOMPARE(rows[5].toArray(), (QJsonArray{"Capture mode", "cyclic"}));
    QCOMPARE(rows[6].toArray(), (QJsonArray{"Number of cycles", 5}));
    QCOMPARE(rows[7].toArray(), (QJsonArray{"Rest time (ms)", 250}));
    QCOMPARE(rows[8].toArray(), (QJsonArray{"Method", QJsonValue()}));
    QCOMPARE(rows[9].toArray(), (QJsonArray{"Processing", "none"}));
    QCOMPARE(cellType(read, "settings", 7, 2), QStringLiteral("n"));

    // STOP after two captures: the sheet says the mean holds two.
    const CaptureRequest stoppedSeries = cyclicRequest(5, 250, 2);
    // Saving to the same path again replaces the first file before it is read back.
    QVERIFY(SpectrumWorkbook::build(settings, {capturedColumn(QStringLiteral("A"), {1}, {2}, stoppedSeries)})
                .saveAs(path));
    READ_XLSX_OR_SKIP(stopped, path);
    QCOMPARE(sheetRows(stopped, "settings")[6].toArray(), (QJsonArray{"Number of cycles", 5, "stopped after 2 shots"}));
}

// saveAs must return false for a missing folder and an empty path. /dev/full accepts the open but
// fails the write, so that check covers a write error; it runs only where the device exists.
void TstXlsxWorkbook::saveFailures()
{
    XlsxWorkbook book;
    book.addSheet(QStringLiteral("a"));
    book.write(1, 1, 1);
    QTemporaryDir dir;
    QVERIFY(!book.saveAs(dir.filePath(QStringLiteral("no/such/folder/a.xlsx"))));
    QVERIFY(!book.saveAs(QString()));
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        QVERIFY(!book.saveAs(QStringLiteral("/dev/full")));
}

namespace
{

// The smallest saveable book: sheet "a" with 1 in A1.
XlsxWorkbook smallBook()
{
    XlsxWorkbook book;
    book.addSheet(QStringLiteral("a"));
    book.write(1, 1, 1);
    return book;
}

// The workbook file: a zip archive.
bool isWorkbook(const QString &path)
{
    // An xlsx file is a zip archive, whose data starts with the bytes "PK".
    return readAll(path).startsWith("PK");
}

QStringList entries(const QString &folder)
{
    // Lists hidden and system entries too, sorted by name, so a scratch file left behind by a save
    // would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// As the other files: the link stays, its target gets the workbook.
void TstXlsxWorkbook::savedThroughALink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.xlsx"));
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    QVERIFY(writeBytes(target, "old"));
    QVERIFY(QFile::link(target, link));
    // Saving through the link must write the target and keep the link a link.
    QVERIFY(smallBook().saveAs(link));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(isWorkbook(target));
    // Only the two names remain, so no scratch file is left and the link was not swapped for a
    // regular file.
    QCOMPARE(entries(dir.path()), (QStringList{"link.xlsx", "target.xlsx"}));
}

void TstXlsxWorkbook::newWorkbookFollowsTheUmask_data()
{
    QTest::addColumn<int>("mask");
    // The masks are octal.
    QTest::newRow("022") << 022;
    QTest::newRow("077, private") << 077;
    QTest::newRow("002, shared with the group") << 002;
}

void TstXlsxWorkbook::newWorkbookFollowsTheUmask()
{
    QFETCH(int, mask);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.xlsx"));
    // The umask is process-wide, so it is put back right after the save and before any check can
    // end the test early.
    const mode_t before = umask(mode_t(mask));
    const bool saved = smallBook().saveAs(path);
    umask(before);
    QVERIFY(saved);
    struct stat written {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &written), 0);
    // A new file must get 0666 less the mask: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    QCOMPARE(int(written.st_mode & 0777), 0666 & ~mask);
}

// A save killed half way leaves its hidden scratch file: the next save of
// that workbook removes it, and nothing else (another program's temporary
// file of a like name included).
void TstXlsxWorkbook::leftoversOfAKilledSaveGo()
{
    QTemporaryDir dir;
    // Only the hidden name built from the same workbook name plus the ".vn-unsaved-" marker counts
    // as a leftover. The kept names differ by a missing marker, another workbook's name, a
    // non-hidden name or no relation.
    const QStringList leftovers{".a.xlsx.vn-unsaved-Ab12Cd"};
    const QStringList kept{".a.xlsx.Ab12Cd", ".other name.xlsx.x9Y8z7", ".a.xlsx.notes", ".config", "b.xlsx.Ab12Cd"};
    for (const QString &name : leftovers + kept)
        QVERIFY(writeBytes(dir.filePath(name), "x"));
    QVERIFY(smallBook().saveAs(dir.filePath(QStringLiteral("a.xlsx"))));
    QStringList expected = kept;
    expected << QStringLiteral("a.xlsx");
    expected.sort();
    // The folder must hold exactly the kept names plus the new workbook, sorted to match the name
    // order of entries().
    QCOMPARE(entries(dir.path()), expected);
}

// This test builds no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TstXlsxWorkbook)
#include "tst_xlsxworkbook.moc"
