/*
 * Checks the pure functions of DisplayPipeline with table-driven Qt tests: unit conversion of x,
 * display modes of y against a reference and a material, the reverse mapping from file values back
 * to counts, interpolation, lookup by x, smoothing, normalisation, pixel windows and live
 * y-ranges. Each *_data slot adds typed rows, and the paired slot fetches them and compares, using
 * FUZZY_COMPARE_ARRAYS for vectors. In the rows, x codes are 0 nm, 1 pixel, 2 wave number, 3 Raman
 * shift and 4 computed, and y codes are 0 intensity, 1 %R, 2 %T and 3 absorbance.
 */
#include "DisplayPipeline.h"
#include "FuzzyCompare.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace DisplayPipeline;
using Doubles = QVector<double>;

// Registers XConversion as a metatype so it can serve as a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(XConversion)

class TstDisplayPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertX_data();
    void convertX();
    void convertY_data();
    void convertY();
    void intensitiesFromFile_data();
    void intensitiesFromFile();
    void materialCoefficients_data();
    void materialCoefficients();
    void materialOnPointsWithoutWavelength_data();
    void materialOnPointsWithoutWavelength();
    void referencePairsByX_data();
    void referencePairsByX();
    void smoothingWindow_data();
    void smoothingWindow();
    void normalisationFactor_data();
    void normalisationFactor();
    void pixelWindow_data();
    void pixelWindow();
    void liveRangeHolds_data();
    void liveRangeHolds();
    void uniformSamples();
};

// The rows convert through wave numbers, 1e7 / nm, so 600 nm is 16666.667. With a 532 nm laser the
// Raman shift is 1e7 / 532 - 1e7 / 600, about 2130.33, and 500 nm lies below the laser at about
// -1203.01.
void TstDisplayPipeline::convertX_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("laser");
    QTest::addColumn<XConversion>("conversion");
    QTest::addColumn<Doubles>("expected");

    const auto converted = XConversion::Converted;
    const auto hidden = XConversion::Hidden;
    const auto unchanged = XConversion::Unchanged;
    const Doubles nm{600};
    const Doubles waveNumber{1e7 / 600};
    const Doubles shift{2130.3285};

    QTest::newRow("nm in nm") << nm << 0 << 0 << 0.0 << converted << nm;
    QTest::newRow("nm in wave number") << nm << 0 << 2 << 0.0 << converted << Doubles{16666.6667};
    QTest::newRow("nm in Raman, 532 nm laser") << nm << 0 << 3 << 532.0 << converted << shift;
    QTest::newRow("below the laser: negative shift")
        << Doubles{500} << 0 << 3 << 532.0 << converted << Doubles{-1203.0075};
    // With laser 0 the Raman shift cannot be formed, so the curve is Hidden and nothing is
    // written. Pixel mode has no place for a wavelength either.
    QTest::newRow("nm in Raman without laser") << nm << 0 << 3 << 0.0 << hidden << Doubles{};
    QTest::newRow("nm in pixel") << nm << 0 << 1 << 0.0 << hidden << Doubles{};
    // Pixel indices are no wavelength: drawn on the pixel axis only.
    QTest::newRow("pixel data in pixel mode") << Doubles{12, 13} << 1 << 1 << 0.0 << converted << Doubles{12, 13};
    for (int mode : {0, 2, 3}) {
        QTest::addRow("pixel data in mode %d", mode) << Doubles{12, 13} << 1 << mode << 532.0 << hidden << Doubles{};
    }
    QTest::newRow("wave number in nm") << waveNumber << 2 << 0 << 0.0 << converted << nm;
    QTest::newRow("wave number in Raman") << waveNumber << 2 << 3 << 532.0 << converted << shift;
    QTest::newRow("wave number in pixel") << waveNumber << 2 << 1 << 532.0 << hidden << Doubles{};
    QTest::newRow("Raman in nm") << shift << 3 << 0 << 532.0 << converted << nm;
    QTest::newRow("Raman in wave number") << shift << 3 << 2 << 532.0 << converted << waveNumber;
    QTest::newRow("Raman in nm without laser") << shift << 3 << 0 << 0.0 << hidden << Doubles{};
    // Raman data shown as Raman needs no laser, so it counts as Converted even with laser 0.
    QTest::newRow("Raman in Raman without laser") << shift << 3 << 3 << 0.0 << converted << shift;
    // This is the only row that expects Unchanged, and it also expects nothing written to out.
    QTest::newRow("computed in pixel mode") << nm << 4 << 1 << 0.0 << unchanged << Doubles{};
}

