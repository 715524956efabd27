#include "ColorimetryCapture.h"

#include "DisplayPipeline.h"

#include <QCoreApplication>

QStringList colorimetryCaptureMissing(const ColorimetryCaptureConditions &conditions)
{
    QStringList missing;
    if (!conditions.boardReady)
        missing << QCoreApplication::translate("ModLighting", "Connect a board.");
    if (!conditions.darkValid)
        missing << QCoreApplication::translate("ModLighting", "Take a dark (DARK on the Spectrum tab).");
    if (!conditions.referenceValid)
        missing << QCoreApplication::translate("ModLighting", "Take a reference (REFERENCE on the Spectrum tab).");
    return missing;
}

BaseSpectrum colorimetryPercentOfReference(const BaseSpectrum &capture, const BaseSpectrum &reference,
                                           const BaseSpectrum &material)
{
    const int n = capture.x.size();
    QVector<double> coefficients(n, 1.0);
    if (!material.x.isEmpty() && n > 0)
        coefficients = DisplayPipeline::uniformSamples(material, capture.x.first(), capture.x.last(), n);
    return {capture.x, DisplayPipeline::convertY(DisplayPipeline::Reflectance, capture.y, reference.y, coefficients)};
}

QVector<double> colorimetryDarkAsAsked(const QVector<double> &y, bool askedWithDark, bool darkSubtracted,
                                       const QVector<double> &dark)
{
    if (askedWithDark == darkSubtracted || dark.size() != y.size())
        return y;
    const double sign = askedWithDark ? -1.0 : 1.0;
    QVector<double> out = y;
    for (int i = 0; i < out.size(); ++i)
        out[i] += sign * dark[i];
    return out;
}

QString colorimetryNumberedName(const QString &base, const QStringList &taken)
{
    for (int n = 1;; ++n) {
        const QString name = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}
