#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "ShellLogging.h"

#include "Notifier.h"
#include "OrlaChart.h"

#include "AppHelpers.h"
#include "ExtendedSourceController.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "SpcFile.h"
#include "SpectrumImporter.h"
#include "SpectrumTextFile.h"
#include "ui_mainwindow.h"

#include <QDateTime>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>

namespace
{

// What the file header records, as the form shows it now.
AcquisitionHeader gatherHeader(const MainWindow &window)
{
    const Ui_MainWindow *ui = window.ui;
    AcquisitionHeader header;
    header.serialLabel = ui->LB_SN->text();
    header.sourceLabel = ui->LB_SOURCE->text();
    if (const ExtendedSourceController *sources = window.sourceController) {
        header.sourceIndex = sources->currentSourceIndex();
        header.sourceName = sources->currentSourceName();
        header.pwmPercent = sources->pwmPercent();
        header.pwmPeriodUs = sources->pwmPeriodUs();
    }
    header.exposureLabel = ui->LB_EXPO->text();
    header.gainLabel = ui->LB_GAIN->text();
    header.xUnit = ui->XNCB->isChecked() ? 0 : ui->XRCB->isChecked() ? 3 : 2;
    header.yUnit = ui->YRAWCB->isChecked() ? 0 : ui->YTRACB->isChecked() ? 2 : ui->YREFCB->isChecked() ? 1 : 3;
    header.laserWavelength = ui->GV->getLaserWavelength();
    header.bitDepth = window.params.apparentBitDepth;
    header.timestamp = timestampNow();
    header.modeLabel = ui->LB_MODE->text();
    header.cyclesLabel = ui->LB_CYCLES->text();
    header.restLabel = ui->LB_REST->text();
    header.preheatState = window.preheatState;
    return header;
}

// The chart's graphs named in graphNames, as displayed, in the order the
// files write them.
QList<SpectrumColumn> chosenColumns(const OrlaChart &chart, const QStringList &graphNames)
{
    QStringList names;
    for (int i = 0; i < chart.graphCount(); ++i)
        names << chart.graph(i)->name();
    QList<SpectrumColumn> columns;
    for (int index : SpectrumTextFile::chooseGraphs(names, graphNames)) {
        SpectrumColumn column;
        column.name = names[index];
        for (const QCPGraphData &point : *chart.graph(index)->data()) {
            column.x << point.key;
            column.y << point.value;
        }
        columns << column;
    }
    return columns;
}

// Shows the outcome of a write; true when the file was written.
bool reportWrite(notifier *popups, SpectrumTextFile::WriteResult result)
{
    switch (result) {
    case SpectrumTextFile::WriteResult::OpenFailed:
        popups->popup(MainWindow::tr("An error occured while opening file. Please try again"));
        return false;
    case SpectrumTextFile::WriteResult::WriteFailed:
        popups->popup(MainWindow::tr("An error occured while saving. Please try again"));
        return false;
    case SpectrumTextFile::WriteResult::Written:
        break;
    }
    popups->popup(MainWindow::tr("Saved"));
    return true;
}

} // namespace

bool MainWindow::saveCSV(QString fileName, bool noHeader)
{
    return saveSpectrumText(fileName, namesToSave, noHeader);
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
    const QList<SpectrumColumn> columns = chosenColumns(*ui->GV, graphNames);
    if (fileName.isEmpty() || columns.isEmpty()) {
        popupNotifier->popup(tr("No filename. Please try again"));
        return false;
    }
    const AcquisitionHeader header = gatherHeader(*this);
    const QByteArray bytes =
        noHeader ? SpectrumTextFile::txtFile(header, columns, fileName) : SpectrumTextFile::csvFile(header, columns);
    return reportWrite(popupNotifier, SpectrumTextFile::writeFile(fileName, bytes, true));
}

