/*
 * Tests SpectrumTextFile, which turns chart graphs into CSV text with a header, TXT text with a
 * title block, and SPC memos and y types, and which writes bytes to disk. Much of its output is
 * checked by reading the CSV back through importSpectrumText. Two header builders give contrasting
 * captures: a Raman one from a device, and one without a device, with wave numbers, absorbance and
 * a source light. The data tables combine these with columns made by the column helpers. The
 * number formatting is pinned: decimals per kind of value, digits kept for values read from text,
 * empty fields where a graph has no value, resampling onto the first graph's x, and a decimal
 * point that ignores the locale. A translator stub checks that labels may be translated while the
 * file stays in English.
 */
#include "IoTestSupport.h"
#include "RequiredInput.h"
#include "SettingsNames.h"
#include "SpectrumImporter.h"
#include "SpectrumTextFile.h"

#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace
{

// x starts at firstX in steps of 0.5 and y at firstY in steps of 1.25, as the expected rows show:
// 400.00,10.000 then 400.50,11.250. The column carries no capture request, so the memo says
// unknown for how it was taken.
SpectrumColumn column(const QString &name, int n, double firstX = 400, double firstY = 10)
{
    return {name, ramp(n, firstX, 0.5), ramp(n, firstY, 1.25)};
}

using Columns = QList<SpectrumColumn>;

// A Raman capture: the mean of a cyclic series lit by the board's laser.
AcquisitionHeader ramanHeader()
{
    // As the expected header shows, xUnit 3 writes ramanshift followed by the laser line,
    // preheatState 3 writes OK, and bitDepth 16 writes 16bit.
    AcquisitionHeader header;
    header.serialLabel = QStringLiteral("KX0042");
    header.xUnit = 3;
    header.laserWavelength = 785.25f;
    header.yUnit = 0;
    header.bitDepth = 16;
    header.timestamp = QStringLiteral("2026/03/05 14:07:09");
    header.preheatState = 3;
    return header;
}

CaptureRequest ramanRequest()
{
    // A cyclic series of 10 shots with 500 ms rest, written as "cyclic 10 shots 500ms rest".
    // takenWith sets the exposure to 100 ms and the gain to 2.5.
    CaptureRequest request = cyclicRequest(10, 500, 10, 0, QStringLiteral("Laser"));
    request.takenWith = {100, 2.5f};
    return request;
}

// No device, wave numbers and absorbance.
AcquisitionHeader sourceHeader()
{
    // This serialLabel drops the SerialNumber line and the blank line after it. xUnit 2 writes the
    // wave number unit, yUnit 3 writes Absorbance with six decimals, and preheatState 1 writes
    // Cold.
    AcquisitionHeader header;
    header.serialLabel = QStringLiteral("disabled");
    header.xUnit = 2;
    header.laserWavelength = 532;
    header.yUnit = 3;
    header.bitDepth = 12;
    header.timestamp = QStringLiteral("2026/12/14 09:00:00");
    header.preheatState = 1;
    return header;
}

// A live-feed capture lit by a Smart Source channel.
CaptureRequest sourceRequest()
{
    // A single capture with exposure 20 ms and gain 1. The smartSource values become the source
    // name, PWM intensity and PWM period lines, and the excitation mode line names the source
    // kind.
    CaptureRequest request = captureRequest(-1, QString(), {20, 1});
    request.seriesMode = SeriesMode::Live;
    request.smartSource = {1, QStringLiteral("UV 365"), 40, 1000};
    return request;
}

SpectrumColumn column(const QString &name, int n, const CaptureRequest &request)
{
    return capturedColumn(name, ramp(n, 400, 0.5), ramp(n, 10, 1.25), request);
}

// A French user interface: the labels show translated words.
class FrenchLabels : public QTranslator
{
public:
    // Answers only in the "MainWindow" context and only for these five words. Every other lookup
    // gets a null QString, which QCoreApplication::translate takes as no translation and so falls
    // back to the source text.
    QString translate(const char *context, const char *text, const char *, int) const override
    {
        static const QHash<QString, QString> words{{"disabled", QString::fromUtf8("d\xc3\xa9sactiv\xc3\xa9")},
                                                   {"X unit", QStringLiteral("Unit\u00e9 X")},
                                                   {"Raman Wavelength (nm),", QStringLiteral("Raman (nm),")},
                                                   {"cyclic", QStringLiteral("cyclique")},
                                                   {"shots", QStringLiteral("captures")}};
        return QLatin1String(context) == QLatin1String("MainWindow") ? words.value(QLatin1String(text)) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

// Registers these types so the data tables can carry them.
Q_DECLARE_METATYPE(AcquisitionHeader)
Q_DECLARE_METATYPE(Columns)
Q_DECLARE_METATYPE(CaptureRequest)

class TstSpectrumTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooseGraphs_data();
    void chooseGraphs();
    void csvHeader_data();
    void csvHeader();
    void ramanWavelength_data();
    void ramanWavelength();
    void captureMode_data();
    void captureMode();
    void processing_data();
    void processing();
    void valuesKeepTheDigitsThatHoldThem_data();
    void valuesKeepTheDigitsThatHoldThem();
    void everyFormatStatesTheProcessing_data();
    void everyFormatStatesTheProcessing();
    void txtTitles_data();
    void txtTitles();
    void rowsFollowTheFirstGraph();
    void otherGridIsResampled();
    void shorterGraphGetsEmptyFields();
    void numbersIgnoreTheLocale();
    void spcMemo();
    void writeFileChecksEveryStep();
    void csvReadsBack();
    void translatedLabels();
};

// chooseGraphs returns graph indices: references first, then the chosen graphs in chart order,
// each at most once. Names match case-sensitively, and a name shared by two graphs picks both of
// them.
void TstSpectrumTextFile::chooseGraphs_data()
{
    QTest::addColumn<QStringList>("graphs");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QList<int>>("chosen");
    const QStringList chart{"Capture", "A", "GlobalReference", "B"};
    QTest::newRow("chart order") << chart << QStringList{"B", "A"} << QList<int>{1, 3};
    QTest::newRow("reference first") << chart << QStringList{"A", "GlobalReference"} << QList<int>{2, 1};
    QTest::newRow("named twice, taken once") << chart << QStringList{"A", "A"} << QList<int>{1};
    QTest::newRow("reference named twice, taken once")
        << chart << QStringList{"GlobalReference", "B", "GlobalReference"} << QList<int>{2, 3};
    QTest::newRow("case matters") << chart << QStringList{"capture", "a"} << QList<int>{};
    QTest::newRow("absent names") << chart << QStringList{"Z"} << QList<int>{};
    QTest::newRow("same name on two graphs") << QStringList{"A", "A"} << QStringList{"A"} << QList<int>{0, 1};
}

void TstSpectrumTextFile::chooseGraphs()
{
    QFETCH(QStringList, graphs);
    QFETCH(QStringList, selection);
    QFETCH(QList<int>, chosen);
    QCOMPARE(SpectrumTextFile::chooseGraphs(graphs, selection), chosen);
}

// Whole files of two rows each, so every header line, the order of the lines and the decimals of
// the rows are all pinned.
void TstSpectrumTextFile::csvHeader_data()
{
    QTest::addColumn<AcquisitionHeader>("header");
    QTest::addColumn<CaptureRequest>("request");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("raman, cyclic, device") << ramanHeader() << ramanRequest()
                                           << QByteArray("SerialNumber ,KX0042\n"
                                                         "\n"
                                                         "Excitation mode,Laser\n"
                                                         "Exposure (ms),100\n"
                                                         "Gain,2.5\n"
                                                         "X unit,ramanshift\n"
                                                         "Raman Wavelength (nm),785.25\n"
                                                         "Y unit,Absolute (a.u.)\n"
                                                         "Processing,none\n"
                                                         "Dynamics,16bit\n"
                                                         "Timestamp,2026/03/05 14:07:09\n"
                                                         "Capture mode,cyclic 10 shots 500ms rest\n"
                                                         "Preheat,OK\n"
                                                         "\n"
                                                         "x,GlobalReference,A\n"
                                                         "400.00,10.000,10.000\n"
                                                         "400.50,11.250,11.250\n");
    // µ is C2 B5, cm⁻¹ is 63 6D E2 81 BB C2 B9. Absorbance lies around 1: six decimals.
    QTest::newRow("wave number, source on, no device") << sourceHeader() << sourceRequest()
                                                       << QByteArray("Excitation mode,Smart Source\n"
                                                                     "Source name,UV 365\n"
                                                                     "Source PWM intensity (%),40\n"
                                                                     "Source PWM period (\xc2\xb5s),1000\n"
                                                                     "Exposure (ms),20\n"
                                                                     "Gain,1\n"
                                                                     "X unit,cm\xe2\x81\xbb\xc2\xb9\n"
                                                                     "Y unit,Absorbance\n"
                                                                     "Processing,none\n"
                                                                     "Dynamics,12bit\n"
                                                                     "Timestamp,2026/12/14 09:00:00\n"
                                                                     "Capture mode,single shot\n"
                                                                     "Preheat,Cold\n"
                                                                     "\n"
                                                                     "x,GlobalReference,A\n"
                                                                     "400.00,10.000000,10.000000\n"
                                                                     "400.50,11.250000,11.250000\n");
    AcquisitionHeader whole = ramanHeader();
    whole.laserWavelength = 532.0f;
    whole.xUnit = 0;
    whole.yUnit = 2;
    whole.preheatState = 0;
    CaptureRequest single = captureRequest(0, QStringLiteral("Laser"), {100, 2.5f});
    // With xUnit 0 (nm) the Raman wavelength line is left out. preheatState 0 writes Not required,
    // and yUnit 2 writes %T.
    QTest::newRow("nm has no Raman line")
        << whole << single
        << QByteArray("SerialNumber ,KX0042\n\nExcitation mode,Laser\nExposure (ms),100\nGain,2.5\nX unit,nm\n"
                      "Y unit,%T\nProcessing,none\nDynamics,16bit\nTimestamp,2026/03/05 14:07:09\n"
                      "Capture mode,single shot\nPreheat,Not required\n\nx,GlobalReference,A\n400.00,10.000,10.000\n"
                      "400.50,11.250,11.250\n");
}

void TstSpectrumTextFile::csvHeader()
{
    QFETCH(AcquisitionHeader, header);
    QFETCH(CaptureRequest, request);
    QFETCH(QByteArray, expected);
    // GlobalReference and A share the same grid, so each row gives both the same values.
    QCOMPARE(SpectrumTextFile::csvFile(header, {column("GlobalReference", 2, request), column("A", 2, request)}),
             expected);
}

// The capture mode of the file is the series the capture answered, whatever
// the switch shows when it is saved; a stopped series says how many
// captures its mean holds. The CSV and the SPC memo say the same.
void TstSpectrumTextFile::captureMode_data()
{
    // cyclicRequest's third value is the number of shots taken. When it equals the first value,
    // the mode line has no stopped clause.
    QTest::addColumn<CaptureRequest>("request");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole series") << cyclicRequest(5, 1500, 5) << "cyclic 5 shots 1500ms rest";
    QTest::newRow("stopped after 2") << cyclicRequest(5, 1500, 2) << "cyclic 5 shots 1500ms rest, stopped after 2 shots";
    QTest::newRow("stopped before any capture") << cyclicRequest(5, 1500, 0)
                                                << "cyclic 5 shots 1500ms rest, stopped after 0 shots";
    QTest::newRow("single shot") << captureRequest(-1, QString()) << "single shot";
}

void TstSpectrumTextFile::captureMode()
{
    QFETCH(CaptureRequest, request);
    QFETCH(QString, expected);
    const SpectrumColumn spectrum = column("A", 2, request);
    // The line is searched for with its surrounding line feeds, so only a whole line matches.
    QVERIFY(SpectrumTextFile::csvFile(AcquisitionHeader{}, {spectrum})
                .contains("\nCapture mode," + expected.toUtf8() + "\n"));
    QVERIFY(SpectrumTextFile::spcMemo(AcquisitionHeader{}, spectrum).contains("\nCapture mode," + expected + "\n"));
}

// What the chart did to the values is said beside their unit, and values
// that lie around 1 keep six decimals, as the timelapse file's do.
void TstSpectrumTextFile::processing_data()
{
    // 1/8.1 = 0.12345679. Counts get three decimals, 0.123, while normalised values and absorbance
    // get six, 0.123457. Smoothing alone keeps three.
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<int>("smoothing");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("as measured") << 0 << false << 0 << QByteArray("Processing,none") << QByteArray("400.00,0.123");
    QTest::newRow("normalised") << 0 << true << 0 << QByteArray("Processing,normalised")
                                << QByteArray("400.00,0.123457");
    QTest::newRow("smoothed") << 2 << false << 5 << QByteArray("Processing,smoothed over 5 points")
                              << QByteArray("400.00,0.123");
    QTest::newRow("normalised and smoothed") << 1 << true << 9
                                             << QByteArray("Processing,normalised and smoothed over 9 points")
                                             << QByteArray("400.00,0.123457");
    QTest::newRow("absorbance") << 3 << false << 0 << QByteArray("Processing,none") << QByteArray("400.00,0.123457");
}

void TstSpectrumTextFile::processing()
{
    QFETCH(int, yUnit);
    QFETCH(bool, normalised);
    QFETCH(int, smoothing);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, row);
    AcquisitionHeader header = ramanHeader();
    header.yUnit = yUnit;
    // A computed value (no decimal of twelve digits holds it): written with
    // the decimals of its kind.
    SpectrumColumn values{"A", {400}, {1 / 8.1}};
    values.normalised = normalised;
    values.smoothingWidth = smoothing;
    const QByteArray csv = SpectrumTextFile::csvFile(header, {values});
    // On failure QVERIFY2 prints the whole CSV.
    QVERIFY2(csv.contains("\n" + line + "\n"), csv.constData());
    QVERIFY2(csv.endsWith("\n" + row + "\n"), csv.constData());
    // The TXT body uses the same decimals as the CSV.
    QVERIFY(SpectrumTextFile::txtFile(header, {values}, "a.txt").endsWith("\n" + row + "\n"));
}

// A value equal to a short decimal of at most twelve places is written with that decimal's digits,
// and the whole column shares one count of decimals. If any value is held by no such decimal, the
// column falls back to the default for its kind: three decimals, or six for normalised values.
void TstSpectrumTextFile::valuesKeepTheDigitsThatHoldThem_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<QByteArray>("rows"); // the values written
    // Values read back from a file (a normalised one reopened, another
    // program's) are decimals of their own digits: written with them.
    QTest::newRow("six decimals of a reopened normalised file")
        << QVector<double>{0.998497, 0.017489, 1} << false << QByteArray("0.998497,0.017489,1.000000");
    QTest::newRow("a weak point stays a value") << QVector<double>{0.000412, 1} << false << QByteArray("0.000412,1.000000");
    QTest::newRow("counts of three decimals") << QVector<double>{25216.666, 12} << false << QByteArray("25216.666,12.000");
    QTest::newRow("twelve decimals at most") << QVector<double>{1.25e-10, 2} << false
                                             << QByteArray("0.000000000125,2.000000000000");
    // 1.5e-13 needs thirteen places, so it counts as computed. The column takes three decimals and
    // writes it as 0.000.
    QTest::newRow("beyond twelve decimals: as computed") << QVector<double>{1.5e-13, 2} << false
                                                         << QByteArray("0.000,2.000");
    // Computed values (a quotient, a mean) are held by no such decimal.
    QTest::newRow("computed") << QVector<double>{1 / 3.0, 2.25} << false << QByteArray("0.333,2.250");
    QTest::newRow("computed, normalised") << QVector<double>{1 / 3.0, 1} << true << QByteArray("0.333333,1.000000");
    // One value without a short decimal sends the whole column back to three decimals, so 0.998497
    // is written as 0.998.
    QTest::newRow("one computed value among read ones")
        << QVector<double>{0.998497, 1 / 3.0} << false << QByteArray("0.998,0.333");
}

