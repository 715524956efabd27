/*
 * Statistics, polynomial evaluation, linear interpolation, smoothing, peak search, peak width and
 * resampling over numeric arrays, with no shared state between calls. The QVector entry points
 * copy their doubles into float vectors, call the pointer-based cores (movingAverage, findPeaks,
 * resampleUniform) and widen the results back to double. pearsonCorrelation is built from meanOf,
 * subtractScalar, multiplyElementwise, sumOf and standardDeviation. findPeaks locates peaks and
 * then calls refinePeaks, which uses firstIndexNotBelow. fwhmAt takes a point that findPeaks
 * returned and measures its width on the same arrays.
 */
#include "NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

double sumOf(const QVector<double> &v)
{
    return std::accumulate(v.cbegin(), v.cend(), 0.0);
}

double meanOf(const QVector<double> &v)
{
    // The empty check avoids 0/0, which would give NaN.
    return v.isEmpty() ? 0.0 : sumOf(v) / v.size();
}

double standardDeviation(const QVector<double> &v)
{
    if (v.isEmpty())
        return 0.0;
    // One pass gives E[v^2] - mean^2, so {1, 3} gives 10/2 - 2*2 = 1 and a deviation of 1.
    double sumOfSquares = 0.0;
    for (double e : v)
        sumOfSquares += e * e;
    const double mean = meanOf(v);
    // The one-pass form can fall a hair below zero for a constant vector.
    return std::sqrt(std::max(0.0, sumOfSquares / v.size() - mean * mean));
}

QVector<double> multiplyElementwise(const QVector<double> &a, const QVector<double> &b)
{
    // Elements past the shorter length are dropped, so lengths 3 and 5 give 3 products.
    const int n = std::min(a.size(), b.size());
    QVector<double> product(n);
    for (int i = 0; i < n; ++i)
        product[i] = a[i] * b[i];
    return product;
}

QVector<double> subtractScalar(const QVector<double> &v, double s)
{
    QVector<double> difference(v.size());
    for (int i = 0; i < v.size(); ++i)
        difference[i] = v[i] - s;
    return difference;
}

double pearsonCorrelation(const QVector<double> &x, const QVector<double> &y)
{
    // standardDeviation is 0 for an empty or constant vector, which makes the product 0 and
    // triggers the early return. For x = {1,2,3} and y = {2,4,6}, 3 * sqrt(2/3) * sqrt(8/3) = 4,
    // and the product sum (-1)(-2) + 0 + (1)(2) = 4 gives r = 1.
    const double denominator = x.size() * standardDeviation(x) * standardDeviation(y);
    if (denominator == 0.0)
        return 0.0; // empty or constant: no correlation to speak of
    const QVector<double> products = multiplyElementwise(subtractScalar(x, meanOf(x)), subtractScalar(y, meanOf(y)));
    return sumOf(products) / denominator;
}

double squaredCorrelation(const QVector<double> &x, const QVector<double> &y)
{
    const double meanX = meanOf(x);
    const double meanY = meanOf(y);
    const int n = std::min(x.size(), y.size());
    double covariance = 0.0;
    double varianceX = 0.0;
    double varianceY = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - meanX;
        const double dy = y[i] - meanY;
        covariance += dx * dy;
        varianceX += dx * dx;
        varianceY += dy * dy;
    }
    // The same x = {1,2,3} and y = {2,4,6} give covariance 4 and variances 2 and 8, so 16 / 16 =
    // 1. A constant vector makes the covariance 0, so the floor only stops a division by zero.
    return covariance * covariance / std::max(1e-10, varianceX * varianceY);
}

bool isNaN(float x)
{
    return std::isnan(x);
}

double polyval(const std::vector<double> &c, int order, double x)
{
    // The 64-bit min lets an empty c give -1, and so does an order of -1, and then the loop never
    // runs. For c of size 3 and order 5, powers 0..2 are summed.
    const qint64 highestPower = std::min<qint64>(order, qint64(c.size()) - 1);
    double value = 0.0;
    for (int p = 0; p <= highestPower; ++p)
        value += c[p] * std::pow(x, p);
    return value;
}

QVector<double> polyvalVector(const std::vector<double> &c, int order, const QVector<double> &xs)
{
    QVector<double> values(xs.size());
    for (int i = 0; i < xs.size(); ++i)
        values[i] = polyval(c, order, xs[i]);
    return values;
}

