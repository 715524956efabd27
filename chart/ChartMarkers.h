#pragma once

#include <qcustomplot.h>

#include <QObject>

// Horizontal level line of the automatic exposure, spanning the chart's
// width at one intensity.
class AutoExposureCursor : public QObject
{
    Q_OBJECT
public:
    // The line is created on plot at y, visible and selectable as QCustomPlot makes items.
    AutoExposureCursor(QCustomPlot *plot, double y);

    void setPosition(double y);
    double position() const;
    // Whether a press at pos (widget pixels) grabs the line.
    bool hitBy(const QPointF &pos) const;

    QCustomPlot *plot; // not owned: the parent
    QCPItemLine *line; // owned by the plot
    bool dragging = false;
    QCP::SelectionRectMode savedRectMode = QCP::srmZoom; // put aside while dragging

Q_SIGNALS:
    void moved(float newY);
};

// The "OVERLOAD" warning near the top left of the chart.
class OverloadMarker : public QObject
{
    Q_OBJECT
public:
    explicit OverloadMarker(QCustomPlot *plot);

    // Replots only when the visibility changes.
    void setVisible(bool visible);

    QCustomPlot *plot;  // not owned: the parent
    QCPItemText *text;  // owned by the plot
    bool shown = false; // last visibility applied
};
