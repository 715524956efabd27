/*
 * Decodes the board's answer lines and pieces into typed values, writing some of them into
 * OrlaParams. Text answers go through FieldScanner, which reads fields one after another from a
 * single moving position. Identity and RALL dumps use fixed-position hexadecimal fields, and
 * physiological pieces use fixed decimal digits. Most parsers keep what converted before a failure
 * instead of undoing it, and report the failure with an empty optional or false. GINF is first
 * split into a record; applyGinf then copies only the groups the record's length allowed.
 */
#include "AnswerParsers.h"
#include "DeviceLogging.h"

#include "ByteReading.h"

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <limits>

namespace AnswerParsers
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the board's answer lines the way their scanf formats do ("%u", "%d",
// "%f", a blank skipping any white space), but always in the C locale. A
// field that does not convert leaves the position where it was, so every
// later field fails too, as in scanf.
class FieldScanner
{
public:
    explicit FieldScanner(const QByteArray &text) : text(text) {}

    // No white space is skipped before a literal, so the literal must start exactly at the current
    // position.
    bool literal(const char *word)
    {
        const int n = int(qstrlen(word));
        if (text.mid(pos, n) != QByteArray(word, n))
            return false;
        pos += n;
        return true;
    }

    std::optional<qint32> integer()
    {
        // The value is read as 64-bit first, so an out-of-range value such as 3000000000 fails
        // instead of wrapping.
        const std::optional<qint64> v = wholeNumber(true);
        if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(*v);
    }

    std::optional<quint32> unsignedInteger()
    {
        // A minus sign is not accepted here, so "-1" fails; values above 4294967295 fail too.
        const std::optional<qint64> v = wholeNumber(false);
        if (!v || *v > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return quint32(*v);
    }

    std::optional<float> real()
    {
        // Accepts "5.", ".5" and "-1.5e3"; a lone "." or sign has no digits and fails. An "e"
        // without exponent digits is left unread, so "2e" reads 2 and stops at the "e".
        skipSpace();
        int end = pos;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        const int mantissaStart = end;
        end = skipDigits(end);
        bool hasDigits = end > mantissaStart;
        if (end < text.size() && text[end] == '.') {
            const int fraction = end + 1;
            end = skipDigits(fraction);
            hasDigits = hasDigits || end > fraction;
        }
        if (!hasDigits)
            return std::nullopt;
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            int exponent = end + 1;
            if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            const int exponentEnd = skipDigits(exponent);
            if (exponentEnd > exponent)
                end = exponentEnd;
        }
        bool ok = false;
        const float v = QLocale::c().toFloat(QString::fromLatin1(text.constData() + pos, end - pos), &ok);
        if (!ok)
            return std::nullopt;
        pos = end;
        return v;
    }

private:
    void skipSpace()
    {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
    }

    int skipDigits(int from) const
    {
        while (from < text.size() && isDigit(text[from]))
            ++from;
        return from;
    }

    std::optional<qint64> wholeNumber(bool signedAllowed)
    {
        // White space is consumed even when the field then fails, so the position can move past
        // blanks without a value being read.
        skipSpace();
        int end = pos;
        if (end < text.size() && (text[end] == '+' || (signedAllowed && text[end] == '-')))
            ++end;
        const int digits = end;
        end = skipDigits(end);
        if (end == digits)
            return std::nullopt;
        bool ok = false;
        // The sign is part of the converted span; toLongLong fails for digit runs beyond the
        // 64-bit range.
        const qint64 v = text.mid(pos, end - pos).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        pos = end;
        return v;
    }

    const QByteArray text;
    int pos = 0;
};

// A fixed-position hexadecimal field; unset unless every character is a hex digit.
std::optional<quint32> hexField(const QByteArray &s, int at, int length)
{
    // Input that is too short fails before any digit is read. Example: "0A1F" at 0 with length 4
    // gives 0x0A1F = 2591, while "0G1F" fails at the G.
    if (s.size() < at + length)
        return std::nullopt;
    quint32 v = 0;
    for (int i = at; i < at + length; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        v = (v << 4) | quint32(digit);
    }
    return v;
}

