#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// The board's commands. Each encodeXXX returns the exact bytes of one
// command and touches nothing; each sendXXX writes them to ComPort. Nothing
// here waits for an answer. Text commands end in CR LF, binary 16-bit fields
// are little-endian, numbers are printed as printf in the C locale would.
namespace DeviceCommandSet
{

// One write of a factory sequence and the pause that follows it.
struct FactoryStep {
    QByteArray bytes;
    int pauseMs = 0;
};
using FactorySequence = QVector<FactoryStep>;

// Plain requests, "WORD\r\n".
QByteArray encodeGADE();
QByteArray encodeGSOC();
QByteArray encodeGSWC();
QByteArray encodeLINA();
QByteArray encodeIMAG();
QByteArray encodeGINF();
QByteArray encodeRALL();
QByteArray encodeSAVC();
QByteArray encodeTEST();
QByteArray encodeGADV();
QByteArray encodeGBLV();
QByteArray encodeGBTP();
QByteArray encodeGPCC();
QByteArray encodeUV8R();
QByteArray encodeRMMEM();
QByteArray encodeWMMEM();
// "JDFU" without a line end.
QByteArray encodeJDFU();

// "WORD" + the byte '0' + n (low 8 bits, no range check) + CR LF.
QByteArray encodeCPI(int n); // 0 no source, k + 1 for source k
QByteArray encodeRIO(int n);
QByteArray encodeSIO(int n);
QByteArray encodeSCM(int n);
QByteArray encodeFBM(int n);
QByteArray encodeLBM(int n);
QByteArray encodeSSM(int n);
QByteArray encodeSWL(int n);
QByteArray encodeRMIO(int n);
QByteArray encodeSMIO(int n);
QByteArray encodeR32(int slot); // slot 0 or less goes out as 1
QByteArray encodeW32(int slot); // slot 0 or less goes out as 1

// Binary fields.
QByteArray encodeSINT(quint32 exposureMs); // held to 24000
QByteArray encodeWVA7(float gain);         // gain code, see the .cpp
QByteArray encodeSGDB(int gainTimes1000);
QByteArray encodeWLA(int point, quint32 pixel, quint32 wavelength);

// Formatted text.
QByteArray encodeSFFR(bool fullRange, int totalBits, int apparentBits);
QByteArray encodeLIVE(bool on);
QByteArray encodeSBLV(int blackLevel);
QByteArray encodeSNBR(qint32 value);
QByteArray encodeSSTR(qint32 value);
QByteArray encodeDACV(int source, int dac);      // negatives go out as 0
QByteArray encodeUV8P(int source, int percent);  // source >= 0, percent held to 0..100
QByteArray encodePWMT(int source, int periodUs); // source >= 0, period >= 1
QByteArray encodeRMMEMB(quint32 address, quint32 byteCount);
QByteArray encodeSADV1(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount);
QByteArray encodeSADV2(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount,
                       quint32 laserNm);
QByteArray encodeSADV3(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount,
                       float laserNm);

// The encoders below return an empty array (and log why) when the line would
// not fit the board's command buffer (255 characters for SSOC and SSWC, 511
// for SPCC), or when SSWC's lists are shorter than its band count.
QByteArray encodeSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                      float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled);
QByteArray encodeSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
                      const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
                      bool enabled);
// "SPTC" when temporary, "SPCC" otherwise; coefficients lowest power first.
QByteArray encodeSPCC(const QVector<double> &pixels, const QVector<double> &wavelengths,
                      const QVector<double> &coefficients, bool temporary);

// Factory camera set-up. serial: up to eight characters; a missing one, a 0
// and anything outside printable ASCII go out as a blank, so the WTX3 line
// always has its fixed 14 bytes and a single line end.
FactorySequence factoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
FactorySequence factoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
FactorySequence factoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);

void sendGADE();
void sendGSOC();
void sendGSWC();
void sendLINA();
void sendIMAG();
void sendGINF();
void sendRALL();
void sendSAVC();
void sendTEST();
void sendGADV();
void sendGBLV();
void sendGBTP();
void sendGPCC();
void sendUV8R();
void sendRMMEM();
void sendWMMEM();
void sendJDFU();
void sendCPI(int n);
void sendRIO(int n);
void sendSIO(int n);
void sendSCM(int n);
void sendFBM(int n);
void sendLBM(int n);
void sendSSM(int n);
void sendSWL(int n);
void sendRMIO(int n);
void sendSMIO(int n);
void sendR32(int slot);
void sendW32(int slot);
void sendSINT(quint32 exposureMs);
void sendWVA7(float gain);
void sendSGDB(int gainTimes1000);
void sendWLA(int point, quint32 pixel, quint32 wavelength);
void sendSFFR(bool fullRange, int totalBits, int apparentBits);
void sendLIVE(bool on);
void sendSBLV(int blackLevel);
void sendSNBR(qint32 value);
void sendSSTR(qint32 value);
void sendDACV(int source, int dac);
void sendUV8P(int source, int percent);
void sendPWMT(int source, int periodUs);
void sendRMMEMB(quint32 address, quint32 byteCount);
void sendSADV1(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount);
void sendSADV2(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, quint32 laserNm);
void sendSADV3(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, float laserNm);
// The caller's bytes, unchanged.
void sendRawPacket(const char *bytes, int count);

// These three return false when nothing was sent (see their encoders).
bool sendSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
              float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled);
bool sendSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
              const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
              bool enabled);
bool sendSPCC(const QVector<double> &pixels, const QVector<double> &wavelengths, const QVector<double> &coefficients,
              bool temporary);

// Writes each step, then sleeps its pause; blocks the calling thread for the
// whole sequence (about 1.5 s for the MT9M001).
void writeFactorySequence(const FactorySequence &sequence);
void writeFactoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
void writeFactoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
void writeFactoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);

} // namespace DeviceCommandSet
