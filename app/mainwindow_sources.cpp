#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "DeviceCommandSet.h"
#include "DialogQueue.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "ModuleSetup.h"
#include "ModuleTypeDialog.h"
#include "Notifier.h"
#include "UserModes.h"
#include "Rs232Controller.h"

#include <QInputDialog>
#include <QMessageBox>

#include <cstring>
#include <utility>

// Light sources: the set-up that follows the module type, the source
// selector of modules without memory, the preheat cycle of the selected
// source, and the source requests of scripts behind the laser interlock.

namespace
{

// Whether source k forces multi-exposure for the sensor: the first
// multi-exposure block aimed at that sensor decides.
bool forcesMultiExposure(const QList<EEPROM_SOURCE_STRUCT_V4> &sources, int k, int sensorType)
{
    if (k < 0 || k >= sources.size())
        return false;
    for (const EEPROM_MULTI_EXPOSURE_STRUCT &block : sources[k].multiExposureParametersArray) {
        if (block.targetCamera == sensorType)
            return block.forceMultiExposure != 0;
    }
    return false;
}

// The colour of the preheat button for each preheat state: off, red, orange, green.
int preheatButtonState(int preheatState)
{
    switch (preheatState) {
    case PreheatCycle::Cold:
        return 2;
    case PreheatCycle::Running:
        return 3;
    case PreheatCycle::Done:
        return 1;
    default:
        return 0;
    }
}

} // namespace

void MainWindow::handleModuleChanged()
{
    const ModuleSetup setup = ModuleSetup::forType(params.moduleType);
    if (setup.known) {
        // The Raman laser's adapter keeps the gate armed whatever the module.
        if (setup.laser || !laserPanel->isLaserPresent())
            interlock->setActive(setup.laser);
        if (setup.laser && params.laserWavelength <= 0)
            askLaserWavelength();
        if (setup.selector == ModuleSetup::Selector::AskUV)
            getUVModuleType();
        sourceController->setSourceCount(setup.panelSources);
        sourceController->setChannelCount(setup.readoutChannels);
        if (setup.selector == ModuleSetup::Selector::Laser) {
            ui->sourcesBox->setSources({{0, tr("Laser")}});
            restoreSourceAcrossReset();
        }
        if (setup.readDescriptor)
            emit requestModuleDescriptor();
        if (setup.readSources)
            emit requestModuleSources();
        if (setup.readReferences)
            emit requestModuleReferences();
        // The connected board's module decides; a reset (module 0 while
        // not connected) leaves the tab as it is, shown or not.
        if (session->connection() != ConnectionState::NotConnected)
            setAutoCalibrationTabVisible(setup.autoCalibrationTab);
    }
    // Only a superAdmin unlocked in this run works without the laser gate.
    if (UserModes::bypassesLaserInterlock(userMode, superAdminAvailable))
        interlock->setActive(false);
    // The selector keeps the user's source: a connection starts with none
    // (the reset cleared the selector), and the board and module are read
    // again after a calibration, which must not put the light out unsaid.
}

// A laser the gate guards: the module's own, or the Raman laser's adapter.
bool MainWindow::laserIsPresent() const
{
    return ModuleSetup::forType(params.moduleType).laser || laserPanel->isLaserPresent();
}

void MainWindow::getUVModuleType()
{
    askOncePerConnection(
        uvModuleQuestion,
        [this] {
            auto *dialog = new moduleTypeDialog;
            dialog->setParent(this, dialog->windowFlags());
            dialog->offerUVModules();
            return dialog;
        },
        [this](QDialog &dialog) {
            // Cancel does not undo the choice: the current entry names the sources either way.
            const QList<QPair<int, QString>> sources = static_cast<moduleTypeDialog &>(dialog).chosenSources();
            if (!sources.isEmpty())
                ui->sourcesBox->setSources(sources);
        });
}

void MainWindow::askLaserWavelength()
{
    askOncePerConnection(
        laserQuestion, [this] { return makeLaserWavelengthDialog(); },
        [this](QDialog &dialog) {
            if (dialog.result() == QDialog::Accepted)
                adoptLaserWavelength(static_cast<QInputDialog &>(dialog).doubleValue());
        });
}

void MainWindow::askOncePerConnection(ConnectionQuestion &question, std::function<QDialog *()> make,
                                      std::function<void(QDialog &)> answered)
{
    if (question.connection == connectionNumber)
        return;
    question.connection = connectionNumber;
    const int askedFor = connectionNumber;
    showForThisConnection([this, &question, make, answered, askedFor] {
        QDialog *dialog = make();
        connect(dialog, &QDialog::finished, this, [this, dialog, askedFor, answered] {
            if (askedFor == connectionNumber)
                answered(*dialog);
        });
        question.open = dialog;
        return dialog;
    });
}

// Never inside the answer that raised it: its nested event loop would run
// the next handshake (a replug) under the lost one's handler. Nor over
// another dialog: it waits for it, and is dropped when its connection is
// gone by then.
void MainWindow::showForThisConnection(std::function<QDialog *()> make)
{
    const int shownFor = connectionNumber;
    connectionQuestions->ask(std::move(make), [this, shownFor] { return shownFor == connectionNumber; });
}

// The board asked about is gone: its questions close, their answers go nowhere.
void MainWindow::dropConnectionQuestions()
{
    ++connectionNumber;
    for (ConnectionQuestion *question : {&laserQuestion, &uvModuleQuestion}) {
        if (question->open)
            question->open->close();
    }
}

