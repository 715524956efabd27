#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "CaptureStatement.h"
#include "DisplayPipeline.h"
#include "FileChoice.h"
#include "FileDialogs.h"
#include "ModBeerLambert.h"
#include "ModExport.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "OpenedText.h"
#include "OrlaChart.h"
#include "PdfReport.h"
#include "RandomColor.h"
#include "ReplotBatch.h"
#include "SaveNames.h"
#include "SensorImageFile.h"
#include "SpcFile.h"
#include "SpectrumImporter.h"
#include "SpectrumObjects.h"
#include "SpectrumTextFile.h"
#include "SpectrumWorkbook.h"
#include "TimelapseFileTask.h"
#include "WriteFailure.h"
#include "XlsxSaveBox.h"

#include <QDateTime>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// A text file up to this size is read at once: about 50,000 rows, read in a
// few milliseconds.
constexpr qint64 readAtOnceBytes = 1 << 20;

// What the file header records of the window; how its spectra were taken
// comes from the spectra themselves.
AcquisitionHeader gatherHeader(const MainWindow &window)
{
    const Ui_MainWindow *ui = window.ui;
    AcquisitionHeader header;
    header.serialLabel = ui->LB_SN->text();
    header.xUnit = ui->GV->getXmode() == DisplayPipeline::Pixel ? DisplayPipeline::Pixel
                   : ui->XNCB->isChecked()                      ? 0
                   : ui->XRCB->isChecked()                      ? 3
                                                                : 2;
    header.yUnit = ui->YRAWCB->isChecked() ? 0 : ui->YTRACB->isChecked() ? 2 : ui->YREFCB->isChecked() ? 1 : 3;
    header.laserWavelength = ui->GV->getLaserWavelength();
    header.bitDepth = window.params.apparentBitDepth;
    header.timestamp = timestampNow();
    header.preheatState = window.preheatState;
    return header;
}

// One chart graph as displayed, with the conditions of its spectrum.
SpectrumColumn columnOf(const OrlaChart &chart, QCPGraph *graph)
{
    SpectrumColumn column;
    column.name = graph->name();
    for (const QCPGraphData &point : *graph->data()) {
        column.x << point.key;
        column.y << point.value;
    }
    if (const Spectrum::SpectrumBaseObject *spectrum = chart.spectrumObjects.findByGraph(graph)) {
        column.conditions = spectrum->conditions;
        column.request = spectrum->request;
        column.statedInFile = spectrum->statedInFile;
        column.isReference = spectrum->type == Spectrum::TypeReference;
        // What the pipeline did to the values written: the divisor it used,
        // and the window its moving average took (none on a curve too short).
        column.normalised = spectrum->normalizationEnabled && spectrum->normalizationFactor != 1.0f;
        column.smoothingWidth = spectrum->smoothingEnabled ? DisplayPipeline::smoothingWindow(spectrum->smoothingWidth,
                                                                                              spectrum->sourceY.size())
                                                           : 0;
    }
    return column;
}

QStringList graphNames(const OrlaChart &chart)
{
    QStringList names;
    for (int i = 0; i < chart.graphCount(); ++i)
        names << chart.graph(i)->name();
    return names;
}

// The chart's graphs named in graphNames, as displayed, in the order the
// files write them.
QList<SpectrumColumn> chosenColumns(const OrlaChart &chart, const QStringList &graphNames)
{
    QList<SpectrumColumn> columns;
    for (int index : SpectrumTextFile::chooseGraphs(::graphNames(chart), graphNames))
        columns << columnOf(chart, chart.graph(index));
    return columns;
}

// The columns that hold a point in the units shown: a spectrum hidden there
// has none, and its title would stand over no value.
QList<SpectrumColumn> withPoints(QList<SpectrumColumn> columns)
{
    columns.erase(
        std::remove_if(columns.begin(), columns.end(), [](const SpectrumColumn &column) { return column.x.isEmpty(); }),
        columns.end());
    return columns;
}

