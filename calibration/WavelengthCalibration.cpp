/*
 * Holds the widget-free rules of the calibration pages. It reads table text into points, fits and
 * formats a wavelength polynomial, encodes SPCC lines, parses GPCC replies and compares them with
 * the line written, checks four fixed points and encodes their WLA frames, builds clipboard text
 * and maps sensor pixels to profile x. FactoryFlash builds the serial field and type code and
 * steps AdvancedFallback from SADV3 to SADV2 to SADV1 while the device answers "not supported".
 * CorrectionPanels decides when a board record is shown and why a panel refuses to send.
 */
#include "WavelengthCalibration.h"

#include "DeviceCommandSet.h"
#include "NumericHelpers.h"
#include "SaturatingCast.h"
#include "PolynomialRegression.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace WavelengthCalibration
{

// A non-number or a degree below 1 gives defaultDegree, and a degree above maxDegree is clamped to
// maxDegree.
int degreeFromText(const QString &text)
{
    bool ok = false;
    const int degree = text.trimmed().toInt(&ok);
    if (!ok || degree < 1)
        return defaultDegree;
    return degree > maxDegree ? maxDegree : degree;
}

// Unreadable text counts as 0.
double cellValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// Reading stops at the first row whose first two cells are not finite numbers, including rows with
// fewer than two cells. unreadableRow gets that row's index, and points holds only the rows before
// it.
TablePoints tablePoints(const QList<QStringList> &rows)
{
    TablePoints points;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        bool pixelRead = false;
        bool lambdaRead = false;
        const double pixel = cells.value(0).trimmed().toDouble(&pixelRead);
        const double lambda = cells.value(1).trimmed().toDouble(&lambdaRead);
        if (!pixelRead || !lambdaRead || !std::isfinite(pixel) || !std::isfinite(lambda)) {
            points.unreadableRow = row;
            return points;
        }
        points.pixels << pixel;
        points.lambdas << lambda;
    }
    return points;
}

// Returns empty for no points, unequal lists, a failed fit or any non-finite coefficient.
// Coefficient k multiplies X^k, as formulaText writes it.
std::vector<double> fitPolynomial(const QVector<double> &pixels, const QVector<double> &lambdas, int degree)
{
    if (pixels.isEmpty() || pixels.size() != lambdas.size())
        return {};
    const std::vector<double> x(pixels.begin(), pixels.end());
    const std::vector<double> y(lambdas.begin(), lambdas.end());
    std::vector<double> coefficients;
    PolynomialRegression<double> regression;
    if (!regression.fit(x, y, degree, coefficients))
        return {};
    for (double c : coefficients)
        if (!std::isfinite(c))
            return {};
    return coefficients;
}

// Two significant digits each, with '+' added before positive terms, so {400, 0.5, -0.0001} gives
// "Y(nm) = 4e+02+0.5*X^1-0.0001*X^2".
QString formulaText(const std::vector<double> &coefficients)
{
    if (coefficients.empty())
        return QStringLiteral("-");
    QString text = QStringLiteral("Y(nm) = ") + QString::number(coefficients[0], 'g', 2);
    for (size_t k = 1; k < coefficients.size(); ++k) {
        if (coefficients[k] > 0)
            text += QLatin1Char('+');
        text += QString::number(coefficients[k], 'g', 2) + QStringLiteral("*X^") + QString::number(k);
    }
    return text.contains(QStringLiteral("nan")) ? QStringLiteral("-") : text;
}

// The square of the Pearson correlation, in single precision.
float rSquared(const QVector<double> &estimated, const QVector<double> &theoretical)
{
    const float r = float(pearsonCorrelation(estimated, theoretical));
    return r * r;
}

QByteArray polynomialLine(const QVector<double> &pixels, const QVector<double> &lambdas,
                          const std::vector<double> &coefficients, bool temporary)
{
    if (coefficients.empty())
        return {};
    return DeviceCommandSet::encodeSPCC(pixels, lambdas, QVector<double>(coefficients.begin(), coefficients.end()),
                                        temporary);
}

bool isGpccReply(const QByteArray &piece)
{
    return piece.startsWith("GPCC");
}

