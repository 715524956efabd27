/*
 * Draws named datapoints as graphs on a QCustomPlot and keeps a list of entries (name, graph, pen
 * as asked, values, measured ranges) beside the plot's own graphs. Graphs come in through
 * addDatapoint or showDatapoints and leave through removeGraph, which emits datapointRemoved
 * before taking a graph off the plot. Every redraw goes through requestReplot: queued while the
 * chart is visible, held back until showEvent while it is hidden. Mouse events reach the
 * wavelength cursor before QCustomPlot handles them; a finished drag restarts a single-shot timer,
 * and its timeout emits cursorMoved with the cursor's position.
 */
#include "BeerLambertChart.h"

#include "CachedLegendItem.h"
#include "GraphColours.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <tuple>
#include <utility>

namespace
{

// Double clicks this close to an axis (strictly, in pixels) open its range dialog.
constexpr int axisZone = 20;
// A finished drag restarts the single-shot uxTimer for this long, so several drags in quick
// succession give a single cursorMoved once the cursor has stayed put for 250 ms.
constexpr int cursorDebounceMs = 250;

// One channel value from 0 to 255, used for red, green and blue alike, so the pen is always a
// neutral grey.
QPen dottedPen(int grey)
{
    return QPen(QBrush(QColor(grey, grey, grey)), 1, Qt::DotLine);
}

// The field shows value to six significant digits ('g') and accepts numbers from bottom to top.
QLineEdit *numberField(double value, double bottom, double top, QWidget *parent)
{
    auto *field = new QLineEdit(QString::number(value, 'g', 6), parent);
    auto *validator = new QDoubleValidator(bottom, top, 2, field);
    // askRange parses with QLocale::c() too, so the dot is the decimal separator whatever the
    // system locale is.
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    return field;
}

} // namespace

BeerLambdertLambdaCursor::BeerLambdertLambdaCursor(QCustomPlot *plot, double x, const QString &labelText)
    : QObject(plot), line(new QCPItemLine(plot)), label(new QCPItemText(plot)), plot(plot)
{
    line->setPen(QPen(Qt::red));
    // Only y is in viewport ratio: 0 is the top and 1 the bottom of the viewport whatever the
    // value range. x stays in plot coordinates, so the line follows its wavelength when the user
    // zooms.
    for (QCPItemPosition *end : {line->start, line->end})
        end->setTypeY(QCPItemPosition::ptViewportRatio);
    line->start->setCoords(x, 1);
    line->end->setCoords(x, 0);

    // The label sits at x, 80% of the way down the viewport.
    label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->position->setTypeX(QCPItemPosition::ptPlotCoords);
    label->position->setTypeY(QCPItemPosition::ptViewportRatio);
    label->position->setCoords(x, 0.8);
    label->setText(labelText);
    label->setPadding(QMargins(3, 3, 3, 3));
    const QFont font(plot->font().family(), 12);
    label->setFont(font);
    // The selected font, pen, brush and colour repeat the plain ones, so a click that selects the
    // label leaves its look unchanged.
    label->setSelectedFont(font);
    const QColor frame(96, 103, 111);
    const QColor text(217, 225, 229);
    label->setPen(QPen(frame));
    label->setBrush(QBrush(frame));
    label->setColor(text);
    label->setSelectedPen(QPen(frame));
    label->setSelectedBrush(QBrush(frame));
    label->setSelectedColor(text);
    label->setSelectable(true);
}

// Keeps the label at its current height. Emits no moved signal, so a position set from code does
// not come back as cursorMoved.
void BeerLambdertLambdaCursor::moveTo(double x)
{
    // Far beyond the viewport on both sides: a full-height line whatever the zoom.
    line->start->setCoords(x, -1000000);
    line->end->setCoords(x, 1000000);
    label->position->setCoords(x, label->position->coords().y());
    plot->replot();
}

void BeerLambdertLambdaCursor::setVisible(bool visible)
{
    line->setVisible(visible);
    label->setVisible(visible);
    plot->replot();
}

