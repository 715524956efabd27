/*
 * Routes intercom packets between scripts and the application. Packets from the link are
 * forwarded, executed or both, once per destination. Execution checks the payload length, then
 * turns each opcode into a request signal or a decoded-spectrum signal and keeps per-script
 * exposure and gain. Outgoing data (captures, ADC values, device values, pipe spectra, colorimetry
 * results) is encoded by IntercomCodec, put into an application packet and handed to the link,
 * with a predicate choosing which scripts receive it. Capture requests are kept by id against the
 * asking script, so their result goes only to it, and are withdrawn when that script leaves.
 */
#include "LegacyIntercom.h"

#include "IntercomCodec.h"
#include "PyLink.h"

#include "LogLimits.h"
#include "ScriptingLogging.h"

#include <cmath>
#include <iterator>

#include <QDebug>

using VeltranovaIntercomData::Packet;
using namespace IntercomCodec;

namespace
{

// A script may send such packets without end: after the first few, one
// warning per interval with the count of those held back.
void warnThrottled(WarningThrottle &throttle, const QString &text)
{
    // Logged only when admit yields a value. That value goes to heldBackNote as the number of
    // warnings that were suppressed.
    if (const std::optional<int> heldBack = throttle.admit(LogLimits::nowMs()))
        qWarning().noquote() << QStringLiteral("[LegacyIntercom] ") + text + LogLimits::heldBackNote(*heldBack);
}

} // namespace

LegacyIntercom *LegacyIntercom::instance()
{
    // Never deleted: scripts may talk to it until the process ends.
    static LegacyIntercom *const intercom = new LegacyIntercom;
    return intercom;
}

LegacyIntercom::LegacyIntercom() : link(std::make_unique<PyLink>())
{
    // Direct: a packet is executed, and its replies written, before the next
    // frame of the same read is parsed.
    connect(link.get(), &PyLink::newPacket, this, &LegacyIntercom::onNewPacket, Qt::DirectConnection);
    connect(link.get(), &PyLink::scriptLeft, this, &LegacyIntercom::onScriptLeft);
    connect(link.get(), &PyLink::listening, this, &LegacyIntercom::linkListening);
}

// What a departed script asked is withdrawn: no capture is taken for nobody.
void LegacyIntercom::onScriptLeft(const QObject *script)
{
    QList<quint64> withdrawn;
    // erase returns the following entry, so the loop advances without skipping one. Every request
    // of the departed script is removed, not just the first.
    for (auto request = captureRequesters.begin(); request != captureRequesters.end();) {
        if (request.value() == script) {
            withdrawn << request.key();
            request = captureRequesters.erase(request);
        } else {
            ++request;
        }
    }
    // Drops the exposure and gain that opcodes 1 and 2 stored for this script.
    settings.forget(script);
    emit requesterLeft(script);
    // Emitted only when at least one request was removed, with the ids of all of them.
    if (!withdrawn.isEmpty())
        emit captureRequestsWithdrawn(withdrawn);
}

QString LegacyIntercom::unavailableReason() const
{
    return link->unavailableReason();
}

const QObject *LegacyIntercom::requester() const
{
    return link->handledScript();
}

CaptureConditions LegacyIntercom::conditionsOf(const QObject *script, const CaptureConditions &panel,
                                               int sensorType) const
{
    return settings.conditions(script, panel, sensorType);
}

LegacyIntercom::~LegacyIntercom() = default;

void LegacyIntercom::onNewPacket(const Packet &pkt)
{
    // destinationActions yields one action per destination, so a packet naming two forwarding
    // destinations is transferred twice. Within each destination, forwarding comes before
    // execution.
    for (const DestinationAction action : destinationActions(pkt)) {
        if (action & DESTINATION_FORWARD)
            link->transfer(pkt);
        if (action & DESTINATION_EXECUTE)
            dispatch(pkt);
    }
}

