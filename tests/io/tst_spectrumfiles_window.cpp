#include "DeviceSession.h"
#include "DisplayPipeline.h"
#include "FuzzyCompare.h"
#include "IoTestSupport.h"
#include "MainWindow.h"
#include "ModalResponder.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "RequiredInput.h"
#include "SaveFailures.h"
#include "SettingsNames.h"
#include "SpcFile.h"
#include "SpectroTabWidget.h"
#include "SpectrumImporter.h"
#include "SpectrumObjects.h"
#include "XlsxReadBack.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <unistd.h>

namespace
{

// The lines from the column line on: what a save of the same graphs repeats.
QByteArray columnsAndRows(const QByteArray &csv)
{
    return csv.mid(csv.indexOf("\n\nx,") + 2);
}

// The column-th field (0 is x) of each data row, NaN for an empty cell.
QVector<double> fieldValues(const QList<QByteArray> &rows, int column)
{
    QVector<double> values;
    for (const QByteArray &row : rows) {
        const QList<QByteArray> fields = row.split(',');
        if (!row.isEmpty() && fields.size() > column)
            values << (fields[column].isEmpty() ? std::numeric_limits<double>::quiet_NaN() : fields[column].toDouble());
    }
    return values;
}

// The values of the column titled name in a CSV file; empty when there is
// no such column.
QVector<double> csvColumn(const QByteArray &csv, const QByteArray &name)
{
    const QList<QByteArray> lines = columnsAndRows(csv).split('\n');
    const int column = lines.first().split(',').indexOf(name);
    return column < 1 ? QVector<double>() : fieldValues(lines.mid(1), column);
}

// The column-th value column (from 1) of a TXT file, after its two title lines.
QVector<double> txtColumn(const QByteArray &txt, int column)
{
    return fieldValues(txt.split('\n').mid(2), column);
}

// The value of a header line of a CSV file ("Processing" ...).
QByteArray headerValue(const QByteArray &csv, const QByteArray &key)
{
    const int start = csv.indexOf('\n' + key + ',');
    if (start < 0)
        return QByteArray();
    const int from = start + key.size() + 2;
    return csv.mid(from, csv.indexOf('\n', from) - from);
}

// The values of a workbook sheet's column B, NaN for an empty cell.
QVector<double> sheetValues(const QJsonObject &book, const QString &sheet)
{
    const QJsonArray rows = sheetRows(book, sheet);
    QVector<double> values;
    for (int row = 1; row < rows.size(); ++row) {
        const QJsonValue value = rows.at(row).toArray().at(1);
        values << (value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}

// The statements a save of the same graphs repeats, by key: the header lines
// of a CSV file, the memo and log lines of an SPC file.
QMap<QByteArray, QByteArray> statements(const QByteArray &text)
{
    static const QList<QByteArray> keys{"Excitation mode", "Source name",   "Exposure (ms)", "Gain",
                                        "X unit",          "Y unit",        "Processing",    "Capture mode"};
    QMap<QByteArray, QByteArray> stated;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        const int keyEnd = line.indexOf(',');
        if (keyEnd > 0 && keys.contains(line.left(keyEnd)) && !stated.contains(line.left(keyEnd)))
            stated.insert(line.left(keyEnd), line.mid(keyEnd + 1));
    }
    return stated;
}

// The memo field of an SPC file and its log text.
QByteArray spcMemoAndLog(const QByteArray &spc)
{
    QByteArray text = spc.mid(88, 128);
    text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    const quint32 logAt = qFromLittleEndian<quint32>(spc.constData() + 248);
    return logAt > 0 && int(logAt) < spc.size() ? text + '\n' + spc.mid(int(logAt) + 64) : text;
}

// A sheet's row whose column A reads key: its column B; null when none does.
QJsonValue settingsValue(const QJsonObject &book, const QString &key)
{
    for (const QJsonValue &row : sheetRows(book, QStringLiteral("settings"))) {
        if (row.toArray().at(0).toString() == key)
            return row.toArray().at(1);
    }
    return QJsonValue();
}

// The TXT column titles, quotes removed, and the column each is.
QStringList txtTitles(const QByteArray &txt)
{
    QStringList titles;
    for (const QByteArray &title : txt.split('\n').value(1).split(','))
        titles << QString::fromUtf8(title).remove(QLatin1Char('"'));
    return titles;
}

} // namespace

class TstSpectrumFilesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void filesStateTheCaptureSettings();
    void csvRoundTrip_data();
    void csvRoundTrip();
    void csvReferencesPairUp();
    void referenceReopensInEachXUnit_data();
    void referenceReopensInEachXUnit();
    void reopenedGraphSavesOnItsGrid_data();
    void reopenedGraphSavesOnItsGrid();
    void txtWritesTitlesOnly();
    void spcRoundTrip();
    void spcWaveNumberWithLaser();
    void filesStateTheCaptureSource();
    void fileWithoutReferenceOpensWithoutOne();
    void saveRefusals();
    void failedWriteIsNotSaved();
    void openRefusals_data();
    void openRefusals();
    void skippedRowsAreTold();
    void openingDrawsOnce_data();
    void openingDrawsOnce();
    void clearAllDrawsOnce_data();
    void clearAllDrawsOnce();
    void calibrationTabGoesToTheHook();
    void unitsSurviveALanguageChange_data();
    void unitsSurviveALanguageChange();
    void translatedFilesOfEarlierVersions_data();
    void translatedFilesOfEarlierVersions();
    void openedGraphIsNotTheLiveCapture();
    void spcNonFinitePointsAreToldOrRefused_data();
    void spcNonFinitePointsAreToldOrRefused();
    void reflectanceFileReopensAsSaved();
    void referenceOfTheOtherXModeIsNotSaved();
    void outdatedReferenceIsNeitherAppliedNorSaved_data();
    void outdatedReferenceIsNeitherAppliedNorSaved();
    void referenceOfAnotherUnitIsSavedInTheUnitShown();
    void ownReferenceWithGapsOnOtherRows();
    void filesHoldTheValuesShown_data();
    void filesHoldTheValuesShown();
    void processingStatesTheSmoothingWindow_data();
    void processingStatesTheSmoothingWindow();
    void reflectanceReopensWithAndWithoutBoard_data();
    void reflectanceReopensWithAndWithoutBoard();
    void referenceAtTheDarkLeavesPointsOut_data();
    void referenceAtTheDarkLeavesPointsOut();
    void reopenedFilesSaveAgainAsTheyWere_data();
    void reopenedFilesSaveAgainAsTheyWere();
    void saveFailuresSayWhy_data();
    void saveFailuresSayWhy();
    void clearAllKeepsOnlyTheGlobalReference();

private:
    QString popupText() const { return window->popupNotifier->findChild<QLabel *>()->text(); }
    OrlaChart *chart() const { return window->findChild<OrlaChart *>(QStringLiteral("GV")); }
    QRadioButton *radio(const char *name) const { return window->findChild<QRadioButton *>(QLatin1String(name)); }
    SpectroTabWidget *tabs() const { return window->findChild<SpectroTabWidget *>(QStringLiteral("tabWidget")); }
    QStringList spectrumNames() const;
    QStringList graphNames() const;
    const Spectrum::SpectrumBaseObject *spectrum(const char *name) const
    {
        return chart()->spectrumObjects.findSpectrumByName(QLatin1String(name));
    }
    static void expectLanguagesBuilt();
    // A capture on 400 to 403 nm as the session hands it over: the answer to
    // the dark or reference pressed for, else a plain capture, latched by the
    // window's dark and reference state, asked in the chart's pixel mode.
    void capture(const QVector<double> &y) const { captureOn(ramp(4, 400, 1), y); }
    void captureOn(const QVector<double> &x, const QVector<double> &y) const
    {
        DarkReferenceState &state = window->session->darkReference();
        CaptureRequest request;
        request.takenWith = {100, 1};
        request.pixelMode = chart()->xMode == DisplayPipeline::Pixel;
        request.owner = state.darkRequested()        ? CaptureOwner::Dark
                        : state.referenceRequested() ? CaptureOwner::Reference
                                                     : CaptureOwner::UserCapture;
        state.asked(request);
        emit window->session->captureReady(x, y, state.latchCapture(request), request);
    }
    // The live capture saved alone as CSV: its column line and rows.
    QByteArray captureSavedAlone() const
    {
        window->namesToSave = QStringList{QStringLiteral("Capture")};
        const QString path = dir->filePath(QStringLiteral("capture.csv"));
        if (!window->saveCSV(path) || popupText() != QLatin1String("Saved"))
            return QByteArray();
        return columnsAndRows(readAll(path));
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> dir;
};

void TstSpectrumFilesWindow::initTestCase()
{
    QSettings().clear();
    window = std::make_unique<MainWindow>();
}

void TstSpectrumFilesWindow::cleanupTestCase()
{
    window.reset();
}

void TstSpectrumFilesWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    chart()->clearAll();
    chart()->setLaserWavelength(0);
    radio("XNCB")->click();
    radio("YRAWCB")->click();
    tabs()->selectTab(QStringLiteral("Spectrum"));
    window->calibrationFileImport = nullptr;
    window->popupNotifier->setPopupText(QString());
}

QStringList TstSpectrumFilesWindow::graphNames() const
{
    QStringList names;
    for (int i = 0; i < chart()->graphCount(); ++i)
        names << chart()->graph(i)->name();
    return names;
}

QStringList TstSpectrumFilesWindow::spectrumNames() const
{
    QStringList names;
    for (const Spectrum::SpectrumBaseObject *spectrum : chart()->spectrumObjects.spectra)
        names << spectrum->name;
    return names;
}

