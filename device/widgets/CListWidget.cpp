/*
 * Double clicks emit currentIndex().row(), not the row under the pointer.
 */
#include "CListWidget.h"

CListWidget::CListWidget(QWidget *parent) : QListWidget(parent)
{
}

void CListWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT elementDoubleClicked(currentIndex().row());
}