// moveTo and move always set both ends to the same x, so reading the start is enough.
double BeerLambdertLambdaCursor::position() const
{
    return line->start->coords().x();
}

// A left press grabs the cursor only when it lands within the plot's selection tolerance of the
// visible label. The zoom-rectangle mode is then saved and switched off, so the drag does not also
// draw a rectangle; release restores it.
void BeerLambdertLambdaCursor::press(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (label->visible() && label->selectTest(event->pos(), true) < plot->selectionTolerance()) {
            savedRectMode = plot->selectionRectMode();
            plot->setSelectionRectMode(QCP::srmNone);
            dragging = true;
        }
        plot->replot();
    } else if (event->button() == Qt::RightButton) {
        plot->replot();
    }
}

// The label's height follows the mouse as a ratio of the viewport: y = 150 in a 600-px viewport
// gives 0.25. A viewport of zero height falls back to 0.8.
void BeerLambdertLambdaCursor::move(QMouseEvent *event)
{
    if (!dragging)
        return;
    const double key = plot->xAxis->pixelToCoord(event->pos().x());
    line->start->setCoords(key, line->start->coords().y());
    line->end->setCoords(key, line->end->coords().y());
    const double height = plot->viewport().height();
    label->position->setCoords(key, height > 0 ? event->pos().y() / height : 0.8);
    plot->replot();
}

// The position is read from the release point, narrowed to float. The chart ignores this value and
// later reads position() instead.
void BeerLambdertLambdaCursor::release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (dragging) {
        plot->setSelectionRectMode(savedRectMode);
        dragging = false;
        Q_EMIT moved(float(plot->xAxis->pixelToCoord(event->pos().x())));
    }
    plot->replot();
}

// The initial ranges, 0–1200 by 0–1024, hold until autoScaleXY or the user changes them.
BeerLambertChart::BeerLambertChart(QWidget *parent) : QCustomPlot(parent)
{
    xAxis->setLabel(tr("wavelength (nm)"));
    yAxis->setLabel(tr("Intensity (a.u.)"));
    xAxis->setRange(0, 1200);
    yAxis->setRange(0, 1024);
    QFont labelFont = xAxis->labelFont();
    labelFont.setPointSize(18);
    xAxis->setLabelFont(labelFont);
    yAxis->setLabelFont(labelFont);

    replot();
    // The widget is not visible yet, so the replot that setTheme requests is held until showEvent.
    setTheme(THEME_DARK);

    // Range dragging is off, so a left drag draws the zoom rectangle, unless the cursor's press
    // has switched that mode off.
    setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables);
    // As on the main chart: 2-px lines stroked as one polyline, and one
    // replot per event-loop pass however many changes a sample brings.
    setPlottingHint(QCP::phFastPolylines, true);
    setSelectionRectMode(QCP::srmZoom);
    // Legend entries are CachedLegendItems (addLegendEntry).
    setAutoAddPlottableToLegend(false);

    // handleGraphSelection switches this to CustomContextMenu only while some graph is selected;
    // customContextMenuRequested fires only under that policy.
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &BeerLambertChart::ShowContextMenu);

    // The cursor starts at 500 on the x axis and is a child QObject of the plot.
    cursor = new BeerLambdertLambdaCursor(this, 500, QStringLiteral("lambda"));
    connect(cursor, &BeerLambdertLambdaCursor::moved, this, &BeerLambertChart::onCursorMoved);
    // After the cursor, so the graphs it draws lie over the cursor's line.
    spectraCache = new SpectraCache(this, xAxis, yAxis);

    // Without OpenGL support built in, the call would only log a complaint.
#ifdef QCUSTOMPLOT_USE_OPENGL
    setOpenGl(false, 16);
#endif

    // Single shot: each start restarts the countdown instead of queuing another timeout.
    uxTimer.setSingleShot(true);
    connect(&uxTimer, &QTimer::timeout, this, &BeerLambertChart::_UX_cursorMovedTimeout);
}

BeerLambertChart::~BeerLambertChart() = default;

