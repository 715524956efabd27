#include "OrlaChart.h"

#include "ChartMarkers.h"
#include "DisplayPipeline.h"
#include "FramePacer.h"
#include "FreedOffThread.h"
#include "ParallelGraphs.h"
#include "RandomColor.h"
#include "ShownExtremes.h"
#include "SpectrumObjects.h"

#include <QDataStream>
#include <QRegularExpression>

using Spectrum::SpectrumBaseObject;

namespace
{

bool containsIgnoringCase(const QRegularExpression &pattern, const QString &name)
{
    return pattern.match(name).hasMatch();
}

// The array a graph's data container keeps its points in.
struct PointArray : QCPGraphDataContainer {
    static const QVector<QCPGraphData> &of(const QCPGraphDataContainer &data) { return data.*(&PointArray::mData); }
};

// Everything a layer's graphs are drawn from: a change to any of them shows
// as a different fingerprint. The points count by their array's address:
// hashing them took longer than drawing a million of them. While held (in
// held), an array can neither change in place (a change detaches it) nor be
// freed and its address reused, so an unchanged address is unchanged points.
QByteArray graphsFingerprint(const QCPLayer &layer, QVector<QVector<QCPGraphData>> *held = nullptr)
{
    QByteArray fingerprint;
    QDataStream out(&fingerprint, QIODevice::WriteOnly);
    for (QCPLayerable *child : layer.children()) {
        const auto *graph = qobject_cast<const QCPGraph *>(child);
        if (!graph)
            continue;
        out << quintptr(graph) << graph->realVisibility() << graph->antialiased() << graph->antialiasedFill()
            << graph->antialiasedScatters() << graph->adaptiveSampling() << graph->pen() << graph->brush()
            << int(graph->lineStyle()) << graph->scatterSkip() << quintptr(graph->channelFillGraph())
            << quintptr(graph->keyAxis()) << quintptr(graph->valueAxis());
        const QCPScatterStyle &scatter = graph->scatterStyle();
        out << int(scatter.shape()) << scatter.size() << scatter.pen() << scatter.brush();
        out << graph->selectionDecorator()->pen() << graph->selectionDecorator()->brush();
        for (const QCPDataRange &range : graph->selection().dataRanges())
            out << range.begin() << range.end();
        const QCPGraphDataContainer &data = *graph->data();
        const QVector<QCPGraphData> &points = PointArray::of(data);
        out << data.size() << quintptr(points.constData()) << quintptr(data.isEmpty() ? nullptr : &*data.constBegin());
        if (held)
            held->append(points);
    }
    return fingerprint;
}

} // namespace

