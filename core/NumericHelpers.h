#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

#include <vector>

// Stateless numeric helpers on arrays, shared by the chart, the spectral axis,
// calibration, the analysis modules and the source-module editor.
//
// None of them modifies its inputs. The peak search, the smoothing and the
// resampling core work on float arrays with an explicit count and compute in
// single precision, as the chart's display pipeline does.
//
// Degenerate inputs (empty arrays, widths beyond the data, zero
// denominators) never crash and never yield inf: each function documents the
// neutral value it returns instead. Only fwhmAt answers NaN, meaning "no
// width", which its callers already reject.

// ---- Statistics (double precision) -------------------------------------

// Sum of all elements; 0 for an empty vector.
double sumOf(const QVector<double> &v);

// sumOf(v) / count; 0 for an empty vector.
double meanOf(const QVector<double> &v);

// Population standard deviation, sqrt(sum(v^2)/n - mean^2); 0 for an empty
// vector, and never NaN (rounding cannot drive the root's argument negative).
double standardDeviation(const QVector<double> &v);

// a[i] * b[i] over the common length of a and b.
QVector<double> multiplyElementwise(const QVector<double> &a, const QVector<double> &b);

// v[i] - s.
QVector<double> subtractScalar(const QVector<double> &v, double s);

// Pearson correlation coefficient: sum(dx*dy) / (n * sigma_x * sigma_y), n
// being the length of x and the products running over the common length.
// 0 when either vector is empty or constant.
double pearsonCorrelation(const QVector<double> &x, const QVector<double> &y);

// Squared correlation (R^2 of observed against fitted values). Means are taken
// over each whole vector, sums over the shorter length; the variance product
// is floored at 1e-10, so a constant vector gives 0.
double squaredCorrelation(const QVector<double> &x, const QVector<double> &y);

bool isNaN(float x);

// ---- Polynomials --------------------------------------------------------

// sum_{p=0..order} c[p] * x^p, coefficients lowest power first (as returned by
// PolynomialRegression::fit). An order below 0 gives 0; powers beyond the
// coefficients supplied are left out.
double polyval(const std::vector<double> &c, int order, double x);

// polyval at every element of xs, one result per x.
QVector<double> polyvalVector(const std::vector<double> &c, int order, const QVector<double> &xs);

// ---- Interpolation --------------------------------------------------------

// Value of ys at x along straight lines through the points (xs ascending,
// the shorter length of the two counts). Inside the range it interpolates on
// the enclosing segment; left of it it extends the first segment, right of it
// (and on the last segment) the last one. 0 with fewer than two points or
// when the extended segment has zero width.
double interpolateAt(const QVector<double> &xs, const QVector<double> &ys, double x);

// Where xs stops running one way: the index of the first x that repeats its
// predecessor or turns back from the way the first two set; -1 when every x
// rises (or every x falls) from the one before. Points in such an order are
// what interpolation between neighbours needs.
int firstUnorderedIndex(const QVector<double> &xs);

// ---- Smoothing ----------------------------------------------------------

// Moving average with half-width w (below 1 taken as 1): for i in [w, n-w),
// output[i] is the mean of the 2w inputs input[i-w] .. input[i+w-1] (the
// window is one sample longer on the left). The first and last w outputs are
// copies of the input, so with 2w >= n the output is a plain copy.
// input and output must hold n values and must not overlap.
void movingAverage(const float *input, float *output, int n, int w);

// The same on a vector of doubles, computed in single precision as above.
QVector<double> movingAverage(const QVector<double> &v, int w);

// The number of inputs each mean of movingAverage takes for n values and
// half-width w: 2w, or 0 when the output is a plain copy.
int movingAverageWindow(int w, int n);

// ---- Peaks ----------------------------------------------------------------

// Peak search on n samples (x ascending). A long running average of
// half-width w1 and a short one of half-width w2 slide over y; every run of
// samples where short > long * ratio is one peak at the run's centroid
// (weighted by the short average). Each peak then moves to the highest
// sample within +-5 x units. With invert set, dips are searched and reported
// with their own (low) y. Returns the points in ascending x; empty when
// n <= 2 * w1. A run still open at the end is not reported. Widths below 1
// are taken as 1 and w2 is capped at w1.
// Typical parameters: (15, 5, 1.02) on the chart, (5, 2, 1.02) for Raman.
// pixelMode is accepted for the callers' convenience and not used.
QList<QPointF> findPeaks(const float *x, const float *y, int n, bool pixelMode, bool invert, unsigned w1, unsigned w2,
                         float ratio);

// findPeaks on double vectors; n is capped at the shorter vector's length.
QList<QPointF> findPeaksInVectors(const QVector<double> &x, const QVector<double> &y, int n, bool pixelMode,
                                  bool invert, unsigned w1, unsigned w2, float ratio);

// Full width at half maximum, in x units, of a peak found by findPeaks.
// level is the baseline the half height is measured from (0, or 100 for dips
// in the %R/%T modes, with invert set). NaN when a crossing cannot be located
// (equal neighbouring samples, no sample beyond it, or the peak outside the
// data), so callers can reject the width.
float fwhmAt(const QPointF &peak, const float *x, const float *y, int n, bool invert, float level);

// ---- Resampling ---------------------------------------------------------

// Resamples the n points (xs, ys) onto the m grid points start + i * step,
// writing the grid to outX and the linear interpolation to outY. Input given
// right to left is handled as if reversed. Grid points outside the input's x
// range, or with fewer than two input points, get 0; a grid point on an x
// given twice gets one of the values given there. The grid is expected to
// ascend (step > 0).
void resampleUniform(const float *xs, const float *ys, int n, float start, float step, float *outX, float *outY, int m);

// Resamples (x, y) onto count points from start in steps of
// (stop - start) / count, so the grid ends one step short of stop. The
// outputs are replaced; a count below 1 leaves them empty.
void resampleToGrid(const QVector<double> &x, const QVector<double> &y, QVector<double> *outX, QVector<double> *outY,
                    float start, float stop, int count);
