/*
 * Corrects a pixel-to-wavelength calibration polynomial against the lines of a reference lamp.
 * Settings come from JSON into Config. Lamp peaks are paired with the reference wavelengths,
 * either each on its own (matchPeaks) or all under one shared shift (alignLines). The resulting
 * shift moves each calibration point to a new pixel by bisection (PolycalRecord::shiftPoints), and
 * refit then rebuilds the coefficients from those pixels. CalibrationInForce follows the writes
 * made during a run, which starts with runStarted, reports each write through written, and ends in
 * runSucceeded, putBack or runAbandoned, so the calibration in force before the run can be written
 * back.
 */
#include "AutoRecalibration.h"

#include "JsonSettings.h"
#include "NumericHelpers.h"
#include "WavelengthCalibration.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Bisection bracket in pixels. maxHalvings caps the loop, and toleranceNm is how far the
// polynomial's reading may be from the target and still be accepted.
constexpr double searchLow = 1.0;
constexpr double searchHigh = 10000.0;
constexpr int maxHalvings = 1000;
constexpr float toleranceNm = 0.1f;

// Sums c0 + c1·x + c2·x² and so on, with coeffs[0] the constant term. For coeffs {300, 0.5} at x =
// 100 it gives 350. Empty coefficients give 0.
float polynomialAt(const QVector<float> &coeffs, float x)
{
    float value = 0.0f;
    float power = 1.0f;
    for (float c : coeffs) {
        value += c * power;
        power *= x;
    }
    return value;
}

// The wavelength a point moves to: its own less the shift.
float shiftedTarget(float lambda, double totalShift)
{
    return float(double(lambda) - totalShift);
}

// imageWidth is converted to unsigned before it becomes a float.
float sensorWidthOf(const PolycalRecord &record)
{
    return float(unsigned(record.params.imageWidth));
}
} // namespace

// Each pixel is replaced by the pixel at which the unchanged polynomial reads that point's
// wavelength less the shift; call refit afterwards to move the coefficients. Pixels with no
// matching lambda are left as they are. The result is false when there are no pixels, when any
// point fails to converge, or when there are fewer lambdas than pixels.
bool PolycalRecord::shiftPoints(double totalShift)
{
    const float width = sensorWidthOf(*this);
    bool allConverged = !pixels.isEmpty();
    for (int i = 0; i < pixels.size() && i < lambdas.size(); ++i) {
        const float target = shiftedTarget(lambdas.at(i), totalShift);
        bool converged = false;
        pixels[i] = AutoRecalibration::pixelForWavelength(coeffs, target, width, &converged);
        allConverged = allConverged && converged;
    }
    return allConverged && lambdas.size() >= pixels.size();
}

// Fits a polynomial of the current degree to the (pixel, lambda) pairs. If the fit returns a
// different number of coefficients, coeffs are left untouched and the result is false.
bool PolycalRecord::refit()
{
    if (coeffs.isEmpty() || pixels.isEmpty() || lambdas.size() < pixels.size())
        return false;
    QVector<double> x, y;
    for (int i = 0; i < pixels.size(); ++i) {
        x << double(pixels.at(i));
        y << double(lambdas.at(i));
    }
    const std::vector<double> fitted = WavelengthCalibration::fitPolynomial(x, y, coeffs.size() - 1);
    if (fitted.size() != size_t(coeffs.size()))
        return false;
    for (int j = 0; j < coeffs.size(); ++j)
        coeffs[j] = float(fitted[size_t(j)]);
    return true;
}

