/*
 * Reads the laser panel's settings and applies them to a default config through a table that pairs
 * key names with member pointers. It also scales slider percentages by the factor that was read.
 * read gets the bytes through ReadableFile, and any refusal keeps the defaults. parse takes the
 * Rs232Controller object and copies each listed key present in it.
 */
#include "LaserPanelConfig.h"

#include "ReadableFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

const QString section = QStringLiteral("Rs232Controller");

struct Entry {
    const char *key;
    double LaserPanelConfig::*member;
};

const Entry entries[] = {
    {"powerScaleFactor", &LaserPanelConfig::powerScaleFactor},
};

} // namespace

LaserPanelConfig LaserPanelConfig::read(const QString &path)
{
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxFileBytes, QIODevice::ReadOnly | QIODevice::Text);
    // Only refusals for which isOdd holds are logged, but every refusal returns the defaults.
    if (read.refusal.isOdd())
        qWarning().noquote() << "[LASER]" << path << "not read:" << read.refusal.why;
    if (read.refusal)
        return {};
    return parse(read.bytes);
}

LaserPanelConfig LaserPanelConfig::parse(const QByteArray &json)
{
    LaserPanelConfig config;
    const QJsonObject top = QJsonDocument::fromJson(json).object();
    if (!top.contains(section))
        qDebug() << "CRITICAL : missing Rs232Controller calibration file";
    const QJsonObject values = top.value(section).toObject();
    // A key absent from the object keeps its default value.
    for (const Entry &entry : entries) {
        const QString key = QLatin1String(entry.key);
        if (values.contains(key))
            config.*entry.member = values.value(key).toDouble();
    }
    return config;
}

int LaserPanelConfig::scaledPercent(int sliderPercent) const
{
    // Bounded before the conversion: a huge factor must not overflow an int.
    const double scaled = sliderPercent * powerScaleFactor;
    // Written as !(scaled > 0) so that a NaN factor also gives 0; slider 50 with factor 1.5 gives
    // 75, and slider 80 with it gives 100.
    if (!(scaled > 0))
        return 0;
    if (scaled >= 100)
        return 100;
    return int(scaled);
}
