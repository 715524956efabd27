/*
 * Holds the widget-free side of the intensity calibration: a set of per-point vectors on one
 * wavelength grid, the reader of the lamp's text file, and the dark-then-lamp capture sequence.
 * readCalibrationText yields pairs or a refusal; Vectors::loadLampCurve resamples accepted pairs
 * onto the grid and scales them by the slider; captureDarkAndLamp fills darkSpectrum and
 * capturedSpectrum and subtracts the dark. recompute then divides the lamp curve by the capture
 * into newCorrection, and correctionRefusal decides whether newFactors may be written. resize must
 * run first so every vector has the grid's length, and lampSpan and capturesValid are the state
 * that later calls check.
 */
#include "IntensityCalibration.h"

#include "CalibrationLink.h"
#include "DeviceCommandSet.h"
#include "NumberText.h"
#include "NumericHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace IntensityCalibration
{

namespace
{
// Exists only to give these functions a static tr() under the IntensityCalibration translation
// context.
struct CalibrationTexts {
    Q_DECLARE_TR_FUNCTIONS(IntensityCalibration)
};
} // namespace

double gridPoint(double start, double stop, int count, int i)
{
    // The step is taken in float, and i stops at count - 1 in callers, so stop itself is never a
    // grid point: start 400, stop 800, count 4 gives 400, 500, 600, 700.
    const float step = float(stop - start) / float(count);
    return double(step * float(i) + float(start));
}

void Vectors::resize(int count, double start, double stop)
{
    count = qMax(0, count);
    // Compared before the resize below pads or truncates capturedSpectrum, so a capture of the old
    // length stops counting as valid.
    if (count != capturedSpectrum.size())
        capturesValid = false;
    for (QVector<double> *v : {&calGrid, &storedCorrection, &newCorrection, &sourceFileX, &sourceFileCurve,
                               &sourceFileRaw, &capturedSpectrum, &darkSpectrum, &correctedCapture, &masterCurve})
        v->resize(count);
    // Rebuilt on every call, even when count is unchanged, so a new start or stop takes effect.
    for (int i = 0; i < count; ++i)
        calGrid[i] = gridPoint(start, stop, count, i);
}

void Vectors::recompute(int pointCount, float lo, float hi)
{
    for (int i = 0; i < pointCount && i < newCorrection.size(); ++i) {
        double correction = 100.0;
        const bool inRange = i < calGrid.size() && lo < float(calGrid[i]) && float(calGrid[i]) < hi;
        if (inRange && i < sourceFileCurve.size() && i < capturedSpectrum.size()) {
            // Lamp over capture, in percent: a lamp value of 50 over a capture of 200 gives 25.
            // The negated test also catches NaN and any negative quotient, which become 0.
            correction = sourceFileCurve[i] / capturedSpectrum[i] * 100.0;
            // 0/0 is as meaningless as a quotient beyond the limit.
            if (!(correction >= 0.0 && correction <= largestCorrection))
                correction = 0.0;
        }
        newCorrection[i] = correction;
        // Inside the range this gives back the lamp curve for every kept correction; a point with
        // no captured value reads 0.
        if (i < correctedCapture.size())
            correctedCapture[i] = i < capturedSpectrum.size() ? correction * capturedSpectrum[i] / 100.0 : 0.0;
    }
}

std::optional<std::pair<double, double>> Vectors::yRange(double lo, double hi) const
{
    // Starting at +inf and -inf means low > high afterwards when no point lies strictly between lo
    // and hi.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const QVector<double> *v :
         {&sourceFileCurve, &capturedSpectrum, &correctedCapture, &masterCurve, &storedCorrection, &newCorrection}) {
        for (int j = 0; j < v->size() && j < calGrid.size(); ++j) {
            if (lo < calGrid[j] && calGrid[j] < hi) {
                low = qMin(low, v->at(j));
                high = qMax(high, v->at(j));
            }
        }
    }
    // True exactly when no point was counted, so the caller gets nothing instead of an inverted
    // range.
    if (!(low <= high))
        return std::nullopt;
    return std::make_pair(low, high);
}

