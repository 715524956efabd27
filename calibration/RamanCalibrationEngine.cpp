/*
 * Runs one Raman laser-wavelength recalibration as a small state machine: every slot updates a
 * flag or the params and then calls step(), which acts on the current state. State 1 reloads the
 * shared settings file and falls through to state 2. In state 2, once running, the run's exposure,
 * gain and light source go out and a capture is asked for. State 3 waits for that capture,
 * evaluates it through RamanRecalibration and, when a line was found, writes the new laser
 * wavelength and asks for the save. A stop sends step to the default branch, which resets to state
 * 1 and gives the user's settings back when they had been replaced.
 */
#include "RamanCalibrationEngine.h"

#include "OpenMessage.h"

#include "RamanRecalibration.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QWidget>

namespace
{
// Shared by every engine, like the file they come from.
RamanRecalibration::Config settings;

void readRamanCalibrationConfig()
{
    RamanRecalibration::readConfigFile(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                           QLatin1String(RamanRecalibration::configFile),
                                       settings);
}
} // namespace

RamanCalibrationEngine::RamanCalibrationEngine(QObject *parent) : QObject(parent), capture(nullptr)
{
    // With running still false, this step only reads the settings file and leaves the engine
    // resting in state 2 until start().
    step();
}

RamanCalibrationEngine::~RamanCalibrationEngine() = default;

void RamanCalibrationEngine::start()
{
    // From state 2 the run's settings go out at once; after a finished run the state is 1, so the
    // settings file is read again first.
    running = true;
    step();
}

void RamanCalibrationEngine::stop()
{
    // The flag sends step to the default branch whatever the state, so a stop while idle only
    // clears flags and shows no box.
    stopRequested = true;
    step();
}

void RamanCalibrationEngine::onNewCapture(const Spectrum::SpectrumBaseObject &spectrum)
{
    if (!running)
        return;
    // The capture is kept in the engine's own spectrum so computeLaserWavelength can read it when
    // step reaches state 3.
    capture.copyDataFrom(spectrum);
    captureReceived = true;
    step();
}

void RamanCalibrationEngine::onCaptureLost(const QString &why)
{
    // Only the capture this run is waiting for counts; a loss reported in any other state is
    // ignored.
    if (!running || state != 3)
        return;
    qWarning().noquote() << "[RAMAN] the calibration capture did not come:" << why;
    stop();
}

void RamanCalibrationEngine::onDevParamsChanged(OrlaParams newParams)
{
    params = newParams;
    step();
}

void RamanCalibrationEngine::step()
{
    // A pending stop overrides every other state.
    if (stopRequested)
        state = 5;
    switch (state) {
    case 1:
        readRamanCalibrationConfig();
        captureReceived = false;
        stopRequested = false;
        captureRequested = false;
        found = false;
        state = 2;
        Q_FALLTHROUGH();
    case 2:
        if (running && !captureRequested) {
            // The state moves first: the parameter broadcast comes back here
            // inside the emission.
            captureRequested = true;
            state = 3;
            emit runStarted();
            // The user's values are saved before being overwritten, so that restoreUserSettings
            // can put them back.
            userExposureMs = params.integrationTime;
            userGain = params.gain;
            params.integrationTime = float(settings.exposureMs);
            params.gain = float(settings.gain);
            emit devParamsChanged(params);
            emit requestSetSourceId(settings.sourceId);
            emit requestCapture();
        }
        break;
    case 3:
        if (!captureReceived)
            break;
        // Taken once: the broadcasts below step again before this one ends.
        captureReceived = false;
        computeLaserWavelength();
        // The board's laser wavelength changes only on success; otherwise the box reports the
        // reason set by the evaluation.
        if (found && running) {
            qInfo().nospace() << "[RAMAN] writing the laser wavelength " << newLaserWavelength << " nm to the board";
            params.laserWavelength = float(newLaserWavelength);
            emit devParamsChanged(params);
            emit requestSaveAdvancedParams();
        }
        // The user's settings and runEnded go out before the result box.
        restoreUserSettings();
        showResult(found);
        // Ending in state 1 rather than 2 makes the next start re-read the settings file.
        state = 1;
        running = false;
        break;
    default: {
        // A stop ends the run here, so the engine is usable again at once.
        // Idle before the settings go back: their broadcast steps again.
        const bool wasRunning = running;
        // captureRequested is true only after state 2 has saved and replaced the user's exposure
        // and gain, so restoring without it would send out values that were never saved.
        const bool settingsSent = captureRequested;
        running = false;
        captureRequested = false;
        captureReceived = false;
        stopRequested = false;
        state = 1;
        if (wasRunning) {
            if (settingsSent)
                restoreUserSettings();
            // The stop replaces whatever reason an earlier run left.
            failure = tr("the run was stopped");
            showResult(false);
        }
        break;
    }
    }
}

void RamanCalibrationEngine::restoreUserSettings()
{
    params.integrationTime = userExposureMs;
    params.gain = userGain;
    emit devParamsChanged(params);
    emit runEnded();
}

void RamanCalibrationEngine::computeLaserWavelength()
{
    if (!running)
        return;
    const RamanRecalibration::Evaluation evaluation =
        RamanRecalibration::evaluate(capture.processedX, capture.processedY, double(params.laserWavelength), settings);
    found = evaluation.found;
    newLaserWavelength = evaluation.newLaserWavelength;
    failure = evaluation.failure;
}

void RamanCalibrationEngine::showResult(bool success)
{
    // The box needs a widget parent; with any other parent the result is only in the fields.
    auto *window = qobject_cast<QWidget *>(parent());
    if (!window)
        return;
    // Six significant digits: 785.049321 shows as "785.049nm".
    const QString text = success ? tr("Raman recalibration successful.\nLaser Wavelength: ") +
                                       QString::number(newLaserWavelength, 'g', 6) + QStringLiteral("nm")
                                 : tr("Raman recalibration couldn't complete: %1.").arg(failure);
    // Shown from a capture's completion: no event loop may run under it.
    OpenMessage::show(QMessageBox::Information, tr("Veltranova"), text, window);
}