quint32 hexOrZero(const QByteArray &s, int at, int length)
{
    return hexField(s, at, length).value_or(0);
}

// Three decimal digits from position at; unset otherwise.
std::optional<quint32> threeDigits(const QByteArray &s, int at)
{
    // There is no bounds check: the caller must provide at least at + 3 characters, which
    // parsePhysio ensures by requiring a length of 7.
    quint32 v = 0;
    for (int i = at; i < at + 3; ++i) {
        if (!isDigit(s[i]))
            return std::nullopt;
        v = v * 10 + quint32(s[i] - '0');
    }
    return v;
}

bool fitsFixedBuffer(const QByteArray &line)
{
    // The line must be strictly shorter than fixedBufferLength; a line of exactly that length is
    // refused.
    return line.size() < fixedBufferLength;
}

void logUnparsed(const char *key, const QByteArray &line)
{
    qCDebug(lcDevice).noquote().nospace() << "[MAINWINDOW] Couldn't parse " << key << " packet : <"
                                 << QString::fromLatin1(line) << ">";
}

// Type, method, start, stop and point count, stored as they convert.
bool readAdvancedFields(FieldScanner &s, OrlaParams &p)
{
    // Each field is stored as soon as it converts; a later failure returns false with the earlier
    // fields already written.
    const std::optional<quint32> type = s.unsignedInteger();
    if (!type)
        return false;
    p.spectrometerType = int(*type);
    const std::optional<quint32> method = s.unsignedInteger();
    if (!method)
        return false;
    p.calibrationMethod = int(*method);
    const std::optional<quint32> start = s.unsignedInteger();
    if (!start)
        return false;
    p.startWavelength = *start;
    const std::optional<quint32> stop = s.unsignedInteger();
    if (!stop)
        return false;
    p.stopWavelength = *stop;
    const std::optional<quint32> count = s.unsignedInteger();
    if (!count)
        return false;
    p.pointCount = *count;
    return true;
}

QString batteryText(float volts)
{
    // The comparisons are strict: exactly 3.9 V gives "80%", 3.75 V gives "60%", and 3.5 V or less
    // gives "LOW".
    if (volts > 3.9)
        return QStringLiteral("100%");
    if (volts > 3.8)
        return QStringLiteral("80%");
    if (volts > 3.7)
        return QStringLiteral("60%");
    if (volts > 3.6)
        return QStringLiteral("40%");
    if (volts > 3.5)
        return QStringLiteral("20%");
    return QStringLiteral("LOW");
}

// 10 kOhm NTC (B = 3977 K, 10 kOhm at 298 K) in a divider with 10 kOhm at 2.5 V.
// q = 10 / R with R = 10 U / (2500 - U): 0 V means R = 0 and q infinite
// (-273 degrees), 2500 mV and above no valid reading (-100).
float thermistorCelsius(quint32 reading)
{
    // Example: reading 128 gives 1250 mV, so q = 1 and ln q = 0. Then 3977 / 13.3456 = 298 K,
    // which is 25 degrees; the constant is 3977 / 298.
    const float millivolts = float(reading) * 2500.0f / 256.0f;
    if (millivolts <= 0.0f)
        return -273.0f;
    const float q = (2500.0f - millivolts) / millivolts;
    // Readings of 256 and above, which threeDigits allows up to 999, put the voltage at or over
    // 2500 mV and give -100; NaN also fails this test.
    if (!(q > 0.0f))
        return -100.0f;
    return float(3977.0 / (13.345637583892618 - std::log(double(q))) - 273.0);
}

} // namespace