void TstDisplayPipeline::convertX()
{
    QFETCH(Doubles, x);
    QFETCH(int, unit);
    QFETCH(int, mode);
    QFETCH(double, laser);
    QFETCH(XConversion, conversion);
    QFETCH(Doubles, expected);

    // out starts empty, and every Hidden or Unchanged row expects it to stay empty.
    Doubles out;
    QCOMPARE(DisplayPipeline::convertX(x, unit, mode, laser, &out), conversion);
    FUZZY_COMPARE_ARRAYS(out, expected);
}

// The rows expect %T = 100 * y / reference, %R = %T * coefficient and absorbance = log10(reference
// / y). For example, 10 against 20 with coefficient 0.5 gives 25 %R, and 100 against 1000 gives
// absorbance 1.
void TstDisplayPipeline::convertY_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Doubles>("reference");
    QTest::addColumn<Doubles>("coefficients");
    QTest::addColumn<Doubles>("expected");

    // A point without value is a gap (NaN), as the chart and the colorimetry
    // ask: never 0, which reads as a measured black.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    const Doubles y{10, 200, 3000};
    QTest::newRow("intensity passes through") << 0 << y << Doubles{} << Doubles{} << y;
    QTest::newRow("%T of the reference itself") << 2 << y << y << Doubles{} << Doubles{100, 100, 100};
    // A reference of 0, below 0 or NaN, or a point past the reference's end, makes a gap at that
    // point only. The neighbours still convert: 3000 against 30 gives 10000 %T.
    QTest::newRow("%T where the reference is 0 or below")
        << 2 << y << Doubles{10, 0, -5} << Doubles{} << Doubles{100, gap, gap};
    QTest::newRow("%T where the reference is not a number") << 2 << y << Doubles{10, gap, 30} << Doubles{}
                                                            << Doubles{100, gap, 10000};
    QTest::newRow("%R with coefficients")
        << 1 << y << Doubles{20, 200, 3000} << Doubles{0.5, 0.9, 1} << Doubles{25, 90, 100};
    // No coefficient known (no board yet): %R is %T, never 0.
    QTest::newRow("%R without coefficients") << 1 << y << y << Doubles{} << Doubles{100, 100, 100};
    QTest::newRow("%R where the reference is 0") << 1 << y << Doubles{20, 0, 3000} << Doubles{0.5, 0.9, 1}
                                                 << Doubles{25, gap, 100};
    QTest::newRow("absorbance of the reference itself") << 3 << y << y << Doubles{} << Doubles{0, 0, 0};
    QTest::newRow("absorbance of a tenth") << 3 << Doubles{100} << Doubles{1000} << Doubles{} << Doubles{1};
    // Counts of 0 or below have no logarithm, so they give gaps.
    QTest::newRow("absorbance of 0 and below")
        << 3 << Doubles{0, -4} << Doubles{100, 100} << Doubles{} << Doubles{gap, gap};
    QTest::newRow("reference shorter than the spectrum") << 2 << y << Doubles{20} << Doubles{} << Doubles{50, gap, gap};
}

void TstDisplayPipeline::convertY()
{
    QFETCH(int, mode);
    QFETCH(Doubles, y);
    QFETCH(Doubles, reference);
    QFETCH(Doubles, coefficients);
    QFETCH(Doubles, expected);

    FUZZY_COMPARE_ARRAYS(
        DisplayPipeline::convertY(mode, y, reference, coefficients, std::numeric_limits<double>::quiet_NaN()),
        expected);
}

// Each row expects the counts that reproduce the file's values when shown in the file's mode. For
// example, 50 %R against 300 with material 0.5 is 50 / 100 * 300 / 0.5 = 300 counts, and
// absorbance 1 against 1000 is 1000 / 10 = 100 counts.
void TstDisplayPipeline::intensitiesFromFile_data()
{
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Doubles>("reference");
    QTest::addColumn<Doubles>("coefficients");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("%T against ones") << 2 << Doubles{50, 50} << Doubles{1, 1} << Doubles{} << Doubles{0.5, 0.5};
    // %R = counts / reference x material x 100: the material comes out again.
    QTest::newRow("%R against a material of 0.5 and 0.8")
        << 1 << Doubles{50, 40} << Doubles{300, 300} << Doubles{0.5, 0.8} << Doubles{300, 150};
    QTest::newRow("%R without material, as %T") << 1 << Doubles{50} << Doubles{300} << Doubles{} << Doubles{150};
    QTest::newRow("absorbance 1 against 1000") << 3 << Doubles{1} << Doubles{1000} << Doubles{} << Doubles{100};
    QTest::newRow("intensity unchanged") << 0 << Doubles{7, 8} << Doubles{2, 2} << Doubles{} << Doubles{7, 8};
}

