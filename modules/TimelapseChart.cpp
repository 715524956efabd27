/*
 * The timelapse chart widget owns the captures in captureList. captures() hands out a copy of the
 * pointer list, and the destructor deletes every capture it holds.
 */
#include "TimelapseChart.h"

TimelapseChart::TimelapseChart(QWidget *parent) : QWidget(parent)
{
}

TimelapseChart::~TimelapseChart()
{
    // The captures are freed here, so pointers taken from captures() dangle once the chart is
    // destroyed.
    qDeleteAll(captureList);
}

QList<TimelapseCapture *> TimelapseChart::captures() const
{
    return captureList;
}

void TimelapseChart::setNormalize(bool, bool)
{
}

void TimelapseChart::setNormalizationRangeEnabled(bool)
{
}

void TimelapseChart::setNormalizationRange(float, float)
{
}