// The global reference a file carries: one in force, with points in the
// units shown, alone or beside a spectrum it serves: what the file pairs is
// what the chart paired. An outdated one (another exposure, gain or dark),
// one of the other x mode or one of another x unit than the file's spectra
// is left out: reopened, it would pair with the spectra as if it held for
// them. Without chosen names: whether it may be offered at all.
bool savableGlobalReference(const OrlaChart &chart, const std::optional<QStringList> &chosen = std::nullopt)
{
    const QCPGraph *graph = chart.getGlobalReferenceGraph();
    if (!chart.globalReferenceInForce() || !graph || graph->dataCount() == 0)
        return false;
    if (!chosen)
        return true;
    const bool spectrumChosen = std::any_of(chosen->cbegin(), chosen->cend(), [&chart](const QString &name) {
        return chart.spectrumObjects.findSpectrumByName(name) != nullptr;
    });
    return !spectrumChosen || chart.globalReferenceServesOneOf(*chosen);
}

// The chosen graphs, after the global reference when one is in force: the
// files that carry several columns need it for %R, %T and absorbance.
QStringList withGlobalReference(const OrlaChart &chart, const QStringList &chosen)
{
    const bool savable = savableGlobalReference(chart, chosen);
    QStringList names = chosen;
    if (!savable)
        names.removeAll(QStringLiteral("GlobalReference"));
    return FileChoice::withGlobalReference(names, savable);
}

// The column's points that hold a value.
SpectrumColumn withValuesOnly(SpectrumColumn column)
{
    QVector<double> x;
    QVector<double> y;
    for (int i = 0; i < std::min(column.x.size(), column.y.size()); ++i) {
        if (std::isfinite(column.y[i])) {
            x << column.x[i];
            y << column.y[i];
        }
    }
    column.x = x;
    column.y = y;
    return column;
}

// True when every chosen name still names a graph of the chart: while a
// dialog waits for the user, a script or a series may remove one. Then
// nothing is saved (the file would not be what was chosen), and the user is
// told which went, never that a file name is missing.
bool stillOnChart(const OrlaChart &chart, const QStringList &chosen, notifier *popups)
{
    const QStringList shown = graphNames(chart);
    QStringList gone;
    for (const QString &name : chosen) {
        if (!shown.contains(name))
            gone << name;
    }
    if (!gone.isEmpty())
        popups->popup(MainWindow::tr("Nothing saved: removed while the save was chosen: %1. Save again.")
                          .arg(gone.join(QStringLiteral(", "))));
    return gone.isEmpty();
}

// Said instead of "Saved" when no chosen graph has a point to write.
QString nothingToWriteText()
{
    return MainWindow::tr("Nothing saved: the graphs chosen hold no point in the units shown.");
}

// The settings sheet's values: how its spectra were taken comes from the
// spectra, the units from the form.
WorkbookSettings gatherWorkbookSettings(const MainWindow &window)
{
    const Ui_MainWindow &ui = *window.ui;
    WorkbookSettings settings;
    settings.xUnit = ui.GV->getXmode() == DisplayPipeline::Pixel ? DisplayPipeline::Pixel
                     : ui.XNCB->isChecked()                      ? 0
                     : ui.XCCB->isChecked()                      ? 2
                     : ui.XRCB->isChecked()                      ? 3
                                                                 : -1;
    settings.laserWavelength = ui.GV->getLaserWavelength();
    settings.yUnit = ui.YRAWCB->isChecked()   ? 0
                     : ui.YTRACB->isChecked() ? 2
                     : ui.YREFCB->isChecked() ? 1
                     : ui.YABSCB->isChecked() ? 3
                                              : -1;
    return settings;
}

// The last sensor frame; empty until an image line has been received.
SensorFrame lastSensorFrame(const MainWindow &window)
{
    SensorFrame frame;
    const int width = int(window.params.imageWidth);
    if (window.imageLine <= 0 || width <= 0)
        return frame;
    frame.width = width;
    frame.height = int(window.rawImage.size() / width);
    frame.pixels = window.rawImage;
    return frame;
}