void Vectors::applyScale(int sliderValue, int pointCount)
{
    const float percent = sliderPercent(sliderValue);
    // A slider of 10000 is 100 %, a factor of 1, leaving sourceFileCurve equal to sourceFileRaw
    // (the file value times 1000).
    for (int i = 0; i < pointCount && i < sourceFileRaw.size() && i < sourceFileCurve.size(); ++i)
        sourceFileCurve[i] = double(percent / 100.0f) * sourceFileRaw[i];
}

namespace
{
// The grid points the correction is computed on: strictly between lo and hi.
std::optional<std::pair<double, double>> calibratedSpan(const QVector<double> &grid, float lo, float hi)
{
    std::optional<std::pair<double, double>> span;
    for (double x : grid) {
        // Compared in float, as recompute does, so both pick the same points.
        if (!(lo < float(x) && float(x) < hi))
            continue;
        if (!span)
            span = std::make_pair(x, x);
        span->first = qMin(span->first, x);
        span->second = qMax(span->second, x);
    }
    return span;
}
} // namespace

QString coverageRefusal(const std::pair<double, double> &lamp, const QVector<double> &grid, float lo, float hi)
{
    const auto needed = calibratedSpan(grid, lo, hi);
    // Ordering the two ends lets a file whose wavelengths fall serve as well as one whose
    // wavelengths rise.
    const double low = qMin(lamp.first, lamp.second);
    const double high = qMax(lamp.first, lamp.second);
    // Coverage is inclusive: a lamp from 350 to 900 nm covers needed points from 401 to 799 nm; no
    // needed point means nothing to refuse.
    if (!needed || (low <= needed->first && needed->second <= high))
        return QString();
    return CalibrationTexts::tr("The lamp file covers %1 to %2 nm, but the calibration range needs %3 to %4 nm.")
        .arg(low)
        .arg(high)
        .arg(needed->first)
        .arg(needed->second);
}

QString Vectors::loadLampCurve(const QList<QPointF> &pairs, double start, double stop, int pointCount, int sliderValue,
                               float lo, float hi)
{
    // Bounded by the shorter lamp vector, so resize must have run; a count of 0 takes the refusal
    // below.
    const int count = qMin(pointCount, qMin(sourceFileX.size(), sourceFileCurve.size()));
    if (pairs.size() < 2 || count <= 0)
        return CalibrationTexts::tr("The lamp file needs at least two lines of two numbers (wavelength, value).");
    // Only the first and last pair are read, which is the file's full extent when its wavelengths
    // run in one direction.
    const std::pair<double, double> span(pairs.first().x(), pairs.last().x());
    // Checked before any vector is written, so a refused file leaves the curve and lampSpan as
    // they were.
    const QString refused = coverageRefusal(span, calGrid, lo, hi);
    if (!refused.isEmpty())
        return refused + QLatin1Char(' ') + CalibrationTexts::tr("The file was not loaded.");
    const QVector<double> curve = resampleFileCurve(pairs, start, stop, count);
    double largest = 0.0;
    for (int i = 0; i < count; ++i) {
        sourceFileX[i] = gridPoint(start, stop, count, i);
        sourceFileCurve[i] = curve.value(i);
        largest = qMax(largest, sourceFileCurve[i]);
    }
    // When no resampled value is positive, sourceFileRaw and the scale are left untouched.
    if (largest > 0.0) {
        for (int j = 0; j < count && j < sourceFileRaw.size(); ++j)
            sourceFileRaw[j] = 1000.0 * sourceFileCurve[j];
        applyScale(sliderValue, count);
    }
    // Set only after a load that passed, which is what correctionRefusal looks for.
    lampSpan = span;
    return QString();
}

QString Vectors::correctionRefusal(int pointCount, float lo, float hi) const
{
    const QString nothingWritten = CalibrationTexts::tr("Nothing was written to the device.");
    // Checks run in order: a valid capture, then a non-empty range (nothing to refuse without
    // one), then a loaded lamp file, then its coverage.
    if (!capturesValid || capturedSpectrum.size() < pointCount)
        return CalibrationTexts::tr("Calibrating needs a dark and a lamp capture that succeeded: press Capture "
                                    "again.") +
               QLatin1Char(' ') + nothingWritten;
    if (!calibratedSpan(calGrid, lo, hi))
        return QString();
    if (!lampSpan)
        return CalibrationTexts::tr("Calibrating needs the lamp file: press Load file.") + QLatin1Char(' ') +
               nothingWritten;
    const QString refused = coverageRefusal(*lampSpan, calGrid, lo, hi);
    return refused.isEmpty() ? refused : refused + QLatin1Char(' ') + nothingWritten;
}

