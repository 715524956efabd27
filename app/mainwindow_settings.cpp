#include "MainWindow.h"

#include <QSettings>

// To be filled by the settings work: the other steps of loadSettings, the
// settings dialog and the user modes.

void MainWindow::loadSettings()
{
    QSettings settings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"));
    settings.beginGroup(QStringLiteral("MainWindow"));
    // Applied at the end of construction, once the user mode and the module
    // settings have decided which tabs are visible.
    restoredTabIndex = settings.value(QStringLiteral("INDEX.TAB"), 0).toInt();
    settings.endGroup();
    applyUserMode();
}

void MainWindow::applyUserMode()
{
    applyModuleTabSettings();
}

void MainWindow::displaySettingsMenu()
{
}

void MainWindow::onRememberSwitchToggled(int)
{
}
