#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AcquisitionSettings.h"
#include "CaptureRouting.h"
#include "DeviceCommandSet.h"
#include "Interlock.h"
#include "LegacyIntercom.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "ReplotBatch.h"
#include "ScriptSettings.h"
#include "SpectrumObjects.h"
#include "Waiting.h"

#include <QDebug>
#include <QList>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <utility>

// Capture requests and what a capture draws; the cycle itself (when CPI
// goes out, gathering, retries, the running mean, dark and reference
// latching) runs in the device session.

namespace
{

// Off is the theme's own button, so it follows every theme change; a lit
// button keeps its colour, with black or white text, whichever reads on it.
void paintActionButton(QPushButton *button, ButtonLight light)
{
    if (light == ButtonLight::Off) {
        button->setPalette(QPalette());
        return;
    }
    const Rgb rgb = buttonRgb(light);
    const QColor fill(rgb.red, rgb.green, rgb.blue);
    const int luma = (299 * rgb.red + 587 * rgb.green + 114 * rgb.blue) / 1000;
    QPalette palette = button->palette();
    palette.setBrush(QPalette::All, button->backgroundRole(), fill);
    palette.setBrush(QPalette::All, button->foregroundRole(), luma > 128 ? QColor(Qt::black) : QColor(Qt::white));
    button->setPalette(palette);
}

} // namespace

// A single capture asked on the Timelapse or Beer-Lambert tab is that
// module's (on Beer-Lambert a standard, which the module keeps in order with
// its test solution), unless the timelapse series runs: its captures are
// asked on its schedule alone. Anything else pressed here is the user's.
void MainWindow::on_CSBT_pressed()
{
    const CaptureOwner owner =
        CaptureRouting::capturePressOwner(ui->tabWidget->currentTabName(), ui->CCCB->isChecked(),
                                          session->seriesInProgress(), modTimelapse->seriesRunning());
    if (owner == CaptureOwner::BeerLambert)
        modBeerLambert->captureStandard();
    else
        askCapture(owner);
}

// The script link learns which request answers the script that asked. Its
// conditions are what the script itself set, the panel's for the rest; asked
// before the board's parameters are known, they are taken at the handshake.
void MainWindow::askScriptCapture()
{
    const QObject *script = intercom->requester();
    const bool parametersKnown = boardParametersKnown();
    restartPreheatTimer();
    lastCaptureRequest = session->requestCapture(
        CaptureOwner::Script,
        parametersKnown ? std::optional<CaptureConditions>(scriptConditions(script)) : std::nullopt, script);
    const QList<CaptureRequest> pending = session->pendingRequests();
    if ((lastCaptureRequest == DeviceSession::Request::Accepted ||
         lastCaptureRequest == DeviceSession::Request::Queued) &&
        !pending.isEmpty() && pending.last().owner == CaptureOwner::Script) {
        intercom->captureAsked(pending.last().id);
        if (!parametersKnown)
            scriptRequestsBeforeHandshake.insert(pending.last().id, script);
    }
}

// A script's own values as the panel's fields hold them once it set them:
// the board gets for its captures what the panel shows (a gain sent as
// 1000·log10(12) is 12, not 11.999).
CaptureConditions MainWindow::scriptConditions(const QObject *script) const
{
    CaptureConditions conditions = intercom->conditionsOf(script, session->askedConditions(), params.sensorType);
    conditions.exposureMs =
        float(AcquisitionSettings::readExposureMs(AcquisitionSettings::editText(conditions.exposureMs)));
    conditions.gain = AcquisitionSettings::readGain(AcquisitionSettings::editText(conditions.gain));
    return conditions;
}

void MainWindow::askCapture(CaptureOwner owner)
{
    restartPreheatTimer();
    // The timelapse series' captures share one x, whatever the panel says now.
    const std::optional<bool> pixelMode =
        owner == CaptureOwner::Timelapse ? modTimelapse->seriesPixelMode() : std::nullopt;
    lastCaptureRequest = session->requestCapture(owner, std::nullopt, nullptr, pixelMode);
}

// A board's identity (its sensor and firmware) was adopted since the start;
// a reconnection keeps it until the next board's.
bool MainWindow::boardParametersKnown() const
{
    return params.firmwareVersion > 0;
}

void MainWindow::showScriptExposure(float exposureMs)
{
    if (!boardParametersKnown()) {
        heldScriptExposure = exposureMs;
        return;
    }
    // Saved as the field reads it: nothing new, nothing to send.
    const QString text = AcquisitionSettings::editText(exposureMs);
    if (ui->ETEB->text() == text && float(AcquisitionSettings::readExposureMs(text)) == params.integrationTime)
        return;
    ui->ETEB->setText(text);
    saveAcquisition(false);
}

