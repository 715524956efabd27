/*
 * Converts spectrum arrays between the chart's x units and y modes, and derives values from them.
 * Each function takes arrays and returns new ones, with no shared state. valuesAtSameX gives a
 * reference's values on a spectrum's own points, the index-by-index form that convertY and
 * intensitiesFromFile take. materialCoefficients brings x to nanometres through convertX, and
 * intensitiesFromFile undoes convertY's modes. The rest size smoothing, normalise, resample, pick
 * an exposure pixel window and test a live axis range.
 */
#include "DisplayPipeline.h"

#include "NumericHelpers.h"
#include "SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DisplayPipeline
{

namespace
{

constexpr double nmPerCm = 1e7;

template <typename F> QVector<double> mapped(const QVector<double> &x, F f)
{
    QVector<double> out(x.size());
    for (int i = 0; i < x.size(); ++i)
        out[i] = f(x[i]);
    return out;
}

// Wavelength in nm of a Raman shift s (cm⁻¹) from a laser at L nm.
double ramanToNm(double s, double L)
{
    // Inverse of the nm-to-Raman map: with L = 532, a shift of 615.2 cm⁻¹ gives 550 nm.
    return 1.0 / (1.0 / L - s / nmPerCm);
}

// A pixel index from a float that may be far outside int (a view zoomed far
// out, or next to the laser line): saturated, 0 for NaN.
int toPixel(float v)
{
    return saturatingCast<int>(v);
}

} // namespace

XConversion convertX(const QVector<double> &x, int unit, int mode, double laserNm, QVector<double> *out)
{
    const bool laserSet = laserNm > 0;
    const double L = laserNm;

    // Order matters. Computed data returns before out is touched, and a same-unit request copies x
    // even for pixels. Only after that does a pixel on either side hide the curve.
    if (unit == ComputedX)
        return XConversion::Unchanged;
    if (unit == mode) {
        *out = x;
        return XConversion::Converted;
    }
    // A pixel index has no wavelength, nor a wavelength a pixel.
    if (mode == Pixel || unit == Pixel)
        return XConversion::Hidden;

    switch (unit) {
    case Nanometre:
        // 500 nm gives 1e7 / 500 = 20000 cm⁻¹; the map is its own inverse.
        if (mode == WaveNumber) {
            *out = mapped(x, [](double v) { return nmPerCm / v; });
            return XConversion::Converted;
        }
        // L = 532 and 550 nm give (1/532 - 1/550) × 1e7 ≈ 615.2 cm⁻¹.
        if (mode == RamanShift && laserSet) {
            *out = mapped(x, [L](double v) { return (1.0 / L - 1.0 / v) * nmPerCm; });
            return XConversion::Converted;
        }
        break;
    case WaveNumber:
        if (mode == Nanometre) {
            *out = mapped(x, [](double v) { return nmPerCm / v; });
            return XConversion::Converted;
        }
        if (mode == RamanShift && laserSet) {
            *out = mapped(x, [L](double v) { return (1.0 / L - 1.0 / (nmPerCm / v)) * nmPerCm; });
            return XConversion::Converted;
        }
        break;
    case RamanShift:
        if (mode == Nanometre && laserSet) {
            *out = mapped(x, [L](double v) { return ramanToNm(v, L); });
            return XConversion::Converted;
        }
        if (mode == WaveNumber && laserSet) {
            *out = mapped(x, [L](double v) { return nmPerCm / ramanToNm(v, L); });
            return XConversion::Converted;
        }
        break;
    default:
        // An unknown unit leaves the display as it is. A known unit with no branch for mode, or a
        // Raman case without laser, falls through to Hidden below.
        return XConversion::Unchanged;
    }
    return XConversion::Hidden;
}

QVector<double> convertY(int mode, const QVector<double> &y, const QVector<double> &r,
                         const QVector<double> &coefficients, double noValue)
{
    if (mode != Reflectance && mode != Transmittance && mode != Absorbance)
        return y;

    // Every index starts as noValue, so an index the loop skips, or one beyond r, keeps it.
    QVector<double> out(y.size(), noValue);
    // A reference shorter than the spectrum has no value for the last points.
    const int n = std::min(y.size(), r.size());
    for (int i = 0; i < n; ++i) {
        const double ref = r[i];
        // Written so that a reference that is not a number fails it too.
        if (!(ref > 0))
            continue;
        switch (mode) {
        case Reflectance:
            // y 500, reference 1000 and coefficient 0.9 give 500 × 0.9 × 100 / 1000 = 45 %R.
            out[i] = y[i] * coefficients.value(i, 1.0) * 100.0 / ref;
            break;
        case Transmittance:
            out[i] = y[i] * 100.0 / ref;
            break;
        case Absorbance:
            // Base-10 absorbance: reference 1000 over y 100 gives 1.
            if (y[i] > 0)
                out[i] = std::log(ref / y[i]) / std::log(10.0);
            break;
        }
    }
    return out;
}

QVector<double> valuesAtSameX(const QVector<double> &x, const QVector<double> &referenceX,
                              const QVector<double> &referenceY)
{
    // m bounds both reference arrays. Requiring it to equal x.size() keeps std::equal within
    // referenceX, and that comparison is exact.
    const int m = std::min(referenceX.size(), referenceY.size());
    // The usual case, a reference on the spectrum's own grid, costs one pass.
    if (m == x.size() && std::equal(x.cbegin(), x.cend(), referenceX.cbegin()))
        return referenceY.mid(0, m);

    // The reference's points by ascending x, so each x is found by bisection;
    // a point whose x is not a number is at no x.
    QVector<int> order;
    order.reserve(m);
    for (int j = 0; j < m; ++j) {
        // A NaN is left out because it would break the ordering that the sort and the bisection
        // rely on.
        if (!std::isnan(referenceX[j]))
            order << j;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return referenceX[a] < referenceX[b]; });
    const auto xOf = [&](int index) { return referenceX[index]; };
    QVector<double> out(x.size(), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < x.size(); ++i) {
        const double v = x[i];
        // after is the first point at or above v - sameXDistance, and the scan stops past v +
        // sameXDistance.
        const auto after = std::lower_bound(order.cbegin(), order.cend(), v - sameXDistance,
                                            [&](int index, double bound) { return xOf(index) < bound; });
        // The nearest of the points within reach.
        double nearest = sameXDistance;
        for (auto it = after; it != order.cend() && xOf(*it) <= v + sameXDistance; ++it) {
            const double distance = std::abs(xOf(*it) - v);
            // With <=, a point exactly sameXDistance away still counts. Of two points at the same
            // distance, the later one in sorted order wins.
            if (distance <= nearest) {
                nearest = distance;
                out[i] = referenceY[*it];
            }
        }
    }
    return out;
}

