#pragma once

#include "BaseSpectrum.h"
#include "CaptureAssembler.h"
#include "DarkReference.h"
#include "DeviceSession.h"
#include "DeviceValueType.h"
#include "EepromRecords.h"
#include "IntensityCalibration.h"
#include "ModuleMemoryWrite.h"
#include "OrlaParams.h"
#include "PreheatCycle.h"
#include "Theme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CMathDialog;
class ByteLink;
class CalibrationLink;
class LinkProcedure;
class DialogQueue;
class ExtendedSourceController;
class FileDialogs;
struct OpenedText;
class InternalPython;
class Interlock;
class LegacyIntercom;
class ModAutorecal;
class ModBeerLambert;
class ModExport;
class ModLighting;
class ModPython;
class ModSmartSource;
class ModTimelapse;
class TimelapseFileTask;
class QAbstractButton;
class QAction;
class QDialog;
class QGraphicsScene;
class QInputDialog;
class RamanCalibrationEngine;
class ReceiveQueue;
class Rs232Controller;
class Ui_MainWindow;
class mobileLine;
class notifier;
struct ImportedSpectrum;
struct SpectrumFileRead;

namespace AcquisitionSettings
{
struct SwitchCommand;
struct SavePlan;
}

namespace AnswerParsers
{
struct GinfRecord;
}

namespace Spectrum
{
class SpectrumBaseObject;
class SpectrumObject;
}

// Display mode chosen at start-up.
enum MODE_GUI : int {
    MODE_WITH_GUI = 0, // window shown, popups appear
    MODE_NO_GUI = 1,   // window hidden, popups muted, closing does not quit
};

using UserMode = int;     // 0 normal, 1 administrator, 2 superAdmin
using PreheatState = int; // 0 not required, 1 required (cold), 2 running, 3 done

