#pragma once

#include <QVector>

// A spectrum passed by value: two arrays of doubles.
struct BaseSpectrum
{
    QVector<double> x;
    QVector<double> y;
};