QVector<double> Vectors::newFactors(int pointCount) const
{
    QVector<double> factors;
    for (int i = 0; i < pointCount && i < newCorrection.size(); ++i)
        factors << newCorrection.at(i) / 100.0;
    return factors;
}

QVector<double> resampleFileCurve(const QList<QPointF> &pairs, double start, double stop, int count)
{
    // Numbers a float cannot hold go in as infinities. The values between
    // them are computed in double precision: in single precision the product
    // of two spans overflows between values a float holds (0 and 3e38).
    const auto asFloatRange = [](double v) {
        const double largest = double(std::numeric_limits<float>::max());
        // Keeps the sign, so -4e38 becomes -inf.
        return std::abs(v) > largest ? std::copysign(std::numeric_limits<double>::infinity(), v) : v;
    };
    QVector<double> xs, ys;
    for (const QPointF &p : pairs) {
        xs << asFloatRange(p.x());
        ys << asFloatRange(p.y());
    }
    // Both reversed together so each y stays with its x and xs rise for the interpolation.
    if (xs.size() >= 2 && xs.first() > xs.last()) {
        std::reverse(xs.begin(), xs.end());
        std::reverse(ys.begin(), ys.end());
    }
    QVector<double> gridX, gridY;
    // Only the grid this call builds is used; every gridY entry is overwritten below.
    resampleToGrid({}, {}, &gridX, &gridY, float(start), float(stop), count);
    const int n = int(xs.size());
    for (int k = 0; k < gridY.size(); ++k) {
        const double x = gridX.at(k);
        // Below the file's first wavelength the line through its first two points is extended: xs
        // 400, 500 with ys 10, 20 give 5 at 350 nm.
        if (n >= 2 && x < xs.first())
            gridY[k] = (ys[1] - ys[0]) / (xs[1] - xs[0]) * (x - xs[0]) + ys[0];
        else if (n >= 2 && x > xs.last())
            gridY[k] = (ys[n - 1] - ys[n - 2]) / (xs[n - 1] - xs[n - 2]) * (x - xs[n - 1]) + ys[n - 1];
        else
            gridY[k] = interpolateAt(xs, ys, x);
    }
    return gridY;
}

void Vectors::setMaster(const QVector<double> &x, const QVector<double> &y)
{
    // With no grid the master curve is left as it was.
    if (calGrid.isEmpty())
        return;
    // A column may hold fewer values than the file has wavelengths.
    const int n = int(qMin(x.size(), y.size()));
    QVector<double> gridX;
    // Resampled over the grid's first to last point with the grid's count; the wavelengths it
    // returns are not kept.
    resampleToGrid(x.mid(0, n), y.mid(0, n), &gridX, &masterCurve, float(calGrid.first()), float(calGrid.last()),
                   int(calGrid.size()));
}

QString Vectors::subtractDark()
{
    // On a mismatch capturedSpectrum stays as captured, without the dark taken off.
    if (darkSpectrum.size() != capturedSpectrum.size())
        return QCoreApplication::translate("MainWindow", lengthMismatchMessage);
    for (int i = 0; i < capturedSpectrum.size(); ++i)
        capturedSpectrum[i] -= darkSpectrum[i];
    return QString();
}

float sliderPercent(int sliderValue)
{
    // 10000 hundredths of a percent is 100.0 %.
    return float(sliderValue) / 100.0f;
}

int sliderValueForPercent(double percent)
{
    // Rounded: 0.29 % is 29 steps, not the 28 that truncating 28.999... gives.
    return qRound(percent * 100.0);
}

bool spinNeedsUpdate(double spinValue, float percent)
{
    // Compared as slider steps, so float noise does not count: 12.34 and 12.3399992 both round to
    // 1234.
    return sliderValueForPercent(spinValue) != sliderValueForPercent(double(percent));
}