OrlaChart::OrlaChart(QWidget *parent)
    : QCustomPlot(parent), graphColors(graphHues()),
      crossCursor(std::make_unique<CrossCursor>()), graphRunRenderer(std::make_unique<GraphRunRenderer>()),
      shownExtremes(std::make_unique<ShownExtremes>()), freedOffThread(std::make_unique<FreedOffThread>())
{
    // Core keeps no plot types; renaming a spectrum renames its graph through this hook.
    Spectrum::setGraphRenamer([](QCPGraph *graph, const QString &name) { graph->setName(name); });

    // The live capture draws on a buffered layer of its own, above the items
    // (cursor, labels, markers) on "main", so that a live frame draws it alone;
    // the other graphs on a layer below them. That layer shares the paint
    // buffer of the layers under it: every buffer is allocated again at each
    // resize of the chart, which holds the window for milliseconds apiece.
    addLayer(QLatin1String(overlayLayerName), layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(QLatin1String(liveLayerName), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    layer(QLatin1String(liveLayerName))->setMode(QCPLayer::lmBuffered);

    connect(this, &QCustomPlot::afterReplot, this, [this] {
        graphRunRenderer->release();
        drawnOverlayPoints.clear();
        drawnOverlays = graphsFingerprint(*layer(QLatin1String(overlayLayerName)), &drawnOverlayPoints);
        drawnView = GraphRunRenderer::viewKey(*this);
    });

    // The legend lists graphs in its own order (legendRefresh).
    setAutoAddPlottableToLegend(false);
    legendRefresh();

    xAxis->setLabel(tr("wavelength (nm)"));
    yAxis->setLabel(tr("Intensity (a.u.)"));
    xAxis->setRange(300, 900);
    yAxis->setRange(0, 1024);
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &OrlaChart::refreshBrush);
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &range) { emit zoomedX(range.lower, range.upper); });
    replot();

    QFont labelFont = xAxis->labelFont();
    labelFont.setPointSize(18);
    xAxis->setLabelFont(labelFont);
    yAxis->setLabelFont(labelFont);

    setDarkTheme();

    legend->setVisible(true);
    setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables);
    setSelectionRectMode(QCP::srmZoom);
    // Graphs are 2 px wide: stroked as one polyline, a 2048-point capture
    // takes about ten times longer to draw than as separate segments.
    setPlottingHint(QCP::phFastPolylines, true);

    crossCursor->horizontal = new QCPItemLine(this);
    crossCursor->vertical = new QCPItemLine(this);
    crossCursor->label = new QCPItemText(this);
    QCPItemText *cursorLabel = crossCursor->label;
    cursorLabel->setPadding(QMargins(3, 3, 3, 3));
    cursorLabel->setFont(QFont(font().family(), 12));
    cursorLabel->setPen(QPen(QColor(96, 103, 111)));
    cursorLabel->setColor(QColor(217, 225, 229));
    cursorLabel->setBrush(QBrush(QColor(96, 103, 111)));
    cursorLabel->setVisible(false);
    // The lines show only while the cursor is enabled.
    crossCursor->horizontal->setVisible(false);
    crossCursor->vertical->setVisible(false);
    valueLabels.clear();

    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrlaChart::ShowContextMenu);

    // OpenGL drawing stays off, QCustomPlot's default; this QCustomPlot build
    // has no OpenGL support, and asking only logs a complaint.
    laserWavelength = 0;

    autoExposureCursor = new AutoExposureCursor(this, 650);
    autoExposureCursor->line->setVisible(false);
    replot();
    autoExposureCursor->line->setSelectable(false);
    setAutoExposureCursorPosition(1024 * 0.8f);

    overloadMarker = new OverloadMarker(this);

    initGlobalReference();
}

OrlaChart::~OrlaChart()
{
    crossCursor.reset();
    delete autoExposureCursor;
    overloadMarker->deleteLater();
    const QList<SpectrumBaseObject *> objects = spectrumObjects.objects;
    for (SpectrumBaseObject *object : objects) {
        if (object->graph)
            QCustomPlot::removeGraph(object->graph);
        delete object;
    }
}

void OrlaChart::addSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y, bool replot)
{
    // Only a spectrum counts: a reference or math result of that name stays beside it.
    showSpectrum(spectrumObjects.findSpectrumByName(name), name, x, y, replot, captureXUnit(std::nullopt));
}

void OrlaChart::addCapture(const QString &name, const QVector<double> &x, const QVector<double> &y, bool replot,
                           const std::optional<CaptureConditions> &conditions,
                           const std::optional<CaptureRequest> &request)
{
    SpectrumBaseObject *capture =
        showSpectrum(spectrumObjects.liveCapture(), name, x, y, replot, captureXUnit(request));
    capture->liveCapture = true;
    capture->conditions = conditions;
    capture->request = request;
}

// Pixel indices and wavelengths as the request asked for them, whatever the
// axis shows by the time the answer comes: a capture of the other mode is
// then hidden, never drawn (nor saved) on an axis that is not its own.
int OrlaChart::captureXUnit(const std::optional<CaptureRequest> &request) const
{
    const bool pixels = request ? request->pixelMode : xMode == DisplayPipeline::Pixel;
    return pixels ? DisplayPipeline::Pixel : DisplayPipeline::Nanometre;
}

