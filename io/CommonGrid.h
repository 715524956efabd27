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

// True when the column has a point at each x of grid, exactly, in order.
bool isOn(const SpectrumColumn &column, const QVector<double> &grid);

// The column's value at each x of grid: its own value where it has a point
// at that x, else the value on the straight line between its two
// neighbouring points; none outside its x range (and for a grid x that is
// not a number).
QVector<std::optional<double>> valuesAt(const SpectrumColumn &column, const QVector<double> &grid);

} // namespace CommonGrid
