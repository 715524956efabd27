/*
 * A table of numeric text cells: an empty or non-numeric cell reads "-", numbers show six
 * significant digits, and a context menu copies, pastes, inserts and removes rows. Programmatic
 * changes run with the table's signals blocked, so only a user's edit reaches itemChanged and the
 * base cellChanged; the first is forwarded as the text-carrying cellChanged signal, the second
 * runs updateCells, which resizes the columns and emits tableRecomputeRequested. init and
 * removeRow call updateCells themselves afterwards. newCellItem takes its flags from what init
 * stored; before init, new cells keep QTableWidgetItem's default flags.
 */
#include "CustomTable.h"

#include "WholeTextWidth.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <functional>

// New cells, NaN and unparsable pasted fields all show this, and cellValue reads it back as NaN
// because it does not parse as a number.
const QString CustomTable::emptyCellText = QStringLiteral("-");

namespace
{

// Cells in the order the selection lists them: tab within a row, newline between rows.
QString joinCellTexts(const QModelIndexList &indexes)
{
    if (indexes.isEmpty())
        return QString();
    QString text = indexes.first().data().toString();
    for (int i = 1; i < indexes.size(); ++i) {
        // A row change between neighbours starts a new line: (0,0)="a", (0,1)="b", (1,0)="c" gives
        // "a\tb\nc".
        text += indexes.at(i).row() == indexes.at(i - 1).row() ? QLatin1Char('\t') : QLatin1Char('\n');
        text += indexes.at(i).data().toString();
    }
    return text;
}

} // namespace

CustomTable::CustomTable(QWidget *parent) : QTableWidget(parent)
{
    // This is the base two-int signal, fired only by edits made while signals are not blocked,
    // that is, by the user.
    connect(this, &QTableWidget::cellChanged, this, &CustomTable::updateCells);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CustomTable::displayCustomMenu);
    connect(this, &QTableWidget::itemChanged, this, &CustomTable::onItemChanged);
    // New header texts (another language) need another width.
    connect(model(), &QAbstractItemModel::headerDataChanged, this, [this] { updateGeometry(); });
}

QSize CustomTable::minimumSizeHint() const
{
    QSize size = QTableWidget::minimumSizeHint();
    // The sample "-1234.56" is what formatNumber gives for -1234.56 at six significant digits; the
    // larger of this width and the base hint wins.
    size.setWidth(std::max(size.width(), columnsWidth(*this, formatNumber(-1234.56), ColumnShares::Equal)));
    return size;
}

CustomTable::~CustomTable() = default;

QString CustomTable::formatNumber(double value)
{
    // Six significant digits: 1234567 gives "1.23457e+06", 0.5 gives "0.5".
    return std::isnan(value) ? emptyCellText : QString::number(value, 'g', 6);
}

QString CustomTable::pastedCellText(const QString &field)
{
    bool ok = false;
    // The C locale makes "1,5" no number, so it becomes "-"; trimming also drops a "\r" left by
    // "\r\n" line ends, so "3.14159265\r" gives "3.14159".
    const double value = QLocale::c().toDouble(field.trimmed(), &ok);
    // A field that is no number (such as a copied "-") stays an empty cell
    // instead of becoming a zero that later computations would take as data.
    return ok ? formatNumber(value) : emptyCellText;
}

int CustomTable::sharedColumnWidth(int width, int columns)
{
    // Integer division: 500 pixels over 3 columns gives 166 each, leaving 2 pixels unassigned.
    return columns > 0 ? width / columns : 0;
}

void CustomTable::init(const QStringList &titles, const QList<Qt::ItemFlags> &flags)
{
    {
        const QSignalBlocker blocker(this);
        headers = titles;
        columnFlags = flags;
        setColumnCount(headers.size());
        setRowCount(0);
        setHorizontalHeaderLabels(headers);
        horizontalHeader()->setStretchLastSection(true);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        setFocusPolicy(Qt::NoFocus);
        // No rows exist yet, so applyColumnFlags below changes nothing; the flags take effect
        // through newCellItem as rows are inserted.
        setColumnWidths(width());
        applyColumnFlags();
    }
    // Runs after the blocker has gone, so tableRecomputeRequested is emitted once for the fresh,
    // empty table.
    updateCells();
}

QTableWidgetItem *CustomTable::newCellItem(int column) const
{
    auto *item = new QTableWidgetItem(emptyCellText);
    item->setTextAlignment(Qt::AlignCenter);
    // A column beyond the stored flags keeps the item's default flags.
    item->setFlags(columnFlags.value(column, item->flags()));
    return item;
}

void CustomTable::setColumnWidths(int width)
{
    const int columnWidth = sharedColumnWidth(width, columnCount());
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, columnWidth);
}

