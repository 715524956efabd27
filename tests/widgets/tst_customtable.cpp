/*
 * Tests CustomTable, a three-column table widget, through its public calls and through its menu
 * slots, which are called by name. Each test builds a table with fill(), whose column 0 is
 * read-only and whose cell (r, c) reads "r<r>c<c>", and checks the result as "a|b|c" strings from
 * dump(). An empty cell reads "-". The tests check that numbers are written in a fixed,
 * locale-free form and that text outside the table is ignored. They also check how copy and paste
 * handle clipboard text, and which edits emit tableRecomputeRequested or cellChanged.
 */
#include "CustomTable.h"
#include "TestWaits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

// Flags given to the second and third columns by init(); insertRow and paste must copy them onto
// new rows.
const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// A 3-column table whose cell (r, c) holds "r<r>c<c>".
void fill(CustomTable &table, int rows)
{
    // Column headers and per-column flags go in as two parallel lists, one entry per column.
    table.init({"A", "B", "C"}, {readOnly, editable, editable});
    for (int r = 0; r < rows; ++r) {
        // -1 appends, so row r exists before its cells are written.
        table.insertRow(-1);
        for (int c = 0; c < 3; ++c)
            table.setCellText(r, c, QString("r%1c%2").arg(r).arg(c));
    }
}

// Rows as "a|b|c".
QStringList dump(const CustomTable &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.item(r, c)->text();
        rows << cells.join('|');
    }
    return rows;
}

// Each rectangle (x = column, y = row) is added to the selection in turn.
void select(CustomTable &table, const QVector<QRect> &blocks)
{
    table.clearSelection();
    for (const QRect &b : blocks) {
        // QRect counts columns along x and rows along y, so QRect(0, 1, 3, 2) covers columns 0 to
        // 2 of rows 1 and 2.
        const QItemSelection sel(table.model()->index(b.top(), b.left()), table.model()->index(b.bottom(), b.right()));
        // Select adds to the selection and keeps the rectangles already there, so several blocks
        // can be selected, in the order they are given.
        table.selectionModel()->select(sel, QItemSelectionModel::Select);
    }
}

// Calls the named slot through Qt's meta-object system and fails the check when the table has no
// invokable of that name.
void invoke(CustomTable &table, const char *slot)
{
    QVERIFY(QMetaObject::invokeMethod(&table, slot));
}

} // namespace

class TstCustomTable : public QObject
{
    Q_OBJECT

private slots:
    // Resets the default locale after every test function, because copyPasteRoundTripIsLocaleFree
    // switches it to German and would otherwise change how later tests format numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void numberText_data();
    void numberText();
    void cellsOutsideTheTableAreIgnored_data();
    void cellsOutsideTheTableAreIgnored();
    void copy_data();
    void copy();
    void paste_data();
    void paste();
    void copyPasteRoundTripIsLocaleFree();
    void insertRow_data();
    void insertRow();
    void removeRow_data();
    void removeRow();
    void removeSelectedRemovesExactlyTheSelectedRows();
    void clearRowsRequestsARecomputePerRow();
    void contextMenuActions();
    void handEditEmitsChangeAndRecompute();
    void columnsShareTheWidth();
};

// Numbers are written with six significant digits and switch to exponent form past that range. For
// example, 1234567 becomes "1.23457e+06".
void TstCustomTable::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("six significant digits") << 0.1234567 << "0.123457";
    QTest::newRow("small exponent") << 1e-7 << "1e-07";
    QTest::newRow("large exponent") << 1234567.0 << "1.23457e+06";
    QTest::newRow("negative") << -2.5 << "-2.5";
    // A NaN is shown as "-", the same text as an empty cell.
    QTest::newRow("NaN is empty") << std::numeric_limits<double>::quiet_NaN() << "-";
}