SpectrumBaseObject *OrlaChart::showSpectrum(SpectrumBaseObject *spectrum, const QString &name,
                                            const QVector<double> &x, const QVector<double> &y, bool replot,
                                            int xUnit)
{
    if (!spectrum) {
        spectrum = new Spectrum::SpectrumObject(&spectrumObjects);
        spectrum->graph = createGraph(true);
        copyProcessingSettings(spectrum);
    }
    applyThemePens(spectrum->graph);
    spectrum->setName(name);
    spectrum->sourceX = spectrum->processedX = spectrum->displayX = x;
    spectrum->sourceY = spectrum->processedY = spectrum->displayY = y;
    spectrum->conditions.reset();
    spectrum->xUnit = xUnit;
    spectrum->yUnit = DisplayPipeline::Intensity;
    refresh(replot);
    return spectrum;
}

void OrlaChart::addLiveSpectrum(const QString &name, const QVector<double> &x, const QVector<double> &y, bool autoScale,
                                const std::optional<CaptureRequest> &request)
{
    const std::optional<CaptureConditions> conditions =
        request ? std::optional<CaptureConditions>(request->takenWith) : std::nullopt;
    QCPLayer *live = layer(QLatin1String(liveLayerName));
    SpectrumBaseObject *spectrum = spectrumObjects.liveCapture();
    // A new shown name (the language changed) goes through the whole chart too.
    if (!spectrum || !spectrum->graph || spectrum->graph->layer() != live || !spectrumObjects.mathObjects.isEmpty() ||
        spectrum->name != name) {
        addCapture(name, x, y, false, conditions, request);
        spectrum = spectrumObjects.liveCapture();
        if (spectrum && spectrum->graph)
            spectrum->graph->setLayer(live);
        if (autoScale)
            followLiveData();
        requestLiveFrame(true);
        return;
    }
    spectrum->sourceX = spectrum->processedX = spectrum->displayX = x;
    spectrum->sourceY = spectrum->processedY = spectrum->displayY = y;
    spectrum->conditions = conditions;
    spectrum->request = request;
    spectrum->xUnit = captureXUnit(request);
    spectrum->yUnit = DisplayPipeline::Intensity;
    applySmoothing(spectrum);
    convertX(spectrum, xMode);
    convertY(spectrum, yMode);
    applyNormalisation(spectrum);
    showDisplayArrays(spectrum);
    refreshLabels(false);
    // While the overlays are stroked ahead for the axes as they are, the fit
    // waits for the frame that shows them.
    if (autoScale && (graphRunRenderer->strokingAhead() || strokedFrameReady)) {
        liveFitOwed = true;
        requestLiveFrame(false);
        return;
    }
    // New ranges move every graph and the axes: only then is all redrawn.
    requestLiveFrame(autoScale && followLiveData());
}

void OrlaChart::setLiveFramesPaced(bool paced)
{
    if (paced == (livePacer != nullptr))
        return;
    if (!paced) {
        const bool pending = livePacer->isPending();
        delete livePacer;
        livePacer = nullptr;
        if (pending)
            drawLiveFrame(false);
        return;
    }
    livePacer = new FramePacer(this);
    connect(livePacer, &FramePacer::frameDue, this, [this] { drawLiveFrame(true); });
    // A full replot for any other reason shows the latest capture as well.
    connect(this, &QCustomPlot::beforeReplot, livePacer, [this] {
        livePacer->cancel();
        liveFrameRedrawsAll = false;
    });
}

void OrlaChart::requestLiveFrame(bool everything)
{
    liveFrameRedrawsAll = liveFrameRedrawsAll || everything;
    if (livePacer)
        livePacer->request();
    else
        drawLiveFrame(false);
}

void OrlaChart::showEvent(QShowEvent *event)
{
    QCustomPlot::showEvent(event);
    if (std::exchange(liveFrameOwed, false))
        requestLiveFrame(true);
}

