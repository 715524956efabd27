/*
 * Holds the widget-free steps of the Raman recalibration: reading its settings from JSON,
 * converting between wavelengths and Raman shifts, choosing the reference peak and checking the
 * corrected laser wavelength against a limit. evaluate turns a capture into peaks and passes them
 * to evaluatePeaks, which does all the choosing and refusing. A refusal keeps the old laser
 * wavelength and puts a translated reason into the Evaluation. The reasons are translated in the
 * "RamanCalibrationEngine" context, so they are listed with the engine's own strings.
 */
#include "RamanRecalibration.h"

#include "JsonSettings.h"
#include "NumericHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace RamanRecalibration
{

void applyConfig(const QByteArray &json, Config &config)
{
    // Text that is not a JSON object gives an empty object here, so it takes the missing-object
    // branch.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (!root.contains(QLatin1String(configObject))) {
        qDebug().noquote() << "CRITICAL : missing RamanCalibrationEngine calibration file";
        return;
    }
    const QJsonObject o = root.value(QLatin1String(configObject)).toObject();
    JsonSettings::readDouble(o, "floorWavenumber", config.floorWavenumber);
    JsonSettings::readDouble(o, "referenceWavenumber", config.referenceWavenumber);
    JsonSettings::readDouble(o, "peakDetectionWindow_cm1", config.peakDetectionWindow_cm1);
    JsonSettings::readDouble(o, "maximumAverageShift_nm", config.maximumAverageShift_nm);
    JsonSettings::readDouble(o, "exposureMs", config.exposureMs);
    JsonSettings::readDouble(o, "gain", config.gain);
    JsonSettings::readInt(o, "sourceId", config.sourceId);
    JsonSettings::readInt(o, "isWriteTemporary", config.isWriteTemporary);
}

void readConfigFile(const QString &path, Config &config)
{
    if (const std::optional<QByteArray> text = JsonSettings::readFile(path))
        applyConfig(*text, config);
}

double ramanShift(double laserNm, double peakNm)
{
    // Wavelengths in nm give nm⁻¹; the factor 1e7 turns that into cm⁻¹. For example, a laser at
    // 785 nm and a peak at 797 nm give (0.00127389 − 0.00125471) × 1e7 ≈ 191.8 cm⁻¹.
    return (1.0 / laserNm - 1.0 / peakNm) * 1e7;
}

double correctedLaserWavelength(double laserNm, double measuredShift, double referenceShift)
{
    // This solves ramanShift(new, peak) = referenceShift for the new laser wavelength. A line
    // measured at 191.8 cm⁻¹ against a reference of 191 cm⁻¹ moves 785 nm to 1 / (0.00127389 −
    // 0.8e-7) ≈ 785.049 nm.
    return 1.0 / ((referenceShift - measuredShift) / 1e7 + 1.0 / laserNm);
}

namespace
{
QString reason(const char *text)
{
    return QCoreApplication::translate("RamanCalibrationEngine", text);
}
} // namespace

Evaluation evaluate(const QVector<double> &x, const QVector<double> &y, double laserNm, const Config &config)
{
    // Written as !(> 0) so that NaN is caught too; the empty peak list lets evaluatePeaks report
    // the missing laser wavelength.
    if (!(laserNm > 0))
        return evaluatePeaks({}, laserNm, config);
    // minmax_element on an empty vector returns end iterators; the isEmpty test is evaluated
    // first, so they are never dereferenced.
    const auto [lowest, highest] = std::minmax_element(y.cbegin(), y.cend());
    if (y.isEmpty() || *lowest == *highest) {
        Evaluation flat;
        flat.newLaserWavelength = laserNm;
        flat.failure = reason(QT_TRANSLATE_NOOP("RamanCalibrationEngine", "the capture is flat: it shows no line"));
        return flat;
    }
    // x's size is passed as the point count, with y read alongside x.
    const QList<QPointF> peaks = findPeaksInVectors(x, y, x.size(), false, false, 5, 2, 1.02f);
    qDebug().noquote() << peakListText(peaks);
    return evaluatePeaks(peaks, laserNm, config);
}

Evaluation evaluatePeaks(const QList<QPointF> &peaks, double laserNm, const Config &config)
{
    Evaluation result;
    result.newLaserWavelength = laserNm;
    result.peaks = peaks;
    if (!(laserNm > 0)) {
        result.failure = reason(QT_TRANSLATE_NOOP("RamanCalibrationEngine", "the device has no laser wavelength"));
        return result;
    }
    if (peaks.isEmpty()) {
        result.failure = reason(QT_TRANSLATE_NOOP("RamanCalibrationEngine", "no peak was found in the capture"));
        return result;
    }

    // Peaks below the floor are ignored; with none above it the first peak
    // stays chosen and is refused below.
    QPointF chosen = result.peaks.first();
    // Starting at infinity, the first peak at or above the floor always replaces the initial
    // choice; the strict < keeps the earlier peak on a tie.
    double best = std::numeric_limits<double>::infinity();
    for (const QPointF &p : result.peaks) {
        const double shift = ramanShift(laserNm, p.x());
        if (shift < config.floorWavenumber)
            continue;
        const double distance = std::abs(shift - config.referenceWavenumber);
        if (distance < best) {
            best = distance;
            chosen = p;
        }
    }

    // If every peak lay below the floor, the shift of the initial first peak fails this test;
    // !(>=) also refuses NaN.
    const double shift = ramanShift(laserNm, chosen.x());
    if (!(shift >= config.floorWavenumber)) {
        result.failure =
            reason(QT_TRANSLATE_NOOP("RamanCalibrationEngine", "no peak was found at a Raman shift of %1 cm-1 or more"))
                .arg(config.floorWavenumber);
        return result;
    }
    const double corrected = correctedLaserWavelength(laserNm, shift, config.referenceWavenumber);
    const double change = std::abs(corrected - laserNm);
    // !(<) refuses a change equal to the limit and a NaN change. With the numbers above, a change
    // of 0.049 nm against a limit of 20 nm is accepted.
    if (!(change < config.maximumAverageShift_nm)) {
        result.failure =
            reason(QT_TRANSLATE_NOOP("RamanCalibrationEngine", "refused: the peak nearest %1 cm-1 would move the laser "
                                                               "wavelength by %2 nm, the limit is %3 nm"))
                .arg(config.referenceWavenumber)
                .arg(QString::number(change, 'f', 2))
                .arg(config.maximumAverageShift_nm);
        return result;
    }
    result.found = true;
    result.newLaserWavelength = corrected;
    return result;
}

QString peakListText(const QList<QPointF> &peaks)
{
    QStringList points;
    // Each point is written in the same "QPointF(x,y)" form as Qt's debug output.
    for (const QPointF &p : peaks)
        points << QStringLiteral("QPointF(%1,%2)").arg(p.x()).arg(p.y());
    return QLatin1Char('(') + points.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace RamanRecalibration
