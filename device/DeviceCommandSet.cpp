/*
 * Builds the exact bytes of the board's commands without writing them anywhere. Small helpers in
 * the anonymous namespace produce each form: a bare word, a word plus one ASCII digit, 16-bit
 * little-endian fields, and space-separated numbers. The public encoders combine these forms.
 * Floats are printed through std::to_chars, so the text never depends on the process locale. The
 * long formatted lines pass through fitting(), which gives an empty array rather than a cut line.
 * Each factory sequence pairs every write with the pause after it and ends with the same identity
 * steps.
 */
#include "DeviceCommandSet.h"
#include "DeviceLogging.h"


#include <QDebug>

#include <charconv>
#include <cmath>

namespace DeviceCommandSet
{

namespace
{

// Appended to every line except JDFU's.
const QByteArray lineEnd("\r\n");

// Board command buffers; a line must fit with its terminating 0.
constexpr int formattedBufferSize = 256; // SSOC, SSWC, SADV
// fitting() wants the line strictly shorter than this, so an SPCC line may have at most 511
// characters, leaving room for the board's terminating 0.
constexpr int spccBufferSize = 512;

// encodeSINT holds the exposure to this before encoding it, which keeps it inside the 16-bit field
// (24000 is 0x5DC0).
constexpr quint32 maxExposureMs = 24000;
// Most factory writes wait this long; the hardware version write waits twice as long (200 ms), and
// the final SAVC does not wait.
constexpr int factoryPauseMs = 100;

QByteArray plain(const char *word)
{
    return QByteArray(word) + lineEnd;
}

QByteArray withDigit(const char *word, int n)
{
    // The digit is 0x30 + n, so 3 gives '3', but 12 gives 0x3C ('<'), since nothing keeps n below
    // 10.
    QByteArray b(word);
    b.append(char(0x30 + n));
    return b + lineEnd;
}

// Only the low 16 bits go out, low byte first: 1200 (0x04B0) becomes 0xB0 then 0x04, and bits
// above 16 are dropped.
void appendU16le(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

QByteArray withU16le(const char *word, quint32 v)
{
    QByteArray b(word);
    appendU16le(b, v);
    return b + lineEnd;
}

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

// printf("%.<precision>f" / "%.<precision>E") without the process locale:
// std::to_chars rounds exactly like printf (ties to even), which
// QByteArray::number does not.
QByteArray fixed(double v, int precision)
{
    // 400 characters hold the up to 309 integer digits of the largest double plus the few decimals
    // the callers ask for.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return QByteArray(buf, int(r.ptr - buf));
}

// The parameter pack lets scientific() pass a precision and exactFloat() pass none, which gives
// the shortest round-trip form; toUpper turns "1.500000e-03" into "1.500000E-03".
template <typename Value, typename... Format> QByteArray upperScientific(Value v, Format... precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision...);
    return QByteArray(buf, int(r.ptr - buf)).toUpper();
}

// The shortest fixed-point text that reads back as the same float, with at
// least one decimal: the board keeps a float, so every digit it can hold
// reaches it ("100.0", "512.25").
QByteArray exactFixedFloat(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // Shortest fixed form: 512.25f prints "512.25" and 100.0f prints "100", which the next step
    // makes "100.0".
    QByteArray text(buf, int(r.ptr - buf));
    // "inf" and "nan" are left as they are, without ".0".
    if (std::isfinite(v) && !text.contains('.'))
        text += ".0";
    return text;
}

QByteArray scientific(double v, int precision)
{
    return upperScientific(v, precision);
}

// The shortest "%E"-style text that reads back as the same float: the board
// keeps a float, so every digit it can hold reaches it, and no more.
QByteArray exactFloat(float v)
{
    return upperScientific(v);
}

// The line, or nothing when it would overflow the board's buffer: a cut
// line would lose its end and its last values.
QByteArray fitting(const QByteArray &line, int bufferSize, const char *word)
{
    // The comparison is strict, so a line exactly bufferSize long (256 for SSOC and SSWC) is
    // refused, because the board's terminating 0 would not fit.
    if (line.size() < bufferSize)
        return line;
    qCDebug(lcDevice) << "[COM]" << word << "not sent:" << line.size() << "characters do not fit the board's buffer of"
             << bufferSize;
    return {};
}

QByteArray registerWrite(int reg, quint32 value)
{
    QByteArray b("WVA");
    b.append(char(0x30 + reg));
    appendU16le(b, value);
    return b + lineEnd;
}

// WVA0 must never carry CR LF in its value: the board would cut the line.
QByteArray startRowWrite(int startRow)
{
    // The low byte goes out first, so 0x0A0D would be the bytes 0x0D 0x0A, a CR LF inside the
    // field; start row 2573 is therefore sent as 2574.
    quint32 v = quint32(startRow) & 0xFFFF;
    if (v == 0x0A0D)
        v = 0x0A0E;
    return registerWrite(0, v);
}

QByteArray wtx3(const QByteArray &serial)
{
    QByteArray b("WTX3");
    // Always exactly eight bytes: short serials are padded and longer ones cut, so the line is
    // "WTX3" + 8 + CR LF = 14 bytes.
    for (int i = 0; i < 8; ++i) {
        const char c = i < serial.size() ? serial.at(i) : 0;
        b.append(c >= 0x20 && c <= 0x7E ? c : ' ');
    }
    return b + lineEnd;
}

// Common tail of every factory sequence: hardware version, part number,
// serial number, save.
void appendIdentitySteps(FactorySequence &s, const QByteArray &serial)
{
    // The hardware and part number texts are fixed literals, identical for every sensor type.
    s.append({QByteArray("WTX0HW_V1.3\r\n"), 2 * factoryPauseMs});
    s.append({QByteArray("WTX2PN0000\r\n"), factoryPauseMs});
    s.append({wtx3(serial), factoryPauseMs});
    s.append({QByteArray("SAVU\r\n"), factoryPauseMs});
    s.append({QByteArray("SAVC\r\n"), 0});
}

FactorySequence imxSequence(quint32 wva3, float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    // Start row, registers 1 to 3, exposure (SINT) and gain code (WVA7), each followed by the
    // standard pause; only wva3 differs between the IMX sensors.
    FactorySequence s{
        {startRowWrite(startRow), factoryPauseMs},  {registerWrite(1, 0x0030), factoryPauseMs},
        {registerWrite(2, 0x0014), factoryPauseMs}, {registerWrite(3, wva3), factoryPauseMs},
        {encodeSINT(exposureMs), factoryPauseMs},   {encodeWVA7(gain), factoryPauseMs},
    };
    appendIdentitySteps(s, serial);
    return s;
}

QByteArray sadvHead(int form, quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount)
{
    // Gives "SADV form type method start stop points" without a line end; forms 2 and 3 append the
    // laser wavelength first.
    return "SADV " + num(form) + ' ' + num(typeCode) + ' ' + num(method) + ' ' + num(startNm) + ' ' + num(stopNm) +
           ' ' + num(pointCount);
}

} // namespace

QByteArray encodeGADE()
{
    return plain("GADE");
}
QByteArray encodeGSOC()
{
    return plain("GSOC");
}
QByteArray encodeGSWC()
{
    return plain("GSWC");
}
QByteArray encodeLINA()
{
    return plain("LINA");
}
QByteArray encodeIMAG()
{
    return plain("IMAG");
}
QByteArray encodeGINF()
{
    return plain("GINF");
}
QByteArray encodeRALL()
{
    return plain("RALL");
}
QByteArray encodeSAVC()
{
    return plain("SAVC");
}
QByteArray encodeTEST()
{
    return plain("TEST");
}
QByteArray encodeGADV()
{
    return plain("GADV");
}
QByteArray encodeGBLV()
{
    return plain("GBLV");
}
QByteArray encodeGBTP()
{
    return plain("GBTP");
}
QByteArray encodeGPCC()
{
    return plain("GPCC");
}
QByteArray encodeUV8R()
{
    return plain("UV8R");
}
QByteArray encodeRMMEM()
{
    return plain("RMMEM");
}
QByteArray encodeWMMEM()
{
    return plain("WMMEM");
}
QByteArray encodeJDFU()
{
    return QByteArray("JDFU");
}

QByteArray encodeCPI(int n)
{
    return withDigit("CPI", n);
}
QByteArray encodeRIO(int n)
{
    return withDigit("RIO", n);
}
QByteArray encodeSIO(int n)
{
    return withDigit("SIO", n);
}
QByteArray encodeSCM(int n)
{
    return withDigit("SCM", n);
}
QByteArray encodeFBM(int n)
{
    return withDigit("FBM", n);
}
QByteArray encodeLBM(int n)
{
    return withDigit("LBM", n);
}
QByteArray encodeSSM(int n)
{
    return withDigit("SSM", n);
}
QByteArray encodeSWL(int n)
{
    return withDigit("SWL", n);
}
QByteArray encodeRMIO(int n)
{
    return withDigit("RMIO", n);
}
QByteArray encodeSMIO(int n)
{
    return withDigit("SMIO", n);
}
QByteArray encodeR32(int slot)
{
    return withDigit("R32", slot <= 0 ? 1 : slot);
}
QByteArray encodeW32(int slot)
{
    return withDigit("W32", slot <= 0 ? 1 : slot);
}

QByteArray encodeSINT(quint32 exposureMs)
{
    // 30000 ms is held to 24000 and goes out as 0xC0 0x5D.
    return withU16le("SINT", qMin(exposureMs, maxExposureMs));
}

// Gain code of the sensor's analogue gain register: 8..31 in steps of 1/8
// below 4, 80..95 in steps of 1/4 below 8, 96..103 in whole steps up to 15.
QByteArray encodeWVA7(float gain)
{
    // Gains below 1, and NaN, keep code 8. int() truncates: 2.5 gives 20 and 2.55 also gives 20,
    // 5.0 gives 84 (5·4+64), 10 gives 98, and 20 is held to 15, giving 103.
    int code = 8;
    if (gain >= 1.0f) {
        const float g = qMin(gain, 15.0f);
        if (g < 4.0f)
            code = int(g * 8.0f);
        else if (g < 8.0f)
            code = int(g * 4.0f + 64.0f);
        else
            code = int(g - 8.0f + 96.0f);
    }
    QByteArray b("WVA7");
    // The code always fits one byte; with the 0 after it, it forms a little-endian 16-bit field
    // whose high byte is 0.
    b.append(char(code));
    b.append('\0');
    return b + lineEnd;
}

QByteArray encodeSGDB(int gainTimes1000)
{
    // The value goes out as a 16-bit little-endian field; 2500 (a gain of 2.5) gives 0xC4 0x09.
    return withU16le("SGDB", quint32(gainTimes1000));
}

QByteArray encodeWLA(int point, quint32 pixel, quint32 wavelength)
{
    QByteArray b("WLA");
    // One digit for the calibration point, then pixel and wavelength as 16-bit little-endian
    // fields each.
    b.append(char(0x30 + point));
    appendU16le(b, pixel);
    appendU16le(b, wavelength);
    return b + lineEnd;
}

QByteArray encodeSFFR(bool fullRange, int totalBits, int apparentBits)
{
    // For example, "SFFR 1 16 12\r\n" for full range with 16 total and 12 apparent bits.
    return "SFFR " + num(fullRange ? 1 : 0) + ' ' + num(totalBits) + ' ' + num(apparentBits) + lineEnd;
}

QByteArray encodeLIVE(bool on)
{
    return on ? plain("LIVE 1") : plain("LIVE 0");
}
QByteArray encodeSBLV(int blackLevel)
{
    return "SBLV " + num(blackLevel) + lineEnd;
}
QByteArray encodeSNBR(qint32 value)
{
    return "SNBR " + num(value) + lineEnd;
}
QByteArray encodeSSTR(qint32 value)
{
    return "SSTR " + num(value) + lineEnd;
}

QByteArray encodeDACV(int source, int dac)
{
    return "DACV " + num(qMax(source, 0)) + ' ' + num(qMax(dac, 0)) + lineEnd;
}

QByteArray encodeUV8P(int source, int percent)
{
    return "UV8P " + num(qMax(source, 0)) + ' ' + num(qBound(0, percent, 100)) + lineEnd;
}

QByteArray encodePWMT(int source, int periodUs)
{
    return "PWMT " + num(qMax(source, 0)) + ' ' + num(qMax(periodUs, 1)) + lineEnd;
}

QByteArray encodeRMMEMB(quint32 address, quint32 byteCount)
{
    return "RMMEMB " + num(address) + ' ' + num(byteCount) + lineEnd;
}

QByteArray encodeSADV1(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount)
{
    return sadvHead(1, typeCode, method, startNm, stopNm, pointCount) + lineEnd;
}

QByteArray encodeSADV2(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount,
                       quint32 laserNm)
{
    return sadvHead(2, typeCode, method, startNm, stopNm, pointCount) + ' ' + num(laserNm) + lineEnd;
}

QByteArray encodeSADV3(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount,
                       float laserNm)
{
    // Four decimals rounded like printf: 785.0f gives "785.0000".
    return sadvHead(3, typeCode, method, startNm, stopNm, pointCount) + ' ' + fixed(laserNm, 4) + lineEnd;
}

QByteArray encodeSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                      float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled)
{
    QByteArray b = "SSOC " + num(revNumber) + ' ' + num(lowerBound) + ' ' + num(upperBound);
    // Each float goes out in its shortest exponent form, so 0.5f gives "5E-01" and 1234.5f gives
    // "1.2345E+03".
    for (float v : {ratio, firstOrderCenter, secondOrderCenter, coefA, coefB, coefC})
        b += ' ' + exactFloat(v);
    b += ' ' + num(enabled ? 1 : 0) + lineEnd;
    return fitting(b, formattedBufferSize, "SSOC");
}