void LegacyIntercom::dispatch(const Packet &pkt)
{
    const unsigned char *p = pkt.payload;
    const int length = pkt.payloadLength;
    // The value is 0 for opcodes with optional or variable layouts. Those pass this check, and
    // their decoders validate the length themselves.
    const int needed = requiredPayloadLength(pkt.opcode);
    if (length < needed) {
        static WarningThrottle throttle;
        warnThrottled(throttle, QStringLiteral("dropped a packet with opcode %1: %2 payload bytes, %3 needed")
                                    .arg(pkt.opcode)
                                    .arg(length)
                                    .arg(needed));
        return;
    }

    switch (pkt.opcode) {
    case OP_SET_INTEGRATION_TIME: {
        // A payload shorter than 4 bytes reads as 1.0. scriptExposure holds the value to the
        // board's range and comes back empty only for NaN.
        const std::optional<float> exposure = scriptExposure(pkt.integrationTimeValue());
        if (!exposure) {
            static WarningThrottle throttle;
            warnThrottled(throttle, QStringLiteral("exposure is not a number: ignored"));
            break;
        }
        // Stored only while a script's packet is being handled; the signal is emitted either way.
        if (const QObject *script = link->handledScript())
            settings.setExposure(script, *exposure);
        emit scriptExposureSet(*exposure);
        break;
    }
    case OP_SET_GAIN: {
        // The gain is passed on as sent: only NaN is refused, and no range is applied here.
        const float sentGain = pkt.gainValue();
        if (std::isnan(sentGain)) {
            static WarningThrottle throttle;
            warnThrottled(throttle, QStringLiteral("gain is not a number: ignored"));
            break;
        }
        if (const QObject *script = link->handledScript())
            settings.setGain(script, sentGain);
        emit scriptGainSet(sentGain);
        break;
    }
    case OP_CAPTURE:
        // The optional byte is a 1-based source number: byte 1 gives source 0, and byte 0 gives
        // -1.
        if (length > 0)
            emit requestSetSourceId(p[0] - 1);
        emit requestCapture();
        break;
    case OP_ADC_CAPTURE:
        emit requestAdcCapture();
        break;
    case OP_SOURCE_ON:
        // The fixed bytes read here and in the PWM and DAC cases below are guaranteed by the
        // requiredPayloadLength check above.
        emit requestSourceStateChange(p[0], 1);
        break;
    case OP_SOURCE_OFF:
        emit requestSourceStateChange(p[0], 0);
        break;
    case OP_SOURCE_PWM:
        emit requestSourcePwmChange(p[0], p[1]);
        break;
    case OP_READ_DEVICE_VALUES:
        if (auto keys = decodeReadDeviceValues(p, length))
            emit requestReadDeviceValues(int(keys->size()), keys->data());
        break;
    case OP_WRITE_DEVICE_VALUES:
        if (auto write = decodeWriteDeviceValues(p, length)) {
            emit requestWriteDeviceValues(int(write->keys.size()), write->keys.data(), write->types.data(),
                                          write->lengths.data(), write->values.data());
        }
        break;
    case OP_SOURCE_DAC:
        emit requestSourceDacChange(p[0], p[1]);
        break;
    case OP_SOURCE_DAC_PWM:
        // Byte order is source, PWM, DAC. The DAC change is emitted before the PWM change.
        emit requestSourceDacChange(p[0], p[2]);
        emit requestSourcePwmChange(p[0], p[1]);
        break;
    case OP_PIPE_MATH_ANSWER:
        decodePipeMathAnswer(p, length);
        break;
    case OP_DARK_CAPTURE:
        emit requestDarkCapture();
        break;
    case OP_REFERENCE_CAPTURE:
        // Without a source byte, -1 is requested.
        emit requestSetSourceId(length > 0 ? p[0] - 1 : -1);
        emit requestRefCapture();
        break;
    case OP_COLO_RESULT:
        // The application's own message; a script has no business sending it.
        break;
    case OP_COLO_ANSWER:
        decodeColoAnswer(p, length);
        break;
    default:
        qCDebug(lcScripting).nospace() << "[LegacyIntercom] ignored a packet with opcode " << pkt.opcode;
        break;
    }
}

void LegacyIntercom::decodePipeMathAnswer(const unsigned char *payload, int length)
{
    if (auto answer = IntercomCodec::decodePipeMathAnswer(payload, length)) {
        qCDebug(lcScripting) << "received answer";
        emit newPipeMathSpectrumOut(answer->name, answer->spectrum);
    }
}

void LegacyIntercom::decodeColoAnswer(const unsigned char *payload, int length)
{
    if (auto answer = IntercomCodec::decodeColoAnswer(payload, length))
        emit newPipeColoSpectrumOut(answer->name, answer->spectrum, answer->illuminant, answer->degree);
}

// News, not an answer: a script that has not taken the last one misses
// this one rather than pile them up.
void LegacyIntercom::onNewCapture(QVector<double> X, QVector<double> Y)
{
    // Scripts with an outstanding capture request are skipped here. They receive their capture
    // through onScriptCapture instead.
    const QList<const QObject *> waiting = captureRequesters.values();
    sendCapture(X, Y, [&waiting](const QObject *script) { return !waiting.contains(script); },
                PyLink::Delivery::SkipWhileBusy);
}