void TstSpectrumTextFile::valuesKeepTheDigitsThatHoldThem()
{
    QFETCH(QVector<double>, y);
    QFETCH(bool, normalised);
    SpectrumColumn values{"A", ramp(y.size(), 400, 1), y};
    values.normalised = normalised;
    QByteArray written;
    // Keeps what follows the first comma of each row, the y value, and joins those values with
    // commas.
    for (const QByteArray &row : SpectrumTextFile::dataRows({values}).split('\n')) {
        if (!row.isEmpty())
            written += (written.isEmpty() ? "" : ",") + row.mid(row.indexOf(',') + 1);
    }
    QTEST(written, "rows");
}

// statedInFile carries the Processing line of the file a column was reopened from. The chart's own
// smoothing is appended after it with ", then".
void TstSpectrumTextFile::everyFormatStatesTheProcessing_data()
{
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<int>("smoothing");
    QTest::addColumn<QString>("statedInFile"); // what a reopened column's file said; empty: nothing
    QTest::addColumn<QString>("processing");
    QTest::addColumn<int>("spcYType"); // of %T values
    QTest::newRow("as measured") << false << 0 << QString() << "none" << 128;
    QTest::newRow("normalised") << true << 0 << QString() << "normalised" << 0;
    QTest::newRow("smoothed") << false << 6 << QString() << "smoothed over 6 points" << 128;
    QTest::newRow("normalised and smoothed")
        << true << 6 << QString() << "normalised and smoothed over 6 points" << 0;
    QTest::newRow("reopened from a normalised file") << false << 0 << "normalised" << "normalised" << 0;
    QTest::newRow("reopened, smoothed by the chart since")
        << false << 4 << "normalised" << "normalised, then smoothed over 4 points" << 0;
}

