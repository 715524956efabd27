#include "DeviceCommandSet.h"

#include "ComPort.h"

#include <QDebug>
#include <QThread>

#include <charconv>

namespace DeviceCommandSet
{

namespace
{

const QByteArray lineEnd("\r\n");

// Board command buffers; a line must fit with its terminating 0.
constexpr int formattedBufferSize = 256; // SSOC, SSWC, SADV
constexpr int spccBufferSize = 512;

constexpr quint32 maxExposureMs = 24000;
constexpr int factoryPauseMs = 100;

QByteArray plain(const char *word)
{
    return QByteArray(word) + lineEnd;
}

QByteArray withDigit(const char *word, int n)
{
    QByteArray b(word);
    b.append(char(0x30 + n));
    return b + lineEnd;
}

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
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray scientific(double v, int precision)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    return QByteArray(buf, int(r.ptr - buf)).toUpper();
}

// The line, or nothing when it would overflow the board's buffer: a cut
// line would lose its end and its last values.
QByteArray fitting(const QByteArray &line, int bufferSize, const char *word)
{
    if (line.size() < bufferSize)
        return line;
    qDebug() << "[COM]" << word << "not sent:" << line.size() << "characters do not fit the board's buffer of"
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
    quint32 v = quint32(startRow) & 0xFFFF;
    if (v == 0x0A0D)
        v = 0x0A0E;
    return registerWrite(0, v);
}

QByteArray wtx3(const QByteArray &serial)
{
    QByteArray b("WTX3");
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
    s.append({QByteArray("WTX0HW_V1.3\r\n"), 2 * factoryPauseMs});
    s.append({QByteArray("WTX2PN0000\r\n"), factoryPauseMs});
    s.append({wtx3(serial), factoryPauseMs});
    s.append({QByteArray("SAVU\r\n"), factoryPauseMs});
    s.append({QByteArray("SAVC\r\n"), 0});
}

FactorySequence imxSequence(quint32 wva3, float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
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
    return withU16le("SINT", qMin(exposureMs, maxExposureMs));
}

// Gain code of the sensor's analogue gain register: 8..31 in steps of 1/8
// below 4, 80..95 in steps of 1/4 below 8, 96..103 in whole steps up to 15.
QByteArray encodeWVA7(float gain)
{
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
    b.append(char(code));
    b.append('\0');
    return b + lineEnd;
}

QByteArray encodeSGDB(int gainTimes1000)
{
    return withU16le("SGDB", quint32(gainTimes1000));
}

QByteArray encodeWLA(int point, quint32 pixel, quint32 wavelength)
{
    QByteArray b("WLA");
    b.append(char(0x30 + point));
    appendU16le(b, pixel);
    appendU16le(b, wavelength);
    return b + lineEnd;
}

QByteArray encodeSFFR(bool fullRange, int totalBits, int apparentBits)
{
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
    return sadvHead(3, typeCode, method, startNm, stopNm, pointCount) + ' ' + fixed(laserNm, 4) + lineEnd;
}

QByteArray encodeSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                      float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled)
{
    QByteArray b = "SSOC " + num(revNumber) + ' ' + num(lowerBound) + ' ' + num(upperBound);
    for (float v : {ratio, firstOrderCenter, secondOrderCenter, coefA, coefB, coefC})
        b += ' ' + fixed(v, 6);
    b += ' ' + num(enabled ? 1 : 0) + lineEnd;
    return fitting(b, formattedBufferSize, "SSOC");
}

QByteArray encodeSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
                      const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
                      bool enabled)
{
    if (nbBands > 0 && (cutoffs.size() < nbBands - 1 || redWeights.size() < nbBands || greenWeights.size() < nbBands ||
                        blueWeights.size() < nbBands)) {
        qDebug() << "[COM] SSWC not sent: fewer values than" << nbBands << "bands";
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
    b += " 1 " + num(coefficients.size()) + ' ';
    for (double k : coefficients)
        b += scientific(k, 6) + ' ';
    b += num(pixels.size()) + ' ';
    for (double p : pixels)
        b += fixed(p, 1) + ' ';
    for (double w : wavelengths)
        b += fixed(w, 1) + ' ';
    return fitting(b + lineEnd, spccBufferSize, temporary ? "SPTC" : "SPCC");
}

FactorySequence factoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    return imxSequence(0x0F00, gain, exposureMs, serial, startRow);
}

FactorySequence factoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    return imxSequence(0x0A80, gain, exposureMs, serial, startRow);
}

FactorySequence factoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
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

