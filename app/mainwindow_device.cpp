#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AcquisitionSettings.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"
#include "DeviceValueBlock.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "LegacyIntercom.h"
#include "ModAutorecal.h"
#include "ModLighting.h"
#include "ModSmartSource.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "ReplotBatch.h"
#include "SignalBlocking.h"
#include "SourcesBox.h"
#include "Switch.h"

#include <QLineEdit>
#include <QStatusBar>

#include <climits>
#include <utility>

namespace
{
// A module's devParamsChanged that onDevParamsChanged answers with the main
// window's own devParamsChanged must not come back in.
bool adoptingParameters = false;
} // namespace

// The session's facts, each shown by one window function. Direct
// connections: the session waits for the window where the order matters
// (the firmware warning inside the handshake, the switches' slots).
void MainWindow::connectSession()
{
    session->setFormReader([this] { return readAcquisitionForm(); });
    // The one place that asks the laser interlock; a script's question ends
    // when the script leaves.
    session->setLightGate([this](bool mayAsk) {
        if (mayAsk && interlock->isLocked())
            interlock->tryUnlock(intercom->requester());
        return !interlock->isLocked();
    });
    DeviceSession *s = session;
    connect(s, &DeviceSession::linkLost, this, [this] { statusBar()->showMessage(tr("disconnected from board")); });
    connect(s, &DeviceSession::connectionStarting, this, [this] {
        dropConnectionQuestions();
        popupNotifier->popup(tr("connecting..."));
        // A script's lost capture (ABORT ends them and connects again) stays
        // readable: the popup says that the board is connecting.
        if (scriptLossShown.isEmpty() || statusBar()->currentMessage() != scriptLossShown)
            statusBar()->showMessage(tr("connecting to board"));
        setCaptureButtonsEnabled(false);
    });
    connect(s, &DeviceSession::connectionReset, this, &MainWindow::showConnectionReset);
    connect(s, &DeviceSession::supervised, this, &MainWindow::showSupervision);
    connect(s, &DeviceSession::connectionCompleted, this, &MainWindow::showLinkStatus);
    connectAcquisitionSummary();
    connect(s, &DeviceSession::rallDumpAdopted, this, &MainWindow::showRallDump);
    connect(s, &DeviceSession::identityAdopted, this, &MainWindow::showIdentity);
    connect(s, &DeviceSession::switchOffRequested, this, &MainWindow::turnSwitchOff);
    connect(s, &DeviceSession::advancedParametersAdopted, this, &MainWindow::showAdvancedParameters);
    connect(s, &DeviceSession::parametersAdopted, this, [this] { emit devParamsChanged(params); });
    connect(s, &DeviceSession::answerReceived, this, &MainWindow::showAnswer);
    connect(s, &DeviceSession::overloadChanged, ui->GV, &OrlaChart::setOverloadVisible);
    connect(s, &DeviceSession::physioRead, this, &MainWindow::showPhysio);
    connect(s, &DeviceSession::rawTransferFrame, this, [this](const char *bytes, int length) {
        // The bytes are the record's own, valid during the emission only.
        emit newRawXferPktAvailable(reinterpret_cast<uint8_t *>(const_cast<char *>(bytes)), uint32_t(length));
    });
    connect(s, &DeviceSession::captureStarting, this, &MainWindow::restartPreheatTimer);
    connect(s, &DeviceSession::seriesRunning, this, [this](bool running) { updateCaptureButtonText(!running); });
    connect(s, &DeviceSession::seriesRefused, this, &MainWindow::showDeviceError);
    connect(s, &DeviceSession::liveFeedRefused, this, [this] {
        if (ui->LFCB->isChecked())
            ui->LFCB->setChecked(false);
    });
    connect(s, &DeviceSession::statusMessage, this, [this](const QString &text) { statusBar()->showMessage(text); });
    connect(s, &DeviceSession::captureReady, this, &MainWindow::showCapture);
    connect(s, &DeviceSession::captureLost, this, &MainWindow::routeCaptureLoss);
    connect(s, &DeviceSession::darkReferenceChanged, this, &MainWindow::applyDarkReference);
    // After showCapture, before a request made meanwhile takes the next capture.
    connect(s, &DeviceSession::imageProgress, this, &MainWindow::showImageProgress);
    connect(s, &DeviceSession::imageEnded, this, &MainWindow::redrawCalibFrame);
    connect(&session->captureTimeoutTimer(), &QTimer::timeout, this, &MainWindow::captureTimedOut);
}