void TstCustomTable::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    CustomTable table;
    fill(table, 1);
    table.setCellNumber(0, 1, value);
    QCOMPARE(table.item(0, 1)->text(), text);

    // The value read back is the one the text shows, not the value passed in: 0.1234567 comes back
    // as 0.123457.
    const double back = table.cellValue(0, 1);
    if (std::isnan(value))
        QVERIFY(std::isnan(back));
    else
        QCOMPARE(back, text.toDouble());
}

void TstCustomTable::cellsOutsideTheTableAreIgnored_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("negative row") << -1 << 0;
    QTest::newRow("negative column") << 0 << -1;
    // With two rows and three columns, row 2 and column 3 are each one step past the last cell.
    QTest::newRow("row past the end") << 2 << 0;
    QTest::newRow("column past the end") << 0 << 3;
}

void TstCustomTable::cellsOutsideTheTableAreIgnored()
{
    QFETCH(int, row);
    QFETCH(int, column);
    CustomTable table;
    fill(table, 2);
    const QStringList before = dump(table);

    table.setCellText(row, column, "9");
    table.setCellNumber(row, column, 9);
    QCOMPARE(dump(table), before);
    // A cell outside the table reads as NaN.
    QVERIFY(std::isnan(table.cellValue(row, column)));
}

void TstCustomTable::copy_data()
{
    QTest::addColumn<QVector<QRect>>("selection");
    QTest::addColumn<QString>("clipboard");
    // Rows are joined by line feeds and cells by tabs, with no final line feed.
    QTest::newRow("2 x 3 block") << QVector<QRect>{QRect(0, 1, 3, 2)} << "r1c0\tr1c1\tr1c2\nr2c0\tr2c1\tr2c2";
    // Column 1 of row 3 is selected first and then column 1 of row 0. The clipboard follows the
    // order of selection, not the order of the rows.
    QTest::newRow("bottom row selected first") << QVector<QRect>{QRect(1, 3, 1, 1), QRect(1, 0, 1, 1)} << "r3c1\nr0c1";
    QTest::newRow("nothing selected") << QVector<QRect>{} << "";
}

void TstCustomTable::copy()
{
    QFETCH(QVector<QRect>, selection);
    QFETCH(QString, clipboard);
    CustomTable table;
    fill(table, 4);
    // Setting the clipboard to "stale" first shows that copying an empty selection still writes
    // the clipboard, leaving it empty.
    QApplication::clipboard()->setText("stale");
    select(table, selection);

    invoke(table, "menuCopy");
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TstCustomTable::paste_data()
{
    QTest::addColumn<int>("selectedRow"); // -1: nothing selected
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("rows");

    const QStringList three{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2", "r2c0|r2c1|r2c2"};
    // With row 2 selected, "1.5\t2\n3" fills columns 0 and 1 of row 2 and keeps r2c2. It then
    // appends row 3 with "3" in column 0 and empty cells after it. Pasting always starts at column
    // 0, whichever column is selected.
    QTest::newRow("fills from the selected row, appends rows")
        << 2 << "1.5\t2\n3" << QStringList{three[0], three[1], "1.5|2|r2c2", "3|-|-"};
    QTest::newRow("starts at row 0 without a selection") << -1 << "4" << QStringList{"4|r0c1|r0c2", three[1], three[2]};
    QTest::newRow("numbers reformatted") << 0 << "0.1234567\t1e-7\tnan"
                                         << QStringList{"0.123457|1e-07|-", three[1], three[2]};
    QTest::newRow("non-numbers become empty cells") << 0 << "abc\t-\t" << QStringList{"-|-|-", three[1], three[2]};
    // The fourth field has no column to go into and is dropped.
    QTest::newRow("extra fields dropped") << 1 << "1\t2\t3\t4" << QStringList{three[0], "1|2|3", three[2]};
    // The "\r" of spreadsheet line ends is stripped, and the final line feed does not start
    // another row.
    QTest::newRow("spreadsheet line ends") << 0 << "1\t2\r\n3\t4\r\n" << QStringList{"1|2|r0c2", "3|4|r1c2", three[2]};
    QTest::newRow("final line feed leaves the next row alone") << 0 << "5\n"
                                                               << QStringList{"5|r0c1|r0c2", three[1], three[2]};
    QTest::newRow("final line feed appends no row") << 2 << "5\n" << QStringList{three[0], three[1], "5|r2c1|r2c2"};
    QTest::newRow("empty clipboard") << 0 << "" << three;
}

void TstCustomTable::paste()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, rows);
    CustomTable table;
    fill(table, 3);
    if (selectedRow >= 0)
        select(table, {QRect(1, selectedRow, 1, 1)});
    QApplication::clipboard()->setText(clipboard);
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);

    invoke(table, "menuPaste");
    QCOMPARE(dump(table), rows);
    // Pasting changes cells without asking for a recompute.
    QCOMPARE(recompute.count(), 0);
    // Appended rows carry their column's flags.
    QCOMPARE(table.item(table.rowCount() - 1, 0)->flags(), readOnly);
}