namespace
{
// Caps both counts, so a damaged reply cannot make readFloats reserve a huge vector.
constexpr unsigned maxGpccCount = 255;

// Whitespace-separated fields after the "GPCC" word, read in order.
class FieldReader
{
public:
    // simplified() collapses runs of whitespace into single spaces. removeAll drops the one empty
    // field that splitting blank text leaves.
    explicit FieldReader(const QByteArray &text) : fields(text.simplified().split(' ')) { fields.removeAll({}); }
    bool unsignedValue(unsigned &out)
    {
        if (next >= fields.size())
            return false;
        bool ok = false;
        out = fields.at(next++).toUInt(&ok);
        return ok;
    }
    bool floatValue(float &out)
    {
        if (next >= fields.size())
            return false;
        bool ok = false;
        // Read with the C locale, so the decimal point is '.' whatever the user's locale.
        const double v = QLocale::c().toDouble(QString::fromLatin1(fields.at(next++)), &ok);
        out = float(v);
        return ok;
    }

private:
    QList<QByteArray> fields;
    int next = 0;
};

bool readFloats(FieldReader &reader, unsigned count, QVector<float> &out)
{
    out.reserve(int(count));
    for (unsigned i = 0; i < count; ++i) {
        float v = 0.0f;
        if (!reader.floatValue(v))
            return false;
        out << v;
    }
    return true;
}

std::optional<StoredPolynomial> refuse(const QByteArray &piece, const char *why)
{
    qDebug() << "[GPCC] answer ignored:" << why << piece.left(80);
    return std::nullopt;
}
} // namespace

// The reply is "GPCC version n c1..cn m p1..pm l1..lm". For example, "GPCC 1 2 400 0.5 1 100 450"
// gives coefficients {400, 0.5}, pixels {100} and lambdas {450}. A version other than 1 is
// returned with empty lists, and fields after the lambdas are ignored.
std::optional<StoredPolynomial> parseGpcc(const QByteArray &piece)
{
    if (!isGpccReply(piece))
        return std::nullopt;
    FieldReader reader(piece.mid(4));
    StoredPolynomial stored;
    if (!reader.unsignedValue(stored.version))
        return refuse(piece, "no format version");
    if (stored.version != 1)
        return stored;
    unsigned coefficientCount = 0;
    if (!reader.unsignedValue(coefficientCount))
        return refuse(piece, "no coefficient count");
    if (coefficientCount > maxGpccCount)
        return refuse(piece, "coefficient count over 255");
    if (!readFloats(reader, coefficientCount, stored.coeffs))
        return refuse(piece, "coefficient missing or not a number");
    unsigned pointCount = 0;
    if (!reader.unsignedValue(pointCount))
        return refuse(piece, "no point count");
    if (pointCount > maxGpccCount)
        return refuse(piece, "point count over 255");
    if (!readFloats(reader, pointCount, stored.pixels) || !readFloats(reader, pointCount, stored.lambdas))
        return refuse(piece, "point missing or not a number");
    return stored;
}

// Versions must match and every value must agree within 2e-6 of the larger magnitude. 450 and
// 450.0008 agree, since the limit is about 0.0009, while 450 and 450.001 do not.
bool samePolynomial(const StoredPolynomial &stored, const QByteArray &writtenLine)
{
    // The written line has the reply's layout after its four-letter word.
    const std::optional<StoredPolynomial> written = parseGpcc("GPCC" + writtenLine.mid(4));
    if (!written || written->version != stored.version)
        return false;
    const auto same = [](const QVector<float> &a, const QVector<float> &b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            // Seven significant digits on the wire, single precision on the board.
            if (std::abs(a.at(i) - b.at(i)) > 2e-6f * std::max(std::abs(a.at(i)), std::abs(b.at(i))))
                return false;
        }
        return true;
    };
    return same(written->coeffs, stored.coeffs) && same(written->pixels, stored.pixels) &&
           same(written->lambdas, stored.lambdas);
}

// Checks at most four points, stopping at the shorter list. The first bad point returns no points
// and a message. "532.4" becomes 532 and is marked rounded, while "0.4" rounds to 0 and is
// refused.
FixedPointCheck checkFixedPoints(const QStringList &wavelengthTexts, const QList<int> &pixels)
{
    FixedPointCheck check;
    for (int i = 0; i < 4 && i < wavelengthTexts.size() && i < pixels.size(); ++i) {
        FixedPoint point;
        point.typed = wavelengthTexts.at(i).trimmed();
        point.pixel = pixels.at(i);
        bool ok = false;
        const double typed = point.typed.toDouble(&ok);
        const double wavelength = std::round(typed);
        if (!ok || !std::isfinite(typed) || wavelength < 1 || wavelength > largestFixedPointField)
            return {{},
                    QCoreApplication::translate(
                        "MainWindow", "Lambda %1 \"%2\" is not a wavelength the device can store (from 1 to %3 nm). "
                                      "Nothing was written")
                        .arg(i + 1)
                        .arg(point.typed)
                        .arg(largestFixedPointField)};
        if (point.pixel < 0 || point.pixel > largestFixedPointField)
            return {{},
                    QCoreApplication::translate("MainWindow",
                                                "Pixel %1 (%2) is beyond what the device can store (from 0 to %3). "
                                                "Nothing was written")
                        .arg(i + 1)
                        .arg(point.pixel)
                        .arg(largestFixedPointField)};
        point.wavelength = int(wavelength);
        point.rounded = wavelength != typed;
        check.points << point;
    }
    return check;
}

