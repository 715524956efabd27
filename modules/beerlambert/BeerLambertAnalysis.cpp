#include "BeerLambertAnalysis.h"

#include "NumericHelpers.h"
#include "PolynomialRegression.h"

#include <cmath>
#include <limits>
#include <vector>

namespace BeerLambert
{

QVector<double> toAbsorbance(const QVector<double> &sample, const QVector<double> &reference)
{
    QVector<double> absorbance = sample;
    const int common = std::min(sample.size(), reference.size());
    for (int i = 0; i < common; ++i) {
        const double r = reference.at(i);
        const double s = sample.at(i);
        absorbance[i] = (r > 0 && s > 0) ? std::log10(r / s) : 0.0;
    }
    return absorbance;
}

QVector<double> smoothedForDisplay(const QVector<double> &absorbance)
{
    return movingAverage(absorbance, 3);
}

LineFit fitLine(const QVector<double> &concentrations, const QVector<double> &absorbances)
{
    LineFit fit;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fit.intercept = nan;
    fit.slope = nan;
    if (concentrations.size() < 2 || concentrations.size() != absorbances.size())
        return fit;

    const std::vector<double> c(concentrations.cbegin(), concentrations.cend());
    const std::vector<double> a(absorbances.cbegin(), absorbances.cend());
    std::vector<double> coefficients;
    PolynomialRegression<double> regression;
    if (!regression.fit(c, a, 1, coefficients) || coefficients.size() < 2)
        return fit;

    fit.intercept = coefficients[0];
    fit.slope = coefficients[1];
    fit.finite = std::isfinite(float(fit.intercept)) && std::isfinite(float(fit.slope));
    if (!fit.finite)
        return fit;
    fit.fitted = polyvalVector(coefficients, 1, concentrations);
    fit.rSquared = squaredCorrelation(absorbances, fit.fitted);
    return fit;
}

QString equationText(const LineFit &fit)
{
    if (!fit.finite)
        return QStringLiteral("A = f(C)");
    QString text = QStringLiteral("A = ") + QString::number(fit.intercept, 'g', 6);
    if (fit.slope > 0)
        text += QLatin1Char('+');
    return text + QString::number(fit.slope, 'g', 6) + QStringLiteral("⋅C");
}

double concentrationAt(double absorbance, const LineFit &fit)
{
    if (!fit.finite)
        return 0.0;
    const double slope = std::abs(fit.slope) < 1e-10 ? 1e-10 : fit.slope;
    return (absorbance - fit.intercept) / slope;
}

QString copyText(const QVector<QPair<int, QString>> &cells)
{
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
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
