#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "DialogQueue.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "InternalPython.h"
#include "LegacyIntercom.h"
#include "MobileLine.h"
#include "ModAutorecal.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModPython.h"
#include "ModSmartSource.h"
#include "ModTimelapse.h"
#include "Notifier.h"
#include "PosixSerialLink.h"
#include "RamanCalibrationEngine.h"
#include "ReceiveQueue.h"
#include "Rs232Controller.h"
#include "ScriptPaths.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QSettings>

MainWindow::MainWindow(QWidget *parent) : MainWindow(std::make_unique<PosixSerialLink>(), parent)
{
}

MainWindow::MainWindow(std::unique_ptr<ByteLink> link, QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_MainWindow),
      session(new DeviceSession(std::move(link), this)),
      currentSpectrum(session->currentSpectrum()),
      darkSpectrum(session->darkSpectrum()),
      correctedSpectrum(session->correctedSpectrum()),
      answersSuspended(session->state().answersSuspended),
      captureAllowed(session->state().captureAllowed),
      rawImage(session->rawImage()),
      params(session->parameters()),
      receiveQueue(&session->queue()),
      imageMode(session->state().imageMode),
      capturesRemaining(session->state().capturesRemaining),
      lastAnswerTicks(session->state().lastAnswerTicks),
      imageLine(session->state().imageLine),
      captureInFlight(session->state().captureInFlight),
      deviceState(session->state().deviceState),
      firmwareUpdating(session->state().firmwareUpdating),
      captureAssembler(session->captureAssembler())
{
    mathEngine = new InternalPython;
    ramanEngine = new RamanCalibrationEngine(this);
    interlock = new Interlock(this);
    connectionQuestions = new DialogQueue(this);

    // Before any widget is built: panels that set their texts in code take
    // the stored language from the start.
    loadStoredLanguage();
    ui->setupUi(this);
    fitFormToScreens();
    keepTextsWhole();
    setAcceptDrops(true);

    createModules();
    setAutoCalibrationTabVisible(false);

    QSettings settings;

    sourceController = ExtendedSourceController::instance();
    sourceController->setInterlock(interlock);
    ui->extendedSourceControllerLayout->addWidget(sourceController);

    laserPanel = new Rs232Controller(interlock);
    ui->rs232ControllerLayout->addWidget(laserPanel);

    ui->tabWidget->setCurrentIndex(0);
    for (const char *name : {"Calibration", "Colorimetry", "Timelapse", "Beer-Lambert", "Smart Source", "Python"})
        ui->tabWidget->hideTab(QLatin1String(name));
    hideAdministrationItems();

    intercom = LegacyIntercom::instance();

    loadSettings();

    QFontDatabase::addApplicationFont(QStringLiteral(":/font/font/app_font.ttf"));
    setWindowTitle(windowTitleText());
    ScriptPaths::dataFolder();

    connectDeviceTimers();
    connectChartButtons();
    setupSensorImage();
    connectLambdaLines();

    statusBar()->showMessage(tr("service started"));
    if (const QString why = intercom->unavailableReason(); !why.isEmpty())
        statusBar()->showMessage(why);

    connectMenuActions();
    connectImageControls();
    connectUnitControls();

    redrawCalibFrame();
    createLanguageMenu();

    connectDisplayAndAcquisitionControls();
    // Transmittance, reflectance and absorbance wait for a global reference.
    ui->YTRACB->setEnabled(false);
    ui->YREFCB->setEnabled(false);
    ui->YABSCB->setEnabled(false);
    connectReferenceAndExport();
    // Until a board has completed its handshake.
    setCaptureButtonsEnabled(false);

    setupIntensityCalibrationPlot();
    popupNotifier = new notifier(this);
    interlock->setActive(false);
    setupWavelengthCalibrationControls();

    connectWavelengthCalibrationTables();
    updateWVCALTB();
    connectWavelengthCalibrationRanges();

    showAtStoredGeometry();

    connectOwnSignals();
    connectEnginesAndModules();
    connectSourceControllers();
    connectSpectralViewTheme();

    connectSourceSelector();
    loadTransformSettings();
    resetPreheat(false);
    inactivityTimer.stop();
    connectPreheatInactivity();

    setTheme(theme);
    settings.beginGroup(QStringLiteral("MainWindow"));
    ui->GGEB->setText(settings.value(QStringLiteral("GGEB.GAIN"), QStringLiteral("2.0")).toString());
    ui->ETEB->setText(settings.value(QStringLiteral("ETEB.EXPOSURE"), QStringLiteral("10")).toString());
    settings.endGroup();

    applyUserMode();
    syncTabState();
}

