#include "MainWindow.h"

// To be filled by the theme work.

void MainWindow::setTheme(THEME_T)
{
}
