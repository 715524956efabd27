#include "ReplotBatch.h"

#include <qcustomplot.h>

namespace
{

// The plot's own guard against a replot from within a replot: while it is
// set, replot() returns at once. Named through a subclass, where it may be.
struct ReplotGuard : QCustomPlot {
    static constexpr bool QCustomPlot::*replotting = &ReplotGuard::mReplotting;
};

} // namespace

ReplotBatch::ReplotBatch(QCustomPlot &plot) : plot(plot), outermost(!(plot.*ReplotGuard::replotting))
{
    plot.*ReplotGuard::replotting = true;
}

ReplotBatch::~ReplotBatch()
{
    if (!outermost)
        return;
    plot.*ReplotGuard::replotting = false;
    plot.replot();
}