void OrlaChart::drawLiveFrame(bool paintNow)
{
    // Nobody sees a chart that is not on screen (its tab not current): it
    // draws the latest captures when it is shown again.
    if (!isVisible()) {
        liveFrameOwed = true;
        return;
    }
    // The frame the strokes are for follows when they are done, with the
    // captures since.
    if (paintNow && graphRunRenderer->strokingAhead())
        return;
    QCPLayer *overlays = layer(QLatin1String(overlayLayerName));
    const bool strokesReady = std::exchange(strokedFrameReady, false);
    // Compared as the replot will lay the view out: one that could not take
    // the strokes would draw them all again, waiting for the workers; they
    // are stroked again instead.
    if (strokesReady)
        QCustomPlot::updateLayout();
    if (strokesReady && GraphRunRenderer::viewKey(*this) == strokedView &&
        graphsFingerprint(*overlays) == strokedOverlays) {
        // The overlays as stroked ahead, the rest as any replot draws it.
        graphRunRenderer->adoptStrokedAhead();
        replot(rpImmediateRefresh);
        if (std::exchange(liveFitOwed, false) && followLiveData())
            requestLiveFrame(true);
        return;
    }
    bool everything = std::exchange(liveFrameRedrawsAll, false);
    if (std::exchange(liveFitOwed, false))
        everything = followLiveData() || everything;
    graphRunRenderer->dropStrokedAhead();
    // A change made without a replot since the last frame (to the view or to
    // an overlay, which its legend entry shows too) is drawn with this one.
    if (everything || GraphRunRenderer::viewKey(*this) != drawnView || graphsFingerprint(*overlays) != drawnOverlays) {
        // Paced, the workers stroke the overlays for the new view while
        // the GUI thread goes on taking captures; the frame follows.
        if (paintNow) {
            QCustomPlot::updateLayout(); // the axis rect the new ranges give
            const auto ready = [this] {
                strokedFrameReady = true;
                requestLiveFrame(false);
            };
            if (graphRunRenderer->strokeAhead(*this, overlays, this, ready)) {
                strokedView = GraphRunRenderer::viewKey(*this);
                strokedOverlays = graphsFingerprint(*overlays);
                return;
            }
        }
        replot(paintNow ? rpImmediateRefresh : rpRefreshHint);
        return;
    }
    // The live graph drawn as a whole replot draws it.
    QCPLayer *live = layer(QLatin1String(liveLayerName));
    graphRunRenderer->prerender(*this, live);
    live->replot();
    graphRunRenderer->release();
    if (paintNow)
        repaint();
}

SpectrumBaseObject *OrlaChart::importSpectrumObject(const SpectrumBaseObject *source, int asReference, bool keepUnit)
{
    SpectrumBaseObject *object = nullptr;
    if (asReference == 1)
        object = new Spectrum::SpReferenceObject(&spectrumObjects, false);
    else
        object = new Spectrum::SpectrumObject(&spectrumObjects);
    object->graph = createGraph(asReference != 1);
    copyProcessingSettings(object);

    object->setName(source->name);
    object->sourceX = source->sourceX;
    object->sourceY = source->sourceY;
    object->processedX = source->processedX;
    object->processedY = source->processedY;
    object->displayX = source->displayX;
    object->displayY = source->displayY;
    object->conditions = source->conditions;
    object->request = source->request;
    object->statedInFile = source->statedInFile;
    if (keepUnit) {
        object->xUnit = source->xUnit;
        object->yUnit = source->yUnit;
    } else {
        object->xUnit = xMode == DisplayPipeline::Pixel ? DisplayPipeline::Pixel : DisplayPipeline::Nanometre;
        object->yUnit = DisplayPipeline::Intensity;
    }

    refresh(true);
    return object;
}

void OrlaChart::setGraphColor(SpectrumBaseObject *object, const QColor &colour)
{
    if (!object || !object->graph)
        return;
    object->graph->setProperty(pickedColourProperty, colour);
    drawInReadableColour(object->graph);
}

void OrlaChart::drawInReadableColour(QCPGraph *graph)
{
    // The colour picked is kept: each look draws the shade of it that reads
    // on its own plot area, and a look switched back gives the same shade.
    const QColor picked = graph->property(pickedColourProperty).value<QColor>();
    if (!picked.isValid())
        return;
    const QColor colour = readableOn(picked, brushColours(axisRect()->backgroundBrush()));
    QPen pen = graph->pen();
    pen.setColor(colour);
    graph->setPen(pen);
    QPen selectedPen = graph->selectionDecorator()->pen();
    selectedPen.setColor(colour);
    graph->selectionDecorator()->setPen(selectedPen);
}

