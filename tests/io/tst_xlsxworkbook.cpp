#include "IoTestSupport.h"
#include "SpectrumWorkbook.h"
#include "XlsxReadBack.h"
#include "XlsxWorkbook.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace
{

SpectrumColumn column(const QString &name, const QVector<double> &x, const QVector<double> &y)
{
    return SpectrumColumn{name, x, y};
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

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
    void singleShotWorkbookReadBack();
    void cyclicSettingsSheetReadBack();
    void saveFailures();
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
    QTest::newRow("too long and taken") << QString(40, 'x') << QStringList{QString(31, 'x')}
                                        << QString(27, 'x') + " (2)";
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
    QVERIFY(XlsxWorkbook::isValidSheetName(result, taken));
}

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
    QCOMPARE(XlsxWorkbook::parseCellReference(cell, &parsedRow, &parsedColumn), row > 0);
    QCOMPARE(parsedRow, row);
    QCOMPARE(parsedColumn, column);
}

void TstXlsxWorkbook::modelWrites()
{
    XlsxWorkbook book;
    QVERIFY(!book.write(1, 1, 1.0)); // no sheet yet
    QCOMPARE(book.addSheet(QStringLiteral("one")), QStringLiteral("one"));
    QCOMPARE(book.addSheet(QStringLiteral("ONE")), QStringLiteral("ONE (2)"));
    QCOMPARE(book.currentSheet(), QStringLiteral("ONE (2)"));
    QVERIFY(book.write(QStringLiteral("B3"), QStringLiteral("text")));
    QVERIFY(!book.write(QStringLiteral("3B"), 1));
    QVERIFY(!book.write(0, 1, 1));
    QVERIFY(book.selectSheet(QStringLiteral("one")));
    QVERIFY(!book.selectSheet(QStringLiteral("missing")));
    QCOMPARE(book.currentSheet(), QStringLiteral("one"));
    QVERIFY(!book.read(QStringLiteral("B3")).isValid()); // written to the other sheet
    QVERIFY(book.write(2, 1, 5));
    QCOMPARE(book.read(QStringLiteral("A2")), QVariant(5.0));
    // Not finite: blank, also over an earlier value.
    QVERIFY(book.write(2, 1, notANumber));
    QVERIFY(!book.read(2, 1).isValid());
    QVERIFY(book.write(2, 1, -infinity));
    QVERIFY(!book.read(2, 1).isValid());

    QVERIFY(book.write(1, 1, QStringLiteral("twelve chars")));
    QVERIFY(book.write(2, 2, 0.1234567890123));
    book.autosizeColumnWidth();
    QVERIFY(book.columnWidth(1) >= 12);
    QVERIFY(book.columnWidth(2) >= 11);
    QCOMPARE(book.columnWidth(3), 0.0);
}

void TstXlsxWorkbook::settingsSheetValues_data()
{
    QTest::addColumn<QString>("exposure");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QVariant>("b2");
    QTest::addColumn<QVariant>("b3");
    QTest::newRow("numbers") << "10"
                             << "1.1" << QVariant(10.0) << QVariant(1.1);
    // What the spectra were taken with is stated, never turned into 0.
    QTest::newRow("statements") << "unknown"
                                << "per graph in order: 2; unknown" << QVariant("unknown")
                                << QVariant("per graph in order: 2; unknown");
    QTest::newRow("decimal exposure") << "10.5"
                                      << "2" << QVariant(10.5) << QVariant(2.0);
}

void TstXlsxWorkbook::settingsSheetValues()
{
    QFETCH(QString, exposure);
    QFETCH(QString, gain);
    QFETCH(QVariant, b2);
    QFETCH(QVariant, b3);
    WorkbookSettings settings;
    settings.exposureText = exposure;
    settings.gainText = gain;
    const XlsxWorkbook book = SpectrumWorkbook::build(settings, {});
    QCOMPARE(book.currentSheet(), QStringLiteral("settings"));
    QCOMPARE(book.read(QStringLiteral("B2")), b2);
    QCOMPARE(book.read(QStringLiteral("B3")), b3);
}