MainWindow::~MainWindow()
{
    // The form record goes below while the base class still deletes the
    // widgets; none of their last signals may reach a slot that reads it.
    const QList<QObject *> descendants = findChildren<QObject *>();
    for (QObject *sender : descendants)
        disconnect(sender, nullptr, this, nullptr);
    if (intercom)
        disconnect(intercom, nullptr, this, nullptr);

    // The device timers and the math engine's script must not outlive the
    // window that drives them.
    session->stop();
    delete mathEngine;
    mathEngine = nullptr;

    rawImage.clear();
    spareImage.clear();
    popupNotifier->deleteLater();
    imageScene->deleteLater();
    lineScene->deleteLater();
    for (mobileLine *&line : lambdaLines) {
        delete line;
        line = nullptr;
    }
    delete ui;
    ui = nullptr;
}

void MainWindow::createModules()
{
    modTimelapse = new ModTimelapse(this);
    modLighting = new ModLighting(this);
    modBeerLambert = new ModBeerLambert(this);
    modAutorecal = new ModAutorecal(this);
    modPython = new ModPython(this);
    modSmartSource = new ModSmartSource(this);

    // The tab host keys its tabs by these English names and translates the
    // text it shows.
    const std::array<std::pair<IModuleGui *, const char *>, 6> modules{{
        {modTimelapse, QT_TR_NOOP("Timelapse")},
        {modLighting, QT_TR_NOOP("Colorimetry")},
        {modBeerLambert, QT_TR_NOOP("Beer-Lambert")},
        {modAutorecal, QT_TR_NOOP("Auto-calibration")},
        {modPython, QT_TR_NOOP("Python")},
        {modSmartSource, QT_TR_NOOP("Smart Source")},
    }};
    for (const auto &[module, name] : modules)
        module->title = tr(name);
    for (const auto &[module, name] : modules)
        ui->tabWidget->addModuleTab(module, QLatin1String(name));
}

// The user modes and the device handshake show some of these again.
void MainWindow::hideAdministrationItems()
{
    const QList<QWidget *> items{
        ui->BTFWHM,          ui->ICCB,           ui->PMCB,        ui->LED1CB,        ui->LED2CB,   ui->PCCB,
        ui->CALRB4,          ui->label_CORETEMP, ui->LB_CORETEMP, ui->label_BATTERY, ui->LB_BATT,  ui->LB_MODE,
        ui->SLB_MODE,        ui->LB_SOURCE,      ui->SLB_SOURCE,  ui->LB_EXPO,       ui->SLB_EXPO, ui->LB_GAIN,
        ui->SLB_GAIN,        ui->LB_CYCLES,      ui->SLB_CYCLES,  ui->LB_REST,       ui->SLB_REST, ui->LFAE,
        ui->GV_SPECTRALVIEW, ui->BTRAMANRECAL,   ui->FRCB,
    };
    for (QWidget *item : items)
        item->hide();
    ui->actionBaseline_fit->setVisible(false);
}

// The saved tab is restored once the user mode and the module settings have
// decided which tabs are visible; a hidden one gives the Spectrum tab. The
// modules' active flags and the tab reaction then follow the current tab
// even when restoring changed nothing.
void MainWindow::syncTabState()
{
    const int before = ui->tabWidget->currentIndex();
    ui->tabWidget->restoreCurrentIndex(restoredTabIndex);
    const int index = ui->tabWidget->currentIndex();
    if (index != before)
        return;
    if (!QMetaObject::invokeMethod(ui->tabWidget, "onTabChanged", Q_ARG(int, index)))
        qWarning() << "[MAINWINDOW] the tab host did not take the current tab";
    on_tabWidget_currentChanged(index);
}