namespace
{

// y on the straight line through (x0, y0) and (x1, y1), evaluated relative to
// the anchor (xa, ya), which is one of the two points. 0 for a vertical line.
double onLine(double x0, double y0, double x1, double y1, double xa, double ya, double x)
{
    if (x1 == x0)
        return 0.0;
    return ya + (y1 - y0) * (x - xa) / (x1 - x0);
}

} // namespace

double interpolateAt(const QVector<double> &xs, const QVector<double> &ys, double x)
{
    const int n = std::min(xs.size(), ys.size());
    if (n < 2)
        return 0.0;
    const auto end = xs.cbegin() + n;
    // a is the first index whose x is not below the target, or n when none is. A NaN element also
    // stops the search.
    const int a = int(std::find_if(xs.cbegin(), end, [x](double v) { return !(v < x); }) - xs.cbegin());
    // The target is at or left of xs[0], so the first segment is extended from its left end.
    if (a == 0)
        return onLine(xs[0], ys[0], xs[1], ys[1], xs[0], ys[0], x);
    // a == n-1 means the target lies on the last segment, and a == n means past it. Both are
    // anchored at the last point: xs = {0,1,2}, ys = {0,10,20} and x = 1.5 give 20 + 10 * (-0.5) /
    // 1 = 15.
    if (a >= n - 1)
        return onLine(xs[n - 2], ys[n - 2], xs[n - 1], ys[n - 1], xs[n - 1], ys[n - 1], x);
    // This is an interior segment anchored at its left end: with the same data, x = 0.5 gives a =
    // 1 and 0 + 10 * 0.5 = 5.
    return onLine(xs[a - 1], ys[a - 1], xs[a], ys[a], xs[a - 1], ys[a - 1], x);
}

int firstUnorderedIndex(const QVector<double> &xs)
{
    if (xs.size() < 2)
        return -1;
    // The first pair sets the direction. Equal first values give false, so i = 1 fails at once:
    // {1,1,2} returns 1 and {3,2,2} returns 2.
    const bool rising = xs.at(1) > xs.at(0);
    for (int i = 1; i < xs.size(); ++i) {
        const bool onward = rising ? xs.at(i) > xs.at(i - 1) : xs.at(i) < xs.at(i - 1);
        if (!onward)
            return i;
    }
    return -1;
}

void movingAverage(const float *input, float *output, int n, int w)
{
    if (n <= 0)
        return;
    // The copy comes first so the edges, and every output when the window is 0, keep their input
    // values.
    std::copy(input, input + n, output);

    const qint64 window = movingAverageWindow(w, n);
    if (window == 0)
        return;
    const qint64 half = window / 2;

    // A running window sum keeps this linear; summing in double avoids drift.
    double windowSum = 0.0;
    // The first window, input[0 .. window-1], is the mean for i = half.
    for (qint64 j = 0; j < window; ++j)
        windowSum += input[j];
    for (qint64 i = half; i < n - half; ++i) {
        output[i] = float(windowSum / double(window));
        // The window slides by adding input[i+half] and dropping input[i-half]. For n = 6 and w =
        // 1, outputs 1..4 are (in0+in1)/2 .. (in3+in4)/2, and the last read, in5, is still in
        // bounds.
        windowSum += double(input[i + half]) - double(input[i - half]);
    }
}

int movingAverageWindow(int w, int n)
{
    // 64-bit so that widths up to the dialog's limit cannot overflow 2w.
    const qint64 window = 2 * qint64(std::max(w, 1));
    // For example, w = 3 and n = 10 give 6, w = 0 is taken as 1 and gives 2, and w = 1 with n = 2
    // gives 0.
    return window < n ? int(window) : 0;
}

QVector<double> movingAverage(const QVector<double> &v, int w)
{
    // The values are narrowed to float here, and the results are widened back afterwards.
    const std::vector<float> input(v.cbegin(), v.cend());
    std::vector<float> output(input.size());
    movingAverage(input.data(), output.data(), int(input.size()), w);
    return QVector<double>(output.cbegin(), output.cend());
}

