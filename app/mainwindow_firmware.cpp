#include "MainWindow.h"

// To be filled by the firmware work.

void MainWindow::on_DFU_OLE_pressed()
{
}

void MainWindow::on_STDFU_BT_pressed()
{
}