// A spectrum read from a file, in a hue of its own, apart from the graphs
// already drawn, that stands out on the plot area of the theme: never drawn
// like the live capture.
void drawOpened(OrlaChart &chart, const SpectrumToDraw &spectrum)
{
    const QString given = chart.importSpectrum(spectrum.name, spectrum.x, spectrum.y, spectrum.xUnit, spectrum.yUnit,
                                               spectrum.referenceX, spectrum.referenceY);
    // Saved again, it states what its file stated of it and of its reference.
    if (auto *opened = static_cast<Spectrum::SpectrumObject *>(chart.spectrumObjects.findSpectrumByName(given))) {
        opened->statedInFile = spectrum.statedInFile;
        if (opened->reference && opened->reference != chart.spectrumObjects.globalReference())
            opened->reference->statedInFile = spectrum.referenceStatedInFile;
    }
    QList<QColor> inUse;
    for (int i = 0; i < chart.graphCount(); ++i)
        inUse << chart.graph(i)->pen().color();
    chart.setGraphColorByName(given, distinctReadableColour(inUse, brushColours(chart.axisRect()->backgroundBrush())));
}

FileDialogs &dialogs(MainWindow &window)
{
    if (!window.fileDialogs)
        window.fileDialogs = std::make_shared<FileDialogs>();
    return *window.fileDialogs;
}

// Shows a failed write of the file at path; true when it was written.
bool reportWriteFailure(notifier *popups, SpectrumTextFile::WriteResult result, const QString &path)
{
    switch (result) {
    case SpectrumTextFile::WriteResult::OpenFailed:
    case SpectrumTextFile::WriteResult::LinkRefused:
        popups->popup(
            WriteFailure::withReason(MainWindow::tr("An error occured while opening file. Please try again"), path));
        return false;
    case SpectrumTextFile::WriteResult::WriteFailed:
        popups->popup(
            WriteFailure::withReason(MainWindow::tr("An error occured while saving. Please try again"), path));
        return false;
    case SpectrumTextFile::WriteResult::Written:
        break;
    }
    return true;
}

// Shows the outcome of a write of the file at path; true when it was written.
bool reportWrite(notifier *popups, SpectrumTextFile::WriteResult result, const QString &path)
{
    if (!reportWriteFailure(popups, result, path))
        return false;
    popups->popup(MainWindow::tr("Saved"));
    return true;
}

} // namespace

bool MainWindow::saveCSV(QString fileName, bool noHeader)
{
    return saveSpectrumText(fileName, withGlobalReference(*ui->GV, namesToSave), noHeader);
}

bool MainWindow::saveCSV(QString fileName)
{
    return saveCSV(fileName, false);
}

bool MainWindow::saveTXT(QString fileName)
{
    return saveCSV(fileName, true);
}

bool MainWindow::saveSPC(QString fileName)
{
    return saveSpectrumSpc(fileName, namesToSave);
}

bool MainWindow::saveSpectrumText(const QString &fileName, const QStringList &graphNames, bool noHeader)
{
    const QList<SpectrumColumn> chosen = chosenColumns(*ui->GV, graphNames);
    if (fileName.isEmpty() || chosen.isEmpty()) {
        popupNotifier->popup(tr("No filename. Please try again"));
        return false;
    }
    const QList<SpectrumColumn> columns = withPoints(chosen);
    if (columns.isEmpty()) {
        popupNotifier->popup(nothingToWriteText());
        return false;
    }
    const AcquisitionHeader header = gatherHeader(*this);
    const QByteArray bytes =
        noHeader ? SpectrumTextFile::txtFile(header, columns, fileName) : SpectrumTextFile::csvFile(header, columns);
    return reportWrite(popupNotifier, SpectrumTextFile::writeFile(fileName, bytes, true), fileName);
}

bool MainWindow::saveSpectrumSpc(const QString &fileName, const QStringList &graphNames)
{
    // An SPC file holds one spectrum: the first graph chosen, in the order of
    // the choice.
    QList<SpectrumColumn> columns;
    for (const QString &name : graphNames)
        columns << chosenColumns(*ui->GV, {name});
    if (fileName.isEmpty() || columns.isEmpty()) {
        popupNotifier->popup(tr("No filename. Please try again"));
        return false;
    }
    // Checked before the file is opened, so an existing file is never
    // truncated for nothing. Its points without a value (gaps) are left out:
    // each point of an SPC file has one.
    const SpectrumColumn spectrum = withValuesOnly(columns.first());
    if (spectrum.x.isEmpty()) {
        popupNotifier->popup(tr("Empty spectrum"));
        return false;
    }
    const AcquisitionHeader header = gatherHeader(*this);
    const QByteArray bytes =
        spcSpectrumFile(spectrum.x, spectrum.y, SpcFile::writtenXType(header.xUnit), SpectrumTextFile::spcYType(header, spectrum),
                        QDateTime::currentDateTimeUtc(), SpectrumTextFile::spcMemo(header, spectrum));
    if (!reportWriteFailure(popupNotifier, SpectrumTextFile::writeFile(fileName, bytes, false), fileName))
        return false;
    popupNotifier->popup(columns.size() == 1
                             ? tr("Saved")
                             : tr("Saved \"%1\" only: an SPC file holds one spectrum, the other graphs chosen "
                                  "were not written")
                                   .arg(spectrum.name));
    return true;
}

