/*
 * Checks the pure helpers in FileChoice. These map a file name to the formats it can be opened,
 * saved or exported as, add the chosen filter's suffix to a typed save name, pick which graphs may
 * be saved, place the global reference in a chosen list, and rename the graphs of an opened file.
 * Each *_data slot builds rows that the slot of the same name fetches by column name, so the
 * column names and types of each pair must match. The three format enums are registered as
 * metatypes so QTest can carry them in data columns.
 */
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
    void savableGraphs();
    void withGlobalReference();
    void openedGraphNames_data();
    void openedGraphNames();
};

void TstFileChoice::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OpenFormat>("open");
    QTest::addColumn<SaveFormat>("save");
    QTest::addColumn<ImageFormat>("image");
    // Suffixes match in any letter case. A .csv name opens as CSV with a header, saves as CSV and
    // also exports as a CSV image. A .txt name opens without a header and has no image format.
    QTest::newRow("csv") << "/d/a.csv" << OpenFormat::CsvWithHeader << SaveFormat::Csv << ImageFormat::Csv;
    QTest::newRow("upper-case CSV") << "/d/a.CSV" << OpenFormat::CsvWithHeader << SaveFormat::Csv << ImageFormat::Csv;
    QTest::newRow("txt") << "a.txt" << OpenFormat::TxtWithoutHeader << SaveFormat::Txt << ImageFormat::None;
    QTest::newRow("Spc") << "a.Spc" << OpenFormat::Spc << SaveFormat::Spc << ImageFormat::None;
    // An .xlsx name can only be saved and a .png name can only be an image export, so each lookup
    // is independent and may return None while another does not.
    QTest::newRow("XLSX") << "a.XLSX" << OpenFormat::None << SaveFormat::Xlsx << ImageFormat::None;
    QTest::newRow("PNG") << "a.PNG" << OpenFormat::None << SaveFormat::None << ImageFormat::Png;
    // Text after the last dot that is no known suffix gives None in all three lookups, even though
    // the name contains a dot.
    QTest::newRow("unknown after a dot") << "run 3.v2" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
    QTest::newRow("spc") << "a.spc" << OpenFormat::Spc << SaveFormat::Spc << ImageFormat::None;
    QTest::newRow("xlsx") << "a.xlsx" << OpenFormat::None << SaveFormat::Xlsx << ImageFormat::None;
    QTest::newRow("png") << "a.png" << OpenFormat::None << SaveFormat::None << ImageFormat::Png;
    // The expected results treat a name that merely ends in the letters csv, with no dot, as CSV
    // in all three lookups.
    QTest::newRow("suffix without dot") << "datacsv" << OpenFormat::CsvWithHeader << SaveFormat::Csv
                                        << ImageFormat::Csv;
    QTest::newRow("other") << "a.dat" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
    // An empty name gives None everywhere rather than failing.
    QTest::newRow("empty") << "" << OpenFormat::None << SaveFormat::None << ImageFormat::None;
}

void TstFileChoice::formats()
{
    QFETCH(QString, name);
    QFETCH(OpenFormat, open);
    QFETCH(SaveFormat, save);
    QFETCH(ImageFormat, image);
    // The three lookups are compared separately, so a row pins down each one, for example "a.xlsx"
    // gives Xlsx for saving but None for opening and for images.
    QCOMPARE(FileChoice::openFormat(name), open);
    QCOMPARE(FileChoice::saveFormat(name), save);
    QCOMPARE(FileChoice::imageFormat(name), image);
}

