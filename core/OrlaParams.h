#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Selective-wavelength correction stored in the board (GSWC answer).
struct SelectiveWavelengthParams
{
    bool isEnabled = false;
    int isValid = 0;     // 1 after a revision-1 answer; 0 and 255 mean "nothing received"
    int nbBands = 0;
    int algorithm = 0;   // 0: none
    QList<quint32> cutoffs;
    QList<float> redWeights;
    QList<float> greenWeights;
    QList<float> blueWeights;
};

// Second-order correction stored in the board (GSOC answer).
struct SecondOrderParams
{
    bool isEnabled = false;
    int revNumber = 0;
    int isReceived = 0;  // 1 once any answer arrived; 0 and 255 mean "nothing received"
    int lowerBound = 0;
    int upperBound = 0;
    float ratio = 0.0f;
    float firstOrderCenter = 0.0f;
    float secondOrderCenter = 0.0f;
    QList<float> coefficients;
};

struct CalibrationPoint
{
    quint32 pixel = 0;
    quint32 wavelength = 0;
};

// Parameters of the connected board. A plain value: copied whole through
// devParamsChanged/onDevParamsChanged, never shared by reference.
struct OrlaParams
{
    CalibrationPoint calibrationPoints[4];
    int spectrometerType = 0;
    int calibrationMethod = 0;   // 0 four-wavelength method, 1 polynomial
    quint32 startWavelength = 0;
    quint32 stopWavelength = 0;
    quint32 pointCount = 0;
    quint32 imageWidth = 1280;
    quint32 binnedLines = 100;
    quint32 sensorLines = 1000;
    quint32 lineStep = 0;
    float integrationTime = 0.0f;
    float gain = 0.0f;
    quint32 fullScale = 1024;
    quint32 blockingTimeout = 20000;
    QString sourceName;
    QString serialNumber;
    QString variantName;
    int firmwareVersion = 0;
    int sensorType = 0;          // 1 MT9M001, 2 IMX334, 3 IMX464
    float laserWavelength = 0.0f;
    int moduleType = 0;
    quint8 adcBitDepth = 12;
    quint8 sampleBitDepth = 12;
    quint8 apparentBitDepth = 12;
    bool fullRange = false;      // 32-bit little-endian samples instead of 16-bit big-endian
    SelectiveWavelengthParams selectiveWavelength;
    SecondOrderParams secondOrder;
    bool deviceDark = false;
};

enum SpectrometerType : int {
    SPECTRO_VIS = 0,
    SPECTRO_NIR = 1,
    SPECTRO_OEM = 2,
    SPECTRO_RAMAN = 3,
    SPECTRO_VISNIR = 4,
    SPECTRO_UVVIS = 5,
    SPECTRO_SWIR = 6,
    SPECTRO_COLOR = 7,
};

enum SensorType : int {
    SENSOR_MT9M001 = 1,
    SENSOR_IMX334 = 2,
    SENSOR_IMX464 = 3,
};

// "VIS" for an unknown code (logged "spectro code not recognized").
QString spectrometerVariantText(int spectrometerType);
// "MT9M001" for an unknown code.
QString sensorTypeText(int sensorType);
// fullScale as the board derives it: binnedLines x (2^adcBitDepth - 1).
quint32 fullScaleFor(quint32 binnedLines, quint8 adcBitDepth);
