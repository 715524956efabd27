#pragma once
// Placeholder: interface used by the shell; replaced by the full colorimetry module.

#include "IModule.h"
#include "OrlaParams.h"
#include "Theme.h"

#include <QVector>
#include <QWidget>

namespace Spectrum
{
class SpectrumBaseObject;
}

// The "Colorimetry" tab: colour values of captured samples.
class ModLighting : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModLighting(QWidget *parent = nullptr);
    ~ModLighting() override;

    // True while the module holds no sample.
    bool isEmpty() const;
    // Coefficient curve on the device grid; the module resamples it onto its own grid.
    void setReferenceMaterial(QVector<double> x, QVector<double> coefficients);

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams params);
    void onNewReference(const Spectrum::SpectrumBaseObject &spectrum);
    void onDarkChanged(bool isDarkValid);
    void onRefValidChanged(bool isValid);
    void onNewTheme(THEME_T theme);
    // With forceImport false only a capture the module asked for is taken.
    void importSpectrum(const Spectrum::SpectrumBaseObject &spectrum, bool forceImport);
    void saveColorimetryDataUI();
    void openColorimetryDataUI();
    void onClearColo();

Q_SIGNALS:
    void captureRequested();
};