// setData is passed alreadySorted = true, so x is taken to be in ascending order. The entry keeps
// the pen as asked, not its readable shade, so setTheme can restyle from it. Duplicate names are
// not checked here.
void BeerLambertChart::addDatapoint(const QVector<double> &x, const QVector<double> &y, const QString &name, QPen pen,
                                    QCPGraph::LineStyle lineStyle, const QCPScatterStyle &scatterStyle)
{
    QCPGraph *graph = new CachedGraph(xAxis, yAxis, spectraCache);
    graph->setSelectable(QCP::stWhole);
    graph->setVisible(true);
    graph->setName(name);
    styleGraph(graph, pen, lineStyle, scatterStyle);
    graph->setData(x, y, true);
    addLegendEntry(graph);
    connect(graph, qOverload<bool>(&QCPAbstractPlottable::selectionChanged), this,
            &BeerLambertChart::handleGraphSelection);

    Entry entry;
    entry.name = name;
    entry.graph = graph;
    entry.pen = pen;
    entry.x = x;
    entry.y = y;
    // The ranges are cached now so rescaleToGraphs need not scan the values again.
    entry.measure();
    entries.append(entry);
    requestReplot();
    show();
}

// The selected look is the same colour at width 4. Example: a black pen on the dark theme is drawn
// white.
void BeerLambertChart::styleGraph(QCPGraph *graph, QPen pen, QCPGraph::LineStyle lineStyle,
                                  const QCPScatterStyle &scatterStyle) const
{
    // Black stands for the theme's foreground; any other colour is drawn in
    // the shade of it that reads on the theme's plot.
    if (pen.color() == QColor(Qt::black))
        pen.setColor(theme == THEME_LIGHT ? Qt::black : Qt::white);
    else
        pen.setColor(readableOn(pen.color(), plotAreaColours(theme)));
    QPen selectedPen = pen;
    selectedPen.setWidth(4);
    // The regression chart restyles every graph on each sample: leave alone those already so.
    const QCPScatterStyle current = graph->scatterStyle();
    // Pixmap and custom scatter shapes cannot be compared through shape, size, pen and brush
    // alone, so for them the style is always set again.
    if (graph->pen() == pen && graph->selectionDecorator()->pen() == selectedPen && graph->lineStyle() == lineStyle &&
        current.shape() == scatterStyle.shape() && current.size() == scatterStyle.size() &&
        current.pen() == scatterStyle.pen() && current.brush() == scatterStyle.brush() &&
        scatterStyle.shape() != QCPScatterStyle::ssPixmap && scatterStyle.shape() != QCPScatterStyle::ssCustom)
        return;
    graph->selectionDecorator()->setPen(selectedPen);
    graph->setPen(pen);
    graph->setLineStyle(lineStyle);
    graph->setScatterStyle(scatterStyle);
}

// Example: entries A, B, C and wanted A, C give kept = 1. C and then B are removed from the end,
// each emitting datapointRemoved, and C is added anew after A.
void BeerLambertChart::showDatapoints(const QList<DatapointGraph> &wanted)
{
    // The graphs that already stand where they should keep their place (and
    // their selection); the rest is replaced, so the drawing and legend
    // order stay those of the list.
    int kept = 0;
    while (kept < wanted.size() && kept < entries.size() && entries.at(kept).name == wanted.at(kept).name)
        ++kept;
    // removeGraph takes the entry out of entries along with the graph; that removal is what
    // shortens the list on each pass.
    while (entries.size() > kept)
        removeGraph(entries.constLast().graph);
    for (int i = 0; i < wanted.size(); ++i) {
        const DatapointGraph &point = wanted.at(i);
        if (i >= kept) {
            addDatapoint(point.x, point.y, point.name, point.pen, point.lineStyle, point.scatterStyle);
            continue;
        }
        Entry &entry = entries[i];
        entry.pen = point.pen;
        styleGraph(entry.graph, point.pen, point.lineStyle, point.scatterStyle);
        // Values are set again only when they differ. The cache is then invalidated, because the
        // cached drawing shows the old values.
        if (entry.x != point.x || entry.y != point.y) {
            entry.x = point.x;
            entry.y = point.y;
            entry.graph->setData(point.x, point.y, true);
            entry.measure();
            spectraCache->invalidate();
        }
    }
    requestReplot();
}

