/*
 * Keeps six parallel per-slot lists for a diagram view and announces every resize through
 * resized(), so that whoever draws the view can redraw at the new size.
 */
#include "QQGraphicsView.h"

QQGraphicsView::QQGraphicsView(QWidget *parent, int slotCount) : QGraphicsView(parent), slotCount(slotCount)
{
    resetSlots();
}

QQGraphicsView::~QQGraphicsView() = default;

void QQGraphicsView::resetSlots()
{
    // All six lists are cleared and refilled together, so index i names the same slot in each
    // list, and slotCount fixes their length.
    pointX.clear();
    pointY.clear();
    pointU.clear();
    pointV.clear();
    pointColour.clear();
    pointVisible.clear();
    for (int i = 0; i < slotCount; ++i) {
        pointX.append(0);
        pointY.append(0);
        pointU.append(0.0f);
        pointV.append(0.0f);
        pointColour.append(QColor(Qt::black));
        pointVisible.append(0);
    }
}

void QQGraphicsView::resizeEvent(QResizeEvent *)
{
    emit resized();
}