AcquisitionForm MainWindow::readAcquisitionForm() const
{
    AcquisitionForm form;
    form.liveFeed = ui->LFCB->isChecked();
    form.cyclic = ui->CCCB->isChecked();
    form.seriesText = ui->NCEB->text();
    form.seriesLength = AcquisitionSettings::readSeriesLength(form.seriesText).value_or(0);
    form.restText = ui->DCEB->text();
    form.restMs = AcquisitionSettings::readRestMs(form.restText).value_or(0);
    form.sourceId = ui->sourcesBox->checkedSourceId();
    form.pixelMode = ui->PMCB->isChecked();
    form.multiExposureSource = sourceSensorFlag();
    form.keepUserSettings = ui->RMS_CB->isChecked();
    form.gainText = ui->GGEB->text();
    form.exposureText = ui->ETEB->text();
    // A reconnection puts back what the lost board worked with, not the
    // new board's power-up values.
    if (settingsAcrossReset) {
        form.keepUserSettings = true;
        form.exposureText = settingsAcrossReset->first;
        form.gainText = settingsAcrossReset->second;
    }
    form.sourceName = ui->sourcesBox->sourceName(form.sourceId);
    form.scriptSourceId = scriptSourceId;
    // Only a script's source is held to the module's list.
    if (scriptSourceId >= 0)
        form.sourceCount = int(ui->sourcesBox->sourceNames().size());
    if (sourceController)
        form.smartSource = {sourceController->currentSourceIndex(), sourceController->currentSourceName(),
                            sourceController->pwmPercent(), sourceController->pwmPeriodUs()};
    return form;
}

void MainWindow::onTimerEvent_fast()
{
    session->tick();
}

// The port watch; the session shows its outcome through showSupervision.
void MainWindow::onTimerEvent_slow()
{
    session->supervise();
}

// Runs at each supervision (the board looked for, connecting, or lost); idle,
// connected or waiting for the board's port to appear, the session rests and
// the labels follow what changes them.
void MainWindow::showSupervision()
{
    showLinkStatus();
    showAcquisitionSummary();
}

// The summary follows the switches and fields it shows, and the record the
// board works with, as each changes.
void MainWindow::connectAcquisitionSummary()
{
    for (Switch *control : {ui->CCCB, ui->LFCB})
        connect(control, &Switch::toggled, this, &MainWindow::showAcquisitionSummary);
    for (QLineEdit *field : {ui->NCEB, ui->DCEB})
        connect(field, &QLineEdit::textChanged, this, &MainWindow::showAcquisitionSummary);
    connect(ui->sourcesBox, &SourcesBox::checkedSourceChanged, this, &MainWindow::showAcquisitionSummary);
    connect(ui->sourcesBox, &SourcesBox::sourcesChanged, this, &MainWindow::showAcquisitionSummary);
    connect(this, &MainWindow::devParamsChanged, this, &MainWindow::showAcquisitionSummary);
    connect(session, &DeviceSession::identityAdopted, this, &MainWindow::showAcquisitionSummary);
    connect(this, &MainWindow::newTheme, this, &MainWindow::showLinkStatus);
}

void MainWindow::showAcquisitionSummary()
{
    // Cyclic capture wins over live feed; the live-feed slot must not run.
    if (ui->CCCB->isChecked() && ui->LFCB->isChecked()) {
        const bool wasBlocked = blockSignalsOnce(ui->LFCB);
        ui->LFCB->setChecked(false);
        restoreSignals(ui->LFCB, wasBlocked);
    }
    // QLabel::setText returns at once when the text is the same.
    ui->LB_MODE->setText(ConnectionRules::acquisitionModeText(ui->CCCB->isChecked(), ui->LFCB->isChecked()));
    ui->LB_SOURCE->setText(ui->sourcesBox->sourceName(ui->sourcesBox->checkedSourceId()));
    // What the board took, not what the edits hold until Save.
    ui->LB_GAIN->setText(AcquisitionSettings::boardGainText(params));
    ui->LB_EXPO->setText(AcquisitionSettings::boardExposureText(params));
    if (ui->CCCB->isChecked()) {
        ui->LB_CYCLES->setText(ui->NCEB->text());
        ui->LB_REST->setText(ui->DCEB->text());
    } else {
        ui->LB_CYCLES->setText(tr("disabled"));
        ui->LB_REST->setText(tr("disabled"));
    }
}

