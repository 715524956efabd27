/*
 * Wires the main window's widgets, chart, device session, calibration engines and measurement
 * modules together, mostly through Qt connections and partly through callbacks handed to modules.
 * Each connect* method covers one area, and because connections are direct, the receivers of one
 * signal run in the order they are connected. Some groups depend on that order, such as the source
 * selector updating before the window's handler reads it. The device session is shared by nearly
 * every group. restoreUserSettingsAfterRuns snapshots the user's fields, source, dark and
 * reference when a procedure's run starts and puts them back when it ends. sendCalibrationTable
 * batches a table write with its read-backs into one exchange.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "DeviceCommandSet.h"
#include "ExtendedSourceController.h"
#include "InternalPython.h"
#include "Interlock.h"
#include "LegacyIntercom.h"
#include "MobileLine.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModPython.h"
#include "ModSmartSource.h"
#include "ModTimelapse.h"
#include "RamanCalibrationEngine.h"
#include "SpectrumImporter.h"
#include "SpectrumObjects.h"

#include <QStatusBar>

#include <memory>
#include <utility>

// Connections are direct and their order is the order in which receivers
// run, so each group keeps the order of the design.

void MainWindow::connectDeviceTimers()
{
    // The session's connections are made before it starts, so anything it emits once running
    // already has its receivers.
    connectSession();
    session->start();
}

void MainWindow::connectChartButtons()
{
    // pressed fires on mouse-down, so autoscaling happens before the button is released.
    connect(ui->BTASX, &QPushButton::pressed, ui->GV, &OrlaChart::autoScaleX);
    connect(ui->BTASY, &QPushButton::pressed, ui->GV, &OrlaChart::autoScaleY);
    connect(ui->BTAS, &QPushButton::pressed, ui->GV, &OrlaChart::autoScaleXY);
    // The switch turns the chart's cursors on or off, and cursor moves come back through
    // cursorChanged to displayCursorPos.
    connect(ui->CU_CB, &Switch::stateChanged, ui->GV, &OrlaChart::enableCursors);
    connect(ui->GV, &OrlaChart::cursorChanged, this, &MainWindow::displayCursorPos);
    // Captures reach scripts and modules at the board's pace; the chart shows
    // the latest of them at the screen's rate.
    ui->GV->setLiveFramesPaced(true);
}

void MainWindow::connectLambdaLines()
{
    // The draggable lines and the four spin boxes all feed the same slot, so onlineLambdaChanged
    // handles a change from either kind of control.
    for (mobileLine *line : lambdaLines)
        connect(line, &mobileLine::moved, this, &MainWindow::onlineLambdaChanged);
    // qOverload<int> picks the int form of valueChanged, which the connect call needs when the
    // signal is overloaded.
    for (QSpinBox *box : {ui->SPL1, ui->SPL2, ui->SPL3, ui->SPL4})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::onlineLambdaChanged);
}

void MainWindow::connectMenuActions()
{
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::displaySettingsMenu);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::on_actionAbout_pressed);
    // Exit goes through QWidget::close, so closing from the menu passes the same close handling as
    // any other close.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionSave_to_Expert, &QAction::triggered, this, &MainWindow::launchSaveExpert);
    connect(ui->actionSaveAll, &QAction::triggered, this, &MainWindow::setupSaveUI);
    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::prepareOpen);
    // modLighting must already exist here, because Qt makes no connection to a null receiver.
    connect(ui->actionSave_Colorimetry_Data, &QAction::triggered, modLighting, &ModLighting::saveColorimetryDataUI);
    connect(ui->actionOpen_Colorimetry_Data, &QAction::triggered, modLighting, &ModLighting::openColorimetryDataUI);
    connect(ui->actionNormalisation, &QAction::triggered, this, &MainWindow::onTransformNormalize);
    connect(ui->actionSmoothing, &QAction::triggered, this, &MainWindow::onTransformSmoothing);
    connect(ui->actionMath, &QAction::triggered, this, &MainWindow::onTransformMath);
    connect(ui->actionBaseline_fit, &QAction::triggered, this, &MainWindow::onTransformBaselineFit);
}

void MainWindow::connectImageControls()
{
    // In an exclusive group, idToggled fires for both the button turned off and the one turned on,
    // so one choice can redraw the frame twice.
    connect(ui->CALBG, &QButtonGroup::idToggled, this, &MainWindow::redrawCalibFrame);
    // Resizing changes the frame's geometry, so the lambda lines are redrawn after the frame,
    // against its new size.
    connect(ui->SW_CALGV_RESIZE, &QCheckBox::toggled, this, [this] {
        redrawCalibFrame();
        redrawLambdaLines(snapAnchors);
    });
    connect(ui->SW_CALGV_CURSOR, &QCheckBox::toggled, ui->CALGV, &CGraphicsView::setCursorEnabled);
    connect(ui->CALGV, &CGraphicsView::cursorMoved, this, &MainWindow::onImageCursorMoved);
}

void MainWindow::connectUnitControls()
{
    // idToggled also fires when a radio is checked from code, so units forced by the chart below
    // still reach on_ymode_changed.
    connect(ui->YUBG, &QButtonGroup::idToggled, this, &MainWindow::on_ymode_changed);
    // The chart can choose a unit itself, and each force_* signal checks the matching radio so the
    // controls keep showing what the chart uses.
    connect(ui->GV, &OrlaChart::force_nm, ui->XNCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_cm1, ui->XCCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_raman, ui->XRCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_absolute, ui->YRAWCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_percentT, ui->YTRACB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_percentR, ui->YREFCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::force_percentA, ui->YABSCB, &QRadioButton::setChecked);
    connect(ui->GV, &OrlaChart::custom_scale, ui->AS_CB, &Switch::setChecked);
    // The spectral view follows the chart's horizontal zoom, so both show the same x range.
    connect(ui->GV, &OrlaChart::zoomedX, ui->GV_SPECTRALVIEW, &SpectralImageView::setAxisViewRange);
    // On a resize, the plot area's width and left edge from getViewRect are passed on, so the
    // spectral view's bands stay aligned under the chart's axes rather than under its whole
    // widget.
    connect(ui->GV, &OrlaChart::sizeChanged, ui->GV_SPECTRALVIEW, [this] {
        const QRect axes = ui->GV->getViewRect();
        ui->GV_SPECTRALVIEW->updateBandGeometry(axes.width(), axes.left());
    });
}

void MainWindow::connectDisplayAndAcquisitionControls()
{
    // idClicked fires only for user clicks, never for setChecked, so the chart's force_nm and
    // similar signals change the X radio without calling on_xmode_changed.
    connect(ui->XUBG, &QButtonGroup::idClicked, this, &MainWindow::on_xmode_changed);
    connect(ui->GC_CB, &Switch::stateChanged, ui->GV, &OrlaChart::setBrushEnabled);
    connect(ui->BTFWHM, &QPushButton::pressed, this, &MainWindow::handleFWHM);
    connect(ui->BTRAMANRECAL, &QPushButton::pressed, this, &MainWindow::runRamanRecalibration);
    connect(ui->FRCB, &Switch::toggled, this, &MainWindow::setFreeRunningMode);
    connect(ui->SMOOTHED_CB, &Switch::toggled, this, &MainWindow::spectrum_setSmoothingEnabled);

    // A new exposure or gain on the board outdates the dark, then the
    // reference; text typed in a field reaches nothing until it is saved.
    // Intensity correction changes what the board measures too.
    connect(this, &MainWindow::devParamsChanged, this,
            [this, board = std::make_pair(params.integrationTime, params.gain)](const OrlaParams &p) mutable {
                // board holds the last exposure and gain seen, starting from params at wiring
                // time. Example: board {100, 1} and a new p {100, 2} differ, so board becomes
                // {100, 2} and both are outdated. A change that leaves both values equal outdates
                // nothing.
                const std::pair<float, float> now{p.integrationTime, p.gain};
                if (now == board)
                    return;
                board = now;
                // The dark is outdated before the reference, so receivers see the dark's loss
                // first.
                set_BGBT_invalid();
                set_REFBT_invalid();
            });
    // The intensity-correction toggle outdates the dark and then the reference, the same order as
    // above; the bool argument is dropped because these slots take none.
    for (void (MainWindow::*outdate)() : {&MainWindow::set_BGBT_invalid, &MainWindow::set_REFBT_invalid})
        connect(ui->ICCB, &QAbstractButton::toggled, this, outdate);
}

void MainWindow::connectReferenceAndExport()
{
    // When the chart gains or loses its global reference, the three Y-unit radios that need it are
    // enabled or disabled to match.
    for (QRadioButton *button : {ui->YTRACB, ui->YREFCB, ui->YABSCB})
        connect(ui->GV, &OrlaChart::globalReferenceSet, button, &QRadioButton::setEnabled);
    // Whether the reference holds is the acquisition's: every consumer follows.
    connect(this, &MainWindow::referenceValid, ui->GV, &OrlaChart::setGlobalReferenceValid);
    connect(ui->actionExport, &QAction::triggered, this, &MainWindow::prepareSavePlot);
    connect(modPython, &ModPython::clearSource, this, [] {});
    connect(ui->RMS_CB, &Switch::toggled, this, &MainWindow::onRememberSwitchToggled);
}

void MainWindow::connectWavelengthCalibrationTables()
{
    // Changing the combo or editing a cell in either table reruns updateWVCALTB. The slot ignores
    // the extra index, row and column arguments.
    connect(ui->WVCALCB, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::updateWVCALTB);
    connect(ui->WVCALTB1, &QTableWidget::cellChanged, this, &MainWindow::updateWVCALTB);
    connect(ui->WVCALTB2, &QTableWidget::cellChanged, this, &MainWindow::updateWVCALTB);
    connect(ui->WVCALTB2, &QTableWidget::customContextMenuRequested, this, &MainWindow::WVCALTB2_customMenuRequested);
    connect(ui->WVCALAV, &QPushButton::pressed, this, [this] { addCalValue(-1); });
    connect(ui->WVCALRV, &QPushButton::pressed, this, [this] { remCalValue(-1); });
}

void MainWindow::connectWavelengthCalibrationRanges()
{
    // Any of the four range boxes triggers a full recomputation of the calibration.
    for (QSpinBox *box : {ui->SBCALXMIN, ui->SBCALXMAX, ui->SBINTCALXMIN, ui->SBINTCALXMAX})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::recomputeCalibration);
    // A spectrum file opened on the Calibration tab becomes the master curve.
    calibrationFileImport = [this](const ImportedSpectrum &spectrum) { importMasterCurve(spectrum); };
}

void MainWindow::connectOwnSignals()
{
    // When the chart warns that no laser wavelength is set, the window asks for one.
    connect(ui->GV, &OrlaChart::warning_laserUnset, this, &MainWindow::getLaserWavelength);
    connect(ui->PREHEATBT, &QPushButton::pressed, this, &MainWindow::handlePreheatButtonPressed);
    // Both ends are overloaded, so qOverload selects the forms that carry x and y vectors.
    connect(this, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture), this,
            qOverload<QVector<double>, QVector<double>>(&MainWindow::moduleInteface_newCapture));
    // How this runs relative to the other devParamsChanged receivers depends on the order in which
    // the connect* methods are called.
    connect(this, &MainWindow::devParamsChanged, this, &MainWindow::onDevParamsChanged);
    connect(ui->GV, &OrlaChart::newPopUp, this, &MainWindow::onNewPopUp);
}

// A procedure that measures at its own exposure, gain and source: afterwards
// the user's fields, source choice (none lights nothing) and the validity of
// their dark and reference come back too.
template <typename Procedure> void MainWindow::restoreUserSettingsAfterRuns(Procedure *procedure)
{
    // A run may take a dark of its own: the user's comes back with its validity.
    struct BeforeRun {
        // This holds the dark and reference state as a whole, including validity and any pending
        // request.
        DarkReferenceState darkReference;
        // This is the dark spectrum itself, which a run that takes its own dark would otherwise
        // replace.
        QVector<double> dark;
        // These are the capture conditions the kept dark was taken with, restored alongside it so
        // the dark and its conditions still match.
        CaptureConditions darkTakenWith;
        // The fields' text is kept rather than a parsed value, so whatever the user had typed,
        // saved or not, comes back as typed.
        QString exposureText;
        QString gainText;
        int sourceId = -1; // "None"
        QAbstractButton *yUnit = nullptr; // the run's outdated reference put the chart in counts
    };
    // The shared_ptr lets the start and end lambdas share one snapshot. Each call of this template
    // makes its own, so ramanEngine and modAutorecal never overwrite each other's saved state.
    auto before = std::make_shared<BeforeRun>();
    // A snapshot is taken at every runStarted, so a second start before runEnded replaces the
    // first snapshot with whatever the first run left in place.
    connect(procedure, &Procedure::runStarted, this, [this, before] {
        // A DARK or REFERENCE still waiting for its capture would be taken at
        // the run's settings, or replaced by the run's own dark: it is
        // withdrawn, so that what comes back after the run is only what was
        // in force.
        const DarkReferenceState &pressed = session->darkReference();
        if (pressed.darkRequested() || pressed.referenceRequested()) {
            // The withdrawal happens before the snapshot, so the saved dark and reference state
            // carries no pending request for the end of the run to bring back.
            applyDarkReference(session->darkReference().cancelRequests());
            statusBar()->showMessage(
                tr("The dark or reference asked before the run was withdrawn: ask for it again after the run."));
        }
        *before = {session->darkReference(), session->darkSpectrum(), session->darkConditions(),
                   ui->ETEB->text(),         ui->GGEB->text(),        ui->sourcesBox->checkedSourceId(),
                   ui->YUBG->checkedButton()};
    });
    // The restore order is source, fields, dark spectrum and its conditions, then the state
    // through applyDarkReference, and the Y unit last.
    connect(procedure, &Procedure::runEnded, this, [this, before] {
        ui->sourcesBox->setSourceChecked(before->sourceId);
        ui->ETEB->setText(before->exposureText);
        ui->GGEB->setText(before->gainText);
        // darkSpectrum() and darkConditions() hand back references, so these assignments replace
        // the session's own data before applyDarkReference reports the restored state.
        session->darkSpectrum() = before->dark;
        session->darkConditions() = before->darkTakenWith;
        applyDarkReference(session->darkReference().restore(before->darkReference));
        // The unit is rechecked only if its radio is enabled. A unit that needs a reference stays
        // unchecked when no global reference has come back, and a null pointer means no unit was
        // checked at the start.
        if (before->yUnit && before->yUnit->isEnabled())
            before->yUnit->setChecked(true);
    });
}

void MainWindow::connectEnginesAndModules()
{
    using VectorSignal = void (MainWindow::*)(QVector<double>, QVector<double>);
    using ObjectSignal = void (MainWindow::*)(const Spectrum::SpectrumBaseObject &);
    // The typed pointers pick one overload each of newReference and newCapture; a plain
    // &MainWindow::newReference would be ambiguous to connect.
    const VectorSignal newReferenceVectors = &MainWindow::newReference;
    const VectorSignal newCaptureVectors = &MainWindow::newCapture;
    const ObjectSignal newReferenceObject = &MainWindow::newReference;

    connect(this, &MainWindow::devParamsChanged, ramanEngine, &RamanCalibrationEngine::onDevParamsChanged);
    // Each requester asks through askCapture with its own CaptureOwner.
    connect(ramanEngine, &RamanCalibrationEngine::requestCapture, this,
            [this] { askCapture(CaptureOwner::RamanCalibration); });
    connect(ramanEngine, &RamanCalibrationEngine::devParamsChanged, this, &MainWindow::onDevParamsChanged);
    connect(ramanEngine, &RamanCalibrationEngine::requestSetSourceId, ui->sourcesBox, &SourcesBox::setSourceChecked);
    connect(ramanEngine, &RamanCalibrationEngine::requestSaveAdvancedParams, this, &MainWindow::onSaveAdvancedParams);
    // The engine's runs measure at its own settings; this puts the user's back when each run ends.
    restoreUserSettingsAfterRuns(ramanEngine);

    // Spectra the chart sends for colorimetry are handed straight to modLighting with the flag set
    // to true.
    connect(ui->GV, &OrlaChart::newSpectrumForColorimetry, this,
            [this](const Spectrum::SpectrumBaseObject &spectrum) { modLighting->importSpectrum(spectrum, true); });
    connect(this, &MainWindow::newTheme, modLighting, &ModLighting::onNewTheme);
    connect(this, &MainWindow::devParamsChanged, modLighting, &ModLighting::onDevParamsChanged);
    // Lighting takes the reference as a spectrum object, while Beer–Lambert and Timelapse below
    // take the vector form.
    connect(this, newReferenceObject, modLighting, &ModLighting::onNewReference);
    connect(this, &MainWindow::darkValid, modLighting, &ModLighting::onDarkChanged);
    connect(this, &MainWindow::referenceValid, modLighting, &ModLighting::onRefValidChanged);
    connect(modLighting, &ModLighting::captureRequested, this, [this] { askCapture(CaptureOwner::Colorimetry); });
    // Colorimetry spectra arrive from the script pipe, and the colour results go back out through
    // the same intercom.
    connect(intercom, &LegacyIntercom::newPipeColoSpectrumOut, modLighting, &ModLighting::importSpectrumFromIntercom);
    connect(modLighting, &ModLighting::scriptColourReady, intercom, &LegacyIntercom::sendColoResult);

    connect(this, newReferenceVectors, modBeerLambert, &ModBeerLambert::onNewReference);
    connect(this, &MainWindow::darkValid, modBeerLambert, &ModBeerLambert::onDarkValid);
    connect(this, &MainWindow::referenceValid, modBeerLambert, &ModBeerLambert::onReferenceValid);
    connect(this, &MainWindow::devParamsChanged, modBeerLambert, &ModBeerLambert::onDevParamsChanged);
    connect(modBeerLambert, &ModBeerLambert::devParamsChanged, this, &MainWindow::onDevParamsChanged);
    connect(modBeerLambert, &ModBeerLambert::requestCapture, this, [this] { askCapture(CaptureOwner::BeerLambert); });
    connect(this, &MainWindow::newTheme, modBeerLambert, &ModBeerLambert::onNewTheme);

    connect(this, newReferenceVectors, modTimelapse, &ModTimelapse::onNewReference);
    connect(this, &MainWindow::referenceValid, modTimelapse, &ModTimelapse::onReferenceValid);
    connect(modTimelapse, &ModTimelapse::requestCapture, this, [this] { askCapture(CaptureOwner::Timelapse); });
    // When a timelapse series starts or stops, runPressesAfterSeries is called.
    connect(modTimelapse, &ModTimelapse::seriesRunningChanged, this, &MainWindow::runPressesAfterSeries);
    connect(this, &MainWindow::devParamsChanged, modTimelapse, &ModTimelapse::onDevParamsChanged);
    connect(this, &MainWindow::newTheme, modTimelapse, &ModTimelapse::onNewTheme);

    connect(modSmartSource, &ModSmartSource::requestModuleRead, this, &MainWindow::onModuleReadRequested);
    connect(modSmartSource, &ModSmartSource::requestModuleBlockRead, this, &MainWindow::onModuleBlocReadRequested);
    connect(modSmartSource, &ModSmartSource::requestModuleWrite, this, &MainWindow::onModuleWriteRequested);
    connect(modSmartSource, &ModSmartSource::requestModulePacketWrite, this, &MainWindow::onModulePacketWrite);
    connect(modSmartSource, &ModSmartSource::moduleWriteFinished, this, &MainWindow::onModuleWriteFinished);
    // The slots above run at once: the editor learns whether each request went
    // out, and whether the window already said why not.
    modSmartSource->setRequestOutcome([this] {
        // The window's request slots have already run, since the connections are direct.
        // std::exchange reads and clears the refusal flag, so a refusal is reported once. Example:
        // a refused write returns RefusedAndSaid, and the next request falls back to the session's
        // lastMemoryRequestSent.
        if (std::exchange(moduleWriteRefused, false))
            return ModSmartSource::RequestOutcome::RefusedAndSaid;
        return session->lastMemoryRequestSent() ? ModSmartSource::RequestOutcome::Sent
                                                : ModSmartSource::RequestOutcome::NotSent;
    });
    // When the module's read times out, the session's module memory read is ended.
    connect(modSmartSource, &ModSmartSource::moduleReadTimedOut, session, &DeviceSession::endModuleMemoryRead);
    connect(modSmartSource, &ModSmartSource::statusMessage, this, [this](const QString &text) {
        statusBar()->showMessage(text);
    });
    // The selector first: the window's handler reads the choice it kept.
    connect(modSmartSource, &ModSmartSource::newSourceArray, ui->sourcesBox, &SourcesBox::onNewSourceArray);
    // This runs after the selector's onNewSourceArray, so it sees the choice the selector kept.
    connect(modSmartSource, &ModSmartSource::newSourceArray, this, &MainWindow::onNewSourceArray);
    connect(ui->sourcesBox, &SourcesBox::choiceDropped, this, &MainWindow::showSourceChoiceDropped);
    connect(modSmartSource, &ModSmartSource::newReferenceMaterial, this, &MainWindow::onNewReferenceMaterial);
    connect(this, &MainWindow::devParamsChanged, modSmartSource, &ModSmartSource::onDevParamsChanged);
    connect(this, &MainWindow::newRawXferPktAvailable, modSmartSource, &ModSmartSource::onRawXferPktAvailable);
    connect(this, &MainWindow::requestModuleDescriptor, modSmartSource, &ModSmartSource::requestModuleDescriptor);
    // The reference import reads its file with the spectrum importer, and
    // says what it skipped or why it refused the file.
    modSmartSource->setSpectrumFileReader([](const QString &path) {
        QList<ImportedSpectrum> records;
        double ramanWavelength = 0;
        ImportNotes notes;
        // The notes are converted to text whatever the result, so a refused file still returns its
        // reason.
        const int result = importSpectrumFile(path, true, &records, &ramanWavelength, &notes);
        MemoryFiles::SpectrumFileContent content;
        content.notes = importNotesText(result, notes);
        // On any result other than ImportOk, columns stays disengaged, which lets the reader tell
        // a refused file from an accepted one with zero records, which gets an engaged empty list.
        if (result != ImportOk)
            return content;
        content.columns.emplace();
        // Each imported record becomes one column holding its name, x and y.
        for (const ImportedSpectrum &record : records)
            content.columns->append({record.name, record.x, record.y});
        return content;
    });
    connect(this, &MainWindow::requestModuleSources, modSmartSource, &ModSmartSource::requestModuleSources);
    connect(this, &MainWindow::requestModuleReferences, modSmartSource, &ModSmartSource::requestModuleReferences);

    connect(this, newCaptureVectors, intercom, &LegacyIntercom::onNewCapture);
    connect(this, &MainWindow::newADCData, intercom, &LegacyIntercom::onNewADCData);
    connect(intercom, &LegacyIntercom::scriptExposureSet, this, &MainWindow::showScriptExposure);
    connect(intercom, &LegacyIntercom::scriptGainSet, this, &MainWindow::showScriptGain);
    // Script work held back until the handshake is applied once the session adopts the device's
    // identity.
    connect(session, &DeviceSession::identityAdopted, this, &MainWindow::applyScriptWorkHeldForHandshake);
    // Capture and reference requests from scripts go through runScriptRequest, while dark requests
    // go straight to requestNewDark.
    connect(intercom, &LegacyIntercom::requestCapture, this, [this] { runScriptRequest(&MainWindow::askScriptCapture); });
    // When a script requester leaves, its claim on the interlock is withdrawn.
    connect(intercom, &LegacyIntercom::requesterLeft, interlock, &Interlock::withdraw);
    connect(intercom, &LegacyIntercom::captureRequestsWithdrawn, session, &DeviceSession::withdrawRequests);
    connect(intercom, &LegacyIntercom::scriptCaptureLost, this, &MainWindow::showScriptCaptureLost);
    connect(intercom, &LegacyIntercom::linkListening, this,
            [this] { statusBar()->showMessage(tr("The script link's port is free again: scripts can connect.")); });
    connect(intercom, &LegacyIntercom::requestDarkCapture, this, &MainWindow::requestNewDark);
    connect(intercom, &LegacyIntercom::requestRefCapture, this,
            [this] { runScriptRequest(&MainWindow::requestNewReference); });
    connect(intercom, &LegacyIntercom::requestSetSourceId, this, &MainWindow::chooseScriptSource);
    // Scripts number the sources from 1.
    connect(intercom, &LegacyIntercom::requestAdcCapture, this, [this] { session->requestAdcReadings(); });
    // Light from scripts passes the laser interlock.
    connect(intercom, &LegacyIntercom::requestSourceStateChange, this, [this](int sourceId, int isEnabled) {
        // The state, PWM and DAC requests all take the same path, differing only in the
        // ScriptSourceRequest kind.
        handleScriptSourceRequest(ScriptSourceRequest::State, sourceId, isEnabled);
    });
    connect(intercom, &LegacyIntercom::requestSourcePwmChange, this, [this](int sourceId, int pwmValue) {
        handleScriptSourceRequest(ScriptSourceRequest::Pwm, sourceId, pwmValue);
    });
    connect(intercom, &LegacyIntercom::requestSourceDacChange, this, [this](int sourceId, int dacValue) {
        handleScriptSourceRequest(ScriptSourceRequest::Dac, sourceId, dacValue);
    });
    // Device value reads and writes from scripts are answered through deviceDataReceived, which is
    // connected back to the intercom.
    connect(intercom, &LegacyIntercom::requestReadDeviceValues, this, &MainWindow::readDeviceValues);
    connect(intercom, &LegacyIntercom::requestWriteDeviceValues, this, &MainWindow::writeDeviceValues);
    connect(this, &MainWindow::deviceDataReceived, intercom, &LegacyIntercom::onNewDeviceValues);

    connect(this, &MainWindow::newTheme, modPython, &ModPython::onNewTheme);
    connect(modPython, &ModPython::pythonStateChanged, this, &MainWindow::onPythonStateChanged);

    connect(modAutorecal, &ModAutorecal::requestCapture, this,
            [this] { askCapture(CaptureOwner::AutoRecalibration); });
    connect(modAutorecal, &ModAutorecal::requestDark, this, &MainWindow::requestRunDark);
    restoreUserSettingsAfterRuns(modAutorecal);
    connect(modAutorecal, &ModAutorecal::requestPolycalData, this, &MainWindow::on_WCALRD_pressed);
    connect(modAutorecal, &ModAutorecal::newPolycalData, this, &MainWindow::onWritePolycalDataRequest);
    connect(modAutorecal, &ModAutorecal::newTemporaryPolycalData, this, &MainWindow::onWriteTempPolycalDataRequest);
    connect(modAutorecal, &ModAutorecal::devParamsChanged, this, &MainWindow::onDevParamsChanged);
    connect(modAutorecal, &ModAutorecal::requestSetSourceId, this, [this](int id) {
        // A non-negative id with no source name means the selector has no such source. Example: id
        // 3 unnamed calls onReferenceSourceMissing(3), while id -1 goes to setSourceChecked and
        // selects none.
        if (id >= 0 && ui->sourcesBox->sourceName(id).isEmpty())
            modAutorecal->onReferenceSourceMissing(id);
        else
            ui->sourcesBox->setSourceChecked(id);
    });
    connect(this, &MainWindow::newPolycalData, modAutorecal, &ModAutorecal::onNewPolycalData);
    connect(this, &MainWindow::darkValid, modAutorecal, &ModAutorecal::onDarkValid);
    connect(this, &MainWindow::devParamsChanged, modAutorecal, &ModAutorecal::onDevParamsChanged);
    connect(this, &MainWindow::newTheme, modAutorecal, &ModAutorecal::onNewTheme);

    connect(ui->subModSelectiveWavelength, &SubModSelectiveWavelength::sendSelectiveWlCalRequest, this,
            [this](int structVersion, int algorithm, int nbBands, int *cutoffs, float *redWeights, float *greenWeights,
                   float *blueWeights, bool isEnabled) {
                // The arrays live only during this call: copy them out.
                QList<quint32> cutoffList;
                QList<float> red, green, blue;
                // There are nbBands - 1 cutoffs, one between each pair of bands, and nbBands
                // weights per colour. Example: nbBands 4 copies 3 cutoffs and 4 red, green and
                // blue weights. With nbBands 0 or 1, no cutoffs are copied.
                for (int i = 0; i < nbBands - 1; ++i)
                    cutoffList << quint32(cutoffs[i]);
                for (int i = 0; i < nbBands; ++i) {
                    red << redWeights[i];
                    green << greenWeights[i];
                    blue << blueWeights[i];
                }
                // The table is sent with the GSWC read-back, and the editor is told through onSent
                // whether it went out.
                sendCalibrationTable(DeviceCommandSet::encodeSSWC(quint32(structVersion), algorithm, nbBands,
                                                                  cutoffList, red, green, blue, isEnabled),
                                     DeviceCommandSet::encodeGSWC(),
                                     [this](bool sent) { ui->subModSelectiveWavelength->onSent(sent); });
            });
    connect(this, &MainWindow::devParamsChanged, ui->subModSelectiveWavelength,
            &SubModSelectiveWavelength::onDevParamsChanged);
    connect(ui->subModSecondOrder, &SubModSecondOrder::requestSendCalibData, this,
            [this](int revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                   float secondOrderCenter, float coefA, float coefB, float coefC, bool isEnabled) {
                // This follows the same path as the selective-wavelength table: an SSOC table,
                // then the GSOC read-back, with the result reported back to the editor.
                sendCalibrationTable(DeviceCommandSet::encodeSSOC(quint32(revNumber), lowerBound, upperBound, ratio,
                                                                  firstOrderCenter, secondOrderCenter, coefA, coefB,
                                                                  coefC, isEnabled),
                                     DeviceCommandSet::encodeGSOC(),
                                     [this](bool sent) { ui->subModSecondOrder->onSent(sent); });
            });
    connect(this, &MainWindow::devParamsChanged, ui->subModSecondOrder, &SubModSecondOrder::onDevParamsChanged);

    // Spectra processed by the internal Python engine come back to the window, and the chart feeds
    // it its spectra.
    connect(mathEngine, &InternalPython::newProcessedSpectrum, this, &MainWindow::onNewProcessedSpectrum);
    connect(ui->GV, &OrlaChart::newSpectrumForInternalPython, mathEngine, &InternalPython::onNewCapture);
}

// A table the board keeps (an empty one could not be encoded: nothing goes
// out), then the read-back of the dark and of the table, in one turn.
void MainWindow::sendCalibrationTable(const QByteArray &table, const QByteArray &readBack,
                                      std::function<void(bool sent)> done)
{
    // An empty table means encoding failed. done(false) is called at once, synchronously, and
    // nothing reaches the session.
    if (table.isEmpty()) {
        done(false);
        return;
    }
    BoardExchange exchange;
    exchange.owner = QStringLiteral("calibration table");
    // The three commands travel in one exchange in this order, so the dark read-back and the table
    // read-back follow the write.
    exchange.commands = {table, DeviceCommandSet::encodeGADE(), readBack};
    exchange.done = std::move(done);
    session->send(std::move(exchange));
}

void MainWindow::connectSourceControllers()
{
    connect(sourceController, &ExtendedSourceController::ADCCaptureRequested, this,
            [this] { session->requestAdcReadings(); });
    // Light from the panel passes the same guard as every other light.
    connect(sourceController, &ExtendedSourceController::sourcePWMChangeRequested, this, [this](int sourceId, int percent) {
        // Panel PWM, state and DAC changes go through session->lightRequest, while the PWM period
        // below is sent directly as a command.
        session->lightRequest(DeviceSession::LightRequest::Pwm, sourceId, percent);
    });
    connect(sourceController, &ExtendedSourceController::sourcePWMPeriodUsChangeRequested, this,
            [this](int sourceId, int periodUs) {
                session->send(QStringLiteral("source period"), DeviceCommandSet::encodePWMT(sourceId, periodUs));
            });
    connect(sourceController, &ExtendedSourceController::sourceStateChangeRequested, this,
            [this](int sourceId, bool isEnabled) {
                session->lightRequest(DeviceSession::LightRequest::State, sourceId, isEnabled ? 1 : 0);
            });
    connect(sourceController, &ExtendedSourceController::sourceDACChangeRequested, this, [this](int sourceId, int percent) {
        session->lightRequest(DeviceSession::LightRequest::Dac, sourceId, percent);
    });
    // Memory parameter edits and saves go to modSmartSource, which stores and writes the source
    // structure.
    connect(sourceController, &ExtendedSourceController::memoryParameterChangeRequested, modSmartSource,
            &ModSmartSource::setSourceStruct);
    connect(sourceController, &ExtendedSourceController::memoryParameterSaveRequested, modSmartSource,
            &ModSmartSource::writeSourcesStructToModule);
    // This is a third receiver of newSourceArray. Its order relative to the two connected in
    // connectEnginesAndModules depends on which method runs first.
    connect(modSmartSource, &ModSmartSource::newSourceArray, sourceController,
            &ExtendedSourceController::onNewSourceArray);
}

void MainWindow::connectSpectralViewTheme()
{
    connect(this, &MainWindow::newTheme, ui->GV_SPECTRALVIEW, &SpectralImageView::onNewTheme);
}

void MainWindow::connectSourceSelector()
{
    // handleSourceChanged runs before the lambda below, so it still sees the choice kept across a
    // reset before that choice is cleared.
    connect(ui->sourcesBox, &SourcesBox::selectedSourceChanged, this, &MainWindow::handleSourceChanged);
    // The user's own choice wins over the one kept across a reset.
    connect(ui->sourcesBox, &SourcesBox::selectedSourceChanged, this, [this] { sourceAcrossReset.reset(); });
    connectPreheatCycle();
}

void MainWindow::connectPreheatInactivity()
{
    // Each time the inactivity timer times out, the preheat cycle stops. The timer's interval and
    // start are set elsewhere.
    connect(&inactivityTimer, &QTimer::timeout, this, &MainWindow::stopPreheatCycle);
}
