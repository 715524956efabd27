#pragma once
// Placeholder: interface used by the shell; replaced by the full automatic recalibration module.

#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QVector>
#include <QWidget>

namespace Spectrum
{
class SpectrumBaseObject;
}

// The "Auto-calibration" tab: recalibrates the wavelength polynomial against
// a lamp's emission lines.
class ModAutorecal : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModAutorecal(QWidget *parent = nullptr);
    ~ModAutorecal() override;

    // Replots the module's own chart.
    void refresh();
    // Back to the first step; the dark validity stays.
    void abort();

public Q_SLOTS:
    void onNewPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void onDarkValid(bool isValid);
    void onDevParamsChanged(OrlaParams params);
    void onNewCapture(const Spectrum::SpectrumBaseObject &spectrum);
    void onNewTheme(THEME_T theme);

Q_SIGNALS:
    void requestCapture();
    void requestDark();
    void requestPolycalData();
    void newPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void newTemporaryPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void devParamsChanged(OrlaParams params);
    void requestSetSourceId(int sourceId); // 0-based; -1 for no source
};
