#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "Waiting.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"
#include "FirmwareUpdater.h"
#include "Notifier.h"
#include "ReceiveQueue.h"
#include "SaveNames.h"

#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

namespace
{

constexpr int jdfuPauseMs = 500; // twice, for the board to leave
constexpr int afterReplugPauseMs = 1000;
constexpr int driverCountdownStepS = 10;

} // namespace

void MainWindow::on_DFU_OLE_pressed()
{
    if (firmwareUpdating)
        return;
    const QString file = QFileDialog::getOpenFileName(this, tr("Open firmware update file"),
                                                      startFolder(lastOpenFolderKey), QStringLiteral("dfu (*.dfu)"));
    if (file.isEmpty()) {
        ui->DFU_LE->setText(tr("Please select a firmware update file (*.dfu)..."));
    } else {
        rememberFolder(lastOpenFolderKey, file);
        ui->DFU_LE->setText(file);
    }
}

void MainWindow::on_STDFU_BT_pressed()
{
    // The loops below process events: a second press would nest a second
    // update inside this one.
    if (firmwareUpdating)
        return;
    session->setFirmwareUpdating(true);
    const auto done = qScopeGuard([this] {
        session->setFirmwareUpdating(false);
        showSupervision();
    });

    auto showStatus = [this](const QString &text) {
        statusBar()->showMessage(text);
        statusBar()->repaint();
    };
    auto tell = [this](const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this);
        box.exec();
    };

    // A board that is busy (a capture, the connection) is attached: it is
    // not sent away in the middle of its turn, and the user is told why.
    if (deviceState == int(ConnectionState::Busy)) {
        showStatus(tr("device busy (a capture or the connection under way): DFU not started, try again once it "
                      "is ready"));
        return;
    }
    if (deviceState != int(ConnectionState::Ready)) {
        showStatus(tr("no device attached: DFU failed"));
        return;
    }
    const QString firmwareFile = ui->DFU_LE->text();
    // Checked as the tool checks it, before the board leaves for its update
    // mode: a file the tool would refuse leaves the board there for nothing.
    const FirmwareUpdater::DfuFileCheck checked = FirmwareUpdater::checkFirmwareFile(firmwareFile);
    if (checked.check != FirmwareUpdater::DfuCheck::Valid) {
        const QString refusal = checked.refusal.isEmpty() ? QString() : QStringLiteral(": ") + checked.refusal;
        qWarning().noquote() << "[MAINWINDOW] firmware file refused:" << FirmwareUpdater::dfuCheckText(checked.check)
                             << refusal;
        showStatus(tr("invalid dfu file") + QStringLiteral(": ") +
                   FirmwareUpdater::translatedDfuCheckText(checked.check) + refusal);
        return;
    }
    showSupervision();

    // The board leaves for its update mode; what it still says is not used.
    receiveQueue->poll();
    session->send(QStringLiteral("firmware update"), DeviceCommandSet::encodeJDFU());
    waitMs(jdfuPauseMs);
    receiveQueue->poll();
    waitMs(jdfuPauseMs);
    receiveQueue->poll();

    tell(QStringLiteral("/!\\ ") +
         tr("If your device is NOT battery powered, ignore this message and press OK\n\nOtherwise, please "
            "disconnect and reconnect your device, then press OK"));
    waitMs(afterReplugPauseMs);

    // No driver question: there is no driver installer on Linux, the board in
    // its update mode is reached through a udev rule the user adds once.
    showStatus(tr("starting DFU update"));
    const FirmwareUpdater::RunResult run = FirmwareUpdater::run(firmwareFile, showStatus);
    if (FirmwareUpdater::succeeded(run)) {
        tell(tr("Firmware update successful. You may turn on your device."));
    } else {
        const QString reason = FirmwareUpdater::failureReason(run);
        qWarning().noquote() << "[MAINWINDOW] DFU failed:" << reason;
        tell(tr("An error occured.") + QStringLiteral("\n\n") + reason);
    }
    statusBar()->showMessage(tr("DFU done"));
    // The board restarts on its own: the port watch sees it go and come back
    // once firmwareUpdating is clear.
}

void MainWindow::installDriverPopup()
{
    popupNotifier->popup(tr("installing drivers") + QStringLiteral(" - ") + QString::number(driverCountdown) +
                         tr("s remaining"));
    driverCountdown -= driverCountdownStepS;
    if (driverCountdown > 0)
        QTimer::singleShot(driverCountdownStepS * 1000, this, &MainWindow::installDriverPopup);
}