void TstDisplayPipeline::intensitiesFromFile()
{
    QFETCH(int, yUnit);
    QFETCH(Doubles, y);
    QFETCH(Doubles, reference);
    QFETCH(Doubles, coefficients);
    QFETCH(Doubles, expected);

    const Doubles intensities = DisplayPipeline::intensitiesFromFile(yUnit, y, reference, coefficients);
    FUZZY_COMPARE_ARRAYS(intensities, expected);
    // Shown in the file's mode against the same reference and material, the file's values come back.
    const Doubles material = coefficients.isEmpty() ? Doubles(y.size(), 1.0) : coefficients;
    // Intensity rows are not round-tripped; the row above already expects them to pass through
    // unchanged.
    if (yUnit != 0)
        FUZZY_COMPARE_ARRAYS(DisplayPipeline::convertY(yUnit, intensities, reference, material, 0.0), y);
}

void TstDisplayPipeline::materialCoefficients_data()
{
    QTest::addColumn<Doubles>("materialX");
    QTest::addColumn<Doubles>("materialY");
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("expected");

    const Doubles grid{400, 500, 600, 700};
    const Doubles c{0.5, 0.6, 0.7, 0.8};
    QTest::newRow("on the material's own points, red end included") << grid << c << grid << c;
    QTest::newRow("between points") << grid << c << Doubles{450, 690} << Doubles{0.55, 0.79};
    QTest::newRow("beyond the ends, the end's value") << grid << c << Doubles{300, 800} << Doubles{0.5, 0.8};
    QTest::newRow("descending material") << Doubles{700, 600, 500, 400} << Doubles{0.8, 0.7, 0.6, 0.5} << Doubles{650}
                                         << Doubles{0.75};
    QTest::newRow("no material: 1 everywhere") << Doubles{} << Doubles{} << grid << Doubles{1, 1, 1, 1};

    // The device's grid of 1400 points from 340 nm in steps of 0.5 nm, ending
    // at 1039.5 nm, with a material rising by 1 over it: every point has its
    // own coefficient, the last one too.
    Doubles device;
    Doubles rising;
    // The last point is 340 + 1399 * 0.5 = 1039.5, with coefficient 0.5 + 1399 * 0.5 / 700, about
    // 1.4993. Since x matches the grid exactly, each coefficient must come back unchanged.
    for (int i = 0; i < 1400; ++i) {
        device << 340 + i * 0.5;
        rising << 0.5 + i * 0.5 / 700;
    }
    QTest::newRow("device grid") << device << rising << device << rising;
}

void TstDisplayPipeline::materialCoefficients()
{
    QFETCH(Doubles, materialX);
    QFETCH(Doubles, materialY);
    QFETCH(Doubles, x);
    QFETCH(Doubles, expected);

    FUZZY_COMPARE_ARRAYS(DisplayPipeline::materialCoefficients(BaseSpectrum{materialX, materialY}, x), expected);
}

// This overload maps x to wavelengths before interpolating, so 1e7 / 450 in wave numbers is 450 nm
// and gives 0.55. Pixel indices, and a Raman shift without a laser, give no wavelength, and the
// call returns false.
void TstDisplayPipeline::materialOnPointsWithoutWavelength_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("laser");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("nm") << Doubles{450} << 0 << 0.0 << true << Doubles{0.55};
    QTest::newRow("wave number: at its wavelength") << Doubles{1e7 / 450} << 2 << 0.0 << true << Doubles{0.55};
    QTest::newRow("pixel indices have none") << Doubles{450} << 1 << 0.0 << false << Doubles{};
    QTest::newRow("Raman shift without laser") << Doubles{1000} << 3 << 0.0 << false << Doubles{};
}

void TstDisplayPipeline::materialOnPointsWithoutWavelength()
{
    QFETCH(Doubles, x);
    QFETCH(int, unit);
    QFETCH(double, laser);
    QFETCH(bool, applied);
    QFETCH(Doubles, expected);

    const BaseSpectrum material{{400, 500, 600, 700}, {0.5, 0.6, 0.7, 0.8}};
    // out is preset to a stray value, so the rows check that it is replaced when the material is
    // applied and emptied when it is not.
    Doubles out{123};
    QCOMPARE(DisplayPipeline::materialCoefficients(material, x, unit, laser, &out), applied);
    FUZZY_COMPARE_ARRAYS(out, expected);
}