namespace AutoRecalibration
{

namespace
{
bool sameCalibration(const PolycalRecord &a, const PolycalRecord &b)
{
    // Exact comparison of float vectors: any difference at all counts as a different calibration.
    return a.coeffs == b.coeffs && a.pixels == b.pixels && a.lambdas == b.lambdas;
}
} // namespace

void CalibrationInForce::runStarted(const PolycalRecord &storedRecord, const QString &serial)
{
    stored = storedRecord;
    serialNumber = serial;
    // kept outlives runs. It counts as in force only for the same serial and an unchanged stored
    // calibration; otherwise no earlier correction is assumed to be on the device.
    const bool keptInForce = kept && kept->serialNumber == serial && sameCalibration(kept->stored, storedRecord);
    temporaryBefore = keptInForce ? std::optional<PolycalRecord>(kept->corrected) : std::nullopt;
    lastWrite.reset();
    wrotePermanent = false;
    wroteCorrection = false;
}

void CalibrationInForce::written(const PolycalRecord &record, bool permanent)
{
    // Only the last write is kept, but both flags accumulate over the run. A temporary write equal
    // to the stored calibration does not count as a correction.
    lastWrite = Write{record, permanent};
    wrotePermanent = wrotePermanent || permanent;
    wroteCorrection = wroteCorrection || (!permanent && !sameCalibration(record, stored));
}

// A permanent last write drops kept; a temporary one becomes kept for the next runStarted. With no
// write, kept stays as it was. stored, serialNumber and temporaryBefore are not cleared.
void CalibrationInForce::runSucceeded()
{
    if (lastWrite && lastWrite->permanent)
        kept.reset();
    else if (lastWrite)
        kept = Correction{stored, lastWrite->record, serialNumber};
    runAbandoned();
}

// Returns the writes that restore what was in force before the run, in order: the stored
// calibration as permanent if a permanent write happened, then the earlier correction, or else the
// stored calibration as temporary if a differing temporary write happened. With no write during
// the run the list is empty.
QList<CalibrationInForce::Write> CalibrationInForce::putBack()
{
    QList<Write> writes;
    if (lastWrite) {
        // A permanent write also ends the temporary set: the stored calibration first.
        if (wrotePermanent)
            writes << Write{stored, true};
        if (temporaryBefore)
            writes << Write{*temporaryBefore, false};
        else if (wroteCorrection)
            writes << Write{stored, false};
    }
    runAbandoned();
    return writes;
}

void CalibrationInForce::runAbandoned()
{
    lastWrite.reset();
    wrotePermanent = false;
    wroteCorrection = false;
}

double Config::exposureFor(int sensorType) const
{
    // Sensor type 1 takes the MT9 values; every other type takes the IMX values.
    return sensorType == 1 ? referenceExposureMsMT9 : referenceExposureMsIMX;
}

double Config::gainFor(int sensorType) const
{
    return sensorType == 1 ? referenceGainMT9 : referenceGainIMX;
}

void applyConfig(const QByteArray &json, Config &config)
{
    // Invalid JSON gives an empty object, so nothing changes, and absent keys leave their fields
    // as they were.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o.contains(QLatin1String("referenceWavelengths"))) {
        QVector<double> references;
        for (const QJsonValue &v : o.value(QLatin1String("referenceWavelengths")).toArray())
            references << v.toDouble();
        // Reference wavelengths are stored in ascending order whatever order the file gives.
        std::sort(references.begin(), references.end());
        config.referenceWavelengths = references;
    }
    JsonSettings::readDouble(o, "peakDetectionWindow_nm", config.peakDetectionWindow_nm);
    JsonSettings::readDouble(o, "maximumAverageShift_nm", config.maximumAverageShift_nm);
    JsonSettings::readDouble(o, "referenceExposureMsIMX", config.referenceExposureMsIMX);
    JsonSettings::readDouble(o, "referenceExposureMsMT9", config.referenceExposureMsMT9);
    JsonSettings::readDouble(o, "referenceGainIMX", config.referenceGainIMX);
    JsonSettings::readDouble(o, "referenceGainMT9", config.referenceGainMT9);
    JsonSettings::readInt(o, "referenceSourceId", config.referenceSourceId);
    JsonSettings::readInt(o, "isWriteTemporary", config.isWriteTemporary);
}

void readConfigFile(const QString &path, Config &config)
{
    if (const std::optional<QByteArray> text = JsonSettings::readFile(path))
        applyConfig(*text, config);
}

QList<QPointF> lampPeaks(const QVector<double> &x, const QVector<double> &y)
{
    return findPeaksInVectors(x, y, x.size(), false, false, 15, 5, 1.02f);
}