bool MainWindow::saveSpectrumSpc(const QString &fileName, const QStringList &graphNames)
{
    const QList<SpectrumColumn> columns = chosenColumns(*ui->GV, graphNames);
    if (fileName.isEmpty() || columns.isEmpty()) {
        popupNotifier->popup(tr("No filename. Please try again"));
        return false;
    }
    // Checked before the file is opened, so an existing file is never
    // truncated for nothing.
    const SpectrumColumn &spectrum = columns.first();
    if (spectrum.x.isEmpty()) {
        popupNotifier->popup(tr("Empty spectrum"));
        return false;
    }
    const AcquisitionHeader header = gatherHeader(*this);
    const QByteArray bytes = spcSpectrumFile(
        spectrum.x, spectrum.y, SpcFile::writtenXType(ui->XNCB->isChecked(), header.laserWavelength),
        SpcFile::writtenYType(header.yUnit), QDateTime::currentDateTimeUtc(), SpectrumTextFile::spcMemo(header));
    return reportWrite(popupNotifier, SpectrumTextFile::writeFile(fileName, bytes, false));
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
    QList<ImportedSpectrum> records;
    double ramanWavelength = 0;
    const int result = importSpectrumFile(fileName, hasHeader, &records, &ramanWavelength);
    if (ramanWavelength > 0)
        ui->GV->setLaserWavelength(float(ramanWavelength));
    switch (result) {
    case ImportOk:
        break;
    case ImportUnreadable:
        popupNotifier->popup(tr("An error occured while opening file. Please try again"));
        return false;
    case ImportEmptyFile:
        popupNotifier->popup(tr("This file is empty or invalid"));
        return false;
    default:
        popupNotifier->popup(tr("An error occured while opening the file"));
        return false;
    }

    if (ui->tabWidget->currentTabName() == QLatin1String("Calibration") && calibrationFileImport) {
        if (!records.isEmpty())
            calibrationFileImport(records.first());
    } else {
        for (const SpectrumToDraw &spectrum : pairReferences(records)) {
            ui->GV->importSpectrum(spectrum.name, spectrum.x, spectrum.y, spectrum.xUnit, spectrum.yUnit,
                                   spectrum.referenceX, spectrum.referenceY);
            ui->GV->setGraphColorByName(spectrum.name, randomColor());
        }
    }
    ui->GV->legendRefresh();
    ui->GV->refresh(true);
    ui->GV->autoScaleXY();
    return true;
}

bool MainWindow::openSPC(QString fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        popupNotifier->popup(tr("An error occured while opening file. Please try again"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    qCDebug(lcShell) << "File size is" << bytes.size();
    const SpcSpectrum spectrum = readSpcSpectrum(bytes, fileName);
    if (spectrum.x.isEmpty()) {
        popupNotifier->popup(spectrum.error);
        return false;
    }
    ui->GV->importSpectrum(spectrum.name, spectrum.x, spectrum.y, spectrum.xUnit, spectrum.yUnit, {}, {});
    ui->GV->autoScaleXY();
    return true;
}

// To be filled by the file work: open and save dialogs, export, drag and drop.

void MainWindow::prepareOpen()
{
}

void MainWindow::setupSaveUI()
{
}

void MainWindow::launchSaveExpert()
{
}

// The Spectrum tab's export: the PDF report with the acquisition labels.
void MainWindow::prepareSavePlot()
{
    if (ui->tabWidget->currentTabName() != QLatin1String("Spectrum"))
        return;
    const QStringList headers{tr("Source"),       tr("Exposure (ms)"), tr("Gain"),
                              tr("Capture mode"), tr("Cycles"),        tr("Rest time (ms)")};
    QStringList values;
    for (const QLabel *label : {ui->LB_SOURCE, ui->LB_EXPO, ui->LB_GAIN, ui->LB_MODE, ui->LB_CYCLES, ui->LB_REST})
        values << label->text();
    if (ui->GV->savePlot(headers, values))
        popupNotifier->popup(tr("Exported"));
    else
        popupNotifier->popup(tr("An error occured. Please try again"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}
