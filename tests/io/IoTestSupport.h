#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

// n values first, first + step, ...
inline QVector<double> ramp(int n, double first, double step)
{
    QVector<double> values;
    for (int i = 0; i < n; ++i)
        values << first + step * i;
    return values;
}

// y = 2x + 1 at each x: a straight line, so a value interpolated anywhere
// inside its range is the line's own value there.
inline QVector<double> line(const QVector<double> &x)
{
    QVector<double> y;
    for (double v : x)
        y << 2 * v + 1;
    return y;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's content; false when that failed.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
