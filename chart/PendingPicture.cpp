/*
 * Assembles a plot's picture in stages shared between the GUI thread and workers. prepare fills
 * blanks on workers and emits prepared once the last one is made, and blank hands one out as a
 * pixmap to draw into. setDrawn and setGraphs store the drawn buffers and the detached graphs.
 * start waits for the graphs; compose then merges everything on a worker and emits ready from the
 * event loop before deleting itself.
 */
#include "PendingPicture.h"

#include "ParallelGraphs.h"


#include <algorithm>

PendingPicture::PendingPicture(QThreadPool &pool, QObject *parent) : QObject(parent), tasks(pool)
{
}

PendingPicture::~PendingPicture() = default;

void PendingPicture::prepare(QSize size, double ratio, int count)
{
    blanks.resize(std::size_t(count));
    for (QImage &image : blanks) {
        tasks.start([this, &image, pixels = size * ratio] {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // The atomic count lets exactly one task, the one that makes the last image, queue
            // prepared.
            if (++made == int(blanks.size()))
                QMetaObject::invokeMethod(this, [this] { emit prepared(); }, Qt::QueuedConnection);
        });
    }
}

QPixmap PendingPicture::blank(QSize size, double ratio)
{
    const QSize pixels = size * ratio;
    // Matching is by device pixels: 400 by 300 at ratio 1.5 needs a 600 by 450 image. A matched
    // image is erased, so each blank is handed out once.
    const auto fitting = std::find_if(blanks.begin(), blanks.end(),
                                      [pixels](const QImage &image) { return image.size() == pixels; });
    QPixmap pixmap;
    if (fitting == blanks.end())
        pixmap = QPixmap(pixels);
    else {
        // Takes the image's memory over as it is.
        pixmap = QPixmap::fromImage(std::move(*fitting));
        blanks.erase(fitting);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void PendingPicture::setDrawn(QPixmap drawnBackground, std::vector<QPixmap> drawnBuffers)
{
    background = std::move(drawnBackground);
    buffers = std::move(drawnBuffers);
}

void PendingPicture::setGraphs(std::unique_ptr<DetachedGraphs> detached, std::vector<int> buffersOfPieces)
{
    graphs = std::move(detached);
    pieceBuffers = std::move(buffersOfPieces);
}

void PendingPicture::start()
{
    if (!graphs) {
        // Without graphs, compose is still queued, so ready comes from the event loop in every
        // case.
        QMetaObject::invokeMethod(this, &PendingPicture::compose, Qt::QueuedConnection);
        return;
    }
    connect(graphs.get(), &DetachedGraphs::drawn, this, &PendingPicture::compose);
    graphs->start();
}

void PendingPicture::compose()
{
    // A null background means nothing was drawn, so a null picture is reported.
    if (background.isNull()) {
        emit ready(QPixmap());
        deleteLater();
        return;
    }
    // Pixmaps belong to the GUI thread; their images are shared with the
    // worker, which only reads them.
    std::vector<QImage> layers;
    for (const QPixmap &buffer : buffers)
        layers.push_back(buffer.toImage());
    tasks.start([this, under = background.toImage(), layers = std::move(layers)]() mutable {
        if (graphs) {
            const std::vector<QImage> &images = graphs->images();
            for (std::size_t k = 0; k < images.size(); ++k) {
                // As a replot's layer draws a piece's image in its buffer.
                QImage &layer = layers.at(std::size_t(pieceBuffers.at(k)));
                QCPPainter painter(&layer);
                painter.drawImage(QPointF(0, 0), images[k]);
            }
        }
        // As a paint of the plot puts its buffers together.
        picture = under.copy();
        QCPPainter painter(&picture);
        for (const QImage &layer : layers)
            painter.drawImage(QPointF(0, 0), layer);
        painter.end();
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit ready(QPixmap::fromImage(std::move(picture)));
                deleteLater();
            },
            Qt::QueuedConnection);
    });
}