void LegacyIntercom::captureAsked(quint64 requestId)
{
    // A request counts only while a script's packet is being handled. Without a handled script,
    // nothing is registered or sent.
    const QObject *asker = link->handledScript();
    if (!asker)
        return;
    captureRequesters.insert(requestId, asker);
    // Addressed as the captures are: a script reads what is for every script.
    send(OP_CAPTURE, VeltranovaIntercomData::PARTY_BROADCAST, {},
         [asker](const QObject *script) { return script == asker; });
}

void LegacyIntercom::onScriptCapture(quint64 requestId, QVector<double> X, QVector<double> Y)
{
    // take removes the entry, so a second result for the same id sends nothing, as does an unknown
    // id.
    const QObject *asker = captureRequesters.take(requestId);
    if (asker)
        sendCapture(X, Y, [asker](const QObject *script) { return script == asker; });
}

void LegacyIntercom::onScriptCaptureLost(quint64 requestId, const QString &why)
{
    // A request refused while its packet is handled (not connected, the
    // light key, a source the module lacks) was never registered.
    const QObject *asker = captureRequesters.take(requestId);
    // Falls back to the script currently handled, which covers a refusal raised before the request
    // was registered.
    if (!asker)
        asker = link->handledScript();
    if (!asker)
        return;
    // The asker's connection is closed, so it does not keep waiting for a capture that will not
    // come.
    link->closeScript(asker, QStringLiteral("its capture request ended without a capture: ") + why);
    emit scriptCaptureLost(why);
}

void LegacyIntercom::sendCapture(const QVector<double> &x, const QVector<double> &y,
                                 const std::function<bool(const QObject *)> &receives, PyLink::Delivery delivery)
{
    // Nothing is sent when the arrays do not fit a packet or their lengths disagree; the codec
    // logs the reason.
    if (const auto payload = capturePayload(x, y)) {
        send(OP_CAPTURE_DATA, VeltranovaIntercomData::PARTY_BROADCAST, *payload, receives, delivery);
        // The window draws the capture after this: the script need not wait.
        link->flush();
    }
}

void LegacyIntercom::onNewADCData(QVector<double> data)
{
    if (const auto payload = adcPayload(data))
        send(OP_ADC_DATA, VeltranovaIntercomData::PARTY_BROADCAST, *payload);
}

void LegacyIntercom::onNewDeviceValues(int nbValues, uint32_t *keys, DEVICE_VALUE_TYPE_T *types, uint32_t *lengths,
                                       void *values)
{
    if (const auto payload = deviceValuesPayload(nbValues, keys, types, lengths, values))
        send(OP_DEVICE_VALUES, VeltranovaIntercomData::PARTY_BROADCAST, *payload);
}

void LegacyIntercom::sendPipeMathSpectrum(QString pipeName, QVector<double> x, QVector<double> y)
{
    qCDebug(lcScripting) << "transferring to intercom";
    if (const auto payload = pipeMathSpectrumPayload(pipeName, x, y))
        send(OP_PIPE_MATH_SPECTRUM, VeltranovaIntercomData::PARTY_INTERNAL_MATH, *payload);
}

void LegacyIntercom::sendColoResult(QString sampleName, ColorimetryRecord record)
{
    qCDebug(lcScripting) << "nb values :" << coloResultValueCount;
    qCDebug(lcScripting) << "sending colo packet";
    // coloResultValues reorders the record into the opcode-21 layout before it is encoded.
    if (const auto payload = coloResultPayload(sampleName, coloResultValues(record)))
        send(OP_COLO_RESULT, VeltranovaIntercomData::PARTY_COLORIMETRY, *payload);
}

void LegacyIntercom::send(int opcode, int destination, const QByteArray &payload,
                          const std::function<bool(const QObject *)> &receives, PyLink::Delivery delivery)
{
    // Heap: the record carries a 64 KiB payload.
    const auto pkt = std::make_unique<Packet>();
    fillApplicationPacket(*pkt, opcode, destination, payload);
    routeToPyLink(*pkt, receives, delivery);
}

void LegacyIntercom::routeToPyLink(const Packet &pkt, const std::function<bool(const QObject *)> &receives,
                                   PyLink::Delivery delivery)
{
    // An application packet has one destination, so this is 1 for parties 0, 7 and 8 and 0 for any
    // other destination.
    for (int i = outgoingTransferCount(pkt); i > 0; --i)
        link->transfer(pkt, receives, delivery);
}
