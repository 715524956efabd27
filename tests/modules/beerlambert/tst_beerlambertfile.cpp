/*
 * Tests the calibration file format's writer compose and reader parse. Output is checked byte for
 * byte against fixtures from the test data directory, written numbers must read back whole, and
 * parse must report the right status and line count for empty, truncated or oversized input.
 * threeStandards builds the document the main fixture was written from, and compareStandards
 * checks standards pair by pair with fuzzy comparison. Most data-driven cases edit a fixture's
 * text with replace or truncate before parsing, so they rely on the exact header lines those
 * fixtures hold.
 */
#include "BeerLambertFile.h"

#include "FuzzyCompare.h"

#include <QFile>
#include <QLocale>
#include <QtTest>

#include <limits>

using namespace BeerLambertFile;

// Lets ReadStatus serve as a QTest column type, which QFETCH needs in
// rejectsEmptyAndTruncatedFiles.
Q_DECLARE_METATYPE(BeerLambertFile::ReadStatus)

namespace
{

// Reads a whole fixture into memory; a missing file ends the entire run through qFatal rather than
// failing a single case.
QByteArray fixture(const char *name)
{
    // VN_TEST_DATA_DIR must expand to a string literal, since it is joined to "/" at compile time.
    QFile file(QStringLiteral(VN_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The example of the format: no light source, default unit, three standards.
Document threeStandards()
{
    Document d;
    d.sourceName = QStringLiteral("Halogen");
    d.integrationTime = 100;
    d.gain = 1;
    d.wavelength = 500;
    d.unit = QStringLiteral("mol/L");
    d.intercept = 0.0012f;
    d.slope = 0.498f;
    d.rSquaredText = QStringLiteral("0.999");
    d.concentrationTitle = QStringLiteral("Concentration mol/L");
    d.absorbanceTitle = QStringLiteral("Absorbance");
    // Each pair is {concentration, absorbance}, the order compareStandards and
    // numbersReadBackWhole use.
    d.standards = {{0.1f, 0.0511f}, {0.2f, 0.1004f}, {0.4f, 0.2003f}};
    return d;
}

// Sizes are compared first, so the loop never indexes past the shorter vector.
void compareStandards(const QVector<Standard> &actual, const QVector<Standard> &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        FUZZY_COMPARE(actual.at(i).concentration, expected.at(i).concentration);
        FUZZY_COMPARE(actual.at(i).absorbance, expected.at(i).absorbance);
    }
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TstBeerLambertFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheExampleByteForByte();
    void writesTheExampleUnderAGermanLocale();
    void writesTheFourLineSourceBlock();
    void writesNanForAFailedFit();
    void readsTheExampleBack();
    void readsAFileWrittenWithALightSource();
    void readsWindowsLineEnds();
    void rejectsEmptyAndTruncatedFiles_data();
    void rejectsEmptyAndTruncatedFiles();
    void headerNumbers_data();
    void headerNumbers();
    void sourceBlockNumbers_data();
    void sourceBlockNumbers();
    void tooLargeIsRefused();
    void dataRows_data();
    void dataRows();
    void numbersReadBackWhole_data();
    void numbersReadBackWhole();
    void statementsOfEachStandard_data();
    void statementsOfEachStandard();
};

void TstBeerLambertFile::writesTheExampleByteForByte()
{
    // Exact equality, line ends included, so any change to spacing or number format in compose
    // shows here.
    QCOMPARE(compose(threeStandards()), fixture("three_standards_no_source.csv"));
}

void TstBeerLambertFile::writesTheExampleUnderAGermanLocale()
{
    // A default-constructed QLocale captures the current default, so it can be put back
    // afterwards.
    const QLocale before;
    // German writes a decimal comma, which would split CSV fields if compose followed the default
    // locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray written = compose(threeStandards());
    const ReadResult read = parse(written);
    // The locale is restored before any comparison, because a failing QCOMPARE returns early and
    // would leave German as the default for later tests.
    QLocale::setDefault(before);
    QCOMPARE(written, fixture("three_standards_no_source.csv"));
    compareStandards(read.document.standards, threeStandards().standards);
}

void TstBeerLambertFile::writesTheFourLineSourceBlock()
{
    Document d = threeStandards();
    d.lightSource = LightSource{QStringLiteral("UV LED"), 50, 1000};
    // With a light source, four lines come before the exposure line, and those four put a space
    // after the comma.
    const QList<QByteArray> lines = compose(d).split('\n');
    QCOMPARE(lines.at(0), QByteArray("Excitation mode, Smart Source"));
    QCOMPARE(lines.at(1), QByteArray("Source name, UV LED"));
    QCOMPARE(lines.at(2), QByteArray("Source PWM intensity (%), 50"));
    QCOMPARE(lines.at(3), QByteArray("Source PWM perdiod (\xc2\xb5s), 1000"));
    QCOMPARE(lines.at(4), QByteArray("Exposure (ms),100"));
}

void TstBeerLambertFile::writesNanForAFailedFit()
{
    Document d = threeStandards();
    d.intercept = std::numeric_limits<float>::quiet_NaN();
    d.slope = std::numeric_limits<float>::quiet_NaN();
    const QList<QByteArray> lines = compose(d).split('\n');
    // Indices 7 and 8 are the intercept and slope lines in the layout without a source block; a
    // failed fit writes "nan", and the slope keeps its unit suffix.
    QCOMPARE(lines.at(7), QByteArray("Y-intersect a,nan"));
    QCOMPARE(lines.at(8), QByteArray("Slope b,nan (mol/L)^-1"));
}

void TstBeerLambertFile::readsTheExampleBack()
{
    const ReadResult read = parse(fixture("three_standards_no_source.csv"));
    QCOMPARE(read.status, ReadStatus::Ok);
    const Document &d = read.document;
    // The fixture has no source block, so the optional lightSource must stay empty.
    QVERIFY(!d.lightSource);
    QCOMPARE(d.sourceName, QStringLiteral("Halogen"));
    FUZZY_COMPARE(d.integrationTime, 100.0);
    FUZZY_COMPARE(d.gain, 1.0);
    FUZZY_COMPARE(d.wavelength, 500.0);
    QCOMPARE(d.unit, QStringLiteral("mol/L"));
    compareStandards(d.standards, threeStandards().standards);
}

// Three more header lines; neither the R² line nor the PWM values may become
// a standard or a setting.
void TstBeerLambertFile::readsAFileWrittenWithALightSource()
{
    const ReadResult read = parse(fixture("written_with_light_source.csv"));
    QCOMPARE(read.status, ReadStatus::Ok);
    const Document &d = read.document;
    QVERIFY(d.lightSource);
    QCOMPARE(d.lightSource->name, QStringLiteral("UV LED"));
    // sourceName is taken from the block's source name as well.
    QCOMPARE(d.sourceName, QStringLiteral("UV LED"));
    FUZZY_COMPARE(d.integrationTime, 12.5);
    FUZZY_COMPARE(d.gain, 2.0);
    FUZZY_COMPARE(d.wavelength, 450.0);
    QCOMPARE(d.unit, QStringLiteral("g/L"));
    compareStandards(d.standards, {{1.0f, 0.21f}, {2.0f, 0.41f}});
}

void TstBeerLambertFile::readsWindowsLineEnds()
{
    // The fixture ends its lines with CR LF; the unit must come back without a trailing carriage
    // return.
    const ReadResult read = parse(fixture("crlf_line_ends.csv"));
    QCOMPARE(read.status, ReadStatus::Ok);
    QCOMPARE(read.document.unit, QStringLiteral("mol/L"));
    compareStandards(read.document.standards, {{0.1f, 0.0511f}, {0.2f, 0.1004f}});
}

void TstBeerLambertFile::rejectsEmptyAndTruncatedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ReadStatus>("status");
    QTest::addColumn<int>("lineCount");
    QTest::newRow("empty") << fixture("empty.csv") << ReadStatus::Empty << 0;
    // lineCount is where the header stopped: here after the third line.
    QTest::newRow("cut after the gain") << fixture("header_cut_after_gain.csv") << ReadStatus::Truncated << 3;
    QByteArray sourceBlockOnly = fixture("written_with_light_source.csv");
    sourceBlockOnly.truncate(sourceBlockOnly.indexOf("R^2"));
    QTest::newRow("source block, cut before R^2") << sourceBlockOnly << ReadStatus::Truncated << 12;
    QByteArray noSeparator = fixture("three_standards_no_source.csv");
    noSeparator.truncate(noSeparator.indexOf("\n\n") + 1);
    QTest::newRow("no separator line") << noSeparator << ReadStatus::Truncated << 10;
}

void TstBeerLambertFile::rejectsEmptyAndTruncatedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(ReadStatus, status);
    QFETCH(int, lineCount);
    const ReadResult read = parse(content);
    QCOMPARE(read.status, status);
    QCOMPARE(read.lineCount, lineCount);
    // A refused file yields no standards, not a partial list.
    QVERIFY(read.document.standards.isEmpty());
}

void TstBeerLambertFile::headerNumbers_data()
{
    QTest::addColumn<QByteArray>("exposure");
    QTest::addColumn<double>("expected");
    QTest::newRow("integer") << QByteArray("100") << 100.0;
    QTest::newRow("decimals, not cut to an integer") << QByteArray("12.5") << 12.5;
    // A missing or non-numeric exposure reads as 1.
    QTest::newRow("empty reads as 1") << QByteArray("") << 1.0;
    QTest::newRow("text reads as 1") << QByteArray("fast") << 1.0;
    // After the replace the line reads "Exposure (ms),12,5"; the comma ends the field, so the
    // value read is 12.
    QTest::newRow("decimal comma is not a number") << QByteArray("12,5") << 12.0;
}

void TstBeerLambertFile::headerNumbers()
{
    QFETCH(QByteArray, exposure);
    QFETCH(double, expected);
    QByteArray content = fixture("three_standards_no_source.csv");
    // The search text must match the fixture exactly; otherwise replace does nothing and the value
    // read stays 100.
    content.replace("Exposure (ms),100", "Exposure (ms)," + exposure);
    FUZZY_COMPARE(parse(content).document.integrationTime, expected);
}

// Numbers from the file beyond int's range are held to its limits.
void TstBeerLambertFile::sourceBlockNumbers_data()
{
    QTest::addColumn<QByteArray>("intensity");
    QTest::addColumn<int>("percent");
    QTest::newRow("plain") << QByteArray("50") << 50;
    // Values are truncated toward zero, not rounded, and then held to int's range.
    QTest::newRow("decimals cut") << QByteArray("49.9") << 49;
    QTest::newRow("huge") << QByteArray("1e300") << std::numeric_limits<int>::max();
    QTest::newRow("huge negative") << QByteArray("-3e10") << std::numeric_limits<int>::min();
    QTest::newRow("nan") << QByteArray("nan") << 0;
    // Text reads as 1 here too, the same default header numbers use.
    QTest::newRow("text reads as 1") << QByteArray("full") << 1;
}

void TstBeerLambertFile::sourceBlockNumbers()
{
    QFETCH(QByteArray, intensity);
    QByteArray content = fixture("written_with_light_source.csv");
    content.replace("Source PWM intensity (%), 50", "Source PWM intensity (%), " + intensity);
    const ReadResult read = parse(content);
    QCOMPARE(read.status, ReadStatus::Ok);
    // The status check comes first, so a failed parse stops the test before lightSource is
    // dereferenced.
    QTEST(read.document.lightSource->pwmPercent, "percent");
}

void TstBeerLambertFile::tooLargeIsRefused()
{
    QByteArray content = fixture("three_standards_no_source.csv");
    const QByteArray row("0.5,0.25\n");
    // Starts from the fixture's own count of standards, so exactly maxStandards are present and
    // accepted.
    for (int i = parse(content).document.standards.size(); i < maxStandards; ++i)
        content += row;
    QCOMPARE(parse(content).status, ReadStatus::Ok);
    const ReadResult tooMany = parse(content + row);
    QCOMPARE(tooMany.status, ReadStatus::TooLarge);
    // One standard too many refuses the whole file rather than cutting it short.
    QVERIFY(tooMany.document.standards.isEmpty());
    QByteArray padded = fixture("three_standards_no_source.csv");
    // Pads with blank lines to exactly maxFileBytes; blank lines are not standards, so only the
    // size limit is tested. The limit is inclusive: one more byte is TooLarge.
    padded += QByteArray(int(maxFileBytes) - padded.size(), '\n');
    QCOMPARE(parse(padded).status, ReadStatus::Ok);
    QCOMPARE(parse(padded + '\n').status, ReadStatus::TooLarge);
}

void TstBeerLambertFile::dataRows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isRow");
    QTest::newRow("two decimals") << QStringLiteral("0.1,0.0511") << true;
    QTest::newRow("integer concentration") << QStringLiteral("1,0.21") << true;
    QTest::newRow("exponent absorbance") << QStringLiteral("0.5,1e-05") << true;
    QTest::newRow("negative absorbance") << QStringLiteral("0.5,-0.01") << true;
    // A row needs two numeric fields, and one of them must pass a test that an integer plus an
    // exponent fails. "1,1e-05" is refused, while "1,0.21" and "0.5,1e-05" are rows.
    QTest::newRow("neither field passes") << QStringLiteral("1,1e-05") << false;
    QTest::newRow("titles") << QStringLiteral("Concentration mol/L,Absorbance") << false;
    QTest::newRow("slope line") << QStringLiteral("Slope b,0.498 (mol/L)^-1") << false;
    QTest::newRow("one field") << QStringLiteral("0.5") << false;
    QTest::newRow("empty") << QString() << false;
}

