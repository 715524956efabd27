#pragma once

#include <QVector>

// Values that move every digit, the same in every run (a linear
// congruential sequence): series for files and benchmarks.
class SeriesNoise
{
public:
    // count values spread over [from, from + span).
    QVector<double> values(int count, double from, double span)
    {
        QVector<double> v(count);
        for (double &value : v) {
            state = state * 1664525u + 1013904223u;
            value = from + span * double(state >> 8) / double(1u << 24);
        }
        return v;
    }

private:
    quint32 state = 12345;
};
