#include "ParallelGraphs.h"

#include "ColumnReduction.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QRunnable>
#include <QSemaphore>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <functional>
#include <memory>

PrerenderedGraph::PrerenderedGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis)
{
}

bool PrerenderedGraph::drawableOffThread() const
{
    return scatterStyle().shape() != QCPScatterStyle::ssPixmap && !channelFillGraph();
}

void PrerenderedGraph::drawAsItsLayerDoes(QCPPainter *painter)
{
    painter->save();
    painter->setClipRect(clipRect().translated(0, -1));
    applyDefaultAntialiasingHint(painter);
    QCPGraph::draw(painter);
    painter->restore();
}

void PrerenderedGraph::draw(QCPPainter *painter)
{
    // An export paints elsewhere, at another size: only the replot's own
    // buffer leaves the graph to its piece.
    const QPaintDevice *device = painter->device();
    const bool intoReplotBuffer = !replotBufferSize.isEmpty() && device &&
                                  (device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image) &&
                                  device->width() == replotBufferSize.width() &&
                                  device->height() == replotBufferSize.height();
    if (!intoReplotBuffer)
        QCPGraph::draw(painter);
    else if (startsPiece && pieceImage) {
        // Without the half-pixel shift antialiasing gave the painter: the
        // image holds the graphs where they fall on the buffer's pixels.
        painter->save();
        painter->setTransform(QTransform());
        painter->drawImage(QPointF(0, 0), *pieceImage);
        painter->restore();
    }
}

void PrerenderedGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                            const QCPGraphDataContainer::const_iterator &begin,
                                            const QCPGraphDataContainer::const_iterator &end) const
{
    const QCPAxis *axis = keyAxis();
    if (!lineData || !axis)
        return;
    lineData->clear();
    if (begin == end)
        return;
    // Pixels grow by the same step per key on a linear axis: no need to
    // ask the axis a million times.
    const bool linear = axis->scaleType() == QCPAxis::stLinear;
    const double origin = axis->coordToPixel(0);
    const double perKey = axis->coordToPixel(1) - origin;
    const auto column = [&](double key) {
        return std::floor(linear ? origin + perKey * key : axis->coordToPixel(key));
    };
    const double columns = std::abs(column((end - 1)->key) - column(begin->key)) + 1;
    const int count = int(end - begin);
    // As QCustomPlot's own sampling: only with two points or more a column.
    if (!adaptiveSampling() || count < 2 * columns) {
        lineData->reserve(count);
        std::copy(begin, end, std::back_inserter(*lineData));
        return;
    }
    lineData->reserve(int(std::min(4 * columns + 64, double(count))));
    ColumnReduction::reduce(begin, end, column, *lineData);
}

namespace
{

// The pieces of one replot, each taken by whichever thread is free first: on
// a busy machine a worker may start late, and the GUI thread then draws what
// nobody has taken rather than wait for it. Every task holds it, so one that
// starts after the replot is over finds nothing left and ends.
struct PieceQueue {
    std::function<void(std::size_t)> draw;
    std::function<void()> whenAllDrawn; // on the thread that drew the last
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    QSemaphore drawn;

    void drawUntilNoneLeft()
    {
        for (std::size_t k = next++; k < count; k = next++) {
            draw(k);
            drawn.release();
            if (++finished == count && whenAllDrawn)
                whenAllDrawn();
        }
    }
};

// Everything QCPGraph::draw reads from the graph itself.
void copyDrawing(const QCPGraph &from, QCPGraph &to)
{
    to.setPen(from.pen());
    to.setBrush(from.brush());
    to.setLineStyle(from.lineStyle());
    to.setScatterStyle(from.scatterStyle());
    to.setScatterSkip(from.scatterSkip());
    to.setAdaptiveSampling(from.adaptiveSampling());
    to.setAntialiased(from.antialiased());
    to.setAntialiasedFill(from.antialiasedFill());
    to.setAntialiasedScatters(from.antialiasedScatters());
    to.setSelectable(from.selectable());
    to.setSelection(from.selection());
    to.selectionDecorator()->copyFrom(from.selectionDecorator());
    // The points are shared until either side changes them.
    to.setData(QSharedPointer<QCPGraphDataContainer>::create(*from.data()));
}

} // namespace

void keepBackgroundThreads(QThreadPool &pool)
{
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    pool.setExpiryTimeout(-1);
}

std::unique_ptr<QThreadPool> makeBackgroundPool()
{
    auto pool = std::make_unique<QThreadPool>();
    keepBackgroundThreads(*pool);
    return pool;
}

BackgroundTasks::BackgroundTasks(QThreadPool &pool) : pool(pool)
{
}

BackgroundTasks::~BackgroundTasks()
{
    QMutexLocker lock(&mutex);
    while (running > 0)
        idle.wait(&mutex);
}

void BackgroundTasks::start(std::function<void()> task)
{
    {
        QMutexLocker lock(&mutex);
        ++running;
    }
    pool.start(QRunnable::create([this, task = std::move(task)] {
        // Per thread on Linux. QThread's priorities mean nothing under the
        // default scheduling policy, and its idle one would starve the
        // thread on a busy machine.
        setpriority(PRIO_PROCESS, 0, 2);
        task();
        QMutexLocker lock(&mutex);
        if (--running == 0)
            idle.wakeAll();
    }));
}