void MainWindow::showScriptGain(float sentGain)
{
    if (!boardParametersKnown()) {
        heldScriptGain = sentGain;
        return;
    }
    const std::optional<float> gain = ScriptSettings::gain(sentGain, params.sensorType);
    if (!gain)
        return;
    const QString text = AcquisitionSettings::editText(*gain);
    if (ui->GGEB->text() == text && AcquisitionSettings::readGain(text) == params.gain)
        return;
    ui->GGEB->setText(text);
    saveAcquisition(false);
}

void MainWindow::applyScriptWorkHeldForHandshake()
{
    if (const std::optional<float> exposure = std::exchange(heldScriptExposure, std::nullopt))
        showScriptExposure(*exposure);
    if (const std::optional<float> gain = std::exchange(heldScriptGain, std::nullopt))
        showScriptGain(*gain);
    const QHash<quint64, const QObject *> asked = std::exchange(scriptRequestsBeforeHandshake, {});
    for (auto request = asked.cbegin(); request != asked.cend(); ++request)
        session->setWaitingConditions(request.key(), scriptConditions(request.value()));
}

void MainWindow::on_LFCB_toggled(bool checked)
{
    // Without a board no capture would come: the switch stays off and says why.
    if (checked && session->connection() == ConnectionState::NotConnected) {
        statusBar()->showMessage(tr("Live feed needs a board: none is connected."));
        const QSignalBlocker quiet(ui->LFCB);
        ui->LFCB->setChecked(false);
        return;
    }
    if (!session->setLiveFeed(checked)) {
        // Runs this slot again, switched off.
        ui->LFCB->setChecked(false);
        return;
    }
    waitMs(200);
}

void MainWindow::on_ABBT_pressed()
{
    restartPreheatTimer();
    // The dark and reference in force stay so: the reconnection keeps them.
    session->abort();
    ui->LFCB->setChecked(false);
    ui->CCCB->setChecked(false);
    if (preheatState != 0)
        stopPreheatCycle();
    resetDeviceState();
}

void MainWindow::updateCaptureButtonText(bool idle)
{
    ui->CSBT->setText(idle ? tr("CAPTURE") : tr("STOP"));
}

bool MainWindow::isCaptureVaried(QByteArray data)
{
    return ::isCaptureVaried(data, params.apparentBitDepth);
}

void MainWindow::redrawSpectrum(QByteArray receivedData)
{
    session->adoptCapture(receivedData);
}

void MainWindow::do_redraw()
{
    session->redraw();
}

void MainWindow::showCapture(const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                             const CaptureRequest &request)
{
    if (latch.asDark) {
        Q_EMIT darkValid(!latch.outdated);
        paintActionButton(ui->BGBT, latch.outdated ? ButtonLight::Outdated : ButtonLight::Valid);
    }
    if (latch.referenceOutdated)
        applyDarkReference(DarkReferenceState::referenceOutdatedEffects());
    // Owners get their capture before the chart: the replot is the slow
    // step, and none of them reads the chart.
    routeCapture(x, y, latch, request);

    if (!latch.asReference)
        return;
    ui->GV->setCaptureAsGlobalReference();
    // Kept, but neither divided into a capture nor written as a file's reference.
    if (latch.outdated) {
        applyDarkReference(DarkReferenceState::referenceOutdatedEffects());
        return;
    }
    Q_EMIT referenceValid(true);
    paintActionButton(ui->REFBT, ButtonLight::Valid);
    for (QRadioButton *unit : {ui->YABSCB, ui->YREFCB, ui->YTRACB})
        unit->setEnabled(true);
    Q_EMIT newReference(x, y);
    Q_EMIT newReference(captureObject(x, y));
}

Spectrum::SpectrumObject MainWindow::captureObject(const QVector<double> &x, const QVector<double> &y) const
{
    Spectrum::SpectrumObject spectrum;
    spectrum.name = tr("Capture");
    spectrum.processedX = x;
    spectrum.processedY = y;
    return spectrum;
}

void MainWindow::showImageProgress(const QString &text)
{
    statusBar()->showMessage(text);
    statusBar()->repaint();
    redrawCalibFrame();
}

// ---- Dark and reference -----------------------------------------------------

void MainWindow::applyDarkReference(const DarkReferenceEffects &effects)
{
    if (effects.intensityCorrectionOff)
        ui->ICCB->setChecked(false);
    if (effects.darkValid)
        Q_EMIT darkValid(*effects.darkValid);
    if (effects.referenceValid)
        Q_EMIT referenceValid(*effects.referenceValid);
    if (effects.darkButton)
        paintActionButton(ui->BGBT, *effects.darkButton);
    if (effects.referenceButton)
        paintActionButton(ui->REFBT, *effects.referenceButton);
    if (effects.rawUnitOnly) {
        ui->YRAWCB->setChecked(true);
        for (QRadioButton *unit : {ui->YABSCB, ui->YREFCB, ui->YTRACB})
            unit->setEnabled(false);
    }
    if (effects.relativeUnits) {
        for (QRadioButton *unit : {ui->YABSCB, ui->YREFCB, ui->YTRACB})
            unit->setEnabled(true);
    }
    // A dark or reference asks for a capture of its own.
    if (effects.startCapture)
        askCapture(effects.captureOwner);
}

