#include "TimelapseChart.h"

#include "LanguageFollower.h"

#include "TimelapseTheme.h"
#include "TimelapseViewDrawing.h"
#include "TimelapseViewSampling.h"

#include <Q3DCamera>
#include <Q3DScene>
#include <Q3DTheme>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QPointer>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QThread>
#include <QValue3DAxis>
#include <QWheelEvent>
#include <qutils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace QtDataVisualization;

namespace
{

// The graph renders through OpenGL, and its renderer aborts the program when
// the context does not offer the OpenGL 2.1 functions (the offscreen
// platform with a display set gives such a context); on a platform without
// OpenGL (the offscreen platform of the tests, a remote display without GLX)
// its first paint would crash. In both cases the view is left out. The
// probe asks for what the renderer asks for, with the graph's own format,
// and names the renderer that will draw the view.
struct OpenGlProbe {
    bool usable = false;
    QString renderer;
};

// On any thread; the surface is made on the GUI thread.
OpenGlProbe probeOpenGl(QOffscreenSurface *surface)
{
    OpenGlProbe probe;
    QOpenGLContext context;
    context.setFormat(qDefaultSurfaceFormat(true));
    if (!context.create() || !surface->isValid() || !context.makeCurrent(surface))
        return probe;
    probe.usable = context.isOpenGLES() || context.versionFunctions<QOpenGLFunctions_2_1>() != nullptr;
    probe.renderer = QString::fromLatin1(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    return probe;
}

// Once per process: the first loads the OpenGL driver, which takes a while.
std::optional<OpenGlProbe> &openGlProbe()
{
    static std::optional<OpenGlProbe> probe;
    return probe;
}

// Probes on a thread of its own, so that loading the driver does not hold
// the window, then calls then() from the event loop, once openGlProbe() is
// set; the calls asked for meanwhile wait for the same probe.
void afterOpenGlProbe(std::function<void()> then)
{
    static std::vector<std::function<void()>> waiting;
    waiting.push_back(std::move(then));
    if (waiting.size() > 1)
        return;
    auto *surface = new QOffscreenSurface;
    surface->setFormat(qDefaultSurfaceFormat(true));
    surface->create();
    auto probe = std::make_shared<OpenGlProbe>();
    QThread *thread = QThread::create([surface, probe] { *probe = probeOpenGl(surface); });
    QObject::connect(thread, &QThread::finished, qApp, [surface, probe, thread] {
        openGlProbe() = *probe;
        delete surface;
        thread->deleteLater();
        const std::vector<std::function<void()>> calls = std::move(waiting);
        waiting.clear();
        for (const std::function<void()> &call : calls)
            call();
    });
    thread->start();
}

QSurfaceDataRow *dataRowOf(const TimelapseSurfaceModel &model, int modelRow, const QVector<int> &columns)
{
    auto *row = new QSurfaceDataRow(columns.size());
    for (int i = 0; i < row->size(); ++i)
        (*row)[i].setPosition(model.point(modelRow, columns.at(i)));
    return row;
}

// The graph redraws its whole surface after any change of its data: rows
// that arrive faster are shown together, at most this often, and so seldom
// that drawing takes at most a fifth of the time.
constexpr int RedrawIntervalMs = 250;
constexpr int RenderShareDivisor = 5;

constexpr int LabelRotationX = 30;
constexpr int LabelRotationY = 90;
constexpr int LabelRotationZ = 30;
// Seen from its default angle the graph, its labels and axis titles fill a
// view about as wide as high, as the tab gives it.
constexpr float DefaultZoom = 115.0f;
constexpr int WheelZoomDivisor = 10;
// Small: the frame drawn ahead is for what a first frame prepares, not its pixels.
const QSize FrameAheadSize(64, 64);

} // namespace

CSurface::CSurface(const QSurfaceFormat *format, QWindow *parent) : Q3DSurface(format, parent)
{
}

bool CSurface::event(QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest)
        return Q3DSurface::event(event);
    QElapsedTimer clock;
    clock.start();
    const bool handled = Q3DSurface::event(event);
    if (isExposed()) {
        renderMs = clock.elapsed();
        ++frames;
    }
    return handled;
}

