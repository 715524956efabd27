#pragma once

#include "ReadableFile.h"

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

// Past this size a settings file is refused unread (a few lines are usual).
constexpr qint64 maxFileBytes = 1024 * 1024;

// The whole file, or nothing when it cannot be opened or is larger than maxFileBytes.
inline std::optional<QByteArray> readFile(const QString &path)
{
    ReadableFile::Contents read = ReadableFile::readAll(path, maxFileBytes, QIODevice::ReadOnly | QIODevice::Text);
    if (read.refusal)
        return std::nullopt;
    return std::move(read.bytes);
}

} // namespace JsonSettings