void drawGraphPiece(const GraphPiece &piece, QImage &image, QSize size, double ratio)
{
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // As the plot's paint buffers start their painters (their high-quality
    // antialiasing hint means nothing to the raster engine).
    QCPPainter painter(&image);
    for (PrerenderedGraph *graph : piece)
        graph->drawAsItsLayerDoes(&painter);
}

GraphRunRenderer::GraphRunRenderer()
{
    // Kept alive between replots rather than started for each.
    keepBackgroundThreads(workers);
}

GraphRunRenderer::~GraphRunRenderer()
{
    workers.waitForDone();
}

std::vector<GraphRunRenderer::Piece> GraphRunRenderer::cutIntoPieces(QCustomPlot &plot, int pieceCount) const
{
    // Runs of consecutive graphs a worker may draw, per layer.
    std::vector<std::vector<PrerenderedGraph *>> runs;
    int total = 0;
    for (int l = 0; l < plot.layerCount(); ++l) {
        bool open = false;
        for (QCPLayerable *child : plot.layer(l)->children()) {
            if (!child->realVisibility())
                continue;
            auto *graph = dynamic_cast<PrerenderedGraph *>(child);
            if (!graph || !graph->drawableOffThread()) {
                open = false;
                continue;
            }
            if (!open)
                runs.emplace_back();
            open = true;
            runs.back().push_back(graph);
            total += graph->dataCount();
        }
    }
    std::vector<Piece> pieces;
    if (total < pointsWorthSharing)
        return pieces;
    const int perPiece = std::max(1, (total + pieceCount - 1) / pieceCount);
    for (const std::vector<PrerenderedGraph *> &run : runs) {
        pieces.emplace_back();
        for (PrerenderedGraph *graph : run) {
            if (pieces.back().points >= perPiece)
                pieces.emplace_back();
            pieces.back().graphs.push_back(graph);
            pieces.back().points += graph->dataCount();
        }
    }
    return pieces;
}

std::vector<GraphRunRenderer::Piece> GraphRunRenderer::piecesToShare(QCustomPlot &plot, const QCPLayer *only) const
{
    // One piece per worker: strokes ahead are the workers' alone, and a
    // replot's GUI thread takes what a worker has not started.
    const int workerCount = workers.maxThreadCount();
    std::vector<Piece> pieces = workerCount < 1 ? std::vector<Piece>() : cutIntoPieces(plot, std::max(2, workerCount));
    if (pieces.size() < 2)
        return {};
    // A layer replotted alone gets the very pieces a whole replot draws on
    // it: each piece blends into its image once, so another cut would round
    // the antialiased edges differently.
    if (only) {
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [only](const Piece &piece) { return piece.graphs.front()->layer() != only; }),
                     pieces.end());
    }
    return pieces;
}

void GraphRunRenderer::mark(PrerenderedGraph *graph, QSize bufferSize, const QImage *image, bool starts)
{
    graph->replotBufferSize = bufferSize;
    graph->pieceImage = image;
    graph->startsPiece = starts;
    marked.push_back(graph);
}

void GraphRunRenderer::prerender(QCustomPlot &plot, const QCPLayer *only)
{
    release();
    lastPieces = 0;
    lastAdopted = false;
    const bool adopt = std::exchange(adoptAhead, false);
    const std::vector<Piece> pieces = piecesToShare(plot, only);
    if (pieces.empty()) {
        // A whole chart that no longer shares work gives its view-sized images back.
        if (!only)
            std::vector<QImage>().swap(images);
        if (adopt)
            dropStrokedAhead();
        return;
    }

    // Pieces stroked ahead for this very view and cut are taken as they are.
    std::vector<const QImage *> drawn(pieces.size(), nullptr);
    if (adopt && ahead == Ahead::Ready && viewKey(plot) == aheadView) {
        std::vector<std::pair<std::size_t, std::size_t>> matches;
        for (std::size_t j = 0; j < aheadPieces.size(); ++j) {
            const auto same = std::find_if(pieces.begin(), pieces.end(),
                                           [&](const Piece &piece) { return piece.graphs == aheadPieces[j]; });
            if (same == pieces.end())
                break;
            matches.emplace_back(std::size_t(same - pieces.begin()), j);
        }
        if (matches.size() == aheadPieces.size()) {
            for (const auto &[k, j] : matches)
                drawn[k] = &aheadImages[j];
            lastAdopted = true;
        }
    }
    if (adopt)
        dropStrokedAhead();

    std::vector<std::size_t> toDraw;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (!drawn[k])
            toDraw.push_back(k);
    }
    const double ratio = plot.bufferDevicePixelRatio();
    const QSize size = plot.viewport().size() * ratio;
    if (images.size() < pieces.size())
        images.resize(pieces.size());
    if (!toDraw.empty()) {
        // Waited for by count: the pool's waitForDone ends its threads, and
        // starting them again costs each frame more than some pieces take.
        const auto queue = std::make_shared<PieceQueue>();
        queue->draw = [this, &pieces, &toDraw, size, ratio](std::size_t i) {
            drawGraphPiece(pieces[toDraw[i]].graphs, images[toDraw[i]], size, ratio);
        };
        queue->count = toDraw.size();
        for (std::size_t i = 1; i < toDraw.size(); ++i)
            workers.start(QRunnable::create([queue] { queue->drawUntilNoneLeft(); }));
        queue->drawUntilNoneLeft();
        queue->drawn.acquire(int(toDraw.size()));
    }

    lastPieces = pieces.size();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        for (PrerenderedGraph *graph : pieces[k].graphs)
            mark(graph, size, drawn[k] ? drawn[k] : &images[k], graph == pieces[k].graphs.front());
    }
}

