#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AcquisitionSettings.h"
#include "AnswerDispatch.h"
#include "AnswerParsers.h"
#include "AppHelpers.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "OrlaChart.h"
#include "ReceiveQueue.h"

#include <QLocale>

// The device link's heartbeat, every 10 ms: start a due capture, read the
// port once, then take every classified piece out of the queue and dispatch it.
void MainWindow::onTimerEvent_fast()
{
    // A long exchange is reading the queue itself.
    if (answersSuspended)
        return;
    const bool connected = deviceState != int(ConnectionState::NotConnected);
    capturesRemaining = AnswerDispatch::sanitizedCapturesRemaining(capturesRemaining, connected);
    if (!connected)
        return;

    if (captureAllowed)
        scheduleCapture();
    receiveQueue->poll();
    while (const std::unique_ptr<AnswerRecord> record = receiveQueue->takeFirstRecord()) {
        lastAnswerTicks = record->arrivalTicks;
        dispatchRecord(*record);
    }
}

void MainWindow::dispatchRecord(const AnswerRecord &record)
{
    if (AnswerDispatch::isSamplePiece(record.type, capturesRemaining, captureInFlight)) {
        onSamplePiece(record);
        return;
    }
    switch (record.type) {
    case AnswerType::INFO:
        if (const std::optional<bool> overload = AnswerParsers::parseOverload(record.bytes()))
            ui->GV->setOverloadVisible(*overload);
        break;
    case AnswerType::ANSWER:
        dispatchAnswer(record.bytes());
        break;
    case AnswerType::PHYSIO:
        showPhysio(record.bytes());
        break;
    case AnswerType::RAW_XFER:
        // The bytes are the record's own, valid during the emission only.
        emit newRawXferPktAvailable(reinterpret_cast<uint8_t *>(const_cast<char *>(record.data)), record.length);
        break;
    case AnswerType::COMMAND:
    case AnswerType::REQUEST:
    case AnswerType::UNKNOWN: // no capture awaits it
    case AnswerType::RAW_DATA:
        break;
    }
}

void MainWindow::dispatchAnswer(const QByteArray &line)
{
    using AnswerDispatch::AnswerRoute;
    switch (AnswerDispatch::routeAnswer(line, imageMode, capturesRemaining, params.binnedLines)) {
    case AnswerRoute::SensorImageEnd:
        endSensorImage();
        break;
    case AnswerRoute::AdvancedParameters:
        applyAdvancedParameters(line);
        break;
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
    case AnswerRoute::SelectiveWavelength:
        if (AnswerParsers::parseGswc(line, params))
            emit devParamsChanged(params);
        break;
    case AnswerRoute::SecondOrder:
        if (AnswerParsers::parseGsoc(line, params))
            emit devParamsChanged(params);
        break;
    case AnswerRoute::DeviceDark:
        AnswerParsers::parseGade(line, params);
        emit devParamsChanged(params);
        break;
    case AnswerRoute::Dropped:
        break;
    }
}

// GADV: the advanced parameters, and the answer that completes a connection.
void MainWindow::applyAdvancedParameters(const QByteArray &line)
{
    if (params.firmwareVersion < ConnectionRules::firmwareWithCrlfAnswers)
        receiveQueue->setSeparator("\r\n", 2);
    AnswerParsers::parseGadv(line, params);

    // The factory page writes this choice back to the board, so it follows
    // the connected board (it has no entry for the visible model's "EDU").
    const QString variant = spectrometerVariantText(params.spectrometerType);
    ui->FLASH_CBVARIANT->setCurrentText(variant);
    ui->LB_VAR->setText(variant);
    if (params.spectrometerType == SPECTRO_RAMAN) {
        params.moduleType = AnswerParsers::moduleTypeForSpectrometer(params.spectrometerType, params.moduleType);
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

    params.variantName = ui->LB_VAR->text();
    ui->FLASH_SPSTARTWL->setValue(int(params.startWavelength));
    ui->FLASH_SPSTOPWL->setValue(int(params.stopWavelength));
    ui->FLASH_SPNBPOINTS->setValue(int(params.pointCount));
    params.gain = AcquisitionSettings::readGain(ui->GGEB->text());
    ui->FLASH_SPGAIN->setValue(double(params.gain));
    ui->FLASH_SPEXP->setValue(int(AcquisitionSettings::readExposureMs(ui->ETEB->text())));
    params.integrationTime = QLocale::c().toFloat(ui->ETEB->text());

    ui->GV->xAxis->setRange(params.startWavelength, params.stopWavelength);
    ui->GV->setYRange(0, params.fullScale);
    ui->GV->refresh(true);

    deviceState = int(ConnectionState::Ready);
    handleModuleChanged();
    captureAllowed = true;
    setCaptureButtonsEnabled(true);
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

void MainWindow::showAdcReadings(const QByteArray &line)
{
    // While the panel's Live switch is on the readings repeat, about every
    // 200 ms plus the round trip.
    if (sourceController->isAdcLive())
        QTimer::singleShot(200, this, [] { DeviceCommandSet::sendUV8R(); });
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

void MainWindow::showPhysio(const QByteArray &piece)
{
    const std::optional<AnswerParsers::PhysioReading> reading = AnswerParsers::parsePhysio(piece);
    if (!reading)
        return;
    ui->LB_CORETEMP->setText(reading->temperatureText);
    ui->LB_BATT->setText(reading->batteryText);
}
