#include "MultiExposureZones.h"

#include "SaturatingCast.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cmath>

namespace MultiExposureZones
{

namespace
{

enum CameraEntry { Mt9m001 = 0, Imx334 = 1, Imx464 = 2 };

QString zoneKey(int z)
{
    return QStringLiteral("multiExpoZone_%1").arg(z);
}

QString settingKey(int s)
{
    return QStringLiteral("multiExpoZoneSetting_%1").arg(s);
}

// Shortest of fixed or exponent notation, six significant digits.
QString shortNumber(float value)
{
    return QString::number(double(value), 'g', 6);
}

double cellNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QStringList cameraEntryNames()
{
    QStringList names{QStringLiteral("MT9M001"), QStringLiteral("IMX334"), QStringLiteral("IMX464")};
    while (names.size() < cameraEntryCount)
        names.append(QStringLiteral("None"));
    return names;
}

int cameraEntryForSensor(int sensorType)
{
    switch (sensorType) {
    case 2:
        return Imx334;
    case 3:
        return Imx464;
    default:
        return Mt9m001;
    }
}

const char *gainHeader(int cameraEntry)
{
    switch (cameraEntry) {
    case Mt9m001:
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (lin)");
    case Imx334:
    case Imx464:
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (dB)");
    default:
        return QT_TRANSLATE_NOOP("ModSmartSource", "Gain (mdB)");
    }
}

QString gainText(int cameraEntry, int gainmdB)
{
    switch (cameraEntry) {
    case Mt9m001:
        return shortNumber(std::pow(10.0f, 0.001f * float(gainmdB)));
    case Imx334:
    case Imx464:
        return shortNumber(float(gainmdB) / 1000.0f);
    default:
        return QString::number(gainmdB);
    }
}

int storedGain(int cameraEntry, double cellValue)
{
    switch (cameraEntry) {
    // The nearest stored unit: 1.005 dB is 1005 mdB although 1.005 * 1000
    // falls just below it in binary.
    case Mt9m001:
        if (!(cellValue > 0.0))
            return 0;
        return saturatingCast<int>(std::round(1000.0 * std::log10(cellValue)));
    case Imx334:
    case Imx464:
        return saturatingCast<int>(std::round(cellValue * 1000.0));
    default:
        return saturatingCast<int>(std::round(cellValue));
    }
}

ZoneTable zoneTableOf(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &previous)
{
    ZoneTable table;
    table.rows = previous;
    table.rows.resize(rowCount);

    QVector<QPair<int, int>> settings(settingCount);
    for (int s = 0; s < settingCount; ++s) {
        const QJsonObject setting = block.value(settingKey(s)).toObject();
        settings[s] = {setting.value(QLatin1String("gainmdB")).toInt(),
                       setting.value(QLatin1String("expoTimeUs")).toInt()};
    }

    // The document's own count, not the clamped one of the spin box.
    const int zones = block.value(QLatin1String("multiExpoNbZones")).toInt();
    for (int r = 0; r < rowCount; ++r) {
        ZoneRow &row = table.rows[r];
        if (r < zones) {
            const QJsonObject zone = block.value(zoneKey(r)).toObject();
            const int id = zone.value(QLatin1String("zoneId")).toInt();
            if (id >= 0 && id < settingCount) {
                row.gain = gainText(cameraEntry, settings[id].first);
                row.exposure = QString::number(settings[id].second);
            }
            row.start =
                r == 0 ? QStringLiteral("0") : QString::number(zone.value(QLatin1String("lowerBoundaryNm")).toInt());
        } else {
            row.gain.clear();
            row.exposure.clear();
            row.start = r == 0 ? QStringLiteral("0") : QString();
        }
    }
    return table;
}

QJsonObject blockWithZoneRows(QJsonObject block, const QVector<ZoneRow> &rows, int cameraEntry)
{
    // Exact comparison: the same texts give the same setting.
    QList<QPair<double, double>> pairs;
    for (int r = 0; r < rowCount; ++r) {
        const ZoneRow row = r < rows.size() ? rows.at(r) : ZoneRow();
        // The memory keeps whole microseconds: a fraction rounds rather than
        // leaving the decoder to store the setting as 0.
        const double exposure = saturatingCast<int>(std::round(cellNumber(row.exposure)));
        const QPair<double, double> pair{cellNumber(row.gain) * 1000.0, exposure};
        int id = pairs.indexOf(pair);
        if (id < 0) {
            id = pairs.size();
            pairs.append(pair);
        }
        bool ok = false;
        int start = row.start.toInt(&ok);
        if (!ok)
            start = 0;
        QJsonObject zone;
        zone.insert(QStringLiteral("lowerBoundaryNm"), start);
        zone.insert(QStringLiteral("zoneId"), id);
        block.insert(zoneKey(r), zone);
    }
    // The slots no zone uses keep what they held.
    for (int s = 0; s < settingCount && s < pairs.size(); ++s) {
        const QPair<double, double> pair = pairs.at(s);
        // Converted from the cell's own value, not the product above, which
        // only tells settings apart.
        const int gain = storedGain(cameraEntry, pair.first / 1000.0);
        QJsonObject setting;
        setting.insert(QStringLiteral("gainmdB"), gain);
        setting.insert(QStringLiteral("expoTimeUs"), int(pair.second));
        block.insert(settingKey(s), setting);
    }
    return block;
}

QVector<ZoneRow> rowsAsStored(const QJsonObject &block, int cameraEntry, const QVector<ZoneRow> &rows)
{
    QVector<ZoneRow> shown = rows;
    for (int r = 0; r < shown.size() && r < rowCount; ++r) {
        ZoneRow &row = shown[r];
        const QJsonObject zone = block.value(zoneKey(r)).toObject();
        const QJsonObject setting = block.value(settingKey(zone.value(QLatin1String("zoneId")).toInt())).toObject();
        if (!row.gain.isEmpty())
            row.gain = gainText(cameraEntry, setting.value(QLatin1String("gainmdB")).toInt());
        if (!row.exposure.isEmpty())
            row.exposure = QString::number(setting.value(QLatin1String("expoTimeUs")).toInt());
        if (!row.start.isEmpty())
            row.start = QString::number(zone.value(QLatin1String("lowerBoundaryNm")).toInt());
    }
    return shown;
}

} // namespace MultiExposureZones
