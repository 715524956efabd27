#pragma once

#include "OrlaParams.h"
#include "SpectrumObjects.h"

#include <QObject>

// Re-measures the laser wavelength of a Raman device: captures a reference
// material whose line has a known Raman shift, finds the line and stores the
// laser wavelength that puts it at that shift. It never talks to the board:
// settings, the light source, the capture and the save are requests to the
// main window, which answers through the slots.
class RamanCalibrationEngine : public QObject
{
    Q_OBJECT

public:
    explicit RamanCalibrationEngine(QObject *parent = nullptr);
    ~RamanCalibrationEngine() override;

    // 1 reload the settings, 2 idle, 3 waiting for the capture, 5 stop requested.
    int state = 1;
    OrlaParams params;
    Spectrum::SpectrumObject capture; // the last capture received while running
    bool running = false;
    bool captureRequested = false;
    bool captureReceived = false;
    bool stopRequested = false;
    bool found = false;
    double newLaserWavelength = 0; // nm
    QString failure;               // why the last run found nothing

public Q_SLOTS:
    void start();
    // Ends a run: the failure box when one was running, then back to idle.
    void stop();
    // Reads the capture from processedX and processedY; ignored unless running.
    void onNewCapture(const Spectrum::SpectrumBaseObject &spectrum);
    // The run's capture ended without one (refused, timed out, ABORT, the
    // board lost): the run ends as a stop does, its settings given back.
    void onCaptureLost(const QString &why);
    void onDevParamsChanged(OrlaParams newParams);

Q_SIGNALS:
    void requestCapture();
    void requestSetSourceId(int sourceId); // 0-based
    void devParamsChanged(OrlaParams newParams);
    void requestSaveAdvancedParams();
    // Around a run: before its settings go out, and once the user's exposure
    // and gain have been asked back (before the result box).
    void runStarted();
    void runEnded();

private:
    void step();
    void computeLaserWavelength();
    void showResult(bool success);
    // The user's exposure and gain back, once a run is over.
    void restoreUserSettings();

    float userExposureMs = 0;
    float userGain = 0;
};
