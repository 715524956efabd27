#include "CommonGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace CommonGrid
{

namespace
{

bool sameX(double a, double b)
{
    return std::abs(a - b) <= sameXDistance;
}

// A point without a value (a gap in the graph: NaN), and a value read
// beside it, is none in the file either.
QVector<std::optional<double>> withoutGaps(QVector<std::optional<double>> values)
{
    for (std::optional<double> &value : values) {
        if (value && !std::isfinite(*value))
            value.reset();
    }
    return values;
}

// Where an x lies among a grid's points (within sameXDistance), the grid in any order.
class GridLookup
{
public:
    explicit GridLookup(const QVector<double> &grid)
    {
        sorted.reserve(size_t(grid.size()));
        for (double x : grid) {
            if (!std::isnan(x))
                sorted.push_back(x);
        }
        std::sort(sorted.begin(), sorted.end());
    }
    // The place of x among the grid's points in ascending order.
    std::optional<int> indexOf(double x) const
    {
        const auto near = std::lower_bound(sorted.cbegin(), sorted.cend(), x - sameXDistance);
        if (near == sorted.cend() || !sameX(*near, x))
            return std::nullopt;
        return int(near - sorted.cbegin());
    }

private:
    std::vector<double> sorted;
};

} // namespace

bool isOn(const SpectrumColumn &column, const QVector<double> &grid)
{
    return column.x.size() == grid.size() && column.y.size() >= grid.size() &&
           std::equal(grid.cbegin(), grid.cend(), column.x.cbegin(), sameX);
}

QVector<std::optional<double>> valuesAt(const SpectrumColumn &column, const QVector<double> &grid)
{
    QVector<std::optional<double>> values(grid.size());
    if (isOn(column, grid)) {
        std::copy(column.y.cbegin(), column.y.cbegin() + grid.size(), values.begin());
        return withoutGaps(values);
    }

    // Ascending x; points whose x is not a number have no place on a grid.
    std::vector<std::pair<double, double>> points;
    const int count = std::min(column.x.size(), column.y.size());
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (!std::isnan(column.x[i]))
            points.emplace_back(column.x[i], column.y[i]);
    }
    std::stable_sort(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const GridLookup onGrid(grid);
    std::vector<std::optional<int>> gridIndex;
    gridIndex.reserve(points.size());
    for (const auto &point : points)
        gridIndex.push_back(onGrid.indexOf(point.first));
    // Points j and j + 1 lie on the grid, k grid points apart.
    const auto gridSteps = [&gridIndex](size_t j) -> std::optional<int> {
        if (j + 1 >= gridIndex.size() || !gridIndex[j] || !gridIndex[j + 1])
            return std::nullopt;
        return *gridIndex[j + 1] - *gridIndex[j];
    };
    // The column is on the grid next to points j and j + 1 and skips grid
    // points between them: it left them without a value (a file holds only
    // points with one, such as an SPC file). A column on every other grid
    // point is a coarser grid, resampled.
    const auto isGap = [&gridSteps](size_t j) {
        const std::optional<int> steps = gridSteps(j);
        const auto dense = [](std::optional<int> s) { return s && *s <= 1; };
        return steps && *steps > 1 && ((j > 0 && dense(gridSteps(j - 1))) || dense(gridSteps(j + 1)));
    };

    for (int i = 0; i < grid.size(); ++i) {
        const double x = grid[i];
        const auto after = std::lower_bound(points.cbegin(), points.cend(), x,
                                            [](const auto &point, double value) { return point.first < value; });
        const bool atAfter = after != points.cend() && sameX(after->first, x);
        const bool atBefore = after != points.cbegin() && sameX((after - 1)->first, x);
        if (atAfter && (!atBefore || after->first - x <= x - (after - 1)->first)) {
            values[i] = after->second;
        } else if (atBefore) {
            values[i] = (after - 1)->second;
        } else if (after != points.cbegin() && after != points.cend()) {
            const auto &[x0, y0] = *(after - 1);
            const auto &[x1, y1] = *after;
            if (!isGap(size_t(after - points.cbegin()) - 1))
                values[i] = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    return withoutGaps(values);
}

} // namespace CommonGrid
