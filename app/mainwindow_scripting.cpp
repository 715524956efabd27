#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "OrlaChart.h"
#include "SourcesBox.h"

#include <QColor>

namespace
{

// The source checked when a user script started; -1 checks "None" again.
int sourceBeforeScript = -1;

} // namespace

void MainWindow::onNewProcessedSpectrum(QString name, BaseSpectrum spec)
{
    ui->GV->addSpectrum(name, spec.x, spec.y, true);
}

void MainWindow::onPythonStateChanged(bool isRunning)
{
    // The script chooses the light itself; the user's choice comes back after it.
    if (isRunning) {
        sourceBeforeScript = ui->sourcesBox->checkedSourceId();
        ui->sourcesBox->selectNone();
    } else {
        ui->sourcesBox->setSourceChecked(sourceBeforeScript);
    }
}
