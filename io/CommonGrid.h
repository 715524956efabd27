#pragma once

#include "SpectrumTextFile.h"

#include <QVector>

#include <optional>

// Files that write several graphs against one x column (the spectrum CSV,
// the Export Expert rows) pair every value with that x. A graph on another
// grid (a math result, a cropped or opened spectrum) is resampled onto it,
// never paired by index.
namespace CommonGrid
{

// Files write x with two decimals, so a graph read back from one lies up to
// half of the last decimal off the grid it was saved from: an x that near a
// grid point is that point (a little more for the rounding of the number
// read back).
constexpr double sameXDistance = 0.005 * (1 + 1e-6);

// True when the column has a point at each x of grid (within
// sameXDistance), in order.
bool isOn(const SpectrumColumn &column, const QVector<double> &grid);

// The column's value at each x of grid: the value of its point at that x
// (the nearest within sameXDistance), else the value on the straight line
// between its two neighbouring points; none outside its x range (and for a
// grid x that is not a number), at a gap (a value that is not finite) and
// between a gap and its neighbour.
QVector<std::optional<double>> valuesAt(const SpectrumColumn &column, const QVector<double> &grid);

} // namespace CommonGrid