namespace
{

int firstIndexNotBelow(const float *x, int n, float bound)
{
    // The result is n when every x is below the bound. A NaN counts as not below.
    return int(std::find_if(x, x + n, [bound](float v) { return !(v < bound); }) - x);
}

// Moves every peak to the highest sample within +-5 x units of it.
void refinePeaks(QList<QPointF> &peaks, const float *x, const std::vector<float> &y, int n)
{
    constexpr float searchRadius = 5.0f;
    for (QPointF &peak : peaks) {
        // The search interval is clipped to the data's first and last x. findPeaks only calls this
        // with n >= 3, so x[n-1] exists.
        const float lower = std::max(x[0], float(peak.x()) - searchRadius);
        const float upper = std::min(x[n - 1], float(peak.x()) + searchRadius);
        // The upper bound is excluded. Because the comparison is strict, the earlier of two equal
        // maxima wins.
        for (int j = firstIndexNotBelow(x, n, lower); j < n && x[j] < upper; ++j) {
            if (y[j] > peak.y())
                peak = QPointF(x[j], y[j]);
        }
    }
}

} // namespace

QList<QPointF> findPeaks(const float *x, const float *y, int n, bool pixelMode, bool invert, unsigned w1, unsigned w2,
                         float ratio)
{
    Q_UNUSED(pixelMode)
    // A short window wider than the long one would reach past the array.
    const qint64 longHalf = std::max<qint64>(w1, 1);
    const qint64 shortHalf = std::clamp<qint64>(w2, 1, longHalf);
    // The loop reads signal[i + longHalf] up to index n-1, so w1 = 15 needs n >= 31.
    if (n <= 2 * longHalf)
        return {};

    // The signal is a copy, so negating it leaves the caller's y untouched.
    std::vector<float> signal(y, y + n);
    if (invert) {
        for (float &v : signal)
            v = -v;
    }

    float longAverage = 0.0f;
    for (qint64 j = 0; j < 2 * longHalf; ++j)
        longAverage += signal[j];
    longAverage /= float(2 * longHalf);
    // The short average starts from the long one's value and then moves only by the short window's
    // increments.
    float shortAverage = longAverage;

    QList<QPointF> peaks;
    float weight = 0.0f;
    float weightedPosition = 0.0f;
    bool inPeak = false;
    for (qint64 i = longHalf; i < n - longHalf; ++i) {
        shortAverage += (signal[i + shortHalf] - signal[i - shortHalf]) / float(2 * shortHalf);
        // After the update at i, the long window covers i-longHalf+1 .. i+longHalf.
        longAverage += (signal[i + longHalf] - signal[i - longHalf]) / float(2 * longHalf);
        if (shortAverage > longAverage * ratio) {
            // The short average is the weight: at i = 10, 11 and 12 with weights 1, 2 and 1, the
            // centroid is 44 / 4 = 11.
            weight += shortAverage;
            weightedPosition += float(i) * shortAverage;
            inPeak = true;
        } else if (inPeak) {
            // A run whose weights sum to exactly zero ends the search with an empty list, which
            // also drops the peaks already found.
            if (weight == 0.0f)
                return {};
            // Weights of mixed sign (a signal around zero) can put the
            // centroid anywhere, even outside the data: such a run is dropped.
            // The centroid is truncated, so (-1, 0) still means sample 0.
            const float centroid = weightedPosition / weight;
            if (centroid > -1.0f && centroid < float(n)) {
                // Truncation turns 11.7 into sample 11.
                const int k = int(centroid);
                peaks.append(QPointF(x[k], signal[k]));
            }
            weight = 0.0f;
            weightedPosition = 0.0f;
            inPeak = false;
        }
    }

    // The refinement runs on the possibly negated signal, so with invert it seeks the deepest dip.
    refinePeaks(peaks, x, signal, n);
    if (invert) {
        for (QPointF &peak : peaks)
            peak.setY(-peak.y());
    }
    return peaks;
}

QList<QPointF> findPeaksInVectors(const QVector<double> &x, const QVector<double> &y, int n, bool pixelMode,
                                  bool invert, unsigned w1, unsigned w2, float ratio)
{
    const std::vector<float> xs(x.cbegin(), x.cend());
    const std::vector<float> ys(y.cbegin(), y.cend());
    // The count is the smallest of n and the two lengths. The conversion to float happens above.
    const int count = std::min({n, x.size(), y.size()});
    return findPeaks(xs.data(), ys.data(), count, pixelMode, invert, w1, w2, ratio);
}

