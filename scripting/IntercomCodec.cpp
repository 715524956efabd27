/*
 * Translates between intercom packet payloads and application values. Decoders read script
 * payloads with PayloadReader and check each length against what is left before reading; when a
 * payload falls short they log a throttled warning and return nullopt. Encoders build
 * little-endian payloads for scripts, and they also return nullopt with a throttled warning when
 * the data cannot fit one packet. Destination helpers decide which destinations are forwarded to
 * scripts or executed here. fillApplicationPacket wraps an encoded payload into a packet from the
 * application to one destination.
 */
#include "IntercomCodec.h"

#include "AcquisitionSettings.h"
#include "IntercomPacket.h"
#include "LogLimits.h"
#include "LogScale.h"

#include <QDebug>
#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace IntercomCodec
{

namespace
{

using VeltranovaIntercomData::Packet;

// Bounds-checked little-endian reads over one payload. Callers check
// remaining() first; a read past the end is a programming error.
class PayloadReader
{
public:
    // Keeps only a raw pointer and a length; none of the reads below check bounds themselves.
    PayloadReader(const unsigned char *data, int length) : data(data), length(length) {}

    int position() const { return pos; }
    int remaining() const { return length - pos; }
    void skip(int n) { pos += n; }

    uint8_t u8() { return data[pos++]; }
    uint16_t u16()
    {
        const uint16_t v = qFromLittleEndian<quint16>(data + pos);
        pos += 2;
        return v;
    }
    uint32_t u32()
    {
        const uint32_t v = qFromLittleEndian<quint32>(data + pos);
        pos += 4;
        return v;
    }
    float f32()
    {
        // The four bytes are read as an integer and copied into the float, so a float arrives bit
        // for bit as the sender wrote it.
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArray bytes(int n)
    {
        const QByteArray b(reinterpret_cast<const char *>(data + pos), n);
        pos += n;
        return b;
    }

private:
    const unsigned char *data;
    int length;
    int pos = 0;
};

void appendU8(QByteArray &out, int v)
{
    // Only the low byte is written: 255 stays 255, and 256 becomes 0.
    out.append(char(v & 0xFF));
}

void appendU16(QByteArray &out, uint16_t v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

void appendU32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void appendFloat(QByteArray &out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    appendU32(out, bits);
}

void appendFloats(QByteArray &out, const QVector<double> &values)
{
    // Each double is narrowed to a 4-byte float, matching the width byte 4 that the encoders write
    // before these arrays.
    for (double v : values)
        appendFloat(out, float(v));
}

// A script may send malformed packets, and every capture of a board may be
// too wide for the link, without end: per kind, one line per interval after
// the first few, with the count of those not shown. Null when held back.
std::optional<int> admitWarning(const QByteArray &kind)
{
    // One throttle per warning kind, created on first use, so a flood of one kind does not hold
    // back another; the table is static and spans every call.
    static QHash<QByteArray, WarningThrottle> throttles;
    return throttles[kind].admit(LogLimits::nowMs());
}

QDebug discardedLog()
{
    // A held-back message is still formatted by the caller's stream, but into this string, which
    // is emptied on each call and never shown.
    static QString discarded;
    discarded.clear();
    return QDebug(&discarded);
}

QDebug dropLog(const char *what)
{
    const std::optional<int> heldBack = admitWarning(QByteArray("dropped ") + what);
    if (!heldBack)
        return discardedLog();
    // The caller streams its details after the colon. The line is written when the returned QDebug
    // goes out of scope at the end of that statement.
    QDebug d = qWarning().nospace().noquote();
    d << "[LegacyIntercom] dropped " << what << LogLimits::heldBackNote(*heldBack) << ": ";
    return d;
}

QDebug notSentLog(const char *what)
{
    const std::optional<int> heldBack = admitWarning(QByteArray("not sent ") + what);
    if (!heldBack)
        return discardedLog();
    QDebug d = qWarning().nospace().noquote();
    d << "[LegacyIntercom] " << what << " not sent" << LogLimits::heldBackNote(*heldBack) << ": ";
    return d;
}

// Names travel as a 2-byte byte count and their UTF-8 bytes, so that a name
// comes back from a script exactly as it was sent.
std::optional<QByteArray> nameField(const QString &name)
{
    // The limit is on bytes, not characters: a name of 40,000 three-byte characters has 120,000
    // bytes and is refused.
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() > 0xFFFF)
        return std::nullopt;
    QByteArray out;
    appendU16(out, uint16_t(utf8.size()));
    // "Ab" becomes 02 00 41 62.
    out.append(utf8);
    return out;
}

bool isScriptParty(int id)
{
    // These three ids are the script parties; the application and any other id are not.
    return id == VeltranovaIntercomData::PARTY_BROADCAST || id == VeltranovaIntercomData::PARTY_COLORIMETRY ||
           id == VeltranovaIntercomData::PARTY_INTERNAL_MATH;
}

struct NamedSpectrum {
    QString name;
    BaseSpectrum spectrum;
    uint8_t illuminant = 0;
    uint8_t degree = 0;
};

// Opcodes 18 and 22: name, [illuminant, observer,] array count, 2-byte point
// count, element width, the x floats, then the y floats.
std::optional<NamedSpectrum> decodeNamedSpectrum(const unsigned char *payload, int length, bool withColour,
                                                 const char *what)
{
    PayloadReader r(payload, length);
    if (r.remaining() < 2) {
        dropLog(what) << "no name in " << length << " payload bytes";
        return std::nullopt;
    }
    // A name of zero length is refused, as is one longer than what is left.
    const int nameLength = r.u16();
    if (nameLength == 0 || r.remaining() < nameLength) {
        dropLog(what) << "name of " << nameLength << " bytes in " << length << " payload bytes";
        return std::nullopt;
    }
    NamedSpectrum out;
    const QByteArray nameBytes = r.bytes(nameLength);
    // With its size: a NUL byte must not cut the name short.
    out.name = QString::fromUtf8(nameBytes.constData(), nameBytes.size());
    if (withColour) {
        // A missing illuminant or observer byte stays 0 and the decoding goes on to the count
        // checks below.
        if (r.remaining() >= 1)
            out.illuminant = r.u8();
        if (r.remaining() >= 1)
            out.degree = r.u8();
    }
    if (r.remaining() >= 1)
        r.skip(1); // array count, always 2
    // A count or width missing at the end reads as 0. A zero count drops the answer, while a zero
    // width only lowers the length demanded.
    const int count = r.remaining() >= 2 ? r.u16() : 0;
    const int width = r.remaining() >= 1 ? r.u8() : 0;
    if (count == 0) {
        dropLog(what) << "no values for \"" << LogLimits::printable(out.name) << "\"";
        return std::nullopt;
    }
    // Values are always 4-byte floats; the announced width must fit as well.
    const qint64 needed = qMax(qint64(2) * count * width, qint64(8) * count);
    // With 3 points of width 4, 2·3·4 = 24 and 8·3 = 24, so 24 bytes are needed. A width of 8
    // raises that to 48, though only 24 are read.
    if (r.remaining() < needed) {
        dropLog(what) << count << " points for \"" << LogLimits::printable(out.name) << "\" need " << needed
                      << " bytes, " << r.remaining() << " left";
        return std::nullopt;
    }
    out.spectrum.x.reserve(count);
    out.spectrum.y.reserve(count);
    // All x values come first, then all y values, each as a 4-byte float.
    for (int i = 0; i < count; ++i)
        out.spectrum.x.append(double(r.f32()));
    for (int i = 0; i < count; ++i)
        out.spectrum.y.append(double(r.f32()));
    return out;
}

} // namespace

int requiredPayloadLength(int opcode)
{
    // Fixed minimum payload sizes per opcode; 0 means no minimum is demanded here.
    switch (opcode) {
    case OP_SOURCE_ON:
    case OP_SOURCE_OFF:
    case OP_READ_DEVICE_VALUES:
    case OP_WRITE_DEVICE_VALUES:
        return 1;
    case OP_SOURCE_PWM:
    case OP_SOURCE_DAC:
        return 2;
    case OP_SOURCE_DAC_PWM:
        return 3;
    default:
        return 0;
    }
}

float gainFromScript(float value, int sensorType)
{
    // Sensor type 1 sends gain on a log scale; other types send thousandths, so 2500 becomes 2.5.
    return sensorType == 1 ? fromLogScale(value) : value / 1000.0f;
}

std::optional<float> scriptExposure(float exposureMs)
{
    // NaN is refused outright rather than clamped. Other values are clamped between 0 and the
    // maximum exposure, so −5 ms becomes 0.
    if (std::isnan(exposureMs))
        return std::nullopt;
    return qBound(0.0f, exposureMs, float(AcquisitionSettings::maxExposureMs));
}

std::optional<float> scriptGain(float gain, int sensorType)
{
    if (std::isnan(gain))
        return std::nullopt;
    // The bounds depend on the sensor type, so the same script value may clamp differently on two
    // boards.
    const AcquisitionSettings::GainRange range = AcquisitionSettings::gainRange(sensorType);
    return qBound(range.minimum, gain, range.maximum);
}

std::vector<DestinationAction> destinationActions(const Packet &packet)
{
    std::vector<DestinationAction> actions;
    // Entries beyond maxDestinations are ignored even when the count claims more.
    const int n = qMin(int(packet.destinationCount), VeltranovaIntercomData::maxDestinations);
    for (int i = 0; i < n; ++i) {
        const int d = packet.destinationIds[i];
        int action = DESTINATION_SKIP;
        // A packet never goes back to its sender. Broadcast is both forwarded to scripts and
        // executed here, colorimetry is only forwarded, application is only executed, and any
        // other id is skipped.
        if (d != packet.sourceId) {
            if (d == VeltranovaIntercomData::PARTY_BROADCAST || d == VeltranovaIntercomData::PARTY_COLORIMETRY)
                action |= DESTINATION_FORWARD;
            if (d == VeltranovaIntercomData::PARTY_BROADCAST || d == VeltranovaIntercomData::PARTY_APPLICATION)
                action |= DESTINATION_EXECUTE;
        }
        actions.push_back(DestinationAction(action));
    }
    return actions;
}

int outgoingTransferCount(const Packet &packet)
{
    int count = 0;
    // Uses the same cap and the same sender rule as destinationActions, and counts each
    // destination that is a script party.
    const int n = qMin(int(packet.destinationCount), VeltranovaIntercomData::maxDestinations);
    for (int i = 0; i < n; ++i) {
        const int d = packet.destinationIds[i];
        if (d != packet.sourceId && isScriptParty(d))
            ++count;
    }
    return count;
}

qint64 deviceValueWidth(int type, uint32_t length)
{
    switch (type) {
    case DEVICE_VALUE_UINT8:
        return 1;
    case DEVICE_VALUE_UINT16:
        return 2;
    case DEVICE_VALUE_UINT32:
    case DEVICE_VALUE_FLOAT:
        return 4;
    case DEVICE_VALUE_SIZED:
        // A sized value is as long as its own length field says, for example 12 for twelve bytes
        // of text. An unknown type gives −1, which tells callers to stop.
        return qint64(length);
    default:
        return -1;
    }
}

std::optional<std::vector<uint32_t>> decodeReadDeviceValues(const unsigned char *payload, int length)
{
    PayloadReader r(payload, length);
    if (r.remaining() < 1) {
        dropLog("a device-value read") << "empty payload";
        return std::nullopt;
    }
    const int count = r.u8();
    // One count byte comes first, then 4 bytes per key, so 3 keys need 12 bytes after the count. A
    // count of 0 yields an empty list.
    if (r.remaining() < 4 * count) {
        dropLog("a device-value read") << count << " keys in " << length << " payload bytes";
        return std::nullopt;
    }
    std::vector<uint32_t> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(r.u32());
    return keys;
}

std::optional<DeviceValueWrite> decodeWriteDeviceValues(const unsigned char *payload, int length)
{
    PayloadReader r(payload, length);
    if (r.remaining() < 1) {
        dropLog("a device-value write") << "empty payload";
        return std::nullopt;
    }
    const int count = r.u8();
    // Each key takes 9 bytes before any value bytes: 4 for the key, 1 for its type and 4 for its
    // length. They are stored as three separate runs of keys, types and lengths.
    if (r.remaining() < 9 * count) {
        dropLog("a device-value write") << count << " keys in " << length << " payload bytes";
        return std::nullopt;
    }
    DeviceValueWrite out;
    out.keys.reserve(size_t(count));
    out.types.reserve(size_t(count));
    out.lengths.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.keys.push_back(r.u32());
    for (int i = 0; i < count; ++i)
        out.types.push_back(DEVICE_VALUE_TYPE_T(r.u8()));
    for (int i = 0; i < count; ++i)
        out.lengths.push_back(r.u32());
    qint64 valueBytes = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 width = deviceValueWidth(out.types[size_t(i)], out.lengths[size_t(i)]);
        if (width < 0) {
            // Its width is unknown, so no later value could be found either.
            dropLog("a device-value write")
                << "key " << out.keys[size_t(i)] << " has the unknown type " << int(out.types[size_t(i)]);
            return std::nullopt;
        }
        valueBytes += width;
    }
    // The values are taken as one block of exactly the summed widths; any bytes after it are left
    // unread.
    if (r.remaining() < valueBytes) {
        dropLog("a device-value write") << "values need " << valueBytes << " bytes, " << r.remaining() << " left";
        return std::nullopt;
    }
    out.values = r.bytes(int(valueBytes));
    return out;
}

std::optional<PipeSpectrumAnswer> decodePipeMathAnswer(const unsigned char *payload, int length)
{
    // With withColour false, no illuminant or observer bytes are read before the array count.
    auto decoded = decodeNamedSpectrum(payload, length, false, "a math pipeline answer");
    if (!decoded)
        return std::nullopt;
    return PipeSpectrumAnswer{std::move(decoded->name), std::move(decoded->spectrum)};
}

std::optional<ColoAnswer> decodeColoAnswer(const unsigned char *payload, int length)
{
    auto decoded = decodeNamedSpectrum(payload, length, true, "a colorimetry answer");
    if (!decoded)
        return std::nullopt;
    return ColoAnswer{std::move(decoded->name), std::move(decoded->spectrum), decoded->illuminant, decoded->degree};
}

std::optional<QByteArray> capturePayload(const QVector<double> &x, const QVector<double> &y)
{
    // A mismatch or an oversized capture is refused whole, never truncated.
    if (x.size() != y.size()) {
        notSentLog("capture") << "X has " << x.size() << " values, Y " << y.size();
        return std::nullopt;
    }
    if (x.size() > maxSpectrumPoints) {
        notSentLog("capture") << x.size() << " points, at most " << maxSpectrumPoints << " fit in one packet";
        return std::nullopt;
    }
    QByteArray out;
    // A 4-byte header (array count 2, 2-byte point count, width 4) is followed by 8 bytes per
    // point, so 100 points take 804 bytes.
    out.reserve(8 * x.size() + 4);
    appendU8(out, 2);
    appendU16(out, uint16_t(x.size()));
    appendU8(out, 4);
    appendFloats(out, x);
    appendFloats(out, y);
    return out;
}

std::optional<QByteArray> adcPayload(const QVector<double> &values)
{
    // The count travels in one byte, so at most 255 values fit.
    if (values.size() > 0xFF) {
        notSentLog("ADC reading") << values.size() << " values, at most 255";
        return std::nullopt;
    }
    QByteArray out;
    appendU8(out, values.size());
    appendU8(out, 4);
    appendFloats(out, values);
    return out;
}

std::optional<QByteArray> deviceValuesPayload(int count, const uint32_t *keys, const DEVICE_VALUE_TYPE_T *types,
                                              const uint32_t *lengths, const void *values)
{
    // A negative count, or one over 255, is refused, since the key count travels in one byte.
    if (count < 0 || count > 0xFF) {
        notSentLog("device values") << count << " keys, at most 255";
        return std::nullopt;
    }
    std::vector<qint64> widths(size_t(count), 0);
    qint64 valueBytes = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 width = deviceValueWidth(types[i], lengths[i]);
        // A value of unknown type is logged and adds no value bytes, but its key, type and length
        // are still written.
        if (width < 0) {
            qWarning().nospace() << "[LEGACY INTERCOM] Invalid value type <" << int(types[i]) << ">";
            continue;
        }
        widths[size_t(i)] = width;
        valueBytes += width;
    }
    // The count byte, 9 bytes per key and the values must fit one payload: 2 keys of UINT32 need 1
    // + 18 + 8 = 27 bytes.
    if (1 + 9 * qint64(count) + valueBytes > VeltranovaIntercomData::maxPayloadLength) {
        notSentLog("device values") << valueBytes << " value bytes do not fit in one packet";
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(int(1 + 9 * count + valueBytes));
    appendU8(out, count);
    for (int i = 0; i < count; ++i)
        appendU32(out, keys[i]);
    for (int i = 0; i < count; ++i)
        appendU8(out, int(types[i]));
    for (int i = 0; i < count; ++i)
        appendU32(out, lengths[i]);
    // The values are copied as one block of the summed widths, in the order of the keys.
    out.append(static_cast<const char *>(values), int(valueBytes));
    return out;
}

std::optional<QByteArray> pipeMathSpectrumPayload(const QString &pipeName, const QVector<double> &x,
                                                  const QVector<double> &y)
{
    if (x.size() != y.size()) {
        notSentLog("math pipeline spectrum") << "X has " << x.size() << " values, Y " << y.size();
        return std::nullopt;
    }
    const std::optional<QByteArray> name = nameField(pipeName);
    // The size is the name field plus 4 header bytes plus 8 per point. A name that nameField
    // refuses is reported as not fitting too.
    if (!name || name->size() + 4 + 8 * qint64(x.size()) > VeltranovaIntercomData::maxPayloadLength) {
        notSentLog("math pipeline spectrum")
            << x.size() << " points for \"" << pipeName << "\" do not fit in one packet";
        return std::nullopt;
    }
    QByteArray out = *name;
    appendU8(out, 2);
    appendU16(out, uint16_t(x.size()));
    appendU8(out, 4);
    appendFloats(out, x);
    appendFloats(out, y);
    return out;
}

std::optional<QByteArray> coloResultPayload(const QString &sampleName,
                                            const std::array<float, coloResultValueCount> &values)
{
    const std::optional<QByteArray> name = nameField(sampleName);
    // Name field, then a 2-byte value count, then 4 bytes per value.
    if (!name || name->size() + 2 + 4 * coloResultValueCount > VeltranovaIntercomData::maxPayloadLength) {
        notSentLog("colorimetry result") << "the name does not fit in one packet";
        return std::nullopt;
    }
    QByteArray out = *name;
    appendU16(out, coloResultValueCount);
    for (float v : values)
        appendFloat(out, v);
    return out;
}

std::array<float, coloResultValueCount> coloResultValues(const ColorimetryRecord &record)
{
    std::array<float, coloResultValueCount> out{};
    size_t next = 0;
    // Copies the record positions from first to last inclusive, appending each as a float after
    // those already taken.
    const auto take = [&](int first, int last) {
        for (int position = first; position <= last; ++position)
            out[next++] = float(record.at(position));
    };
    // Three runs of record positions in this order, then the CCT as the last value.
    take(ColorimetryRecord::X_RATIO, ColorimetryRecord::WHITE_V_PRIME);
    take(ColorimetryRecord::X, ColorimetryRecord::V_STAR);
    take(ColorimetryRecord::L_STAR_LCH_UV, ColorimetryRecord::HUE_UV);
    out[next] = float(record.cct);
    return out;
}

void fillApplicationPacket(Packet &packet, int opcode, int destination, const QByteArray &payload)
{
    // Packets from here always name the application as source and have a single destination.
    std::memcpy(packet.magic, VeltranovaIntercomData::frameMagic, sizeof packet.magic);
    packet.sourceId = VeltranovaIntercomData::PARTY_APPLICATION;
    packet.destinationCount = 1;
    packet.destinationIds[0] = destination;
    packet.opcode = opcode;
    // A longer payload is cut to maxPayloadLength bytes, and the length field records the cut
    // size.
    const int length = qMin(payload.size(), VeltranovaIntercomData::maxPayloadLength);
    packet.payloadLength = uint16_t(length);
    std::memcpy(packet.payload, payload.constData(), size_t(length));
}

} // namespace IntercomCodec
