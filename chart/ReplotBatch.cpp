#include "ReplotBatch.h"

#include <qcustomplot.h>

#include <QPointer>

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

void ReplotBatch::untilTheEventLoopTurns(QCustomPlot &plot)
{
    if (plot.*ReplotGuard::replotting)
        return;
    plot.*ReplotGuard::replotting = true;
    const QPointer<QCustomPlot> held(&plot);
    QMetaObject::invokeMethod(
        &plot,
        [held] {
            if (!held)
                return;
            held.data()->*ReplotGuard::replotting = false;
            held->replot();
        },
        Qt::QueuedConnection);
}
