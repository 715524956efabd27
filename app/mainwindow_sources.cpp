#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "DeviceCommandSet.h"
#include "ModuleTypeDialog.h"

// Light sources: the source selector of modules without memory, the source
// requests of scripts behind the laser interlock, and what the capture cycle
// reads of the selected source. The module set-up and the preheat cycle are
// still to be filled.

namespace
{

// Whether source k forces multi-exposure for the sensor: the first
// multi-exposure block aimed at that sensor decides.
bool forcesMultiExposure(const QList<EEPROM_SOURCE_STRUCT_V4> &sources, int k, int sensorType)
{
    if (k < 0 || k >= sources.size())
        return false;
    for (const EEPROM_MULTI_EXPOSURE_STRUCT &block : sources[k].multiExposureParametersArray) {
        if (block.targetCamera == sensorType)
            return block.forceMultiExposure != 0;
    }
    return false;
}

} // namespace

void MainWindow::getUVModuleType()
{
    const QList<QPair<int, QString>> sources = moduleTypeDialog::askUVModuleSources();
    if (!sources.isEmpty())
        ui->sourcesBox->setSources(sources);
}

void MainWindow::handleScriptSourceRequest(ScriptSourceRequest request, int sourceId, int value)
{
    // Scripts number the sources from 1.
    session->lightRequest(DeviceSession::LightRequest(request), sourceId - 1, value);
}

void MainWindow::restartPreheatTimer()
{
    if (inactivityTimer.isActive())
        inactivityTimer.start();
}

bool MainWindow::sourceSensorFlag() const
{
    return forcesMultiExposure(sourceTable, ui->sourcesBox->checkedSourceId(), params.sensorType);
}

void MainWindow::handleSourceChanged()
{
}

void MainWindow::handlePreheatButtonPressed()
{
}

void MainWindow::stopPreheatCycle()
{
}

void MainWindow::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4>)
{
}

void MainWindow::onNewReferenceMaterial(EEPROM_REF_STRUCT_V1)
{
}

void MainWindow::resetPreheat(bool)
{
}