std::optional<QPointF> parseCalibrationLine(QByteArray line)
{
    // LF is taken off before CR, so a CRLF ending goes entirely.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    // A later separator is tried only when the earlier one yields fewer than two fields: "500;0.8"
    // gives one field for ',' and two for ';'.
    QStringList fields = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (fields.size() < 2)
        fields = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fields.size() < 2)
        fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Three or more fields are no pair.
    if (fields.size() != 2)
        return std::nullopt;
    const auto number = [](const QString &field) {
        const QByteArray bytes = field.toUtf8();
        return NumberText::readNumber(bytes.constData(), bytes.constData() + bytes.size(),
                                      NumberText::Precision::Double);
    };
    const std::optional<double> x = number(fields.at(0));
    const std::optional<double> y = number(fields.at(1));
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

namespace
{
QString lineList(const QVector<int> &lines)
{
    // At most ten line numbers are listed; 13 lines read "1, …, 10 and 3 more".
    constexpr int shown = 10;
    QStringList numbers;
    for (int i = 0; i < lines.size() && i < shown; ++i)
        numbers << QString::number(lines.at(i));
    QString text = numbers.join(QStringLiteral(", "));
    if (lines.size() > shown)
        text += CalibrationTexts::tr(" and %n more", nullptr, int(lines.size()) - shown);
    return text;
}

// The table holds each value as a float, and a factor below 0 is no
// correction: a file holding such a value cannot be written as it is, and no
// stand-in may take its place. Resampling needs the wavelengths in order.
QString pairsRefusal(const QList<QPointF> &pairs, const QVector<int> &lines)
{
    const double largest = double(std::numeric_limits<float>::max());
    QVector<int> unstorable;
    QVector<double> wavelengths;
    for (int i = 0; i < pairs.size(); ++i) {
        const QPointF &p = pairs.at(i);
        // Every such line is collected, not just the first, so the message names them all.
        if (p.y() < 0.0 || p.y() > largest || std::abs(p.x()) > largest)
            unstorable << lines.at(i);
        wavelengths << p.x();
    }
    const QString notUsed = CalibrationTexts::tr("The file was not used.");
    if (!unstorable.isEmpty())
        return CalibrationTexts::tr("Values below 0 or beyond %1 cannot be stored, on line(s) %2.")
                   .arg(largest)
                   .arg(lineList(unstorable)) +
               QLatin1Char(' ') + notUsed;
    // Ordering is checked only once every value can be stored.
    const int unordered = firstUnorderedIndex(wavelengths);
    if (unordered < 0)
        return QString();
    return CalibrationTexts::tr("Line %1 gives %2 nm after %3 nm on line %4: the wavelengths must rise (or fall) "
                                "from one line to the next.")
               .arg(lines.at(unordered))
               .arg(wavelengths.at(unordered))
               .arg(wavelengths.at(unordered - 1))
               .arg(lines.at(unordered - 1)) +
           QLatin1Char(' ') + notUsed;
}
} // namespace

namespace
{
// Why a line of numbers in a form this reader does not take was not read:
// numbers separated by a tab, or written with a decimal comma. Empty for
// any other line.
QString foreignNumberForm(const QByteArray &line, int lineNumber)
{
    const QByteArray text = line.trimmed();
    const auto digit = [](char c) { return std::isdigit(uchar(c)) != 0; };
    const auto numeric = [&digit](char c) { return digit(c) || (c != '\0' && std::strchr("+-.,;eE \t", c)); };
    // Only lines of digits, signs, points, commas, semicolons, exponents and blanks with at least
    // one digit are looked at; a text line gives nothing.
    if (!std::all_of(text.cbegin(), text.cend(), numeric) || !std::any_of(text.cbegin(), text.cend(), digit))
        return QString();
    if (text.contains('\t'))
        return CalibrationTexts::tr("Line %1 separates its numbers with a tab: separate them with a comma, a "
                                    "semicolon or a space.")
            .arg(lineNumber);
    QByteArray dotted = text;
    // If the line parses once its commas are points, it used decimal commas: "500,5 0,8" reads as
    // "500.5 0.8".
    dotted.replace(',', '.');
    if (parseCalibrationLine(dotted))
        return CalibrationTexts::tr("Line %1 writes its numbers with a decimal comma (\"%2\"): write them with a "
                                    "decimal point.")
            .arg(lineNumber)
            .arg(QString::fromLatin1(text));
    return QString();
}
} // namespace

