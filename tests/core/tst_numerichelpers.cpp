/*
 * Checks the free numeric helpers: saturating casts, statistics, elementwise arithmetic,
 * correlation, polynomial evaluation, interpolation, moving average, peak search, FWHM, order
 * checks and grid resampling. The QVector helpers take doubles directly. The pointer-based ones
 * get float copies made by toFloats, with x set to the sample index by indices(), so a peak's x is
 * its index. Scalars and arrays are compared with the fuzzy macros, and peak lists through
 * peakMismatch and COMPARE_PEAKS, which print the first differing point.
 */
#include "FuzzyCompare.h"
#include "NumericHelpers.h"
#include "SaturatingCast.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using Doubles = QVector<double>;
using Points = QList<QPointF>;

namespace
{

// Serves both as an input and as the expected result meaning "no width".
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Empty when both lists match point by point, else the first difference.
QString peakMismatch(const Points &actual, const Points &expected)
{
    // A length difference is reported first, before any point is compared.
    if (actual.size() != expected.size())
        return QStringLiteral("got %1 points, expected %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // Each coordinate is compared fuzzily, so float round-off in the helpers does not fail a
        // row.
        if (!fuzzyEqual(actual[i].x(), expected[i].x()) || !fuzzyEqual(actual[i].y(), expected[i].y()))
            return QStringLiteral("point %1 is (%2, %3), expected (%4, %5)")
                .arg(i)
                .arg(actual[i].x())
                .arg(actual[i].y())
                .arg(expected[i].x())
                .arg(expected[i].y());
    }
    // An empty string means a match; COMPARE_PEAKS passes only on it.
    return {};
}

std::vector<float> toFloats(const Doubles &v)
{
    // Each double is narrowed to float, as the pointer-based helpers take floats.
    return std::vector<float>(v.cbegin(), v.cend());
}

// Sample positions 0 to n-1, used as x so that x equals the index.
Doubles indices(int n)
{
    Doubles x(n);
    for (int i = 0; i < n; ++i)
        x[i] = i;
    return x;
}

// A bump of height 100 and sigma 3 samples on a baseline, one value per sample.
Doubles gaussians(int n, double baseline, const QVector<int> &centres, double height = 100.0)
{
    // The divisor 18 is 2 * 3², giving sigma 3; at a centre the bump adds its full height, so
    // baseline 10 peaks at 110.
    Doubles y(n, baseline);
    for (int i = 0; i < n; ++i) {
        for (int c : centres)
            y[i] += height * std::exp(-(i - c) * (i - c) / 18.0);
    }
    return y;
}

} // namespace

// The do/while(false) wrapper lets the macro stand as one statement, even after an if without
// braces.
#define COMPARE_PEAKS(actual, expected)                                                                                \
    do {                                                                                                               \
        const QString difference = peakMismatch(actual, expected);                                                     \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                                        \
    } while (false)

class TstNumericHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Values from outside that do not fit are held to the limit, NaN gives 0.
    void saturatingCast_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<qint64>("asUInt32");
        const double inf = std::numeric_limits<double>::infinity();
        // Fractions truncate toward zero (12.9 gives 12), and negatives clamp to 0 for the
        // unsigned type.
        QTest::newRow("in range") << 12.9 << qint64(12) << qint64(12);
        QTest::newRow("negative") << -12.9 << qint64(-12) << qint64(0);
        QTest::newRow("1e30") << 1e30 << qint64(INT_MAX) << qint64(UINT_MAX);
        QTest::newRow("-1e30") << -1e30 << qint64(INT_MIN) << qint64(0);
        QTest::newRow("+inf") << inf << qint64(INT_MAX) << qint64(UINT_MAX);
        QTest::newRow("-inf") << -inf << qint64(INT_MIN) << qint64(0);
        QTest::newRow("NaN") << NaN << qint64(0) << qint64(0);
        // 2^31 is just over INT_MAX, so the int cast saturates while quint32 holds it exactly.
        QTest::newRow("2^31") << 2147483648.0 << qint64(INT_MAX) << qint64(2147483648LL);
        // The float spacing just below 2^31 is 128, so 2147483520 survives the float(value) cast
        // in saturatingCast() unchanged and both int paths agree.
        QTest::newRow("largest float below 2^31") << 2147483520.0 << qint64(2147483520) << qint64(2147483520);
        QTest::newRow("int minimum") << -2147483648.0 << qint64(INT_MIN) << qint64(0);
    }

    void saturatingCast()
    {
        QFETCH(double, value);
        QFETCH(qint64, asInt);
        QFETCH(qint64, asUInt32);
        QCOMPARE(qint64(::saturatingCast<int>(value)), asInt);
        // The float path must give the same result as the double path for every row.
        QCOMPARE(qint64(::saturatingCast<int>(float(value))), asInt);
        QCOMPARE(qint64(::saturatingCast<quint32>(value)), asUInt32);
    }

    void statistics_data()
    {
        QTest::addColumn<Doubles>("v");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        // Deviations squared 2.25, 0.25, 0.25, 2.25 sum to 5; divided by n = 4 that gives 1.25,
        // not the 5/3 of the sample form.
        QTest::newRow("population form") << Doubles{1, 2, 3, 4} << 10.0 << 2.5 << std::sqrt(1.25);
        // sum(v^2)/n - mean^2 rounds to -1.7e-18 here: the root must not be NaN.
        QTest::newRow("constant 0.1") << Doubles{0.1, 0.1, 0.1} << 0.3 << 0.1 << 0.0;
        // An empty vector gives 0 for all three rather than a division by zero.
        QTest::newRow("empty") << Doubles{} << 0.0 << 0.0 << 0.0;
    }
    void statistics()
    {
        QFETCH(Doubles, v);
        QFETCH(double, sum);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        FUZZY_COMPARE(sumOf(v), sum);
        FUZZY_COMPARE(meanOf(v), mean);
        FUZZY_COMPARE(standardDeviation(v), deviation);
    }

    void elementwiseCoversCommonLength()
    {
        // multiplyElementwise stops at the shorter input: 1*4 and 2*5.
        FUZZY_COMPARE_ARRAYS(multiplyElementwise({1, 2, 3}, {4, 5}), (Doubles{4, 10}));
        FUZZY_COMPARE_ARRAYS(subtractScalar({1, 2, 3}, 1.5), (Doubles{-0.5, 0.5, 1.5}));
    }

    void correlation_data()
    {
        QTest::addColumn<Doubles>("x");
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<double>("pearson");
        QTest::addColumn<double>("squared");
        QTest::newRow("proportional") << Doubles{1, 2, 3} << Doubles{2, 4, 6} << 1.0 << 1.0;
        QTest::newRow("reversed") << Doubles{1, 2, 3} << Doubles{3, 2, 1} << -1.0 << 1.0;
        // A constant column gives 0 for both measures rather than NaN from a zero variance.
        QTest::newRow("constant y") << Doubles{1, 2, 3} << Doubles{5, 5, 5} << 0.0 << 0.0;
        QTest::newRow("constant x with rounding") << Doubles{0.1, 0.1, 0.1} << Doubles{1, 2, 3} << 0.0 << 0.0;
        QTest::newRow("empty") << Doubles{} << Doubles{} << 0.0 << 0.0;
        // Means over each whole vector (2.5 and 3), sums over the first two
        // points: C = 1, Vx = 2.5, Vy = 2; Pearson divides by the length of x.
        QTest::newRow("y shorter") << Doubles{1, 2, 3, 4} << Doubles{2, 4} << 1 / (4 * std::sqrt(1.25)) << 0.2;
    }
    void correlation()
    {
        QFETCH(Doubles, x);
        QFETCH(Doubles, y);
        QFETCH(double, pearson);
        QFETCH(double, squared);
        FUZZY_COMPARE(pearsonCorrelation(x, y), pearson);
        FUZZY_COMPARE(squaredCorrelation(x, y), squared);
    }

    void polyval_data()
    {
        QTest::addColumn<Doubles>("c");
        QTest::addColumn<int>("order");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Coefficients run from the constant term up: 1 + 2*2 + 3*4 = 17; order 1 uses only 1 +
        // 2*2 = 5.
        QTest::newRow("order 2") << Doubles{1, 2, 3} << 2 << 2.0 << 17.0;
        QTest::newRow("order 1 ignores the rest") << Doubles{1, 2, 3} << 1 << 2.0 << 5.0;
        QTest::newRow("x^0 is 1 at 0") << Doubles{1, 2, 3} << 2 << 0.0 << 1.0;
        // A negative order gives 0, and an order past the last coefficient uses only those
        // present.
        QTest::newRow("negative order") << Doubles{1, 2, 3} << -1 << 2.0 << 0.0;
        QTest::newRow("order beyond coefficients") << Doubles{1, 2, 3} << 5 << 2.0 << 17.0;
        QTest::newRow("no coefficients") << Doubles{} << 2 << 2.0 << 0.0;
    }
    void polyval()
    {
        QFETCH(Doubles, c);
        QFETCH(int, order);
        QFETCH(double, x);
        QFETCH(double, expected);
        const std::vector<double> coefficients(c.cbegin(), c.cend());
        FUZZY_COMPARE(::polyval(coefficients, order, x), expected);
        // The vector form must give the scalar result at every x.
        FUZZY_COMPARE_ARRAYS(polyvalVector(coefficients, order, {x, x}), (Doubles{expected, expected}));
    }

    void interpolateAt_data()
    {
        QTest::addColumn<Doubles>("xs");
        QTest::addColumn<Doubles>("ys");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        const Doubles xs{0, 10, 20};
        const Doubles ys{0, 100, 400};
        // Linear within a segment: 5 gives 50; 15 gives 100 + 0.5 * 300 = 250.
        QTest::newRow("first segment") << xs << ys << 5.0 << 50.0;
        QTest::newRow("last segment") << xs << ys << 15.0 << 250.0;
        QTest::newRow("on a knot") << xs << ys << 10.0 << 100.0;
        // Outside the knots the end segment is extended: slope 10 gives -50 at -5, slope 30 gives
        // 700 at 30.
        QTest::newRow("left of range") << xs << ys << -5.0 << -50.0;
        QTest::newRow("right of range") << xs << ys << 30.0 << 700.0;
        // Only the points both columns have are used, so slope 10 from (0,0) to (10,100) gives 200
        // at 20.
        QTest::newRow("ys shorter: first two points") << Doubles{0, 10, 20, 30} << Doubles{0, 100} << 20.0 << 200.0;
        QTest::newRow("one point") << Doubles{1} << Doubles{7} << 1.0 << 0.0;
        QTest::newRow("empty") << Doubles{} << Doubles{} << 1.0 << 0.0;
        // A segment with equal x at either end gives 0 rather than an infinite slope.
        QTest::newRow("vertical last segment") << Doubles{0, 10, 10} << Doubles{0, 1, 2} << 20.0 << 0.0;
        QTest::newRow("vertical first segment") << Doubles{0, 0, 10} << Doubles{0, 1, 2} << -5.0 << 0.0;
    }
    void interpolateAt()
    {
        QFETCH(Doubles, xs);
        QFETCH(Doubles, ys);
        QFETCH(double, x);
        QFETCH(double, expected);
        FUZZY_COMPARE(::interpolateAt(xs, ys, x), expected);
    }

    void movingAverage_data()
    {
        QTest::addColumn<Doubles>("input");
        QTest::addColumn<int>("w");
        QTest::addColumn<Doubles>("expected");
        // The rows are what results from copying the first and last w samples and giving every
        // other sample i the mean of the 2w values from i-w to i+w-1; for the ramp, i=2 gives
        // (0+1+2+3)/4 = 1.5.
        QTest::newRow("window longer on the left") << Doubles{0, 0, 4, 0, 0, 0} << 2 << Doubles{0, 0, 1, 1, 0, 0};
        QTest::newRow("ramp") << indices(10) << 2 << Doubles{0, 1, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 8, 9};
        QTest::newRow("width 0 taken as 1") << Doubles{0, 2, 4, 6} << 0 << Doubles{0, 1, 3, 6};
        QTest::newRow("negative width taken as 1") << Doubles{0, 2, 4, 6} << -5 << Doubles{0, 1, 3, 6};
        // With 2w equal to n no sample has a full window, so the input comes back unchanged.
        QTest::newRow("2w equal to n copies") << Doubles{1, 2, 3, 4} << 2 << Doubles{1, 2, 3, 4};
        QTest::newRow("huge width copies") << Doubles{1, 2, 3} << 1000000 << Doubles{1, 2, 3};
        // 2*INT_MAX would overflow an int; the expected result is still a plain copy.
        QTest::newRow("largest width copies") << Doubles{1, 2, 3} << INT_MAX << Doubles{1, 2, 3};
        QTest::newRow("two points") << Doubles{5, 6} << 1000000 << Doubles{5, 6};
        QTest::newRow("one point") << Doubles{5} << 1000000 << Doubles{5};
        QTest::newRow("empty") << Doubles{} << 1000000 << Doubles{};
    }
    void movingAverage()
    {
        QFETCH(Doubles, input);
        QFETCH(int, w);
        QFETCH(Doubles, expected);

        // Guard cells on both sides of the output catch a write past either end.
        const int n = input.size();
        const float guard = -12345.0f;
        const std::vector<float> in = toFloats(input);
        // The output starts one cell in, so the first and last cells are guards.
        std::vector<float> buffer(n + 2, guard);
        ::movingAverage(in.data(), buffer.data() + 1, n, w);
        QCOMPARE(buffer.front(), guard);
        QCOMPARE(buffer.back(), guard);
        FUZZY_COMPARE_ARRAYS(Doubles(buffer.cbegin() + 1, buffer.cend() - 1), expected);

        // The QVector overload must agree with the pointer form.
        FUZZY_COMPARE_ARRAYS(::movingAverage(input, w), expected);
    }

    void findPeaks_data()
    {
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<uint>("w1");
        QTest::addColumn<uint>("w2");
        QTest::addColumn<Points>("expected");
        QTest::newRow("flat") << Doubles(100, 10.0) << false << 15u << 5u << Points{};
        // A lone bump of height 100 on baseline 10 is reported at its centre as (50, 110).
        QTest::newRow("one bump") << gaussians(100, 10, {50}) << false << 15u << 5u << Points{{50, 110}};
        QTest::newRow("two bumps") << gaussians(100, 10, {40, 70}) << false << 15u << 5u
                                   << Points{{40, 110}, {70, 110}};
        // With invert a dip is found like a peak and reported with its own negative value.
        QTest::newRow("dip searched inverted")
            << gaussians(100, -10, {50}, -100) << true << 15u << 5u << Points{{50, -110}};
        // Capped at the long one, the two averages coincide: nothing stands out.
        QTest::newRow("short half-width above long one")
            << gaussians(100, 10, {50}) << false << 15u << 500u << Points{};
        // 30 samples with w1 = 15 are not longer than both windows, so nothing is reported.
        QTest::newRow("not longer than both windows") << gaussians(30, 10, {15}) << false << 15u << 5u << Points{};
        QTest::newRow("huge windows") << gaussians(100, 10, {50}) << false << 1000000u << 1000000u << Points{};
        QTest::newRow("zero short half-width taken as 1")
            << Doubles{0, 0, 0, 0, 5, 0, 0, 0, 0, 0} << false << 2u << 0u << Points{{4, 5}};
        Doubles step(100, 0.0);
        std::fill(step.begin() + 80, step.end(), 100.0);
        // The rise at sample 80 lasts to the end, and a run still open there yields no peak.
        QTest::newRow("run still open at the end") << step << false << 15u << 5u << Points{};
        // Weights of both signs: centroid -24 (dropped) and -0.4 (sample 0).
        QTest::newRow("centroid before the data")
            << Doubles{-1, -3, -3, -2, 0, -2, 2, -1, 0, 0, 2, -1} << false << 2u << 1u << Points{};
        QTest::newRow("centroid truncated to sample 0")
            << Doubles{3, -1, -3, -2, -3, 0, 0, -2, -3, 2, 0, 3} << false << 2u << 1u << Points{{0, 3}};
    }
    void findPeaks()
    {
        QFETCH(Doubles, y);
        QFETCH(bool, invert);
        QFETCH(uint, w1);
        QFETCH(uint, w2);
        QFETCH(Points, expected);
        const Doubles x = indices(y.size());
        const std::vector<float> xs = toFloats(x);
        const std::vector<float> ys = toFloats(y);
        // Sizes pass as the sample count; the last argument, 1.02f, is the same in every row.
        COMPARE_PEAKS(::findPeaks(xs.data(), ys.data(), y.size(), false, invert, w1, w2, 1.02f), expected);
    }

    void findPeaksInVectorsCapsCount()
    {
        const Doubles y = gaussians(100, 10, {50});
        // The third argument is 100000 in the first call and 100 in the second; the second call
        // also passes only the first 40 y values, and it expects no point.
        COMPARE_PEAKS(findPeaksInVectors(indices(100), y, 100000, false, false, 15, 5, 1.02f), (Points{{50, 110}}));
        COMPARE_PEAKS(findPeaksInVectors(indices(100), y.mid(0, 40), 100, false, false, 15, 5, 1.02f), Points{});
    }

    void fwhmAt_data()
    {
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<QPointF>("peak");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("expected");
        Doubles triangle(21);
        Doubles dip(21);
        for (int i = 0; i <= 20; ++i) {
            // The triangle peaks at 10 and is 5 at samples 5 and 15, so its width at half height
            // from level 0 is 10.
            triangle[i] = 10 - std::abs(i - 10);
            // The dip bottoms at 80; halfway to level 100 is 90, reached at samples 5 and 15,
            // again a width of 10.
            dip[i] = 80 + 2 * std::abs(i - 10);
        }
        QTest::newRow("triangle") << triangle << QPointF(10, 10) << false << 0.0 << 10.0;
        QTest::newRow("dip against 100") << dip << QPointF(10, 80) << true << 100.0 << 10.0;
        // Equal neighbours where a crossing is extrapolated: no width, and in
        // particular no -inf that would pass a "width < 50" filter.
        QTest::newRow("dip on a flat left edge")
            << Doubles{80, 80, 84, 88, 92, 96, 100} << QPointF(0, 80) << true << 100.0 << NaN;
        // A flat plateau never crosses half height, so no width is expected.
        QTest::newRow("peak on a flat plateau") << Doubles(5, 10.0) << QPointF(2, 10) << false << 0.0 << NaN;
        QTest::newRow("crossing at the first sample") << Doubles{2, 10, 2} << QPointF(0, 10) << false << 0.0 << NaN;
        QTest::newRow("crossing at the last sample") << Doubles{2, 10, 2} << QPointF(2, 10) << false << 0.0 << NaN;
        // A peak x outside the sampled range, a single sample, or no samples gives no width.
        QTest::newRow("peak beyond the data") << triangle << QPointF(30, 10) << false << 0.0 << NaN;
        QTest::newRow("one sample") << Doubles{10} << QPointF(0, 10) << false << 0.0 << NaN;
        QTest::newRow("no samples") << Doubles{} << QPointF(0, 10) << false << 0.0 << NaN;
    }
    void fwhmAt()
    {
        QFETCH(Doubles, y);
        QFETCH(QPointF, peak);
        QFETCH(bool, invert);
        QFETCH(double, level);
        QFETCH(double, expected);
        const std::vector<float> xs = toFloats(indices(y.size()));
        const std::vector<float> ys = toFloats(y);
        const float width = ::fwhmAt(peak, xs.data(), ys.data(), y.size(), invert, float(level));
        // NaN never compares equal, so an expected NaN is checked with isnan instead of
        // FUZZY_COMPARE.
        if (std::isnan(expected))
            QVERIFY2(std::isnan(width), qPrintable(QStringLiteral("got %1, expected no width").arg(width)));
        else
            FUZZY_COMPARE(width, expected);
    }

    void firstUnorderedIndex_data()
    {
        QTest::addColumn<Doubles>("xs");
        QTest::addColumn<int>("index");
        // -1 means strictly monotonic in either direction.
        QTest::newRow("rising") << Doubles{300, 301, 400} << -1;
        QTest::newRow("falling") << Doubles{400, 301, 300} << -1;
        // Otherwise the index is that of the first sample breaking the direction set by the first
        // two, a repeat included.
        QTest::newRow("first x twice") << Doubles{340, 340, 341} << 1;
        QTest::newRow("repeat further on") << Doubles{340, 341, 341, 342} << 2;
        QTest::newRow("turns back") << Doubles{300, 400, 350, 500} << 2;
        QTest::newRow("falling, then rising") << Doubles{500, 400, 450} << 2;
        // NaN compares false both ways, so it is reported at its own index.
        QTest::newRow("not a number") << Doubles{300, qQNaN(), 500} << 1;
        QTest::newRow("one point") << Doubles{300} << -1;
    }
    void firstUnorderedIndex()
    {
        QFETCH(Doubles, xs);
        QTEST(::firstUnorderedIndex(xs), "index");
    }

    void resampleToGrid_data()
    {
        QTest::addColumn<Doubles>("x");
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("stop");
        QTest::addColumn<int>("count");
        QTest::addColumn<Doubles>("gridX");
        QTest::addColumn<Doubles>("gridY");
        const Doubles grid{0, 2, 4, 6, 8};
        // The grid has count points in steps of (stop - start) / count, so 0 to 10 with 5 points
        // stops at 8, not 10.
        QTest::newRow("grid stops one step short")
            << Doubles{0, 10} << Doubles{0, 10} << 0.0 << 10.0 << 5 << grid << grid;
        QTest::newRow("right to left input") << Doubles{10, 0} << Doubles{10, 0} << 0.0 << 10.0 << 5 << grid << grid;
        // Grid points outside the input's x range get 0.
        QTest::newRow("outside the input is 0") << Doubles{0, 10} << Doubles{0, 10} << -4.0 << 16.0 << 5
                                                << Doubles{-4, 0, 4, 8, 12} << Doubles{0, 0, 4, 8, 0};
        // For a repeated x the later y is used, so 0 maps to 1, not 5.
        QTest::newRow("an x given twice: the later value, never 0")
            << Doubles{0, 0, 8} << Doubles{5, 1, 9} << 0.0 << 8.0 << 2 << Doubles{0, 4} << Doubles{1, 5};
        QTest::newRow("first line twice, same value")
            << Doubles{340, 340, 342} << Doubles{1, 1, 3} << 340.0 << 342.0 << 2 << Doubles{340, 341} << Doubles{1, 2};
        // Only the first two points are paired, so grid point 15, beyond x = 10, gets 0.
        QTest::newRow("y shorter than x") << Doubles{0, 10, 20} << Doubles{0, 10} << 0.0 << 20.0 << 4
                                          << Doubles{0, 5, 10, 15} << Doubles{0, 5, 10, 0};
        QTest::newRow("one point") << Doubles{4} << Doubles{7} << 0.0 << 8.0 << 2 << Doubles{0, 4} << Doubles{0, 0};
        QTest::newRow("no points") << Doubles{} << Doubles{} << 0.0 << 8.0 << 2 << Doubles{0, 4} << Doubles{0, 0};
        // A count of zero or less empties both outputs.
        QTest::newRow("count 0") << Doubles{0, 10} << Doubles{0, 10} << 0.0 << 10.0 << 0 << Doubles{} << Doubles{};
        QTest::newRow("negative count") << Doubles{0, 10} << Doubles{0, 10} << 0.0 << 10.0 << -3 << Doubles{}
                                        << Doubles{};
    }
    void resampleToGrid()
    {
        QFETCH(Doubles, x);
        QFETCH(Doubles, y);
        QFETCH(double, start);
        QFETCH(double, stop);
        QFETCH(int, count);
        QFETCH(Doubles, gridX);
        QFETCH(Doubles, gridY);
        // Both outputs start with stale contents of other sizes, so an exact match shows they are
        // replaced, not appended to.
        Doubles outX{99, 99, 99, 99, 99, 99, 99};
        Doubles outY{99};
        ::resampleToGrid(x, y, &outX, &outY, float(start), float(stop), count);
        FUZZY_COMPARE_ARRAYS(outX, gridX);
        FUZZY_COMPARE_ARRAYS(outY, gridY);
    }
};

// Unlike the other tests, this one runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TstNumericHelpers)
#include "tst_numerichelpers.moc"
