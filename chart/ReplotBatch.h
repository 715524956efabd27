#pragma once

class QCustomPlot;

// Holds a plot's replots back while a change made of many steps is made:
// opening a file adds graphs, switches units and fits the axes, each of
// which replots at once. The plot is replotted once, when the outermost
// batch ends.
class ReplotBatch
{
public:
    explicit ReplotBatch(QCustomPlot &plot);
    ~ReplotBatch();
    ReplotBatch(const ReplotBatch &) = delete;
    ReplotBatch &operator=(const ReplotBatch &) = delete;

private:
    QCustomPlot &plot;
    bool outermost;
};
