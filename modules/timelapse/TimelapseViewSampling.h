#pragma once

#include <QVector>

// The 3D view's renderer rebuilds its whole surface after any change of its
// data, at a cost that grows with the points it holds: it is given at most
// this many rows and points per row, a resolution its pixels can show. The
// series and its files keep every value.
namespace TimelapseView
{
constexpr int maxRows = 64;
constexpr int maxColumns = 128;
} // namespace TimelapseView

// The indices, in order, of the items of count shown when at most limit
// (at least 2) may be: every n-th from the first, n the smallest power of two
// that fits, and the last. A growing count keeps the indices already shown
// until n doubles, so new rows are appended, not the surface rebuilt.
QVector<int> timelapseViewSample(int count, int limit);