void CustomTable::updateCells()
{
    updateTableGeometry();
    emit tableRecomputeRequested();
}

void CustomTable::updateTableGeometry()
{
    setColumnWidths(width() - 20);
}

void CustomTable::insertRow(int position)
{
    const QSignalBlocker blocker(this);
    // Any position from rowCount() upward, or below zero, appends.
    const int row = position >= 0 && position < rowCount() ? position : rowCount();
    // No updateCells follows, so inserting a row emits no tableRecomputeRequested, unlike
    // removeRow.
    QTableWidget::insertRow(row);
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, newCellItem(c));
}

void CustomTable::removeRow(int row)
{
    // A row at or past the end does nothing and emits nothing.
    if (rowCount() == 0 || row >= rowCount())
        return;
    {
        const QSignalBlocker blocker(this);
        QTableWidget::removeRow(row < 0 ? rowCount() - 1 : row);
    }
    // Each removed row emits tableRecomputeRequested once, so clearRows on n rows emits it n times
    // and on an empty table not at all.
    updateCells();
}

void CustomTable::clearRows()
{
    while (rowCount() > 0)
        removeRow(-1);
}

void CustomTable::setCellNumber(int row, int column, double value)
{
    setCellText(row, column, formatNumber(value));
}

void CustomTable::setCellText(int row, int column, const QString &text)
{
    const QSignalBlocker blocker(this);
    // A cell outside the table has no item and is skipped; the blocker keeps this change from
    // emitting cellChanged or itemChanged.
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
}

double CustomTable::cellValue(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    if (!cell)
        return std::nan("");
    bool ok = false;
    // Parsed in the C locale, matching formatNumber's output, so a number written by setCellNumber
    // reads back within six digits.
    const double value = QLocale::c().toDouble(cell->text(), &ok);
    return ok ? value : std::nan("");
}

void CustomTable::applyColumnFlags()
{
    const QSignalBlocker blocker(this);
    for (int r = 0; r < rowCount(); ++r) {
        // Columns without a stored flag entry are left as they are.
        for (int c = 0; c < columnCount() && c < columnFlags.size(); ++c) {
            if (QTableWidgetItem *cell = item(r, c))
                cell->setFlags(columnFlags.at(c));
        }
    }
}

void CustomTable::onItemChanged(QTableWidgetItem *item)
{
    // Sent with the cell's new text, alongside updateCells, which the same edit triggers through
    // the base signal.
    emit cellChanged(item->row(), item->column(), item->text());
}

QModelIndexList CustomTable::selectedCells() const
{
    return selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
}

void CustomTable::displayCustomMenu(const QPoint &origin)
{
    auto *menu = new QMenu(this);
    menu->addAction(tr("Copy"), this, &CustomTable::menuCopy);
    menu->addAction(tr("Paste"), this, &CustomTable::menuPaste);
    menu->addAction(tr("Remove selected"), this, &CustomTable::menuRemoveSelected);
    menu->addAction(tr("Insert row"), this, &CustomTable::menuInsertRow);
    // The menu is deleted once it closes; popup does not block, so the chosen action runs before
    // that deferred deletion.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(viewport()->mapToGlobal(origin));
}

void CustomTable::menuCopy()
{
    QApplication::clipboard()->setText(joinCellTexts(selectedCells()));
}

void CustomTable::menuPaste()
{
    const QModelIndexList selected = selectedCells();
    // Pasting starts at the first selected row, or row 0, and always at column 0.
    const int startRow = selected.isEmpty() ? 0 : selected.first().row();
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard adds no rows.
    if (text.isEmpty())
        return;

    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line feed ends the last row; it must not clobber the row below.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    for (int i = 0; i < lines.size(); ++i) {
        const int row = startRow + i;
        // Rows missing below the table are appended as "-" rows; together with setCellText, which
        // blocks signals, a paste emits neither cellChanged nor tableRecomputeRequested.
        while (rowCount() <= row)
            insertRow(-1);
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        // Fields past the last column are dropped: "1\t2\t3" into two columns fills only "1" and
        // "2".
        for (int column = 0; column < fields.size() && column < columnCount(); ++column)
            setCellText(row, column, pastedCellText(fields.at(column)));
    }
}

void CustomTable::menuRemoveSelected()
{
    QList<int> rows;
    for (const QModelIndex &index : selectedCells()) {
        // Several selected cells of one row name it once, so the row is removed only once.
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    // Highest first, so earlier removals do not shift the rows still to go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        removeRow(row);
}

void CustomTable::menuInsertRow()
{
    const QModelIndexList selected = selectedCells();
    // The new row goes above the first selected row; with nothing selected, nothing is inserted.
    if (!selected.isEmpty())
        insertRow(selected.first().row());
}
