#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AnswerParsers.h"
#include "SignalBlocking.h"
#include "DeviceCommandSet.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "OrlaChart.h"
#include "ReplotBatch.h"
#include "SaturatingCast.h"

// What the window shows of the board's answers; the session reads and
// routes them.

// GADV completed the connection: the factory page, the chart and the
// calibration ranges follow the board.
void MainWindow::showAdvancedParameters()
{
    // The laser wavelength, the x unit, the ranges and the units each
    // replot the chart, as does each answer before: drawn once, when all
    // follow the board.
    ReplotBatch::untilTheEventLoopTurns(*ui->GV);
    // The factory page writes this choice back to the board, so it follows
    // the connected board (it has no entry for the visible model's "EDU").
    ui->FLASH_CBVARIANT->setCurrentText(params.variantName);
    ui->LB_VAR->setText(params.variantName);
    if (params.spectrometerType == SPECTRO_RAMAN) {
        interlock->setActive(true);
        ui->GV->setLaserWavelength(params.laserWavelength);
        ui->FLASH_SPLASER->setValue(double(params.laserWavelength));
        ui->XRCB->setChecked(true);
    }

    // Shown without a signal: the board already holds this method.
    if (params.calibrationMethod == 0 || params.calibrationMethod == 1) {
        const bool polynomial = params.calibrationMethod == 1;
        (polynomial ? ui->FLASH_RBPOLYCAL : ui->FLASH_RB4LAMBDA)->setChecked(true);
        const bool wasBlocked = blockSignalsOnce(ui->PCCB);
        ui->PCCB->setChecked(polynomial);
        restoreSignals(ui->PCCB, wasBlocked);
    }

    ui->FLASH_SPSTARTWL->setValue(int(params.startWavelength));
    ui->FLASH_SPSTOPWL->setValue(int(params.stopWavelength));
    ui->FLASH_SPNBPOINTS->setValue(int(params.pointCount));
    ui->FLASH_SPGAIN->setValue(double(params.gain));
    ui->FLASH_SPEXP->setValue(saturatingCast<int>(params.integrationTime));

    ui->GV->xAxis->setRange(params.startWavelength, params.stopWavelength);
    ui->GV->setCountRange(params.fullScale);
    ui->GV->refresh(true);

    handleModuleChanged();
    setCaptureButtonsEnabled(true);
    showLinkStatus();
    emit devParamsChanged(params);
    updateSpectralAxis(params.startWavelength, params.stopWavelength, params.pointCount);

    for (QSpinBox *start : {ui->SBCALXMIN, ui->SBINTCALXMIN}) {
        if (start->value() == 0)
            start->setValue(int(params.startWavelength));
    }
    for (QSpinBox *stop : {ui->SBCALXMAX, ui->SBINTCALXMAX}) {
        if (stop->value() == 0)
            stop->setValue(int(params.stopWavelength));
    }
    on_xmode_changed();
    on_ymode_changed();
}

void MainWindow::showAnswer(AnswerDispatch::AnswerRoute route, const QByteArray &line)
{
    using AnswerDispatch::AnswerRoute;
    switch (route) {
    case AnswerRoute::AdcReadings:
        showAdcReadings(line);
        break;
    case AnswerRoute::DeviceValue:
        showDeviceValue(line);
        break;
    case AnswerRoute::BlackLevel:
        if (const std::optional<int> level = AnswerParsers::parseGblv(line))
            ui->CAL_SP_BLV->setValue(*level);
        break;
    default:
        break;
    }
}

void MainWindow::showAdcReadings(const QByteArray &line)
{
    // While the panel's Live switch is on the readings repeat, about every
    // 200 ms plus the round trip.
    if (sourceController->isAdcLive())
        QTimer::singleShot(200, this, [this] { session->requestAdcReadings(); });
    if (const std::optional<QVector<double>> readings = AnswerParsers::parseUv8r(line)) {
        sourceController->showAdcValues(*readings);
        emit newADCData(*readings);
    }
}

// GBTP carries the device value of intercom key 1.
void MainWindow::showDeviceValue(const QByteArray &line)
{
    std::optional<float> value = AnswerParsers::parseGbtp(line);
    if (!value)
        return;
    uint32_t key = 1;
    DEVICE_VALUE_TYPE_T type = DEVICE_VALUE_FLOAT;
    uint32_t length = 1;
    emit deviceDataReceived(1, &key, &type, &length, &*value);
}

void MainWindow::showPhysio(const AnswerParsers::PhysioReading &reading)
{
    ui->LB_CORETEMP->setText(reading.temperatureText);
    ui->LB_BATT->setText(reading.batteryText);
}
