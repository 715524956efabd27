#include "MainWindow.h"

// To be filled by the calibration work: the slots of the calibration page.

void MainWindow::recomputeCalibration()
{
}

void MainWindow::on_PBCALLOAF_pressed()
{
}

void MainWindow::on_PBCALLOAM_pressed()
{
}

void MainWindow::on_PBCALRFLASH_pressed()
{
}

void MainWindow::on_PBCALCPI_pressed()
{
}

void MainWindow::on_PBCALWRITEFILE_pressed()
{
}

void MainWindow::on_PBCALERASE_pressed()
{
}

void MainWindow::on_CALSL_valueChanged(int)
{
}

void MainWindow::on_CALSB_valueChanged(double)
{
}