float fwhmAt(const QPointF &peak, const float *x, const float *y, int n, bool invert, float level)
{
    constexpr float noWidth = std::numeric_limits<float>::quiet_NaN();
    // This is midway between the peak and the baseline: a peak of 100 over level 0 gives 50, and a
    // dip of 20 under level 100 gives 60.
    const float halfLevel = (float(peak.y()) + level) / 2.0f;
    const auto isPastHalf = [&](int k) { return invert ? y[k] > halfLevel : y[k] < halfLevel; };

    // A peak from findPeaks carries an exact sample x, so centre lands on that sample.
    const int centre = firstIndexNotBelow(x, n, float(peak.x()));
    if (centre >= n)
        return noWidth;

    int left = 0;
    // The walk stops at 1, so sample 0 is never tested. With no crossing, left stays 0.
    for (int k = centre; k >= 1; --k) {
        if (isPastHalf(k)) {
            left = k;
            break;
        }
    }
    int right = n - 1;
    // With no crossing to the right, right stays n-1.
    for (int k = centre; k < n; ++k) {
        if (isPastHalf(k)) {
            right = k;
            break;
        }
    }

    // Each crossing needs two distinct neighbours to interpolate between.
    if (right < 1 || left > n - 2)
        return noWidth;
    // Both differences are divisors below.
    const float rightRise = y[right - 1] - y[right];
    const float leftRise = y[left + 1] - y[left];
    if (rightRise == 0.0f || leftRise == 0.0f)
        return noWidth;

    // x[right-1] = 10 with y = 60 and x[right] = 11 with y = 40 give 10 - 10 * (-1) / 20 = 10.5
    // for half level 50. A left pair at 4 (y = 40) and 5 (y = 60) gives 4.5, so the width is 6.
    const float rightX = x[right - 1] - (y[right - 1] - halfLevel) * (x[right - 1] - x[right]) / rightRise;
    const float leftX = x[left + 1] - (x[left + 1] - x[left]) * (y[left + 1] - halfLevel) / leftRise;
    return rightX - leftX;
}

void resampleUniform(const float *xs, const float *ys, int n, float start, float step, float *outX, float *outY, int m)
{
    // With no grid points, nothing is written.
    if (m <= 0)
        return;

    // Own copies: the input may be reversed, and may share memory with the outputs.
    std::vector<float> inX;
    std::vector<float> inY;
    if (n >= 2) {
        inX.assign(xs, xs + n);
        inY.assign(ys, ys + n);
        // Only the end values decide whether the input is reversed.
        if (inX.front() > inX.back()) {
            std::reverse(inX.begin(), inX.end());
            std::reverse(inY.begin(), inY.end());
        }
    }

    for (int i = 0; i < m; ++i) {
        // The grid is written and zeroed even when there is too little input to interpolate.
        outX[i] = start + float(i) * step;
        outY[i] = 0.0f;
    }
    if (n < 2)
        return;

    // k is the upper end of the current segment. It only moves forward because the grid ascends,
    // so the whole pass is a single merge.
    int k = 1;
    for (int i = 0; i < m; ++i) {
        const float g = outX[i];
        if (g < inX[0])
            continue;
        // inX = {0,2,4}, inY = {0,10,20} and g = 3 stop at k = 2, giving 10 + 10 * 1/2 = 15. g = 5
        // drives k to n.
        while (k < n && g > inX[k])
            ++k;
        if (k == n)
            break; // past the input: this and every later grid point stay 0
        const float width = inX[k] - inX[k - 1];
        // No width: g lies on an x the input gives twice, and takes the value
        // the next segment starts from rather than a 0 found nowhere in the data.
        outY[i] = width != 0.0f ? inY[k - 1] + (inY[k] - inY[k - 1]) * (g - inX[k - 1]) / width : inY[k];
    }
}

void resampleToGrid(const QVector<double> &x, const QVector<double> &y, QVector<double> *outX, QVector<double> *outY,
                    float start, float stop, int count)
{
    // With a null output, neither output is touched.
    if (!outX || !outY)
        return;
    const int n = std::min(x.size(), y.size());
    // A negative count becomes 0, and both outputs are then replaced by empty vectors.
    const int m = std::max(count, 0);
    const std::vector<float> xs(x.cbegin(), x.cbegin() + n);
    const std::vector<float> ys(y.cbegin(), y.cbegin() + n);
    std::vector<float> gridX(m);
    std::vector<float> gridY(m);
    if (m > 0) {
        // start 400, stop 500 and m = 100 give step 1 and grid points 400..499.
        const float step = (stop - start) / float(m);
        resampleUniform(xs.data(), ys.data(), n, start, step, gridX.data(), gridY.data(), m);
    }
    *outX = QVector<double>(gridX.cbegin(), gridX.cend());
    *outY = QVector<double>(gridY.cbegin(), gridY.cend());
}
