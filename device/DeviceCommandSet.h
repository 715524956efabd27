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

// Every sendXXX and writeXXX returns true only when the whole command went
// out (for a sequence: every step).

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
// SSOC writes each float in the shortest exponent form that reads back as
// the same float (the board keeps floats and reads the exponent form).
QByteArray encodeSSOC(quint32 revNumber, int lowerBound, int upperBound, float ratio, float firstOrderCenter,
                      float secondOrderCenter, float coefA, float coefB, float coefC, bool enabled);
QByteArray encodeSSWC(quint32 structVersion, int algorithm, int nbBands, const QList<quint32> &cutoffs,
                      const QList<float> &redWeights, const QList<float> &greenWeights, const QList<float> &blueWeights,
                      bool enabled);
// "SPTC" when temporary, "SPCC" otherwise; coefficients lowest power first.
// Each point goes out with every digit of the float the board keeps of it.
QByteArray encodeSPCC(const QVector<double> &pixels, const QVector<double> &wavelengths,
                      const QVector<double> &coefficients, bool temporary);

// Factory camera set-up. serial: up to eight characters; a missing one, a 0
// and anything outside printable ASCII go out as a blank, so the WTX3 line
// always has its fixed 14 bytes and a single line end.
FactorySequence factoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
FactorySequence factoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
FactorySequence factoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);

bool sendGADE();
bool sendGSOC();
bool sendGSWC();
bool sendLINA();
bool sendIMAG();
bool sendGINF();
bool sendRALL();
bool sendSAVC();
bool sendTEST();
bool sendGADV();
bool sendGBLV();
bool sendGBTP();
bool sendGPCC();
bool sendUV8R();
bool sendRMMEM();
bool sendWMMEM();
bool sendJDFU();
bool sendCPI(int n);
bool sendRIO(int n);
bool sendSIO(int n);
bool sendSCM(int n);
bool sendFBM(int n);
bool sendLBM(int n);
bool sendSSM(int n);
bool sendSWL(int n);
bool sendRMIO(int n);
bool sendSMIO(int n);
bool sendR32(int slot);
bool sendW32(int slot);
bool sendSINT(quint32 exposureMs);
bool sendWVA7(float gain);
bool sendSGDB(int gainTimes1000);
bool sendWLA(int point, quint32 pixel, quint32 wavelength);
bool sendSFFR(bool fullRange, int totalBits, int apparentBits);
bool sendLIVE(bool on);
bool sendSBLV(int blackLevel);
bool sendSNBR(qint32 value);
bool sendSSTR(qint32 value);
bool sendDACV(int source, int dac);
bool sendUV8P(int source, int percent);
bool sendPWMT(int source, int periodUs);
bool sendRMMEMB(quint32 address, quint32 byteCount);
bool sendSADV1(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount);
bool sendSADV2(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, quint32 laserNm);
bool sendSADV3(quint32 typeCode, quint32 method, quint32 startNm, quint32 stopNm, quint32 pointCount, float laserNm);
// The caller's bytes, unchanged.
bool sendRawPacket(const char *bytes, int count);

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
bool writeFactorySequence(const FactorySequence &sequence);
bool writeFactoryConfigIMX334(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
bool writeFactoryConfigIMX464(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);
bool writeFactoryConfigMT9M001(float gain, quint32 exposureMs, const QByteArray &serial, int startRow);

} // namespace DeviceCommandSet