bool MainWindow::openCSV(QString fileName)
{
    return openTXT(fileName, true);
}

bool MainWindow::openTXT(QString fileName)
{
    return openTXT(fileName, false);
}

bool MainWindow::openTXT(QString fileName, bool hasHeader)
{
    const bool toCalibration = opensToCalibration();
    return showOpenedText(fileName, OpenedText::fromFile(fileName, hasHeader, !toCalibration), toCalibration);
}

bool MainWindow::opensToCalibration() const
{
    return ui->tabWidget->currentTabName() == QLatin1String("Calibration") && calibrationFileImport;
}

bool MainWindow::showOpenedText(const QString &fileName, const OpenedText &opened, bool toCalibration)
{
    const SpectrumFileRead &read = opened.read;
    const ImportNotes &notes = read.notes;
    if (read.ramanWavelength > 0)
        ui->GV->setLaserWavelength(float(read.ramanWavelength));
    switch (read.result) {
    case ImportOk:
        break;
    case ImportUnreadable:
        popupNotifier->popup(notes.refusal.isEmpty() ? tr("An error occured while opening file. Please try again")
                                                     : notes.refusal);
        return false;
    case ImportEmptyFile:
        popupNotifier->popup(tr("This file is empty or invalid"));
        return false;
    case ImportTooLarge:
        popupNotifier->popup(notes.refusal);
        return false;
    default:
        // Says what was looked for, so that the user can mend the file.
        popupNotifier->popup(
            SpectrumTextFile::isWrittenTxtFile(fileName)
                ? tr("TXT files written by this program are not read back: open the CSV file "
                     "instead.")
                : QStringList{tr("An error occured while opening the file"), importNotesText(read.result, notes)}
                      .join(QLatin1Char('\n'))
                      .trimmed());
        return false;
    }

    // Every graph, unit switch and axis fit of the file replots the chart:
    // drawn once, when all are in place.
    const ReplotBatch drawnOnce(*ui->GV);
    if (toCalibration) {
        if (!read.records.isEmpty() && calibrationFileImport)
            calibrationFileImport(read.records.first());
    } else {
        // The graphs take the points built with the read; once shown, the
        // chart lets them go.
        ui->GV->offerGraphPoints(opened.points);
        const auto shown = qScopeGuard([this] { ui->GV->offerGraphPoints({}); });
        const QList<SpectrumToDraw> &spectra = opened.spectra;
        QStringList titles;
        for (const SpectrumToDraw &spectrum : spectra)
            titles << spectrum.name;
        const QStringList names = FileChoice::openedGraphNames(titles, fileName);
        for (int i = 0; i < spectra.size(); ++i) {
            SpectrumToDraw spectrum = spectra[i];
            spectrum.name = names[i];
            drawOpened(*ui->GV, spectrum);
        }
    }
    ui->GV->legendRefresh();
    ui->GV->refresh(true);
    ui->GV->autoScaleXY();
    const QString skipped = skippedText(notes);
    if (!skipped.isEmpty())
        popupNotifier->popup(skipped);
    return true;
}