// The TXT column titles, the SPC memo and y type say what was done to the
// values, as the CSV header does: another program reads normalised %T as
// what it is.
void TstSpectrumTextFile::everyFormatStatesTheProcessing()
{
    QFETCH(bool, normalised);
    QFETCH(int, smoothing);
    QFETCH(QString, statedInFile);
    QFETCH(QString, processing);
    QFETCH(int, spcYType);
    AcquisitionHeader header;
    header.serialLabel = QStringLiteral("disabled");
    header.yUnit = 2;
    SpectrumColumn values{"A", {400, 401}, {0.5, 1}};
    values.normalised = normalised;
    values.smoothingWidth = smoothing;
    if (!statedInFile.isEmpty())
        values.statedInFile.insert(QStringLiteral("Processing"), statedInFile);
    const QByteArray csv = SpectrumTextFile::csvFile(header, {values});
    QVERIFY2(csv.contains("\nProcessing," + processing.toUtf8() + "\n"), csv.constData());
    const QByteArray txt = SpectrumTextFile::txtFile(header, {values}, "a.txt");
    // The TXT title is the name and unit, with the processing in brackets unless it is none.
    const QByteArray title = processing == QLatin1String("none") ? QByteArray("\"A %T\"")
                                                                 : "\"A %T (" + processing.toUtf8() + ")\"";
    // With this serialLabel the TXT has no serial line and no blank line, so the titles are the
    // second line, after the title block.
    QVERIFY2(txt.split('\n').value(1).endsWith("," + title), txt.constData());
    QVERIFY(SpectrumTextFile::spcMemo(header, values).contains("\nProcessing," + processing + "\n"));
    // For these %T values, spcYType is 0 when the values are stated as normalised, by the chart or
    // by the file, and 128 otherwise.
    QCOMPARE(int(SpectrumTextFile::spcYType(header, values)), spcYType);
}

