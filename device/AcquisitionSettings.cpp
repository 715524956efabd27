/*
 * Converts the acquisition panel's edit texts into board commands, user messages and parameter
 * updates, without touching the board or the form. Numbers are read in the C locale and held to
 * the sensor's gain range and the board's exposure range. DeviceCommandSet then encodes them,
 * choosing the gain command by firmware version. planSave chains parsing, clamping and encoding
 * for the Save button, and applySave copies the plan's values into the OrlaParams record.
 * Switches, set-up steps and the laser dialog get their bytes, texts and pauses from small
 * functions of their own.
 */
#include "AcquisitionSettings.h"

#include "DeviceCommandSet.h"
#include "OrlaParams.h"
#include "SaturatingCast.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

// User-visible texts are translated in the context of the main form, which shows them.
namespace AcquisitionSettings
{

namespace
{

// The edits hold plain C-locale numbers; "1,234" is not read as 1234.
double readNumber(const QString &text, bool *ok)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // White space around the number is trimmed before conversion, so " 12 " reads as 12.
    return c.toDouble(text.trimmed(), ok);
}

} // namespace

float readGain(const QString &text)
{
    bool ok = false;
    const double value = readNumber(text, &ok);
    // Text that fails to parse reads as 0, and so do "inf" and "nan".
    return ok && std::isfinite(value) ? float(value) : 0.0f;
}

quint32 readExposureMs(const QString &text)
{
    bool ok = false;
    const double value = readNumber(text, &ok);
    // Zero, negative and NaN values all give 0 here, because NaN fails the comparison.
    if (!ok || !(value > 0.0))
        return 0;
    return saturatingCast<quint32>(value);
}

QString editText(float value)
{
    // Six significant digits: 2.5f shows as "2.5" and 1234567.0f as "1.23457e+06".
    return QString::number(double(value), 'g', 6);
}

namespace
{

// parseGinf refuses a record whose version reads 0, so a value of 0 or less means no identity
// record has been applied yet.
QString boardValueText(const OrlaParams &params, float value)
{
    // The identity record (GINF) always carries a firmware version.
    if (params.firmwareVersion <= 0)
        return QCoreApplication::translate("MainWindow", "disabled");
    return editText(value);
}

} // namespace

QString boardExposureText(const OrlaParams &params)
{
    return boardValueText(params, params.integrationTime);
}

QString boardGainText(const OrlaParams &params)
{
    return boardValueText(params, params.gain);
}

GainRange gainRange(int sensorType)
{
    // Every other value, unknown ones included, falls to the 2 to 15 range.
    if (sensorType == 2 || sensorType == 3)
        return {0.0f, 30.0f};
    return {2.0f, 15.0f};
}

QString clampedGainText(const QString &text, int sensorType)
{
    const GainRange range = gainRange(sensorType);
    const float gain = readGain(text);
    // Example for sensor 0: text "1" gives "2.0". Text "abc" reads as 0 and also gives "2.0",
    // while for sensor 2 the same 0 lies in range and gives an empty string.
    if (gain > range.maximum)
        return QString::number(double(range.maximum), 'f', 1);
    if (gain < range.minimum)
        return QString::number(double(range.minimum), 'f', 1);
    return QString();
}

QByteArray gainCommand(float gain, int firmwareVersion)
{
    // The boundary is inclusive, so firmware 42 already gets SGDB. A gain of 2.5 goes out as 2500.
    if (firmwareVersion >= firmwareWithSgdb)
        return DeviceCommandSet::encodeSGDB(saturatingCast<int>(gain * 1000.0f));
    return DeviceCommandSet::encodeWVA7(gain);
}

QByteArray exposureCommand(quint32 exposureMs)
{
    return DeviceCommandSet::encodeSINT(exposureMs);
}

QString clampedExposureText(const QString &text)
{
    bool ok = false;
    const double value = readNumber(text, &ok);
    if (!ok)
        return QString();
    // "30000" gives "24000" and "-5" gives "0". A fraction within range, such as "12.5", stays as
    // typed and is truncated later by readExposureMs.
    if (value > double(maxExposureMs))
        return QString::number(maxExposureMs);
    if (value < 0.0)
        return QStringLiteral("0");
    return QString();
}

QString unparsableFieldMessage(const QString &gainText, const QString &exposureText)
{
    // QT_TRANSLATE_NOOP only marks the field names for extraction; the lambda translates them at
    // run time in the same context.
    const auto message = [](const char *field, const QString &text) {
        return QCoreApplication::translate("MainWindow", "%1 \"%2\" is not a number: nothing was sent")
            .arg(QCoreApplication::translate("MainWindow", field), text);
    };
    bool ok = false;
    // Exposure is tested before gain, so when both fail the message names only the exposure.
    readNumber(exposureText, &ok);
    if (!ok)
        return message(QT_TRANSLATE_NOOP("MainWindow", "Exposure"), exposureText);
    readNumber(gainText, &ok);
    if (!ok)
        return message(QT_TRANSLATE_NOOP("MainWindow", "Gain"), gainText);
    return QString();
}

