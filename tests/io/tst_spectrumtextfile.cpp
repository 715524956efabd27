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

SpectrumColumn column(const QString &name, int n, double firstX = 400, double firstY = 10)
{
    return {name, ramp(n, firstX, 0.5), ramp(n, firstY, 1.25)};
}

// A cyclic Raman capture without a light source.
AcquisitionHeader ramanHeader()
{
    AcquisitionHeader header;
    header.serialLabel = QStringLiteral("KX0042");
    header.sourceLabel = QStringLiteral("Laser");
    header.exposureLabel = QStringLiteral("100");
    header.gainLabel = QStringLiteral("2.5");
    header.xUnit = 3;
    header.laserWavelength = 785.25f;
    header.yUnit = 0;
    header.bitDepth = 16;
    header.timestamp = QStringLiteral("2026/03/05 14:07:09");
    header.modeLabel = QStringLiteral("cyclic");
    header.cyclesLabel = QStringLiteral("10");
    header.restLabel = QStringLiteral("500");
    header.preheatState = 3;
    return header;
}

// No device, a light source on, wave numbers and absorbance, live feed.
AcquisitionHeader sourceHeader()
{
    AcquisitionHeader header;
    header.serialLabel = QStringLiteral("disabled");
    header.sourceLabel = QStringLiteral("None");
    header.sourceIndex = 1;
    header.sourceName = QStringLiteral("UV 365");
    header.pwmPercent = 40;
    header.pwmPeriodUs = 1000;
    header.exposureLabel = QStringLiteral("20");
    header.gainLabel = QStringLiteral("1");
    header.xUnit = 2;
    header.laserWavelength = 532;
    header.yUnit = 3;
    header.bitDepth = 12;
    header.timestamp = QStringLiteral("2026/12/14 09:00:00");
    header.modeLabel = QStringLiteral("live feed");
    header.cyclesLabel = QStringLiteral("disabled");
    header.restLabel = QStringLiteral("disabled");
    header.preheatState = 1;
    return header;
}

// A French user interface: the labels show translated words.
class FrenchLabels : public QTranslator
{
public:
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

Q_DECLARE_METATYPE(AcquisitionHeader)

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

void TstSpectrumTextFile::csvHeader_data()
{
    QTest::addColumn<AcquisitionHeader>("header");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("raman, cyclic, device") << ramanHeader()
                                           << QByteArray("SerialNumber ,KX0042\n"
                                                         "\n"
                                                         "Excitation mode,Laser\n"
                                                         "Exposure (ms),100\n"
                                                         "Gain,2.5\n"
                                                         "X unit,ramanshift\n"
                                                         "Raman Wavelength (nm),785.25\n"
                                                         "Y unit,Absolute (a.u.)\n"
                                                         "Dynamics,16bit\n"
                                                         "Timestamp,2026/03/05 14:07:09\n"
                                                         "Capture mode,cyclic 10 shots 500ms rest\n"
                                                         "Preheat,OK\n"
                                                         "\n"
                                                         "x,GlobalReference,A\n"
                                                         "400.00,10.000,10.000\n"
                                                         "400.50,11.250,11.250\n");
    // µ is C2 B5, cm⁻¹ is 63 6D E2 81 BB C2 B9.
    QTest::newRow("wave number, source on, no device") << sourceHeader()
                                                       << QByteArray("Excitation mode,Smart Source\n"
                                                                     "Source name,UV 365\n"
                                                                     "Source PWM intensity (%),40\n"
                                                                     "Source PWM period (\xc2\xb5s),1000\n"
                                                                     "Exposure (ms),20\n"
                                                                     "Gain,1\n"
                                                                     "X unit,cm\xe2\x81\xbb\xc2\xb9\n"
                                                                     "Y unit,%A\n"
                                                                     "Dynamics,12bit\n"
                                                                     "Timestamp,2026/12/14 09:00:00\n"
                                                                     "Capture mode,single shot\n"
                                                                     "Preheat,Cold\n"
                                                                     "\n"
                                                                     "x,GlobalReference,A\n"
                                                                     "400.00,10.000,10.000\n"
                                                                     "400.50,11.250,11.250\n");
    AcquisitionHeader whole = ramanHeader();
    whole.laserWavelength = 532.0f;
    whole.xUnit = 0;
    whole.yUnit = 2;
    whole.preheatState = 0;
    whole.modeLabel = QStringLiteral("single shot");
    QTest::newRow("nm has no Raman line")
        << whole
        << QByteArray("SerialNumber ,KX0042\n\nExcitation mode,Laser\nExposure (ms),100\nGain,2.5\nX unit,nm\n"
                      "Y unit,%T\nDynamics,16bit\nTimestamp,2026/03/05 14:07:09\nCapture mode,single shot\n"
                      "Preheat,Not required\n\nx,GlobalReference,A\n400.00,10.000,10.000\n400.50,11.250,11.250\n");
}

void TstSpectrumTextFile::csvHeader()
{
    QFETCH(AcquisitionHeader, header);
    QFETCH(QByteArray, expected);
    QCOMPARE(SpectrumTextFile::csvFile(header, {column("GlobalReference", 2), column("A", 2)}), expected);
}

// A series stopped before its length says how many captures its mean holds.
void TstSpectrumTextFile::captureMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stoppedAfter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole series") << "cyclic" << -1 << "cyclic 5 shots 1500ms rest";
    QTest::newRow("stopped after 2") << "cyclic" << 2 << "cyclic 5 shots 1500ms rest, stopped after 2 shots";
    QTest::newRow("stopped before any capture") << "cyclic" << 0 << "cyclic 5 shots 1500ms rest, stopped after 0 shots";
    QTest::newRow("single shot after a stopped series") << "single shot" << 2 << "single shot";
}