QColor OrlaChart::pickedColour(const QCPGraph *graph)
{
    const QColor picked = graph->property(pickedColourProperty).value<QColor>();
    return picked.isValid() ? picked : graph->pen().color();
}

void OrlaChart::setGraphColorByName(const QString &name, const QColor &colour)
{
    SpectrumBaseObject *object = spectrumObjects.findByName(name);
    if (object && object->graph)
        setGraphColor(object, colour);
}

void OrlaChart::setSpectrumVisible(const QString &name, bool visible)
{
    for (SpectrumBaseObject *object : qAsConst(spectrumObjects.objects)) {
        if (object->name == name && object->graph)
            object->graph->setVisible(visible);
    }
}

void OrlaChart::removeGraph(QString graphName)
{
    const QList<SpectrumBaseObject *> spectra = spectrumObjects.spectra;
    for (SpectrumBaseObject *spectrum : spectra) {
        if (spectrum->name == graphName)
            removeGraph(spectrum->graph, true);
    }
}

void OrlaChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (QCPGraph *graph = firstSelectedGraph())
            removeGraph(graph, true);
        break;
    case Qt::Key_Escape:
        deselectAll();
        break;
    default:
        break;
    }
    replot();
}

void OrlaChart::fitXAxis()
{
    if (visibleGraphCount() < 1)
        xAxis->setRange(300, 900);
    else
        xAxis->rescale(true);
}

void OrlaChart::fitYAxis()
{
    if (visibleGraphCount() < 1)
        yAxis->setRange(0, 1024);
    else
        customRescaleYAxis();
}

bool OrlaChart::followLiveData()
{
    const QCPRange x = xAxis->range();
    const QCPRange y = yAxis->range();
    fitXAxis();
    if (visibleGraphCount() < 1) {
        fitYAxis();
    } else if (const std::optional<QCPRange> fitted = fittedYRange()) {
        // A new x range shows other data: fitted afresh.
        if (xAxis->range() != x || !DisplayPipeline::liveRangeHolds(y.lower, y.upper, fitted->lower, fitted->upper))
            yAxis->setRange(*fitted);
    }
    return xAxis->range() != x || yAxis->range() != y;
}

void OrlaChart::autoScaleX()
{
    fitXAxis();
    replot();
}

void OrlaChart::autoScaleY()
{
    fitYAxis();
    replot();
}

void OrlaChart::autoScaleXY()
{
    fitXAxis();
    fitYAxis();
    replot();
}

int OrlaChart::visibleGraphCount()
{
    int count = 0;
    for (int i = 0; i < plottableCount(); ++i) {
        const auto *graph = qobject_cast<QCPGraph *>(plottable(i));
        if (graph && graph->realVisibility() && graph->dataCount() > 1)
            ++count;
    }
    return count;
}

void OrlaChart::setCountRange(double fullScale)
{
    if (yMode == DisplayPipeline::Intensity)
        yAxis->setRange(0, fullScale);
}

void OrlaChart::setOverloadVisible(bool visible)
{
    overloadMarker->setVisible(visible);
}

void OrlaChart::setAutoExposureCursorVisible(bool isVisible)
{
    autoExposureCursor->line->setVisible(isVisible);
    replot();
}

void OrlaChart::setAutoExposureCursorMovable(bool isMovable)
{
    autoExposureCursor->line->setSelectable(isMovable);
}

void OrlaChart::setAutoExposureCursorPosition(float position)
{
    autoExposureCursor->setPosition(position);
    replot();
}

float OrlaChart::getAutoExposureCursorPosition()
{
    return float(autoExposureCursor->position());
}

QStringList OrlaChart::getSpectrumNames() const
{
    QStringList names;
    for (const SpectrumBaseObject *object : spectrumObjects.spectra)
        names << object->name;
    for (const SpectrumBaseObject *object : spectrumObjects.references)
        names << object->name;
    return names;
}

QRect OrlaChart::getViewRect() const
{
    const QCPAxisRect *rect = axisRect();
    return QRect(rect->left(), rect->bottom(), rect->width(), rect->height());
}