// A capture keeps the exposure and gain the board took it with: what is set
// afterwards (Save, a script) without capturing is not what it was taken
// with. Each file states the settings of the spectra it holds.
void TstSpectrumFilesWindow::filesStateTheCaptureSettings()
{
    const auto captureAt = [this](float exposureMs, float gain, bool asReference) {
        window->params.integrationTime = exposureMs;
        window->params.gain = gain;
        DarkReferenceState::Latch latch;
        latch.asReference = asReference;
        CaptureRequest request;
        request.takenWith = {exposureMs, gain};
        emit window->session->captureReady(ramp(4, 400, 1), ramp(4, asReference ? 100 : 10, 1), latch, request);
    };
    const auto saved = [this](const QString &name, const QStringList &graphs) {
        window->namesToSave = graphs;
        const QString path = dir->filePath(name);
        return QFileInfo(path).suffix() == QLatin1String("spc")
                   ? (window->saveSPC(path) ? readAll(path).mid(88, 128) : QByteArray())
                   : (window->saveCSV(path) ? readAll(path) : QByteArray());
    };
    window->params.firmwareVersion = 118;
    captureAt(100, 2, false);
    window->params.integrationTime = 150;
    window->params.gain = 4;
    QByteArray csv = saved(QStringLiteral("one.csv"), {QStringLiteral("Capture")});
    QVERIFY2(csv.contains("\nExposure (ms),100\nGain,2\n"), csv.constData());
    const QByteArray memo = saved(QStringLiteral("one.spc"), {QStringLiteral("Capture")});
    QVERIFY2(memo.contains("\nExposure (ms),100\nGain,2\n"), memo.constData());

    // The reference at 100 ms, the sample at 150 ms, and an opened spectrum:
    // no single value is theirs.
    captureAt(100, 2, true);
    captureAt(150, 2, false);
    csv = saved(QStringLiteral("two.csv"), {QStringLiteral("Capture")});
    QVERIFY2(csv.contains("\nExposure (ms),per graph in order: 100; 150\nGain,2\n"), csv.constData());
    QVERIFY2(csv.contains("\n\nx,GlobalReference,Capture\n"), csv.constData());
    chart()->importSpectrum(QStringLiteral("Opened"), ramp(4, 400, 1), ramp(4, 5, 1), 0, 0, {}, {});
    csv = saved(QStringLiteral("three.csv"), {QStringLiteral("Capture"), QStringLiteral("Opened")});
    QVERIFY2(csv.contains("\nExposure (ms),per graph in order: 100; 150; unknown\n"
                          "Gain,per graph in order: 2; 2; unknown\n"),
             csv.constData());
    // The statements do not disturb the importer.
    chart()->clearAll();
    QVERIFY(window->openCSV(dir->filePath(QStringLiteral("three.csv"))));
    QCOMPARE(spectrumNames().size(), 2);
}

void TstSpectrumFilesWindow::csvRoundTrip_data()
{
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<QByteArray>("unitLine");
    QTest::newRow("nm") << 0 << QByteArray("\nX unit,nm\n");
    QTest::newRow("wave number") << 2 << QByteArray("\nX unit,cm\xe2\x81\xbb\xc2\xb9\n");
}

// CSV -> chart -> CSV: the same names, units and values.
void TstSpectrumFilesWindow::csvRoundTrip()
{
    QFETCH(int, xUnit);
    QFETCH(QByteArray, unitLine);
    chart()->importSpectrum(QStringLiteral("Sample A"), ramp(6, 500, 2.5), ramp(6, 100, 7.125), xUnit, 0, {}, {});
    chart()->importSpectrum(QStringLiteral("B"), ramp(6, 500, 2.5), ramp(6, 50, -3.5), xUnit, 0, {}, {});
    const QString first = dir->filePath(QStringLiteral("first.csv"));
    window->namesToSave = QStringList{QStringLiteral("B"), QStringLiteral("Sample A")};
    QVERIFY(window->saveCSV(first));
    QCOMPARE(popupText(), QStringLiteral("Saved"));
    const QByteArray written = readAll(first);
    // No device: the header begins with the excitation line.
    QVERIFY2(written.startsWith("Excitation mode,"), written.constData());
    QVERIFY2(written.contains(unitLine + "Y unit,Absolute (a.u.)\n"), written.constData());
    QVERIFY2(written.contains("\n\nx,Sample A,B\n500.00,100.000,50.000\n"), written.constData());

    chart()->clearAll();
    QVERIFY(window->openCSV(first));
    QCOMPARE(spectrumNames(), (QStringList{"Sample A", "B"}));
    QCOMPARE(chart()->xMode, xUnit);
    const QString second = dir->filePath(QStringLiteral("second.csv"));
    QVERIFY(window->saveCSV(second));
    QCOMPARE(columnsAndRows(readAll(second)), columnsAndRows(written));
    QVERIFY(readAll(second).contains(unitLine));
}

// The global reference serves every column without its own; neither is drawn.
void TstSpectrumFilesWindow::csvReferencesPairUp()
{
    const QString path = dir->filePath(QStringLiteral("pairs.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%T\nRaman Wavelength (nm),785\n\n"
                             "x,GlobalReference,A,B,Reference_B\n400,10,5,2,4\n401,20,5,3,6\n"));
    QVERIFY(window->openCSV(path));
    QCOMPARE(spectrumNames(), (QStringList{"A", "B"}));
    QCOMPARE(chart()->yMode, 2);
    QCOMPARE(chart()->getLaserWavelength(), 785.0f);
    const auto referenceOf = [this](const char *name) {
        const auto *spectrum =
            static_cast<const Spectrum::SpectrumObject *>(chart()->spectrumObjects.findSpectrumByName(name));
        return spectrum && spectrum->reference ? spectrum->reference->sourceY : QVector<double>();
    };
    QCOMPARE(referenceOf("A"), (QVector<double>{10, 20}));
    QCOMPARE(referenceOf("B"), (QVector<double>{4, 6}));
}

void TstSpectrumFilesWindow::referenceReopensInEachXUnit_data()
{
    QTest::addColumn<QString>("unitButton");
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<QVector<double>>("transmittance"); // in the file's row order: x ascending
    const QVector<double> byWavelength{10, 25, 50, 80, 125};
    QTest::newRow("nm") << "XNCB" << 0 << byWavelength;
    QTest::newRow("wave number") << "XCCB" << 2 << QVector<double>{125, 80, 50, 25, 10};
    QTest::newRow("Raman shift") << "XRCB" << 3 << byWavelength;
}

// A spectrum saved with its reference in any x unit reopens with both on
// the same x, and its %T is y / reference of the captured values.
void TstSpectrumFilesWindow::referenceReopensInEachXUnit()
{
    QFETCH(QString, unitButton);
    QFETCH(int, xUnit);
    QFETCH(QVector<double>, transmittance);
    chart()->setLaserWavelength(532);
    chart()->importSpectrum(QStringLiteral("S"), ramp(5, 500, 10), {10, 20, 30, 40, 50}, 0, 0, ramp(5, 500, 10),
                            {100, 80, 60, 50, 40});
    radio(qPrintable(unitButton))->click();
    radio("YTRACB")->click();
    window->namesToSave = QStringList{QStringLiteral("S"), QStringLiteral("Reference_S")};
    const QString first = dir->filePath(QStringLiteral("first.csv"));
    QVERIFY(window->saveCSV(first));

    chart()->clearAll();
    radio("XNCB")->click();
    radio("YRAWCB")->click();
    QVERIFY(window->openCSV(first));
    QCOMPARE(chart()->xMode, xUnit);
    QCOMPARE(chart()->yMode, 2);
    const auto *reopened = static_cast<const Spectrum::SpectrumObject *>(spectrum("S"));
    QVERIFY(reopened && reopened->reference);
    QCOMPARE(reopened->reference->xUnit, reopened->xUnit);
    const QString sameX = fuzzyMismatch(reopened->reference->displayX, reopened->displayX);
    QVERIFY2(sameX.isEmpty(), qPrintable(sameX));
    const QString percent = fuzzyMismatch(reopened->displayY, transmittance);
    QVERIFY2(percent.isEmpty(), qPrintable(percent));

    const QString second = dir->filePath(QStringLiteral("second.csv"));
    QVERIFY(window->saveCSV(second));
    QCOMPARE(columnsAndRows(readAll(second)), columnsAndRows(readAll(first)));
}

void TstSpectrumFilesWindow::reopenedGraphSavesOnItsGrid_data()
{
    QTest::addColumn<QString>("unitButton");
    QTest::newRow("nm") << "XNCB";
    QTest::newRow("wave number") << "XCCB";
    QTest::newRow("Raman shift") << "XRCB";
}

// A graph on a capture's grid (from its polynomial, no round numbers) saved,
// reopened beside it and saved again: the reopened graph is on the same
// rows, end rows included, with the values first written, and alone it
// saves as the first save did. Counts above 2^14 with three decimals too.
void TstSpectrumFilesWindow::reopenedGraphSavesOnItsGrid()
{
    QFETCH(QString, unitButton);
    chart()->setLaserWavelength(785);
    QVector<double> counts;
    for (int p = 0; p < 64; ++p)
        counts << 1000 + (p * 7919 % 611) * 53.125 + 0.001 * (p % 7);
    chart()->addSpectrum(QStringLiteral("Live"), ramp(64, 340.0712, 0.49998), counts);
    radio(qPrintable(unitButton))->click();
    window->namesToSave = QStringList{QStringLiteral("Live")};
    const QString first = dir->filePath(QStringLiteral("first.csv"));
    QVERIFY(window->saveCSV(first));

    QVERIFY(window->openCSV(first));
    QCOMPARE(spectrumNames().size(), 2);
    window->namesToSave = spectrumNames();
    const QString both = dir->filePath(QStringLiteral("both.csv"));
    QVERIFY(window->saveCSV(both));
    const QByteArray written = readAll(both);
    QVERIFY2(!written.contains("Resampled"), written.constData());
    const QList<QByteArray> firstRows = columnsAndRows(readAll(first)).split('\n');
    const QList<QByteArray> bothRows = columnsAndRows(written).split('\n');
    QCOMPARE(bothRows.size(), firstRows.size());
    for (int i = 1; i < bothRows.size() - 1; ++i) {
        const QList<QByteArray> fields = bothRows[i].split(',');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0] + ',' + fields[1], firstRows[i]);
        QCOMPARE(fields[2], fields[1]);
    }

    chart()->clearAll();
    QVERIFY(window->openCSV(first));
    window->namesToSave = spectrumNames();
    const QString alone = dir->filePath(QStringLiteral("alone.csv"));
    QVERIFY(window->saveCSV(alone));
    QCOMPARE(columnsAndRows(readAll(alone)), columnsAndRows(readAll(first)));
}