std::optional<RallDump> parseRall(const QList<QByteArray> &lines)
{
    const int n = lines.size();
    // Lines are indexed from the end, so a 20-line dump with one extra leading line reads the same
    // fields as a 19-line dump.
    if (n != 19 && n != 20)
        return std::nullopt;
    RallDump dump;
    // A start row that is not four hex digits stays unset, unlike the calibration points, which
    // read as 0.
    dump.sensorStartRow = hexField(lines[n - 18], 0, 4);
    const QByteArray &serial = lines[n - 5];
    dump.serialNumber = QString::fromLatin1(serial.left(alnumPrefixLength(serial, 32)));
    // Each of the last four lines holds a wavelength in its first four hex digits and a pixel in
    // the next four.
    for (int i = 0; i < 4; ++i) {
        const QByteArray &line = lines[n - 4 + i];
        dump.calibrationPoints[size_t(i)].wavelength = hexOrZero(line, 0, 4);
        dump.calibrationPoints[size_t(i)].pixel = hexOrZero(line, 4, 4);
    }
    return dump;
}

std::optional<GinfRecord> parseGinf(const QByteArray &value)
{
    const int n = value.size();
    if (n < ginfMinimumLength)
        return std::nullopt;
    GinfRecord r;
    // A missing or non-hexadecimal version reads as 0 and rejects the whole record.
    r.firmwareVersion = int(hexOrZero(value, 0, 2));
    if (r.firmwareVersion == 0)
        return std::nullopt;
    r.moduleType = int(hexOrZero(value, 2, 2));
    r.integrationTimeMs = hexOrZero(value, 10, 4);
    // The field holds hundredths: "00FA" is 250, a gain of 2.5.
    r.gain = float(hexOrZero(value, 14, 4)) / 100.0f;
    // Each later group is read only when the value is long enough to hold it: geometry needs 30
    // characters, sensor type 32, line step 36, bit depths 42 and apparent depth 44. A
    // 32-character value therefore sets geometry and sensor type only.
    if (n >= 30)
        r.geometry = GinfRecord::Geometry{hexOrZero(value, 18, 4), hexOrZero(value, 22, 4), hexOrZero(value, 26, 4)};
    if (n >= 32)
        r.sensorType = int(hexOrZero(value, 30, 2));
    if (n >= 36)
        r.lineStep = hexOrZero(value, 34, 2);
    if (n >= 42)
        r.bitDepths = GinfRecord::BitDepths{quint8(hexOrZero(value, 36, 2)), quint8(hexOrZero(value, 38, 2)),
                                            hexOrZero(value, 40, 2) != 0};
    if (n >= 44)
        r.apparentBitDepth = quint8(hexOrZero(value, 42, 2));
    return r;
}

void applyGinf(const GinfRecord &record, OrlaParams &params)
{
    // Firmware and module type are always overwritten; the optional groups change only when
    // present, so fields from an earlier, longer record survive a shorter one.
    params.firmwareVersion = record.firmwareVersion;
    params.moduleType = record.moduleType;
    if (record.geometry) {
        params.imageWidth = record.geometry->imageWidth;
        params.binnedLines = record.geometry->binnedLines;
        params.sensorLines = record.geometry->sensorLines;
    }
    if (record.sensorType)
        params.sensorType = *record.sensorType;
    if (record.lineStep)
        params.lineStep = *record.lineStep;
    if (record.bitDepths) {
        params.adcBitDepth = record.bitDepths->adcBitDepth;
        params.sampleBitDepth = record.bitDepths->sampleBitDepth;
        params.fullRange = record.bitDepths->fullRange;
        // fullScale uses binnedLines, which may come from this record's geometry or from an
        // earlier record.
        params.fullScale = fullScaleFor(params.binnedLines, params.adcBitDepth);
    }
    if (record.apparentBitDepth)
        params.apparentBitDepth = *record.apparentBitDepth;
}

