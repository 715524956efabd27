#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AcquisitionSettings.h"
#include "AppHelpers.h"
#include "ComPort.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"
#include "ModAutorecal.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "QueueWaits.h"
#include "ReceiveQueue.h"
#include "SourcesBox.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <QThread>

namespace
{
// A module's devParamsChanged that onDevParamsChanged answers with the main
// window's own devParamsChanged must not come back in.
bool adoptingParameters = false;
} // namespace

// Port watch and status labels, every 250 ms.
void MainWindow::onTimerEvent_slow()
{
    // Cyclic capture wins over live feed; the live-feed slot must not run.
    if (ui->CCCB->isChecked() && ui->LFCB->isChecked()) {
        const bool wasBlocked = blockSignalsOnce(ui->LFCB);
        ui->LFCB->setChecked(false);
        restoreSignals(ui->LFCB, wasBlocked);
    }

    // A firmware update sends the board off the bus and it comes back on its
    // own: the port watch stands still until the update is over, so the loss
    // neither resets the link under the update nor starts a handshake; the
    // first tick after it sees the loss and connects again.
    const ConnectionRules::SupervisionAction action =
        firmwareUpdating ? ConnectionRules::SupervisionAction::None
                         : ConnectionRules::superviseTick(ComPort::isLost(), ConnectionState(deviceState));
    switch (action) {
    case ConnectionRules::SupervisionAction::ReportLossAndReopen:
        captureAllowed = false;
        statusBar()->showMessage(tr("disconnected from board"));
        resetDeviceState();
        ComPort::open();
        capturesRemaining = 0;
        break;
    case ConnectionRules::SupervisionAction::Reopen:
        captureAllowed = false;
        ComPort::open();
        capturesRemaining = 0;
        break;
    case ConnectionRules::SupervisionAction::StartConnection:
        popupNotifier->popup(tr("connecting..."));
        deviceState = int(ConnectionState::Busy);
        statusBar()->showMessage(tr("connected to board"));
        QTimer::singleShot(ConnectionRules::handshakeDelayMs, this, &MainWindow::GetDeviceParameters);
        capturesRemaining = 0;
        setCaptureButtonsEnabled(false);
        receiveQueue->setSeparator("\r\n", 2);
        break;
    case ConnectionRules::SupervisionAction::None:
        break;
    }

    const ConnectionState state = ConnectionState(deviceState);
    ui->LB_STATUS->setText(ConnectionRules::statusText(state));
    ui->LB_STATUS->setStyleSheet(ConnectionRules::statusStyleSheet(state, scaleForDpi(font().pointSize())));
    ui->LB_MODE->setText(ConnectionRules::acquisitionModeText(ui->CCCB->isChecked(), ui->LFCB->isChecked()));
    ui->LB_SOURCE->setText(ui->sourcesBox->sourceName(ui->sourcesBox->checkedSourceId()));
    ui->LB_GAIN->setText(ui->GGEB->text());
    ui->LB_EXPO->setText(ui->ETEB->text());
    if (ui->CCCB->isChecked()) {
        ui->LB_CYCLES->setText(ui->NCEB->text());
        ui->LB_REST->setText(ui->DCEB->text());
    } else {
        ui->LB_CYCLES->setText(tr("disabled"));
        ui->LB_REST->setText(tr("disabled"));
    }
}

void MainWindow::resetDeviceState()
{
    deviceState = int(ConnectionState::NotConnected);
    for (QLabel *label : {ui->LB_SN, ui->LB_VAR, ui->LB_FW, ui->LB_CORETEMP, ui->LB_MODE, ui->LB_SOURCE, ui->LB_GAIN,
                          ui->LB_CYCLES, ui->LB_REST})
        label->setText(tr("disabled"));
    setCaptureButtonsEnabled(false);
    params.moduleType = 0;
    ui->sourcesBox->clearSources();
    handleModuleChanged();
    params.deviceDark = false;
    modAutorecal->abort();
    setAutoCalibrationTabVisible(false);
    // Fails silently when the port is gone.
    DeviceCommandSet::sendSSM(1);
}

void MainWindow::updatePhysio()
{
    if (ConnectionRules::shouldPollPhysio(ConnectionState(deviceState), capturesRemaining, firmwareUpdating))
        DeviceCommandSet::sendTEST();
}

// The wait suspends the fast timer, as the handshake does: otherwise the
// timer's dispatch would take the acknowledgement first and drop it.
bool MainWindow::wait_for_ACK()
{
    const bool wasSuspended = answersSuspended;
    answersSuspended = true;
    const bool acknowledged = QueueWaits::awaitAcknowledgement(
        *receiveQueue, [this] { pumpReceiveQueue(); }, ConnectionRules::acknowledgeTimeoutMs);
    answersSuspended = wasSuspended;
    return acknowledged;
}

void MainWindow::onDevParamsChanged(OrlaParams newParams)
{
    if (adoptingParameters)
        return;
    adoptingParameters = true;

    const QString exposureText = AcquisitionSettings::editText(newParams.integrationTime);
    if (ui->ETEB->text() != exposureText)
        ui->ETEB->setText(exposureText);
    const QString gainText = AcquisitionSettings::editText(newParams.gain);
    if (ui->GGEB->text() != gainText)
        ui->GGEB->setText(gainText);
    params = newParams;
    // A module's change goes to the board and to every other receiver.
    if (sender() != this)
        on_SPBT_pressed();
    updateSpectralAxis(params.startWavelength, params.stopWavelength, params.pointCount);
    if (params.deviceDark) {
        set_BGBT_disabled();
        ui->BGBT->setEnabled(false);
    } else {
        ui->BGBT->setEnabled(true);
    }
    ui->GV->setLaserWavelength(params.laserWavelength);

    adoptingParameters = false;
}

void MainWindow::onSaveAdvancedParams()
{
    DeviceCommandSet::sendSADV3(quint32(params.spectrometerType), quint32(params.calibrationMethod),
                                params.startWavelength, params.stopWavelength, params.pointCount,
                                params.laserWavelength);
}

// One turn of a loop that reads the queue itself.
void MainWindow::pumpReceiveQueue()
{
    QCoreApplication::processEvents();
    receiveQueue->poll();
    // Yield the processor while the board is silent.
    if (receiveQueue->isEmpty())
        QThread::msleep(1);
}

void MainWindow::setCaptureButtonsEnabled(bool enabled)
{
    for (QWidget *button : {static_cast<QWidget *>(ui->BGBT), static_cast<QWidget *>(ui->REFBT),
                            static_cast<QWidget *>(ui->CSBT), static_cast<QWidget *>(ui->PREHEATBT)})
        button->setEnabled(enabled);
}

// The set-up that follows the light-source module's type (interlock, panel
// channels, selector, module reads) belongs with the source modules; it is
// still to be filled, so a new module type only reaches the parameter record.
void MainWindow::handleModuleChanged()
{
}

// The capture time-out has no effect: a capture whose bytes never complete
// stays in flight until ABORT.
void MainWindow::captureTimedOut()
{
}

void MainWindow::onModuleReadRequested()
{
}

void MainWindow::onModuleBlocReadRequested(uint32_t, uint32_t)
{
}

void MainWindow::onModuleWriteRequested()
{
}

void MainWindow::onModulePacketWrite(uint8_t *, uint32_t)
{
}

void MainWindow::readDeviceValues(int, uint32_t *)
{
}

void MainWindow::writeDeviceValues(int, uint32_t *, DEVICE_VALUE_TYPE_T *, uint32_t *, void *)
{
}