// The graph draws a frame at every expose, and a window shown gets more than
// one, with the data changes of the same moment drawn by a frame of their
// own: an expose asks for the next frame instead, which draws them all once.
void CSurface::exposeEvent(QExposeEvent *event)
{
    Q_UNUSED(event)
    if (isExposed())
        requestUpdate();
}

void CSurface::wheelEvent(QWheelEvent *event)
{
    Q3DCamera *camera = scene()->activeCamera();
    camera->setZoomLevel(camera->zoomLevel() + static_cast<float>(event->angleDelta().y() / WheelZoomDivisor));
    Q3DSurface::wheelEvent(event);
}

TimelapseChart::TimelapseChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    // The view takes the height its note leaves (the bottom margin).
    layout->setContentsMargins(0, 0, 0, 0);

    surfaceSeries = new QSurface3DSeries(this);
    surfaceSeries->setFlatShadingEnabled(true);
    surfaceSeries->setDrawMode(QSurface3DSeries::DrawSurface);
    redrawTimer.setSingleShot(true);
    connect(&redrawTimer, &QTimer::timeout, this, &TimelapseChart::showNewRows);
    connect(&model, &TimelapseSurfaceModel::derived, this, &TimelapseChart::showDerived);
    showSurface();
}

TimelapseChart::~TimelapseChart() = default;

void TimelapseChart::showEvent(QShowEvent *event)
{
    if (surfaceStale)
        showSurface();
    // Shown now: values under way are drawn once ready.
    redrawWhenDerived = redrawWhenDerived || model.derivationPending();
    // Once the show is over: the graph's window joins a window already shown.
    prepareGraph();
    QWidget::showEvent(event);
}

void TimelapseChart::resizeEvent(QResizeEvent *event)
{
    fitThinnedNote();
    QWidget::resizeEvent(event);
}

void TimelapseChart::prepareGraph()
{
    if (buildQueued)
        return;
    buildQueued = true;
    QMetaObject::invokeMethod(this, &TimelapseChart::buildGraph, Qt::QueuedConnection);
}

void TimelapseChart::buildGraph()
{
    // Under a software renderer, loading the driver, building the graph and
    // its first frame each hold the window for a while: one turn of the
    // event loop each.
    std::optional<OpenGlProbe> &probe = openGlProbe();
    if (!probe) {
        afterOpenGlProbe([chart = QPointer<TimelapseChart>(this)] {
            if (chart)
                chart->buildGraph();
        });
        return;
    }
    if (probe->usable) {
        const TimelapseViewDrawing drawing = timelapseViewDrawing(probe->renderer);
        const QSurfaceFormat format = qDefaultSurfaceFormat(drawing.multisampling);
        surface = new CSurface(&format, window()->windowHandle());
        if (!drawing.shadows)
            surface->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
        surfaceContainer = QWidget::createWindowContainer(surface, this);
    } else {
        auto *note = new QLabel(this);
        followLanguage(note, [note] { note->setText(tr("The 3D view needs OpenGL, which is not available here.")); });
        note->setAlignment(Qt::AlignCenter);
        surfaceContainer = note;
    }
    static_cast<QGridLayout *>(layout())->addWidget(surfaceContainer, 0, 0);
    if (!surface)
        return;

    setTheme(currentTheme);
    {
        surface->axisX()->setLabelAutoRotation(LabelRotationX);
        surface->axisY()->setLabelAutoRotation(LabelRotationY);
        surface->axisZ()->setLabelAutoRotation(LabelRotationZ);
        followLanguage(this, [this] {
            showXAxisUnit();
            showYAxisTitle();
            surface->axisZ()->setTitle(tr("Capture ID"));
        });
        for (QValue3DAxis *axis : {surface->axisX(), surface->axisY(), surface->axisZ()})
            axis->setTitleVisible(true);
        surface->axisY()->setSegmentCount(TimelapseSurfaceModel::YSegmentCount);
        surface->axisZ()->setLabelFormat(QStringLiteral("%d"));
    }
    resetCamera();
    surface->setSelectionMode(selectionMode);
    surface->addSeries(surfaceSeries);
    showAxes();
    // By a timer, not a posted call: the event loop runs due timers (the
    // window's frame requests among them) only once no posted event waits,
    // so a posted call would run right after this one, holding them all.
    QTimer::singleShot(0, this, &TimelapseChart::drawFrameAhead);
}

