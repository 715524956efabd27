#include "MainWindow.h"

// To be filled by the module work: capture routing to the modules.

void MainWindow::moduleInteface_newCapture(QVector<double>, QVector<double>)
{
}

void MainWindow::moduleInteface_newCapture(const Spectrum::SpectrumBaseObject &)
{
}