void TstSpectrumTextFile::captureMode()
{
    QFETCH(QString, mode);
    QFETCH(int, stoppedAfter);
    QFETCH(QString, expected);
    AcquisitionHeader header;
    header.modeLabel = mode;
    header.cyclesLabel = QStringLiteral("5");
    header.restLabel = QStringLiteral("1500");
    header.stoppedAfter = stoppedAfter;
    QCOMPARE(SpectrumTextFile::captureModeText(header), expected);
    QVERIFY(SpectrumTextFile::csvFile(header, {}).contains("\nCapture mode," + expected.toUtf8() + "\n"));
    QVERIFY(SpectrumTextFile::spcMemo(header).contains("\nCapture mode," + expected + "\n"));
}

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
    QVERIFY2(csv.contains("\nX unit,ramanshift" + line + "Y unit,"), csv.constData());
}

void TstSpectrumTextFile::txtTitles_data()
{
    QTest::addColumn<AcquisitionHeader>("header");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("nm, absolute, device") << [] {
        AcquisitionHeader h = ramanHeader();
        h.xUnit = 0;
        return h;
    }() << QByteArray("SerialNumber ,KX0042\n\n\"run 1.txt - RawData\"\n\"Wavelength nm\",\"Abs.\"\n400.00,10.000\n");
    QTest::newRow("raman titles as wave number") << [] {
        AcquisitionHeader h = sourceHeader();
        h.xUnit = 3;
        return h;
    }() << QByteArray("\"run 1.txt - RawData\"\n\"Wave number cm\xe2\x81\xbb\xc2\xb9\",\"%A\"\n400.00,10.000\n");
    for (int yUnit : {1, 2}) {
        AcquisitionHeader h = sourceHeader();
        h.yUnit = yUnit;
        QTest::addRow("y unit %d", yUnit)
            << h
            << QByteArray("\"run 1.txt - RawData\"\n\"Wave number cm\xe2\x81\xbb\xc2\xb9\",\"") +
                   (yUnit == 1 ? "%R" : "%T") + "\"\n400.00,10.000\n";
    }
}

void TstSpectrumTextFile::txtTitles()
{
    QFETCH(AcquisitionHeader, header);
    QFETCH(QByteArray, expected);
    QCOMPARE(SpectrumTextFile::txtFile(header, {column("A", 1)}, QStringLiteral("/data/runs/run 1.txt")), expected);
}

void TstSpectrumTextFile::rowsFollowTheFirstGraph()
{
    const QByteArray rows = SpectrumTextFile::dataRows({column("A", 512), column("B", 1024, 900, 5)});
    const QList<QByteArray> lines = rows.split('\n');
    QCOMPARE(lines.size(), 513); // 512 rows and the empty piece after the last line feed
    // B starts at 900 nm: it has no value at any of A's x.
    QCOMPARE(lines[0], QByteArray("400.00,10.000,"));
    QCOMPARE(lines[511], QByteArray("655.50,648.750,"));
    QVERIFY(lines[512].isEmpty());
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
    const QByteArray csv = SpectrumTextFile::csvFile(
        ramanHeader(), {{"Capture", x, line(x)}, {"d/dx Capture", mathX, line(mathX)}, {"Short", {401, 402}, {7, 9}}});
    QVERIFY2(csv.contains("\nResampled onto x,d/dx Capture,Short\n\nx,Capture,d/dx Capture,Short\n"),
             csv.left(500).constData());
    QVERIFY2(csv.contains("\n400.00,801.000,801.000,\n"), csv.constData() + csv.indexOf("\nx,"));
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
        QVERIFY2(qAbs(records[1].y[i] - (2 * x[i] + 1)) < 1e-3,
                 qPrintable(QStringLiteral("%1 at %2").arg(records[1].y[i]).arg(x[i])));
    }
    QCOMPARE(records[2].x, (QVector<double>{401, 401.5, 402}));
    QCOMPARE(records[2].y, (QVector<double>{7, 8, 9}));
}

