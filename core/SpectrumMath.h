#pragma once

#include <QString>
#include <QVector>

// Math operations between spectra, as the chart's computed spectra use them.
// Each returns false, leaving the outputs empty, when the result cannot be
// shown (an operand without points, an unknown operator).
namespace SpectrumMath
{

// a <op> b on the union of both x ranges: n points (the longer operand's
// count) from the smaller minimum in steps of (max - min) / n, both operands
// resampled in single precision. op is "+", "-", "*" or "/"; "/" gives 0
// where b is 0.
bool combine(const QVector<double> &ax, const QVector<double> &ay, const QVector<double> &bx, const QVector<double> &by,
             const QString &op, QVector<double> *outX, QVector<double> *outY);

// First ("d/dx") or second ("d²/dx²") derivative by central differences on
// the operand resampled onto as many points from its minimum x. The end
// points, and points with a zero denominator, are 0.
bool derive(const QVector<double> &x, const QVector<double> &y, const QString &derivative, QVector<double> *outX,
            QVector<double> *outY);

QString firstDerivative();  // "d/dx"
QString secondDerivative(); // "d²/dx²"

} // namespace SpectrumMath