void MainWindow::readOpenedText(const QString &fileName, bool hasHeader)
{
    // Where the file goes is decided when it is asked for, not when it is read.
    const bool toCalibration = opensToCalibration();
    auto opened = std::make_shared<OpenedText>();
    openTask = new TimelapseFileTask(
        QStringLiteral("OPENPROGRESS"), tr("Opening %1...").arg(QFileInfo(fileName).fileName()),
        [fileName, hasHeader, toCalibration, opened](const TimelapseFileTask::Progress &progress) {
            *opened = OpenedText::fromFile(fileName, hasHeader, !toCalibration, progress);
        },
        this);
    TimelapseFileTask *task = openTask;
    connect(task, &TimelapseFileTask::finished, this, [this, task, fileName, opened, toCalibration] {
        task->deleteLater();
        openTask = nullptr;
        if (task->wasCancelled() || opened->read.result == ImportCancelled)
            popupNotifier->popup(tr("Opening cancelled: the chart is unchanged."));
        else
            showOpenedText(fileName, *opened, toCalibration);
        emit fileOpenEnded(fileName);
        openQueued();
    });
    task->start();
}

bool MainWindow::openSPC(QString fileName)
{
    const SpcSpectrum spectrum = readSpcSpectrumFile(fileName);
    if (spectrum.x.isEmpty()) {
        popupNotifier->popup(spectrum.error);
        return false;
    }
    const ReplotBatch drawnOnce(*ui->GV);
    SpectrumToDraw drawn;
    drawn.name = FileChoice::openedGraphNames({spectrum.name}, fileName).first();
    drawn.x = spectrum.x;
    drawn.y = spectrum.y;
    drawn.xUnit = spectrum.xUnit;
    drawn.yUnit = spectrum.yUnit;
    drawn.statedInFile = spectrum.statedInFile;
    drawOpened(*ui->GV, drawn);
    ui->GV->autoScaleXY();
    const QString skipped = spcSkippedText(spectrum);
    if (!skipped.isEmpty())
        popupNotifier->popup(skipped);
    return true;
}

bool MainWindow::saveXLSX(QString fileName)
{
    const QList<SpectrumColumn> chosen = chosenColumns(*ui->GV, withGlobalReference(*ui->GV, namesToSave));
    if (chosen.isEmpty())
        return false;
    const QList<SpectrumColumn> columns = withPoints(chosen);
    if (columns.isEmpty()) {
        popupNotifier->popup(nothingToWriteText());
        return false;
    }
    const XlsxWorkbook book = SpectrumWorkbook::build(gatherWorkbookSettings(*this), columns);
    if (!book.saveAs(fileName)) {
        popupNotifier->popup(WriteFailure::withReason(tr("An error occured while saving. Please try again"), fileName));
        return false;
    }
    popupNotifier->popup(tr("Saved"));
    return true;
}

// ---- Open and save dialogs, drag and drop -----------------------------------

void MainWindow::prepareOpen()
{
    const QString tab = ui->tabWidget->currentTabName();
    if (tab == QLatin1String("Timelapse")) {
        modTimelapse->onUIOpen();
        return;
    }
    if (tab == QLatin1String("Beer-Lambert")) {
        modBeerLambert->onUIOpen();
        return;
    }
    if (tab != QLatin1String("Spectrum") && tab != QLatin1String("Colorimetry") &&
        tab != QLatin1String("Calibration")) {
        statusBar()->showMessage(tr("This tab has nothing to open"));
        return;
    }
    const QString filters = QStringList{tr("All supported formats") + QStringLiteral(" (*.csv *.txt *.spc)"),
                                        tr("Comma-separated values") + QStringLiteral(" (*.csv)"),
                                        tr("Text spectral file") + QStringLiteral(" (*.txt)"),
                                        tr("Spectroscopic file format") + QStringLiteral(" (*.spc)")}
                                .join(QStringLiteral(";;"));
    const QString fileName =
        dialogs(*this).openFileName(this, tr("Open spectral file"), startFolder(lastOpenFolderKey), filters);
    if (fileName.isEmpty())
        return;
    rememberFolder(lastOpenFolderKey, fileName);
    openFile(fileName);
}

void MainWindow::openFile(QString fileName)
{
    queuedOpens << fileName;
    openQueued();
}