// rpQueuedReplot draws once on the next event-loop pass, however many calls come before it.
void BeerLambertChart::requestReplot()
{
    // A hidden chart (the other inner tab) is drawn when it is shown again.
    if (isVisible())
        replot(rpQueuedReplot);
    else
        replotWhenShown = true;
}

void BeerLambertChart::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    // std::exchange reads the flag and clears it in one step, so showing the chart again without
    // new changes draws nothing extra.
    if (std::exchange(replotWhenShown, false))
        replot();
}

// Each pass removes graph 0 through removeGraph, which emits datapointRemoved and drops the
// matching entry.
void BeerLambertChart::removeAllGraphs()
{
    while (graphCount() > 0)
        removeGraph(graph(0));
}

// Only stored here: autoScaleXY reads it, with 0 for the captures chart and 1 for the regression
// chart.
void BeerLambertChart::setMode(int newMode)
{
    mode = newMode;
}

void BeerLambertChart::setCursorVisible(bool visible)
{
    cursor->setVisible(visible);
}

void BeerLambertChart::setAxisLabels(const QStringList &labels)
{
    // With fewer than two labels both axes keep theirs; labels beyond the second are ignored.
    if (labels.size() < 2)
        return;
    xAxis->setLabel(labels.at(0));
    yAxis->setLabel(labels.at(1));
}

void BeerLambertChart::setTheme(THEME_T newTheme)
{
    theme = newTheme;
    const bool light = newTheme == THEME_LIGHT;
    const QColor foreground = light ? Qt::black : Qt::white;
    const QPen axisPen(QBrush(foreground), 1, Qt::SolidLine);
    for (QCPAxis *axis : {xAxis, yAxis}) {
        axis->setBasePen(axisPen);
        axis->setTickPen(axisPen);
        axis->setSubTickPen(axisPen);
        axis->setTickLabelColor(foreground);
        axis->setLabelColor(foreground);
        axis->grid()->setPen(dottedPen(light ? 115 : 140));
        axis->grid()->setSubGridPen(dottedPen(light ? 165 : 80));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->setUpperEnding(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10));
    }
    // The gradient runs down the first 350 px; below that the background stays the last plot-area
    // colour.
    QLinearGradient background(0, 0, 0, 350);
    background.setColorAt(0, plotAreaColours(newTheme).first());
    background.setColorAt(1, plotAreaColours(newTheme).last());
    setBackground(QBrush(background));
    // Each entry is restyled from its stored pen, so black maps to the new theme's foreground. The
    // graph keeps its current line and scatter style.
    for (const Entry &entry : qAsConst(entries))
        styleGraph(entry.graph, entry.pen, entry.graph->lineStyle(), entry.graph->scatterStyle());
    requestReplot();
    legend->setVisible(true);
    // Alpha 127: the legend is half transparent over the graphs.
    legend->setBrush(QBrush(QColor(190, 180, 180, 127)));
}

// Returns the graph's index on the plot, or -1 when the graph is not on it.
int BeerLambertChart::graphIndex(QCPGraph *wanted) const
{
    for (int i = graphCount() - 1; i >= 0; --i) {
        if (graph(i) == wanted)
            return i;
    }
    return -1;
}

// Returns the index in entries, or -1 for a graph that has no entry.
int BeerLambertChart::entryIndex(QCPGraph *wanted) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).graph == wanted)
            return i;
    }
    return -1;
}

void BeerLambertChart::autoScaleX()
{
    xAxis->rescale();
    requestReplot();
}

void BeerLambertChart::autoScaleY()
{
    yAxis->rescale();
    requestReplot();
}

// The has flags come out false for a graph with no data, and such a graph then adds nothing to
// rescaleToGraphs.
void BeerLambertChart::Entry::measure()
{
    keyRange = graph->getKeyRange(hasKeys);
    valueRange = graph->getValueRange(hasValues);
}