void TstSpectrumFilesWindow::txtWritesTitlesOnly()
{
    chart()->addSpectrum(QStringLiteral("A"), ramp(3, 400, 1), ramp(3, 1, 1));
    window->namesToSave = QStringList{QStringLiteral("A")};
    const QString path = dir->filePath(QStringLiteral("run.txt"));
    QVERIFY(window->saveTXT(path));
    QCOMPARE(readAll(path), QByteArray("\"run.txt - RawData\"\n\"Wavelength nm\",\"A Absolute (a.u.)\"\n"
                                       "400.00,1.000\n401.00,2.000\n402.00,3.000\n"));
    // No column line: the importer refuses it, and says how to read the data back.
    QVERIFY(!window->openTXT(path));
    QCOMPARE(popupText(),
             QStringLiteral("TXT files written by this program are not read back: open the CSV file instead."));
    // With the serial block first, too; a TXT of another program keeps the general message.
    QVERIFY(writeBytes(path, "SerialNumber ,KX0042\n\n\"run.txt - RawData\"\n\"Wavelength nm\",\"Abs.\"\n400,1\n"));
    QVERIFY(!window->openTXT(path));
    QCOMPARE(popupText(),
             QStringLiteral("TXT files written by this program are not read back: open the CSV file instead."));
    QVERIFY(writeBytes(path, "400 1\n401 2\n"));
    QVERIFY(!window->openTXT(path));
    QVERIFY2(popupText().startsWith(QStringLiteral("An error occured while opening the file\nNo column line")),
             qPrintable(popupText()));
}

// SPC -> chart -> SPC: the file's name, nm, the same points.
void TstSpectrumFilesWindow::spcRoundTrip()
{
    chart()->addSpectrum(QStringLiteral("A"), ramp(1024, 400, 0.25), ramp(1024, 3, 0.5));
    window->namesToSave = QStringList{QStringLiteral("A")};
    const QString first = dir->filePath(QStringLiteral("first.spc"));
    QVERIFY(window->saveSPC(first));
    QCOMPARE(popupText(), QStringLiteral("Saved"));
    const QByteArray written = readAll(first);
    QCOMPARE(written.size(), 8800);
    QCOMPARE(written.mid(28, 2), QByteArray::fromHex("0300"));
    QVERIFY(written.mid(88, 128).startsWith("Excitation mode,"));

    chart()->clearAll();
    QVERIFY(window->openSPC(first));
    QCOMPARE(spectrumNames(), QStringList{"first.spc"});
    const Spectrum::SpectrumBaseObject *opened = chart()->spectrumObjects.spectra.first();
    QCOMPARE(opened->xUnit, 0);
    QCOMPARE(opened->sourceX, ramp(1024, 400, 0.25));
    QCOMPARE(opened->sourceY, ramp(1024, 3, 0.5));

    window->namesToSave = QStringList{QStringLiteral("first.spc")};
    const QString second = dir->filePath(QStringLiteral("second.spc"));
    QVERIFY(window->saveSPC(second));
    QByteArray again = readAll(second);
    QCOMPARE(again.size(), written.size());
    again.replace(32, 4, written.mid(32, 4)); // the time of writing
    QCOMPARE(again, written);
}

// A %T spectrum saved as SPC holds no reference: reopened, it has none, its
// values stay the file's, and nothing is made up to save with it again.
void TstSpectrumFilesWindow::fileWithoutReferenceOpensWithoutOne()
{
    chart()->importSpectrum(QStringLiteral("T"), ramp(4, 400, 1), {50, 40, 30, 20}, 0, 2, {}, {});
    window->namesToSave = QStringList{QStringLiteral("T")};
    const QString spc = dir->filePath(QStringLiteral("t.spc"));
    QVERIFY(window->saveSPC(spc));
    chart()->clearAll();

    QVERIFY(window->openSPC(spc));
    QStringList objects;
    for (const Spectrum::SpectrumBaseObject *object : chart()->spectrumObjects.objects)
        objects << object->name;
    QVERIFY2(!objects.join(QLatin1Char(',')).contains(QStringLiteral("Reference_")),
             qPrintable(objects.join(QLatin1Char(','))));
    QCOMPARE(spectrumNames(), QStringList{"t.spc"});
    QVERIFY(radio("YTRACB")->isChecked());
    QCOMPARE(spectrum("t.spc")->displayY, (QVector<double>{50, 40, 30, 20}));

    // Its counts are not known: it is not drawn in Absolute.
    radio("YRAWCB")->click();
    QVERIFY(!spectrum("t.spc")->displayable);
    radio("YTRACB")->click();
    QVERIFY(spectrum("t.spc")->displayable);
    QCOMPARE(spectrum("t.spc")->displayY, (QVector<double>{50, 40, 30, 20}));

    // Saved with every graph of the chart that holds points: its own column, no other.
    QStringList everyGraph;
    for (int i = 0; i < chart()->graphCount(); ++i) {
        if (chart()->graph(i)->dataCount() > 0)
            everyGraph << chart()->graph(i)->name();
    }
    window->namesToSave = everyGraph;
    const QString csv = dir->filePath(QStringLiteral("again.csv"));
    QVERIFY(window->saveCSV(csv));
    QVERIFY2(columnsAndRows(readAll(csv)).startsWith("x,t.spc\n400.00,50.000\n"), readAll(csv).constData());
}

// Wave numbers saved while a laser wavelength is set are wave numbers: the
// file says so, and reopens on the same x, not mirrored as a Raman shift.
void TstSpectrumFilesWindow::spcWaveNumberWithLaser()
{
    chart()->importSpectrum(QStringLiteral("A"), ramp(4, 1000, 10), ramp(4, 1, 1), 2, 0, {}, {});
    chart()->setLaserWavelength(532);
    QVERIFY(radio("XCCB")->isChecked());
    window->namesToSave = QStringList{QStringLiteral("A")};
    const QString path = dir->filePath(QStringLiteral("a.spc"));
    QVERIFY(window->saveSPC(path));
    QCOMPARE(quint8(readAll(path).at(28)), quint8(1));

    chart()->clearAll();
    QVERIFY(window->openSPC(path));
    QVERIFY(radio("XCCB")->isChecked());
    const Spectrum::SpectrumBaseObject *reopened = spectrum("a.spc");
    QVERIFY(reopened);
    QCOMPARE(reopened->xUnit, 2);
    const QString sameX = fuzzyMismatch(reopened->displayX, ramp(4, 1000, 10));
    QVERIFY2(sameX.isEmpty(), qPrintable(sameX));
    QCOMPARE(reopened->displayY, ramp(4, 1, 1));
}

// A capture is saved with the source and series of its request, whatever
// the panel shows when the file is saved: a lamp-lit mean of a stopped
// series stays so after the source went back to None and the cyclic switch
// off; an unlit single shot stays so after the laser and a series were chosen.
void TstSpectrumFilesWindow::filesStateTheCaptureSource()
{
    const auto capture = [this](const CaptureRequest &request) {
        emit window->session->captureReady(ramp(4, 400, 1), ramp(4, 10, 1), DarkReferenceState::Latch{}, request);
    };
    // The switch first: the panel's labels follow it as it changes.
    const auto panelShows = [this](const QString &source, bool cyclic) {
        window->findChild<QAbstractButton *>(QStringLiteral("CCCB"))->setChecked(cyclic);
        window->findChild<QLabel *>(QStringLiteral("LB_SOURCE"))->setText(source);
        window->findChild<QLabel *>(QStringLiteral("LB_MODE"))->setText(cyclic ? "cyclic" : "single shot");
        window->findChild<QLabel *>(QStringLiteral("LB_CYCLES"))->setText(cyclic ? "7" : "disabled");
        window->findChild<QLabel *>(QStringLiteral("LB_REST"))->setText(cyclic ? "900" : "disabled");
    };
    const auto saved = [this](const QString &name) {
        window->namesToSave = QStringList{QStringLiteral("Capture")};
        const QString path = dir->filePath(name);
        if (name.endsWith(QLatin1String(".spc")))
            return window->saveSPC(path) ? readAll(path).mid(88, 128) : QByteArray();
        return window->saveCSV(path) ? readAll(path) : QByteArray();
    };

    capture(cyclicRequest(4, 250, 2, 0, QStringLiteral("Lamp")));
    panelShows(QStringLiteral("None"), false);
    const QByteArray series("\nCapture mode,cyclic 4 shots 250ms rest, stopped after 2 shots\n");
    QByteArray csv = saved(QStringLiteral("lamp.csv"));
    QVERIFY2(csv.startsWith("Excitation mode,Lamp\nExposure (ms),100\n"), csv.constData());
    QVERIFY2(csv.contains(series), csv.constData());
    QByteArray memo = saved(QStringLiteral("lamp.spc"));
    QVERIFY2(memo.startsWith("Excitation mode,Lamp\n"), memo.constData());
    QVERIFY2(memo.contains(series), memo.constData());

    capture(captureRequest(-1, QString()));
    panelShows(QStringLiteral("Laser 785"), true);
    csv = saved(QStringLiteral("unlit.csv"));
    QVERIFY2(csv.startsWith("Excitation mode,None\n"), csv.constData());
    QVERIFY2(csv.contains("\nCapture mode,single shot\n"), csv.constData());
    memo = saved(QStringLiteral("unlit.spc"));
    QVERIFY2(memo.startsWith("Excitation mode,None\n"), memo.constData());
    QVERIFY2(memo.contains("\nCapture mode,single shot\n"), memo.constData());
    panelShows(QStringLiteral("None"), false);
}