int smoothingWindow(int width, int count)
{
    return movingAverageWindow(width, count);
}

QVector<double> intensitiesFromFile(int yUnit, const QVector<double> &y, const QVector<double> &r,
                                    const QVector<double> &coefficients)
{
    // Starts as y, so indices beyond r, and modes other than the three, keep the file's values.
    QVector<double> out(y);
    const int n = std::min(y.size(), r.size());
    for (int i = 0; i < n; ++i) {
        switch (yUnit) {
        case Reflectance: {
            const double c = coefficients.value(i, 1.0);
            // Undoes convertY: 45 %R with reference 1000 and coefficient 0.9 gives 1000 × 45 / 90
            // = 500. A coefficient not above 0, NaN included, gives 0.
            out[i] = c > 0 ? r[i] * y[i] / (100.0 * c) : 0.0;
            break;
        }
        case Transmittance:
            out[i] = r[i] * y[i] / 100.0;
            break;
        case Absorbance:
            out[i] = r[i] / std::pow(10.0, y[i]);
            break;
        default:
            break;
        }
    }
    return out;
}

QVector<double> materialCoefficients(const BaseSpectrum &material, const QVector<double> &xNm)
{
    const int m = std::min(material.x.size(), material.y.size());
    if (m == 0)
        return QVector<double>(xNm.size(), 1.0);
    QVector<double> mx = material.x.mid(0, m);
    QVector<double> my = material.y.mid(0, m);
    // Descending order is judged from the two end points alone and turned ascending for
    // upper_bound.
    if (m > 1 && mx.first() > mx.last()) {
        std::reverse(mx.begin(), mx.end());
        std::reverse(my.begin(), my.end());
    }
    QVector<double> out(xNm.size());
    for (int i = 0; i < xNm.size(); ++i) {
        const double x = xNm[i];
        // upper_bound finds the first point strictly above x. So an x equal to a point
        // interpolates from it with weight 0, and an x equal to the last point takes my.last().
        const auto above = std::upper_bound(mx.cbegin(), mx.cend(), x);
        if (above == mx.cbegin()) {
            out[i] = my.first();
        } else if (above == mx.cend()) {
            out[i] = my.last();
        } else {
            const int b = int(above - mx.cbegin());
            const double x0 = mx[b - 1];
            const double x1 = mx[b];
            // Between (400, 0.8) and (500, 0.9), x = 450 gives 0.85. When x1 is not above x0, the
            // upper value is taken instead of dividing.
            out[i] = x1 > x0 ? my[b - 1] + (my[b] - my[b - 1]) * (x - x0) / (x1 - x0) : my[b];
        }
    }
    return out;
}