// The float wavelength is written with up to six significant digits: 1064.1234 becomes 1064.12,
// and a whole 532 gets no decimal point.
void TstSpectrumTextFile::ramanWavelength_data()
{
    QTest::addColumn<float>("nm");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("whole") << 532.0f << QByteArray("\nRaman Wavelength (nm),532\n");
    QTest::newRow("fraction") << 785.25f << QByteArray("\nRaman Wavelength (nm),785.25\n");
    QTest::newRow("six digits") << 1064.1234f << QByteArray("\nRaman Wavelength (nm),1064.12\n");
}

void TstSpectrumTextFile::ramanWavelength()
{
    QFETCH(float, nm);
    QFETCH(QByteArray, line);
    AcquisitionHeader header = ramanHeader();
    header.laserWavelength = nm;
    const QByteArray csv = SpectrumTextFile::csvFile(header, {column("A", 1)});
    // The line must sit directly between the X unit and Y unit lines.
    QVERIFY2(csv.contains("\nX unit,ramanshift" + line + "Y unit,"), csv.constData());
}

// One title per column, each naming its column and the unit of its values:
// x in the unit shown, a reference in counts whatever the y unit.
void TstSpectrumTextFile::txtTitles_data()
{
    // xUnit picks the x title, and each y title is the column name followed by the y unit word.
    // Column B is added whenever yUnit is not 0.
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<bool>("withReference");
    QTest::addColumn<QByteArray>("titles");
    const QByteArray perCm("cm\xe2\x81\xbb\xc2\xb9");
    QTest::newRow("nm, absolute") << 0 << 0 << false << QByteArray("\"Wavelength nm\",\"A Absolute (a.u.)\"");
    QTest::newRow("pixel, absolute") << 1 << 0 << false << QByteArray("\"Pixel\",\"A Absolute (a.u.)\"");
    QTest::newRow("wave number, %T, reference")
        << 2 << 2 << true
        << "\"Wave number " + perCm + "\",\"GlobalReference Absolute (a.u.)\",\"A %T\",\"B %T\"";
    QTest::newRow("Raman shift, %R, reference")
        << 3 << 1 << true << "\"Raman shift " + perCm + "\",\"GlobalReference Absolute (a.u.)\",\"A %R\",\"B %R\"";
    QTest::newRow("nm, absorbance") << 0 << 3 << false << QByteArray("\"Wavelength nm\",\"A Absorbance\",\"B Absorbance\"");
}