std::optional<unsigned> parseGadv(const QByteArray &line, OrlaParams &params)
{
    FieldScanner s(line);
    if (!s.literal("GADV"))
        return std::nullopt;
    const std::optional<quint32> revision = s.unsignedInteger();
    if (!revision)
        return std::nullopt;
    // The three revisions share five fields and differ only in the laser field after them: none, a
    // whole number, or a real. The revision is returned whether or not the fields converted, and
    // an unsupported revision is returned with nothing changed.
    switch (*revision) {
    case 1:
        readAdvancedFields(s, params);
        break;
    case 2:
        if (readAdvancedFields(s, params)) {
            if (const std::optional<quint32> laser = s.unsignedInteger())
                params.laserWavelength = float(*laser);
        }
        break;
    case 3:
        if (readAdvancedFields(s, params)) {
            if (const std::optional<float> laser = s.real())
                params.laserWavelength = *laser;
        }
        break;
    default:
        qCDebug(lcDevice) << "ADVPARAM Rev" << *revision << "not supported";
        break;
    }
    return *revision;
}

int moduleTypeForSpectrometer(int spectrometerType, int moduleType)
{
    // For Raman spectrometers, module types 5 and 9 are kept and any other becomes 1.
    if (spectrometerType == SPECTRO_RAMAN && moduleType != 5 && moduleType != 9)
        return 1;
    return moduleType;
}

bool parseGswc(const QByteArray &line, OrlaParams &params)
{
    FieldScanner s(line);
    const bool hasRevision = s.literal("GSWC");
    const std::optional<quint32> revision = hasRevision ? s.unsignedInteger() : std::nullopt;
    // An empty optional never equals 1u, so a missing key, a missing revision or any revision but
    // 1 returns false before anything is marked valid.
    if (revision != 1u)
        return false;

    SelectiveWavelengthParams &sw = params.selectiveWavelength;
    // From here on true is returned even when fields stop converting; the fields read so far are
    // kept.
    sw.isValid = 1;
    const std::optional<qint32> algorithm = s.integer();
    if (!algorithm)
        return true;
    sw.algorithm = *algorithm;
    const std::optional<qint32> bands = s.integer();
    if (!bands)
        return true;
    sw.nbBands = *bands;

    // Replaced, not appended to: a repeated answer gives the same lists. A
    // list stops at the first value that does not convert, so a huge band
    // count costs no more than the line is long.
    sw.cutoffs.clear();
    sw.redWeights.clear();
    sw.greenWeights.clear();
    sw.blueWeights.clear();
    // Example: 3 bands read 2 cutoffs, then 3 red, 3 green and 3 blue weights, then the enabled
    // flag. A count of 0 or below reads no lists. qint64 keeps bands - 1 from overflowing.
    for (qint64 i = 0; i < qint64(*bands) - 1; ++i) {
        const std::optional<quint32> v = s.unsignedInteger();
        if (!v)
            return true;
        sw.cutoffs.append(*v);
    }
    for (QList<float> *weights : {&sw.redWeights, &sw.greenWeights, &sw.blueWeights}) {
        for (qint32 i = 0; i < *bands; ++i) {
            const std::optional<float> v = s.real();
            if (!v)
                return true;
            weights->append(*v);
        }
    }
    if (const std::optional<qint32> enabled = s.integer())
        sw.isEnabled = *enabled != 0;
    return true;
}