// The application's one window and the hub through which every subsystem
// meets. Slots only read the form, call a GUI-free object and show the
// outcome. Definitions are split by concern:
//   mainwindow.cpp             construction and destruction
//   mainwindow_wiring.cpp      the connection groups made by the constructor,
//                              connectSourceControllers included
//   mainwindow_calibsetup.cpp  the calibration page's set-up at construction
//   mainwindow_lifecycle.cpp   close, resize, display mode, tabs, small slots
//   mainwindow_device.cpp      the device session's wiring, port watch,
//                              disconnect reset, parameters, device services
//   mainwindow_handshake.cpp   what the window shows of the handshake
//   mainwindow_dispatch.cpp    what the window shows of the board's answers
//   mainwindow_capture.cpp     capture requests, drawing, dark and reference
//   mainwindow_acquisition.cpp acquisition settings
//   mainwindow_sources.cpp     source modules and preheat
//   mainwindow_spectralaxis.cpp reflectance coefficients on the device grid
//   mainwindow_calibration.cpp calibration page
//   mainwindow_intcal.cpp      intensity calibration and the flash correction table
//   mainwindow_files.cpp       open, save, export, drag and drop
//   mainwindow_modules.cpp     capture routing to the modules
//   mainwindow_transform.cpp   transform settings
//   mainwindow_settings.cpp    settings and user modes
//   mainwindow_theme.cpp       themes
//   mainwindow_language.cpp    languages
//   mainwindow_firmware.cpp    firmware update
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // On the board's serial port.
    explicit MainWindow(QWidget *parent = nullptr);
    // On the given link (tests give an in-memory one).
    explicit MainWindow(std::unique_ptr<ByteLink> link, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setAutoCalibrationTabVisible(bool visible);
    int scaleForDpi(int pointSize);
    void loadSettings();
    void applyFontSize(int pointSize);
    void applyUserMode();
    void createLanguageMenu();
    // Installs the program's and Qt's translators for a language code ("fr")
    // from <program folder>/languages; English when a file is missing.
    void loadLanguage(const QString &language);
    // The stored language, before the form and the modules build their texts.
    void loadStoredLanguage();
    // tr("Veltranova") with the program's version, for the title and the About box.
    QString windowTitleText() const;
    void loadTransformSettings();
    // 0 while the Spectrum tab is current, 1 on an enabled timelapse tab at
    // index 2, else -1: who repaints at once after a normalisation change.
    int normalizationScope();
    void applyNormalization(bool enabled, bool rangeEnabled, int start, int stop);
    // The math part of loadTransformSettings; the accepted operations go to the chart.
    void loadMathOperations();
    void applyMathOperations(CMathDialog &dialog);
    void connectSourceControllers();
    void resetPreheat(bool keepPending);
    // Back to "not connected" after a lost port or ABORT; the next slow tick
    // with the port present connects again.
    void resetDeviceState();
    void restartPreheatTimer();
    bool sourceSensorFlag() const;
    bool laserIsPresent() const;

    // The capture cycle itself runs in the session.
    void updateCaptureButtonText(bool idle);
    bool isCaptureVaried(QByteArray data);

    // Grid and reflectance coefficients for the chart and the colorimetry module.
    void updateSpectralAxis(double start, double stop, double count);
    QVector<double> loadReflectiveCoefficients(double start, double stop, int count);

    // Source requests of scripts (1-based source numbers); light goes on
    // only through the laser interlock.
    enum class ScriptSourceRequest { State, Pwm, Dac };
    void handleScriptSourceRequest(ScriptSourceRequest request, int sourceId, int value);
    // The interlock's calling pattern: asks for the key when locked; true
    // when the gate is open afterwards.
    bool interlockAllowsLight();

    // The file saves with an explicit list of graph names (namesToSave is
    // left alone): CSV (noHeader false) or TXT, and SPC.
    bool saveSpectrumText(const QString &fileName, const QStringList &graphNames, bool noHeader);
    bool saveSpectrumSpc(const QString &fileName, const QStringList &graphNames);

    // Writes factors (1.0 = unchanged) to the board's intensity-correction
    // table and tells the user how it went; refused while another paced write
    // runs. The write is a procedure of its own, once no other runs.
    // alsoSaid: a text the outcome's popup carries on (what the file left out).
    void writeFlashCalibration(const QVector<double> &factors, int doneTimeoutMs, const QString &alsoSaid = {});
    void writeFlashTable(const QVector<double> &factors, int doneTimeoutMs, const QString &alsoSaid);

    // State. Public for the parts of the window spread over its files'
    // helpers and for the tests, which read it.
    Ui_MainWindow *ui = nullptr; // owned (the record only; its widgets belong to the window)
    // The board link and all device state; the names below are its own.
    DeviceSession *const session; // child
    QVector<double> &currentSpectrum;
    QVector<double> &darkSpectrum;
    QVector<double> &correctedSpectrum;
    ModTimelapse *modTimelapse = nullptr;                 // child
    ModLighting *modLighting = nullptr;                   // child
    ModBeerLambert *modBeerLambert = nullptr;             // child
    ModAutorecal *modAutorecal = nullptr;                 // child
    ModPython *modPython = nullptr;                       // child
    ModSmartSource *modSmartSource = nullptr;             // child
    LegacyIntercom *intercom = nullptr;                   // process-wide; not owned
    ExtendedSourceController *sourceController = nullptr; // placed in the form, which owns it
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QString currentLanguage;
    QString languagePath;
    notifier *popupNotifier = nullptr; // child; released with deleteLater
    QStringList namesToSave; // graphs the file saves write, chosen by the save dialog
    // The open, save and folder dialogs and the modal runs of the file work;
    // tests put their own in.
    std::shared_ptr<FileDialogs> fileDialogs;
    // The "Export Expert" window: a window of its own (no parent), made at
    // its first launch and kept until the main window goes.
    std::shared_ptr<ModExport> modExport;
    // Takes the first column of a spectrum file opened on the Calibration
    // tab; while unset such a file goes to the chart like any other.
    std::function<void(const ImportedSpectrum &)> calibrationFileImport;
    QStringList queuedOpens;                // asked of openFile, not yet begun
    QPointer<TimelapseFileTask> openTask;   // the text file being read, if any
    QPointer<TimelapseFileTask> calibrationFileTask; // the calibration file being read, if any
    const bool &answersSuspended; // the session's: it alone raises it
    UserMode userMode = 0;
    MODE_GUI modeGui = MODE_WITH_GUI;
    const bool &captureAllowed; // the session's (allowCaptures)
    QGraphicsScene *imageScene = nullptr; // child; released with deleteLater
    QGraphicsScene *lineScene = nullptr;  // child; released with deleteLater
    QPixmap imagePixmap;
    QPixmap linePixmap; // gives the lambda lines their extent
    QVector<QPointF> snapAnchors;
    QByteArray &rawImage;                      // sensor image, imageWidth x sensorLines bytes
    QByteArray spareImage;                     // same size, not cleared
    std::array<mobileLine *, 4> lambdaLines{}; // owned
    OrlaParams &params;
    QList<EEPROM_SOURCE_STRUCT_V4> sourceTable;
    QList<mobileLine *> polyTableLines;
    bool superAdminAvailable = false;
    // Intensity calibration (mainwindow_intcal.cpp); the names below are its vectors.
    IntensityCalibration::Vectors intensityVectors;
    QVector<double> &calGrid = intensityVectors.calGrid;
    QVector<double> &storedCorrection = intensityVectors.storedCorrection;
    QVector<double> &newCorrection = intensityVectors.newCorrection;
    QVector<double> &sourceFileX = intensityVectors.sourceFileX;
    QVector<double> &sourceFileCurve = intensityVectors.sourceFileCurve;
    QVector<double> &sourceFileRaw = intensityVectors.sourceFileRaw;
    QVector<double> &capturedSpectrum = intensityVectors.capturedSpectrum;
    QVector<double> &calibrationDarkSpectrum = intensityVectors.darkSpectrum;
    QVector<double> &correctedCapture = intensityVectors.correctedCapture;
    QVector<double> &masterCurve = intensityVectors.masterCurve;
    QTimer *calibrationScaleTimer = nullptr; // child; made at the first move of the scale slider
    ReceiveQueue *const receiveQueue; // the session's
    const bool &imageMode;
    const int &capturesRemaining;
    const qint64 &lastAnswerTicks;
    const int &imageLine;
    const bool &captureInFlight;
    const int &deviceState; // 0 not connected, 1 ready, 2 busy
    const bool &firmwareUpdating; // on_STDFU_BT_pressed is running, failures included
    // A module memory or flash table write owns the port: its pieces go out
    // from the event loop, and captures and polls wait until it ends.
    bool pacedWriteRunning = false;
    ModuleMemoryWrite moduleWrite{*session}; // the module editor's write, packet by packet
    bool moduleWriteRefused = false; // the module write request just asked for was refused, with a popup
    // The user's source while a script's request with its own source is handled.
    std::optional<int> sourceBeforeScriptRequest;
    int scriptSourceId = -1; // the source that request names, 0-based; -1 none
    DeviceSession::Request lastCaptureRequest = DeviceSession::Request::Ignored;
    // The board's exposure and gain are the user's (a handshake set them).
    bool boardSettingsInForce = false;
    // Across a reset: the exposure and gain texts the reconnection sends, and
    // the source (id, name) chosen again once the selector lists it.
    std::optional<std::pair<QString, QString>> settingsAcrossReset;
    std::optional<std::pair<int, QString>> sourceAcrossReset;
    // The dark an auto-calibration run asked for: latched as DARK is, but the
    // run's capture, at the run's settings, so never left on the chart.
    quint64 runDarkRequest = 0;
    int driverCountdown = 0;       // seconds of the driver installation shown by installDriverPopup
    CaptureAssembler &captureAssembler; // armed at each CPI, so stale bytes never reach a capture
    THEME_T theme = THEME_DARK;
    PreheatState preheatState = 0;
    QTimer preheatTimer;
    QTimer inactivityTimer;
    PreheatCycle preheatCycle{preheatState, preheatTimer, inactivityTimer}; // borrows the three above
    InternalPython *mathEngine = nullptr;          // no Qt parent; ended by the destructor
    RamanCalibrationEngine *ramanEngine = nullptr; // child
    Rs232Controller *laserPanel = nullptr;         // placed in the form, which owns it
    Interlock *interlock = nullptr;                // child

    // Connected by the wiring, not by name: named like the form's automatic
    // connections but matching no form signal, they would make Qt warn at
    // every start if they were slots.
    void on_xmode_changed();
    void on_ymode_changed();
    void on_actionAbout_pressed();
    void checkNanometreButton();
    // Asks for the laser wavelength the Raman shift needs; Raman shift once given.
    void offerLaserWavelength();

public Q_SLOTS:
    // Lifecycle and small slots.
    void setModeGUI(MODE_GUI mode);
    void displayCursorPos(QPointF pos);
    void handleFWHM();
    void onNewPopUp(QString msg);
    void on_tabWidget_currentChanged(int index);
    void on_tabWidget_tabBarClicked(int index);
    void on_CCCB_toggled(bool checked);
    void sendCustomAlert(QString text);

    // Device link.
    void onTimerEvent_fast();
    void onTimerEvent_slow();
    void captureTimedOut();
    void onDevParamsChanged(OrlaParams newParams);
    void onSaveAdvancedParams();
    // The connection handshake: run 3 s after the port comes up, and again
    // 500 ms after each failure.
    void GetDeviceParameters();
    // TEST, when the link is idle; nothing calls it on a timer.
    void updatePhysio();
    // True when the board acknowledges (any ANSWER) within 1000 ms.
    bool wait_for_ACK();
    void onModuleReadRequested();
    void onModuleBlocReadRequested(uint32_t address, uint32_t nbBytes);
    void onModuleWriteRequested();
    void onModulePacketWrite(uint8_t *tab, uint32_t length);
    void onModuleWriteFinished();
    void readDeviceValues(int nbKeys, uint32_t *keys);
    void writeDeviceValues(int nbKeys, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths, void *values);

    // Capture, dark and reference.
    void on_CSBT_pressed();
    void on_ABBT_pressed();
    void on_LFCB_toggled(bool checked);
    void on_LFAE_toggled(bool checked);
    // One capture inside a running procedure: CPI with sourceID, then waits
    // (the event loop running) for its samples; false after the time-out.
    // Inside within, the procedure asking for it (a calibration's capture).
    bool captureSpectrumBlocking(QVector<double> &tab, int sourceID, const LinkProcedure *within = nullptr);
    void on_BGBT_pressed();
    void on_REFBT_pressed();
    void on_CABT_pressed();
    void requestNewDark();
    void requestNewReference();
    void set_BGBT_invalid();
    void set_REFBT_invalid();
    void set_BGBT_accessible();
    void set_BGBT_disabled();
    void set_BGBT_inaccessible();
    void set_REFBT_disabled();
    void redrawSpectrum(QByteArray receivedData);
    void do_redraw();

    // Acquisition settings.
    void on_SPBT_pressed();
    void on_ICCB_stateChanged(int state);
    void on_PCCB_stateChanged(int state);
    void on_PMCB_stateChanged(int state);
    void on_LED1CB_stateChanged(int state);
    void on_LED2CB_stateChanged(int state);
    void setFreeRunningMode(bool isEnabled);
    void getLaserWavelength();
    void setDefaultParameters();

    // Light sources and preheat.
    void handleModuleChanged();
    void handleSourceChanged();
    void handlePreheatButtonPressed();
    void handlePreheatFinished();
    void stopPreheatCycle();
    void onNewSourceArray(QList<EEPROM_SOURCE_STRUCT_V4> sources);
    void showSourceChoiceDropped(const QString &name);
    void onNewReferenceMaterial(EEPROM_REF_STRUCT_V1 materialData);
    void getUVModuleType();

    // Calibration page.
    void redrawCalibFrame();
    void redrawLambdaLines(QVector<QPointF> anchors);
    void onlineLambdaChanged();
    void onImageCursorMoved(float x, float y);
    void updateWVCALTB();
    void WVCALTB2_customMenuRequested(QPoint pos);
    void addCalValue(int id);
    void remCalValue(int id);
    void WVCALTB2_copy();
    void WVCALTB2_paste();
    void WVCALTB2_removeSelected();
    void WVCALTB2_insertRow();
    // A table line was dragged: its row takes the pixel under it.
    void WVCALTB_lineMovedEvent(int posx);
    void resizeCalibrationVectors();
    void recomputeCalibration();
    void runRamanRecalibration();
    void onWritePolycalDataRequest(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void onWriteTempPolycalDataRequest(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void on_PHBT_pressed();
    void on_LIBT_pressed();
    void on_CALPB_pressed();
    void on_WCALRD_pressed();
    void on_PBCALLOAF_pressed();
    void on_PBCALLOAM_pressed();
    void on_PBCALRFLASH_pressed();
    void on_PBCALCPI_pressed();
    void on_PBCALWRITEFILE_pressed();
    void on_PBCALERASE_pressed();
    void on_CALRB4_clicked();
    void on_CALRB5_clicked();
    void on_CALRB6_clicked();
    void on_FLASH_PBSAVE_clicked();
    void on_CALSL_valueChanged(int value);
    void on_CALSB_valueChanged(double value);
    void on_FLASH_CBVARIANT_currentTextChanged(QString text);

    // Files. The saves write the graphs of namesToSave; each returns false
    // (after telling the user) when no file was written, the opens when
    // nothing was imported.
    bool saveCSV(QString fileName, bool noHeader);
    bool saveCSV(QString fileName);
    bool saveTXT(QString fileName);
    bool saveSPC(QString fileName);
    bool openCSV(QString fileName);
    bool openTXT(QString fileName, bool hasHeader);
    bool openTXT(QString fileName);
    bool openSPC(QString fileName);
    void prepareOpen();
    void setupSaveUI();
    void launchSaveExpert();
    void prepareSavePlot();
    // Dispatch by suffix; names of other suffixes are ignored. Files are
    // opened in the order asked; a large text file is read on a worker
    // behind a progress dialog with Cancel, the next ones wait for it.
    // fileOpenEnded follows each.
    void openFile(QString fileName);
    void prepareSave();
    void updateSaveUI(QStringList newNames);
    bool saveXLSX(QString fileName);

    // Modules.
    void moduleInteface_newCapture(QVector<double> x, QVector<double> y);
    void onNewProcessedSpectrum(QString name, BaseSpectrum spectrum);
    void onPythonStateChanged(bool isRunning);

    // Transforms.
    void onTransformNormalize();
    void onTransformSmoothing();
    void onTransformMath();
    void onTransformBaselineFit();
    void spectrum_setSmoothingEnabled(bool isEnabled);
    void spectrum_setSmoothingWidth(int width);

    // Settings, themes.
    void displaySettingsMenu();
    void onRememberSwitchToggled(int isChecked);
    // The settings dialog's Permission combo and the password dialog's outcome.
    void onComboPermission(QString text);
    void onPassDialogPass(bool ok);
    void slotLanguageChanged(QAction *action);
    void setTheme(THEME_T selected);

    // Firmware update.
    void on_DFU_OLE_pressed();
    void on_STDFU_BT_pressed();
    // The driver installation's countdown popup, every 10 s while it is above 0.
    void installDriverPopup();

Q_SIGNALS:
    // An openFile() is over: shown, refused or cancelled.
    void fileOpenEnded(const QString &fileName);
    // A calibration file asked for (Load file, Write calibration file) was
    // read and used, or refused.
    void calibrationFileEnded();
    void darkValid(bool isValid);
    void referenceValid(bool isValid);
    void newReference(QVector<double> x, QVector<double> y);
    void newReference(const Spectrum::SpectrumBaseObject &spectrum);
    void newCapture(QVector<double> x, QVector<double> y);
    void newCapture(const Spectrum::SpectrumBaseObject &spectrum);
    void newADCData(QVector<double> data);
    void devParamsChanged(OrlaParams newParams);
    void newTheme(THEME_T newTheme);
    // The bytes are valid only during the emission.
    void newRawXferPktAvailable(uint8_t *buf, uint32_t len);
    void requestModuleDescriptor();
    void requestModuleSources();
    void requestModuleReferences();
    // The pointers are valid only during the emission.
    void deviceDataReceived(int nbKeys, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths, void *values);
    void newPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Opening files (mainwindow_files.cpp): the queued files in turn, until
    // one is read on a worker; the file's spectra drawn or handed to the
    // Calibration tab (toCalibration), or why nothing was opened told.
    void openQueued();
    void readOpenedText(const QString &fileName, bool hasHeader);
    bool opensToCalibration() const;
    bool showOpenedText(const QString &fileName, const OpenedText &opened, bool toCalibration);
    // Device link: what the window shows of the session's facts
    // (mainwindow_device.cpp, _handshake.cpp, _dispatch.cpp, _capture.cpp).
    void connectSession();
    void showSupervision();
    void connectAcquisitionSummary();
    // Mode, source, exposure, gain and series labels.
    void showAcquisitionSummary();
    // The link label: connecting until the handshake completes, then connected.
    void showLinkStatus();
    void showConnectionReset();
    void showRallDump(const AnswerParsers::RallDump &dump);
    void showIdentity(const AnswerParsers::GinfRecord &record);
    void turnSwitchOff(DeviceSession::FormSwitch which);
    void showAdvancedParameters();
    void setCaptureButtonsEnabled(bool enabled);
    void showAnswer(AnswerDispatch::AnswerRoute route, const QByteArray &line);
    void showAdcReadings(const QByteArray &line);
    void showDeviceValue(const QByteArray &line);
    void showPhysio(const AnswerParsers::PhysioReading &reading);
    void showCapture(const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                     const CaptureRequest &request);
    // A capture to the receivers of its request's owner, and a request that
    // ended without one to its owner (mainwindow_modules.cpp).
    void routeCapture(const QVector<double> &x, const QVector<double> &y, DarkReferenceState::Latch latch,
                      const CaptureRequest &request);
    void routeCaptureLoss(const CaptureRequest &request, const QString &why);
    void showBandCapture();
    BaseSpectrum bandCapture; // the last capture for the band view, and its mode
    bool bandCaptureInPixels = false;
    Spectrum::SpectrumObject captureObject(const QVector<double> &x, const QVector<double> &y) const;
    // A capture request of this owner; its outcome in lastCaptureRequest.
    void askCapture(CaptureOwner owner);
    // DARK and REFERENCE asked while the timelapse series runs: true when
    // held (in order) until it ends.
    bool heldForTimelapseSeries(void (MainWindow::*press)(), const QString &button);
    void runPressesAfterSeries(bool seriesRunning);
    QVector<void (MainWindow::*)()> pressesAfterSeries;
    // The dark an auto-calibration run asked for is still to come.
    bool runDarkOut() const;
    // An auto-calibration run's dark: asked as DARK is, whatever the
    // button's state (pressing it would switch a dark that is on but
    // outdated off, and the run would wait for nothing).
    void requestRunDark();
    void askScriptCapture();
    CaptureConditions scriptConditions(const QObject *script) const;
    // A script's exposure or gain (as sent) to the panel and the board;
    // held until the handshake has told the board's sensor and firmware.
    void showScriptExposure(float exposureMs);
    void showScriptGain(float sentGain);
    // Once the handshake has read the board's identity: the scripts' settings
    // held until then go to the panel, and the scripts' requests asked until
    // then take their conditions.
    void applyScriptWorkHeldForHandshake();
    bool boardParametersKnown() const;
    std::optional<float> heldScriptExposure;
    std::optional<float> heldScriptGain;
    // The script of each capture request asked before the board's
    // parameters were known; compared, never dereferenced.
    QHash<quint64, const QObject *> scriptRequestsBeforeHandshake;
    // Why a script's capture was lost (its link is closed for it).
    void showScriptCaptureLost(const QString &why);
    QString scriptLossShown; // the status bar's text of the last loss
    // A question about the connected board's module, asked from the event
    // loop once the answer that raised it is handled, at most once per
    // connection; an answer given after that connection is gone is dropped.
    struct ConnectionQuestion {
        int connection = -1; // the connectionNumber it was asked for
        QPointer<QDialog> open;
    };
    DialogQueue *connectionQuestions = nullptr; // owned (Qt child)
    void askOncePerConnection(ConnectionQuestion &question, std::function<QDialog *()> make,
                              std::function<void(QDialog &)> answered);
    // A window about the connected board (a question, a warning): one at a
    // time, once no other dialog is open, and not when its connection is
    // gone by then.
    void showForThisConnection(std::function<QDialog *()> make);
    int connectionNumber = 0; // changes when the board is lost or a handshake starts
    ConnectionQuestion laserQuestion;
    ConnectionQuestion uvModuleQuestion;
    void dropConnectionQuestions();
    void askLaserWavelength();
    // A script's capture or reference with its own source.
    void chooseScriptSource(int sourceIndex);
    void runScriptRequest(void (MainWindow::*request)());
    void restoreSourceAcrossReset();
    QInputDialog *makeLaserWavelengthDialog();
    void adoptLaserWavelength(double entered);
    // Exposure and gain another part asked for while captures ran go out
    // once none is running.
    // Save; refused while captures are owed when the user pressed it, never
    // when it sends what waited for the capture in flight.
    void saveAcquisition(bool userPress);
    void applyAcquisition(bool userPress);
    // Save's plan for the exposure and gain fields as they stand.
    AcquisitionSettings::SavePlan planAcquisition(int capturesOwed) const;
    void showImageProgress(const QString &text);
    AcquisitionForm readAcquisitionForm() const;
    // Wavelength calibration (mainwindow_wavecal.cpp).
    std::unique_ptr<CalibrationLink> calibrationLink();
    // The bodies of the calibration page's procedures, run in their turn.
    void calibrate();
    void readDeviceCalibration();
    void readFlashTable();
    void captureCalibrationSpectra();
    // Auto exposure's search, in its turn.
    void searchExposure();
    // The procedure of a link calibrationLink() made.
    static const LinkProcedure *procedureOf(const CalibrationLink &link);
    void showCalibrationMessage(const QString &message);
    int applyDegreeRule();
    void readCalibrationTable(QVector<double> &pixels, QVector<double> &lambdas) const;
    // Intensity calibration (mainwindow_intcal.cpp).
    bool deviceReady() const;
    void writeNewCorrectionToFlash(); // CALIBRATE in Intensity mode
    void importMasterCurve(const ImportedSpectrum &spectrum);
    // Asks for a calibration file and reads it on a worker; chosen then gets,
    // on the GUI thread, why nothing was read or the file's pairs and the
    // text of the lines its reading skipped (empty: none), and
    // calibrationFileEnded follows.
    void chooseCalibrationFile(std::function<void(const QString &failure, const QList<QPointF> &pairs,
                                                  const QString &skipped)> chosen);
    // Sensor-image view (mainwindow_sensorimage.cpp).
    void startImageTransfer(int lines, bool block);
    void drawAngularImage(const QSize &size);
    void drawWavelengthProfile(const QSize &size);
    void writePolynomialFromModule(const QVector<float> &coeffs, const QVector<float> &pixels,
                                   const QVector<float> &lambdas, bool temporary);

    // Connection groups, in the order the constructor makes them.
    void connectDeviceTimers();
    void connectChartButtons();
    void connectLambdaLines();
    void connectMenuActions();
    void connectImageControls();
    void connectUnitControls();
    void connectDisplayAndAcquisitionControls();
    void connectReferenceAndExport();
    void connectWavelengthCalibrationTables();
    void connectWavelengthCalibrationRanges();
    void connectOwnSignals();
    void connectEnginesAndModules();
    template <typename Procedure> void restoreUserSettingsAfterRuns(Procedure *procedure);
    void connectSpectralViewTheme();
    void connectSourceSelector();
    void connectPreheatInactivity();
    void connectPreheatCycle();

    // Window placement (mainwindow_lifecycle.cpp).
    void fitFormToScreens();
    void keepTextsWhole();
    void showAtStoredGeometry();

    // Calibration page set-up at construction.
    void setupSensorImage();
    void setupIntensityCalibrationPlot();
    void setupWavelengthCalibrationControls();

    // Module tabs and the tab index restored at start-up.
    void createModules();
    // Shows or hides the module tabs by their "MOD_*" settings keys.
    void applyModuleTabSettings();
    void hideAdministrationItems();
    void syncTabState();

    // Dark and reference (mainwindow_capture.cpp).
    void applyDarkReference(const DarkReferenceEffects &effects);
    // Acquisition panel (mainwindow_acquisition.cpp).
    void runSwitchCommand(const AcquisitionSettings::SwitchCommand &command);
    void switchModuleOutput(QAbstractButton &outputSwitch, int output, int state);
    // The switches' messages answer the user; the connection's own set-up
    // turns switches off without them (false only while it runs).
    bool switchMessagesShown = true;
    // Plot export (mainwindow_files.cpp): the sensor image of the Calibration tab.
    void exportSensorImage();
    // A command that did not go out, or a save that failed: an error popup
    // (a log line without a window).
    void showDeviceError(const QString &text);
    // The command goes out in its turn; the board then settles settleMs
    // before the next turn. A failure is shown, and a message once sent.
    void sendChecked(const QByteArray &command, int settleMs = 0, const QString &sentMessage = {});
    void sendCalibrationTable(const QByteArray &table, const QByteArray &readBack, std::function<void(bool sent)> done);
    // The end of a Save whose commands went out (sent) or not.
    void finishSave(const AcquisitionSettings::SavePlan &plan, bool userPress, bool settingsFailed, bool sent);
    // The translators and stored choice of loadLanguage; false when the
    // language is the current one already.
    bool installLanguage(const QString &language);

    int restoredTabIndex = 0; // "INDEX.TAB", applied once visibility is settled
};