void TstSpectrumFilesWindow::saveRefusals()
{
    chart()->addSpectrum(QStringLiteral("A"), ramp(3, 400, 1), ramp(3, 1, 1));
    const QString path = dir->filePath(QStringLiteral("kept.spc"));
    QVERIFY(writeBytes(path, "previous content"));

    window->namesToSave = QStringList{QStringLiteral("A")};
    QVERIFY(!window->saveCSV(QString()));
    QCOMPARE(popupText(), QStringLiteral("No filename. Please try again"));
    window->namesToSave = QStringList{QStringLiteral("nothing of that name")};
    QVERIFY(!window->saveCSV(path));
    QCOMPARE(popupText(), QStringLiteral("No filename. Please try again"));
    QVERIFY(!window->saveSPC(path));
    // An empty graph is refused before the file is opened: nothing is lost.
    chart()->addSpectrum(QStringLiteral("empty"), {}, {});
    window->namesToSave = QStringList{QStringLiteral("empty")};
    QVERIFY(!window->saveSPC(path));
    QCOMPARE(popupText(), QStringLiteral("Empty spectrum"));
    QCOMPARE(readAll(path), QByteArray("previous content"));

    window->namesToSave = QStringList{QStringLiteral("A")};
    QVERIFY(!window->saveCSV(dir->filePath(QStringLiteral("no/such/folder/a.csv"))));
    QCOMPARE(popupText(), QStringLiteral("An error occured while opening file. Please try again\n"
                                         "The folder %1/no/such/folder does not exist.")
                              .arg(QDir(dir->path()).absolutePath()));
    // The explicit list leaves namesToSave alone.
    QVERIFY(window->saveSpectrumText(dir->filePath(QStringLiteral("b.csv")), {QStringLiteral("A")}, false));
    window->namesToSave.clear();
    QVERIFY(window->saveSpectrumSpc(dir->filePath(QStringLiteral("b.spc")), {QStringLiteral("A")}));
    QVERIFY(window->namesToSave.isEmpty());
}

void TstSpectrumFilesWindow::failedWriteIsNotSaved()
{
    VN_REQUIRE_INPUT(QFileInfo::exists(QStringLiteral("/dev/full")), "no /dev/full on this system");
    chart()->addSpectrum(QStringLiteral("A"), ramp(2048, 400, 0.1), ramp(2048, 1, 1));
    window->namesToSave = QStringList{QStringLiteral("A")};
    // A device is not replaced by a file; a disk that fills up half way is
    // in tst_filereplacement.
    const QString notAFile = QStringLiteral("An error occured while opening file. Please try again\n"
                                            "/dev/full is not a regular file.");
    QVERIFY(!window->saveCSV(QStringLiteral("/dev/full")));
    QCOMPARE(popupText(), notAFile);
    QVERIFY(!window->saveSPC(QStringLiteral("/dev/full")));
    QCOMPARE(popupText(), notAFile);
    QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists() && !QFileInfo(QStringLiteral("/dev/full")).isFile());
}

void TstSpectrumFilesWindow::openRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray oldFormat(600, '\0');
    oldFormat[1] = 0x4D;
    QByteArray bigEndian(600, '\0');
    bigEndian[1] = 0x4C;
    QByteArray truncated(600, '\0');
    truncated[1] = 0x4B;
    qToLittleEndian<quint32>(1000, truncated.data() + 4);
    QTest::newRow("empty csv") << "a.csv" << QByteArray() << "This file is empty or invalid";
    // What was looked for is said, so that the file can be mended.
    const QString noColumnLine = "An error occured while opening the file\nNo column line was found: a title line, "
                                 "an empty line, then the column line \"x,\" followed by the column names.";
    QTest::newRow("csv without columns") << "a.csv" << QByteArray("400,1\n") << noColumnLine;
    QTest::newRow("column line first") << "a.csv" << QByteArray("x,A\n400,1\n401,2\n") << noColumnLine;
    QTest::newRow("old spc") << "a.spc" << oldFormat
                             << "Old SPC format (version byte 0x4D) is not supported: nothing imported.";
    QTest::newRow("unknown spc version") << "a.spc" << bigEndian << "Unable to interpret file type data. Nothing done.";
    QTest::newRow("short spc") << "a.spc" << truncated
                               << "The file announces 1000 points but holds only 600 bytes of the 4544 they need: "
                                  "nothing imported.";
    QTest::newRow("missing spc") << "" << QByteArray() << "An error occured while opening file. Please try again";
    QTest::newRow("csv too wide") << "wide.csv"
                                  << "\nx" + QByteArray(",C").repeated(4097) + "\n400\n"
                                  << "The file has 4097 columns; at most 4096 can be opened.";
}

void TstSpectrumFilesWindow::openRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    chart()->addSpectrum(QStringLiteral("kept"), ramp(3, 400, 1), ramp(3, 1, 1));
    const QString path = dir->filePath(name.isEmpty() ? QStringLiteral("missing.spc") : name);
    if (!name.isEmpty())
        QVERIFY(writeBytes(path, bytes));
    const bool opened = path.endsWith(QLatin1String(".spc")) ? window->openSPC(path) : window->openCSV(path);
    QVERIFY(!opened);
    QCOMPARE(popupText(), message);
    QCOMPARE(spectrumNames(), QStringList{"kept"});
}

// Each value is drawn at its own x, an empty cell between values as a gap;
// what could not be read is counted in the popup.
void TstSpectrumFilesWindow::skippedRowsAreTold()
{
    const QString path = dir->filePath(QStringLiteral("gaps.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\n\nx,A\n400,10\n401,\n402,30\nabc,5\n403,nan\n404,40\n"));
    QVERIFY(window->openCSV(path));
    const auto *spectrum = chart()->spectrumObjects.findSpectrumByName(QStringLiteral("A"));
    QVERIFY(spectrum);
    QCOMPARE(spectrum->sourceX, (QVector<double>{400, 401, 402, 404}));
    FUZZY_COMPARE_ARRAYS(spectrum->sourceY, (QVector<double>{10, std::numeric_limits<double>::quiet_NaN(), 30, 40}));
    QCOMPARE(popupText(), QStringLiteral("Rows skipped because their x is not a number: 1\n"
                                         "Values skipped because they are not numbers: 1"));
}

void TstSpectrumFilesWindow::openingDrawsOnce_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("one graph in the chart's units") << "one.csv" << QByteArray("X unit,nm\n\nx,A\n400,1\n401,2\n");
    QTest::newRow("graphs with references, other units")
        << "pairs.csv"
        << QByteArray("X unit,cm-1\nY unit,%T\n\nx,GlobalReference,A,B,Reference_B\n400,10,5,2,4\n401,20,5,3,6\n");
    QTest::newRow("SPC") << "one.spc" << QByteArray();
}

// However many graphs a file holds and whatever units it switches to, the
// chart is drawn once, with all of them in place.
void TstSpectrumFilesWindow::openingDrawsOnce()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = dir->filePath(fileName);
    if (content.isEmpty()) {
        chart()->addSpectrum(QStringLiteral("S"), ramp(8, 500, 1), ramp(8, 10, 1));
        window->namesToSave = QStringList{QStringLiteral("S")};
        QVERIFY(window->saveSPC(path));
        chart()->clearAll();
    } else {
        QVERIFY(writeBytes(path, content));
    }
    radio("XNCB")->click();
    int replots = 0;
    int graphsDrawn = 0;
    const QMetaObject::Connection counting = connect(chart(), &QCustomPlot::afterReplot, this, [&] {
        ++replots;
        graphsDrawn = chart()->spectrumObjects.spectra.size();
    });
    window->openFile(path);
    disconnect(counting);
    QVERIFY(!spectrumNames().isEmpty());
    QCOMPARE(replots, 1);
    QCOMPARE(graphsDrawn, spectrumNames().size());
}

void TstSpectrumFilesWindow::clearAllDrawsOnce_data()
{
    QTest::addColumn<bool>("referencesToo");
    QTest::addColumn<QStringList>("referencesLeft");
    // The spectra's own references go with them.
    QTest::newRow("spectra only") << false << QStringList{"GlobalReference"};
    // The global reference's place stays, empty.
    QTest::newRow("references too") << true << QStringList{"GlobalReference"};
}