void sendGADE()
{
    ComPort::write(encodeGADE());
}
void sendGSOC()
{
    ComPort::write(encodeGSOC());
}
void sendGSWC()
{
    ComPort::write(encodeGSWC());
}
void sendLINA()
{
    ComPort::write(encodeLINA());
}
void sendIMAG()
{
    ComPort::write(encodeIMAG());
}
void sendGINF()
{
    ComPort::write(encodeGINF());
}
void sendRALL()
{
    ComPort::write(encodeRALL());
}
void sendSAVC()
{
    ComPort::write(encodeSAVC());
}
void sendTEST()
{
    ComPort::write(encodeTEST());
}
void sendGADV()
{
    ComPort::write(encodeGADV());
}
void sendGBLV()
{
    ComPort::write(encodeGBLV());
}
void sendGBTP()
{
    ComPort::write(encodeGBTP());
}
void sendGPCC()
{
    ComPort::write(encodeGPCC());
}
void sendUV8R()
{
    ComPort::write(encodeUV8R());
}
void sendRMMEM()
{
    ComPort::write(encodeRMMEM());
}
void sendWMMEM()
{
    ComPort::write(encodeWMMEM());
}
void sendJDFU()
{
    ComPort::write(encodeJDFU());
}
void sendCPI(int n)
{
    ComPort::write(encodeCPI(n));
}
void sendRIO(int n)
{
    ComPort::write(encodeRIO(n));
}
void sendSIO(int n)
{
    ComPort::write(encodeSIO(n));
}
void sendSCM(int n)
{
    ComPort::write(encodeSCM(n));
}
void sendFBM(int n)
{
    ComPort::write(encodeFBM(n));
}
void sendLBM(int n)
{
    ComPort::write(encodeLBM(n));
}
void sendSSM(int n)
{
    ComPort::write(encodeSSM(n));
}
void sendSWL(int n)
{
    ComPort::write(encodeSWL(n));
}
void sendRMIO(int n)
{
    ComPort::write(encodeRMIO(n));
}
void sendSMIO(int n)
{
    ComPort::write(encodeSMIO(n));
}
void sendR32(int slot)
{
    ComPort::write(encodeR32(slot));
}
void sendW32(int slot)
{
    ComPort::write(encodeW32(slot));
}
void sendSINT(quint32 exposureMs)
{
    ComPort::write(encodeSINT(exposureMs));
}
void sendWVA7(float gain)
{
    ComPort::write(encodeWVA7(gain));
}
void sendSGDB(int gainTimes1000)
{
    ComPort::write(encodeSGDB(gainTimes1000));
}
void sendWLA(int point, quint32 pixel, quint32 wavelength)
{
    ComPort::write(encodeWLA(point, pixel, wavelength));
}
void sendSFFR(bool fullRange, int totalBits, int apparentBits)
{
    ComPort::write(encodeSFFR(fullRange, totalBits, apparentBits));
}
void sendLIVE(bool on)
{
    ComPort::write(encodeLIVE(on));
}
void sendSBLV(int blackLevel)
{
    ComPort::write(encodeSBLV(blackLevel));
}
void sendSNBR(qint32 value)
{
    ComPort::write(encodeSNBR(value));
}
void sendSSTR(qint32 value)
{
    ComPort::write(encodeSSTR(value));
}
void sendDACV(int source, int dac)
{
    ComPort::write(encodeDACV(source, dac));
}
void sendUV8P(int source, int percent)
{
    ComPort::write(encodeUV8P(source, percent));
}
void sendPWMT(int source, int periodUs)
{
    ComPort::write(encodePWMT(source, periodUs));
}
void sendRMMEMB(quint32 address, quint32 byteCount)
{
    ComPort::write(encodeRMMEMB(address, byteCount));
}

void sendSADV1(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount)
{
    ComPort::write(encodeSADV1(typeCode, method, startNm, stopNm, pointCount));
}

void sendSADV2(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, quint32 laserNm)
{
    ComPort::write(encodeSADV2(typeCode, method, startNm, stopNm, pointCount, laserNm));
}

void sendSADV3(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, float laserNm)
{
    ComPort::write(encodeSADV3(typeCode, method, startNm, stopNm, pointCount, laserNm));
}

void sendRawPacket(const char *bytes, int count)
{
    ComPort::write(bytes, count);
}

bool sendSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
              float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled)
{
    const QByteArray b = encodeSSOC(revNumber, lowerBound, upperBound, ratio, firstOrderCenter, secondOrderCenter,
                                    coefA, coefB, coefC, enabled);
    ComPort::write(b);
    return !b.isEmpty();
}

bool sendSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
              const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
              bool enabled)
{
    const QByteArray b =
        encodeSSWC(structVersion, algorithm, nbBands, cutoffs, redWeights, greenWeights, blueWeights, enabled);
    ComPort::write(b);
    return !b.isEmpty();
}

bool sendSPCC(const QVector<double> &pixels, const QVector<double> &wavelengths, const QVector<double> &coefficients,
              bool temporary)
{
    const QByteArray b = encodeSPCC(pixels, wavelengths, coefficients, temporary);
    if (b.isEmpty())
        return false;
    ComPort::write(b);
    qDebug() << "sent SPCC line:" << b;
    return true;
}

void writeFactorySequence(const FactorySequence &sequence)
{
    for (const FactoryStep &step : sequence) {
        ComPort::write(step.bytes);
        if (step.pauseMs > 0)
            QThread::msleep(ulong(step.pauseMs));
    }
}

void writeFactoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    writeFactorySequence(factoryConfigIMX334(gain, exposureMs, serial, startRow));
}

void writeFactoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    writeFactorySequence(factoryConfigIMX464(gain, exposureMs, serial, startRow));
}

void writeFactoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow)
{
    writeFactorySequence(factoryConfigMT9M001(gain, exposureMs, serial, startRow));
}

} // namespace DeviceCommandSet