void TstFileChoice::withFilterSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // A name without a suffix takes the one from a single-pattern filter, for example "/d/save_1"
    // with "(*.txt)" gives "/d/save_1.txt". A known suffix the user typed, such as .csv or .xlsx,
    // is kept even when it differs from the filter.
    QTest::newRow("no suffix gets the filter's") << "/d/save_1"
                                                 << "Text spectral file (*.txt)"
                                                 << "/d/save_1.txt";
    QTest::newRow("own suffix kept") << "/d/a.csv"
                                     << "Text spectral file (*.txt)"
                                     << "/d/a.csv";
    QTest::newRow("typed xlsx kept") << "/d/a.xlsx"
                                     << "Comma-separated values (*.csv)"
                                     << "/d/a.xlsx";
    // A dot in a folder name is not taken for a suffix, so "/d.v2/run" still gains ".png".
    QTest::newRow("dot in a folder") << "/d.v2/run"
                                     << "image (*.png)"
                                     << "/d.v2/run.png";
    // A filter with several patterns, an empty filter and an empty name all leave the typed text
    // unchanged.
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

void TstFileChoice::savableGraphs()
{
    // The names and counts pair up by index. "empty", with 0 points, is always dropped and the
    // order of the rest is kept. GlobalReference is dropped only when the third argument is true.
    const QStringList names{"Capture", "empty", "GlobalReference", "Sample"};
    const QList<int> counts{1024, 0, 1024, 3};
    QCOMPARE(FileChoice::savableGraphs(names, counts, true), (QStringList{"Capture", "Sample"}));
    QCOMPARE(FileChoice::savableGraphs(names, counts, false), (QStringList{"Capture", "GlobalReference", "Sample"}));
}

void TstFileChoice::withGlobalReference()
{
    const QStringList chosen{"Capture", "Sample"};
    // With true, GlobalReference is put first. With false, the list is returned as it is. A list
    // that already holds GlobalReference is neither given a second copy nor reordered.
    QCOMPARE(FileChoice::withGlobalReference(chosen, true), (QStringList{"GlobalReference", "Capture", "Sample"}));
    QCOMPARE(FileChoice::withGlobalReference(chosen, false), chosen);
    QCOMPARE(FileChoice::withGlobalReference({"A", "GlobalReference"}, true), (QStringList{"A", "GlobalReference"}));
}

// An opened file's graph is never named like the live capture.
void TstFileChoice::openedGraphNames_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("names");
    // Titles that contain the live capture word, in any case, anywhere in the title, or in its
    // German form, are replaced by the file's complete base name, for example "lamp.v2.csv" gives
    // "lamp.v2". Other titles are kept.
    QTest::newRow("other names kept") << QStringList{"Sample A", "B"} << "/d/run 1.csv" << QStringList{"Sample A", "B"};
    QTest::newRow("capture takes the base name")
        << QStringList{"Capture", "B"} << "/d/run 1.csv" << QStringList{"run 1", "B"};
    QTest::newRow("any letter case, inside a name")
        << QStringList{"my CAPTURE 2"} << "/d/lamp.v2.csv" << QStringList{"lamp.v2"};
    QTest::newRow("German live capture name") << QStringList{"Aufnahme"} << "/d/probe.csv" << QStringList{"probe"};
    // When several titles are replaced and the base name is already used by a kept title, the
    // replacements are numbered from (2): "Capture" and "capture" beside "run" become "run (2)"
    // and "run (3)".
    QTest::newRow("several: numbered") << QStringList{"Capture", "capture", "run"} << "/d/run.csv"
                                       << QStringList{"run (2)", "run (3)", "run"};
    // A base name that itself holds the capture word is shortened, so "capture_01" gives
    // "capt._01" and the new name no longer matches the word. An empty base name gives "file".
    QTest::newRow("base name holding the word")
        << QStringList{"Capture"} << "/d/capture_01.csv" << QStringList{"capt._01"};
    QTest::newRow("no base name") << QStringList{"Capture"} << "/d/.csv" << QStringList{"file"};
    QTest::newRow("SPC file name") << QStringList{"capture.spc"} << "/d/capture.spc" << QStringList{"capt."};
}

void TstFileChoice::openedGraphNames()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, fileName);
    // QTEST compares the result with the "names" column of the current row directly, with no
    // separate QFETCH.
    QTEST(FileChoice::openedGraphNames(titles, fileName), "names");
}

QTEST_GUILESS_MAIN(TstFileChoice)
#include "tst_filechoice.moc"
