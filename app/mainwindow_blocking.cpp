#include "MainWindow.h"
#include "ui_mainwindow.h"

// Captures taken inside a running procedure (auto exposure, intensity
// calibration) rather than through the capture cycle.

bool MainWindow::captureSpectrumBlocking(QVector<double> &tab, int)
{
    tab.clear();
    return false;
}

void MainWindow::on_LFAE_toggled(bool)
{
}
