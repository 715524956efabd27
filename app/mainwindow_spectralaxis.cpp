/*
 * Builds one reflectance curve on the device's wavelength grid and hands the same x values and
 * coefficients to the spectrum chart, the lighting module and the timelapse module. The curve
 * comes from the module's reference-material record when modSmartSource supplies one. Otherwise it
 * comes from the coefficients file beside the executable.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "ModLighting.h"
#include "ModSmartSource.h"
#include "ModTimelapse.h"
#include "SpectralAxis.h"

#include <QDebug>
#include <QCoreApplication>

#include <iterator>
#include <memory>

// The reflectance coefficients of the reference material on the device's
// wavelength grid, for every %R: the chart's, colorimetry's and the timelapse's.

void MainWindow::updateSpectralAxis(double start, double stop, double count)
{
    // An unusable grid keeps the previous curves.
    if (!SpectralAxis::isValidGrid(start, stop, count))
        return;
    // count arrives as a double and is truncated, e.g. 1024.0 gives 1024 points; isValidGrid has
    // already accepted it.
    const int points = int(count);

    SpectralAxis::ReflectanceCurve curve;
    // 8 KiB record: not on the stack.
    auto material = std::make_unique<EEPROM_REF_STRUCT_V1>();
    if (modSmartSource->getReferenceMaterial(*material)) {
        // nbPoints comes from the stored record and is clamped to the array's capacity so the copy
        // never reads past values.
        const int stored = int(qMin<quint32>(material->nbPoints, quint32(std::size(material->values))));
        const QVector<float> values(material->values, material->values + stored);
        curve = SpectralAxis::curveFromReferenceMaterial(material->nbPoints, material->startNm, material->stepNm,
                                                         values, start, stop, points);
    } else {
        // The fallback builds an even grid for x and reads coefficients for the same start, stop
        // and point count, so both vectors match in length.
        curve.x = SpectralAxis::evenGrid(start, stop, points);
        curve.coefficients = loadReflectiveCoefficients(start, stop, points);
    }
    ui->GV->setReflectiveCoefficients(curve.x, curve.coefficients);
    modLighting->setReferenceMaterial(curve.x, curve.coefficients);
    modTimelapse->setReferenceMaterial(curve.x, curve.coefficients);
}

// The x values of the file's curve are dropped; each problem curveFromFile reports is logged under
// the [MAINWINDOW] tag before the coefficients are returned.
QVector<double> MainWindow::loadReflectiveCoefficients(double start, double stop, int count)
{
    const QString path =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(SpectralAxis::reflectiveCoefficientsFile);
    QStringList problems;
    const SpectralAxis::ReflectanceCurve curve = SpectralAxis::curveFromFile(path, start, stop, count, &problems);
    for (const QString &problem : problems)
        qWarning().noquote() << "[MAINWINDOW]" << problem;
    return curve.coefficients;
}
