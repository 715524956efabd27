/*
 * Draws a draggable vertical marker on an image scene as one item group: a line down the picture,
 * a square handle at its foot and an optional number label. Dragging moves the whole group. Each
 * move snaps x to a nearby snap point, clamps it inside the image and lifts the group by dragLift.
 * Release sets y back to 0 and emits moved with the truncated x. adjustToPixmap rescales x to a
 * resized picture.
 */
#include "MobileLine.h"

#include <QBrush>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

namespace
{

constexpr double handleSize = 20;
// Lift of the line while it is dragged, so it reads as "picked up".
constexpr double dragLift = -5;

void makeDraggable(QGraphicsItem *item)
{
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setFlag(QGraphicsItem::ItemIsMovable);
}

} // namespace

// Each snap point is tested against the x that earlier points may already have moved, so where
// ranges overlap the later point wins. The bounds are exclusive.
double snapToPoints(double x, const QVector<QPointF> &snapPoints)
{
    for (const QPointF &point : snapPoints) {
        if (point.x() - mobileLine::snapRange < x && x < point.x() + mobileLine::snapRange)
            x = point.x();
    }
    return x;
}

// Keeps x in [1, width - 1]. With width 640, -3 gives 1 and 700 gives 639. If width is below 2,
// the upper bound wins.
double clampToImage(double x, double width)
{
    if (x <= 1)
        x = 1;
    if (x >= width - 1)
        x = width - 1;
    return x;
}

mobileLine::mobileLine(QObject *parent, QGraphicsScene *scene, int width, int height, double x, const QPen &pen,
                       const QVector<QPointF> &snapPoints, int labelNumber)
    : QObject(parent), width(width), height(height), line(new QGraphicsLineItem(this)),
      handle(new QGraphicsRectItem(line)), snapPoints(snapPoints)
{
    makeDraggable(this);
    makeDraggable(line);
    line->setPen(pen);
    makeDraggable(handle);
    handle->setPen(pen);
    handle->setBrush(QBrush(pen.color()));
    if (labelNumber >= 0) {
        label = new QGraphicsTextItem(QString::number(labelNumber), line);
        makeDraggable(label);
    }
    placeChildren();

    if (scene)
        scene->addItem(this);
    // The group's own x is the marker's position; its children sit at x 0 inside it.
    QGraphicsItemGroup::setX(x);
    setZValue(99);
}

// The child items go with the group.
mobileLine::~mobileLine() = default;

void mobileLine::placeChildren()
{
    line->setLine(0, 1, 0, height - 1);
    // With height 480: handleTop is 459, and the handle covers x -10..10 and y 459..479, just
    // above the line's end.
    const double handleTop = height - handleSize - 1;
    handle->setRect(-handleSize / 2, handleTop, handleSize, handleSize);
    if (label)
        label->setPos(-handleSize / 2, handleTop);
}

int mobileLine::getPosition() const
{
    return int(x());
}

void mobileLine::setSnapPoints(const QVector<QPointF> &points)
{
    snapPoints = points;
}

void mobileLine::setX(int x)
{
    QGraphicsItemGroup::setX(x);
}

void mobileLine::adjustToPixmap(int sizex, int sizey)
{
    // With width 640 and sizex 1280, the scale is 2, so x 100 becomes 200. A stored width of 0 or
    // 1 leaves x as it is.
    const float scale = width > 1 ? float(double(sizex) / double(width)) : 1.0f;
    QGraphicsItemGroup::setX(scale * x());
    width = sizex;
    height = sizey;
    placeChildren();
}

void mobileLine::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItemGroup::mouseMoveEvent(event);
    // The base class first moves the group by the mouse delta, then the new x is snapped and
    // clamped.
    setPos(clampToImage(snapToPoints(x(), snapPoints), width), dragLift);
}

void mobileLine::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItemGroup::mouseReleaseEvent(event);
    // Release only clamps and drops the lift; snapping already happened during the moves.
    setPos(clampToImage(x(), width), 0);
    emit moved(int(x()));
}
