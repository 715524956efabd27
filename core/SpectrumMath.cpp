/*
 * Computes math spectra by resampling the operands onto an evenly spaced grid with resampleToGrid.
 * It then combines two operands point by point or takes central differences of one. Both
 * operations clear their outputs first, so a false return leaves them empty.
 */
#include "SpectrumMath.h"

#include "NumericHelpers.h"

#include <algorithm>

namespace SpectrumMath
{

namespace
{

double ratioOrZero(double numerator, double denominator)
{
    // Guards every division in this file, so a zero step or a zero divisor gives 0 instead of
    // infinity or NaN.
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

} // namespace

QString firstDerivative()
{
    return QStringLiteral("d/dx");
}

QString secondDerivative()
{
    return QStringLiteral("d²/dx²");
}

bool combine(const QVector<double> &ax, const QVector<double> &ay, const QVector<double> &bx, const QVector<double> &by,
             const QString &op, QVector<double> *outX, QVector<double> *outY)
{
    outX->clear();
    outY->clear();
    // The empty global reference is a common operand: no min or max to take.
    if (ax.isEmpty() || bx.isEmpty())
        return false;
    // Only a single character is accepted, so "++" and "" are rejected; on a one-character string,
    // contains then acts as a set membership test.
    if (op.size() != 1 || !QStringLiteral("+-*/").contains(op))
        return false;
    const char16_t symbol = op.at(0).unicode();

    // Example: operands of 100 and 250 points give a 250-point result.
    const int n = std::max(ax.size(), bx.size());
    const auto [aMin, aMax] = std::minmax_element(ax.cbegin(), ax.cend());
    const auto [bMin, bMax] = std::minmax_element(bx.cbegin(), bx.cend());
    // The bounds are narrowed to float because resampleToGrid takes float limits.
    const float lo = float(std::min(*aMin, *bMin));
    const float hi = float(std::max(*aMax, *bMax));

    QVector<double> a;
    QVector<double> b;
    QVector<double> gridB;
    resampleToGrid(ax, ay, outX, &a, lo, hi, n);
    // gridB only receives b's grid, which matches outX because both calls use the same lo, hi and
    // n; it is then discarded.
    resampleToGrid(bx, by, &gridB, &b, lo, hi, n);

    outY->resize(n);
    for (int i = 0; i < n; ++i) {
        switch (symbol) {
        case '+':
            (*outY)[i] = a[i] + b[i];
            break;
        case '-':
            (*outY)[i] = a[i] - b[i];
            break;
        case '*':
            (*outY)[i] = a[i] * b[i];
            break;
        // Only '/' reaches this case, because op was checked above.
        default:
            (*outY)[i] = ratioOrZero(a[i], b[i]);
            break;
        }
    }
    return true;
}

bool derive(const QVector<double> &x, const QVector<double> &y, const QString &derivative, QVector<double> *outX,
            QVector<double> *outY)
{
    outX->clear();
    outY->clear();
    const bool first = derivative == firstDerivative();
    if (x.isEmpty() || (!first && derivative != secondDerivative()))
        return false;

    const int n = x.size();
    const auto [xMin, xMax] = std::minmax_element(x.cbegin(), x.cend());
    QVector<double> gx;
    QVector<double> gy;
    resampleToGrid(x, y, &gx, &gy, float(*xMin), float(*xMax), n);

    // fill sets the size and zeroes every point, so both end points stay 0; with fewer than three
    // points the loop does nothing and every point is 0.
    outY->fill(0.0, n);
    for (int i = 1; i < n - 1; ++i) {
        // The first derivative divides by the span of two steps. The second divides by the product
        // of the two neighbouring steps, which is the squared step on an even grid.
        if (first)
            (*outY)[i] = ratioOrZero(gy[i + 1] - gy[i - 1], gx[i + 1] - gx[i - 1]);
        else
            (*outY)[i] = ratioOrZero(gy[i + 1] - 2 * gy[i] + gy[i - 1], (gx[i + 1] - gx[i]) * (gx[i] - gx[i - 1]));
    }
    *outX = gx;
    return true;
}

} // namespace SpectrumMath