void TstBeerLambertFile::dataRows()
{
    QFETCH(QString, line);
    QFETCH(bool, isRow);
    // The line end is appended so csvFields has to drop it before isDataRow judges the fields.
    QCOMPARE(isDataRow(csvFields(line.toUtf8() + "\r\n")), isRow);
}

// Every number comes back as it was, with or without a light source: six digits where they suffice (the example stays
// byte for byte), more where they do not.
void TstBeerLambertFile::numbersReadBackWhole_data()
{
    QTest::addColumn<bool>("lightSource");
    QTest::addColumn<float>("concentration");
    QTest::addColumn<float>("absorbance");
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("six digits suffice") << false << 0.4f << 0.2003f << 500.0 << QByteArray("0.4,0.2003");
    QTest::newRow("counts of eight digits") << false << 3.0f << 3702.2222f << 612.5 << QByteArray("3,3702.2222");
    // 1234.5678f is stored as a float slightly below 1234.5678, so the shortest text that reads
    // back to it is 1234.5677.
    QTest::newRow("concentration of eight digits, light source")
        << true << 1234.5678f << 0.15f << 543.21 << QByteArray("1234.5677,0.15");
    QTest::newRow("absorbance rounding up at the fifth decimal")
        << true << 0.5f << 0.12344996f << 450.0 << QByteArray("0.5,0.12344996");
    // The row still shows six digits; the wavelength is checked separately, to two decimals.
    QTest::newRow("wavelength of seven digits") << false << 1.0f << 0.25f << 12345.67 << QByteArray("1,0.25");
}