// Returns one entry per reference, in reference order. The nearest peak strictly within window
// wins, and the first listed peak wins a tie; NaN marks no match. For reference 546.1 with peaks
// 545.9 and 546.4 and a window of 1, it picks 545.9 (0.2 away against 0.3).
QVector<double> matchPeaks(const QList<QPointF> &peaks, const QVector<double> &references, double window)
{
    QVector<double> matches;
    for (double reference : references) {
        double match = std::numeric_limits<double>::quiet_NaN();
        double best = std::numeric_limits<double>::infinity();
        for (const QPointF &p : peaks) {
            const double distance = std::abs(p.x() - reference);
            if (distance < window && distance < best) {
                best = distance;
                match = p.x();
            }
        }
        matches << match;
    }
    return matches;
}

// Computes the mean of reference minus match, so the result is positive when the lines read low.
// For references {500, 600} and matches {499.5, 599.7} it gives (0.5 + 0.3) / 2 = 0.4. Any NaN
// match makes the result NaN, which shiftAccepted refuses.
double averageShift(const QVector<double> &references, const QVector<double> &matches)
{
    if (references.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < references.size(); ++i)
        sum += references.at(i) - (i < matches.size() ? matches.at(i) : std::numeric_limits<double>::quiet_NaN());
    return sum / references.size();
}

bool shiftAccepted(double totalShift, double limit)
{
    // The limit is inclusive.
    return !std::isnan(totalShift) && std::abs(totalShift) <= limit;
}

QString missingLines(const QVector<double> &references, const QVector<double> &matches)
{
    QStringList missing;
    for (int i = 0; i < references.size() && i < matches.size(); ++i)
        if (std::isnan(matches.at(i)))
            missing << QString::number(references.at(i), 'g', 6);
    return missing.join(QStringLiteral(", "));
}

QString missingLinesText(const QVector<double> &references, const QVector<double> &matches, double window)
{
    return QCoreApplication::translate("ModAutorecal",
                                       "Couldn't recalibrate: no lamp line was found within %1 nm of %2 nm. Is the "
                                       "module's reference lamp lit?")
        .arg(window)
        .arg(missingLines(references, matches));
}

// Mean spacing of x, but never below 0.1. For 2048 points from 340 to 1363.5 it gives 1023.5 /
// 2047 = 0.5.
double lineTolerance(const QVector<double> &x)
{
    const double step = x.size() > 1 ? std::abs(x.last() - x.first()) / (x.size() - 1) : 0.0;
    return std::max(step, 0.1);
}

namespace
{
constexpr double noLine = std::numeric_limits<double>::quiet_NaN();

// The peak position nearest to at (the lower one on a tie), or NaN; sorted ascending.
double nearestPeak(const QVector<double> &sorted, double at)
{
    // lower_bound finds the first peak at or above at. Its lower neighbour replaces it unless the
    // upper one is strictly closer, and also when at lies past every peak, because the NaN
    // comparison is false. An empty list gives NaN.
    const auto above = std::lower_bound(sorted.cbegin(), sorted.cend(), at);
    double nearest = above != sorted.cend() ? *above : noLine;
    if (above != sorted.cbegin() && !(std::abs(nearest - at) < at - *(above - 1)))
        nearest = *(above - 1);
    return nearest;
}

// One candidate pairing of the references at a single trial shift. matches is NaN where a
// reference found no line.
struct Pairing {
    QVector<double> matches;
    int paired = 0;
    double offset = noLine; // mean of match - reference over the paired lines
    double deviation = 0.0; // sum of |match - reference - offset|
};

// Each reference paired with the peak nearest to reference + shift when it
// lies within tolerance of it.
Pairing pairAt(const QVector<double> &sorted, const QVector<double> &references, double shift, double tolerance)
{
    Pairing pairing;
    QVector<double> pairedReferences, pairedMatches;
    for (double reference : references) {
        const double peak = nearestPeak(sorted, reference + shift);
        // The tolerance is inclusive, and a NaN peak never fits because the comparison is false.
        const bool fits = std::abs(peak - (reference + shift)) <= tolerance;
        pairing.matches << (fits ? peak : noLine);
        if (fits) {
            pairedReferences << reference;
            pairedMatches << peak;
        }
    }
    pairing.paired = int(pairedReferences.size());
    if (pairing.paired == 0)
        return pairing;
    // Mean of match - reference: the lines' own reading first.
    pairing.offset = averageShift(pairedMatches, pairedReferences);
    // Deviation measures how far the paired lines scatter around their own mean offset.
    for (int i = 0; i < pairing.paired; ++i)
        pairing.deviation += std::abs(pairedMatches.at(i) - pairedReferences.at(i) - pairing.offset);
    return pairing;
}

// Ranks pairings by more paired lines first, then smaller deviation, then smaller absolute offset,
// treating differences within 1e-9 as equal. Only a strictly better pairing replaces the best one.
bool fitsBetter(const Pairing &candidate, const Pairing &best)
{
    constexpr double same = 1e-9;
    if (candidate.paired != best.paired)
        return candidate.paired > best.paired;
    if (std::abs(candidate.deviation - best.deviation) > same)
        return candidate.deviation < best.deviation;
    return std::abs(candidate.offset) < std::abs(best.offset) - same;
}
} // namespace

