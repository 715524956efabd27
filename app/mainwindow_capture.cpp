#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AppHelpers.h"
#include "DeviceCommandSet.h"
#include "Interlock.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "SpectrumObjects.h"

#include <QDebug>
#include <QMessageBox>
#include <QStatusBar>

#include <chrono>
#include <cstring>

// The capture cycle: requests only set counters; the fast device timer sends
// CPI (scheduleCapture) and hands every sample piece to onSamplePiece, which
// completes, checks, decodes, averages, plots and announces the capture.

namespace
{

// Same clock and unit as AnswerRecord::arrivalTicks (lastAnswerTicks).
qint64 systemTicksNow()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

constexpr qint64 ticksPerMs = 10000;

void paintActionButton(QPushButton *button, ButtonLight light)
{
    const Rgb rgb = buttonRgb(light);
    QPalette palette = button->palette();
    palette.setBrush(QPalette::All, button->backgroundRole(), QColor(rgb.red, rgb.green, rgb.blue));
    button->setPalette(palette);
}

} // namespace

void MainWindow::on_CSBT_pressed()
{
    restartPreheatTimer();
    if (!captureAllowed)
        return;
    // STOP comes before the interlock: ending a series must never wait for
    // the key.
    if (capturesRemaining > 0 && ui->CCCB->isChecked()) {
        capturesRemaining = 0;
        updateCaptureButtonText(true);
        // A capture in flight still completes and ends the series then.
        if (!captureInFlight)
            endCyclicSeries();
        return;
    }
    if (!interlockAllowsLight())
        return;

    currentSpectrum.fill(0.0);
    seriesAveraged = 0;
    if (ui->CCCB->isChecked()) {
        capturesRemaining = ui->NCEB->text().toInt();
        // The first capture of the series waits one period too.
        lastAnswerTicks = systemTicksNow();
        updateCaptureButtonText(false);
        if (!sourceSensorFlag())
            DeviceCommandSet::sendSSM(0);
    } else {
        capturesRemaining = 1;
    }
}

void MainWindow::on_LFCB_toggled(bool checked)
{
    if (checked && ui->sourcesBox->checkedSourceId() >= 0 && !interlockAllowsLight()) {
        // Runs this slot again, switched off.
        ui->LFCB->setChecked(false);
        return;
    }
    DeviceCommandSet::sendSSM(sourceSensorFlag() || !checked ? 1 : 0);
    waitMs(200);
}

void MainWindow::on_LFAE_toggled(bool)
{
}

void MainWindow::on_ABBT_pressed()
{
    restartPreheatTimer();
    imageMode = false;
    imageLine = 0;
    capturesRemaining = 0;
    captureInFlight = false;
    // Nothing gathered so far may leak into the next capture, image or transfer.
    captureAssembler.clear();
    imageAssembler.clear();
    imageAssemblyRunning = false;
    ReceiveQueue::rawTransferMode = 0;
    ui->LFCB->setChecked(false);
    ui->CCCB->setChecked(false);
    if (preheatState != 0)
        stopPreheatCycle();
    deviceState = 0;
    resetDeviceState();
}

void MainWindow::updateCaptureButtonText(bool idle)
{
    ui->CSBT->setText(idle ? tr("CAPTURE") : tr("STOP"));
}

void MainWindow::scheduleCapture()
{
    if (ui->LFCB->isChecked())
        capturesRemaining = 1;
    if (captureInFlight || imageMode || capturesRemaining <= 0)
        return;
    if (!ui->CCCB->isChecked()) {
        startCapture(false);
        return;
    }
    const qint64 sinceLastAnswerMs = (systemTicksNow() - lastAnswerTicks) / ticksPerMs;
    if (sinceLastAnswerMs > ui->DCEB->text().toInt()) {
        statusBar()->showMessage(cyclicProgressMessage(capturesRemaining, ui->NCEB->text()));
        startCapture(true);
    }
}