void TstSpectrumTextFile::shorterGraphGetsEmptyFields()
{
    const QByteArray rows = SpectrumTextFile::dataRows({column("A", 3), column("B", 1), column("C", 2)});
    QCOMPARE(rows, QByteArray("400.00,10.000,10.000,10.000\n"
                              "400.50,11.250,,11.250\n"
                              "401.00,12.500,,\n"));
}

void TstSpectrumTextFile::numbersIgnoreTheLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SpectrumColumn big{"A", {1234.5}, {98765.4321}};
    const QByteArray rows = SpectrumTextFile::dataRows({big});
    const QByteArray csv = SpectrumTextFile::csvFile(ramanHeader(), {big});
    QList<ImportedSpectrum> records;
    double raman = 0;
    const int result = importSpectrumText(csv, true, &records, &raman);
    QLocale::setDefault(previous);
    QCOMPARE(rows, QByteArray("1234.50,98765.432\n"));
    QVERIFY(csv.contains("Raman Wavelength (nm),785.25\n"));
    QCOMPARE(result, int(ImportOk));
    QCOMPARE(raman, 785.25);
    QCOMPARE(records.first().x, QVector<double>{1234.5});
    QCOMPARE(records.first().y, QVector<double>{98765.432});
}

void TstSpectrumTextFile::spcMemo()
{
    QCOMPARE(SpectrumTextFile::spcMemo(ramanHeader()),
             QStringLiteral("Excitation mode,Laser\nExposure (ms),100\nGain,2.5\n"
                            "Capture mode,cyclic 10 shots 500ms rest\nPreheat,OK\n"));
    // The memo names the source label even when a light source is on.
    QVERIFY(SpectrumTextFile::spcMemo(sourceHeader()).startsWith(QStringLiteral("Excitation mode,None\n")));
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
    QCOMPARE(SpectrumTextFile::writeFile(path, "x,A\n1,2\n", true), WriteResult::Written);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("x,A\n1,2\n"));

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
    QCOMPARE(importSpectrumText(txt, false, &records, &raman), int(ImportNoColumns));
}

// Labels show the user's language: a translated "disabled" is no serial
// number and a translated "cyclic" the cyclic mode. The file itself is
// written in English whatever the language, and reads back with its units.
void TstSpectrumTextFile::translatedLabels()
{
    FrenchLabels french;
    QVERIFY(QCoreApplication::installTranslator(&french));
    AcquisitionHeader header = ramanHeader();
    header.serialLabel = QString::fromUtf8("d\xc3\xa9sactiv\xc3\xa9");
    header.modeLabel = QStringLiteral("cyclique");
    const QByteArray csv = SpectrumTextFile::csvFile(header, {column("A", 2)});
    const QString memo = SpectrumTextFile::spcMemo(header);
    QList<ImportedSpectrum> records;
    double raman = 0;
    const int result = importSpectrumText(csv, true, &records, &raman);
    const bool englishWordIsSerial = SpectrumTextFile::hasSerialNumber(QStringLiteral("disabled"));
    QCoreApplication::removeTranslator(&french);

    QVERIFY(!englishWordIsSerial);
    QVERIFY2(csv.startsWith("Excitation mode,Laser\n"), csv.constData());
    QVERIFY2(csv.contains("\nX unit,ramanshift\nRaman Wavelength (nm),785.25\n"), csv.constData());
    QVERIFY2(csv.contains("\nCapture mode,cyclic 10 shots 500ms rest\n"), csv.constData());
    QVERIFY2(memo.contains(QStringLiteral("\nCapture mode,cyclic 10 shots 500ms rest\n")), qPrintable(memo));
    QCOMPARE(result, int(ImportOk));
    QCOMPARE(records.first().xUnit, 3);
    QCOMPARE(raman, 785.25);
}

QTEST_GUILESS_MAIN(TstSpectrumTextFile)
#include "tst_spectrumtextfile.moc"
