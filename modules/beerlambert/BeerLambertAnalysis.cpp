/*
 * Stateless helpers for the Beer-Lambert tab. They turn a sample and a reference into absorbance,
 * classify a reading, read the absorbance at a wavelength and prepare the curve for display with
 * gaps at unusable points. They also fit absorbance against concentration as a straight line and
 * invert that line. copyText and pastedFirstFields convert cells to and from tab-separated
 * clipboard text.
 */
#include "BeerLambertAnalysis.h"

#include "NumericHelpers.h"
#include "PolynomialRegression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace BeerLambert
{

namespace
{

constexpr int smoothingHalfWidth = 3;

} // namespace

// Example: a reference of 100 and a sample of 10 give log10(10) = 1. A reference that is zero,
// negative or NaN, or a NaN sample, gives NaN; a sample of zero or less gives infinity. Points
// past the shorter input keep the sample's values unchanged.
QVector<double> toAbsorbance(const QVector<double> &sample, const QVector<double> &reference)
{
    QVector<double> absorbance = sample;
    const int common = std::min(sample.size(), reference.size());
    for (int i = 0; i < common; ++i) {
        const double r = reference.at(i);
        const double s = sample.at(i);
        if (!(r > 0) || std::isnan(s))
            absorbance[i] = std::numeric_limits<double>::quiet_NaN();
        else if (!(s > 0))
            absorbance[i] = std::numeric_limits<double>::infinity();
        else
            absorbance[i] = std::log10(r / s);
    }
    return absorbance;
}

Reading readingOf(double absorbance)
{
    // NaN and infinity are the codes toAbsorbance uses for a dark reference and an opaque sample.
    if (std::isnan(absorbance))
        return Reading::ReferenceDark;
    return std::isinf(absorbance) ? Reading::Opaque : Reading::Measured;
}

double absorbanceAt(const QVector<double> &x, const QVector<double> &absorbance, double lambda)
{
    const int n = std::min(x.size(), absorbance.size());
    if (n < 2)
        return interpolateAt(x, absorbance, lambda);
    // The segment interpolateAt draws through: the first point at or past
    // lambda and the one before it, the first or last segment beyond the ends.
    const int a =
        int(std::find_if(x.cbegin(), x.cbegin() + n, [lambda](double v) { return !(v < lambda); }) - x.cbegin());
    const int i1 = std::clamp(a, 1, n - 1);
    const int i0 = i1 - 1;
    // Read exactly at a point, that point alone counts.
    for (int i : {i0, i1}) {
        if (x[i] == lambda)
            return absorbance[i];
    }
    const double a0 = absorbance[i0];
    const double a1 = absorbance[i1];
    // A NaN in the segment takes precedence over an infinity, so an unreadable reference is
    // reported before an opaque sample.
    if (std::isnan(a0) || std::isnan(a1))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(a0) || std::isinf(a1))
        return std::numeric_limits<double>::infinity();
    return interpolateAt(x, absorbance, lambda);
}

QVector<double> forDisplay(const QVector<double> &absorbance, bool smoothing)
{
    const double gap = std::numeric_limits<double>::quiet_NaN();
    QVector<double> finite = absorbance;
    QVector<int> gaps;
    for (int i = 0; i < finite.size(); ++i) {
        // A non-finite point is set to 0 so that it does not spread NaN through the average; the
        // points it touches are blanked afterwards.
        if (!std::isfinite(finite[i])) {
            finite[i] = 0.0;
            gaps << i;
        }
    }
    QVector<double> shown = smoothing ? movingAverage(finite, smoothingHalfWidth) : finite;
    // Output k averages the inputs k - w to k + w - 1.
    const int reach = smoothing ? smoothingHalfWidth : 0;
    for (int i : qAsConst(gaps)) {
        // Example with a half width of 3: a gap at input 10 blanks outputs 8 to 13. Without
        // smoothing the range is empty, which is why shown[i] is also blanked on its own line.
        for (int k = std::max(0, i - reach + 1); k <= std::min(int(shown.size()) - 1, i + reach); ++k)
            shown[k] = gap;
        shown[i] = gap;
    }
    return shown;
}

LineFit fitLine(const QVector<double> &concentrations, const QVector<double> &absorbances)
{
    LineFit fit;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fit.intercept = nan;
    fit.slope = nan;
    // Fewer than two points, or lists of unequal length, return a fit whose intercept and slope
    // are NaN.
    if (concentrations.size() < 2 || concentrations.size() != absorbances.size())
        return fit;

    const std::vector<double> c(concentrations.cbegin(), concentrations.cend());
    const std::vector<double> a(absorbances.cbegin(), absorbances.cend());
    std::vector<double> coefficients;
    PolynomialRegression<double> regression;
    // The fit is of degree 1, so coefficients[0] is the intercept and coefficients[1] the slope.
    if (!regression.fit(c, a, 1, coefficients) || coefficients.size() < 2)
        return fit;

    fit.intercept = coefficients[0];
    fit.slope = coefficients[1];
    // The test is made after converting to float, so a value beyond float range also counts as not
    // finite.
    fit.finite = std::isfinite(float(fit.intercept)) && std::isfinite(float(fit.slope));
    if (!fit.finite)
        return fit;
    fit.fitted = polyvalVector(coefficients, 1, concentrations);
    // R² compares the measured absorbances with the line's values at the same concentrations.
    fit.rSquared = squaredCorrelation(absorbances, fit.fitted);
    return fit;
}

QString equationText(const LineFit &fit)
{
    if (!fit.finite)
        return QStringLiteral("A = f(C)");
    QString text = QStringLiteral("A = ") + QString::number(fit.intercept, 'g', 6);
    // A negative number carries its own sign. For example, intercept 0.02 and slope 1.5 give "A =
    // 0.02+1.5⋅C".
    if (fit.slope > 0)
        text += QLatin1Char('+');
    return text + QString::number(fit.slope, 'g', 6) + QStringLiteral("⋅C");
}

double concentrationAt(double absorbance, const LineFit &fit)
{
    if (!fit.finite)
        return 0.0;
    // A slope with magnitude below 1e-10 is replaced by +1e-10, whatever its sign, so the division
    // never divides by zero. For example, absorbance 0.62 with intercept 0.02 and slope 1.5 gives
    // a concentration of 0.4.
    const double slope = std::abs(fit.slope) < 1e-10 ? 1e-10 : fit.slope;
    return (absorbance - fit.intercept) / slope;
}

QString copyText(const QVector<QPair<int, QString>> &cells)
{
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
        // Cells must arrive in row order, since only the previous cell's row is compared. For
        // example, (0, "a"), (0, "b"), (1, "c") gives "a\tb\nc".
        if (i > 0)
            text += cells.at(i).first == cells.at(i - 1).first ? QLatin1Char('\t') : QLatin1Char('\n');
        text += cells.at(i).second;
    }
    return text;
}

QStringList pastedFirstFields(const QString &clipboard)
{
    QStringList fields;
    const QStringList lines = clipboard.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        fields << line.section(QLatin1Char('\t'), 0, 0);
    return fields;
}

} // namespace BeerLambert