// valuesAtSameX must pair each x with the reference value at the same x, whatever the reference's
// order, and give NaN where the reference has no such x.
void TstDisplayPipeline::referencePairsByX_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("referenceX");
    QTest::addColumn<Doubles>("expected"); // the reference's value at each x

    const double none = std::numeric_limits<double>::quiet_NaN();
    // The reference's value at x is 10 x (x - 399): its own point tells.
    QTest::newRow("same grid") << Doubles{400, 401, 402} << Doubles{400, 401, 402} << Doubles{10, 20, 30};
    // Empty cells on other rows: 401 has no reference, 402 no spectrum.
    QTest::newRow("gaps on different rows")
        << Doubles{400, 401, 403} << Doubles{400, 402, 403} << Doubles{10, none, 40};
    QTest::newRow("reference shorter") << Doubles{400, 401, 402} << Doubles{400, 401} << Doubles{10, 20, none};
    // An x within a few thousandths of a reference point still matches it, while half a step off
    // matches nothing.
    QTest::newRow("x read back with two decimals") << Doubles{400.004, 400.996} << Doubles{400, 401} << Doubles{10, 20};
    QTest::newRow("a step off is another point") << Doubles{400.5} << Doubles{400, 401} << Doubles{none};
    QTest::newRow("descending reference") << Doubles{401, 402} << Doubles{403, 402, 401, 400} << Doubles{20, 30};
    QTest::newRow("no reference") << Doubles{400} << Doubles{} << Doubles{none};
}

void TstDisplayPipeline::referencePairsByX()
{
    QFETCH(Doubles, x);
    QFETCH(Doubles, referenceX);
    QFETCH(Doubles, expected);

    Doubles referenceY;
    // Each reference value is 10 * (rounded x - 399), so 400 gives 10 and 403 gives 40, and each
    // match can be read off its value.
    for (double v : referenceX)
        referenceY << 10 * std::round(v - 399);
    FUZZY_COMPARE_ARRAYS(DisplayPipeline::valuesAtSameX(x, referenceX, referenceY), expected);
}

// The rows expect width 5 to give a 10-point mean and width 0 a 2-point mean. The window drops to
// 0, leaving the curve untouched, unless the curve has more points than the window: 10 points give
// 0, 11 give 10.
void TstDisplayPipeline::smoothingWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("window");

    QTest::newRow("width 5: a 10-point mean") << 5 << 100 << 10;
    QTest::newRow("width 0: a 2-point mean") << 0 << 100 << 2;
    QTest::newRow("curve one window long: left as it is") << 5 << 10 << 0;
    QTest::newRow("curve one point longer") << 5 << 11 << 10;
    QTest::newRow("width beyond any curve") << 1000000 << 2048 << 0;
}

// The window stated is the one averaged over: a single spike of 1 among
// zeros reads 1 / window at its place.
void TstDisplayPipeline::smoothingWindow()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, window);

    QCOMPARE(DisplayPipeline::smoothingWindow(width, count), window);
    Doubles spike(count, 0.0);
    spike[count / 2] = 1;
    const double peak = DisplayPipeline::smoothed(spike, width).at(count / 2);
    // With a window of 10, the middle spike becomes 1 / 10 = 0.1; with window 0 it stays 1.
    FUZZY_COMPARE(peak, window == 0 ? 1.0 : 1.0 / window);
}

// The rows expect the largest y, or, with the range on, the largest y strictly between start and
// stop. From 401 to 404 that leaves x 402 and 403 with y 4 and 2, giving 4. No positive value, or
// an empty range, gives 1.
void TstDisplayPipeline::normalisationFactor_data()
{
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<bool>("rangeEnabled");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("expected");

    const Doubles y{1, 9, 4, 2, 3};
    QTest::newRow("maximum") << y << false << 0.0 << 0.0 << 9.0;
    QTest::newRow("range bounds are excluded") << y << true << 401.0 << 404.0 << 4.0;
    QTest::newRow("nothing positive gives 1") << Doubles{-1, -2, 0, -5, -3} << false << 0.0 << 0.0 << 1.0;
    QTest::newRow("empty range gives 1") << y << true << 500.0 << 600.0 << 1.0;
}

void TstDisplayPipeline::normalisationFactor()
{
    QFETCH(Doubles, y);
    QFETCH(bool, rangeEnabled);
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, expected);

    const Doubles x{400, 401, 402, 403, 404};
    FUZZY_COMPARE(double(DisplayPipeline::normalisationFactor(x, y, rangeEnabled, start, stop)), expected);
}

