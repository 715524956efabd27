#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AnswerParsers.h"
#include "ConnectionRules.h"

#include <QDebug>
#include <QMessageBox>
#include <QScopedValueRollback>

// The handshake runs in the device session; the window shows what it adopted.

void MainWindow::GetDeviceParameters()
{
    session->runHandshake();
}

void MainWindow::showRallDump(const AnswerParsers::RallDump &dump)
{
    QSpinBox *const pixelBoxes[] = {ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4};
    QLineEdit *const wavelengthEdits[] = {ui->LEL1, ui->LEL2, ui->LEL3, ui->LEL4};
    for (size_t i = 0; i < dump.calibrationPoints.size(); ++i) {
        pixelBoxes[i]->setValue(int(dump.calibrationPoints[i].pixel));
        wavelengthEdits[i]->setText(QString::number(dump.calibrationPoints[i].wavelength));
    }
    ui->LB_SN->setText(params.serialNumber);
    ui->FLASH_LESN->setText(params.serialNumber);
    if (dump.sensorStartRow)
        ui->FLASH_LESR->setText(QString::number(*dump.sensorStartRow));
}

void MainWindow::showIdentity(const AnswerParsers::GinfRecord &record)
{
    // The board works with the exposure and gain the handshake sent.
    boardSettingsInForce = true;
    ui->LB_FW->setText(QString::number(params.firmwareVersion));
    {
        const QScopedValueRollback<bool> quiet(switchMessagesShown, false);
        ui->ICCB->setChecked(false);
    }

    if (record.geometry)
        spareImage = QByteArray(rawImage.size(), '\0');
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

    if (captureAllowed) {
        // Such a board never answers GADV.
        handleModuleChanged();
        setCaptureButtonsEnabled(true);
        showLinkStatus();
    }
    if (ConnectionRules::needsFirmwareWarning(params.firmwareVersion)) {
        // Without a window nobody would read the box.
        if (modeGui != MODE_WITH_GUI) {
            qWarning().noquote() << "[MAINWINDOW]" << ConnectionRules::firmwareWarningText();
            return;
        }
        // Shown, not waited for: the handshake goes on reading the board.
        showForThisConnection([this] {
            return new QMessageBox(QMessageBox::Warning, ConnectionRules::firmwareWarningTitle(),
                                   ConnectionRules::firmwareWarningText(), QMessageBox::Ok, this);
        });
    }
}

// The handshake's set-up, quiet as setDefaultParameters is: a switch that
// is on runs its own slot (which tells the board and the chart), one already
// off does nothing, since the session has sent its command.
void MainWindow::turnSwitchOff(DeviceSession::FormSwitch which)
{
    const QScopedValueRollback<bool> quiet(switchMessagesShown, false);
    (which == DeviceSession::FormSwitch::PixelMode ? ui->PMCB : ui->ICCB)->setChecked(false);
}
