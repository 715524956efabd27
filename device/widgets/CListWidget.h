#pragma once

#include <QListWidget>

// A list that reports a double click as the row of its current entry instead
// of running the base class's double-click handling (no in-place editing).
class CListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CListWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    // -1 when the list has no current entry.
    void elementDoubleClicked(int itemId);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