// A timelapse series keeps one processing from its first capture to its
// last: a DARK or REFERENCE asked while it runs is done once it ends.
bool MainWindow::heldForTimelapseSeries(void (MainWindow::*press)(), const QString &button)
{
    if (!modTimelapse->seriesRunning())
        return false;
    pressesAfterSeries << press;
    statusBar()->showMessage(tr("%1 is taken once the timelapse series ends.").arg(button));
    return true;
}

void MainWindow::runPressesAfterSeries(bool seriesRunning)
{
    if (seriesRunning)
        return;
    const QVector<void (MainWindow::*)()> presses = std::exchange(pressesAfterSeries, {});
    for (void (MainWindow::*press)() : presses)
        (this->*press)();
}

// The dark an auto-calibration run asked for is the run's: DARK does not
// withdraw it.
bool MainWindow::runDarkOut() const
{
    const QList<CaptureRequest> pending = session->pendingRequests();
    return runDarkRequest != 0 && std::any_of(pending.cbegin(), pending.cend(), [this](const CaptureRequest &request) {
               return request.id == runDarkRequest;
           });
}

void MainWindow::on_BGBT_pressed()
{
    restartPreheatTimer();
    if (runDarkOut()) {
        statusBar()->showMessage(tr("The auto-calibration run is taking its own dark: press DARK once it is in."));
        return;
    }
    if (heldForTimelapseSeries(&MainWindow::on_BGBT_pressed, tr("DARK")))
        return;
    applyDarkReference(session->darkReference().pressDark());
}

void MainWindow::on_REFBT_pressed()
{
    if (heldForTimelapseSeries(&MainWindow::on_REFBT_pressed, tr("REFERENCE")))
        return;
    applyDarkReference(session->darkReference().pressReference());
}

void MainWindow::requestNewDark()
{
    if (heldForTimelapseSeries(&MainWindow::requestNewDark, tr("DARK")))
        return;
    applyDarkReference(session->darkReference().requestNewDark());
}

void MainWindow::requestRunDark()
{
    if (heldForTimelapseSeries(&MainWindow::requestRunDark, tr("DARK")))
        return;
    requestNewDark();
    const QList<CaptureRequest> pending = session->pendingRequests();
    if (!pending.isEmpty() && pending.last().owner == CaptureOwner::Dark)
        runDarkRequest = pending.last().id;
}

void MainWindow::requestNewReference()
{
    if (heldForTimelapseSeries(&MainWindow::requestNewReference, tr("REFERENCE")))
        return;
    applyDarkReference(session->darkReference().requestNewReference());
}

void MainWindow::set_BGBT_accessible()
{
    ui->BGBT->setEnabled(true);
}

void MainWindow::set_BGBT_disabled()
{
    restartPreheatTimer();
    applyDarkReference(session->darkReference().disableDark());
}

void MainWindow::set_BGBT_inaccessible()
{
    set_BGBT_disabled();
    ui->BGBT->setEnabled(false);
}

void MainWindow::set_BGBT_invalid()
{
    restartPreheatTimer();
    applyDarkReference(session->darkReference().invalidateDark());
}

void MainWindow::set_REFBT_disabled()
{
    restartPreheatTimer();
    applyDarkReference(session->darkReference().disableReference());
}

void MainWindow::set_REFBT_invalid()
{
    restartPreheatTimer();
    applyDarkReference(session->darkReference().invalidateReference(params.sensorType, ui->ICCB->isChecked()));
}

void MainWindow::on_CABT_pressed()
{
    const bool clearReferences =
        QMessageBox::question(this, tr("Clear All Spectra"),
                              tr("Do you want to clear the background and reference spectra as well ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
    // The chart is drawn once, when everything it shows is cleared.
    const ReplotBatch drawnOnce(*ui->GV);
    if (clearReferences) {
        set_BGBT_disabled();
        restartPreheatTimer();
        applyDarkReference(session->darkReference().disableReference());
    }
    ui->GV->clearAll(clearReferences);
    bandCapture = BaseSpectrum();
    ui->GV_SPECTRALVIEW->clear();
    modTimelapse->onClearTimelapse();
    modLighting->onClearColo();

    const QString current = ui->tabWidget->tabName(ui->tabWidget->currentIndex());
    if (current == QLatin1String("Timelapse"))
        modTimelapse->refresh(true);
    else if (current == QLatin1String("Spectrum"))
        ui->GV->refresh(true);
}

// ---- Laser interlock --------------------------------------------------------

bool MainWindow::interlockAllowsLight()
{
    return session->allowsLight(true);
}
