#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AcquisitionSettings.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "Notifier.h"
#include "OpenMessage.h"
#include "SourcesBox.h"
#include "Waiting.h"

#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>

#include <memory>

// The acquisition panel: exposure and gain, and the switches that each send
// their device command at once.

// "Parameters saved" only when the fields parsed and every write went
// through; otherwise an error names what failed.
void MainWindow::on_SPBT_pressed()
{
    saveAcquisition(true);
}

void MainWindow::saveAcquisition(bool userPress)
{
    if (ui->LFCB->isChecked()) {
        ui->LFCB->setChecked(false);
        // Live view's last capture may still be out: the values apply in
        // the turn after it, so that panel and board agree without a second
        // press.
        BoardExchange afterLiveView;
        afterLiveView.owner = QStringLiteral("Save after live view");
        afterLiveView.work = [this, userPress] { applyAcquisition(userPress); };
        session->send(std::move(afterLiveView));
        return;
    }
    applyAcquisition(userPress);
}

AcquisitionSettings::SavePlan MainWindow::planAcquisition(int capturesOwed) const
{
    return AcquisitionSettings::planSave(ui->GGEB->text(), ui->ETEB->text(), params.sensorType,
                                         params.firmwareVersion, capturesOwed);
}

void MainWindow::applyAcquisition(bool userPress)
{
    using namespace AcquisitionSettings;
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));

    const SavePlan plan = planAcquisition(userPress ? capturesRemaining : 0);
    if (plan.refused) {
        popupNotifier->popup(refusedMessage());
        return;
    }
    if (!plan.error.isEmpty()) {
        showDeviceError(plan.error);
        return;
    }
    if (plan.gainTextChanged)
        ui->GGEB->setText(plan.gainText);
    if (plan.exposureTextChanged)
        ui->ETEB->setText(plan.exposureText);
    settings.setValue(QLatin1String(gainKey), plan.gainText);
    settings.setValue(QLatin1String(exposureKey), plan.exposureText);
    settings.sync();
    const bool settingsFailed = settings.status() != QSettings::NoError;
    BoardExchange save;
    save.owner = QStringLiteral("exposure and gain");
    save.commands = QList<QByteArray>(plan.commands.begin(), plan.commands.end());
    save.settleMs = plan.pauseAfterMs;
    save.done = [this, plan, userPress, settingsFailed](bool sent) { finishSave(plan, userPress, settingsFailed, sent); };
    session->setConditions({float(plan.exposureMs), plan.gain}, std::move(save));
}

void MainWindow::finishSave(const AcquisitionSettings::SavePlan &plan, bool userPress, bool settingsFailed, bool sent)
{
    using namespace AcquisitionSettings;
    QStringList failed;
    if (!sent) {
        for (const QByteArray &command : plan.commands)
            failed << QString::fromLatin1(command.left(4));
    }
    // The record follows the board only when the board took the values.
    if (failed.isEmpty()) {
        applySave(plan, ui->sourcesBox->sourceName(ui->sourcesBox->checkedSourceId()), params);
        Q_EMIT devParamsChanged(params);
    }
    // Values handed back while the board is lost (a run that ended with it)
    // wait in the fields: the connection's reset keeps them and the next
    // handshake sends them, so "not saved" would be untrue. A user's Save is told.
    const bool sentAtReconnection = !userPress && boardSettingsInForce && session->portLost();
    if (!failed.isEmpty() && sentAtReconnection && !settingsFailed)
        return;
    if (!failed.isEmpty() || settingsFailed) {
        showDeviceError(saveFailedMessage(failed, settingsFailed));
        return;
    }
    if (!plan.heldMessage.isEmpty())
        statusBar()->showMessage(plan.heldMessage);
    // Said to the user who pressed Save; a module's values would cover the
    // module's own messages with it.
    if (userPress)
        popupNotifier->popup(savedMessage());
}

void MainWindow::showDeviceError(const QString &text)
{
    qWarning().noquote() << "[MAINWINDOW]" << text;
    // Not waited for: a script's request or a board answer may be the caller.
    if (modeGui == MODE_WITH_GUI)
        OpenMessage::show(QMessageBox::Warning, tr("Veltranova"), text, this);
}

void MainWindow::sendChecked(const QByteArray &command, int settleMs, const QString &sentMessage)
{
    BoardExchange exchange;
    exchange.owner = QStringLiteral("acquisition panel");
    exchange.commands = {command};
    exchange.settleMs = settleMs;
    const QString shown = switchMessagesShown ? sentMessage : QString();
    exchange.done = [this, command, shown](bool sent) {
        if (!sent)
            showDeviceError(AcquisitionSettings::notSentMessage({QString::fromLatin1(command.left(4))}));
        else if (!shown.isEmpty())
            popupNotifier->popup(shown);
    };
    session->send(std::move(exchange));
}