void TstSpectrumTextFile::txtTitles()
{
    QFETCH(int, xUnit);
    QFETCH(int, yUnit);
    QFETCH(bool, withReference);
    QFETCH(QByteArray, titles);
    AcquisitionHeader header = ramanHeader();
    header.xUnit = xUnit;
    header.yUnit = yUnit;
    QList<SpectrumColumn> columns{column("A", 1)};
    if (withReference) {
        SpectrumColumn reference = column("GlobalReference", 1);
        reference.isReference = true;
        columns.prepend(reference);
    }
    if (yUnit != 0)
        columns << column("B", 1);
    const QList<QByteArray> lines =
        SpectrumTextFile::txtFile(header, columns, QStringLiteral("/data/runs/run 1.txt")).split('\n');
    QCOMPARE(lines.mid(0, 3), (QList<QByteArray>{"SerialNumber ,KX0042", "", "\"run 1.txt - RawData\""}));
    QCOMPARE(lines[3], titles);
    // As many titles as values in a row.
    QCOMPARE(lines[3].count("\",\""), lines[4].count(','));
}

void TstSpectrumTextFile::rowsFollowTheFirstGraph()
{
    // A has 512 points from 400, while B has 1024 from 900. Every row is therefore on A's x with
    // B's field empty: 655.50 = 400 + 511 × 0.5 and 648.750 = 10 + 511 × 1.25.
    const QByteArray rows = SpectrumTextFile::dataRows({column("A", 512), column("B", 1024, 900, 5)});
    const QList<QByteArray> lines = rows.split('\n');
    QCOMPARE(lines.size(), 513); // 512 rows and the empty piece after the last line feed
    // B starts at 900 nm: it has no value at any of A's x.
    QCOMPARE(lines[0], QByteArray("400.00,10.000,"));
    QCOMPARE(lines[511], QByteArray("655.50,648.750,"));
    QVERIFY(lines[512].isEmpty());
    // Graphs on the same grid need no Resampled line.
    QVERIFY(!SpectrumTextFile::csvFile(ramanHeader(), {column("A", 2), column("B", 2)}).contains("Resampled"));
}