// The first frame compiles what the renderer draws with (in software, one
// program for each state it meets) and makes the axis labels: drawn once off
// the screen, ahead of the first show, it leaves the first frame on screen
// the cost of any other.
void TimelapseChart::drawFrameAhead()
{
    if (!surface->isExposed())
        surface->renderToImage(0, FrameAheadSize);
}

void TimelapseChart::addCapture(TimelapseCapture *capture)
{
    // A rebuilt surface (the first captures, a new normalisation window) is
    // shown at once; appended rows wait for the next redraw.
    if (!model.addCapture(capture) || surfaceStale) {
        showSurface();
        return;
    }
    if (!redrawTimer.isActive()) {
        const qint64 renderMs = surface ? surface->lastRenderMs() : 0;
        redrawTimer.start(int(std::max<qint64>(RedrawIntervalMs, (RenderShareDivisor - 1) * renderMs)));
    }
}

void TimelapseChart::showNewRows()
{
    if (surfaceStale) {
        showSurface();
        return;
    }
    const QVector<int> wanted = timelapseViewSample(model.rowCount(), TimelapseView::maxRows);
    if (wanted == shownRows)
        return;
    // The rows shown before stay while the sampling keeps them: only the
    // last (the newest capture, off the sampling's step) is replaced.
    int kept = 0;
    while (kept < shownRows.size() && kept < wanted.size() && shownRows.at(kept) == wanted.at(kept))
        ++kept;
    if (kept == 0 || timelapseViewSample(model.columnCount(), TimelapseView::maxColumns) != shownColumns) {
        showSurface();
        return;
    }
    QSurfaceDataProxy *proxy = surfaceSeries->dataProxy();
    if (kept < shownRows.size())
        proxy->removeRows(kept, shownRows.size() - kept);
    QSurfaceDataArray added;
    added.reserve(wanted.size() - kept);
    for (int i = kept; i < wanted.size(); ++i)
        added.append(dataRowOf(model, wanted.at(i), shownColumns));
    proxy->addRows(added); // the proxy owns the rows
    shownRows = wanted;
    showAxes();
    showThinnedNote();
}

QList<TimelapseCapture *> TimelapseChart::captures() const
{
    return model.captures();
}

void TimelapseChart::clear(bool show)
{
    model.clear();
    redrawWhenDerived = true;
    showDerived();
    // The graph's window is embedded in the tab; it is shown with the tab,
    // never on its own while another tab is current.
    Q_UNUSED(show)
}

void TimelapseChart::setXInPixels(bool pixels)
{
    pixelAxis = pixels;
    showXAxisUnit();
}

QString TimelapseChart::xAxisTitle() const
{
    return pixelAxis ? tr("Pixel") : tr("Wavelength");
}

QString TimelapseChart::xAxisLabelFormat() const
{
    return pixelAxis ? QStringLiteral("%.0f") : QStringLiteral("%.1f nm");
}

void TimelapseChart::showXAxisUnit()
{
    if (!surface)
        return;
    surface->axisX()->setTitle(xAxisTitle());
    surface->axisX()->setLabelFormat(xAxisLabelFormat());
}

void TimelapseChart::refresh(bool forceReplot)
{
    rederive(forceReplot, [this] { model.refresh(); });
}

void TimelapseChart::setYMode(int mode)
{
    rederive(true, [this, mode] { model.setYMode(mode); });
}

