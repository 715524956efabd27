#pragma once

#include <QGraphicsItemGroup>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QVector>

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsTextItem;

// x of the first snap point within snapRange of x, tested in order, each
// against the x the tests before it left; x itself when none is that close.
double snapToPoints(double x, const QVector<QPointF> &snapPoints);
// x kept within [1, width - 1].
double clampToImage(double x, double width);

// Vertical line the user drags along an image's x axis, with a square handle
// at its lower end and an optional number label.
class mobileLine : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT

public:
    static constexpr double snapRange = 10;

    // Adds itself to scene at x; a negative label shows no number.
    mobileLine(QObject *parent, QGraphicsScene *scene, int width, int height, double x, const QPen &pen,
               const QVector<QPointF> &snapPoints, int labelNumber);
    ~mobileLine() override;

    int getPosition() const;
    void setSnapPoints(const QVector<QPointF> &points);
    void setX(int x);

public slots:
    // Rescales the position to a new image width and fits the line to its height.
    void adjustToPixmap(int sizex, int sizey);

signals:
    void moved(int posx);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void placeChildren();

    float width;
    float height;
    QGraphicsLineItem *line;            // child item of the group
    QGraphicsRectItem *handle;          // child item of line
    QGraphicsTextItem *label = nullptr; // child item of line, null without a label
    QVector<QPointF> snapPoints;
};