bool LineAlignment::complete() const
{
    // True for an empty list.
    return std::none_of(matches.cbegin(), matches.cend(), [](double m) { return std::isnan(m); });
}

// Every reference and peak lying within window of each other proposes a shift. For refs {500, 600}
// and peaks {500.4, 600.6} at tolerance 0.5, the shift 0.4 pairs both lines at tolerance 1.0,
// giving mean 0.5; both then lie within 0.1 of that mean, so 2 lines are paired. With no proposal
// at all, every match is NaN and offset stays NaN unless there are no references.
LineAlignment alignLines(const QList<QPointF> &peaks, const QVector<double> &references, double window,
                         double tolerance)
{
    QVector<double> sorted;
    for (const QPointF &p : peaks)
        sorted << p.x();
    std::sort(sorted.begin(), sorted.end());
    Pairing best;
    best.matches = QVector<double>(references.size(), noLine);
    for (double reference : references) {
        for (double peak : qAsConst(sorted)) {
            if (!(std::abs(peak - reference) < window))
                continue;
            // Lines that fit this peak's shift loosely give the mean shift;
            // each line is then held to the tolerance around that mean.
            const Pairing loose = pairAt(sorted, references, peak - reference, 2.0 * tolerance);
            const Pairing fitted = pairAt(sorted, references, loose.offset, tolerance);
            if (fitted.paired > 0 && fitsBetter(fitted, best))
                best = fitted;
        }
    }
    LineAlignment alignment;
    alignment.matches = best.matches;
    alignment.offset = references.isEmpty() ? 0.0 : best.offset;
    return alignment;
}

QString unalignedLinesText(const QVector<double> &references, const LineAlignment &alignment, double tolerance)
{
    QStringList unaligned;
    for (int i = 0; i < references.size() && i < alignment.matches.size(); ++i)
        if (std::isnan(alignment.matches.at(i)))
            unaligned << QCoreApplication::translate("ModAutorecal", "%1 nm (expected at %2 nm)")
                             .arg(QString::number(references.at(i), 'g', 6))
                             .arg(QString::number(references.at(i) + alignment.offset, 'f', 1));
    // fitting counts the references that did find a line under the chosen shift.
    const int fitting = int(references.size() - unaligned.size());
    return QCoreApplication::translate("ModAutorecal",
                                       "Couldn't recalibrate: the lamp lines do not read one shift off. %1 of %2 "
                                       "lines read %3 nm off their wavelengths; no line lies within %4 nm of where "
                                       "that shift puts %5.")
        .arg(fitting)
        .arg(references.size())
        .arg(QString::number(alignment.offset, 'f', 2))
        .arg(tolerance)
        .arg(unaligned.join(QStringLiteral(", ")));
}

