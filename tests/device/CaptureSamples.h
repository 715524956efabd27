#pragma once

#include <QByteArray>
#include <QVector>

// Capture samples as the board sends them, for tests of the capture road.
namespace CaptureSamples
{

// n samples, all different from one round to the next.
inline QVector<int> roundValues(int n, int round)
{
    QVector<int> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = 1000 + (i * 7 + round * 13) % 3000;
    return values;
}

// 16-bit samples, most significant byte first.
inline QByteArray bigEndianSamples(const QVector<int> &values)
{
    QByteArray block;
    block.reserve(2 * values.size());
    for (int v : values)
        block.append(char(v >> 8)).append(char(v & 0xFF));
    return block;
}

inline QVector<double> asDoubles(const QVector<int> &values)
{
    QVector<double> out;
    out.reserve(values.size());
    for (int v : values)
        out << v;
    return out;
}

} // namespace CaptureSamples