QString fixedPointsSummary(const QList<FixedPoint> &points)
{
    QStringList lines;
    for (const FixedPoint &point : points) {
        lines << (point.rounded ? QCoreApplication::translate("MainWindow", "%1 nm (rounded from %2) at pixel %3")
                                      .arg(point.wavelength)
                                      .arg(point.typed)
                                      .arg(point.pixel)
                                : QCoreApplication::translate("MainWindow", "%1 nm at pixel %2")
                                      .arg(point.wavelength)
                                      .arg(point.pixel));
    }
    return lines.join(QLatin1Char('\n'));
}

// The point's index in the list is the slot number of its frame.
QList<QByteArray> fixedPointFrames(const QList<FixedPoint> &points)
{
    QList<QByteArray> frames;
    for (int i = 0; i < points.size(); ++i)
        frames << DeviceCommandSet::encodeWLA(i, quint32(points.at(i).pixel), quint32(points.at(i).wavelength));
    return frames;
}

// Cells are joined in list order: a tab between cells of one row, a newline when the row changes.
// Skipped columns leave no gap.
QString copyText(const QList<ClipCell> &cells)
{
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += cells.at(i).row == cells.at(i - 1).row ? QLatin1Char('\t') : QLatin1Char('\n');
        text += cells.at(i).text;
    }
    return text;
}

// "a\tb\nc" gives [[a, b], [c]]. A trailing newline adds a last row with one empty cell, and '\r'
// is kept in the cells.
QList<QStringList> pasteRows(const QString &text)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// With a 2048-pixel sensor and a 512-wide profile the scale is 4, so pixel 1001 gives 250.25 +
// 0.5, truncated to 250. A width of zero or less gives 0.
int profileX(float pixel, float sensorWidth, int profileWidth)
{
    if (sensorWidth <= 0 || profileWidth <= 0)
        return 0;
    const float scale = sensorWidth / float(profileWidth);
    return int(pixel / scale + 0.5f);
}

// Rounds to the nearest pixel, so x 250 on the same scale gives 1000.
int sensorPixel(double x, float sensorWidth, int profileWidth)
{
    if (sensorWidth <= 0 || profileWidth <= 0)
        return 0;
    return int(std::lround(x * double(sensorWidth) / double(profileWidth)));
}

// y grows downward: the minimum maps to height and the maximum to 0. {2, 4, 6} with height 100
// gives 100, 50 and 0.
QVector<double> profileHeights(const QVector<double> &values, double height)
{
    QVector<double> heights;
    if (values.isEmpty())
        return heights;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double span = *hi - *lo;
    heights.reserve(values.size());
    for (double v : values)
        heights << (span > 0 ? height - (v - *lo) / span * height : height / 2);
    return heights;
}

} // namespace WavelengthCalibration

namespace FactoryFlash
{

// Eight bytes padded with zeros, cut at the first space or after eight characters, so "AB 12"
// gives 'A', 'B' and six zeros.
QByteArray serialField(const QString &text)
{
    QByteArray field(8, '\0');
    for (int i = 0; i < 8 && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' '))
            break;
        field[i] = char(text.at(i).toLatin1());
    }
    return field;
}

// An unknown variant gives 0, the same code as the first name.
int typeCode(const QString &variant, const QStringList &variantNames)
{
    const int index = variantNames.indexOf(variant);
    return index < 0 ? 0 : index;
}

QByteArray AdvancedFallback::firstLine() const
{
    return DeviceCommandSet::encodeSADV3(values.typeCode, values.method, values.startNm, values.stopNm,
                                         values.pointCount, values.laserNm);
}

// An answer without "not supported" ends the chain with an empty line. Each refusal steps down one
// form, from 3 to 2 to 1. After form 1 is refused, the result is empty, and the debug message is
// written only the first time.
QByteArray AdvancedFallback::onAnswer(const QByteArray &answer)
{
    if (!answer.contains("not supported"))
        return {};
    switch (currentForm) {
    case 3:
        currentForm = 2;
        return DeviceCommandSet::encodeSADV2(values.typeCode, values.method, values.startNm, values.stopNm,
                                             values.pointCount, saturatingCast<quint32>(values.laserNm));
    case 2:
        currentForm = 1;
        return DeviceCommandSet::encodeSADV1(values.typeCode, values.method, values.startNm, values.stopNm,
                                             values.pointCount);
    default:
        if (!refusedAll)
            qDebug() << "[GADV] Couldn't set GADV : no known format is supported by the device";
        refusedAll = true;
        return {};
    }
}

} // namespace FactoryFlash