void MainWindow::handleScriptSourceRequest(ScriptSourceRequest request, int sourceId, int value)
{
    // Scripts number the sources from 1.
    session->lightRequest(DeviceSession::LightRequest(request), sourceId - 1, value);
}

// The request that follows in the same packet decides whether the choice stays.
void MainWindow::chooseScriptSource(int sourceIndex)
{
    if (!sourceBeforeScriptRequest)
        sourceBeforeScriptRequest = ui->sourcesBox->checkedSourceId();
    scriptSourceId = sourceIndex;
    ui->sourcesBox->setSourceChecked(sourceIndex);
}

// A script's source that lights nothing (refused at the key or as one the
// module lacks, the script gone, no board) is not left chosen: the selector keeps showing what the
// next capture uses.
void MainWindow::runScriptRequest(void (MainWindow::*request)())
{
    lastCaptureRequest = DeviceSession::Request::Ignored;
    (this->*request)();
    scriptSourceId = -1;
    const std::optional<int> before = std::exchange(sourceBeforeScriptRequest, std::nullopt);
    if (before && (lastCaptureRequest == DeviceSession::Request::Refused ||
                   lastCaptureRequest == DeviceSession::Request::Ignored))
        ui->sourcesBox->setSourceChecked(*before);
}

bool MainWindow::sourceSensorFlag() const
{
    return forcesMultiExposure(sourceTable, ui->sourcesBox->checkedSourceId(), params.sensorType);
}

// ---- Preheat -------------------------------------------------------------------

void MainWindow::connectPreheatCycle()
{
    preheatCycle.setDarkQuestion([this] {
        return QMessageBox::question(this, QStringLiteral("Veltranova"), tr("Dark is unset. Proceed anyway ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    preheatCycle.setLightGuard([this] { return session->allowsLight(true); });
    connect(&preheatCycle, &PreheatCycle::stateChanged, this,
            [this](int state) { ui->PREHEATBT->setState(preheatButtonState(state)); });
    connect(&preheatCycle, &PreheatCycle::capturesAllowed, this, [this](bool allowed) { session->allowCaptures(allowed); });
    connect(&preheatCycle, &PreheatCycle::sourceSwitchRequested, this, [this](int source, bool on) {
        sendChecked(on ? DeviceCommandSet::encodeSIO(source) : DeviceCommandSet::encodeRIO(source));
    });
    connect(&preheatCycle, &PreheatCycle::popup, this, [this](const QString &text) { popupNotifier->popup(text); });
}

void MainWindow::restartPreheatTimer()
{
    preheatCycle.restartInactivity();
}

void MainWindow::handleSourceChanged()
{
    // A source that forces multi-exposure sets exposure and gain itself.
    const bool fixed = sourceSensorFlag();
    for (QWidget *field :
         {static_cast<QWidget *>(ui->ETEB), static_cast<QWidget *>(ui->GGEB), static_cast<QWidget *>(ui->LFAE)})
        field->setEnabled(!fixed);

    const int k = ui->sourcesBox->checkedSourceId();
    int minPreheatMs = 0;
    int inactivityMs = 0;
    if (k >= 0 && k < sourceTable.size()) {
        minPreheatMs = sourceTable[k].minPreheatTimeMs;
        inactivityMs = sourceTable[k].preheatInactivityTimeMs;
    }
    preheatCycle.sourceChanged(k, minPreheatMs, inactivityMs);
}

void MainWindow::handlePreheatButtonPressed()
{
    preheatCycle.buttonPressed(ui->sourcesBox->checkedSourceId(), session->darkReference().hasValidDark());
}

void MainWindow::handlePreheatFinished()
{
    preheatCycle.finished();
}

void MainWindow::stopPreheatCycle()
{
    preheatCycle.stop(ui->sourcesBox->checkedSourceId());
}

void MainWindow::resetPreheat(bool keepPending)
{
    preheatCycle.reset(ui->sourcesBox->checkedSourceId(), keepPending);
}

// ---- Module editor ---------------------------------------------------------------

void MainWindow::onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources)
{
    restoreSourceAcrossReset();
    // The selector is rebuilt first. A table read again with the chosen
    // source's record as it was leaves its warm-up standing.
    const int k = ui->sourcesBox->checkedSourceId();
    const bool chosenUnchanged =
        k >= 0 && k < sourceTable.size() && k < sources.size() &&
        std::memcmp(&sourceTable.at(k), &sources.at(k), sizeof(EEPROM_SOURCE_STRUCT_V4)) == 0;
    sourceTable = sources;
    if (!chosenUnchanged)
        handleSourceChanged();
}

// The source chosen before the board was lost (or ABORT) is chosen again
// once the new board's selector lists it under the same name.
void MainWindow::restoreSourceAcrossReset()
{
    if (!sourceAcrossReset || ui->sourcesBox->sourceName(sourceAcrossReset->first) != sourceAcrossReset->second)
        return;
    ui->sourcesBox->setSourceChecked(sourceAcrossReset->first);
    sourceAcrossReset.reset();
}

void MainWindow::showSourceChoiceDropped(const QString &name)
{
    popupNotifier->popup(tr("The module no longer lists the source \"%1\": no source is selected.").arg(name));
}

void MainWindow::onNewReferenceMaterial(EEPROM_REF_STRUCT_V1)
{
    // Re-applying the record rebuilds the spectral axis, which takes the
    // module's reference material from the module editor.
    const OrlaParams copy = params;
    onDevParamsChanged(copy);
}
