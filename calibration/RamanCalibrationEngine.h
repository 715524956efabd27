#pragma once
// Placeholder: interface used by the shell; replaced by the full Raman recalibration engine.

#include "OrlaParams.h"

#include <QObject>

namespace Spectrum
{
class SpectrumBaseObject;
}

// Recalibrates the laser wavelength of a Raman device from captures.
class RamanCalibrationEngine : public QObject
{
    Q_OBJECT

public:
    explicit RamanCalibrationEngine(QObject *parent = nullptr);
    ~RamanCalibrationEngine() override;

public Q_SLOTS:
    void onDevParamsChanged(OrlaParams newParams);
    // Reads the capture from processedX and processedY.
    void onNewCapture(const Spectrum::SpectrumBaseObject &spectrum);

Q_SIGNALS:
    void requestCapture();
    void requestSetSourceId(int sourceId); // 0-based
    void devParamsChanged(OrlaParams newParams);
    void requestSaveAdvancedParams();
};