QByteArray GraphRunRenderer::viewKey(const QCustomPlot &plot)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << plot.viewport() << plot.bufferDevicePixelRatio() << plot.axisRect()->rect();
    for (const QCPAxis *axis : {plot.xAxis, plot.yAxis})
        out << axis->range().lower << axis->range().upper << int(axis->scaleType()) << axis->rangeReversed();
    return key;
}

std::vector<std::vector<PrerenderedGraph *>> GraphRunRenderer::copyIntoMirror(const QCustomPlot &plot,
                                                                             const std::vector<Piece> &pieces)
{
    if (!mirror) {
        mirror = std::make_unique<QCustomPlot>();
        // Its own first replot, queued, runs now: never while workers draw.
        QCoreApplication::sendPostedEvents(mirror.get());
        mirror->axisRect()->setAutoMargins(QCP::msNone);
        mirror->axisRect()->setMargins(QMargins());
    }
    mirror->clearPlottables();
    mirror->setViewport(plot.viewport());
    mirror->setPlottingHints(plot.plottingHints());
    mirror->setAntialiasedElements(plot.antialiasedElements());
    mirror->setNotAntialiasedElements(plot.notAntialiasedElements());
    mirror->axisRect()->setOuterRect(plot.axisRect()->rect());
    const std::pair<const QCPAxis *, QCPAxis *> axes[] = {{plot.xAxis, mirror->xAxis}, {plot.yAxis, mirror->yAxis}};
    for (const auto &[from, to] : axes) {
        to->setScaleType(from->scaleType());
        to->setRange(from->range());
        to->setRangeReversed(from->rangeReversed());
    }
    std::vector<std::vector<PrerenderedGraph *>> copies;
    for (const Piece &piece : pieces) {
        copies.emplace_back();
        for (const PrerenderedGraph *graph : piece.graphs) {
            auto *copy = new PrerenderedGraph(mirror->xAxis, mirror->yAxis);
            copyDrawing(*graph, *copy);
            copies.back().push_back(copy);
        }
    }
    return copies;
}

bool GraphRunRenderer::strokeAhead(QCustomPlot &plot, const QCPLayer *layer, QObject *context,
                                   std::function<void()> ready)
{
    if (ahead == Ahead::Stroking || !layer)
        return false;
    const std::vector<Piece> pieces = piecesToShare(plot, layer);
    if (pieces.empty())
        return false;
    for (const Piece &piece : pieces) {
        for (const PrerenderedGraph *graph : piece.graphs) {
            if (graph->keyAxis() != plot.xAxis || graph->valueAxis() != plot.yAxis)
                return false;
        }
    }
    const std::vector<std::vector<PrerenderedGraph *>> copies = copyIntoMirror(plot, pieces);
    aheadPieces.clear();
    for (const Piece &piece : pieces)
        aheadPieces.push_back(piece.graphs);
    aheadView = viewKey(plot);
    if (aheadImages.size() < pieces.size())
        aheadImages.resize(pieces.size());
    const double ratio = plot.bufferDevicePixelRatio();
    const QSize size = plot.viewport().size() * ratio;
    const quint64 job = ++aheadJob;
    ahead = Ahead::Stroking;

    const auto queue = std::make_shared<PieceQueue>();
    queue->count = pieces.size();
    queue->draw = [images = &aheadImages, copies, size, ratio](std::size_t k) {
        drawGraphPiece(copies[k], (*images)[k], size, ratio);
    };
    queue->whenAllDrawn = [this, context, job, ready = std::move(ready)] {
        QMetaObject::invokeMethod(
            context,
            [this, job, ready] {
                if (job != aheadJob || ahead != Ahead::Stroking)
                    return;
                ahead = Ahead::Ready;
                ready();
            },
            Qt::QueuedConnection);
    };
    for (std::size_t k = 0; k < pieces.size(); ++k)
        workers.start(QRunnable::create([queue] { queue->drawUntilNoneLeft(); }));
    return true;
}

void GraphRunRenderer::dropStrokedAhead()
{
    if (ahead == Ahead::Ready)
        ahead = Ahead::None;
}

void GraphRunRenderer::release()
{
    for (PrerenderedGraph *graph : marked) {
        if (!graph)
            continue;
        graph->replotBufferSize = QSize();
        graph->pieceImage = nullptr;
        graph->startsPiece = false;
    }
    marked.clear();
}