void TstBeerLambertFile::numbersReadBackWhole()
{
    QFETCH(bool, lightSource);
    QFETCH(float, concentration);
    QFETCH(float, absorbance);
    QFETCH(double, wavelength);
    QFETCH(QByteArray, row);
    Document d = threeStandards();
    if (lightSource)
        d.lightSource = LightSource{QStringLiteral("UV LED"), 50, 1000};
    d.wavelength = wavelength;
    // An exposure with more digits than six can hold must also survive the round trip.
    d.integrationTime = 12.345678f;
    // Doubling each value gives two distinct rows to read back.
    d.standards = {{concentration, absorbance}, {concentration * 2, absorbance * 2}};
    const QByteArray written = compose(d);
    // On failure, the whole written file is printed.
    QVERIFY2(written.split('\n').contains(row), written.constData());

    const ReadResult read = parse(written);
    QCOMPARE(read.status, ReadStatus::Ok);
    QCOMPARE(read.document.standards.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(read.document.standards.at(i).concentration, d.standards.at(i).concentration);
        QCOMPARE(read.document.standards.at(i).absorbance, d.standards.at(i).absorbance);
    }
    // As the wavelength box shows it, to two decimals.
    QCOMPARE(QString::number(read.document.wavelength, 'f', 2), QString::number(wavelength, 'f', 2));
    QCOMPARE(read.document.integrationTime, d.integrationTime);
}

