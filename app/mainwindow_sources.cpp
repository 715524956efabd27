#include "MainWindow.h"

// To be filled by the device work: source modules and preheat.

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
