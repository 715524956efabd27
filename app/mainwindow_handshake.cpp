#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AnswerParsers.h"
#include "AppHelpers.h"
#include "ComPort.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"
#include "QueueWaits.h"
#include "ReceiveQueue.h"

#include <QDebug>
#include <QMessageBox>
#include <QThread>

// Reads the board's parameter dump and identity record straight from the
// queue (the fast timer is suspended meanwhile), then asks for the remaining
// parameters, whose answers the fast timer dispatches once this returns; the
// GADV answer completes the connection.
void MainWindow::GetDeviceParameters()
{
    // A run started meanwhile (ABORT reconnects while this one waits in the
    // event loop) must not nest: the running one connects or retries itself.
    if (handshakeRunning)
        return;
    handshakeRunning = true;
    answersSuspended = true;
    qDebug() << "**************** requested RALL *********************";
    DeviceCommandSet::sendRALL();
    const QueueWaits::RallCollection dump = QueueWaits::collectRallDump(
        *receiveQueue, [this] { pumpReceiveQueue(); }, ConnectionRules::rallTimeoutMs);

    const ConnectionRules::RallOutcome outcome = ConnectionRules::judgeRallCollection(dump.endedWithAnswer, dump.lines);
    if (outcome == ConnectionRules::RallOutcome::Parse) {
        showRallDump(dump.lines);
        if (!identifyDevice())
            retryHandshake();
    } else {
        qDebug() << "timed out " << !dump.endedWithAnswer << "len" << dump.lines.size();
        // A board that does not know RALL is taken as connected without parameters.
        if (outcome == ConnectionRules::RallOutcome::AcceptWithoutParameters)
            deviceState = int(ConnectionState::Ready);
        else
            retryHandshake();
    }

    if (capturesRemaining > 0)
        on_CSBT_pressed();
    answersSuspended = false;
    handshakeRunning = false;
}

// deviceState stays busy, so the handshake repeats until it succeeds or the
// port is lost.
void MainWindow::retryHandshake()
{
    QTimer::singleShot(ConnectionRules::handshakeRetryMs, this, &MainWindow::GetDeviceParameters);
}

void MainWindow::showRallDump(const QList<QByteArray> &lines)
{
    for (int i = 0; i < lines.size(); ++i)
        qDebug() << i << lines[i];
    const std::optional<AnswerParsers::RallDump> dump = AnswerParsers::parseRall(lines);
    if (!dump)
        return;

    QSpinBox *const pixelBoxes[] = {ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4};
    QLineEdit *const wavelengthEdits[] = {ui->LEL1, ui->LEL2, ui->LEL3, ui->LEL4};
    for (size_t i = 0; i < dump->calibrationPoints.size(); ++i) {
        params.calibrationPoints[i] = dump->calibrationPoints[i];
        pixelBoxes[i]->setValue(int(dump->calibrationPoints[i].pixel));
        wavelengthEdits[i]->setText(QString::number(dump->calibrationPoints[i].wavelength));
    }
    params.serialNumber = dump->serialNumber;
    ui->LB_SN->setText(params.serialNumber);
    ui->FLASH_LESN->setText(params.serialNumber);
    if (dump->sensorStartRow)
        ui->FLASH_LESR->setText(QString::number(*dump->sensorStartRow));
}

// GINF: false when no acceptable identity record came in time.
bool MainWindow::identifyDevice()
{
    DeviceCommandSet::sendGINF();
    const std::optional<AnswerParsers::GinfRecord> identity = QueueWaits::awaitIdentity(
        *receiveQueue, [this] { pumpReceiveQueue(); }, ConnectionRules::ginfTimeoutMs);
    if (!identity)
        return false;
    applyIdentity(*identity);
    requestRemainingParameters();
    return true;
}

void MainWindow::applyIdentity(const AnswerParsers::GinfRecord &record)
{
    const ConnectionRules::ExposureGain sent =
        ConnectionRules::handshakeExposureGain(record, ui->RMS_CB->isChecked(), ui->GGEB->text(), ui->ETEB->text());
    params.integrationTime = float(sent.exposureMs);
    params.gain = sent.gain;
    AnswerParsers::applyGinf(record, params);
    for (const QByteArray &command : ConnectionRules::handshakeExposureGainCommands(sent, params.firmwareVersion))
        ComPort::write(command);

    ui->LB_FW->setText(QString::number(params.firmwareVersion));
    ui->ICCB->setChecked(false);

    if (record.geometry) {
        const int imageBytes = int(params.imageWidth * params.sensorLines);
        rawImage = QByteArray(imageBytes, '\0');
        spareImage = QByteArray(imageBytes, '\0');
        currentSpectrum.resize(int(params.imageWidth));
        darkSpectrum.resize(int(params.imageWidth));
        correctedSpectrum.resize(int(params.imageWidth));
    }
    if (record.sensorType)
        ui->FLASH_CBCAMERA->setCurrentText(sensorTypeText(params.sensorType));
    if (record.bitDepths) {
        if (params.fullRange)
            ui->FLASH_RBFPGAFULLRANGE->setChecked(true);
        else
            ui->FLASH_RBFPGALEGACY->setChecked(true);
        ui->FLASH_FPGALEBIT->setText(QString::number(params.sampleBitDepth));
    }
    if (record.apparentBitDepth)
        ui->FLASH_FPGALEDISPBIT->setText(QString::number(params.apparentBitDepth));
    params.sourceName = ui->LB_SOURCE->text();

    if (ConnectionRules::handshakeAllowsCaptures(params.firmwareVersion)) {
        // Such a board never answers GADV.
        handleModuleChanged();
        deviceState = int(ConnectionState::Ready);
        captureAllowed = true;
        setCaptureButtonsEnabled(true);
    } else {
        deviceState = int(ConnectionState::Ready);
        captureAllowed = false;
    }
    if (ConnectionRules::needsFirmwareWarning(params.firmwareVersion)) {
        QMessageBox warning(QMessageBox::Warning, ConnectionRules::firmwareWarningTitle(),
                            ConnectionRules::firmwareWarningText(), QMessageBox::Ok, this);
        warning.exec();
    }
}

void MainWindow::requestRemainingParameters()
{
    for (const QByteArray &request : ConnectionRules::parameterRequests())
        ComPort::write(request);
    waitMs(float(ConnectionRules::parameterWaitMs));
    const QByteArray separator = ConnectionRules::separatorBeforeGadv(params.firmwareVersion);
    receiveQueue->setSeparator(separator.constData(), int(separator.size()));
    DeviceCommandSet::sendGADV();
    qDebug() << "requested";

    // The board needs these pauses between its mode switches; they hold the
    // GUI thread, while the switches' own slots run.
    QThread::msleep(300);
    DeviceCommandSet::sendLBM(1);
    QThread::msleep(200);
    DeviceCommandSet::sendFBM(1);
    QThread::msleep(200);
    DeviceCommandSet::sendSCM(0);
    QThread::msleep(200);
    ui->PMCB->setChecked(false);
    QThread::msleep(200);
    ui->ICCB->setChecked(false);
}