void MainWindow::runSwitchCommand(const AcquisitionSettings::SwitchCommand &command)
{
    sendChecked(command.bytes, command.pauseMs, command.message);
}

void MainWindow::on_ICCB_stateChanged(int state)
{
    runSwitchCommand(AcquisitionSettings::intensityCorrectionCommand(state));
}

void MainWindow::on_PCCB_stateChanged(int state)
{
    runSwitchCommand(AcquisitionSettings::polynomialModeCommand(state));
}

void MainWindow::on_PMCB_stateChanged(int state)
{
    ui->XNCB->setChecked(true);
    ui->YRAWCB->setChecked(true);
    const AcquisitionSettings::SwitchCommand command = AcquisitionSettings::pixelModeCommand(state);
    const bool pixelMode = state == AcquisitionSettings::switchOn;
    sendChecked(command.bytes, command.pauseMs, command.message);
    ui->GV->setXmode(pixelMode ? 1 : 0, true);
    showBandCapture();
    // Pixel indices have no unit to choose.
    for (QRadioButton *unit : {ui->XNCB, ui->XCCB, ui->XRCB})
        unit->setEnabled(!pixelMode);
    // A dark or reference of the other mode has another length and another
    // axis: it no longer applies, and says so.
    set_BGBT_invalid();
    set_REFBT_invalid();
    if (pixelMode) {
        // The board ignores both in pixel mode; their slots tell the board and the user.
        ui->PCCB->setChecked(false);
        ui->ICCB->setChecked(false);
    }
}

void MainWindow::on_LED1CB_stateChanged(int state)
{
    switchModuleOutput(*ui->LED1CB, 0, state);
}

void MainWindow::on_LED2CB_stateChanged(int state)
{
    switchModuleOutput(*ui->LED2CB, 1, state);
}

// A module output may light the module's laser as a source does, so it
// passes the interlock on the way on; refused, the switch goes back off
// without a command, since nothing went on.
void MainWindow::switchModuleOutput(QAbstractButton &outputSwitch, int output, int state)
{
    if (state != 0 && !interlockAllowsLight()) {
        const QSignalBlocker quiet(outputSwitch);
        outputSwitch.setChecked(false);
        return;
    }
    runSwitchCommand(AcquisitionSettings::moduleOutputCommand(output, state));
}

void MainWindow::setFreeRunningMode(bool isEnabled)
{
    sendChecked(AcquisitionSettings::freeRunningCommand(isEnabled));
}

void MainWindow::setDefaultParameters()
{
    const QScopedValueRollback<bool> quiet(switchMessagesShown, false);
    using Step = AcquisitionSettings::SetupStep;
    for (const Step &step : AcquisitionSettings::defaultSetupSteps()) {
        switch (step.kind) {
        case Step::Send:
            sendChecked(step.bytes);
            break;
        case Step::Pause:
            waitMs(float(step.ms));
            break;
        case Step::PixelModeOff:
            ui->PMCB->setChecked(false);
            break;
        case Step::IntensityCorrectionOff:
            ui->ICCB->setChecked(false);
            break;
        }
    }
}

QInputDialog *MainWindow::makeLaserWavelengthDialog()
{
    using namespace AcquisitionSettings;
    auto *dialog = new QInputDialog(this);
    dialog->setWindowTitle(laserDialogTitle());
    dialog->setLabelText(laserDialogLabel());
    dialog->setInputMode(QInputDialog::DoubleInput);
    dialog->setDoubleRange(laserDialogMinimum, laserDialogMaximum);
    dialog->setDoubleDecimals(laserDialogDecimals);
    dialog->setDoubleValue(laserDialogProposal(ui->sourcesBox->sourceNames()));
    // The module's memory names its sources after the question is asked: a
    // proposal the user has not changed follows them.
    auto edited = std::make_shared<bool>(false);
    connect(dialog, &QInputDialog::doubleValueChanged, dialog, [edited] { *edited = true; });
    connect(ui->sourcesBox, &SourcesBox::sourcesChanged, dialog, [this, dialog, edited] {
        if (*edited)
            return;
        const QSignalBlocker quiet(dialog);
        dialog->setDoubleValue(laserDialogProposal(ui->sourcesBox->sourceNames()));
    });
    return dialog;
}

void MainWindow::getLaserWavelength()
{
    const std::unique_ptr<QInputDialog> dialog(makeLaserWavelengthDialog());
    if (dialog->exec() == QDialog::Accepted)
        adoptLaserWavelength(dialog->doubleValue());
}

void MainWindow::adoptLaserWavelength(double entered)
{
    if (AcquisitionSettings::applyLaserWavelength(entered, params)) {
        ui->GV->setLaserWavelength(params.laserWavelength);
        ui->GV->refresh(true);
    } else {
        ui->XNCB->setChecked(true);
    }
    Q_EMIT devParamsChanged(params);
}
