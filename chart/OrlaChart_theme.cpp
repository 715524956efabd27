// The chart's two looks, dark and light.

#include "OrlaChart.h"
#include "PlotLook.h"

#include "GraphColours.h"
#include "SpectrumObjects.h"

namespace
{

// Two colour sets, dark and light, are built by darkLook and lightLook and picked by lookOf.
// applyPlotPart styles the axes, grids, backgrounds and legend of any QCustomPlot, and applyLook
// then recolours the chart's graphs as well. setTheme applies a look and only then stores the new
// theme. The free functions hand the same colours to other plots and to calibration curves.
struct ChartLook {
    QColor axis;
    QColor grid;
    QColor subGrid;
    QColor plotTop;
    QColor plotBottom;
    QColor rectTop;
    QColor rectBottom;
    QColor graph;      // default pen colour of graphs in this look
    QColor otherGraph; // the other look's, converted to graph
    QColor legendBox;  // over the plot area, so that every curve's sample and name read on it
    QColor legendText;
};

ChartLook darkLook()
{
    ChartLook look;
    look.axis = Qt::white;
    look.grid = QColor(140, 140, 140);
    look.subGrid = QColor(80, 80, 80);
    look.plotTop = QColor(80, 80, 80);
    look.plotBottom = QColor(50, 50, 50);
    // The axis rect's gradient runs from the first to the last colour plotAreaColours gives for
    // this theme.
    look.rectTop = plotAreaColours(THEME_DARK).first();
    look.rectBottom = plotAreaColours(THEME_DARK).last();
    look.graph = Qt::white;
    // This is the light look's graph colour: on a switch to dark, a graph still drawn in black is
    // taken for a default one and turns white.
    look.otherGraph = Qt::black;
    look.legendBox = QColor(20, 20, 20, 200);
    look.legendText = Qt::white;
    return look;
}

ChartLook lightLook()
{
    const QColor white(255, 255, 255);
    ChartLook look;
    look.axis = Qt::black;
    look.grid = QColor(116, 116, 116);
    look.subGrid = QColor(176, 176, 176);
    // Both ends of the gradient are white, so the light background is flat.
    look.plotTop = look.plotBottom = white;
    look.rectTop = plotAreaColours(THEME_LIGHT).first();
    look.rectBottom = plotAreaColours(THEME_LIGHT).last();
    look.graph = Qt::black;
    look.otherGraph = Qt::white;
    look.legendBox = QColor(255, 255, 255, 200);
    look.legendText = Qt::black;
    return look;
}

QPen solidPen(const QColor &colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QLinearGradient verticalGradient(const QColor &top, const QColor &bottom)
{
    // The gradient runs from y 0 to 350 in logical coordinates and pads beyond that, so on a plot
    // 600 pixels tall the lower 250 show the bottom colour only.
    QLinearGradient gradient(0, 0, 0, 350);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

ChartLook lookOf(THEME_T theme)
{
    // Every theme other than THEME_LIGHT, not only THEME_DARK, gets the dark look.
    return theme == THEME_LIGHT ? lightLook() : darkLook();
}

void applyPlotPart(QCustomPlot &chart, const ChartLook &look)
{
    // Only the main x and y axes are styled here.
    const QList<QCPAxis *> axes{chart.xAxis, chart.yAxis};
    const QPen axisPen = solidPen(look.axis, 1);
    for (QCPAxis *axis : axes) {
        axis->setBasePen(axisPen);
        axis->setTickPen(axisPen);
        axis->setSubTickPen(axisPen);
        axis->setTickLabelColor(look.axis);
        axis->setLabelColor(look.axis);
        axis->grid()->setPen(QPen(QBrush(look.grid), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        axis->grid()->setSubGridPen(QPen(QBrush(look.subGrid), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        axis->grid()->setSubGridVisible(true);
        // No separate line marks value 0; it shows only as an ordinary grid line.
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->setUpperEnding(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10, false));
    }
    chart.setBackground(QBrush(verticalGradient(look.plotTop, look.plotBottom)));
    chart.axisRect()->setBackground(QBrush(verticalGradient(look.rectTop, look.rectBottom)));
    chart.legend->setBrush(QBrush(look.legendBox));
    chart.legend->setTextColor(look.legendText);
    // The legend border reuses the grid colour.
    chart.legend->setBorderPen(QPen(look.grid));
}

void applyLook(OrlaChart &chart, const ChartLook &look)
{
    applyPlotPart(chart, look);

    // Graphs in the other look's default colour follow; the others keep the
    // colour picked, in the shade that reads on this look's plot area.
    for (const Spectrum::SpectrumBaseObject *object : qAsConst(chart.spectrumObjects.objects)) {
        QCPGraph *graph = object->graph;
        if (!graph)
            continue;
        // Exact colour equality: a light-look black pen becomes a white pen of width 2 in the dark
        // look, with a selected width of 4.
        if (graph->pen().color() == look.otherGraph) {
            graph->setPen(solidPen(look.graph, 2));
            graph->selectionDecorator()->setPen(solidPen(look.graph, 4));
        } else {
            chart.drawInReadableColour(graph);
        }
    }
}

} // namespace

void applyPlotLook(QCustomPlot &plot, THEME_T theme)
{
    applyPlotPart(plot, lookOf(theme));
}

QColor plotGraphColour(THEME_T theme)
{
    return lookOf(theme).graph;
}

QColor calibrationCurveColour(CalibrationCurve curve, THEME_T theme)
{
    // The light look's plot area is white, the dark look's 30-80 grey: each
    // look has its own shade of every hue, at 3:1 or more against its area.
    const bool light = theme == THEME_LIGHT;
    switch (curve) {
    case CalibrationCurve::CurrentCorrection:
        return light ? QColor(0, 128, 0) : QColor(0, 255, 0);
    case CalibrationCurve::NewCorrection:
        return light ? QColor(210, 0, 0) : QColor(255, 120, 120);
    case CalibrationCurve::SourceFile:
        return light ? QColor(150, 110, 0) : QColor(255, 255, 0);
    case CalibrationCurve::CapturedData:
        // Captured data takes the default graph colour, white in the dark look and black in the
        // light one.
        return plotGraphColour(theme);
    case CalibrationCurve::CorrectedCapture:
        return light ? QColor(0, 0, 255) : QColor(120, 170, 255);
    case CalibrationCurve::Master:
        return light ? QColor(0, 128, 128) : QColor(0, 255, 255);
    }
    // Reached only for a value outside the enumerators listed above.
    return plotGraphColour(theme);
}

void OrlaChart::setTheme(THEME_T newTheme)
{
    // A theme that is neither dark nor light applies no colours but is still stored.
    if (newTheme == THEME_DARK)
        setDarkTheme();
    else if (newTheme == THEME_LIGHT)
        setLightTheme();
    theme = newTheme;
}

void OrlaChart::setDarkTheme()
{
    // The theme member is left unchanged here: setTheme and reportDrawing store it themselves.
    applyLook(*this, darkLook());
}

void OrlaChart::setLightTheme()
{
    applyLook(*this, lightLook());
}
