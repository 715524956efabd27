/*
 * Reads the SVG bytes once, then on construction and on each palette change replaces the ink
 * colour with the palette's text colour and reloads the renderer. Painting centres the drawing,
 * scaled to the widget with its aspect kept. If the file cannot be opened, the renderer stays
 * invalid and nothing is drawn.
 */
#include "ThemedSvgPicture.h"

#include <QEvent>
#include <QFile>
#include <QPainter>

ThemedSvgPicture::ThemedSvgPicture(const QString &resource, const QString &inkColour, QWidget *parent)
    : QWidget(parent), ink(inkColour.toLatin1())
{
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly))
        source = file.readAll();
    inkWithPalette();
}

QSize ThemedSvgPicture::sizeHint() const
{
    return renderer.defaultSize();
}

void ThemedSvgPicture::paintEvent(QPaintEvent *)
{
    if (!renderer.isValid())
        return;
    QSizeF drawn = renderer.defaultSize();
    drawn.scale(size(), Qt::KeepAspectRatio);
    // A 200x100 drawing in a 400x300 widget scales to 400x200 and starts at (0, 50).
    const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
}

void ThemedSvgPicture::changeEvent(QEvent *event)
{
    // A theme change reaches the widget as a new palette.
    if (event->type() == QEvent::PaletteChange) {
        inkWithPalette();
        update();
    }
    QWidget::changeEvent(event);
}

void ThemedSvgPicture::inkWithPalette()
{
    QByteArray inked = source;
    // The match is on the exact bytes, so the file must write the colour as given, with the same
    // letter case.
    inked.replace(ink, palette().color(QPalette::WindowText).name().toLatin1());
    renderer.load(inked);
}