// CLEAR ALL draws the chart once, with nothing of what it cleared: each
// graph removed, the units going back to intensities and the tab's own
// refresh would each draw what remains.
void TstSpectrumFilesWindow::clearAllDrawsOnce()
{
    QFETCH(bool, referencesToo);
    QFETCH(QStringList, referencesLeft);
    const QString path = dir->filePath(QStringLiteral("pairs.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%T\n\nx,GlobalReference,A,B,Reference_B\n"
                             "400,10,5,2,4\n401,20,5,3,6\n"));
    window->openFile(path);
    QCOMPARE(spectrumNames(), (QStringList{"A", "B"}));
    QVERIFY(radio("YTRACB")->isChecked());

    // Counted from the answer on: while the question is shown, the chart
    // may be drawn for what it showed before.
    bool answered = false;
    ModalResponder user;
    user.then([referencesToo, &answered](QWidget *question) {
        auto *box = qobject_cast<QMessageBox *>(question);
        QVERIFY(box);
        answered = true;
        box->button(referencesToo ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    int replots = 0;
    QStringList graphsDrawn;
    const QMetaObject::Connection counting = connect(chart(), &QCustomPlot::afterReplot, this, [&] {
        if (!answered)
            return;
        ++replots;
        graphsDrawn.clear();
        for (const Spectrum::SpectrumBaseObject *object : chart()->spectrumObjects.objects)
            graphsDrawn << object->name;
    });
    window->findChild<QAbstractButton *>(QStringLiteral("CABT"))->click();
    disconnect(counting);
    QCOMPARE(user.pending(), 0);
    QCOMPARE(replots, 1);
    QCOMPARE(graphsDrawn, referencesLeft);
}

void TstSpectrumFilesWindow::calibrationTabGoesToTheHook()
{
    const QString path = dir->filePath(QStringLiteral("lamp.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\n\nx,Lamp,Other\n400,1,5\n401,2,6\n"));
    QList<ImportedSpectrum> received;
    window->calibrationFileImport = [&received](const ImportedSpectrum &first) { received << first; };
    tabs()->showTab(QStringLiteral("Calibration"));
    tabs()->selectTab(QStringLiteral("Calibration"));
    QCOMPARE(tabs()->currentTabName(), QStringLiteral("Calibration"));
    QVERIFY(window->openCSV(path));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].name, QStringLiteral("Lamp"));
    QCOMPARE(received[0].y, (QVector<double>{1, 2}));
    QVERIFY(spectrumNames().isEmpty());

    // Any other tab: the chart.
    tabs()->selectTab(QStringLiteral("Spectrum"));
    QVERIFY(window->openCSV(path));
    QCOMPARE(received.size(), 1);
    QCOMPARE(spectrumNames(), (QStringList{"Lamp", "Other"}));
    tabs()->hideTab(QStringLiteral("Calibration"));
}

void TstSpectrumFilesWindow::expectLanguagesBuilt()
{
    const QDir languages(QCoreApplication::applicationDirPath() + QStringLiteral("/languages"));
    for (const char *file : {"kestra_fr.qm", "kestra_de.qm"})
        QVERIFY2(languages.exists(QLatin1String(file)), file);
}

void TstSpectrumFilesWindow::unitsSurviveALanguageChange_data()
{
    QTest::addColumn<QString>("savedIn");
    QTest::addColumn<QString>("openedIn");
    for (const char *saved : {"en", "fr", "de"}) {
        for (const char *opened : {"en", "fr", "de"})
            QTest::addRow("saved in %s, opened in %s", saved, opened) << saved << opened;
    }
}

// A %T file saved in one language opens with its units in any other: 50 %
// stays 50 %, never an intensity.
void TstSpectrumFilesWindow::unitsSurviveALanguageChange()
{
    QFETCH(QString, savedIn);
    QFETCH(QString, openedIn);
    expectLanguagesBuilt();
    window->loadLanguage(savedIn);
    chart()->setLaserWavelength(785.25f);
    chart()->importSpectrum(QStringLiteral("S"), ramp(3, 400, 1), QVector<double>(3, 50.0), 3, 2, {}, {});
    window->namesToSave = QStringList{QStringLiteral("S")};
    const QString path = dir->filePath(QStringLiteral("t.csv"));
    const bool saved = window->saveCSV(path);

    chart()->clearAll();
    chart()->setLaserWavelength(0);
    radio("XNCB")->click();
    radio("YRAWCB")->click();
    window->loadLanguage(openedIn);
    const bool opened = window->openCSV(path);
    window->loadLanguage(QStringLiteral("en"));

    QVERIFY(saved);
    QVERIFY(opened);
    QCOMPARE(chart()->yMode, 2);
    QCOMPARE(chart()->xMode, 3);
    QCOMPARE(chart()->getLaserWavelength(), 785.25f);
    QVERIFY(spectrum("S"));
    QCOMPARE(spectrum("S")->displayY, QVector<double>(3, 50.0));
}

void TstSpectrumFilesWindow::translatedFilesOfEarlierVersions_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("openedIn");
    // The keys as the French and German versions wrote them.
    const QByteArray french("Mode d'excitation,Halog\xc3\xa8ne\nExposition (ms),100\nGain,1\n"
                            "Unit\xc3\xa9 X,ramanshift\nLongueur d'onde Raman (nm),785.25\nUnit\xc3\xa9 Y,%T\n"
                            "Dynamique,12bit\nMode de capture,capture unique\n");
    const QByteArray german("Anregungsart,Halogen\nBelichtung (ms),100\nVerst\xc3\xa4rkung,1\n"
                            "X-Einheit,ramanshift\nRaman-Wellenl\xc3\xa4nge (nm),785.25\nY-Einheit,%T\n"
                            "Dynamik,12bit\nAufnahmemodus,Einzelaufnahme\n");
    const QByteArray english("Excitation mode,Halogen\nExposure (ms),100\nGain,1\nX unit,ramanshift\n"
                             "Raman Wavelength (nm),785.25\nY unit,%T\nDynamics,12bit\nCapture mode,single shot\n");
    for (const char *language : {"en", "fr", "de"}) {
        QTest::addRow("French file, opened in %s", language) << french << language;
        QTest::addRow("German file, opened in %s", language) << german << language;
        QTest::addRow("English file, opened in %s", language) << english << language;
    }
}

void TstSpectrumFilesWindow::translatedFilesOfEarlierVersions()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, openedIn);
    expectLanguagesBuilt();
    const QString path = dir->filePath(QStringLiteral("earlier.csv"));
    QVERIFY(writeBytes(path, header + "\nx,S\n400.00,50.000\n401.00,50.000\n"));
    window->loadLanguage(openedIn);
    const bool opened = window->openCSV(path);
    window->loadLanguage(QStringLiteral("en"));
    QVERIFY(opened);
    QCOMPARE(chart()->yMode, 2);
    QCOMPARE(chart()->xMode, 3);
    QCOMPARE(chart()->getLaserWavelength(), 785.25f);
    QVERIFY(spectrum("S"));
    QCOMPARE(spectrum("S")->displayY, QVector<double>(2, 50.0));
}

// The legend and the save list tell an opened file from the live capture.
void TstSpectrumFilesWindow::openedGraphIsNotTheLiveCapture()
{
    chart()->addSpectrum(QStringLiteral("Capture"), ramp(3, 400, 1), ramp(3, 1, 1));
    window->namesToSave = QStringList{QStringLiteral("Capture")};
    const QString csv = dir->filePath(QStringLiteral("morning run.csv"));
    const QString spc = dir->filePath(QStringLiteral("capture 2.spc"));
    QVERIFY(window->saveCSV(csv));
    QVERIFY(window->saveSPC(spc));
    QVERIFY(window->openCSV(csv));
    QVERIFY(window->openSPC(spc));
    QCOMPARE(spectrumNames(), (QStringList{"Capture", "morning run", "capt. 2"}));
    QCOMPARE(spectrum("morning run")->sourceY, ramp(3, 1, 1));
    // Nor is it drawn in the live capture's colour.
    const QColor live = spectrum("Capture")->graph->pen().color();
    for (const char *opened : {"morning run", "capt. 2"})
        QVERIFY2(spectrum(opened)->graph->pen().color() != live, opened);
}

void TstSpectrumFilesWindow::spcNonFinitePointsAreToldOrRefused_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("kept");
    QTest::addColumn<QString>("message");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("some skipped") << QVector<double>{1, nan, 3, -inf} << QVector<double>{1, 3}
                                  << "Points skipped because they are not finite numbers: 2";
    QTest::newRow("none left: refused") << QVector<double>{nan, inf} << QVector<double>{}
                                        << "The file holds no point with finite numbers: nothing imported.";
}

void TstSpectrumFilesWindow::spcNonFinitePointsAreToldOrRefused()
{
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, kept);
    QFETCH(QString, message);
    const QString path = dir->filePath(QStringLiteral("gaps.spc"));
    QVERIFY(writeBytes(path, spcSpectrumFile(ramp(y.size(), 400, 1), y, 3, 0, QDateTime::currentDateTimeUtc(), {})));
    QCOMPARE(window->openSPC(path), !kept.isEmpty());
    QCOMPARE(popupText(), message);
    if (!kept.isEmpty())
        QCOMPARE(chart()->spectrumObjects.spectra.first()->sourceY, kept);
    else
        QVERIFY(spectrumNames().isEmpty());
}

// %R is counts / reference x material x 100: saved and reopened, the
// material is divided out once and the values read as they were saved.
void TstSpectrumFilesWindow::reflectanceFileReopensAsSaved()
{
    const QVector<double> x{400, 500, 600, 700};
    chart()->setReflectiveCoefficients(x, {0.5, 0.6, 0.7, 0.8});
    chart()->importSpectrum(QStringLiteral("S"), x, QVector<double>(4, 600), 0, 0, x, QVector<double>(4, 1000));
    radio("YREFCB")->click();
    const QVector<double> percent{30, 36, 42, 48};
    FUZZY_COMPARE_ARRAYS(spectrum("S")->displayY, percent);
    window->namesToSave = QStringList{QStringLiteral("S"), QStringLiteral("Reference_S")};
    const QString path = dir->filePath(QStringLiteral("reflectance.csv"));
    QVERIFY(window->saveCSV(path));

    chart()->clearAll();
    radio("YRAWCB")->click();
    QVERIFY(window->openCSV(path));
    QCOMPARE(chart()->yMode, 1);
    FUZZY_COMPARE_ARRAYS(spectrum("S")->displayY, percent);
    FUZZY_COMPARE_ARRAYS(spectrum("S")->sourceY, QVector<double>(4, 600));
    chart()->setReflectiveCoefficients({}, {});
}

// A reference taken in pixel mode holds nothing for a capture in nm: the
// capture is saved without it. A save whose graphs hold no point in the
// units shown writes nothing and is not said to be saved.
void TstSpectrumFilesWindow::referenceOfTheOtherXModeIsNotSaved()
{
    chart()->addSpectrum(QStringLiteral("A"), ramp(4, 400, 1), ramp(4, 10, 1));
    chart()->setXmode(1, true);
    window->namesToSave = QStringList{QStringLiteral("A")};
    const QString none = dir->filePath(QStringLiteral("none.csv"));
    QVERIFY(!window->saveCSV(none));
    QCOMPARE(popupText(), QStringLiteral("Nothing saved: the graphs chosen hold no point in the units shown."));
    QVERIFY(!QFileInfo::exists(none));

    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    state.pressReference();
    capture(QVector<double>(4, 1000)); // in pixel mode
    chart()->setXmode(0, true);
    capture({250, 500, 750, 1000});
    const QByteArray saved = captureSavedAlone();
    QVERIFY2(saved.startsWith("x,Capture\n400.00,250.000\n401.00,500.000\n"), saved.constData());
    state = DarkReferenceState();
}

void TstSpectrumFilesWindow::outdatedReferenceIsNeitherAppliedNorSaved_data()
{
    QTest::addColumn<bool>("darkFirst");
    QTest::newRow("exposure changed") << false;
    QTest::newRow("dark switched off") << true;
}