void BeerLambertChart::rescaleToGraphs()
{
    // As rescaleAxes() does, from the ranges each graph measured when its
    // values were set rather than from all the values of all graphs again.
    QCPRange keys;
    QCPRange values;
    bool anyKeys = false;
    bool anyValues = false;
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph *g = graph(i);
        const int entry = entryIndex(g);
        bool hasKeys = false;
        bool hasValues = false;
        // A graph without an entry is measured now, from all of its values.
        const QCPRange k = entry >= 0 ? entries.at(entry).keyRange : g->getKeyRange(hasKeys);
        const QCPRange v = entry >= 0 ? entries.at(entry).valueRange : g->getValueRange(hasValues);
        if (entry >= 0) {
            hasKeys = entries.at(entry).hasKeys;
            hasValues = entries.at(entry).hasValues;
        }
        // The first graph with data sets the range and later ones widen it: keys 400–700 and
        // 350–650 give 350–700.
        if (hasKeys) {
            if (anyKeys)
                keys.expand(k);
            else
                keys = k;
            anyKeys = true;
        }
        if (hasValues) {
            if (anyValues)
                values.expand(v);
            else
                values = v;
            anyValues = true;
        }
    }
    for (auto [axis, found, range] : {std::tuple{xAxis, anyKeys, keys}, std::tuple{yAxis, anyValues, values}}) {
        if (!found)
            continue;
        // Example: every value is 5 and the current range is 0–20 (size 20), which gives −5 to 15.
        if (!QCPRange::validRange(range)) {
            // Constant values: centred in a range of the current size.
            const double center = (range.lower + range.upper) * 0.5;
            range = QCPRange(center - axis->range().size() / 2.0, center + axis->range().size() / 2.0);
        }
        axis->setRange(range);
    }
}

void BeerLambertChart::autoScaleXY()
{
    if (graphCount() > 0) {
        rescaleToGraphs();
        if (mode == 1) {
            for (QCPAxis *axis : {xAxis, yAxis}) {
                QCPRange range = axis->range();
                if (range.lower == range.upper)
                    range = QCPRange(range.lower - 0.5, range.upper + 0.5);
                const double margin = 0.02 * range.size();
                axis->setRange(range.lower - margin, range.upper + margin);
            }
        }
    } else if (mode == 0) {
        xAxis->setRange(300, 900);
        yAxis->setRange(0, 1024);
    } else if (mode == 1) {
        xAxis->setRange(0, 1);
        yAxis->setRange(0, 1024);
    }
    requestReplot();
}

// Connected to each graph in addDatapoint, so sender() is the graph whose selection changed.
void BeerLambertChart::handleGraphSelection(bool isSelected)
{
    if (auto *graph = qobject_cast<QCPGraph *>(sender()))
        Q_EMIT datapointSelected(graph->name(), isSelected);
    setContextMenuPolicy(selectedGraphs().isEmpty() ? Qt::NoContextMenu : Qt::CustomContextMenu);
}

// Both actions work on the first selected graph; exec blocks until the menu closes.
void BeerLambertChart::ShowContextMenu(QPoint pos)
{
    if (selectedGraphs().isEmpty())
        return;
    QMenu menu(tr("Context menu"), this);
    menu.addAction(tr("Delete"), this, &BeerLambertChart::removeSelectedGraph);
    menu.addAction(tr("Rename"), this, &BeerLambertChart::renameSelected);
    menu.exec(mapToGlobal(pos));
}

// A null graph emits an empty name and removes nothing. The signal goes out even when the graph
// turns out not to be removable.
void BeerLambertChart::removeGraph(QCPGraph *graph)
{
    // The receiver may rebuild this plot meanwhile; a rebuilt plot's new
    // graph can even sit at the old address, so only a live graph is removed.
    const QPointer<QCPGraph> target(graph);
    Q_EMIT datapointRemoved(graph ? graph->name() : QString());
    if (!target || !hasPlottable(target))
        return;
    // The entry is looked up after the signal, because its receiver may have changed entries.
    const int entry = entryIndex(graph);
    if (entry >= 0)
        entries.removeAt(entry);
    QCustomPlot::removeGraph(graph);
    requestReplot();
}

