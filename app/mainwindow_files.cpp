#include "MainWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

// To be filled by the file work: open, save, export, drag and drop.

void MainWindow::prepareOpen()
{
}

void MainWindow::setupSaveUI()
{
}

void MainWindow::launchSaveExpert()
{
}

void MainWindow::prepareSavePlot()
{
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}