// The reference taken at 100 ms no longer holds once the exposure changes
// (or the dark it was taken with is off): neither the chart nor the timelapse
// computes against it, a file's own reference brings %T back for that file's
// spectrum only, and a save of the capture does not carry it.
void TstSpectrumFilesWindow::outdatedReferenceIsNeitherAppliedNorSaved()
{
    QFETCH(bool, darkFirst);
    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    if (darkFirst) {
        state.pressDark();
        capture(QVector<double>(4, 0));
    }
    state.pressReference();
    capture({1000, 2000, 4000, 8000});
    capture({500, 500, 1000, 2000});
    auto *timelapseMode = window->modTimelapse->findChild<QComboBox *>(QStringLiteral("CBYMODE"));
    QVERIFY(timelapseMode->isEnabled());
    timelapseMode->setCurrentIndex(2);
    radio("YTRACB")->click();
    FUZZY_COMPARE_ARRAYS(chart()->spectrumObjects.liveCapture()->displayY, (QVector<double>{50, 25, 25, 25}));

    if (darkFirst)
        window->set_BGBT_disabled();
    else
        window->set_REFBT_invalid();
    QVERIFY(radio("YRAWCB")->isChecked());
    QCOMPARE(timelapseMode->currentIndex(), 0);
    QVERIFY(!timelapseMode->isEnabled());
    capture({1000, 1000, 2000, 4000}); // at the new exposure

    const QString own = dir->filePath(QStringLiteral("own.csv"));
    QVERIFY(writeBytes(own, "X unit,nm\nY unit,%T\n\nx,F,Reference_F\n400,50,10\n401,50,20\n402,50,40\n403,50,80\n"));
    QVERIFY(window->openCSV(own));
    QVERIFY(radio("YTRACB")->isChecked());
    FUZZY_COMPARE_ARRAYS(spectrum("F")->displayY, QVector<double>(4, 50));
    QVERIFY(!chart()->spectrumObjects.liveCapture()->displayable);

    radio("YRAWCB")->click();
    const QByteArray saved = captureSavedAlone();
    QVERIFY2(saved.startsWith("x,Capture\n400.00,1000.000\n401.00,1000.000\n"), saved.constData());

    // A new reference holds again, for the chart and the timelapse.
    state.requestNewReference();
    capture({2000, 4000, 8000, 16000});
    QVERIFY(timelapseMode->isEnabled());
    state = DarkReferenceState();
}

// "Set as global reference" on an opened wave-number spectrum while the
// chart shows nm: the reference keeps its unit, so it serves no capture in
// nm, and the user is told. Saved alone it is written at its wavelengths;
// a capture's file does not pair them (reopened, the capture has no
// reference either).
void TstSpectrumFilesWindow::referenceOfAnotherUnitIsSavedInTheUnitShown()
{
    QVector<double> waveNumbers;
    for (double nm : ramp(4, 400, 1))
        waveNumbers << 1e7 / nm;
    chart()->importSpectrum(QStringLiteral("W"), waveNumbers, QVector<double>(4, 1000), 2, 0, {}, {});
    radio("XNCB")->click();
    chart()->setSpectrumAsGlobalReference(spectrum("W"));
    QVERIFY2(popupText().contains(QStringLiteral("serves no spectrum")), qPrintable(popupText()));

    window->namesToSave = QStringList{QStringLiteral("GlobalReference")};
    const QString alone = dir->filePath(QStringLiteral("reference.csv"));
    QVERIFY(window->saveCSV(alone));
    const QByteArray reference = columnsAndRows(readAll(alone));
    QVERIFY2(reference.startsWith("x,GlobalReference\n"), reference.constData());
    FUZZY_COMPARE_ARRAYS(fieldValues(reference.split('\n').mid(1), 0), ramp(4, 400, 1));

    capture({250, 500, 750, 1000});
    const QByteArray saved = captureSavedAlone();
    QVERIFY2(saved.startsWith("x,Capture\n400.00,250.000\n"), saved.constData());
    chart()->clearAll();
    QVERIFY(window->openCSV(dir->filePath(QStringLiteral("capture.csv"))));
    QCOMPARE(spectrumNames().size(), 1);
    QVERIFY(!chart()->referenceInForce(*chart()->spectrumObjects.spectra.first()));
}

// A file of another program with empty cells on other rows in the spectrum
// and in its reference: each count comes from the reference at its own
// wavelength; 401 nm, where the reference has none, and 402 nm, where the
// spectrum has none, have no value.
void TstSpectrumFilesWindow::ownReferenceWithGapsOnOtherRows()
{
    const QString path = dir->filePath(QStringLiteral("gaps.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%T\n\nx,S,Reference_S\n"
                             "400,50,1000\n401,50,\n402,,1500\n403,50,2500\n"));
    QVERIFY(window->openCSV(path));
    const double none = std::numeric_limits<double>::quiet_NaN();
    FUZZY_COMPARE_ARRAYS(spectrum("S")->sourceY, (QVector<double>{500, none, none, 1250}));
    FUZZY_COMPARE_ARRAYS(spectrum("S")->displayY, (QVector<double>{50, none, none, 50}));
    radio("YRAWCB")->click();
    window->namesToSave = QStringList{QStringLiteral("S")};
    const QString saved = dir->filePath(QStringLiteral("counts.csv"));
    QVERIFY(window->saveCSV(saved));
    FUZZY_COMPARE_ARRAYS(csvColumn(readAll(saved), "S"), (QVector<double>{500, none, none, 1250}));
}

void TstSpectrumFilesWindow::filesHoldTheValuesShown_data()
{
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<bool>("board"); // the board's reference material known
    QTest::addColumn<QByteArray>("processing");
    QTest::addColumn<QVector<double>>("capture");   // shown and saved
    QTest::addColumn<QVector<double>>("reference"); // saved, in counts

    // Reference counts 1000, 2000, 4000, 8000; capture 500, 500, 1000, 2000;
    // the board's material 0.5, 0.6, 0.7, 0.8.
    const QVector<double> counts{500, 500, 1000, 2000};
    const QVector<double> referenceCounts{1000, 2000, 4000, 8000};
    const QVector<double> referenceNormalised{0.125, 0.25, 0.5, 1};
    const QVector<double> transmittance{50, 25, 25, 25};
    const QVector<double> transmittanceNormalised{1, 0.5, 0.5, 0.5};
    const QVector<double> absorbance{std::log10(2.0), std::log10(4.0), std::log10(4.0), std::log10(4.0)};
    QTest::newRow("absolute, normalised") << "YRAWCB" << true << true << QByteArray("normalised")
                                          << QVector<double>{0.25, 0.25, 0.5, 1} << referenceNormalised;
    QTest::newRow("%T, normalised") << "YTRACB" << true << true << QByteArray("normalised") << transmittanceNormalised
                                    << referenceNormalised;
    QTest::newRow("%R, normalised") << "YREFCB" << true << true << QByteArray("normalised")
                                    << QVector<double>{1, 0.6, 0.7, 0.8} << referenceNormalised;
    QTest::newRow("%R without a board: the material counts 1")
        << "YREFCB" << true << false << QByteArray("normalised") << transmittanceNormalised << referenceNormalised;
    QTest::newRow("absorbance is never normalised")
        << "YABSCB" << true << true << QByteArray("none") << absorbance << referenceCounts;
    QTest::newRow("%T") << "YTRACB" << false << true << QByteArray("none") << transmittance << referenceCounts;
    QTest::newRow("absolute") << "YRAWCB" << false << true << QByteArray("none") << counts << referenceCounts;
}

// A capture against the reference, switched to a Y mode through another
// one as a user does, saved as CSV, TXT, SPC and XLSX: every file holds the
// values the chart shows, each column stated as what was done to it, and
// the CSV reopens to them.
void TstSpectrumFilesWindow::filesHoldTheValuesShown()
{
    QFETCH(QString, modeButton);
    QFETCH(bool, normalised);
    QFETCH(bool, board);
    QFETCH(QByteArray, processing);
    QFETCH(QVector<double>, capture);
    QFETCH(QVector<double>, reference);
    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    if (board)
        chart()->setReflectiveCoefficients(ramp(4, 400, 1), {0.5, 0.6, 0.7, 0.8});
    window->applyNormalization(normalised, false, 0, 0);
    const auto restore = qScopeGuard([&] {
        window->applyNormalization(false, false, 0, 0);
        chart()->setReflectiveCoefficients({}, {});
        state = DarkReferenceState();
    });
    state.pressReference();
    this->capture({1000, 2000, 4000, 8000});
    this->capture({500, 500, 1000, 2000});
    radio(modeButton == QLatin1String("YTRACB") ? "YABSCB" : "YTRACB")->click();
    radio(qPrintable(modeButton))->click();

    const Spectrum::SpectrumBaseObject *live = chart()->spectrumObjects.liveCapture();
    FUZZY_COMPARE_ARRAYS(live->displayY, capture);
    QVector<double> shown;
    for (const QCPGraphData &point : *live->graph->data())
        shown << point.value;
    FUZZY_COMPARE_ARRAYS(shown, capture);

    window->namesToSave = QStringList{QStringLiteral("Capture")};
    const QString csvPath = dir->filePath(QStringLiteral("values.csv"));
    QVERIFY(window->saveCSV(csvPath));
    const QByteArray csv = readAll(csvPath);
    QCOMPARE(headerValue(csv, "Processing"), processing);
    FUZZY_COMPARE_ARRAYS(csvColumn(csv, "Capture"), capture);
    FUZZY_COMPARE_ARRAYS(csvColumn(csv, "GlobalReference"), reference);

    const QString txtPath = dir->filePath(QStringLiteral("values.txt"));
    QVERIFY(window->saveTXT(txtPath));
    FUZZY_COMPARE_ARRAYS(txtColumn(readAll(txtPath), 2), capture);

    const QString spcPath = dir->filePath(QStringLiteral("values.spc"));
    QVERIFY(window->saveSPC(spcPath));
    FUZZY_COMPARE_ARRAYS(readSpcSpectrumFile(spcPath).y, capture);

    const QString xlsxPath = dir->filePath(QStringLiteral("values.xlsx"));
    QVERIFY(window->saveXLSX(xlsxPath));
    {
        READ_XLSX_OR_SKIP(book, xlsxPath);
        FUZZY_COMPARE_ARRAYS(sheetValues(book, QStringLiteral("Capture")), capture);
        FUZZY_COMPARE_ARRAYS(sheetValues(book, QStringLiteral("GlobalReference")), reference);
    }

    chart()->clearAll();
    QVERIFY(window->openCSV(csvPath));
    FUZZY_COMPARE_ARRAYS(spectrum("values")->displayY, capture);
}

