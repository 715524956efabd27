#pragma once
// Placeholder: interface used by the shell; replaced by the full script runner tab.

#include "IModule.h"
#include "Theme.h"

#include <QWidget>

// The "Python" tab: runs a user script that talks to the application.
class ModPython : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModPython(QWidget *parent = nullptr);
    ~ModPython() override;

public Q_SLOTS:
    void onNewTheme(THEME_T theme);

Q_SIGNALS:
    void pythonStateChanged(bool isRunning);
    void clearSource(); // before a user script starts
};