int TimelapseChart::yMode() const
{
    return model.yMode();
}

void TimelapseChart::setReference(const TimelapseCapture &reference)
{
    rederive(true, [this, &reference] { model.setReference(reference); });
    emit referenceEnabled(true);
}

void TimelapseChart::setReferenceValid(bool valid)
{
    rederive(true, [this, valid] { model.setReferenceValid(valid); });
    emit referenceEnabled(model.hasReference());
}

bool TimelapseChart::hasReference() const
{
    return model.hasReference();
}

void TimelapseChart::setReflectanceCoefficients(const BaseSpectrum &material)
{
    rederive(true, [this, &material] { model.setReflectanceCoefficients(material); });
}

void TimelapseChart::setNormalize(bool enabled, bool replot)
{
    rederive(replot, [this, enabled] { model.setNormalize(enabled); });
}

void TimelapseChart::rederive(bool redraw, const std::function<void()> &change)
{
    redrawWhenDerived = redrawWhenDerived || redraw;
    change();
    if (model.derivationPending())
        showBusy(true);
    else
        redrawWhenDerived = false; // nothing changed, or derived and shown already
}

void TimelapseChart::showDerived()
{
    showBusy(false);
    showYAxisTitle();
    showSurfaceIf(redrawWhenDerived);
    redrawWhenDerived = false;
}

void TimelapseChart::showBusy(bool busy)
{
    if (busy) {
        setCursor(Qt::BusyCursor);
        if (surface)
            surface->setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        if (surface)
            surface->unsetCursor();
    }
}

void TimelapseChart::setNormalizationRangeEnabled(bool enabled)
{
    model.setNormalizationRangeEnabled(enabled);
}

void TimelapseChart::setNormalizationRange(float min_nm, float max_nm)
{
    model.setNormalizationRange(min_nm, max_nm);
}

void TimelapseChart::setAutoRangeX(bool enabled)
{
    relayout([&] { model.setAutoRangeX(enabled); });
}

void TimelapseChart::setWavelengthRange(int min_nm, int max_nm)
{
    relayout([&] { model.setWavelengthRange(min_nm, max_nm); });
}

void TimelapseChart::relayout(const std::function<void()> &change)
{
    rederive(true, change);
    // A small series is laid out within the call.
    if (!model.derivationPending())
        showSurface();
}

void TimelapseChart::resetCamera()
{
    if (!surface)
        return;
    surface->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
    surface->scene()->activeCamera()->setZoomLevel(DefaultZoom);
}

void TimelapseChart::setTheme(THEME_T theme)
{
    currentTheme = theme;
    if (!surface)
        return;
    Q3DTheme *t = timelapseTheme(theme);

    // The graph keeps every theme it was given (its own default it deletes
    // by itself): drop the one this chart set before.
    surface->setActiveTheme(t);
    if (theme3D) {
        surface->releaseTheme(theme3D);
        delete theme3D;
    }
    theme3D = t;
}

std::array<float, 6> TimelapseChart::axisRanges() const
{
    const AxisRange x = model.xRange();
    const AxisRange y = model.yRange();
    const AxisRange z = model.zRange();
    return {x.min, y.min, z.min, x.max, y.max, z.max};
}

QSurface3DSeries *TimelapseChart::series() const
{
    return surfaceSeries;
}

CSurface *TimelapseChart::graph() const
{
    return surface;
}

void TimelapseChart::enable3DMode(bool enabled)
{
    if (enabled)
        setSelectionMode(QAbstract3DGraph::SelectionItem);
}

void TimelapseChart::enableSingleMode(bool enabled)
{
    if (enabled)
        setSelectionMode(QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice);
}

void TimelapseChart::enableTimelineMode(bool enabled)
{
    if (enabled)
        setSelectionMode(QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice);
}

void TimelapseChart::setSelectionMode(QAbstract3DGraph::SelectionFlags mode)
{
    selectionMode = mode;
    if (surface)
        surface->setSelectionMode(mode);
}