QByteArray encodeSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
                      const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
                      bool enabled)
{
    // nbBands bands need nbBands - 1 cutoffs and nbBands weights for each colour; with nbBands 0
    // or less the check is skipped and the loops below write nothing.
    if (nbBands > 0 && (cutoffs.size() < nbBands - 1 || redWeights.size() < nbBands || greenWeights.size() < nbBands ||
                        blueWeights.size() < nbBands)) {
        qCDebug(lcDevice) << "[COM] SSWC not sent: fewer values than" << nbBands << "bands";
        return {};
    }
    QByteArray b = "SSWC " + num(structVersion) + ' ' + num(algorithm) + ' ' + num(nbBands);
    for (int i = 0; i < nbBands - 1; ++i)
        b += ' ' + num(qint32(cutoffs.at(i))); // "%d" on the wire
    for (const QList<float> *weights : {&redWeights, &greenWeights, &blueWeights})
        for (int i = 0; i < nbBands; ++i)
            b += ' ' + fixed(weights->at(i), 6);
    b += ' ' + num(enabled ? 1 : 0) + lineEnd;
    return fitting(b, formattedBufferSize, "SSWC");
}

QByteArray encodeSPCC(const QVector<double> &pixels, const QVector<double> &wavelengths,
                      const QVector<double> &coefficients, bool temporary)
{
    QByteArray b(temporary ? "SPTC" : "SPCC");
    // The "1" always comes first; coefficients go out with six digits after the point in E form:
    // 0.0015 gives "1.500000E-03".
    b += " 1 " + num(coefficients.size()) + ' ';
    for (double k : coefficients)
        b += scientific(k, 6) + ' ';
    // Only the pixel count is written; all pixels follow, then all wavelengths. Each value, like
    // each count, is followed by a space, so the line ends in " \r\n".
    b += num(pixels.size()) + ' ';
    for (double p : pixels)
        b += exactFixedFloat(float(p)) + ' ';
    for (double w : wavelengths)
        b += exactFixedFloat(float(w)) + ' ';
    return fitting(b + lineEnd, spccBufferSize, temporary ? "SPTC" : "SPCC");
}

FactorySequence factoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    // The IMX334 and IMX464 sequences differ only in register 3 (0x0F00 against 0x0A80).
    return imxSequence(0x0F00, gain, exposureMs, serial, startRow);
}

FactorySequence factoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    return imxSequence(0x0A80, gain, exposureMs, serial, startRow);
}

FactorySequence factoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    // Registers 1 to 5, then exposure and gain, then registers 8 and 9, all with the standard
    // pause, before the identity steps.
    FactorySequence s{
        {startRowWrite(startRow), factoryPauseMs},  {registerWrite(1, 0x0020), factoryPauseMs},
        {registerWrite(2, 0x0063), factoryPauseMs}, {registerWrite(3, 0x04FF), factoryPauseMs},
        {registerWrite(4, 0x0009), factoryPauseMs}, {registerWrite(5, 0x401F), factoryPauseMs},
        {encodeSINT(exposureMs), factoryPauseMs},   {encodeWVA7(gain), factoryPauseMs},
        {registerWrite(8, 0x0904), factoryPauseMs}, {registerWrite(9, 0x049A), factoryPauseMs},
    };
    appendIdentitySteps(s, serial);
    return s;
}

} // namespace DeviceCommandSet
