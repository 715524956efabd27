#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

// The chart's FWHM function without the chart: which peaks of a displayed
// spectrum get a mark, and what the mark says.
struct FwhmMark {
    QPointF peak; // in display units
    float width;  // full width at half maximum, in x units
};

// Peaks of (x, y) in the given chart modes whose width is below 50 x units
// and whose height passes the mode's test: above 10 for intensities, below
// 90 for the %R and %T modes, where dips are measured from 100. Works on
// single-precision copies; descending x (wave-number mode) is measured on
// reversed copies, since the peak search expects ascending x.
QVector<FwhmMark> findFwhmMarks(const QVector<double> &x, const QVector<double> &y, int xMode, int yMode);

// "FWHM: 12.00nm": the width with two decimals and the unit of the x mode.
QString fwhmTitle(float width, int xMode);
