#pragma once
// Placeholder: interface used by the shell; replaced by the full timelapse module.

#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QVector>
#include <QWidget>

class TimelapseChart;

// The "Timelapse" tab: a timed series of captures shown as a 3D surface.
class ModTimelapse : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModTimelapse(QWidget *parent = nullptr);
    ~ModTimelapse() override;

    // Never null once the module exists.
    TimelapseChart *chart() const;

public Q_SLOTS:
    void onNewCapture(QVector<double> x, QVector<double> y);
    void onNewReference(QVector<double> x, QVector<double> y);
    void onDevParamsChanged(OrlaParams params);
    void onNewTheme(THEME_T theme);
    void onClearTimelapse();
    void refresh(bool forceReplot = false);
    void onUISave();
    void onUIOpen();

Q_SIGNALS:
    void requestCapture();

private:
    TimelapseChart *timelapseChart; // child widget
};