void MainWindow::showLinkStatus()
{
    const ConnectionState state = session->connection();
    const bool connecting = session->connecting();
    ui->LB_STATUS->setText(ConnectionRules::statusText(state, connecting, firmwareUpdating));
    // Setting a style sheet repolishes and repaints the label even when it
    // is the same.
    const QString statusSheet =
        ConnectionRules::statusStyleSheet(state, connecting, firmwareUpdating, scaleForDpi(font().pointSize()), theme);
    if (ui->LB_STATUS->styleSheet() != statusSheet)
        ui->LB_STATUS->setStyleSheet(statusSheet);
    // Connected: the connection's message is over.
    if (state != ConnectionState::NotConnected && !connecting &&
        statusBar()->currentMessage() == tr("connecting to board"))
        statusBar()->clearMessage();
}

void MainWindow::resetDeviceState()
{
    session->resetConnection();
}

void MainWindow::showConnectionReset()
{
    // A run ends first and gives back what it borrowed; then what the user
    // works with survives the reset: the reconnection's handshake puts
    // exposure and gain back, the selector the source.
    modAutorecal->abort();
    if (std::exchange(boardSettingsInForce, false))
        settingsAcrossReset = std::make_pair(ui->ETEB->text(), ui->GGEB->text());
    if (ui->sourcesBox->checkedSourceId() >= 0)
        sourceAcrossReset = std::make_pair(ui->sourcesBox->checkedSourceId(),
                                           ui->sourcesBox->sourceName(ui->sourcesBox->checkedSourceId()));
    dropConnectionQuestions();
    for (QLabel *label : {ui->LB_SN, ui->LB_VAR, ui->LB_FW, ui->LB_CORETEMP, ui->LB_MODE, ui->LB_SOURCE, ui->LB_GAIN,
                          ui->LB_CYCLES, ui->LB_REST})
        label->setText(tr("disabled"));
    setCaptureButtonsEnabled(false);
    // Reads of the lost board would hold the next connection's behind them
    // and could still land; the panels follow only what the next board says.
    modSmartSource->abandonModuleReads();
    ui->sourcesBox->clearSources();
    handleModuleChanged();
}

void MainWindow::updatePhysio()
{
    if (!pacedWriteRunning &&
        ConnectionRules::shouldPollPhysio(session->connection(), capturesRemaining, firmwareUpdating))
        session->pollBattery();
}

bool MainWindow::wait_for_ACK()
{
    return session->waitForAcknowledgement();
}

void MainWindow::onDevParamsChanged(OrlaParams newParams)
{
    if (adoptingParameters)
        return;
    adoptingParameters = true;
    // The handshake's answers, read together, each bring parameters that
    // replot the chart (twice for the laser line): drawn once for them all.
    ReplotBatch::untilTheEventLoopTurns(*ui->GV);

    const QString exposureText = AcquisitionSettings::editText(newParams.integrationTime);
    if (ui->ETEB->text() != exposureText)
        ui->ETEB->setText(exposureText);
    const QString gainText = AcquisitionSettings::editText(newParams.gain);
    if (ui->GGEB->text() != gainText)
        ui->GGEB->setText(gainText);
    // A module's exposure and gain go through Save, which puts
    // them in the record once the board has taken them; until then the
    // record keeps what the board works with.
    const bool fromElsewhere = sender() != this;
    const bool newExposureOrGain =
        newParams.integrationTime != params.integrationTime || newParams.gain != params.gain;
    if (fromElsewhere) {
        newParams.integrationTime = params.integrationTime;
        newParams.gain = params.gain;
    }
    session->adoptParameters(newParams);
    // Asked now, they are the conditions of the captures asked from now on;
    // the board takes them in its turn (a capture in flight keeps its own).
    if (fromElsewhere && !newExposureOrGain) {
        // Nothing new for the board (a reference import, say): no Save to
        // repeat, the other receivers still get the record.
        Q_EMIT devParamsChanged(params);
    } else if (fromElsewhere) {
        saveAcquisition(false);
    }
    updateSpectralAxis(params.startWavelength, params.stopWavelength, params.pointCount);
    if (params.deviceDark) {
        set_BGBT_disabled();
        ui->BGBT->setEnabled(false);
    } else {
        // Without a board DARK would do nothing.
        ui->BGBT->setEnabled(!session->connecting() && session->connection() != ConnectionState::NotConnected);
    }
    ui->GV->setLaserWavelength(params.laserWavelength);

    adoptingParameters = false;
}

