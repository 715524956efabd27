#include "MainWindow.h"

// To be filled by the device work: the acquisition settings.

void MainWindow::on_SPBT_pressed()
{
}

void MainWindow::on_ICCB_stateChanged(int)
{
}

void MainWindow::on_PCCB_stateChanged(int)
{
}

void MainWindow::on_PMCB_stateChanged(int)
{
}

void MainWindow::on_LED1CB_stateChanged(int)
{
}

void MainWindow::on_LED2CB_stateChanged(int)
{
}

void MainWindow::setFreeRunningMode(bool)
{
}

void MainWindow::getLaserWavelength()
{
}