void MainWindow::openQueued()
{
    while (!openTask && !queuedOpens.isEmpty()) {
        const QString fileName = queuedOpens.takeFirst();
        const FileChoice::OpenFormat format = FileChoice::openFormat(fileName);
        const bool text =
            format == FileChoice::OpenFormat::CsvWithHeader || format == FileChoice::OpenFormat::TxtWithoutHeader;
        // A large text file is read on a worker, the window going on
        // meanwhile; a small one at once, as a worker would cost more than
        // its read.
        if (text && QFileInfo(fileName).size() > readAtOnceBytes) {
            readOpenedText(fileName, format == FileChoice::OpenFormat::CsvWithHeader);
            return;
        }
        switch (format) {
        case FileChoice::OpenFormat::CsvWithHeader:
            openTXT(fileName, true);
            break;
        case FileChoice::OpenFormat::TxtWithoutHeader:
            openTXT(fileName, false);
            break;
        case FileChoice::OpenFormat::Spc:
            openSPC(fileName);
            break;
        case FileChoice::OpenFormat::None:
            popupNotifier->popup(tr("Nothing opened: only .csv, .txt and .spc files can be opened."));
            break;
        }
        emit fileOpenEnded(fileName);
    }
}

void MainWindow::setupSaveUI()
{
    const QString tab = ui->tabWidget->currentTabName();
    if (tab == QLatin1String("Timelapse")) {
        modTimelapse->onUISave();
        return;
    }
    if (tab == QLatin1String("Beer-Lambert")) {
        modBeerLambert->onUISave();
        return;
    }
    if (tab != QLatin1String("Spectrum") && tab != QLatin1String("Colorimetry")) {
        statusBar()->showMessage(tr("This tab has nothing to save"));
        return;
    }
    // A global reference that is not written is not offered either.
    const bool referenceSavable = savableGlobalReference(*ui->GV);
    QList<int> pointCounts;
    for (int i = 0; i < ui->GV->graphCount(); ++i) {
        const QCPGraph *graph = ui->GV->graph(i);
        pointCounts << (graph == ui->GV->getGlobalReferenceGraph() && !referenceSavable ? 0 : graph->dataCount());
    }
    namesToSave = FileChoice::savableGraphs(graphNames(*ui->GV), pointCounts, referenceSavable);
    if (namesToSave.isEmpty()) {
        popupNotifier->popup(tr("No graph to save"));
        return;
    }
    XlsxSaveBox box(&namesToSave, this);
    if (dialogs(*this).exec(box) == QDialog::Accepted)
        prepareSave();
}

void MainWindow::prepareSave()
{
    if (namesToSave.isEmpty()) {
        popupNotifier->popup(tr("Nothing to save"));
        return;
    }
    const QString filters = QStringList{tr("Comma-separated values") + QStringLiteral(" (*.csv)"),
                                        tr("Text spectral file") + QStringLiteral(" (*.txt)"),
                                        tr("Spectroscopic file format") + QStringLiteral(" (*.spc)")}
                                .join(QStringLiteral(";;"));
    QString filter;
    QString fileName = dialogs(*this).saveFileName(this, tr("Save graph as..."),
                                                   defaultSavePath(QStringLiteral("save_")), filters, &filter);
    if (fileName.isEmpty())
        return;
    fileName = FileChoice::withFilterSuffix(fileName, filter);
    if (!stillOnChart(*ui->GV, namesToSave, popupNotifier))
        return;
    switch (FileChoice::saveFormat(fileName)) {
    case FileChoice::SaveFormat::Csv:
        saveCSV(fileName, false);
        break;
    case FileChoice::SaveFormat::Txt:
        saveCSV(fileName, true);
        break;
    case FileChoice::SaveFormat::Spc:
        saveSPC(fileName);
        break;
    case FileChoice::SaveFormat::Xlsx:
        saveXLSX(fileName);
        break;
    case FileChoice::SaveFormat::None:
        // Writing nothing quietly would look like a save.
        popupNotifier->popup(tr("Nothing saved: the file name must end in .csv, .txt, .spc or .xlsx."));
        break;
    }
    rememberFolder(lastSaveFolderKey, fileName);
}

void MainWindow::updateSaveUI(QStringList newNames)
{
    namesToSave = newNames;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl &url : event->mimeData()->urls())
        openFile(url.toLocalFile());
}

// ---- Export Expert -----------------------------------------------------------