void TimelapseChart::showSurfaceIf(bool now)
{
    if (now)
        showSurface();
    else
        surfaceStale = true;
}

void TimelapseChart::showSurface()
{
    redrawTimer.stop();
    surfaceStale = false;
    shownRows = timelapseViewSample(model.rowCount(), TimelapseView::maxRows);
    shownColumns = timelapseViewSample(model.columnCount(), TimelapseView::maxColumns);
    auto *rows = new QSurfaceDataArray;
    rows->reserve(shownRows.size());
    for (int row : qAsConst(shownRows))
        rows->append(dataRowOf(model, row, shownColumns));
    surfaceSeries->dataProxy()->resetArray(rows); // the proxy owns the rows
    showAxes();
    showThinnedNote();
}

int TimelapseChart::viewRowOfCapture(int index) const
{
    // The model's row of a capture is its index (a single capture has two).
    const auto after = std::upper_bound(shownRows.cbegin(), shownRows.cend(), index);
    return after == shownRows.cbegin() ? -1 : int(after - shownRows.cbegin()) - 1;
}

void TimelapseChart::showThinnedNote()
{
    const int captures = model.captures().size();
    const int points = model.columnCount();
    const int rowsDrawn = captures <= 1 ? captures : shownRows.size();
    const bool thinned = rowsDrawn < captures || shownColumns.size() < points;
    // Made when first needed: before it is shown, the chart has no widget.
    if (thinned && !thinnedNote) {
        thinnedNote = new QLabel(this);
        thinnedNote->setObjectName(QStringLiteral("THINNEDNOTE"));
        thinnedNote->setWordWrap(true);
        followLanguage(thinnedNote, [this] { showThinnedNote(); });
    }
    if (!thinnedNote)
        return;
    thinnedNote->setVisible(thinned);
    if (thinned) {
        thinnedNote->setText(tr("Drawn at the resolution of the view: %1 of %2 captures, %3 of %4 points each. "
                                "The series and its files keep every value.")
                                 .arg(rowsDrawn)
                                 .arg(captures)
                                 .arg(shownColumns.size())
                                 .arg(points));
    }
    fitThinnedNote();
}

// The note's counts change with the series: of a size of its own, each new
// text would ask the whole window to lay out (and repaint) again. Fixed to
// what the text takes, only a change of its height does. It lies under the
// view outside the layout, which leaves it room by its bottom margin: in the
// layout, its fixed width would keep the chart from ever getting narrower,
// and its height by width would make the tab's page ask for the height the
// panel beside it prefers, which the window's scrolling form then gives it.
void TimelapseChart::fitThinnedNote()
{
    if (!thinnedNote)
        return;
    // A label's height for a width counts at least its minimum width: the
    // new width first.
    thinnedNote->setFixedWidth(width());
    const int noteHeight = thinnedNote->isHidden() ? 0 : thinnedNote->heightForWidth(width());
    thinnedNote->setFixedHeight(noteHeight);
    thinnedNote->move(0, height() - noteHeight);
    const int spacing = static_cast<QGridLayout *>(layout())->verticalSpacing();
    layout()->setContentsMargins(0, 0, 0, noteHeight > 0 ? noteHeight + spacing : 0);
}

void TimelapseChart::showAxes()
{
    if (!surface)
        return;
    const AxisRange x = model.xRange();
    const AxisRange y = model.yRange();
    const AxisRange z = model.zRange();
    surface->axisX()->setRange(x.min, x.max);
    surface->axisY()->setRange(y.min, y.max);
    surface->axisY()->setLabelFormat(model.yLabelFormat());
    surface->axisZ()->setRange(z.min, z.max);
    surface->axisZ()->setSegmentCount(model.zSegmentCount());
    surface->setAspectRatio(model.aspectRatio());
    surface->setHorizontalAspectRatio(model.horizontalAspectRatio());
}

void TimelapseChart::showYAxisTitle()
{
    if (!surface)
        return;
    surface->axisY()->setTitle(model.yTitle());
}