void MainWindow::startCapture(bool cyclic)
{
    restartPreheatTimer();
    const int source = ui->sourcesBox->checkedSourceId() + 1;
    // The gate may have been armed, or a source chosen, after the request
    // passed it: a lit source needs the gate open at the moment of the CPI.
    if (source > 0 && interlock->isLocked()) {
        qWarning() << "[MAINWINDOW] laser interlock locked: capture with source" << source << "refused";
        capturesRemaining = 0;
        if (ui->LFCB->isChecked())
            ui->LFCB->setChecked(false);
        if (cyclic)
            endCyclicSeries();
        return;
    }

    captureInFlight = true;
    captureAssembler.arm(expectedCaptureBytes(params, ui->PMCB->isChecked()), receiveQueue->currentSeparator());
    imageAssembler.clear();
    imageAssemblyRunning = false;
    ReceiveQueue::rawTransferMode = 0;
    DeviceCommandSet::sendCPI(source);
    captureTimeoutTimer.start(captureTimeoutMs(params.integrationTime, cyclic));
    deviceState = 2;
    if (!cyclic)
        currentSpectrum.fill(0.0);
}

void MainWindow::onSamplePiece(const AnswerRecord &piece)
{
    switch (routeSamplePiece(piece.type, imageMode)) {
    case SampleRoute::None:
        return;
    case SampleRoute::ImageRow:
        addImagePiece(piece);
        return;
    case SampleRoute::Capture:
        break;
    }
    // The assembler takes pieces only while its capture is in flight, also
    // after STOP.
    if (captureAssembler.append(piece.data, int(piece.length)) == CaptureAssembler::Append::Complete)
        finishCapture(piece.type);
}

void MainWindow::finishCapture(AnswerType completingPiece)
{
    captureTimeoutTimer.stop();
    const QByteArray capture = captureAssembler.takeCapture();
    captureInFlight = false;
    if (captureRetries.accept(isCaptureVaried(capture), completingPiece)) {
        // Never below 0: a capture completing after STOP ends the series.
        capturesRemaining = qMax(capturesRemaining - 1, 0);
        if (capturesRemaining == 0 && ui->CCCB->isChecked())
            endCyclicSeries();
        redrawSpectrum(capture);
    } else {
        qWarning().noquote() << "Capture failed. Retrying.";
        // After STOP nothing is taken again: the series ends here.
        if (capturesRemaining <= 0 && ui->CCCB->isChecked())
            endCyclicSeries();
    }
    deviceState = 1;
}

// A series leaves its source lit between captures; switch it off.
void MainWindow::endCyclicSeries()
{
    DeviceCommandSet::sendSSM(1);
    const int source = ui->sourcesBox->checkedSourceId();
    if (source >= 0)
        DeviceCommandSet::sendRIO(source);
    updateCaptureButtonText(true);
}

bool MainWindow::isCaptureVaried(QByteArray data)
{
    return ::isCaptureVaried(data, params.apparentBitDepth);
}

void MainWindow::redrawSpectrum(QByteArray receivedData)
{
    const QVector<double> samples = decodeSamples(receivedData, params.fullRange);
    if (ui->CCCB->isChecked()) {
        foldIntoMean(currentSpectrum, samples, seriesAveraged);
        ++seriesAveraged;
    } else {
        currentSpectrum = samples;
    }
    do_redraw();
    if (capturesRemaining <= 0) {
        statusBar()->showMessage(captureDoneMessage());
        currentSpectrum.fill(0.0);
        seriesAveraged = 0;
    }
}

void MainWindow::do_redraw()
{
    // Latched before the subtraction, so a dark taken in differential mode
    // is drawn as zeros.
    const DarkReferenceState::Latch latch = darkReference.latchCapture(capturesRemaining);
    syncDarkReferenceFlags();
    if (latch.asDark) {
        darkSpectrum = currentSpectrum;
        Q_EMIT darkValid(true);
        paintActionButton(ui->BGBT, ButtonLight::Valid);
    }

    const DarkCorrection correction = subtractDark(currentSpectrum, darkSpectrum, darkReference.subtractsDark());
    correctedSpectrum = correction.corrected;
    if (correction.lengthMismatch)
        statusBar()->showMessage(darkLengthMismatchMessage(darkSpectrum.size(), currentSpectrum.size()));

    const QVector<double> x = captureAxis(correctedSpectrum.size(), ui->PMCB->isChecked(), params.startWavelength,
                                          params.stopWavelength, params.pointCount);
    const QVector<double> &y = correctedSpectrum;
    if (ui->AS_CB->isChecked()) {
        ui->GV->addSpectrum(tr("Capture"), x, y, false);
        ui->GV->autoScaleXY();
    } else {
        ui->GV->addSpectrum(tr("Capture"), x, y, true);
    }

    if (!latch.asReference && !latch.emitCapture)
        return;
    Spectrum::SpectrumObject spectrum;
    spectrum.name = tr("Capture");
    spectrum.processedX = x;
    spectrum.processedY = y;
    if (latch.asReference) {
        ui->GV->setCaptureAsGlobalReference();
        Q_EMIT referenceValid(true);
        paintActionButton(ui->REFBT, ButtonLight::Valid);
        for (QRadioButton *unit : {ui->YABSCB, ui->YREFCB, ui->YTRACB})
            unit->setEnabled(true);
        Q_EMIT newReference(x, y);
        Q_EMIT newReference(spectrum);
    } else {
        Q_EMIT newCapture(x, y);
        Q_EMIT newCapture(spectrum);
    }
}