void TstSpectrumFilesWindow::processingStatesTheSmoothingWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("processing");
    QTest::addColumn<int>("window"); // points averaged, 0 for none

    // On a curve of 12 points.
    QTest::newRow("width 5: a 10-point mean") << 5 << QByteArray("smoothed over 10 points") << 10;
    QTest::newRow("width 0: a 2-point mean") << 0 << QByteArray("smoothed over 2 points") << 2;
    QTest::newRow("a window as long as the curve: left as it is") << 6 << QByteArray("none") << 0;
}

// The smoothing stated is the mean the values written were taken over.
void TstSpectrumFilesWindow::processingStatesTheSmoothingWindow()
{
    QFETCH(int, width);
    QFETCH(QByteArray, processing);
    QFETCH(int, window);
    QVector<double> spike(12, 0.0);
    spike[6] = 1200;
    chart()->addSpectrum(QStringLiteral("A"), ramp(12, 400, 1), spike);
    chart()->setSmoothingWidth(width);
    chart()->setSmoothing(1);
    const auto restore = qScopeGuard([this] {
        chart()->setSmoothing(0);
        chart()->setSmoothingWidth(5);
    });
    this->window->namesToSave = QStringList{QStringLiteral("A")};
    const QString path = dir->filePath(QStringLiteral("smoothed.csv"));
    QVERIFY(this->window->saveCSV(path));
    const QByteArray csv = readAll(path);
    QCOMPARE(headerValue(csv, "Processing"), processing);
    const QVector<double> saved = csvColumn(csv, "A");
    FUZZY_COMPARE(saved.at(6), window == 0 ? 1200.0 : 1200.0 / window);

    // Reopened with smoothing still on: the values saved, not smoothed twice.
    chart()->clearAll();
    QVERIFY(this->window->openCSV(path));
    FUZZY_COMPARE_ARRAYS(spectrum("A")->displayY, saved);
}

void TstSpectrumFilesWindow::reflectanceReopensWithAndWithoutBoard_data()
{
    QTest::addColumn<bool>("board");
    QTest::newRow("with a board") << true;
    QTest::newRow("without a board") << false;
}

// A %R file with its reference reopens to the values saved, whether the
// board's reference material is known or not, and saves them again.
void TstSpectrumFilesWindow::reflectanceReopensWithAndWithoutBoard()
{
    QFETCH(bool, board);
    if (board)
        chart()->setReflectiveCoefficients(ramp(4, 400, 100), {0.5, 0.6, 0.7, 0.8});
    const auto restore = qScopeGuard([this] { chart()->setReflectiveCoefficients({}, {}); });
    const QString path = dir->filePath(QStringLiteral("reflectance.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%R\n\nx,S,Reference_S\n"
                             "400.00,20.000,1000.000\n500.00,30.000,1000.000\n"
                             "600.00,40.000,1000.000\n700.00,47.500,1000.000\n"));
    QVERIFY(window->openCSV(path));
    QCOMPARE(chart()->yMode, 1);
    FUZZY_COMPARE_ARRAYS(spectrum("S")->displayY, (QVector<double>{20, 30, 40, 47.5}));

    window->namesToSave = QStringList{QStringLiteral("S"), QStringLiteral("Reference_S")};
    const QString again = dir->filePath(QStringLiteral("again.csv"));
    QVERIFY(window->saveCSV(again));
    QCOMPARE(columnsAndRows(readAll(again)), columnsAndRows(readAll(path)));
}

void TstSpectrumFilesWindow::referenceAtTheDarkLeavesPointsOut_data()
{
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<QVector<double>>("capture"); // shown and saved
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("%T") << "YTRACB" << QVector<double>{none, 25, 25, 25};
    QTest::newRow("%R") << "YREFCB" << QVector<double>{none, 25, 25, 25};
    QTest::newRow("absorbance") << "YABSCB" << QVector<double>{none, std::log10(4.0), std::log10(4.0), std::log10(4.0)};
}

// A reference without light at the sensor's first point (at the dark): the
// user is told when it is taken, and there the capture has no %T, %R or
// absorbance, neither in the view nor in any file.
void TstSpectrumFilesWindow::referenceAtTheDarkLeavesPointsOut()
{
    QFETCH(QString, modeButton);
    QFETCH(QVector<double>, capture);
    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    const auto restore = qScopeGuard([&state] { state = DarkReferenceState(); });
    state.pressReference();
    this->capture({0, 2000, 4000, 8000});
    QVERIFY2(popupText().contains(QStringLiteral("no light above the dark at 1 of its 4 points")),
             qPrintable(popupText()));
    this->capture({500, 500, 1000, 2000});
    radio(qPrintable(modeButton))->click();
    FUZZY_COMPARE_ARRAYS(chart()->spectrumObjects.liveCapture()->displayY, capture);

    window->namesToSave = QStringList{QStringLiteral("Capture")};
    const QString csvPath = dir->filePath(QStringLiteral("dark.csv"));
    QVERIFY(window->saveCSV(csvPath));
    const QByteArray csv = readAll(csvPath);
    FUZZY_COMPARE_ARRAYS(csvColumn(csv, "Capture"), capture);
    FUZZY_COMPARE_ARRAYS(csvColumn(csv, "GlobalReference"), (QVector<double>{0, 2000, 4000, 8000}));

    const QString spcPath = dir->filePath(QStringLiteral("dark.spc"));
    QVERIFY(window->saveSPC(spcPath));
    const SpcSpectrum spc = readSpcSpectrumFile(spcPath);
    QCOMPARE(spc.x, ramp(3, 401, 1));
    FUZZY_COMPARE_ARRAYS(spc.y, capture.mid(1));

    const QString xlsxPath = dir->filePath(QStringLiteral("dark.xlsx"));
    QVERIFY(window->saveXLSX(xlsxPath));
    READ_XLSX_OR_SKIP(book, xlsxPath);
    FUZZY_COMPARE_ARRAYS(sheetValues(book, QStringLiteral("Capture")), capture);
}

void TstSpectrumFilesWindow::reopenedFilesSaveAgainAsTheyWere_data()
{
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<bool>("smoothed");
    QTest::addColumn<bool>("gap"); // the reference has no light above the dark at one inner point
    QTest::addColumn<bool>("board"); // the board's reference material known

    const QList<QPair<QString, const char *>> modes{
        {"YRAWCB", "absolute"}, {"YTRACB", "%T"}, {"YREFCB", "%R"}, {"YABSCB", "absorbance"}};
    for (const auto &[button, mode] : modes) {
        for (bool normalised : {false, true}) {
            for (bool smoothed : {false, true}) {
                // Counts have no gap; the material counts only in %R.
                for (bool gap : button == QLatin1String("YRAWCB") ? QList<bool>{false} : QList<bool>{false, true}) {
                    for (bool board : button == QLatin1String("YREFCB") ? QList<bool>{false, true} : QList<bool>{true}) {
                        QTest::addRow("%s%s%s%s%s", mode, normalised ? ", normalised" : "",
                                      smoothed ? ", smoothed" : "", gap ? ", gap" : "",
                                      board ? "" : ", without a board")
                            << button << normalised << smoothed << gap << board;
                    }
                }
            }
        }
    }
}

