#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// The board's commands. Each encodeXXX returns the exact bytes of one
// command and touches nothing: the device session writes them, each in its
// turn. Text commands end in CR LF, binary 16-bit fields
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

} // namespace DeviceCommandSet