// The exposure each standard states: the line's third field split per
// standard where it has one, the line's value otherwise (files of earlier
// versions); "unknown", or a list that does not match the standards, states
// nothing. The value, sent to the board, stays the line's second field.
void TstBeerLambertFile::statementsOfEachStandard_data()
{
    QTest::addColumn<QByteArray>("exposureLine");
    QTest::addColumn<QStringList>("stated"); // per standard; empty: nothing stated
    QTest::addColumn<float>("sent");
    QTest::newRow("earlier file") << QByteArray("Exposure (ms),100") << QStringList{"100", "100", "100"} << 100.0f;
    // The third field holds "per graph in order:" followed by one value per standard, separated by
    // "; ".
    QTest::newRow("standards differ") << QByteArray("Exposure (ms),100,per graph in order: 100; 12.5; 200")
                                      << QStringList{"100", "12.5", "200"} << 100.0f;
    QTest::newRow("none known") << QByteArray("Exposure (ms),250,unknown") << QStringList{"", "", ""} << 250.0f;
    QTest::newRow("list of another length") << QByteArray("Exposure (ms),100,per graph in order: 100; 12.5")
                                            << QStringList{"", "", ""} << 100.0f;
}

void TstBeerLambertFile::statementsOfEachStandard()
{
    QFETCH(QByteArray, exposureLine);
    QFETCH(QStringList, stated);
    // Starts from compose's own output, so the replaced line is exactly the one compose writes.
    QByteArray content = compose(threeStandards());
    content.replace("Exposure (ms),100", exposureLine);
    const ReadResult read = parse(content);
    QCOMPARE(read.status, ReadStatus::Ok);
    QTEST(read.document.integrationTime, "sent");
    QStringList each;
    for (int i = 0; i < read.document.standards.size(); ++i)
        each << statementsOfStandard(read.document, i).value(QStringLiteral("Exposure (ms)"));
    QCOMPARE(each, stated);
    // Written again, the line is as it was.
    QVERIFY(compose(read.document).contains(exposureLine + '\n'));
}

// No application object is created, since only file, byte and locale functions are used.
QTEST_APPLESS_MAIN(TstBeerLambertFile)
#include "tst_beerlambertfile.moc"
