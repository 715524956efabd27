#include "SpectrumImporter.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{

struct Imported {
    int result = 0;
    QList<ImportedSpectrum> records;
    double raman = -1;
};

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

ImportedSpectrum record(const QString &name, const QVector<double> &y)
{
    ImportedSpectrum r;
    r.name = name;
    r.x = {400, 401, 402};
    r.y = y;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(ImportedSpectrum)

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
    void ramanWavelengthLastLine();
    void valuesAreSinglePrecision();
    void windowsLineEnds();
    void files();
    void pairing_data();
    void pairing();
};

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

void TstSpectrumImporter::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    const Imported got = import(text, true);
    QCOMPARE(got.result, result);
    if (result != ImportOk)
        QVERIFY(got.records.isEmpty());
}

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

void TstSpectrumImporter::separatorAndFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<QVector<double>>>("columns");

    QTest::newRow("empty field inside a row")
        << QByteArray("h\n\nx,A,B\n400.0,,12.5\n401.0,3,13.5\n") << QStringList{"A", "B"} << QVector<double>{400, 401}
        << QVector<QVector<double>>{{3}, {12.5, 13.5}};
    QTest::newRow("writer's empty fields at the end")
        << QByteArray("h\n\nx,A,B,C\n400.00,1.000,2.000,3.000\n401.00,1.500,,\n402.00,1.750,,3.500\n")
        << QStringList{"A", "B", "C"} << QVector<double>{400, 401, 402}
        << QVector<QVector<double>>{{1, 1.5, 1.75}, {2}, {3, 3.5}};
    QTest::newRow("one trailing separator keeps an empty title")
        << QByteArray("h\n\nx,A,\n400,1,\n") << QStringList{"A", ""} << QVector<double>{400}
        << QVector<QVector<double>>{{1}, {}};
    QTest::newRow("short row shortens its columns")
        << QByteArray("h\n\nx,A,B\n400,1,2\n401,3\n402,5,6\n") << QStringList{"A", "B"}
        << QVector<double>{400, 401, 402} << QVector<QVector<double>>{{1, 3, 5}, {2, 6}};
    QTest::newRow("semicolon first, decimal commas") << QByteArray("Gain;1,5\n\nx;A\n400,5;12,25\n") << QStringList{"A"}
                                                     << QVector<double>{400.5} << QVector<QVector<double>>{{12.25}};
    QTest::newRow("comma first") << QByteArray("a,b;c\n\nx,A\n400,7\n") << QStringList{"A"} << QVector<double>{400}
                                 << QVector<QVector<double>>{{7}};
    QTest::newRow("not a number reads 0, empty rows skipped")
        << QByteArray("h\n\nx,\"A\"\nabc,1e3\n\n401,--\n") << QStringList{"\"A\""} << QVector<double>{0, 401}
        << QVector<QVector<double>>{{1000, 0}};
}

void TstSpectrumImporter::separatorAndFields()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, titles);
    QFETCH(QVector<double>, x);
    QFETCH(QVector<QVector<double>>, columns);
    const Imported got = import(text, true);
    QCOMPARE(got.result, int(ImportOk));
    QCOMPARE(names(got.records), titles);
    for (int k = 0; k < titles.size(); ++k) {
        QCOMPARE(got.records[k].x, x);
        QCOMPARE(got.records[k].y, columns[k]);
    }
}

void TstSpectrumImporter::ramanWavelengthLastLine()
{
    QCOMPARE(import("Raman Wavelength (nm),532\nRaman Wavelength (nm),785.5\n\nx,A\n1,2\n", true).raman, 785.5);
    // A line without its value leaves the wavelength read before.
    QCOMPARE(import("Raman Wavelength (nm),532\nRaman Wavelength (nm)\n\nx,A\n1,2\n", true).raman, 532.0);
    QCOMPARE(import("Raman Wavelength (nm),laser\n\nx,A\n1,2\n", true).raman, 0.0);
    // Read even from a file that is refused; never without the header.
    const Imported refused = import("Raman Wavelength (nm),633\nno columns\n", true);
    QCOMPARE(refused.result, int(ImportNoColumns));
    QCOMPARE(refused.raman, 633.0);
    QCOMPARE(import("Raman Wavelength (nm),633\n\nx,A\n1,2\n", false).raman, 0.0);
}

void TstSpectrumImporter::valuesAreSinglePrecision()
{
    const Imported got = import("h\n\nx,A\n532.123,0.1\n", true);
    QCOMPARE(got.records[0].x[0], double(532.123f));
    QCOMPARE(got.records[0].y[0], double(0.1f));
}

void TstSpectrumImporter::windowsLineEnds()
{
    const Imported got = import("X unit,nm\r\nY unit,%T\r\n\r\nx,A,B\r\n400,1,2\r\n", true);
    QCOMPARE(got.result, int(ImportOk));
    QCOMPARE(names(got.records), (QStringList{"A", "B"}));
    QCOMPARE(got.records[0].yUnit, 2);
    QCOMPARE(got.records[1].y, QVector<double>{2});
}

void TstSpectrumImporter::files()
{
    QList<ImportedSpectrum> records;
    double raman = -1;
    QCOMPARE(importSpectrumFile(QString(), true, &records, &raman), int(ImportEmptyPath));
    QCOMPARE(raman, 0.0);
    QTemporaryDir dir;
    QCOMPARE(importSpectrumFile(dir.filePath("missing.csv"), true, &records, &raman), int(ImportEmptyFile));
    QFile empty(dir.filePath("empty.csv"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(importSpectrumFile(empty.fileName(), true, &records, &raman), int(ImportEmptyFile));
    QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
    QCOMPARE(importSpectrumFile(dir.filePath("folder.csv"), true, &records, &raman), int(ImportUnreadable));
    QFile good(dir.filePath("good.csv"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("Raman Wavelength (nm),532\n\nx,A\n1,2\n");
    good.close();
    QCOMPARE(importSpectrumFile(good.fileName(), true, &records, &raman), int(ImportOk));
    QCOMPARE(raman, 532.0);
    QCOMPARE(records.size(), 1);
}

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
    QTest::newRow("orphan Reference_ is a spectrum")
        << QList<ImportedSpectrum>{record("A", a), record("Reference_Z", r)} << QStringList{"A", "Reference_Z"}
        << QList<QVector<double>>{{}, {}};
    QTest::newRow("first common reference counts")
        << QList<ImportedSpectrum>{record("A", a), record("Reference", r), record("GlobalReference", g)}
        << QStringList{"A"} << QList<QVector<double>>{r};
    QTest::newRow("short column cuts x") << QList<ImportedSpectrum>{record("A", {1, 2})} << QStringList{"A"}
                                         << QList<QVector<double>>{{}};
}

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

QTEST_APPLESS_MAIN(TstSpectrumImporter)
#include "tst_spectrumimporter.moc"