bool materialCoefficients(const BaseSpectrum &material, const QVector<double> &x, int unit, double laserNm,
                          QVector<double> *out)
{
    out->clear();
    QVector<double> nm;
    // Computed x returns Unchanged and fails here like Hidden. out was cleared above, so a failure
    // leaves it empty.
    if (convertX(x, unit, Nanometre, laserNm, &nm) != XConversion::Converted)
        return false;
    *out = materialCoefficients(material, nm);
    return true;
}

QVector<double> smoothed(const QVector<double> &y, int width)
{
    return movingAverage(y, width);
}

float normalisationFactor(const QVector<double> &x, const QVector<double> &y, bool rangeEnabled, double rangeStart,
                          double rangeStop)
{
    float factor = 0.0f;
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        // With the range on, its bounds are strict, and a NaN x is skipped.
        if (rangeEnabled && !(rangeStart < x[i] && x[i] < rangeStop))
            continue;
        // Starting from 0, only a positive y raises the factor, and a NaN y fails the test.
        if (y[i] > factor)
            factor = float(y[i]);
    }
    // Nothing positive in range: dividing by 0 would blank the curve with inf/NaN.
    return factor > 0.0f ? factor : 1.0f;
}

QVector<double> uniformSamples(const BaseSpectrum &source, double first, double last, int count)
{
    if (count <= 0)
        return {};
    if (source.x.isEmpty())
        return QVector<double>(count, 0.0);
    QVector<double> gridX;
    QVector<double> gridY;
    resampleToGrid(source.x, source.y, &gridX, &gridY, float(first), float(last), count);
    return gridY;
}

QPair<int, int> pixelWindow(int xMode, double lower, double upper, float laserNm)
{
    const float lo = float(lower);
    const float hi = float(upper);
    switch (xMode) {
    // 400 nm gives (400 - 300) × 2 = 200.
    case Nanometre:
        // The sensor's nominal 0.5 nm per pixel from 300 nm.
        return {toPixel((lo - 300.0f) * 2.0f), toPixel((hi - 300.0f) * 2.0f)};
    case Pixel:
        return {toPixel(lo), toPixel(hi)};
    case WaveNumber:
    case RamanShift:
        if (laserNm > 0) {
            const float inverseLaser = 1.0f / laserNm;
            const float a = lo / 1e7f;
            const float b = hi / 1e7f;
            // Equality would divide by zero. In that case, as for other modes or no laser, the
            // full window 0..1200 below is returned.
            if (inverseLaser != a && inverseLaser != b)
                return {toPixel(1.0f / (inverseLaser - a)), toPixel(1.0f / (inverseLaser - b))};
        }
        break;
    default:
        break;
    }
    return {0, 1200};
}

// Data 10..20 with slack 0.1 allows 1 of extra width: 9.5..20.4 holds (0.9), while 9..21 does not
// (2). A zero data span needs the range to equal it exactly.
bool liveRangeHolds(double lower, double upper, double dataLower, double dataUpper, double slack)
{
    // Written so that a NaN anywhere fails it.
    return lower <= dataLower && dataLower <= dataUpper && dataUpper <= upper &&
           (upper - lower) - (dataUpper - dataLower) <= slack * (dataUpper - dataLower);
}

} // namespace DisplayPipeline