void TstDisplayPipeline::pixelWindow_data()
{
    QTest::addColumn<int>("xMode");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<float>("laser");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("nm") << 0 << 400.0 << 700.0 << 0.0f << 200 << 800;
    QTest::newRow("pixel") << 1 << 10.7 << 1000.2 << 0.0f << 10 << 1000;
    QTest::newRow("wave number with laser") << 2 << 1000.0 << 2000.0 << 500.0f << 526 << 555;
    // With laser 0, a Raman view expects the window 0 to 1200 whatever its bounds.
    QTest::newRow("Raman without laser") << 3 << 100.0 << 3000.0 << 0.0f << 0 << 1200;
    QTest::newRow("nm zoomed far out") << 0 << -1e12 << 1e12 << 0.0f << std::numeric_limits<int>::min()
                                       << std::numeric_limits<int>::max();
    QTest::newRow("pixel zoomed far out")
        << 1 << -1e300 << 1e300 << 0.0f << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
}

void TstDisplayPipeline::pixelWindow()
{
    QFETCH(int, xMode);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(float, laser);
    QFETCH(int, first);
    QFETCH(int, last);

    const QPair<int, int> window = DisplayPipeline::pixelWindow(xMode, lower, upper, laser);
    QCOMPARE(window.first, first);
    QCOMPARE(window.second, last);
}

// The rows expect the range to hold only while it contains the data and is wider than the data by
// at most a tenth of the data's span. Data from 0 to 1000 allows a width of 1100, so -50 to 1050
// holds and -50 to 1051 does not.
void TstDisplayPipeline::liveRangeHolds_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("dataLower");
    QTest::addColumn<double>("dataUpper");
    QTest::addColumn<bool>("holds");

    // Data spanning 1000 counts: the range may be up to 100 wider.
    QTest::newRow("exact fit") << 0.0 << 1000.0 << 0.0 << 1000.0 << true;
    QTest::newRow("noise drawn back inside") << -40.0 << 1050.0 << 0.0 << 1000.0 << true;
    QTest::newRow("wider by the slack") << -50.0 << 1050.0 << 0.0 << 1000.0 << true;
    QTest::newRow("wider than the slack") << -50.0 << 1051.0 << 0.0 << 1000.0 << false;
    QTest::newRow("a new maximum") << 0.0 << 1000.0 << 0.0 << 1000.5 << false;
    QTest::newRow("a new minimum") << 0.0 << 1000.0 << -0.5 << 1000.0 << false;
    QTest::newRow("data far below the range") << 5000.0 << 6000.0 << 0.0 << 1000.0 << false;
    // Data spanning 500 allows a width of 550, so the 1000-wide range no longer holds.
    QTest::newRow("signal halved") << 0.0 << 1000.0 << 0.0 << 500.0 << false;
    // -1040 to -10 is 1030 wide against data 980 wide, with a slack of 98, so it holds.
    QTest::newRow("negative counts") << -1040.0 << -10.0 << -1000.0 << -20.0 << true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN anywhere, or data whose lower end exceeds its upper, never holds.
    QTest::newRow("no data") << 0.0 << 1000.0 << nan << nan << false;
    QTest::newRow("range not a number") << nan << 1000.0 << 0.0 << 1000.0 << false;
    QTest::newRow("data upside down") << 0.0 << 1000.0 << 900.0 << 100.0 << false;
}

void TstDisplayPipeline::liveRangeHolds()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, dataLower);
    QFETCH(double, dataUpper);
    QFETCH(bool, holds);

    QCOMPARE(DisplayPipeline::liveRangeHolds(lower, upper, dataLower, dataUpper), holds);
}

// An empty spectrum gives zeros of the requested count. For the straight line, the expected 4, 5
// and 6 are its values at 400, 500 and 600, in steps of (700 - 400) / 3 = 100, so 700 itself is
// not sampled.
void TstDisplayPipeline::uniformSamples()
{
    QCOMPARE(DisplayPipeline::uniformSamples(BaseSpectrum{}, 400, 700, 3), Doubles(3, 0.0));
    const BaseSpectrum line{{400, 500, 600, 700}, {4, 5, 6, 7}};
    FUZZY_COMPARE_ARRAYS(DisplayPipeline::uniformSamples(line, 400, 700, 3), (Doubles{4, 5, 6}));
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object, since these functions
// need no event loop.
QTEST_APPLESS_MAIN(TstDisplayPipeline)
#include "tst_displaypipeline.moc"
