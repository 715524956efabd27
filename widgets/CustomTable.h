#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

class QPoint;

// Numeric table whose cells always hold text ("-" for an empty cell), with a
// context menu that copies and pastes tab/newline separated text.
class CustomTable : public QTableWidget
{
    Q_OBJECT

public:
    static const QString emptyCellText;

    explicit CustomTable(QWidget *parent = nullptr);
    ~CustomTable() override;

    // Wide enough for equal columns that each show their header and a number.
    QSize minimumSizeHint() const override;

    void init(const QStringList &titles, const QList<Qt::ItemFlags> &flags);

    // A row of "-" cells at position; a negative position or one past the end appends.
    void insertRow(int position);
    // A negative row removes the last one; a row outside the table is ignored.
    void removeRow(int row);
    void clearRows();

    // Cells outside the table are ignored.
    void setCellNumber(int row, int column, double value);
    void setCellText(int row, int column, const QString &text);
    // NaN outside the table or when the text is no number.
    double cellValue(int row, int column) const;

    void applyColumnFlags();

    // 6 significant digits, "-" for NaN.
    static QString formatNumber(double value);
    // Cell text for one pasted field: the number reformatted, "-" when it is none.
    static QString pastedCellText(const QString &field);
    // Equal share of width per column; 0 without columns.
    static int sharedColumnWidth(int width, int columns);

signals:
    void tableRecomputeRequested();
    void cellChanged(int row, int column, const QString &text);

private slots:
    void updateCells();
    void updateTableGeometry();
    void displayCustomMenu(const QPoint &origin);
    void menuCopy();
    void menuPaste();
    void menuRemoveSelected();
    void menuInsertRow();
    void onItemChanged(QTableWidgetItem *item);

private:
    QTableWidgetItem *newCellItem(int column) const;
    void setColumnWidths(int width);
    QModelIndexList selectedCells() const;

    QStringList headers;
    QList<Qt::ItemFlags> columnFlags;
};
