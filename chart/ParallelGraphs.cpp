#include "ParallelGraphs.h"

#include <QRunnable>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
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
    // buffer takes the image.
    const QPaintDevice *device = painter->device();
    const bool intoReplotBuffer = pieceImage && device &&
                                  (device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image) &&
                                  device->width() == pieceImage->width() && device->height() == pieceImage->height();
    if (!intoReplotBuffer)
        QCPGraph::draw(painter);
    else if (startsPiece) {
        // Without the half-pixel shift antialiasing gave the painter: the
        // image holds the graphs where they fall on the buffer's pixels.
        painter->save();
        painter->setTransform(QTransform());
        painter->drawImage(QPointF(0, 0), *pieceImage);
        painter->restore();
    }
}

namespace
{

// The pieces of one replot, each taken by whichever thread is free first: on
// a busy machine a worker may start late, and the GUI thread then draws what
// nobody has taken rather than wait for it. Every task holds it, so one that
// starts after the replot is over finds nothing left and ends.
struct PieceQueue {
    std::function<void(std::size_t)> draw;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    QSemaphore drawn;

    void drawUntilNoneLeft()
    {
        for (std::size_t k = next++; k < count; k = next++) {
            draw(k);
            drawn.release();
        }
    }
};

} // namespace

GraphRunRenderer::GraphRunRenderer()
{
    workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    // Kept alive between replots rather than started for each.
    workers.setExpiryTimeout(-1);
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

void GraphRunRenderer::prerender(QCustomPlot &plot, const QCPLayer *only)
{
    release();
    lastPieces = 0;
    const int threads = workers.maxThreadCount() + 1; // the GUI thread draws a piece too
    std::vector<Piece> pieces = threads < 2 ? std::vector<Piece>() : cutIntoPieces(plot, threads);
    if (pieces.size() < 2) {
        // A whole chart that no longer shares work gives its view-sized images back.
        if (!only)
            std::vector<QImage>().swap(images);
        return;
    }
    // A layer replotted alone gets the very pieces a whole replot draws on
    // it: each piece blends into its image once, so another cut would round
    // the antialiased edges differently.
    if (only) {
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [only](const Piece &piece) { return piece.graphs.front()->layer() != only; }),
                     pieces.end());
        if (pieces.empty())
            return;
    }

    const double ratio = plot.bufferDevicePixelRatio();
    const QSize size = plot.viewport().size() * ratio;
    if (images.size() < pieces.size())
        images.resize(pieces.size());
    const auto drawPiece = [this, &pieces, size, ratio](std::size_t k) {
        QImage &image = images[k];
        if (image.size() != size)
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        // As the plot's paint buffers start their painters (their
        // high-quality antialiasing hint means nothing to the raster engine).
        QCPPainter painter(&image);
        for (PrerenderedGraph *graph : pieces[k].graphs)
            graph->drawAsItsLayerDoes(&painter);
    };
    // Waited for by count: the pool's waitForDone ends its threads, and
    // starting them again costs each frame more than some pieces take.
    const auto queue = std::make_shared<PieceQueue>();
    queue->draw = drawPiece;
    queue->count = pieces.size();
    for (std::size_t k = 1; k < pieces.size(); ++k)
        workers.start(QRunnable::create([queue] { queue->drawUntilNoneLeft(); }));
    queue->drawUntilNoneLeft();
    queue->drawn.acquire(int(pieces.size()));

    lastPieces = pieces.size();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        for (PrerenderedGraph *graph : pieces[k].graphs) {
            graph->pieceImage = &images[k];
            graph->startsPiece = graph == pieces[k].graphs.front();
            marked.push_back(graph);
        }
    }
}

void GraphRunRenderer::release()
{
    for (PrerenderedGraph *graph : marked) {
        graph->pieceImage = nullptr;
        graph->startsPiece = false;
    }
    marked.clear();
}
