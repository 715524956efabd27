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

    // Holds plot's replots back until the event loop turns, then replots it
    // once: for a change that comes in several slots in one go (the board's
    // answers read together each change the chart). Nothing when they are
    // held already; nothing runs if the plot goes first.
    static void untilTheEventLoopTurns(QCustomPlot &plot);

private:
    QCustomPlot &plot;
    bool outermost;
};
