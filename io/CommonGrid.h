#pragma once

#include "DisplayPipeline.h"
#include "SpectrumTextFile.h"

#include <QVector>

#include <optional>

// Files that write several graphs against one x column (the spectrum CSV,
// the Export Expert rows) pair every value with that x. A graph on another
// grid (a math result, a cropped or opened spectrum) is resampled onto it,
// never paired by index.
namespace CommonGrid
{

// An x this near a grid point is that point, as the chart pairs a spectrum
// with its reference.
constexpr double sameXDistance = DisplayPipeline::sameXDistance;

// True when the column has a point at each x of grid (within
// sameXDistance), in order.
bool isOn(const SpectrumColumn &column, const QVector<double> &grid);

// The column's value at each x of grid: the value of its point at that x
// (the nearest within sameXDistance), else the value on the straight line
// between its two neighbouring points; none outside its x range (and for a
// grid x that is not a number), at a gap (a value that is not finite),
// between a gap and its neighbour, and where the column, on consecutive grid
// points beside it, skips grid points: it left them without a value (a
// column on every other grid point is a coarser grid, and resampled).
QVector<std::optional<double>> valuesAt(const SpectrumColumn &column, const QVector<double> &grid);

} // namespace CommonGrid
