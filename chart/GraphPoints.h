#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QVector>

#include <functional>

// The points a graph draws for an x and a y array, in key order: an
// ascending x as it is, a descending one (wavenumbers) reversed, anything
// else sorted. Building them is linear in the points (a million for a large
// file), so a file read on a worker has them built there too; the chart then
// takes them whole when it shows those very arrays.
class GraphPoints
{
public:
    GraphPoints() = default;
    // Touches nothing but its arguments: it may run on any thread. Arrays of
    // different lengths pair up as far as the shorter goes, then sorted.
    static GraphPoints of(const QVector<double> &x, const QVector<double> &y);

    // Whether these are the points of exactly x and y: the same data, which
    // is held here and so cannot have changed since.
    bool areOf(const QVector<double> &x, const QVector<double> &y) const;
    // Shares them with graph (no copy of the points).
    void giveTo(QCPGraph &graph) const;
    const QCPGraphDataContainer &points() const { return data; }

    // For tests: told the size of each set of points built, on the thread
    // that builds it.
    static void setBuiltHookForTests(std::function<void(int count)> hook);

private:
    QVector<double> x;
    QVector<double> y;
    QCPGraphDataContainer data;
};

// Points built ahead for arrays a chart is about to show.
using ReadyGraphPoints = QList<GraphPoints>;
