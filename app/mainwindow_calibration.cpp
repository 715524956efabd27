#include "MainWindow.h"

// To be filled by the calibration work: the slots of the calibration page.
// The intensity calibration's are in mainwindow_intcal.cpp.

void MainWindow::runRamanRecalibration()
{
}
