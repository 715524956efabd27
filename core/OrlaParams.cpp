/*
 * Turns the board's numeric codes into display names and computes a full-scale sample value from
 * the line count and ADC depth.
 */
#include "OrlaParams.h"

#include <QDebug>

QString spectrometerVariantText(int spectrometerType)
{
    static const char *const names[] = {"VIS", "NIR", "OEM", "RAMAN", "VISNIR", "UVVIS", "SWIR", "COLOR"};
    // Any code outside the table's eight entries falls back to VIS.
    if (spectrometerType < 0 || spectrometerType >= int(std::size(names))) {
        qDebug() << "spectro code not recognized";
        return QStringLiteral("VIS");
    }
    return QString::fromLatin1(names[spectrometerType]);
}

QString sensorTypeText(int sensorType)
{
    switch (sensorType) {
    case SENSOR_IMX334: return QStringLiteral("IMX334");
    case SENSOR_IMX464: return QStringLiteral("IMX464");
    // Code 1 and every unlisted code both land here.
    default: return QStringLiteral("MT9M001");
    }
}

quint32 fullScaleFor(quint32 binnedLines, quint8 adcBitDepth)
{
    // The 64-bit shift handles depths up to 31, and 32 or more takes the 32-bit maximum. 100 lines
    // at 12 bits give 100 * 4095 = 409500, and products above 32 bits are clamped.
    const quint64 maxSample = adcBitDepth >= 32 ? 0xFFFFFFFFull : (quint64(1) << adcBitDepth) - 1;
    return quint32(qMin<quint64>(quint64(binnedLines) * maxSample, 0xFFFFFFFFull));
}