// A math graph on its own grid (step 0.49964 nm where the capture's is 0.5,
// never within half a written decimal of the capture's x) is written at the
// rows' x, the header says so, and it reads back with each value at the x
// it belongs to (on a straight line, the line's own value).
void TstSpectrumTextFile::otherGridIsResampled()
{
    const QVector<double> x = ramp(512, 400, 0.5);
    const QVector<double> mathX = ramp(520, 399.75, 0.49964);
    // Here line gives 2x + 1, as the rows with 801 at 400 and 804 at 401.5 show. Short spans only
    // 401 to 402.
    const QByteArray csv = SpectrumTextFile::csvFile(
        ramanHeader(), {{"Capture", x, line(x)}, {"d/dx Capture", mathX, line(mathX)}, {"Short", {401, 402}, {7, 9}}});
    QVERIFY2(csv.contains("\nResampled onto x,d/dx Capture,Short\n\nx,Capture,d/dx Capture,Short\n"),
             csv.left(500).constData());
    QVERIFY2(csv.contains("\n400.00,801.000,801.000,\n"), csv.constData() + csv.indexOf("\nx,"));
    // At 401.5, Short is interpolated between 7 and 9, giving 8. At 400, outside its range, its
    // field stays empty.
    QVERIFY(csv.contains("\n401.50,804.000,804.000,8.000\n"));

    QList<ImportedSpectrum> records;
    double raman = 0;
    QCOMPARE(importSpectrumText(csv, true, &records, &raman), int(ImportOk));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[1].name, QStringLiteral("d/dx Capture"));
    QCOMPARE(records[1].x.size(), x.size());
    QCOMPARE(records[1].y.size(), x.size());
    for (int i = 0; i < x.size(); ++i) {
        QCOMPARE(records[1].x[i], x[i]);
        // The 1e-3 tolerance covers both the interpolation and the written decimals.
        QVERIFY2(qAbs(records[1].y[i] - (2 * x[i] + 1)) < 1e-3,
                 qPrintable(QStringLiteral("%1 at %2").arg(records[1].y[i]).arg(x[i])));
    }
    QCOMPARE(records[2].x, (QVector<double>{401, 401.5, 402}));
    QCOMPARE(records[2].y, (QVector<double>{7, 8, 9}));
}

