#include "PendingPicture.h"

#include "ParallelGraphs.h"

#include <QRunnable>

#include <algorithm>

PendingPicture::PendingPicture(QObject *parent) : QObject(parent)
{
}

PendingPicture::~PendingPicture()
{
    preparing.waitForDone();
}

void PendingPicture::prepare(QSize size, double ratio, int count)
{
    blanks.resize(std::size_t(count));
    preparing.setMaxThreadCount(std::max(1, std::min(count, QThread::idealThreadCount() / 2)));
    for (QImage &image : blanks) {
        preparing.start(QRunnable::create([this, &image, pixels = size * ratio] {
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (++made == int(blanks.size()))
                QMetaObject::invokeMethod(this, [this] { emit prepared(); }, Qt::QueuedConnection);
        }));
    }
}

QPixmap PendingPicture::blank(QSize size, double ratio)
{
    const QSize pixels = size * ratio;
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

void PendingPicture::setDrawn(QPixmap background, std::vector<QPixmap> drawnBuffers)
{
    picture = std::move(background);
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
        QMetaObject::invokeMethod(this, &PendingPicture::finish, Qt::QueuedConnection);
        return;
    }
    connect(graphs.get(), &DetachedGraphs::drawn, this, &PendingPicture::finish);
    graphs->start();
}

void PendingPicture::finish()
{
    if (graphs) {
        const std::vector<QImage> &images = graphs->images();
        for (std::size_t k = 0; k < images.size(); ++k) {
            // As a replot's layer draws a piece's image in its buffer.
            QCPPainter painter(&buffers.at(std::size_t(pieceBuffers.at(k))));
            painter.drawImage(QPointF(0, 0), images[k]);
        }
    }
    if (!picture.isNull()) {
        QCPPainter painter(&picture);
        for (const QPixmap &buffer : buffers)
            painter.drawPixmap(0, 0, buffer);
    }
    emit ready(picture);
    deleteLater();
}