CalibrationText readCalibrationText(QIODevice &file)
{
    CalibrationText read;
    // Refused by size before anything is read; the limit is shown as 4 MiB.
    if (file.size() > maxCalibrationFileBytes) {
        read.refusal = CalibrationTexts::tr("The file holds %1 bytes; at most %2 MiB can be opened.")
                           .arg(file.size())
                           .arg(maxCalibrationFileBytes >> 20);
        return read;
    }
    QVector<int> lines; // of each pair, from 1
    QString foreignForm;
    // Blank lines are counted too, so numbers match the file as an editor shows it.
    for (int lineNumber = 1; !file.atEnd(); ++lineNumber) {
        const QByteArray line = file.readLine();
        if (const std::optional<QPointF> pair = parseCalibrationLine(line)) {
            read.pairs << *pair;
            lines << lineNumber;
        } else if (!NumberText::isBlank(line.constData(), line.constData() + line.size())) {
            ++read.skippedLines;
            // Only the first line in a foreign form is named.
            if (foreignForm.isEmpty())
                foreignForm = foreignNumberForm(line, lineNumber);
        }
    }
    // Numbers the file holds in another form are not skipped unsaid.
    if (!foreignForm.isEmpty())
        read.refusal = foreignForm + QLatin1Char(' ') + CalibrationTexts::tr("The file was not used.");
    else if (read.pairs.isEmpty())
        read.refusal = CalibrationTexts::tr("The file holds no line of two numbers (wavelength, value).");
    else
        read.refusal = pairsRefusal(read.pairs, lines);
    // On any refusal the pairs are dropped, so callers never get part of a refused file.
    if (!read.refusal.isEmpty())
        read.pairs.clear();
    return read;
}

QString skippedLinesText(const CalibrationText &read)
{
    if (read.skippedLines == 0)
        return QString();
    return CalibrationTexts::tr("Lines skipped because they are not two numbers: %1").arg(read.skippedLines);
}

namespace
{
bool sendLogged(CalibrationLink &link, const QByteArray &command)
{
    // A failed send is only logged; the caller decides what follows.
    const bool sent = link.send(command);
    if (!sent)
        qWarning() << "[CAL] not sent:" << command.trimmed();
    return sent;
}
} // namespace

QString captureDarkAndLamp(Vectors &vectors, CalibrationLink &link, const CaptureSteps &steps)
{
    // A mode command that did not go out is logged; the capture then times
    // out and says so itself.
    sendLogged(link, DeviceCommandSet::encodeLBM(1));
    // Each mode command gets captureSettleMs (250 ms) before the next one goes out.
    link.pause(captureSettleMs);
    sendLogged(link, DeviceCommandSet::encodeFBM(1));
    link.pause(captureSettleMs);
    sendLogged(link, DeviceCommandSet::encodeSCM(0));

    // A capture that failed leaves no lamp capture at all: a correction kept
    // from an earlier capture (or from the zeros of a resize) would look like
    // the outcome of this one. Every point then keeps 100 %, and CALIBRATE
    // refuses until a Capture succeeds.
    vectors.capturesValid = false;
    steps.sendAlert(QCoreApplication::translate("MainWindow", darkAlertText));
    link.pause(captureSettleMs);
    // A failed dark skips the lamp capture; no message is returned from here.
    if (!steps.capture(vectors.darkSpectrum, darkSource)) {
        // An empty capture makes recompute leave every point at 100 and makes correctionRefusal
        // ask for a new Capture.
        vectors.capturedSpectrum.clear();
        return QString();
    }
    steps.sendAlert(QCoreApplication::translate("MainWindow", sourceAlertText));
    link.pause(captureSettleMs);
    if (!steps.capture(vectors.capturedSpectrum, lampSource)) {
        vectors.capturedSpectrum.clear();
        return QString();
    }
    const QString mismatch = vectors.subtractDark();
    // Valid only when the dark was actually subtracted.
    vectors.capturesValid = mismatch.isEmpty();
    return mismatch;
}

} // namespace IntensityCalibration
