#include "MainWindow.h"

// To be filled by the device work: the capture cycle, dark and reference
// acquisition and the automatic exposure.

void MainWindow::on_CSBT_pressed()
{
}

void MainWindow::on_ABBT_pressed()
{
}

void MainWindow::on_LFCB_toggled(bool)
{
}

void MainWindow::on_LFAE_toggled(bool)
{
}

void MainWindow::on_BGBT_pressed()
{
}

void MainWindow::on_REFBT_pressed()
{
}

void MainWindow::on_CABT_pressed()
{
}

void MainWindow::requestNewDark()
{
}

void MainWindow::requestNewReference()
{
}

void MainWindow::set_BGBT_invalid()
{
}

void MainWindow::set_REFBT_invalid()
{
}
