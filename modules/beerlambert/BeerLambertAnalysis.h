#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The numbers behind the Beer-Lambert tab: absorbance against a reference,
// the straight calibration line A = a + b.C through the standards, and the
// concentration of a test solution read off that line. No widgets.
namespace BeerLambert
{

// Per point: log10(reference / sample) when both are above 0 (the values
// are counts above the dark). A sample at or below the dark lets no light
// through: +infinity. A reference at or below the dark (or a value that is
// not a number) gives no absorbance at all: not a number. Points beyond the
// reference keep their raw value.
QVector<double> toAbsorbance(const QVector<double> &sample, const QVector<double> &reference);

// What an absorbance read off a spectrum is worth.
enum class Reading {
    Measured,
    Opaque,        // the sample lets no light through: no finite absorbance
    ReferenceDark, // the reference is not above the dark: nothing to compare with
};
Reading readingOf(double absorbance);

// The absorbance at lambda on straight lines through the points, read as
// interpolateAt reads it; a point that weighs in the reading and is not
// finite makes it not finite too (not a number before +infinity).
double absorbanceAt(const QVector<double> &x, const QVector<double> &absorbance, double lambda);

// The drawn curve: with smoothing, the moving average of half-width 3 in
// single precision (a capture too short to average is drawn as it is).
// Values that are not finite, and the averages they enter, are gaps.
QVector<double> forDisplay(const QVector<double> &absorbance, bool smoothing);

struct LineFit {
    double intercept = 0.0; // a
    double slope = 0.0;     // b
    bool finite = false;    // a and b are finite numbers, taken as float
    QVector<double> fitted; // a + b.C for each standard
    double rSquared = 0.0;  // squared correlation of A with the fitted values
};

// Least-squares line of A against C; needs two standards or more. A line
// that cannot be fitted (every standard at the same concentration) has a
// and b not a number.
LineFit fitLine(const QVector<double> &concentrations, const QVector<double> &absorbances);

// "A = 0.0123+0.5⋅C"; a negative slope brings its own sign; "A = f(C)" for
// a line that is not finite.
QString equationText(const LineFit &fit);

// (A - a) / b, the slope kept at least 1e-10 in magnitude (+1e-10 below it);
// 0 for a line that is not finite.
double concentrationAt(double absorbance, const LineFit &fit);

// Table clipboard. Cells are (row, text) in selection order: a tab between
// cells of the same row, a newline between rows.
QString copyText(const QVector<QPair<int, QString>> &cells);
// First field of every line of a pasted text, the empty part after a final
// newline included.
QStringList pastedFirstFields(const QString &clipboard);

} // namespace BeerLambert