void TstSpectrumTextFile::shorterGraphGetsEmptyFields()
{
    // Each graph fills the rows while it has points and leaves empty fields after them, including
    // a middle graph that ends first.
    const QByteArray rows = SpectrumTextFile::dataRows({column("A", 3), column("B", 1), column("C", 2)});
    QCOMPARE(rows, QByteArray("400.00,10.000,10.000,10.000\n"
                              "400.50,11.250,,11.250\n"
                              "401.00,12.500,,\n"));
}

void TstSpectrumTextFile::numbersIgnoreTheLocale()
{
    const QLocale previous;
    // A German default locale would format numbers with a decimal comma. Both the writer and the
    // importer must ignore it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SpectrumColumn big{"A", {1234.5}, {98765.4321}};
    const QByteArray rows = SpectrumTextFile::dataRows({big});
    const QByteArray csv = SpectrumTextFile::csvFile(ramanHeader(), {big});
    QList<ImportedSpectrum> records;
    double raman = 0;
    const int result = importSpectrumText(csv, true, &records, &raman);
    // The default locale is restored before any check. A failing QCOMPARE returns from the slot
    // and would otherwise leave German set for the later tests.
    QLocale::setDefault(previous);
    // A decimal of four digits keeps them (it may be a value read back).
    QCOMPARE(rows, QByteArray("1234.50,98765.4321\n"));
    QVERIFY(csv.contains("Raman Wavelength (nm),785.25\n"));
    QCOMPARE(result, int(ImportOk));
    QCOMPARE(raman, 785.25);
    QCOMPARE(records.first().x, QVector<double>{1234.5});
    QCOMPARE(records.first().y, QVector<double>{98765.4321});
}

void TstSpectrumTextFile::spcMemo()
{
    QCOMPARE(SpectrumTextFile::spcMemo(ramanHeader(), column("A", 1, ramanRequest())),
             QStringLiteral("Excitation mode,Laser\nExposure (ms),100\nGain,2.5\nProcessing,none\n"
                            "Capture mode,cyclic 10 shots 500ms rest\nPreheat,OK\n"));
    // The memo names the board's source even when a Smart Source lit the capture.
    QVERIFY(SpectrumTextFile::spcMemo(sourceHeader(), column("A", 1, sourceRequest()))
                .startsWith(QStringLiteral("Excitation mode,None\n")));
    // A spectrum read from a file that said nothing of how it was taken.
    QCOMPARE(SpectrumTextFile::spcMemo(ramanHeader(), column("A", 1)),
             QStringLiteral("Excitation mode,unknown\nExposure (ms),unknown\nGain,unknown\nProcessing,none\n"
                            "Capture mode,unknown\nPreheat,OK\n"));
}

void TstSpectrumTextFile::writeFileChecksEveryStep()
{
    using SpectrumTextFile::WriteResult;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'z'));
    }
    // Replacing the 100-byte file leaves exactly the eight new bytes, with nothing of the old
    // content.
    QCOMPARE(SpectrumTextFile::writeFile(path, "x,A\n1,2\n", true), WriteResult::Written);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("x,A\n1,2\n"));

    // A missing directory and an empty path both fail at open.
    QCOMPARE(SpectrumTextFile::writeFile(dir.filePath(QStringLiteral("no/such/dir/out.csv")), "x", true),
             WriteResult::OpenFailed);
    QCOMPARE(SpectrumTextFile::writeFile(QString(), "x", true), WriteResult::OpenFailed);
    // A device is no file to replace: refused before a byte goes anywhere.
    // (A disk that fills up half way: tst_filereplacement.)
    VN_REQUIRE_INPUT(QFileInfo::exists(QStringLiteral("/dev/full")), "no /dev/full on this system");
    QCOMPARE(SpectrumTextFile::writeFile(QStringLiteral("/dev/full"), "x,A\n", true), WriteResult::OpenFailed);
}

