#include "WholeTextWidth.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMetaObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace
{
// Re-applies the width whenever what the contents need may have changed:
// a font or style change, a language change (handed to children after their
// parent form was retranslated) or a child's changed needs (a layout request).
class WidthKeeper : public QObject
{
public:
    explicit WidthKeeper(QWidget *widget)
        : QObject(widget), widget(widget), formMinimum(widget->minimumWidth()), formMaximum(widget->maximumWidth()),
          formMinimumHeight(widget->minimumHeight()), formMaximumHeight(widget->maximumHeight())
    {
        widget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // The widget forgets its cached size hint only when it handles
            // the change itself, after this filter: measure on the next turn.
            QMetaObject::invokeMethod(this, &WidthKeeper::apply, Qt::QueuedConnection);
            break;
        case QEvent::LanguageChange:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            apply();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        // A laid-out panel's own hint would echo the explicit minimum: ask its layout.
        const int needed =
            widget->layout() ? widget->layout()->totalMinimumSize().width() : widget->minimumSizeHint().width();
        const int minimum = std::max(formMinimum, needed);
        widget->setMaximumWidth(std::max(formMaximum, minimum));
        widget->setMinimumWidth(minimum);
        // A button's fixed height gives way to its text's line as well; a
        // panel's height is its layout's business.
        if (!widget->layout()) {
            const int minimumHeight = std::max(formMinimumHeight, widget->minimumSizeHint().height());
            widget->setMaximumHeight(std::max(formMaximumHeight, minimumHeight));
            widget->setMinimumHeight(minimumHeight);
        }
    }

    QWidget *widget;
    const int formMinimum;
    const int formMaximum;
    const int formMinimumHeight;
    const int formMaximumHeight;
};

// Re-applies a table's width when its headers' texts or font change.
class ColumnsKeeper : public QObject
{
public:
    ColumnsKeeper(QTableWidget *table, const QString &sampleValue, ColumnShares shares)
        : QObject(table), table(table), sampleValue(sampleValue), shares(shares)
    {
        table->installEventFilter(this);
        connect(table->model(), &QAbstractItemModel::headerDataChanged, this, &ColumnsKeeper::apply);
        connect(table->model(), &QAbstractItemModel::columnsInserted, this, &ColumnsKeeper::apply);
        connect(table->model(), &QAbstractItemModel::columnsRemoved, this, &ColumnsKeeper::apply);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            // Measured once the table and its header have taken the change.
            QMetaObject::invokeMethod(this, &ColumnsKeeper::apply, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() { table->setMinimumWidth(columnsWidth(*table, sampleValue, shares)); }

    QTableWidget *table;
    const QString sampleValue;
    const ColumnShares shares;
};

class VerticalScrollArea : public QScrollArea
{
public:
    VerticalScrollArea(QWidget *panel, QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(panel);
        // Never wider than the panel wants; the rest of the row goes to its neighbours.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        // The panel's new minimum reaches the viewport as a layout request.
        viewport()->installEventFilter(this);
    }

    QSize minimumSizeHint() const override
    {
        return {besideBar(panelMinimumWidth()), QScrollArea::minimumSizeHint().height()};
    }

    QSize sizeHint() const override
    {
        const QWidget *panel = widget();
        const int width = std::clamp(panel->sizeHint().width(), panelMinimumWidth(), panel->maximumWidth());
        return {besideBar(width), panel->sizeHint().height()};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == viewport() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // An explicit minimum stands for the panel's needs, as layouts take it.
    int panelMinimumWidth() const
    {
        const QWidget *panel = widget();
        return panel->minimumWidth() > 0 ? panel->minimumWidth() : panel->minimumSizeHint().width();
    }

    int besideBar(int width) const { return width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(); }
};
} // namespace

void keepWholeTextWidth(QWidget *widget)
{
    new WidthKeeper(widget);
}

QScrollArea *verticalScrollArea(QWidget *panel, QWidget *parent)
{
    return new VerticalScrollArea(panel, parent);
}

int columnsWidth(const QTableWidget &table, const QString &sampleValue, ColumnShares shares)
{
    const QHeaderView *header = table.horizontalHeader();
    // The cell's own margins on either side of its text.
    const int value = table.fontMetrics().horizontalAdvance(sampleValue) + 12;
    int widest = 0;
    int sum = 0;
    for (int column = 0; column < table.columnCount(); ++column) {
        const int needed = std::max(header->sectionSizeHint(column), value);
        widest = std::max(widest, needed);
        sum += needed;
    }
    int width = 2 * table.frameWidth() + (shares == ColumnShares::Equal ? widest * table.columnCount() : sum);
    if (!table.verticalHeader()->isHidden())
        width += table.verticalHeader()->sizeHint().width();
    // Rows are added later: room for the scroll bar they bring.
    if (table.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += table.verticalScrollBar()->sizeHint().width();
    return width;
}

void keepColumnsWhole(QTableWidget *table, const QString &sampleValue, ColumnShares shares)
{
    new ColumnsKeeper(table, sampleValue, shares);
}
