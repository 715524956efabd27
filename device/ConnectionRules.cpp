/*
 * Decision rules for the handshake and the connection's supervision, written as functions of their
 * inputs. They judge a RALL dump, choose the exposure and gain to send, and set firmware
 * thresholds and separators. They also pick what each supervision tick does and build the texts
 * and styles of the link label. Nothing here keeps state; the caller feeds in the connection state
 * and firmware version.
 */
#include "ConnectionRules.h"

#include "AcquisitionSettings.h"
#include "AnswerParsers.h"
#include "DeviceCommandSet.h"

#include <QCoreApplication>

// User-visible texts are translated in the context of the main form, which shows them.
namespace ConnectionRules
{

RallOutcome judgeRallCollection(bool endedWithAnswer, const QList<QByteArray> &lines)
{
    // Only a dump ended by an answer and holding 19 or 20 lines is parsed; any other line count
    // goes on to the fallback checks.
    if (endedWithAnswer && (lines.size() == 19 || lines.size() == 20))
        return RallOutcome::Parse;
    if (lines.isEmpty())
        return RallOutcome::Retry;
    // A last line starting with "BAT" or a first line starting with "recu" marks a board that
    // cannot give the dump. The handshake then goes on without parameters instead of looping.
    if (lines.last().startsWith("BAT") || lines.first().startsWith("recu"))
        return RallOutcome::AcceptWithoutParameters;
    return RallOutcome::Retry;
}

ExposureGain handshakeExposureGain(const AnswerParsers::GinfRecord &record, bool keepUserSettings,
                                   const QString &gainText, const QString &exposureText, int sensorType)
{
    ExposureGain values{record.integrationTimeMs, record.gain};
    // Kept user settings replace both of the record's values, read from the text fields.
    if (keepUserSettings)
        values = {AcquisitionSettings::readExposureMs(exposureText), AcquisitionSettings::readGain(gainText)};
    // The range Save holds the gain to: the board starts as Save would leave it.
    const AcquisitionSettings::GainRange range = AcquisitionSettings::gainRange(record.sensorType.value_or(sensorType));
    // The record's sensor type wins over the passed sensorType when present. A gain outside the
    // range is clamped to its nearest end.
    values.gain = qBound(range.minimum, values.gain, range.maximum);
    return values;
}

QVector<QByteArray> handshakeExposureGainCommands(const ExposureGain &values, int firmwareVersion)
{
    return {AcquisitionSettings::exposureCommand(values.exposureMs),
            AcquisitionSettings::gainCommand(values.gain, firmwareVersion)};
}

bool handshakeAllowsCaptures(int firmwareVersion)
{
    // Version 23 allows captures at once; 24 and above wait for GADV.
    return firmwareVersion < firmwareWithGadv;
}

bool needsFirmwareWarning(int firmwareVersion)
{
    return firmwareVersion < recommendedFirmware;
}

QString firmwareWarningText()
{
    return QCoreApplication::translate(
               "MainWindow",
               "The device has a firmware version that is too old \nfor this version of Veltranova. Please update to "
               "V%1 or later")
        .arg(recommendedFirmware);
}

QString firmwareWarningTitle()
{
    return QStringLiteral("Veltranova");
}

QString handshakeUnansweredText()
{
    return QCoreApplication::translate("MainWindow", "The board does not answer the handshake");
}

QVector<QByteArray> parameterRequests()
{
    return {DeviceCommandSet::encodeGBLV(), DeviceCommandSet::encodeGSWC(), DeviceCommandSet::encodeGSOC(),
            DeviceCommandSet::encodeGADE()};
}

QByteArray separatorBeforeGadv(int firmwareVersion)
{
    // Firmware below 60 ends its answers with LF alone, so the queue must cut at "\n" until GADV
    // switches it back.
    return firmwareVersion < firmwareWithCrlfAnswers ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

SupervisionAction superviseTick(bool portLost, ConnectionState state)
{
    // Only a loss seen while Ready is reported. A port lost while busy or not connected is just
    // reopened.
    if (portLost)
        return state == ConnectionState::Ready ? SupervisionAction::ReportLossAndReopen : SupervisionAction::Reopen;
    return state == ConnectionState::NotConnected ? SupervisionAction::StartConnection : SupervisionAction::None;
}

QString statusText(ConnectionState state, bool connecting, bool firmwareUpdating)
{
    if (firmwareUpdating)
        return QCoreApplication::translate("MainWindow", "updating firmware");
    // A NotConnected state shows "disconnected" even while a connection attempt is flagged.
    if (connecting && state != ConnectionState::NotConnected)
        return QCoreApplication::translate("MainWindow", "connecting");
    switch (state) {
    case ConnectionState::Ready:
        return QCoreApplication::translate("MainWindow", "connected");
    case ConnectionState::Busy:
        return QCoreApplication::translate("MainWindow", "busy");
    case ConnectionState::NotConnected:
        break;
    }
    return QCoreApplication::translate("MainWindow", "disconnected");
}

QString statusStyleSheet(ConnectionState state, bool connecting, bool firmwareUpdating, int pointSize, THEME_T theme)
{
    // Red, green and orange at 3:1 or more against the theme's panel colour.
    const bool light = theme == THEME_LIGHT;
    const char *colour = light ? "#c00000" : "#ff6060";
    // Orange covers the same cases as "updating firmware", "busy" and "connecting" in statusText;
    // green only Ready; everything else stays red.
    if (firmwareUpdating || state == ConnectionState::Busy || (connecting && state != ConnectionState::NotConnected))
        colour = light ? "#b35900" : "orange";
    else if (state == ConnectionState::Ready)
        colour = light ? "green" : "#40d050";
    return QStringLiteral("QLabel { color: %1; font: %2pt 'Futura Lt BT';} ").arg(QLatin1String(colour)).arg(pointSize);
}

QString acquisitionModeText(bool cyclic, bool liveFeed)
{
    if (cyclic)
        return QCoreApplication::translate("MainWindow", "cyclic");
    if (liveFeed)
        return QCoreApplication::translate("MainWindow", "live feed");
    return QCoreApplication::translate("MainWindow", "single shot");
}

bool shouldPollPhysio(ConnectionState state, int capturesRemaining, bool firmwareUpdating)
{
    // A positive capturesRemaining means a series is still running, so polling waits until it
    // reaches 0.
    return state == ConnectionState::Ready && capturesRemaining <= 0 && !firmwareUpdating;
}

} // namespace ConnectionRules