// A result is in place only when every reference has a peak within window, one shift pairs every
// line, and the largest distance between line and reference is within tolerance. That distance is
// measured on the aligned lines when alignment is complete and on each line's nearest peak
// otherwise.
LinesInPlace checkLinesInPlace(const QList<QPointF> &peaks, const QVector<double> &references, double window,
                               double tolerance)
{
    LinesInPlace check;
    const QVector<double> nearest = matchPeaks(peaks, references, window);
    check.missing = missingLines(references, nearest);
    // The lines of one shift, when one fits them all; each line's own nearest
    // peak otherwise.
    const LineAlignment alignment = alignLines(peaks, references, window, tolerance);
    const QVector<double> &lines = alignment.complete() ? alignment.matches : nearest;
    for (int i = 0; i < references.size() && i < lines.size(); ++i)
        if (!std::isnan(lines.at(i)))
            check.largestOffset = std::max(check.largestOffset, std::abs(lines.at(i) - references.at(i)));
    check.inPlace = check.missing.isEmpty() && alignment.complete() && check.largestOffset <= tolerance;
    return check;
}

// Bisects on pixel and relies on the polynomial rising with pixel. Beyond sensorWidth the pixel is
// clamped, so the reading stops changing there. It returns the first trial pixel whose reading
// lies within 0.1 nm of the target. If none is found after maxHalvings, it returns the bracket's
// middle with converged false. converged may be null.
float pixelForWavelength(const QVector<float> &coeffs, float target, float sensorWidth, bool *converged)
{
    double lo = searchLow;
    double hi = searchHigh;
    if (converged)
        *converged = false;
    // NaN, or a target so large that 0.2 nm no longer registers, cannot be searched.
    if (!(std::abs(target - (target + 0.2f)) > 0.1f))
        return float((lo + hi) / 2.0);
    for (int k = 0; k < maxHalvings; ++k) {
        const double mid = (lo + hi) / 2.0;
        const float x = std::clamp(float(mid), 0.0f, sensorWidth);
        const float value = polynomialAt(coeffs, x);
        // The pixel that met the tolerance, not the middle of the narrowed
        // bracket, which can lie a quarter of the bracket away from it.
        if (std::abs(target - value) <= toleranceNm) {
            if (converged)
                *converged = true;
            return float(mid);
        }
        if (value < target)
            lo = mid;
        else
            hi = mid;
    }
    return float((lo + hi) / 2.0);
}

// Reports the first point whose shifted target lies below the reading at pixel 1 or above the
// reading at the sensor width, allowing toleranceNm either way. Such a target cannot meet the
// tolerance in pixelForWavelength. Returns nullopt when every point fits.
std::optional<PointOffSensor> pointOffSensor(const PolycalRecord &record, double totalShift)
{
    const float width = sensorWidthOf(record);
    // The search walks up the pixels as the wavelength grows.
    const float first = polynomialAt(record.coeffs, float(searchLow));
    const float last = polynomialAt(record.coeffs, width);
    for (int i = 0; i < record.pixels.size() && i < record.lambdas.size(); ++i) {
        PointOffSensor point;
        point.index = i;
        point.pixel = record.pixels.at(i);
        point.lambda = record.lambdas.at(i);
        point.target = shiftedTarget(point.lambda, totalShift);
        if (point.target < first - toleranceNm) {
            point.boundPixel = float(searchLow);
            point.boundLambda = first;
            return point;
        }
        if (point.target > last + toleranceNm) {
            point.pastWidth = true;
            point.boundPixel = width;
            point.boundLambda = last;
            return point;
        }
    }
    return std::nullopt;
}

QString pointOffSensorText(const PointOffSensor &point)
{
    const auto number = [](float value) { return QString::number(double(value), 'f', 1); };
    const QString text =
        point.pastWidth
            ? QCoreApplication::translate("ModAutorecal", "Couldn't recalibrate: calibration point %1 (pixel %2, "
                                                          "%3 nm) would move to %4 nm, past the sensor width of %5 "
                                                          "pixels, where the calibration reads %6 nm.")
            : QCoreApplication::translate("ModAutorecal", "Couldn't recalibrate: calibration point %1 (pixel %2, "
                                                          "%3 nm) would move to %4 nm, below pixel %5, where the "
                                                          "calibration reads %6 nm and the search starts.");
    // Points are numbered from 1 in the text, and the bound pixel is printed without fixed
    // decimals.
    return text.arg(point.index + 1)
        .arg(number(point.pixel), number(point.lambda), number(point.target), QString::number(double(point.boundPixel)),
             number(point.boundLambda));
}

} // namespace AutoRecalibration
