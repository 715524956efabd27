#pragma once
// Placeholder: interface used by the shell; replaced by the full Beer-Lambert module.

#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QVector>
#include <QWidget>

// The "Beer-Lambert" tab: concentration regression over absorbance.
class ModBeerLambert : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModBeerLambert(QWidget *parent = nullptr);
    ~ModBeerLambert() override;

public Q_SLOTS:
    void onNewCapture(QVector<double> x, QVector<double> y);
    void onNewReference(QVector<double> x, QVector<double> y);
    void onDarkValid(bool isValid);
    void onReferenceValid(bool isValid);
    void onDevParamsChanged(OrlaParams params);
    void onNewTheme(THEME_T theme);
    // Replots the chart of the current inner tab.
    void refresh();
    void onUISave();
    void onUIOpen();

Q_SIGNALS:
    void requestCapture();
    void devParamsChanged(OrlaParams params);
};
