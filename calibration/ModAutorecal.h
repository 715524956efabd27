#pragma once

#include "AutoRecalibration.h"
#include "IModule.h"
#include "OrlaParams.h"
#include "SpectrumObjects.h"
#include "Theme.h"

#include <QVector>
#include <QWidget>

class QTimer;
class Ui_ModAutorecal;

// The "Auto-calibration" tab: corrects the board's polynomial wavelength
// calibration by the one shift that puts every line of a lamp back on its
// known wavelength. Device actions are requests to the main window; its
// answers come back through the slots.
class ModAutorecal : public QWidget, public IModuleGui
{
    Q_OBJECT

public:
    explicit ModAutorecal(QWidget *parent = nullptr);
    ~ModAutorecal() override;

    // Replots the module's own chart.
    void refresh();

    // 0 idle, 1 waiting for a valid dark, 2 for the "before" capture, 3 for
    // the calibration read-back, 4 for the "after" capture. A run goes
    // 3, (1,) 2, 4: the read-back comes first.
    int stage = 0;
    Ui_ModAutorecal *ui = nullptr; // owned
    OrlaParams params;
    Spectrum::SpectrumObject before;
    Spectrum::SpectrumObject after;
    double totalShift = 0;         // nm
    bool captureRequested = false; // a capture or dark asked for and not yet consumed
    bool captureReceived = false;
    bool darkValid = false;
    bool polycalRequested = false;
    bool polycalReceived = false;
    PolycalRecord record;
    // How long each stage waits for its answer before the run ends, said.
    int stageTimeoutMs = 60000;

public Q_SLOTS:
    void onNewCapture(const Spectrum::SpectrumBaseObject &capture);
    // The run's capture ended without one: the run ends, said, with what it
    // borrowed given back.
    void onCaptureLost(const QString &why);
    // A dark request ended without a capture: a run waiting for its dark
    // ends the same way.
    void onDarkLost(const QString &why);
    void onDarkValid(bool isValid);
    void onDevParamsChanged(OrlaParams params);
    void onNewTheme(THEME_T newTheme);
    void startCapture();
    void onNewPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void sendRequestPolycalData();
    // The board was lost or the user aborted: a run in progress ends, said,
    // with the user's settings back. A dark of the old connection is not
    // trusted: the next run takes its own.
    void abort();
    // The main window has no source with the id the run asked to light.
    void onReferenceSourceMissing(int sourceId);

Q_SIGNALS:
    void requestDark();
    void requestCapture();
    void requestPolycalData();
    void newPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void newTemporaryPolycalData(QVector<float> coeffs, QVector<float> pixels, QVector<float> lambdas);
    void devParamsChanged(OrlaParams params);
    void requestSetSourceId(int sourceId); // 0-based; -1 for no source
    // Around a run: before its settings go out, and once the user's exposure
    // and gain have been asked back.
    void runStarted();
    void runEnded();

private Q_SLOTS:
    void onUserStartCalibration();
    void recomputeTableValues();
    void requestNewCapture();
    void requestDarkCapture();

private:
    void advance();
    // Enters a stage and bounds its wait.
    void enterStage(int next);
    void onStageTimeout();
    enum class RunEnd { Succeeded, Failed, ConnectionLost };
    // Back to idle with the user's exposure and gain asked back (the main
    // window restores the rest on runEnded), then the message when there is
    // one. A run that failed first puts back the calibration that was in
    // force before it, and says so.
    void endRun(RunEnd how, const QString &message);
    // Writes a calibration as the run's setting says, or as given.
    void write(const PolycalRecord &calibration, bool permanent);
    void retranslateGraphNames();
    void plotCapture(const Spectrum::SpectrumBaseObject &capture, Spectrum::SpectrumObject &target, const QString &name,
                     const QColor &colour);
    // The shift of the "before" lamp and the moved, refitted points. When
    // they cannot give a usable calibration, the message that says so.
    QString computeShift();
    void emitPolycal();
    // Empty when the capture taken through the new calibration reads every
    // lamp line where it is; otherwise why not.
    QString afterCaptureVerdict() const;
    void showMessage(const QString &text);

    QTimer *stageClock = nullptr; // owned (Qt child)
    AutoRecalibration::CalibrationInForce inForce;
    float userExposureMs = 0;
    float userGain = 0;
};
