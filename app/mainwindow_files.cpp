#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Notifier.h"
#include "OrlaChart.h"

#include <QDragEnterEvent>
#include <QDropEvent>

// To be filled by the file work: open, save, export, drag and drop.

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