void TstCustomTable::copyPasteRoundTripIsLocaleFree()
{
    // Under German formatting the decimal separator would be a comma; the clipboard text checked
    // below must still use a dot.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CustomTable source;
    fill(source, 2);
    const double values[2][3] = {{0.1234567, 1e-7, std::numeric_limits<double>::quiet_NaN()}, {-1234.5, 0, 2.5e12}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            source.setCellNumber(r, c, values[r][c]);
    select(source, {QRect(0, 0, 3, 2)});
    invoke(source, "menuCopy");
    QCOMPARE(QApplication::clipboard()->text(), "0.123457\t1e-07\t-\n-1234.5\t0\t2.5e+12");

    // The target has a single row and nothing selected. The paste starts at row 0 and appends the
    // second row.
    CustomTable target;
    fill(target, 1);
    invoke(target, "menuPaste");
    QCOMPARE(dump(target), dump(source));
    QCOMPARE(target.cellValue(1, 0), -1234.5);
    QVERIFY(std::isnan(target.cellValue(0, 2)));
}

void TstCustomTable::insertRow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("at the top") << 0 << QStringList{"-|-|-", "r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2"};
    QTest::newRow("in the middle") << 1 << QStringList{"r0c0|r0c1|r0c2", "-|-|-", "r1c0|r1c1|r1c2"};
    QTest::newRow("negative appends") << -1 << QStringList{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2", "-|-|-"};
    // A position past the end appends, the same as -1.
    QTest::newRow("past the end appends") << 7 << QStringList{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2", "-|-|-"};
}

void TstCustomTable::insertRow()
{
    QFETCH(int, position);
    QFETCH(QStringList, rows);
    CustomTable table;
    fill(table, 2);
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);

    table.insertRow(position);
    QCOMPARE(dump(table), rows);
    QCOMPARE(recompute.count(), 0);
    // Every row, whether it existed before or was just inserted, must carry its column's flags and
    // centered text.
    for (int r = 0; r < table.rowCount(); ++r) {
        QCOMPARE(table.item(r, 0)->flags(), readOnly);
        QCOMPARE(table.item(r, 2)->flags(), editable);
        QCOMPARE(table.item(r, 2)->textAlignment(), int(Qt::AlignCenter));
    }
}

void TstCustomTable::removeRow_data()
{
    QTest::addColumn<int>("initialRows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("recomputes");
    QTest::newRow("middle") << 3 << 1 << QStringList{"r0c0|r0c1|r0c2", "r2c0|r2c1|r2c2"} << 1;
    // -1 removes the last row. Each removal that happens emits one recompute request.
    QTest::newRow("negative removes the last") << 3 << -1 << QStringList{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2"} << 1;
    QTest::newRow("past the end is ignored")
        << 3 << 3 << QStringList{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2", "r2c0|r2c1|r2c2"} << 0;
    // With no rows, removing row -1 does nothing and emits no request.
    QTest::newRow("empty table") << 0 << -1 << QStringList{} << 0;
}

void TstCustomTable::removeRow()
{
    QFETCH(int, initialRows);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    QFETCH(int, recomputes);
    CustomTable table;
    fill(table, initialRows);
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);

    table.removeRow(row);
    QCOMPARE(dump(table), rows);
    QCOMPARE(recompute.count(), recomputes);
}

void TstCustomTable::removeSelectedRemovesExactlyTheSelectedRows()
{
    CustomTable table;
    fill(table, 6);
    // Covers columns 0 and 1 of row 5, then column 1 of row 2. Rows 2 and 5 go, whatever the
    // number of cells selected in each row and whatever the order.
    select(table, {QRect(0, 5, 2, 1), QRect(1, 2, 1, 1)});
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);

    invoke(table, "menuRemoveSelected");
    QCOMPARE(dump(table), (QStringList{"r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2", "r3c0|r3c1|r3c2", "r4c0|r4c1|r4c2"}));
    // One recompute request per removed row.
    QCOMPARE(recompute.count(), 2);

    table.clearSelection();
    // With nothing selected, the slot removes no row.
    invoke(table, "menuRemoveSelected");
    QCOMPARE(table.rowCount(), 4);
}

void TstCustomTable::clearRowsRequestsARecomputePerRow()
{
    CustomTable table;
    fill(table, 3);
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);
    table.clearRows();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    // Column headers stay. Emptying the table emits one request for each of the three rows it
    // removes.
    QCOMPARE(recompute.count(), 3);
}

void TstCustomTable::contextMenuActions()
{
    CustomTable table;
    fill(table, 2);
    // The menu opens as a child of the table, so findChild below finds it.
    QVERIFY(QMetaObject::invokeMethod(&table, "displayCustomMenu", Q_ARG(QPoint, QPoint(5, 5))));
    QMenu *menu = table.findChild<QMenu *>();
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Copy", "Paste", "Remove selected", "Insert row"}));

    QAction *insert = menu->actions().at(3);
    insert->trigger(); // nothing selected: nothing happens
    QCOMPARE(table.rowCount(), 2);
    select(table, {QRect(2, 0, 1, 1)});
    // A selected cell in row 0 makes "Insert row" add an empty row above it.
    insert->trigger();
    QCOMPARE(dump(table), (QStringList{"-|-|-", "r0c0|r0c1|r0c2", "r1c0|r1c1|r1c2"}));

    QPointer<QMenu> guard(menu);
    menu->hide();
    // Once hidden, the menu is deleted later. QTRY runs the event loop until the deletion has
    // happened.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), TestWaits::conditionMs);
}

void TstCustomTable::handEditEmitsChangeAndRecompute()
{
    CustomTable table;
    fill(table, 2);
    QSignalSpy changed(&table, &CustomTable::cellChanged);
    QSignalSpy recompute(&table, &CustomTable::tableRecomputeRequested);

    // Changing an item's text directly goes through the same path as a commit from the cell
    // editor.
    table.item(1, 2)->setText("42"); // as the editor does on commit
    QCOMPARE(changed.count(), 1);
    // The signal carries the row, the column and the new text.
    QCOMPARE(changed.at(0), (QVariantList{1, 2, QString("42")}));
    QCOMPARE(recompute.count(), 1);
    QCOMPARE(table.cellValue(1, 2), 42.0);

    // Writes through the owner's interface are silent.
    table.setCellNumber(0, 1, 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(recompute.count(), 1);
}

void TstCustomTable::columnsShareTheWidth()
{
    QCOMPARE(CustomTable::sharedColumnWidth(400, 4), 100);
    // The width is the table width divided evenly by the column count, rounded down: 403 / 4 gives
    // 100.
    QCOMPARE(CustomTable::sharedColumnWidth(403, 4), 100);
    QCOMPARE(CustomTable::sharedColumnWidth(400, 0), 0);

    // A table without columns must not divide by zero.
    CustomTable empty;
    QSignalSpy recompute(&empty, &CustomTable::tableRecomputeRequested);
    empty.init({}, {});
    // init with no columns still emits exactly one recompute request.
    QCOMPARE(recompute.count(), 1);
}

// Builds a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TstCustomTable)
#include "tst_customtable.moc"
