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

// Per point: log10(reference / sample) when both are above 0, else 0. Points
// beyond the reference keep their raw value.
QVector<double> toAbsorbance(const QVector<double> &sample, const QVector<double> &reference);

// The drawn curve: moving average of half-width 3 in single precision. A
// capture too short to average is drawn as it is.
QVector<double> smoothedForDisplay(const QVector<double> &absorbance);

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