// After removal the selection is cleared and the legend rebuilt, so the removed graph leaves no
// legend item behind.
void BeerLambertChart::removeSelectedGraph()
{
    const QList<QCPGraph *> selected = selectedGraphs();
    if (selected.isEmpty() || !hasPlottable(selected.first()))
        return;
    removeGraph(selected.first());
    deselectAll();
    legendRefresh();
}

void BeerLambertChart::refresh()
{
    requestReplot();
    show();
}

// The legend is rebuilt in plottable order, with CachedLegendItems for visible graphs only.
void BeerLambertChart::legendRefresh()
{
    legend->clearItems();
    for (int i = 0; i < plottableCount(); ++i) {
        auto *graph = qobject_cast<QCPGraph *>(plottable(i));
        if (graph && graph->realVisibility())
            addLegendEntry(graph);
    }
}

void BeerLambertChart::addLegendEntry(QCPGraph *graph)
{
    legend->addItem(new CachedLegendItem(legend, graph));
}

// The matches are collected first because each removal shifts the indices of the graphs after it.
// Every graph with the name goes, each emitting datapointRemoved.
void BeerLambertChart::removeDatapoint(QString name)
{
    QList<QCPGraph *> named;
    for (int i = 0; i < graphCount(); ++i) {
        if (graph(i)->name() == name)
            named << graph(i);
    }
    for (QCPGraph *graph : qAsConst(named))
        removeGraph(graph);
}

// Unlike renameGraph, this emits no datapointRenamed, so a rename made elsewhere is not echoed
// back.
void BeerLambertChart::renameDatapoint(QString oldName, QString newName)
{
    for (Entry &entry : entries) {
        if (entry.name == oldName) {
            entry.name = newName;
            entry.graph->setName(newName);
        }
    }
    requestReplot();
    show();
}

// setData here lets QCustomPlot sort by key. Every entry with the name gets the same values, and
// the cache is invalidated even when no name matches.
void BeerLambertChart::modifyDatapoint(QString datapointName, QVector<double> x, QVector<double> y)
{
    for (Entry &entry : entries) {
        if (entry.name == datapointName) {
            entry.x = x;
            entry.y = y;
            entry.graph->setData(x, y);
            entry.measure();
        }
    }
    spectraCache->invalidate();
    requestReplot();
    show();
}

// Everything is deselected first, so afterwards only the graphs with this name can be selected;
// false leaves nothing selected.
void BeerLambertChart::selectDatapoint(QString name, bool isSelected)
{
    deselectAll();
    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph *g = graph(i);
        if (g->name() != name)
            continue;
        g->setSelection(isSelected ? QCPDataSelection(g->data()->dataRange()) : QCPDataSelection());
    }
    requestReplot();
    show();
}

// The value is ignored: _UX_cursorMovedTimeout reads the cursor's position when the countdown
// ends.
void BeerLambertChart::onCursorMoved(float)
{
    uxTimer.start(cursorDebounceMs);
}

void BeerLambertChart::setCursor(float newX_nm)
{
    cursor->moveTo(newX_nm);
}

// Nothing is renamed when the dialog is cancelled, or the name is empty, unchanged or already used
// by any graph.
void BeerLambertChart::renameSelected()
{
    const QList<QCPGraph *> selected = selectedGraphs();
    if (selected.isEmpty() || !hasPlottable(selected.first()))
        return;
    QCPGraph *graph = selected.first();
    bool accepted = false;
    const QString newName =
        QInputDialog::getText(this, tr("Rename graph"), tr("new name:"), QLineEdit::Normal, graph->name(), &accepted);
    if (accepted && !newName.isEmpty() && newName != graph->name()) {
        bool taken = false;
        for (int i = 0; i < graphCount() && !taken; ++i)
            taken = this->graph(i)->name() == newName;
        if (!taken)
            renameGraph(graph, newName);
    }
    requestReplot();
    show();
}

void BeerLambertChart::_UX_cursorMovedTimeout()
{
    Q_EMIT cursorMoved(float(cursor->position()));
}