void MainWindow::launchSaveExpert()
{
    if (!modExport)
        modExport = std::make_shared<ModExport>();
    ExportExpertData data;
    data.serialNumber = ui->LB_SN->text();
    data.timestamp = QDateTime::currentDateTime();
    namesToSave.clear();
    for (int i = 0; i < ui->GV->graphCount(); ++i) {
        const QCPGraph &graph = *ui->GV->graph(i);
        if (graph.dataCount() == 0 || graph.name().startsWith(QLatin1String("Reference_")))
            continue;
        data.graphs << columnOf(*ui->GV, ui->GV->graph(i));
        data.names << graph.name();
        namesToSave << graph.name();
    }
    if (data.graphs.isEmpty()) {
        popupNotifier->popup(tr("No data to save."));
        return;
    }
    const bool wasShown = modExport->isVisible();
    modExport->refreshAndShow();
    // Without a parent it would open at the screen's corner: it opens over this window.
    if (!wasShown)
        modExport->move(frameGeometry().center() - modExport->rect().center());
    modExport->setExportData(data);
}

// ---- Plot export ---------------------------------------------------------------

void MainWindow::prepareSavePlot()
{
    const QString tab = ui->tabWidget->currentTabName();
    if (tab == QLatin1String("Spectrum")) {
        // The report shows the graphs drawn.
        QList<SpectrumColumn> shown;
        for (int i = 0; i < ui->GV->graphCount(); ++i) {
            QCPGraph *graph = ui->GV->graph(i);
            if (graph->visible() && graph->dataCount() > 0)
                shown << columnOf(*ui->GV, graph);
        }
        const QStringList headers{tr("Source"),       tr("Exposure (ms)"), tr("Gain"),
                                  tr("Capture mode"), tr("Cycles"),        tr("Rest time (ms)")};
        // How the graphs were taken, from their captures' records.
        using CaptureStatement::Setting;
        const auto stated = [&shown](Setting setting) {
            return tr(CaptureStatement::reportText(shown, setting).toUtf8().constData());
        };
        QString cycles = stated(Setting::Cycles);
        if (CaptureStatement::anyStopped(shown))
            cycles += QStringLiteral(", ") + stated(Setting::StoppedAfter);
        const QStringList values{stated(Setting::Excitation),  stated(Setting::Exposure), stated(Setting::Gain),
                                 stated(Setting::SeriesMode), cycles,                    stated(Setting::Rest)};
        PdfReport *report = ui->GV->savePlot(headers, values);
        if (!report)
            return; // nothing saved, nothing to say
        // The window stays usable while the report is made; the pointer says it is under way.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        connect(report, &PdfReport::finished, this, [this, report](bool written) {
            QApplication::restoreOverrideCursor();
            const QString failed = tr("An error occured. Please try again");
            if (written)
                popupNotifier->popup(tr("Exported"));
            else if (report->fileName().isEmpty()) // nothing to write
                popupNotifier->popup(failed);
            else
                popupNotifier->popup(WriteFailure::withReason(failed, report->fileName()));
        });
    } else if (tab == QLatin1String("Calibration")) {
        exportSensorImage();
    }
}


void MainWindow::exportSensorImage()
{
    const QString filters =
        tr("Comma-separated values") + QStringLiteral(" (*.csv);;") + tr("image") + QStringLiteral(" (*.png)");
    QString filter;
    QString fileName = dialogs(*this).saveFileName(
        this, tr("Save image as..."), startFolder(lastSaveFolderKey) + QStringLiteral("/img"), filters, &filter);
    if (fileName.isEmpty())
        return;
    fileName = FileChoice::withFilterSuffix(fileName, filter);
    rememberFolder(lastSaveFolderKey, fileName);
    const SensorFrame frame = lastSensorFrame(*this);
    switch (FileChoice::imageFormat(fileName)) {
    case FileChoice::ImageFormat::Csv:
        // A written image is not announced; a failure is.
        reportWriteFailure(popupNotifier,
                           SpectrumTextFile::writeFile(fileName, SensorImageFile::csvBytes(frame), true), fileName);
        break;
    case FileChoice::ImageFormat::Png: {
        // Encoded first, then written beside the file it replaces.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!SensorImageFile::greyImage(frame).save(&buffer, "PNG"))
            popupNotifier->popup(tr("An error occured while saving. Please try again"));
        else
            reportWriteFailure(popupNotifier, SpectrumTextFile::writeFile(fileName, png, false), fileName);
        break;
    }
    case FileChoice::ImageFormat::None:
        popupNotifier->popup(tr("Nothing saved: the file name must end in .csv or .png."));
        break;
    }
}
