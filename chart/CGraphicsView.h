#pragma once

#include <QGraphicsView>
#include <QObject>

class QGraphicsLineItem;
class QGraphicsScene;

// Crosshair of two one-pixel blue lines over a sensor image.
class ImageCursor : public QObject
{
    Q_OBJECT

public:
    explicit ImageCursor(QObject *parent = nullptr);
    // Deletes the lines only while no scene owns them.
    ~ImageCursor() override;

    void addToScene(QGraphicsScene *scene);
    void removeFromScene();
    // Vertical line over the full height, horizontal one over the full width.
    void moveTo(float x, float y, float maxX, float maxY);
    void setCursorVisible(bool visible);
    bool isCursorEnabled() const { return enabled; }

private:
    QGraphicsLineItem *vertical;
    QGraphicsLineItem *horizontal;
    QGraphicsScene *scene = nullptr; // not owned
    bool enabled = false;
};

// View of the sensor image with a crosshair following the mouse.
class CGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CGraphicsView(QWidget *parent = nullptr);
    ~CGraphicsView() override;

    void setImageScene(QGraphicsScene *scene);
    // Deletes every item of the shown scene but the crosshair.
    void clearScene();

public slots:
    void setCursorEnabled(bool enabled);

signals:
    void cursorMoved(float x, float y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ImageCursor *cursor;
};