// Every entry that had the old name takes the new one, including other graphs that shared it;
// datapointRenamed is emitted once.
void BeerLambertChart::renameGraph(QCPGraph *graph, const QString &newName)
{
    const QString oldName = graph->name();
    graph->setName(newName);
    for (Entry &entry : entries) {
        if (entry.name == oldName) {
            entry.name = newName;
            entry.graph->setName(newName);
        }
    }
    Q_EMIT datapointRenamed(oldName, newName);
}

void BeerLambertChart::mouseMoveEvent(QMouseEvent *event)
{
    cursor->move(event);
    QCustomPlot::mouseMoveEvent(event);
}

void BeerLambertChart::mouseReleaseEvent(QMouseEvent *event)
{
    cursor->release(event);
    QCustomPlot::mouseReleaseEvent(event);
}

// The cursor sees the press first, so a press on its label switches off the zoom rectangle before
// QCustomPlot can start one.
void BeerLambertChart::mousePressEvent(QMouseEvent *event)
{
    cursor->press(event);
    QCustomPlot::mousePressEvent(event);
}

void BeerLambertChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->pos();
        // Within 20 px of the axis rect's bottom edge means the x axis. It is tested first, so a
        // click near the corner, close to both edges, goes to x.
        if (std::abs(pos.y() - axisRect()->bottom()) < axisZone) {
            askRange(tr("Set X Axis view"), tr("Xmin"), tr("Xmax"), xAxis, 0, 100000);
        } else if (std::abs(pos.x() - axisRect()->left()) < axisZone) {
            askRange(tr("Set Y Axis view"), tr("Ymin"), tr("Ymax"), yAxis, -100000, 100000);
        } else if (legend->visible() && legend->outerRect().contains(pos)) {
            askLegendNames();
        }
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

// Graphs are removed one at a time, because each removal changes selectedGraphs(); Escape only
// clears the selection.
void BeerLambertChart::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        while (!selectedGraphs().isEmpty()) {
            const int before = graphCount();
            removeGraph(selectedGraphs().first());
            if (graphCount() == before)
                break; // not ours to remove: stop rather than loop
        }
    } else if (event->key() == Qt::Key_Escape) {
        deselectAll();
    }
    requestReplot();
}

bool BeerLambertChart::askRange(const QString &title, const QString &minLabel, const QString &maxLabel, QCPAxis *axis,
                                double bottom, double top)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    auto *form = new QFormLayout(&dialog);
    QLineEdit *minField = numberField(axis->range().lower, bottom, top, &dialog);
    QLineEdit *maxField = numberField(axis->range().upper, bottom, top, &dialog);
    form->addRow(minLabel, minField);
    form->addRow(maxLabel, maxField);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // On cancel, or when either text fails to parse, the axis keeps its range and the result is
    // false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool minOk = false;
    bool maxOk = false;
    const double lower = QLocale::c().toDouble(minField->text(), &minOk);
    const double upper = QLocale::c().toDouble(maxField->text(), &maxOk);
    if (!minOk || !maxOk)
        return false;
    axis->setRange(lower, upper);
    requestReplot();
    return true;
}

// One field per graph, in graph order. Field j renames graph j when its text differs from that
// graph's name and matches no name the graphs had when the dialog opened, so two names cannot be
// swapped in one pass.
void BeerLambertChart::askLegendNames()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Set legend"));
    auto *form = new QFormLayout(&dialog);
    QList<QLineEdit *> fields;
    QStringList oldNames;
    for (int i = 0; i < graphCount(); ++i) {
        oldNames << graph(i)->name();
        fields << new QLineEdit(graph(i)->name(), &dialog);
        form->addRow(QStringLiteral("capture"), fields.constLast());
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() == QDialog::Accepted) {
        // The graphs may have changed while the dialog was open, so j is bounded by both the
        // fields and the current graph count.
        for (int j = 0; j < fields.size() && j < graphCount(); ++j) {
            const QString text = fields.at(j)->text();
            if (text != graph(j)->name() && !oldNames.contains(text))
                renameGraph(graph(j), text);
        }
    }
    requestReplot();
    show();
}