namespace CorrectionPanels
{

// An isReceived of 0 or 255, or a revNumber of 0, counts as no record. The record must also hold
// exactly three coefficients.
bool secondOrderShown(const SecondOrderParams &record)
{
    return record.isReceived != 0 && record.isReceived != 255 && record.revNumber != 0 &&
           record.coefficients.size() == 3;
}

bool selectiveWavelengthShown(const SelectiveWavelengthParams &record)
{
    return record.isValid != 0 && record.isValid != 255 && record.algorithm != 0 && record.nbBands == 3 &&
           record.cutoffs.size() >= 2 && record.redWeights.size() >= 3 && record.greenWeights.size() >= 3 &&
           record.blueWeights.size() >= 3;
}

PresetWeights presetWeights(Preset preset)
{
    switch (preset) {
    case Preset::White:
        return {1, 1, 1};
    case Preset::Red:
        return {1, 0, 0};
    case Preset::Green:
        return {0, 1, 0};
    case Preset::Blue:
        return {0, 0, 1};
    }
    return {};
}

namespace
{
// Empty when the pixel lies on the sensor; a width of 0 (no board yet) has no last pixel.
QString offSensorText(const QString &what, double pixel, int sensorWidth)
{
    if (pixel < 0)
        return QCoreApplication::translate("CorrectionPanels", "Nothing was sent: %1 (pixel %2) lies before the "
                                                               "sensor's first pixel, 0.")
            .arg(what)
            .arg(pixel);
    // With a 2048-pixel sensor the last pixel is 2047, so 2048 is refused, while pixel -1 is
    // refused at any width.
    if (sensorWidth > 0 && pixel > sensorWidth - 1)
        return QCoreApplication::translate("CorrectionPanels", "Nothing was sent: %1 (pixel %2) lies past the "
                                                               "sensor's last pixel, %3.")
            .arg(what)
            .arg(pixel)
            .arg(sensorWidth - 1);
    return {};
}
} // namespace

// The first failing rule wins, checked in this order: bound order, then each pixel, then the
// ratio.
QString secondOrderRefusal(const SecondOrderValues &values, int sensorWidth)
{
    if (values.lowerBound > values.upperBound)
        return QCoreApplication::translate("CorrectionPanels", "Nothing was sent: the lower bound SO_LB (%1) lies "
                                                               "above the upper bound SO_UB (%2).")
            .arg(values.lowerBound)
            .arg(values.upperBound);
    const std::pair<const char *, double> pixels[] = {{"SO_LB", values.lowerBound},
                                                      {"SO_UB", values.upperBound},
                                                      {"FO_CENTER", values.firstOrderCenter},
                                                      {"SO_CENTER", values.secondOrderCenter}};
    for (const auto &[name, pixel] : pixels) {
        const QString refusal = offSensorText(QLatin1String(name), pixel, sensorWidth);
        if (!refusal.isEmpty())
            return refusal;
    }
    if (values.ratio < 0)
        return QCoreApplication::translate("CorrectionPanels", "Nothing was sent: the scaling ratio SO_W / FO_W (%1) "
                                                               "cannot be negative.")
            .arg(values.ratio);
    return {};
}

QString selectiveWavelengthRefusal(const QList<int> &zoneStarts, int sensorWidth)
{
    for (int i = 0; i < zoneStarts.size(); ++i) {
        const int start = zoneStarts.at(i);
        // presetBoundary skips only the sensor check, and it still takes part in the order check
        // below. The refusal text is followed by a hint naming presetBoundary.
        if (start != presetBoundary) {
            const QString refusal = offSensorText(
                QCoreApplication::translate("CorrectionPanels", "the start of zone %1").arg(i + 2), start, sensorWidth);
            if (!refusal.isEmpty())
                return refusal + QLatin1Char(' ') +
                       QCoreApplication::translate("CorrectionPanels", "%1 leaves the zone unused.").arg(presetBoundary);
        }
        // Index i is the start of zone i + 2, so each start may not lie before the previous zone's
        // start.
        if (i > 0 && start < zoneStarts.at(i - 1))
            return QCoreApplication::translate("CorrectionPanels", "Nothing was sent: zone %1 starts at pixel %2, "
                                                                   "before zone %3 (pixel %4).")
                .arg(i + 2)
                .arg(start)
                .arg(i + 1)
                .arg(zoneStarts.at(i - 1));
    }
    return {};
}

} // namespace CorrectionPanels