namespace
{

std::optional<int> readWholeNumber(const QString &text, int minimum, int maximum)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // toInt rejects fractions, so "12.0" fails just as "abc" does. Both limits are inclusive.
    const int value = c.toInt(text.trimmed(), &ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

QString outOfRangeMessage(const char *field, const QString &text, int minimum, int maximum)
{
    // The first arg call fills %1 and %2 with the two strings; the limits then fill %3 and %4.
    return QCoreApplication::translate("MainWindow", "%1 \"%2\" must be a whole number from %3 to %4: nothing was sent")
        .arg(QCoreApplication::translate("MainWindow", field), text)
        .arg(minimum)
        .arg(maximum);
}

} // namespace

std::optional<int> readSeriesLength(const QString &text)
{
    return readWholeNumber(text, minSeriesLength, maxSeriesLength);
}

std::optional<int> readRestMs(const QString &text)
{
    return readWholeNumber(text, minRestMs, maxRestMs);
}

QString cyclicSeriesError(const QString &seriesText, const QString &restText)
{
    // The series length is checked first, so only its message shows when both fields are bad.
    if (!readSeriesLength(seriesText))
        return outOfRangeMessage(QT_TRANSLATE_NOOP("MainWindow", "Number of cycles"), seriesText, minSeriesLength,
                                 maxSeriesLength);
    if (!readRestMs(restText))
        return outOfRangeMessage(QT_TRANSLATE_NOOP("MainWindow", "Rest time"), restText, minRestMs, maxRestMs);
    return QString();
}

SavePlan planSave(const QString &gainText, const QString &exposureText, int sensorType, int firmwareVersion,
                  int capturesRemaining)
{
    SavePlan plan;
    // A running series refuses the save before any field is read, so nothing is parsed, clamped or
    // reported.
    if (capturesRemaining > 0) {
        plan.refused = true;
        return plan;
    }
    plan.error = unparsableFieldMessage(gainText, exposureText);
    if (!plan.error.isEmpty())
        return plan;
    // The clamped text replaces the typed one and is parsed again, so the gain sent is the value
    // the edit will show.
    const QString clamped = clampedGainText(gainText, sensorType);
    plan.gainTextChanged = !clamped.isEmpty();
    plan.gainText = plan.gainTextChanged ? clamped : gainText;
    plan.gain = readGain(plan.gainText);
    const QString clampedExposure = clampedExposureText(exposureText);
    plan.exposureTextChanged = !clampedExposure.isEmpty();
    plan.exposureText = plan.exposureTextChanged ? clampedExposure : exposureText;
    plan.exposureMs = readExposureMs(plan.exposureText);
    plan.commands << gainCommand(plan.gain, firmwareVersion) << exposureCommand(plan.exposureMs);
    // Firmware 32 and older, including a version of 0, get the 150 ms pause; later firmware gets
    // none.
    plan.pauseAfterMs = firmwareVersion <= slowFirmwareMax ? slowFirmwarePauseMs : 0;

    QStringList held;
    if (plan.gainTextChanged) {
        const GainRange range = gainRange(sensorType);
        // Worked case: gain "1", exposure "30000", sensor 0 and firmware 30. This sends 2.0 and
        // 24000 ms, pauses 150 ms and gives "Gain 1 is outside 2 to 15: 2.0 was sent; Exposure
        // 30000 ms is outside 0 to 24000 ms: 24000 ms was sent".
        held << QCoreApplication::translate("MainWindow", "Gain %1 is outside %2 to %3: %4 was sent")
                    .arg(gainText.trimmed())
                    .arg(double(range.minimum))
                    .arg(double(range.maximum))
                    .arg(plan.gainText);
    }
    if (plan.exposureTextChanged)
        held << QCoreApplication::translate("MainWindow", "Exposure %1 ms is outside 0 to %2 ms: %3 ms was sent")
                    .arg(exposureText.trimmed())
                    .arg(maxExposureMs)
                    .arg(plan.exposureText);
    plan.heldMessage = held.join(QStringLiteral("; "));
    return plan;
}

void applySave(const SavePlan &plan, const QString &sourceName, OrlaParams &params)
{
    // Only exposure, gain and the source name change; every other field of the record keeps its
    // value.
    params.integrationTime = float(plan.exposureMs);
    params.gain = plan.gain;
    params.sourceName = sourceName;
}

QString refusedMessage()
{
    return QCoreApplication::translate("MainWindow", "Capture in progress, please try again");
}

QString savedMessage()
{
    return QCoreApplication::translate("MainWindow", "Parameters saved");
}

QString notSentMessage(const QStringList &commands)
{
    return QCoreApplication::translate("MainWindow", "not sent to the board: %1")
        .arg(commands.join(QStringLiteral(", ")));
}

QString saveFailedMessage(const QStringList &failedCommands, bool settingsFailed)
{
    QStringList parts;
    if (!failedCommands.isEmpty())
        parts << notSentMessage(failedCommands);
    if (settingsFailed)
        parts << QCoreApplication::translate("MainWindow", "the settings could not be written");
    // With no failed command and no settings failure, the text ends right after the colon.
    return QCoreApplication::translate("MainWindow", "Parameters not saved: %1").arg(parts.join(QStringLiteral("; ")));
}

SwitchCommand intensityCorrectionCommand(int state)
{
    // Any state other than switchOn counts as off.
    if (state == switchOn)
        return {DeviceCommandSet::encodeSCM(1),
                QCoreApplication::translate("MainWindow", "Intensity calibation mode enabled"), switchPauseMs};
    return {DeviceCommandSet::encodeSCM(0),
            QCoreApplication::translate("MainWindow", "Intensity calibation mode disabled"), switchPauseMs};
}

SwitchCommand polynomialModeCommand(int state)
{
    if (state == switchOn)
        return {DeviceCommandSet::encodeSWL(1),
                QCoreApplication::translate("MainWindow", "Polynomial wavelength mode enabled"), switchPauseMs};
    return {DeviceCommandSet::encodeSWL(0),
            QCoreApplication::translate("MainWindow", "Polynomial wavelength mode disabled"), switchPauseMs};
}

SwitchCommand pixelModeCommand(int state)
{
    if (state == switchOn)
        return {DeviceCommandSet::encodeLBM(0), QCoreApplication::translate("MainWindow", "Pixel mode enabled"),
                switchPauseMs};
    return {DeviceCommandSet::encodeLBM(1), QCoreApplication::translate("MainWindow", "Pixel mode disabled"),
            switchPauseMs};
}

SwitchCommand moduleOutputCommand(int output, int state)
{
    if (state != 0)
        return {DeviceCommandSet::encodeSMIO(output), QString(), switchPauseMs};
    // Only output 1 switched off gets a pause of 0; every other case, including output 1 switched
    // on, gets switchPauseMs.
    return {DeviceCommandSet::encodeRMIO(output), QString(), output == 1 ? 0 : switchPauseMs};
}

QByteArray freeRunningCommand(bool enabled)
{
    return DeviceCommandSet::encodeLIVE(enabled);
}

QVector<SetupStep> defaultSetupSteps(int leadingPauseMs)
{
    auto send = [](const QByteArray &bytes) { return SetupStep{SetupStep::Send, bytes, 0}; };
    auto pause = [](int ms) { return SetupStep{SetupStep::Pause, QByteArray(), ms}; };
    QVector<SetupStep> steps;
    // A leading pause of 0 or less adds no step, so the list then starts with LBM1.
    if (leadingPauseMs > 0)
        steps << pause(leadingPauseMs);
    // The two closing steps carry no bytes. With leadingPauseMs 300 the list holds ten steps.
    steps << send(DeviceCommandSet::encodeLBM(1)) << pause(switchPauseMs)                //
          << send(DeviceCommandSet::encodeFBM(1)) << pause(switchPauseMs)                //
          << send(DeviceCommandSet::encodeSCM(0)) << pause(switchPauseMs)                //
          << SetupStep{SetupStep::PixelModeOff, QByteArray(), 0} << pause(switchPauseMs) //
          << SetupStep{SetupStep::IntensityCorrectionOff, QByteArray(), 0};
    return steps;
}

QString laserDialogTitle()
{
    return QCoreApplication::translate("MainWindow", "Laser settings");
}

QString laserDialogLabel()
{
    return QCoreApplication::translate("MainWindow", "Laser wavelength") + QStringLiteral(" (nm)");
}

double laserDialogProposal(const QStringList &sourceNames)
{
    // A match holds only digits and one optional decimal part, with no sign or exponent, so "-785"
    // yields 785.
    static const QRegularExpression number(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
    // Names are tried in list order, and within a name numbers are tried left to right; the first
    // in range wins. "Laser 0 / 785" skips 0, which is below 1, and proposes 785.
    for (const QString &name : sourceNames) {
        if (!name.contains(QLatin1String("laser"), Qt::CaseInsensitive))
            continue;
        QRegularExpressionMatchIterator found = number.globalMatch(name);
        while (found.hasNext()) {
            const double value = QLocale::c().toDouble(found.next().captured(1));
            if (value >= laserDialogMinimum && value <= laserDialogMaximum)
                return value;
        }
    }
    return laserDialogInitial;
}

bool applyLaserWavelength(double entered, OrlaParams &params)
{
    params.laserWavelength = float(entered);
    // The test is made after the float conversion, so a value too small for single precision also
    // counts as 0.
    return params.laserWavelength != 0.0f;
}

} // namespace AcquisitionSettings
