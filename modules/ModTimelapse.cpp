/*
 * The timelapse tab widget. It creates its TimelapseChart as a child when constructed and returns
 * it through chart(); the constructor also records the parent widget and page for the tab host.
 */
#include "ModTimelapse.h"

#include "TimelapseChart.h"

// Creating the chart in the initializer list means chart() is never null. As a Qt child, the chart
// is deleted along with this widget.
ModTimelapse::ModTimelapse(QWidget *parent) : QWidget(parent), timelapseChart(new TimelapseChart(this))
{
    IModuleGui::parent = parent;
    page = this;
}

ModTimelapse::~ModTimelapse() = default;

TimelapseChart *ModTimelapse::chart() const
{
    return timelapseChart;
}

void ModTimelapse::onNewCapture(QVector<double>, QVector<double>)
{
}

void ModTimelapse::onNewReference(QVector<double>, QVector<double>)
{
}

void ModTimelapse::onDevParamsChanged(OrlaParams)
{
}

void ModTimelapse::onNewTheme(THEME_T)
{
}

void ModTimelapse::onClearTimelapse()
{
}

void ModTimelapse::refresh(bool)
{
}

void ModTimelapse::onUISave()
{
}

void ModTimelapse::onUIOpen()
{
}
