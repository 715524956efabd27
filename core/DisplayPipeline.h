#pragma once

#include "BaseSpectrum.h"

#include <QPair>
#include <QVector>

// The chart's display pipeline as plain functions over arrays: unit
// conversions, y modes against a reference, smoothing and normalisation.
// The chart applies them to its spectrum objects; nothing here knows a plot.
namespace DisplayPipeline
{

// Chart x unit codes, used for the chart's x mode and for an object's xUnit.
enum XUnit : int {
    Nanometre = 0,
    Pixel = 1,
    WaveNumber = 2, // cm⁻¹
    RamanShift = 3, // cm⁻¹ relative to the excitation laser
    ComputedX = 4,  // math results: already in the chart's current unit
};

// Chart y unit codes, used for the chart's y mode and for an object's yUnit.
enum YUnit : int {
    Intensity = 0,
    Reflectance = 1,   // %R
    Transmittance = 2, // %T
    Absorbance = 3,
    ComputedY = 4,
};

enum class XConversion {
    Converted, // out holds x in the target mode
    Hidden,    // no conversion exists (pixel <-> physical units, Raman without laser)
    Unchanged, // computed data: leave the display as it is
};

// Converts x, given in unit, to mode. laserNm <= 0 means no laser wavelength.
// Pixel data is shown in pixel mode only.
XConversion convertX(const QVector<double> &x, int unit, int mode, double laserNm, QVector<double> *out);

// y of a spectrum in a y mode against its reference r, index by index.
// Modes 1 to 3 give noValue where the reference has no value at that index
// or is not above the dark (it holds no light there: nothing to compare
// with); absorbance also where y is not above it (no finite absorbance).
// Each caller says what such a point is (NaN leaves a gap), so that no
// default value looks like data. coefficients (mode 1 only) are the
// reflectance coefficients on the spectrum's own points; a missing one counts
// as 1. Mode 0 returns y.
QVector<double> convertY(int mode, const QVector<double> &y, const QVector<double> &r,
                         const QVector<double> &coefficients, double noValue);

// Two x this near are one point: files write x with two decimals, so a
// spectrum read back lies up to half of the last decimal off the grid it was
// saved from (a little more for the rounding of the number read back).
constexpr double sameXDistance = 0.005 * (1 + 1e-6);

// The reference's value at each of x: that of its point at the same x
// (within sameXDistance), NaN where it has none. A reference pairs with a
// spectrum by x, never by index: a point of one has no partner at another
// wavelength.
QVector<double> valuesAtSameX(const QVector<double> &x, const QVector<double> &referenceX,
                              const QVector<double> &referenceY);

// The number of neighbouring points smoothed() averages over for a curve of
// count points; 0 when it leaves the curve as it is (too short for one window).
int smoothingWindow(int width, int count);

// Inverse of convertY for the file import: turns %R / %T / absorbance
// values back into intensities against r (same length as y). %R values are
// divided by the coefficients on y's points, which convertY multiplied in
// (a value whose coefficient is 0 gives 0; a missing one counts as 1, so
// without coefficients %R is read as %T).
QVector<double> intensitiesFromFile(int yUnit, const QVector<double> &y, const QVector<double> &r,
                                    const QVector<double> &coefficients = {});

// The reference material's coefficient at each wavelength of xNm, on
// straight lines between the material's points, and the end's value beyond
// either end. 1 everywhere when the material holds no point: with no
// coefficient known, %R is %T.
QVector<double> materialCoefficients(const BaseSpectrum &material, const QVector<double> &xNm);

// The same on points x given in unit. False, with out empty, when the points
// have no wavelength (pixel indices, a Raman shift without laser): the
// material cannot be applied to them.
bool materialCoefficients(const BaseSpectrum &material, const QVector<double> &x, int unit, double laserNm,
                          QVector<double> *out);

// Moving average of y, computed in single precision (width below 1 taken as
// 1), over smoothingWindow(width, y.size()) points.
QVector<double> smoothed(const QVector<double> &y, int width);

// Largest y (starting from 0), optionally only over points strictly inside
// (rangeStart, rangeStop). 1 when nothing positive was found, so the
// division never produces inf or NaN.
float normalisationFactor(const QVector<double> &x, const QVector<double> &y, bool rangeEnabled, double rangeStart,
                          double rangeStop);

// y of source resampled onto count points first + k * (last - first) / count
// (bounds in single precision). An empty source gives count zeros.
QVector<double> uniformSamples(const BaseSpectrum &source, double first, double last, int count);

// Window of pixels for the automatic exposure from the visible x range.
QPair<int, int> pixelWindow(int xMode, double lower, double upper, float laserNm);

// Whether the value range [lower, upper] of a live view may stay while its
// data span [dataLower, dataUpper]: it holds all of them, and is wider than
// their span by at most slack of it. A sensor's noise moves the extremes
// with every capture; an axis refitted each time would redraw everything
// under it each time too.
constexpr double liveRangeSlack = 0.1;
bool liveRangeHolds(double lower, double upper, double dataLower, double dataUpper, double slack = liveRangeSlack);

} // namespace DisplayPipeline
