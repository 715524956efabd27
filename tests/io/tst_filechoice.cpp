#include "FileChoice.h"

#include <QtTest>

using FileChoice::ImageFormat;
using FileChoice::OpenFormat;
using FileChoice::SaveFormat;

Q_DECLARE_METATYPE(OpenFormat)
Q_DECLARE_METATYPE(SaveFormat)
Q_DECLARE_METATYPE(ImageFormat)

class TstFileChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void withFilterSuffix_data();
    void withFilterSuffix();
    void directoryOf();
    void savableGraphs();
};

void TstFileChoice::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OpenFormat>("open");
    QTest::addColumn<SaveFormat>("save");
    QTest::addColumn<ImageFormat>("image");
    QTest::newRow("csv") << "/d/a.csv" << OpenFormat::CsvWithHeader << SaveFormat::Csv << ImageFormat::Csv;
    QTest::newRow("upper-case CSV") << "/d/a.CSV" << OpenFormat::CsvWithHeader << SaveFormat::Csv << ImageFormat::Csv;
    QTest::newRow("txt") << "a.txt" << OpenFormat::TxtWithoutHeader << SaveFormat::Txt << ImageFormat::None;
    QTest::newRow("Spc") << "a.Spc" << OpenFormat::Spc << SaveFormat::Spc << ImageFormat::None;
    QTest::newRow("XLSX") << "a.XLSX" << OpenFormat::None << SaveFormat::Xlsx << ImageFormat::None;
    QTest::newRow("PNG") << "a.PNG" << OpenFormat::None << SaveFormat::None << ImageFormat::Png;
    QTest::newRow("unknown after a dot") << "run 3.v2" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
    QTest::newRow("spc") << "a.spc" << OpenFormat::Spc << SaveFormat::Spc << ImageFormat::None;
    QTest::newRow("xlsx") << "a.xlsx" << OpenFormat::None << SaveFormat::Xlsx << ImageFormat::None;
    QTest::newRow("png") << "a.png" << OpenFormat::None << SaveFormat::None << ImageFormat::Png;
    QTest::newRow("suffix without dot") << "datacsv" << OpenFormat::CsvWithHeader << SaveFormat::Csv
                                        << ImageFormat::Csv;
    QTest::newRow("other") << "a.dat" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
    QTest::newRow("empty") << "" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
}

void TstFileChoice::formats()
{
    QFETCH(QString, name);
    QFETCH(OpenFormat, open);
    QFETCH(SaveFormat, save);
    QFETCH(ImageFormat, image);
    QCOMPARE(FileChoice::openFormat(name), open);
    QCOMPARE(FileChoice::saveFormat(name), save);
    QCOMPARE(FileChoice::imageFormat(name), image);
}

void TstFileChoice::withFilterSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix gets the filter's") << "/d/save_1"
                                                 << "Text spectral file (*.txt)"
                                                 << "/d/save_1.txt";
    QTest::newRow("own suffix kept") << "/d/a.csv"
                                     << "Text spectral file (*.txt)"
                                     << "/d/a.csv";
    QTest::newRow("typed xlsx kept") << "/d/a.xlsx"
                                     << "Comma-separated values (*.csv)"
                                     << "/d/a.xlsx";
    QTest::newRow("dot in a folder") << "/d.v2/run"
                                     << "image (*.png)"
                                     << "/d.v2/run.png";
    QTest::newRow("several patterns") << "/d/a"
                                      << "All (*.csv *.txt)"
                                      << "/d/a";
    QTest::newRow("no filter") << "/d/a"
                               << ""
                               << "/d/a";
    QTest::newRow("empty name") << ""
                                << "image (*.png)"
                                << "";
}

void TstFileChoice::withFilterSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(FileChoice::withFilterSuffix(typed, filter), expected);
}

void TstFileChoice::directoryOf()
{
    QCOMPARE(FileChoice::directoryOf(QStringLiteral("/home/u/data/a.csv")), QStringLiteral("/home/u/data"));
    QCOMPARE(FileChoice::directoryOf(QStringLiteral("/a.csv")), QString());
    QCOMPARE(FileChoice::directoryOf(QStringLiteral("a.csv")), QString());
}

void TstFileChoice::savableGraphs()
{
    const QStringList names{"Capture", "empty", "GlobalReference", "Sample"};
    const QList<int> counts{1024, 0, 1024, 3};
    QCOMPARE(FileChoice::savableGraphs(names, counts, true), (QStringList{"Capture", "Sample"}));
    QCOMPARE(FileChoice::savableGraphs(names, counts, false), (QStringList{"Capture", "GlobalReference", "Sample"}));
}

QTEST_GUILESS_MAIN(TstFileChoice)
#include "tst_filechoice.moc"