void MainWindow::addImagePiece(const AnswerRecord &piece)
{
    const int width = int(params.imageWidth);
    if (!imageAssemblyRunning) {
        imageAssembler.reset(width, width > 0 ? int(rawImage.size()) / width : 0, receiveQueue->currentSeparator());
        imageAssemblyRunning = true;
    }
    const QString progress = imageProgressMessage(imageLine, capturesRemaining);
    if (!progress.isEmpty()) {
        statusBar()->showMessage(progress);
        statusBar()->repaint();
        redrawCalibFrame();
    }
    if (capturesRemaining <= 0)
        return;

    const int firstRow = imageAssembler.currentLine();
    const int finished = imageAssembler.addPiece(piece.data, int(piece.length));
    const int rows = qMin(imageAssembler.currentLine(), imageAssembler.lines());
    if (rows > firstRow && rawImage.size() >= imageAssembler.image().size()) {
        const qint64 offset = qint64(firstRow) * width;
        std::memcpy(rawImage.data() + offset, imageAssembler.image().constData() + offset,
                    size_t(qint64(rows - firstRow) * width));
    }
    imageLine = imageAssembler.currentLine();
    capturesRemaining -= finished;
}

void MainWindow::endSensorImage()
{
    if (!imageMode || capturesRemaining > int(params.binnedLines >> 1))
        return;
    capturesRemaining = 0;
    imageMode = false;
    imageAssembler.clear();
    imageAssemblyRunning = false;
    deviceState = 1;
    redrawCalibFrame();
}

// ---- Dark and reference -----------------------------------------------------

void MainWindow::syncDarkReferenceFlags()
{
    differentialMode = darkReference.differentialMode();
    hasValidDark = darkReference.hasValidDark();
    darkRequested = darkReference.darkRequested();
    referenceMode = darkReference.referenceMode();
    hasValidReference = darkReference.hasValidReference();
    referenceRequested = darkReference.referenceRequested();
}

void MainWindow::applyDarkReference(const DarkReferenceEffects &effects)
{
    syncDarkReferenceFlags();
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
    if (effects.startCapture)
        on_CSBT_pressed();
}

void MainWindow::on_BGBT_pressed()
{
    restartPreheatTimer();
    applyDarkReference(darkReference.pressDark());
}

void MainWindow::on_REFBT_pressed()
{
    applyDarkReference(darkReference.pressReference());
}

void MainWindow::requestNewDark()
{
    applyDarkReference(darkReference.requestNewDark());
}

void MainWindow::requestNewReference()
{
    applyDarkReference(darkReference.requestNewReference());
}

void MainWindow::set_BGBT_accessible()
{
    ui->BGBT->setEnabled(true);
}

void MainWindow::set_BGBT_disabled()
{
    restartPreheatTimer();
    applyDarkReference(darkReference.disableDark());
}

void MainWindow::set_BGBT_inaccessible()
{
    set_BGBT_disabled();
    ui->BGBT->setEnabled(false);
}

void MainWindow::set_BGBT_invalid()
{
    restartPreheatTimer();
    applyDarkReference(darkReference.invalidateDark());
}

void MainWindow::set_REFBT_disabled()
{
    restartPreheatTimer();
    applyDarkReference(darkReference.disableReference());
}

void MainWindow::set_REFBT_invalid()
{
    restartPreheatTimer();
    applyDarkReference(darkReference.invalidateReference(params.sensorType, ui->ICCB->isChecked()));
}

void MainWindow::on_CABT_pressed()
{
    const bool clearReferences =
        QMessageBox::question(this, tr("Clear All Spectra"),
                              tr("Do you want to clear the background and reference spectra as well ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
    if (clearReferences) {
        set_BGBT_disabled();
        restartPreheatTimer();
        applyDarkReference(darkReference.disableReference());
    }
    ui->GV->clearAll(clearReferences);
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
    if (interlock->isLocked())
        interlock->tryUnlock();
    return !interlock->isLocked();
}
