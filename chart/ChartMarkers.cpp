/*
 * Keeps two items on a QCustomPlot, each held by a small QObject child of the plot: a dashed green
 * exposure level line and a red OVERLOAD text. Both place x as a viewport ratio, so axis zoom or
 * pan never moves them sideways. The line's y is in plot coordinates and follows the intensity
 * axis.
 */
#include "ChartMarkers.h"

AutoExposureCursor::AutoExposureCursor(QCustomPlot *plot, double y)
    : QObject(plot), plot(plot), line(new QCPItemLine(plot))
{
    // Ratio 1 to 0 spans the whole widget width whatever the key range shows.
    for (QCPItemPosition *end : {line->start, line->end}) {
        end->setTypeX(QCPItemPosition::ptViewportRatio);
        end->setTypeY(QCPItemPosition::ptPlotCoords);
    }
    line->start->setCoords(1, y);
    line->end->setCoords(0, y);
    line->setPen(QPen(QBrush(Qt::green), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    line->setSelectedPen(QPen(QBrush(Qt::green), 4, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
}

void AutoExposureCursor::setPosition(double y)
{
    line->start->setCoords(line->start->coords().x(), y);
    line->end->setCoords(line->end->coords().x(), y);
}

double AutoExposureCursor::position() const
{
    return line->start->coords().y();
}

bool AutoExposureCursor::hitBy(const QPointF &pos) const
{
    if (!line->visible())
        return false;
    // With onlySelectable true, selectTest gives -1 for an unselectable line; otherwise it gives
    // the pixel distance, which is compared with the plot's tolerance.
    const double distance = line->selectTest(pos, true);
    return distance >= 0 && distance < plot->selectionTolerance();
}

OverloadMarker::OverloadMarker(QCustomPlot *plot) : QObject(plot), plot(plot), text(new QCPItemText(plot))
{
    text->setText(tr("OVERLOAD"));
    QFont font = text->font();
    font.setPointSize(15);
    text->setFont(font);
    text->setColor(Qt::red);
    text->position->setType(QCPItemPosition::ptViewportRatio);
    text->position->setCoords(0.2, 0.05);
    text->setSelectable(false);
    text->setVisible(false);
    plot->replot();
}

void OverloadMarker::setVisible(bool visible)
{
    // Replotting is costly, so it happens only when the visibility actually changes.
    if (visible != shown) {
        text->setVisible(visible);
        plot->replot();
    }
    shown = visible;
}
