#pragma once

#include "SpectraCache.h"
#include "Theme.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <qcustomplot.h>

// The draggable vertical wavelength cursor of the captures chart. Owned by
// its chart.
class BeerLambdertLambdaCursor : public QObject
{
    Q_OBJECT

public:
    BeerLambdertLambdaCursor(QCustomPlot *plot, double x, const QString &labelText);

    void moveTo(double x);
    void setVisible(bool visible);
    double position() const;

    // Mouse handling, called by the chart before its own.
    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);

    QCPItemLine *line;  // owned by the plot
    QCPItemText *label; // owned by the plot
    bool dragging = false;

Q_SIGNALS:
    void moved(float newLambda_nm);

private:
    QCustomPlot *plot; // not owned
    QCP::SelectionRectMode savedRectMode = QCP::srmNone;
};

// One named datapoint as its graph shows it.
struct DatapointGraph {
    QString name;
    QVector<double> x;
    QVector<double> y;
    QPen pen;
    QCPGraph::LineStyle lineStyle = QCPGraph::lsLine;
    QCPScatterStyle scatterStyle;
};

// The plot of the Beer-Lambert tab: named datapoints as graphs, the
// wavelength cursor (captures chart, mode 0) or none (regression chart,
// mode 1), selection, deletion and renaming by the user. The graphs are
// drawn through a SpectraCache, so a new one costs one graph's stroke while
// the axes stay; a hidden chart is drawn when it is shown again.
class BeerLambertChart : public QCustomPlot
{
    Q_OBJECT

public:
    explicit BeerLambertChart(QWidget *parent = nullptr);
    ~BeerLambertChart() override;

    void addDatapoint(const QVector<double> &x, const QVector<double> &y, const QString &name, QPen pen,
                      QCPGraph::LineStyle lineStyle, const QCPScatterStyle &scatterStyle);
    // Every graph through removeGraph: one datapointRemoved each.
    void removeAllGraphs();
    // Makes the graphs those of the list, in its order: the graphs already in
    // place are updated, the others removed (through removeGraph) and added.
    void showDatapoints(const QList<DatapointGraph> &wanted);
    SpectraCache *cache() const { return spectraCache; }
    void setMode(int mode);
    int chartMode() const { return mode; }
    void setCursorVisible(bool visible);
    void setAxisLabels(const QStringList &labels);
    void setTheme(THEME_T theme);
    int graphIndex(QCPGraph *graph) const;
    int entryIndex(QCPGraph *graph) const;
    // The cursor, for the module and the tests.
    BeerLambdertLambdaCursor *lambdaCursor() const { return cursor; }

public Q_SLOTS:
    void autoScaleX();
    void autoScaleY();
    void autoScaleXY();
    void handleGraphSelection(bool isSelected);
    void ShowContextMenu(QPoint pos);
    void removeGraph(QCPGraph *graph);
    void removeSelectedGraph();
    void refresh();
    void legendRefresh();
    void removeDatapoint(QString name);
    void renameDatapoint(QString oldName, QString newName);
    void modifyDatapoint(QString datapointName, QVector<double> x, QVector<double> y);
    void selectDatapoint(QString name, bool isSelected);
    void onCursorMoved(float newX_nm);
    void setCursor(float newX_nm);
    void renameSelected();
    void _UX_cursorMovedTimeout();

Q_SIGNALS:
    void datapointSelected(QString name, bool isSelected);
    void datapointRemoved(QString name);
    void cursorMoved(float newX_nm);
    void datapointRenamed(QString oldName, QString newName);

protected:
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QString name;
        QCPGraph *graph = nullptr; // owned by the plot
        QPen pen;                  // as asked: black stands for the theme's foreground
        QVector<double> x;
        QVector<double> y;
        // The graph's ranges, measured whenever its values are set.
        QCPRange keyRange;
        QCPRange valueRange;
        bool hasKeys = false;
        bool hasValues = false;
        void measure();
    };

    // The axis range dialog; true when accepted with both bounds.
    bool askRange(const QString &title, const QString &minLabel, const QString &maxLabel, QCPAxis *axis, double bottom,
                  double top);
    void askLegendNames();
    void renameGraph(QCPGraph *graph, const QString &newName);
    void styleGraph(QCPGraph *graph, QPen pen, QCPGraph::LineStyle lineStyle,
                    const QCPScatterStyle &scatterStyle) const;
    void requestReplot();
    void addLegendEntry(QCPGraph *graph);
    void rescaleToGraphs();

    QList<Entry> entries;
    int mode = 0;
    THEME_T theme = THEME_DARK;
    BeerLambdertLambdaCursor *cursor = nullptr; // child
    SpectraCache *spectraCache = nullptr;       // owned by the plot
    bool replotWhenShown = false;
    QTimer uxTimer;
};