// Single shot in Raman shift: six settings rows and the laser wavelength, one
// sheet per graph with n + 1 rows, names made valid and unique (the full name
// in row 1), not-finite points blank.
void TstXlsxWorkbook::singleShotWorkbookReadBack()
{
    WorkbookSettings settings;
    settings.exposureText = QStringLiteral("10");
    settings.gainText = QStringLiteral("1.5");
    settings.xUnit = 3;
    settings.yUnit = 2;
    settings.laserWavelength = 785.3f;
    const QString longName = QStringLiteral("Capture - GlobalReference, second series");
    const QList<SpectrumColumn> columns{
        column(QStringLiteral("Capture"), {400, 401, 402}, {1, notANumber, infinity}),
        column(QStringLiteral("Settings"), {400}, {7}),
        column(QStringLiteral("Capture"), {400, 401}, {2, 3}),
        column(QStringLiteral("a/b:c"), ramp(5, 1, 1), ramp(5, 1, 1)),
        column(longName, {1}, {2}),
    };
    const XlsxWorkbook book = SpectrumWorkbook::build(settings, columns);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("single.xlsx"));
    QVERIFY(book.saveAs(path));
    READ_XLSX_OR_SKIP(read, path);

    QCOMPARE(read.value("sheets").toArray(),
             (QJsonArray{"settings", "Capture", "Settings (2)", "Capture (2)", "a_b_c", longName.left(31)}));
    QCOMPARE(read.value("active").toString(), QStringLiteral("settings"));

    const QJsonArray rows = sheetRows(read, "settings");
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0].toArray(), (QJsonArray{"Excitation mode", QJsonValue()}));
    QCOMPARE(cellType(read, "settings", 2, 2), QStringLiteral("n"));
    QCOMPARE(cellValue(read, "settings", 2, 2).toDouble(), 10.0);
    QCOMPARE(cellType(read, "settings", 3, 2), QStringLiteral("n"));
    QCOMPARE(cellValue(read, "settings", 3, 2).toDouble(), 1.5);
    QCOMPARE(cellValue(read, "settings", 4, 2).toString(), QStringLiteral("Raman shift (cm^-1)"));
    QCOMPARE(cellValue(read, "settings", 5, 2).toString(), QStringLiteral("Transmittance (%)"));
    QCOMPARE(cellValue(read, "settings", 6, 2).toString(), QStringLiteral("single shot"));
    QCOMPARE(rows[6].toArray(), (QJsonArray{"Raman Wavelength (nm)", 785.3}));
    // Column A fits "Excitation mode", its longest text.
    const QJsonObject widths = read.value("widths").toObject().value("settings").toObject();
    QVERIFY2(widths.value("A").toDouble() >= QStringLiteral("Excitation mode").size(),
             qPrintable(QString::number(widths.value("A").toDouble())));
    QVERIFY(widths.value("B").toDouble() >= QStringLiteral("Raman shift (cm^-1)").size());

    const QJsonArray capture = sheetRows(read, "Capture");
    QCOMPARE(capture.size(), 4);
    QCOMPARE(capture[0].toArray(), (QJsonArray{"x", "y", "Capture"}));
    QCOMPARE(capture[1].toArray(), (QJsonArray{400, 1, QJsonValue()}));
    QCOMPARE(capture[2].toArray(), (QJsonArray{401, QJsonValue(), QJsonValue()}));
    QCOMPARE(capture[3].toArray(), (QJsonArray{402, QJsonValue(), QJsonValue()}));
    QCOMPARE(cellType(read, "Capture", 2, 1), QStringLiteral("n"));
    QCOMPARE(sheetRows(read, "Settings (2)").size(), 2);
    QCOMPARE(sheetRows(read, "Capture (2)")[2].toArray(), (QJsonArray{401, 3, QJsonValue()}));
    QCOMPARE(sheetRows(read, "a_b_c")[0].toArray(), (QJsonArray{"x", "y", "a/b:c"}));
    QCOMPARE(sheetRows(read, "a_b_c").size(), 6);
    QCOMPARE(sheetRows(read, longName.left(31))[0].toArray(), (QJsonArray{"x", "y", longName}));
}

void TstXlsxWorkbook::cyclicSettingsSheetReadBack()
{
    WorkbookSettings settings;
    settings.cyclic = true;
    settings.cyclesText = QStringLiteral("5");
    settings.restText = QStringLiteral("250");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cyclic.xlsx"));
    QVERIFY(SpectrumWorkbook::build(settings, {column(QStringLiteral("A"), {1}, {2})}).saveAs(path));
    READ_XLSX_OR_SKIP(read, path);
    const QJsonArray rows = sheetRows(read, "settings");
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows[3].toArray(), (QJsonArray{"X unit", "unknown"}));
    QCOMPARE(rows[5].toArray(), (QJsonArray{"Capture mode", "cyclic"}));
    QCOMPARE(rows[6].toArray(), (QJsonArray{"Number of cycles", 5}));
    QCOMPARE(rows[7].toArray(), (QJsonArray{"Rest time (ms)", 250}));
    QCOMPARE(rows[8].toArray(), (QJsonArray{"Method", QJsonValue()}));
    QCOMPARE(cellType(read, "settings", 7, 2), QStringLiteral("n"));

    // STOP after two captures: the sheet says the mean holds two.
    settings.stoppedAfter = 2;
    QVERIFY(SpectrumWorkbook::build(settings, {column(QStringLiteral("A"), {1}, {2})}).saveAs(path));
    READ_XLSX_OR_SKIP(stopped, path);
    QCOMPARE(sheetRows(stopped, "settings")[6].toArray(), (QJsonArray{"Number of cycles", 5, "stopped after 2 shots"}));
}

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

QTEST_GUILESS_MAIN(TstXlsxWorkbook)
#include "tst_xlsxworkbook.moc"