bool parseGsoc(const QByteArray &line, OrlaParams &params)
{
    SecondOrderParams &so = params.secondOrder;
    // This flag is set before the line is checked, so even an unparsable line marks the answer as
    // received.
    so.isReceived = 1;
    FieldScanner s(line);
    const bool hasRevision = s.literal("GSOC");
    const std::optional<qint32> revision = hasRevision ? s.integer() : std::nullopt;
    if (!revision)
        return false;
    if (*revision != 1)
        return true;

    // The coefficients are zeroed first, so those a short line never reaches are left as 0 rather
    // than as earlier values.
    so.coefficients = {0.0f, 0.0f, 0.0f};
    so.revNumber = *revision;
    // Bounds and the enabled flag only count when the whole line converts;
    // the reals are kept as far as they convert.
    const std::optional<qint32> lower = s.integer();
    const std::optional<qint32> upper = lower ? s.integer() : std::nullopt;
    if (!upper)
        return true;
    float *const reals[] = {&so.ratio, &so.firstOrderCenter, &so.secondOrderCenter,
                            &so.coefficients[0], &so.coefficients[1], &so.coefficients[2]};
    for (float *field : reals) {
        const std::optional<float> v = s.real();
        if (!v)
            return true;
        *field = *v;
    }
    const std::optional<qint32> enabled = s.integer();
    if (!enabled)
        return true;
    so.lowerBound = *lower;
    so.upperBound = *upper;
    so.isEnabled = *enabled != 0;
    return true;
}

bool parseGade(const QByteArray &line, OrlaParams &params)
{
    if (!fitsFixedBuffer(line))
        return false;
    FieldScanner s(line);
    const std::optional<qint32> value = s.literal("GADE") ? s.integer() : std::nullopt;
    if (!value) {
        logUnparsed("GADE", line);
        return false;
    }
    // Only a positive value counts as dark; 0 and negative values clear the flag.
    params.deviceDark = *value > 0;
    return true;
}

std::optional<int> parseGblv(const QByteArray &line)
{
    if (!fitsFixedBuffer(line))
        return std::nullopt;
    FieldScanner s(line);
    return s.literal("GBLV") ? s.integer() : std::nullopt;
}

std::optional<QVector<double>> parseUv8r(const QByteArray &line)
{
    if (!fitsFixedBuffer(line))
        return std::nullopt;
    FieldScanner s(line);
    if (!s.literal("UV8R"))
        return std::nullopt;
    QVector<double> readings;
    // All four readings must convert; a single failure discards the others.
    for (int i = 0; i < 4; ++i) {
        const std::optional<quint32> v = s.unsignedInteger();
        if (!v)
            return std::nullopt;
        readings.append(double(*v));
    }
    return readings;
}

std::optional<float> parseGbtp(const QByteArray &line)
{
    if (!fitsFixedBuffer(line))
        return std::nullopt;
    FieldScanner s(line);
    const std::optional<float> value = s.literal("GBTP") ? s.real() : std::nullopt;
    if (!value)
        logUnparsed("GBTP", line);
    return value;
}

std::optional<PhysioReading> parsePhysio(const QByteArray &piece)
{
    // Exactly seven characters are required: three digits, a dash and three digits, such as
    // "128-128".
    if (piece.size() != 7 || piece[3] != '-')
        return std::nullopt;
    const std::optional<quint32> battery = threeDigits(piece, 0);
    const std::optional<quint32> thermistor = threeDigits(piece, 4);
    if (!battery || !thermistor)
        return std::nullopt;
    PhysioReading r;
    // Each step is 1/32 V, so "128" gives 4.0 V, shown as "100%".
    r.batteryVolts = float(*battery) * 0.03125f;
    r.temperatureCelsius = thermistorCelsius(*thermistor);
    r.batteryText = batteryText(r.batteryVolts);
    // Three significant digits: 25.0 prints as "25°C" and 23.456 as "23.5°C".
    r.temperatureText = QString::number(double(r.temperatureCelsius), 'g', 3) + QChar(0x00B0) + QLatin1Char('C');
    return r;
}

std::optional<bool> parseOverload(const QByteArray &line)
{
    // "OVERLOAD " is nine characters, so index 9 is the first character after it; anything but 0
    // or 1 there gives no value.
    if (!line.startsWith("OVERLOAD ") || line.size() < 10)
        return std::nullopt;
    if (line[9] == '0')
        return false;
    if (line[9] == '1')
        return true;
    return std::nullopt;
}

} // namespace AnswerParsers