void MainWindow::onSaveAdvancedParams()
{
    session->send(QStringLiteral("advanced parameters"),
                  DeviceCommandSet::encodeSADV3(quint32(params.spectrometerType), quint32(params.calibrationMethod),
                                                params.startWavelength, params.stopWavelength, params.pointCount,
                                                params.laserWavelength));
}

void MainWindow::setCaptureButtonsEnabled(bool enabled)
{
    for (QWidget *button : {static_cast<QWidget *>(ui->BGBT), static_cast<QWidget *>(ui->REFBT),
                            static_cast<QWidget *>(ui->CSBT), static_cast<QWidget *>(ui->PREHEATBT)})
        button->setEnabled(enabled);
    if (modLighting)
        modLighting->onBoardReady(enabled);
}

// The capture time-out has no effect: a capture whose bytes never complete
// stays in flight until ABORT.
void MainWindow::captureTimedOut()
{
}

namespace
{
// Untranslated, as the module editor's users know it.
const char *const memoryWriteRefused = "Unable to write to device memory : Ongoing capture";
} // namespace

// A read during a capture waits for it; the editor hears through
// lastMemoryRequestSent() whether the read went out or waits to.
void MainWindow::onModuleReadRequested()
{
    moduleWriteRefused = false;
    session->readModuleMemory();
}

void MainWindow::onModuleBlocReadRequested(uint32_t address, uint32_t nbBytes)
{
    moduleWriteRefused = false;
    session->readModuleMemoryBlock(address, nbBytes);
}

void MainWindow::onModuleWriteRequested()
{
    // A flash table going out: the write start is refused as not sent.
    moduleWriteRefused = pacedWriteRunning;
    if (moduleWriteRefused) {
        popupNotifier->popup(tr("Another transfer to the device is in progress. Please wait."));
        return;
    }
    const DeviceSession::MemoryRequest sent = moduleWrite.begin();
    moduleWriteRefused = sent == DeviceSession::MemoryRequest::RefusedDuringCapture;
    if (moduleWriteRefused)
        popupNotifier->popup(QString::fromLatin1(memoryWriteRefused));
    // The packets go out from the event loop: the write holds the board's
    // link until its end packet, so captures, polls and exchanges wait.
    if (sent == DeviceSession::MemoryRequest::Sent)
        pacedWriteRunning = true;
}

void MainWindow::onModuleWriteFinished()
{
    if (!std::exchange(pacedWriteRunning, false))
        return;
    moduleWrite.end();
}

void MainWindow::onModulePacketWrite(uint8_t *tab, uint32_t length)
{
    const DeviceSession::MemoryRequest sent =
        moduleWrite.packet(reinterpret_cast<const char *>(tab), int(qMin<uint32_t>(length, INT_MAX)));
    moduleWriteRefused = sent == DeviceSession::MemoryRequest::RefusedDuringCapture;
    if (moduleWriteRefused)
        popupNotifier->popup(QString::fromLatin1(memoryWriteRefused));
}

void MainWindow::readDeviceValues(int nbKeys, uint32_t *keys)
{
    for (int i = 0; i < nbKeys; ++i) {
        QByteArray text;
        switch (keys[i]) {
        case 1: // the answer comes back through showDeviceValue
            session->requestDeviceValue(keys[i]);
            continue;
        case 4:
            text = params.serialNumber.toUtf8();
            break;
        case 5:
            text = ui->sourcesBox->sourceName(ui->sourcesBox->checkedSourceId()).toUtf8();
            break;
        default:
            continue;
        }
        uint32_t key = keys[i];
        DEVICE_VALUE_TYPE_T type = DEVICE_VALUE_SIZED;
        uint32_t length = uint32_t(text.size());
        emit deviceDataReceived(1, &key, &type, &length, text.data());
    }
}

void MainWindow::writeDeviceValues(int nbKeys, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths,
                                   void *values)
{
    const QVector<qint32> integers = deviceValueIntegers(nbKeys, types, lengths, values);
    for (int i = 0; i < integers.size(); ++i)
        session->writeDeviceValue(keys[i], integers[i]);
}
