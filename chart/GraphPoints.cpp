/*
 * Builds a QCPGraphDataContainer once from x and y arrays. It keeps the arrays themselves, so
 * areOf can later tell by data pointer and size whether a chart shows exactly those arrays, and
 * giveTo can share the points instead of rebuilding them.
 */
#include "GraphPoints.h"

#include "LargeArrays.h"

#include <algorithm>

namespace
{

std::function<void(int)> &builtHook()
{
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

GraphPoints GraphPoints::of(const QVector<double> &x, const QVector<double> &y)
{
    GraphPoints built;
    built.x = x;
    built.y = y;
    const auto ordered = [&](auto before) {
        for (int i = 1; i < x.size(); ++i) {
            if (!before(x[i - 1], x[i]))
                return false;
        }
        return true;
    };
    const bool sameLength = x.size() == y.size();
    // Equal neighbours satisfy both tests, so a constant x counts as ascending; descending is
    // checked only otherwise. For example, x = {3, 2, 2, 1} is descending and gets reversed to {1,
    // 2, 2, 3}.
    const bool ascending = sameLength && ordered([](double a, double b) { return a <= b; });
    const bool descending = sameLength && !ascending && ordered([](double a, double b) { return a >= b; });
    const int count = std::min(x.size(), y.size());
    QVector<QCPGraphData> points;
    LargeArrays::reserve(points, count);
    if (descending) {
        for (int i = count - 1; i >= 0; --i)
            points.append(QCPGraphData(x[i], y[i]));
    } else {
        for (int i = 0; i < count; ++i)
            points.append(QCPGraphData(x[i], y[i]));
    }
    // A false second argument makes the container sort the points itself; arrays of different
    // lengths always take that path.
    built.data.set(points, ascending || descending);
    if (builtHook())
        builtHook()(count);
    return built;
}

bool GraphPoints::areOf(const QVector<double> &otherX, const QVector<double> &otherY) const
{
    // An implicitly shared copy of the same arrays has the same constData; any detached or rebuilt
    // array has another pointer.
    return x.constData() == otherX.constData() && x.size() == otherX.size() && y.constData() == otherY.constData() &&
           y.size() == otherY.size();
}

void GraphPoints::giveTo(QCPGraph &graph) const
{
    // Assigned, not set: set() copies point by point, an assignment shares
    // the points until either side changes them.
    *graph.data() = data;
}

void GraphPoints::setBuiltHookForTests(std::function<void(int count)> hook)
{
    builtHook() = std::move(hook);
}
