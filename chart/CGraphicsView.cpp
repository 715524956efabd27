/*
 * Puts a crosshair of two blue lines over a sensor image scene and moves it with the mouse.
 * ImageCursor creates its two lines once and carries them from scene to scene. The view hands it
 * each new scene before showing it. Clearing the scene takes the lines out first and puts them
 * back afterwards. Mouse moves map the widget position to scene coordinates, stretch the lines to
 * the scene's edges and emit cursorMoved, but only while the cursor is enabled.
 */
#include "CGraphicsView.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPen>

namespace
{

QGraphicsLineItem *newCursorLine()
{
    auto *line = new QGraphicsLineItem;
    line->setPen(QPen(QBrush(Qt::blue), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    line->setZValue(110);
    return line;
}

} // namespace

ImageCursor::ImageCursor(QObject *parent) : QObject(parent), vertical(newCursorLine()), horizontal(newCursorLine())
{
}

ImageCursor::~ImageCursor()
{
    // Once a scene holds the lines, that scene deletes them with itself, so deleting them here as
    // well would free them twice.
    if (!scene) {
        delete vertical;
        delete horizontal;
    }
}

void ImageCursor::addToScene(QGraphicsScene *newScene)
{
    // A different scene takes the lines over; QGraphicsScene::addItem first removes an item from
    // the scene it was in.
    if (newScene == scene)
        return;
    scene = newScene;
    if (scene) {
        scene->addItem(vertical);
        scene->addItem(horizontal);
    }
}

void ImageCursor::removeFromScene()
{
    if (!scene)
        return;
    scene->removeItem(vertical);
    scene->removeItem(horizontal);
    scene = nullptr;
}

void ImageCursor::moveTo(float x, float y, float maxX, float maxY)
{
    if (!scene)
        return;
    vertical->setLine(x, 0, x, maxY);
    horizontal->setLine(0, y, maxX, y);
}

void ImageCursor::setCursorVisible(bool visible)
{
    vertical->setVisible(visible);
    horizontal->setVisible(visible);
    // This flag alone gates mouseMoveEvent; hidden lines are not moved.
    enabled = visible;
}

CGraphicsView::CGraphicsView(QWidget *parent) : QGraphicsView(parent), cursor(new ImageCursor(this))
{
    setMouseTracking(true);
}

CGraphicsView::~CGraphicsView() = default;

void CGraphicsView::setImageScene(QGraphicsScene *scene)
{
    cursor->addToScene(scene);
    setScene(scene);
    if (scene)
        scene->setSceneRect(scene->itemsBoundingRect());
}

void CGraphicsView::clearScene()
{
    QGraphicsScene *shown = scene();
    if (!shown)
        return;
    // QGraphicsScene::clear deletes every item it holds, so the lines must leave before it and
    // come back after.
    cursor->removeFromScene();
    shown->clear();
    cursor->addToScene(shown);
}

void CGraphicsView::setCursorEnabled(bool enabled)
{
    cursor->setCursorVisible(enabled);
}

void CGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (cursor->isCursorEnabled() && scene()) {
        const QPointF p = mapToScene(event->pos());
        const float x = float(p.x());
        const float y = float(p.y());
        // The lines reach the last pixel: a scene 1024 by 768 gives maxX 1023 and maxY 767.
        cursor->moveTo(x, y, float(scene()->width() - 1), float(scene()->height() - 1));
        emit cursorMoved(x, y);
    }
    viewport()->update();
    QGraphicsView::mouseMoveEvent(event);
}
