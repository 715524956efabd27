#pragma once

#include "ReadableFile.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <optional>

// Helpers of the recalibration settings files: a key that is absent keeps the
// value it had, a present one that is not a number reads as 0.
namespace JsonSettings
{

inline void readDouble(const QJsonObject &o, const char *key, double &value)
{
    if (o.contains(QLatin1String(key)))
        value = o.value(QLatin1String(key)).toDouble();
}

// Only a JSON number counts; true, false or text read as 0.
inline void readInt(const QJsonObject &o, const char *key, int &value)
{
    if (o.contains(QLatin1String(key)))
        value = o.value(QLatin1String(key)).toInt();
}

// The whole file, or nothing when it cannot be opened.
inline std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (ReadableFile::open(file, QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return file.readAll();
}

} // namespace JsonSettings
