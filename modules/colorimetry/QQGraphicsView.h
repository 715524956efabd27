#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QList>

// A chromaticity diagram view: a background picture with up to slotCount
// sample points. The colorimetry module fills the slots and draws the view.
class QQGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // Every slot starts empty: 0, black, not visible.
    QQGraphicsView(QWidget *parent, int slotCount);
    ~QQGraphicsView() override;

    // Empties every slot.
    void resetSlots();

    QList<int> pointX; // pixels of the background picture
    QList<int> pointY; // pixels of the background picture, downwards
    QList<float> pointU;
    QList<float> pointV;
    QList<QColor> pointColour;
    QList<int> pointVisible; // 1 when the slot holds a point
    int slotCount;

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