bool OrlaChart::captureNameAllowed(const QString &name)
{
    static const QRegularExpression capture(QStringLiteral("capture"), QRegularExpression::CaseInsensitiveOption);
    return !containsIgnoringCase(capture, name);
}

bool OrlaChart::referenceNameAllowed(const QString &name)
{
    static const QRegularExpression reference(QStringLiteral("globalreference"),
                                              QRegularExpression::CaseInsensitiveOption);
    return !containsIgnoringCase(reference, name);
}

void OrlaChart::updateLayout()
{
    QCustomPlot::updateLayout();
    // Exports lay the plot out too; only a replot's own buffers take images,
    // and what a replot with blocked signals left marked is forgotten.
    if (!mReplotting) {
        graphRunRenderer->release();
        return;
    }
    graphRunRenderer->prerender(*this);
}

QCPGraph *OrlaChart::createGraph(bool visible)
{
    // As addGraph makes one; the plot owns it.
    QCPGraph *graph = new PrerenderedGraph(xAxis, yAxis);
    graph->setLayer(QLatin1String(overlayLayerName));
    graph->setName(QLatin1String("Graph ") + QString::number(graphCount() - 1));
    connect(graph, qOverload<bool>(&QCPAbstractPlottable::selectionChanged), this, &OrlaChart::handleGraphSelection);
    applyThemePens(graph);
    graph->setVisible(visible);
    return graph;
}

void OrlaChart::applyThemePens(QCPGraph *graph)
{
    const QColor colour = theme == THEME_DARK ? Qt::white : Qt::black;
    graph->setPen(QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    graph->selectionDecorator()->setPen(QPen(QBrush(colour), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void OrlaChart::copyProcessingSettings(SpectrumBaseObject *object) const
{
    object->normalizationEnabled = normalizationEnabled;
    object->smoothingEnabled = smoothingEnabled;
    object->smoothingWidth = smoothingWidth;
    object->fitEnabled = fitEnabled;
    object->fitOrder = fitOrder;
}

void OrlaChart::deleteObject(SpectrumBaseObject *object)
{
    if (!object)
        return;
    // Every holder the chart has of the object's arrays lets go of them
    // here, so that the worker holds them last.
    FreedOffThread::Held held;
    for (auto ready = readyPoints.begin(); ready != readyPoints.end();) {
        if (ready->areOf(object->displayX, object->displayY)) {
            held.ready.append(*ready);
            ready = readyPoints.erase(ready);
        } else {
            ++ready;
        }
    }
    for (QVector<double> *array : {&object->sourceX, &object->sourceY, &object->processedX, &object->processedY,
                                   &object->displayX, &object->displayY})
        held.arrays.push_back(std::exchange(*array, {}));
    for (const QVector<double> &array : shownExtremes->letGo())
        held.arrays.push_back(array);
    // The overlays are drawn again at the next replot: their fingerprint
    // counts on these points being held.
    for (QVector<QCPGraphData> &points : drawnOverlayPoints)
        held.points.push_back(std::exchange(points, {}));
    drawnOverlayPoints.clear();
    drawnOverlays.clear();
    if (object->graph) {
        removeLabelsOf(object->graph);
        held.points.push_back(PointArray::of(*object->graph->data()));
        object->graph->setData(QSharedPointer<QCPGraphDataContainer>::create());
        QCustomPlot::removeGraph(object->graph);
    }
    delete object;
    freedOffThread->free(std::move(held));
}

SpectrumBaseObject *OrlaChart::ownedObject(const SpectrumBaseObject *object) const
{
    for (SpectrumBaseObject *candidate : spectrumObjects.objects) {
        if (candidate == object)
            return candidate;
    }
    return nullptr;
}

QCPGraph *OrlaChart::firstSelectedGraph() const
{
    const QList<QCPGraph *> selected = selectedGraphs();
    return selected.isEmpty() ? nullptr : selected.first();
}

QCPGraph *OrlaChart::getGlobalReferenceGraph() const
{
    const SpectrumBaseObject *global = spectrumObjects.globalReference();
    return global ? global->graph : nullptr;
}
