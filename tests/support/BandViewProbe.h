#pragma once

#include "SpectralImageView.h"

#include <QColor>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

// The band view's band as drawn over its black background, sampled in its
// middle: black until a capture colours it.
inline QColor bandMiddle(SpectralImageView *view)
{
    const QRectF band = view->scene()->itemsBoundingRect();
    QImage image(band.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->scene()->render(&painter, QRectF(QPointF(0, 0), band.size()), band);
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
