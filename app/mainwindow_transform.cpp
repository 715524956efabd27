#include "MainWindow.h"

// To be filled by the transform work: the transform dialogs and their settings.

void MainWindow::onTransformNormalize()
{
}

void MainWindow::onTransformSmoothing()
{
}

void MainWindow::onTransformBaselineFit()
{
}

void MainWindow::spectrum_setSmoothingEnabled(bool)
{
}

void MainWindow::loadTransformSettings()
{
    loadMathOperations();
}