// A capture against its reference saved in every format, the CSV and the
// SPC file reopened and saved again in every format: the second files hold
// the first ones' values, points without value and statements (the unit,
// what was done to the values, how they were taken), and every format
// states what was done to its values.
void TstSpectrumFilesWindow::reopenedFilesSaveAgainAsTheyWere()
{
    QFETCH(QString, modeButton);
    QFETCH(bool, normalised);
    QFETCH(bool, smoothed);
    QFETCH(bool, gap);
    QFETCH(bool, board);
    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    const QVector<double> x = ramp(12, 400, 1);
    if (board)
        chart()->setReflectiveCoefficients(x, {0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.91, 0.92, 0.93});
    window->applyNormalization(normalised, false, 0, 0);
    chart()->setSmoothingWidth(1);
    chart()->setSmoothing(smoothed ? 1 : 0);
    const auto restore = qScopeGuard([&] {
        window->applyNormalization(false, false, 0, 0);
        chart()->setSmoothing(0);
        chart()->setSmoothingWidth(5);
        chart()->setReflectiveCoefficients({}, {});
        state = DarkReferenceState();
    });
    QVector<double> reference;
    QVector<double> sample;
    for (int i = 0; i < x.size(); ++i) {
        reference << 1000 + 517 * i;
        sample << 301 + 37 * i + (i % 3) * 11.5;
    }
    if (gap)
        reference[5] = 0;
    state.pressReference();
    captureOn(x, reference);
    captureOn(x, sample);
    radio(modeButton == QLatin1String("YTRACB") ? "YABSCB" : "YTRACB")->click();
    radio(qPrintable(modeButton))->click();

    const auto saveAll = [this](const QString &stem, const QStringList &names) {
        window->namesToSave = names;
        bool saved = true;
        for (const char *suffix : {".csv", ".txt", ".spc", ".xlsx"}) {
            const QString path = dir->filePath(stem + QLatin1String(suffix));
            saved = saved && (suffix == QByteArray(".csv")   ? window->saveCSV(path)
                              : suffix == QByteArray(".txt") ? window->saveTXT(path)
                              : suffix == QByteArray(".spc") ? window->saveSPC(path)
                                                             : window->saveXLSX(path));
        }
        return saved;
    };
    QVERIFY(saveAll(QStringLiteral("first"), {QStringLiteral("Capture")}));
    const QByteArray firstCsv = readAll(dir->filePath(QStringLiteral("first.csv")));
    const QVector<double> shown = csvColumn(firstCsv, "Capture");
    QCOMPARE(shown.size(), x.size());
    QCOMPARE(std::isnan(shown[5]), gap && !smoothed);

    // Every format states what was done to the values, as the CSV does.
    const QByteArray processing = statements(firstCsv).value("Processing");
    QCOMPARE(processing.startsWith("normalised"), normalised && modeButton != QLatin1String("YABSCB"));
    QCOMPARE(processing.contains("smoothed"), smoothed);
    const QByteArray firstTxt = readAll(dir->filePath(QStringLiteral("first.txt")));
    const QStringList titles = txtTitles(firstTxt);
    const QString captureTitle = titles.value(titles.indexOf(QRegularExpression(QStringLiteral("^Capture .*"))));
    QVERIFY2(processing == "none"
                 ? !captureTitle.contains(QStringLiteral("normalised")) && !captureTitle.contains(QStringLiteral("smoothed"))
                 : captureTitle.endsWith(QStringLiteral(" (%1)").arg(QString::fromUtf8(processing))),
             qPrintable(captureTitle));
    const QByteArray firstSpc = readAll(dir->filePath(QStringLiteral("first.spc")));
    QCOMPARE(statements(spcMemoAndLog(firstSpc)).value("Processing"), processing);
    // Normalised values are not in the unit's scale: arbitrary, not %T or %R.
    if (processing.startsWith("normalised"))
        QCOMPARE(int(quint8(firstSpc[29])), 0);
    // The workbook is read back by another process: the capture's own once
    // its values were processed both ways, the reopened one's at every row.
    if (normalised && smoothed) {
        READ_XLSX_OR_SKIP(book, dir->filePath(QStringLiteral("first.xlsx")));
        QCOMPARE(settingsValue(book, QStringLiteral("Processing")).toString().toUtf8(), processing);
        QCOMPARE(fuzzyMismatch(sheetValues(book, QStringLiteral("Capture")), shown, 1e-3), QString());
    }

    // Reopened from the CSV file and saved again in every format.
    chart()->clearAll();
    QVERIFY(window->openCSV(dir->filePath(QStringLiteral("first.csv"))));
    const QString name = spectrumNames().value(0);
    const QString ownReference = QStringLiteral("Reference_") + name;
    QVERIFY(graphNames().contains(ownReference));
    QVERIFY(saveAll(QStringLiteral("second"), {name, ownReference}));

    const QByteArray secondCsv = readAll(dir->filePath(QStringLiteral("second.csv")));
    QCOMPARE(statements(secondCsv), statements(firstCsv));
    QCOMPARE(fuzzyMismatch(csvColumn(secondCsv, name.toUtf8()), shown, 1e-9), QString());
    QCOMPARE(fuzzyMismatch(csvColumn(secondCsv, ownReference.toUtf8()), csvColumn(firstCsv, "GlobalReference"), 1e-9),
             QString());

    const QByteArray secondTxt = readAll(dir->filePath(QStringLiteral("second.txt")));
    const QStringList secondTitles = txtTitles(secondTxt);
    for (int column = 1; column < titles.size(); ++column) {
        QString title = titles[column];
        title.replace(QRegularExpression(QStringLiteral("^Capture ")), name + QLatin1Char(' '));
        title.replace(QRegularExpression(QStringLiteral("^GlobalReference ")), ownReference + QLatin1Char(' '));
        const int again = secondTitles.indexOf(title);
        QVERIFY2(again > 0, qPrintable(title + QStringLiteral(" not in ") + secondTitles.join(QLatin1Char('|'))));
        QCOMPARE(fuzzyMismatch(txtColumn(secondTxt, again), txtColumn(firstTxt, column), 1e-9), QString());
    }

    const QByteArray secondSpc = readAll(dir->filePath(QStringLiteral("second.spc")));
    QCOMPARE(secondSpc[29], firstSpc[29]);
    QCOMPARE(statements(spcMemoAndLog(secondSpc)), statements(spcMemoAndLog(firstSpc)));
    const SpcSpectrum firstSpectrum = readSpcSpectrum(firstSpc, QStringLiteral("first.spc"));
    QCOMPARE(readSpcSpectrum(secondSpc, QStringLiteral("second.spc")).x, firstSpectrum.x);
    // The reopened values are the CSV's (the first SPC file holds the
    // capture's in single precision): in single precision, with no point
    // where the CSV has a gap.
    QVector<double> shownWithValues;
    std::copy_if(shown.cbegin(), shown.cend(), std::back_inserter(shownWithValues),
                 [](double v) { return !std::isnan(v); });
    QCOMPARE(fuzzyMismatch(readSpcSpectrum(secondSpc, QStringLiteral("second.spc")).y, shownWithValues, 1e-6),
             QString());

    {
        READ_XLSX_OR_SKIP(second, dir->filePath(QStringLiteral("second.xlsx")));
        const QMap<QByteArray, QByteArray> stated = statements(firstCsv);
        for (const char *key : {"Processing", "Excitation mode"})
            QCOMPARE(settingsValue(second, QLatin1String(key)).toString().toUtf8(), stated.value(key));
        for (const char *key : {"Exposure (ms)", "Gain"})
            QCOMPARE(settingsValue(second, QLatin1String(key)).toDouble(), stated.value(key).toDouble());
        QCOMPARE(fuzzyMismatch(sheetValues(second, name), shown, 1e-9), QString());
    }

    // Reopened from the SPC file and saved again as SPC.
    chart()->clearAll();
    QVERIFY(window->openSPC(dir->filePath(QStringLiteral("first.spc"))));
    window->namesToSave = spectrumNames();
    const QString third = dir->filePath(QStringLiteral("third.spc"));
    QVERIFY(window->saveSPC(third));
    const QByteArray thirdSpc = readAll(third);
    QCOMPARE(thirdSpc[29], firstSpc[29]);
    QCOMPARE(statements(spcMemoAndLog(thirdSpc)), statements(spcMemoAndLog(firstSpc)));
    QCOMPARE(readSpcSpectrum(thirdSpc, QStringLiteral("third.spc")).x, firstSpectrum.x);
    QCOMPARE(fuzzyMismatch(readSpcSpectrum(thirdSpc, QStringLiteral("third.spc")).y, firstSpectrum.y, 1e-6), QString());

    // The SPC file holds only the points with a value; beside the CSV's
    // graph (in the same unit: normalised values are arbitrary ones in SPC),
    // its gaps stay gaps.
    if (processing.startsWith("normalised"))
        return;
    chart()->clearAll();
    QVERIFY(window->openCSV(dir->filePath(QStringLiteral("first.csv"))));
    QVERIFY(window->openSPC(dir->filePath(QStringLiteral("first.spc"))));
    const QString fromCsv = spectrumNames().value(0);
    const QString fromSpc = spectrumNames().value(1);
    window->namesToSave = QStringList{fromCsv, fromSpc};
    const QString beside = dir->filePath(QStringLiteral("beside.csv"));
    QVERIFY(window->saveCSV(beside));
    const QByteArray besideCsv = readAll(beside);
    const QVector<double> spcColumn = csvColumn(besideCsv, fromSpc.toUtf8());
    const QVector<double> csvValues = csvColumn(besideCsv, fromCsv.toUtf8());
    QCOMPARE(spcColumn.size(), x.size());
    QCOMPARE(csvValues.size(), x.size());
    for (int i = 0; i < spcColumn.size(); ++i)
        QCOMPARE(std::isnan(spcColumn[i]), std::isnan(csvValues[i]));
}

void TstSpectrumFilesWindow::saveFailuresSayWhy_data()
{
    QTest::addColumn<QString>("format");
    SaveFailures::addColumns();
    for (const char *format : {"csv", "spc", "xlsx"}) {
        for (const SaveFailures::Situation &situation : SaveFailures::situations()) {
            QTest::addRow("%s, %s", format, situation.name)
                << QString::fromLatin1(format) << situation.fileName << situation.why << int(situation.saver);
        }
    }
}

// A save that fails says why the file could not be written, after the
// usual lead, and leaves what was there as it was.
void TstSpectrumFilesWindow::saveFailuresSayWhy()
{
    QFETCH(QString, format);
    const SaveFailures::Folder folder(format);
    if (const char *unseen = folder.unseenBecause())
        QSKIP(unseen);
    QVERIFY(folder.isReady());

    chart()->addSpectrum(QStringLiteral("A"), ramp(3, 400, 1), ramp(3, 1, 1));
    window->namesToSave = QStringList{QStringLiteral("A")};
    const QString path = folder.target();
    const bool saved = format == QLatin1String("csv")   ? window->saveCSV(path)
                       : format == QLatin1String("spc") ? window->saveSPC(path)
                                                        : window->saveXLSX(path);
    QVERIFY(!saved);
    const QString lead = format == QLatin1String("xlsx") ? QStringLiteral("An error occured while saving. Please try again")
                                                         : QStringLiteral("An error occured while opening file. Please try again");
    QCOMPARE(popupText(), folder.said(lead));
    QVERIFY(folder.untouched());
}

// CLEAR ALL keeping the dark and the reference keeps no opened file's own
// reference: it goes with the spectrum it served, so that no later save
// offers it, writes it first or resamples the captures onto it.
void TstSpectrumFilesWindow::clearAllKeepsOnlyTheGlobalReference()
{
    DarkReferenceState &state = window->session->darkReference();
    state = DarkReferenceState();
    const auto restore = qScopeGuard([&state] { state = DarkReferenceState(); });
    state.pressReference();
    capture({1000, 2000, 4000, 8000});
    const QString path = dir->filePath(QStringLiteral("own.csv"));
    QVERIFY(writeBytes(path, "X unit,nm\nY unit,%T\n\nx,S,Reference_S\n"
                             "400.5,50,1000\n401.5,60,1000\n402.5,70,1000\n"));
    QVERIFY(window->openCSV(path));
    QVERIFY(graphNames().contains(QStringLiteral("Reference_S")));

    ModalResponder user;
    user.then(ModalResponder::reject()); // "No": the dark and the reference stay
    window->on_CABT_pressed();
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(graphNames(), QStringList{"GlobalReference"});

    capture({500, 500, 1000, 2000});
    radio("YRAWCB")->click();
    const QByteArray saved = captureSavedAlone();
    QVERIFY2(!saved.contains("Reference_S") && saved.contains("Capture\n400.00,"), saved.constData());
}

QTEST_MAIN(TstSpectrumFilesWindow)
#include "tst_spectrumfiles_window.moc"
