#include "MainWindow.h"

#include "RamanCalibrationEngine.h"

// The Raman laser-wavelength recalibration: the engine asks for its settings,
// source and capture through the connections made in the wiring.
void MainWindow::runRamanRecalibration()
{
    ramanEngine->start();
}