// What the writer writes, the importer reads: units, wavelength, names, values.
void TstSpectrumTextFile::csvReadsBack()
{
    // B has two points on the others' four-point grid, so it reads back with two values.
    const QByteArray csv =
        SpectrumTextFile::csvFile(ramanHeader(), {column("GlobalReference", 4), column("A", 4), column("B", 2)});
    QList<ImportedSpectrum> records;
    double raman = -1;
    QCOMPARE(importSpectrumText(csv, true, &records, &raman), int(ImportOk));
    QCOMPARE(raman, 785.25);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[1].name, QStringLiteral("A"));
    QCOMPARE(records[1].xUnit, 3);
    QCOMPARE(records[1].yUnit, 0);
    QCOMPARE(records[1].x, ramp(4, 400, 0.5));
    QCOMPARE(records[1].y, ramp(4, 10, 1.25));
    QCOMPARE(records[2].y, ramp(2, 10, 1.25));

    records.clear();
    const QByteArray txt = SpectrumTextFile::txtFile(ramanHeader(), {column("A", 4)}, QStringLiteral("a.txt"));
    // The TXT layout has no column line of the CSV shape, so the importer refuses it.
    QCOMPARE(importSpectrumText(txt, false, &records, &raman), int(ImportNoColumns));

    // Every y unit reads back as the one written.
    for (int yUnit : {0, 1, 2, 3}) {
        AcquisitionHeader header = ramanHeader();
        header.yUnit = yUnit;
        records.clear();
        QCOMPARE(importSpectrumText(SpectrumTextFile::csvFile(header, {column("A", 2)}), true, &records, &raman),
                 int(ImportOk));
        QCOMPARE(records.first().yUnit, yUnit);
    }
}

// Labels show the user's language: a translated "disabled" is no serial
// number. The file itself is written in English whatever the language, and
// reads back with its units.
void TstSpectrumTextFile::translatedLabels()
{
    FrenchLabels french;
    QVERIFY(QCoreApplication::installTranslator(&french));
    AcquisitionHeader header = ramanHeader();
    header.serialLabel = QString::fromUtf8("d\xc3\xa9sactiv\xc3\xa9");
    const SpectrumColumn spectrum = column("A", 2, ramanRequest());
    const QByteArray csv = SpectrumTextFile::csvFile(header, {spectrum});
    const QString memo = SpectrumTextFile::spcMemo(header, spectrum);
    QList<ImportedSpectrum> records;
    double raman = 0;
    const int result = importSpectrumText(csv, true, &records, &raman);
    // Checked while the translator is still installed, so the English word is known not to be a
    // serial number even with French labels active.
    const bool englishWordIsSerial = SpectrumTextFile::hasSerialNumber(QStringLiteral("disabled"));
    // The translator is removed before the checks so that a failure does not leave the French
    // labels installed for the later tests.
    QCoreApplication::removeTranslator(&french);

    QVERIFY(!englishWordIsSerial);
    // No SerialNumber line is written, so the translated word was not taken for a serial number.
    QVERIFY2(csv.startsWith("Excitation mode,Laser\n"), csv.constData());
    QVERIFY2(csv.contains("\nX unit,ramanshift\nRaman Wavelength (nm),785.25\n"), csv.constData());
    QVERIFY2(csv.contains("\nCapture mode,cyclic 10 shots 500ms rest\n"), csv.constData());
    QVERIFY2(memo.contains(QStringLiteral("\nCapture mode,cyclic 10 shots 500ms rest\n")), qPrintable(memo));
    QCOMPARE(result, int(ImportOk));
    QCOMPARE(records.first().xUnit, 3);
    QCOMPARE(raman, 785.25);
}

// Creates a QCoreApplication without a GUI, which installTranslator needs.
QTEST_GUILESS_MAIN(TstSpectrumTextFile)
#include "tst_spectrumtextfile.moc"
