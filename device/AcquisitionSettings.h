#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct OrlaParams;

// What the acquisition panel sends to the board and how it reads its edits.
// Returns bytes and texts; the caller writes, pauses and shows them.
namespace AcquisitionSettings
{

// Settings store: group and keys of the panel.
inline constexpr char settingsGroup[] = "MainWindow";
inline constexpr char gainKey[] = "GGEB.GAIN";
inline constexpr char exposureKey[] = "ETEB.EXPOSURE";
inline constexpr char defaultGainText[] = "2.0";
inline constexpr char defaultExposureText[] = "10";

// Firmware from which the gain goes out as SGDB instead of WVA7.
constexpr int firmwareWithSgdb = 42;
// Firmware up to which the board needs a pause after exposure and gain.
constexpr int slowFirmwareMax = 32;
constexpr int slowFirmwarePauseMs = 150;
constexpr int switchPauseMs = 200;

// Numbers of the exposure and gain edits, read in the C locale; a text that
// is not a number reads as 0. The exposure is truncated to whole ms and
// never negative.
float readGain(const QString &text);
quint32 readExposureMs(const QString &text);
// Text an edit shows for a value of the parameter record (6 significant digits).
QString editText(float value);
// The exposure and gain the board took, as the status labels, file headers
// and reports state them; the translated "disabled" before any board has
// given its identity.
QString boardExposureText(const OrlaParams &params);
QString boardGainText(const OrlaParams &params);

struct GainRange {
    float minimum;
    float maximum;
};
// IMX334 and IMX464 (types 2 and 3): 0 to 30; every other sensor 2 to 15.
GainRange gainRange(int sensorType);
// The text the gain edit must show instead of text when its value lies
// outside the sensor's range (the limit with one decimal, "30.0"); empty
// when the text may stay.
QString clampedGainText(const QString &text, int sensorType);

// The gain command: SGDB with gain x 1000 from firmware 42, else WVA7.
QByteArray gainCommand(float gain, int firmwareVersion);
// SINT with the exposure (the encoder holds it to 24000 ms).
QByteArray exposureCommand(quint32 exposureMs);

// The board's exposure range in ms (SINT holds larger values to the maximum).
constexpr quint32 maxExposureMs = 24000;
// The exposure edit's text for a value outside the board's range (the limit),
// empty when the text may stay (or does not parse).
QString clampedExposureText(const QString &text);

// The first of exposure and gain that does not parse (letters, "12,5",
// empty), as an error naming it; empty when both parse.
QString unparsableFieldMessage(const QString &gainText, const QString &exposureText);

// A cyclic series: its count and the rest between its captures, whole numbers.
constexpr int minSeriesLength = 1;
constexpr int maxSeriesLength = 100000;
constexpr int minRestMs = 0;
constexpr int maxRestMs = 86400000; // a day
// The field's value when it holds a whole number within its range.
std::optional<int> readSeriesLength(const QString &text);
std::optional<int> readRestMs(const QString &text);
// Why a cyclic series cannot start, naming the first bad field and its
// range; empty when both fields hold values in range.
QString cyclicSeriesError(const QString &seriesText, const QString &restText);

// Outcome of the Save button.
struct SavePlan {
    bool refused = false; // a capture series runs: show refusedMessage(), nothing else
    QString error;        // a field does not parse: show it, send nothing
    QString gainText;     // what the gain edit shows and the settings store keeps
    bool gainTextChanged = false;
    QString exposureText; // what the exposure edit shows and the settings store keeps
    bool exposureTextChanged = false;
    float gain = 0.0f;
    quint32 exposureMs = 0;
    QVector<QByteArray> commands; // gain, then exposure
    int pauseAfterMs = 0;         // after the commands, for old firmware
    // For the status bar when a value was held to its range ("Gain 1 is
    // outside 2 to 15: 2.0 was sent"); empty when none was.
    QString heldMessage;
};
// Only exposure and gain are read: the cycle fields belong to the capture.
SavePlan planSave(const QString &gainText, const QString &exposureText, int sensorType, int firmwareVersion,
                  int capturesRemaining);
// The record after a save: exposure, gain and the selected source's name.
void applySave(const SavePlan &plan, const QString &sourceName, OrlaParams &params);
QString refusedMessage();
QString savedMessage();
// The error of a save whose commands did not all go out; failedCommands
// names them ("SGDB", "SINT"), settingsFailed when the store could not write.
QString saveFailedMessage(const QStringList &failedCommands, bool settingsFailed);
// A command of the panel that did not go out.
QString notSentMessage(const QStringList &commands);

// A switch of the panel: one command, a popup text (may be empty) and a pause.
struct SwitchCommand {
    QByteArray bytes;
    QString message;
    int pauseMs = 0;
};
// Switch states as the Switch control reports them: 2 on, 0 off.
constexpr int switchOn = 2;
SwitchCommand intensityCorrectionCommand(int state); // SCM1 / SCM0
SwitchCommand polynomialModeCommand(int state);      // SWL1 / SWL0
// LBM0 on, LBM1 off. Turning pixel mode on also turns polynomial
// calibration and intensity correction off (after the pause).
SwitchCommand pixelModeCommand(int state);
// Module outputs 0 and 1: SMIOn when state is not 0, else RMIOn. Output 1
// switched off needs no pause.
SwitchCommand moduleOutputCommand(int output, int state);
QByteArray freeRunningCommand(bool enabled); // "LIVE 1" / "LIVE 0"

// The default device set-up: commands, pauses and the two switches the main
// window turns off (whose own slots then send their commands).
struct SetupStep {
    enum Kind { Send, Pause, PixelModeOff, IntensityCorrectionOff };
    Kind kind = Send;
    QByteArray bytes; // Send
    int ms = 0;       // Pause
};
// LBM1, FBM1, SCM0 with 200 ms between, then pixel mode and intensity
// correction off. leadingPauseMs is prepended when above 0 (the handshake
// waits 300 ms first).
QVector<SetupStep> defaultSetupSteps(int leadingPauseMs = 0);

// Laser wavelength dialog.
constexpr double laserDialogInitial = 532.0;
constexpr double laserDialogMinimum = 1.0;
constexpr double laserDialogMaximum = 100000.0;
constexpr int laserDialogDecimals = 1;
QString laserDialogTitle();
QString laserDialogLabel();
// The wavelength the question proposes: the one a source named as a laser
// carries ("Laser 785", "785 nm laser"), within the dialog's range, else
// laserDialogInitial.
double laserDialogProposal(const QStringList &sourceNames);
// Stores the entered wavelength (single precision, 0 included); returns
// whether the chart shows it (false for 0: the x unit falls back to nm).
bool applyLaserWavelength(double entered, OrlaParams &params);

} // namespace AcquisitionSettings
