/*
 * Works out whether the Colorimetry tab may capture, and turns a capture into values or into a
 * sentence saying why it gives no colour. The functions hold no state and the caller chains them.
 * A capture is first related to the reference counts and checked with colorimetryMeasureRefusal.
 * After resampling onto the colour grid it is checked again with colorimetryNoValueRefusal.
 * colorimetryDarkAsAsked sets the dark back to how it was when the capture was asked, and
 * colorimetryNumberedName gives each new sample a name no other sample has.
 */
#include "ColorimetryCapture.h"

#include "DisplayPipeline.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

QStringList colorimetryCaptureMissing(const ColorimetryCaptureConditions &conditions)
{
    // Each unmet condition adds its own sentence, in the order board, dark, reference, waiting.
    // With every field at its default, the list holds three sentences (board, dark, reference),
    // because captureWaiting starts false.
    QStringList missing;
    if (!conditions.boardReady)
        missing << QCoreApplication::translate("ModLighting", "Connect a board.");
    if (!conditions.darkValid)
        missing << QCoreApplication::translate("ModLighting", "Take a dark (DARK on the Spectrum tab).");
    if (!conditions.referenceValid)
        missing << QCoreApplication::translate("ModLighting", "Take a reference (REFERENCE on the Spectrum tab).");
    if (conditions.captureWaiting)
        missing << QCoreApplication::translate("ModLighting", "Wait for the capture asked before.");
    return missing;
}

BaseSpectrum colorimetryPercentOfReference(const BaseSpectrum &capture, const BaseSpectrum &reference,
                                           const BaseSpectrum &material)
{
    const int n = capture.x.size();
    // A coefficient of 1 at every point leaves the percent unscaled, which is the %T case used
    // while no material curve is known.
    QVector<double> coefficients(n, 1.0);
    if (!material.x.isEmpty())
        coefficients = DisplayPipeline::materialCoefficients(material, capture.x);
    // The capture keeps its own wavelengths. NaN is the value handed to convertY for points that
    // have nothing to compare with, so those points come back without a value rather than as 0.
    return {capture.x, DisplayPipeline::convertY(DisplayPipeline::Reflectance, capture.y, reference.y, coefficients,
                                                 std::numeric_limits<double>::quiet_NaN())};
}

QString colorimetryMeasureRefusal(const BaseSpectrum &reference, const BaseSpectrum &percent)
{
    const auto positive = [](double v) { return v > 0; };
    // The reference is checked first, so a dead reference gets its own message even when the
    // sample is also 0. NaN fails the `> 0` test, so a percent made only of NaN and zeros also
    // counts as having nothing positive.
    if (std::none_of(reference.y.cbegin(), reference.y.cend(), positive))
        return QCoreApplication::translate("ModLighting", "The reference reads 0 everywhere: the sample cannot be "
                                                          "measured against it. Take a reference with the light on.");
    if (std::none_of(percent.y.cbegin(), percent.y.cend(), positive))
        return QCoreApplication::translate("ModLighting",
                                           "The sample reads 0 against the reference everywhere: it has no colour.");
    return QString();
}

QString colorimetryNoValueRefusal(const QVector<double> &gridX, const QVector<double> &values)
{
    QStringList ranges;
    // Only points present in both vectors are examined; any extra values or wavelengths are
    // ignored.
    const int n = std::min(gridX.size(), values.size());
    for (int i = 0; i < n; ++i) {
        if (!std::isnan(values[i]))
            continue;
        // Consecutive NaN points collapse into one range. For example, grid 380, 385, 390, 395
        // with NaN at 385 and 390 gives "385-390", and a lone NaN at 395 gives "395".
        int last = i;
        while (last + 1 < n && std::isnan(values[last + 1]))
            ++last;
        const QString from = QString::number(gridX[i], 'g', 6);
        ranges << (last == i ? from : from + QLatin1Char('-') + QString::number(gridX[last], 'g', 6));
        // The loop's own increment then resumes just past the run, so each run is listed once.
        i = last;
    }
    if (ranges.isEmpty())
        return QString();
    return QCoreApplication::translate("ModLighting",
                                       "The sample has no value at %1 nm (its reference holds no light there): its "
                                       "colour cannot be computed. Take a reference with light over 380-780 nm.")
        .arg(ranges.join(QStringLiteral(", ")));
}

QVector<double> colorimetryDarkAsAsked(const QVector<double> &y, bool askedWithDark, bool darkSubtracted,
                                       const QVector<double> &dark)
{
    // Nothing to undo when the dark state at arrival matches the one at asking, or when the dark's
    // length does not match the capture point by point.
    if (askedWithDark == darkSubtracted || dark.size() != y.size())
        return y;
    // Asked with the dark but arrived without it: the dark is subtracted. Asked without it but
    // arrived subtracted: the dark is added back. For example, y 500, dark 100, asked with the
    // dark, arrived unsubtracted gives 400.
    const double sign = askedWithDark ? -1.0 : 1.0;
    QVector<double> out = y;
    for (int i = 0; i < out.size(); ++i)
        out[i] += sign * dark[i];
    return out;
}

QString colorimetryNumberedName(const QString &base, const QStringList &taken)
{
    // taken is finite, so some number is always free. For example, base "Sample" with taken
    // {"Sample 1", "Sample 3"} gives "Sample 2".
    for (int n = 1;; ++n) {
        const QString name = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}
