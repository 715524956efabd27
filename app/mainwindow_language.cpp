#include "MainWindow.h"

#include <QEvent>

// To be filled by the language work.

void MainWindow::createLanguageMenu()
{
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}
