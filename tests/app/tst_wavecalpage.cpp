/*
 * Drives the wavelength-calibration page of a real MainWindow with no board attached. Each test
 * gets a fresh window over cleared settings and edits the degree table WVCALTB1 and the points
 * table WVCALTB2 through their items. It then checks the fitted function text, the per-row fit
 * columns, the row operations together with their plot lines, clipboard copy and paste, and how
 * dragging a line on the plot writes back a pixel.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"
#include "SettingsNames.h"

#include "MobileLine.h"

#include <QClipboard>
#include <QSettings>
#include <QtTest>

#include <memory>

// The wavelength table of the calibration page: its refit, row operations,
// clipboard and table lines, on a window with no board.
class TstWavecalPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void degreeCellIsCorrected_data();
    void degreeCellIsCorrected();
    void twoRowsShowTheirFit();
    void unfittableRowsShowDashes();
    void insertAndRemoveRowsShiftTexts();
    void removeSelectedRowsInEitherOrder();
    void copyAndPaste();
    void draggedTableLineSetsItsPixel();
    void draggedFixedLineSetsItsSpinBox();

private:
    QTableWidget *points() const { return window->ui->WVCALTB2; }
    // text dereferences the item directly, so the cell must exist; rows made by addCalValue have
    // items in every cell.
    QString text(int row, int column) const { return points()->item(row, column)->text(); }
    void setRow(int row, const QString &pixel, const QString &lambda)
    {
        points()->item(row, 0)->setText(pixel);
        points()->item(row, 1)->setText(lambda);
    }
    // Clears the selection first, so only the listed cells, in the listed order, end up selected.
    void selectCells(const QList<QPair<int, int>> &cells)
    {
        points()->clearSelection();
        for (const auto &[row, column] : cells)
            points()->selectionModel()->select(points()->model()->index(row, column), QItemSelectionModel::Select);
    }
    std::unique_ptr<MainWindow> window;
};

void TstWavecalPage::init()
{
    // Settings are wiped before each window is built, so nothing saved by an earlier test is
    // restored into the page.
    QSettings().clear();
    window = std::make_unique<MainWindow>();
}

void TstWavecalPage::cleanup()
{
    // The window is destroyed after every test so that init can build the next one from scratch.
    window.reset();
}

void TstWavecalPage::degreeCellIsCorrected_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Text that is not a positive number is replaced by 3, and values above 10 are cut to 10.
    QTest::newRow("abc") << "abc"
                         << "3";
    QTest::newRow("0") << "0"
                       << "3";
    QTest::newRow("-2") << "-2"
                        << "3";
    QTest::newRow("12") << "12"
                        << "10";
    QTest::newRow("7") << "7"
                       << "7";
}

void TstWavecalPage::degreeCellIsCorrected()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    window->ui->WVCALTB1->item(0, 0)->setText(typed);
    QCOMPARE(window->ui->WVCALTB1->item(0, 0)->text(), shown);
    // With no points entered, the fit shows "-" whatever degree is typed.
    QCOMPARE(window->ui->WVFUNC->text(), QStringLiteral("-"));
    QCOMPARE(window->ui->WVCALTB1->item(0, 1)->text(), QStringLiteral("-"));
}

void TstWavecalPage::twoRowsShowTheirFit()
{
    // Degree 1 through (100, 360) and (200, 370): the slope is (370-360)/(200-100) = 0.1 and the
    // intercept 360-0.1*100 = 350, which the function label prints as 3.5e+02.
    window->ui->WVCALTB1->item(0, 0)->setText("1");
    window->addCalValue(-1);
    window->addCalValue(-1);
    setRow(0, "100", "360");
    setRow(1, "200", "370");
    QCOMPARE(window->ui->WVFUNC->text(), QStringLiteral("Y(nm) = 3.5e+02+0.1*X^1"));
    QCOMPARE(window->ui->WVCALTB1->item(0, 1)->text(), QStringLiteral("1"));
    // Column 2 holds the fitted wavelength at the row's pixel and column 3 the residual, which is
    // zero here because a line passes exactly through two points.
    QCOMPARE(text(1, 2), QStringLiteral("370"));
    QVERIFY(qAbs(text(1, 3).toDouble()) < 1e-9);
}

void TstWavecalPage::unfittableRowsShowDashes()
{
    window->addCalValue(-1); // one fresh row (0, 0) against degree 3
    QCOMPARE(window->ui->WVFUNC->text(), QStringLiteral("-"));
    QCOMPARE(text(0, 2), QStringLiteral("-"));
}

void TstWavecalPage::insertAndRemoveRowsShiftTexts()
{
    for (int i = 0; i < 3; ++i)
        window->addCalValue(-1);
    setRow(0, "1", "10");
    setRow(1, "2", "20");
    setRow(2, "3", "30");
    // addCalValue with an index inserts a row there: the new row 1 shows "-", the old rows 1 and 2
    // move down, and one plot line is kept per row.
    window->addCalValue(1);
    QCOMPARE(points()->rowCount(), 4);
    QCOMPARE(window->polyTableLines.size(), 4);
    QCOMPARE(text(1, 0), QStringLiteral("-"));
    QCOMPARE(text(2, 0), QStringLiteral("2"));
    QCOMPARE(text(3, 1), QStringLiteral("30"));
    // remCalValue(1) removes that row and its line, so the old rows close up again.
    window->remCalValue(1);
    QCOMPARE(points()->rowCount(), 3);
    QCOMPARE(window->polyTableLines.size(), 3);
    QCOMPARE(text(1, 0), QStringLiteral("2"));
    QCOMPARE(text(2, 0), QStringLiteral("3"));
}

void TstWavecalPage::removeSelectedRowsInEitherOrder()
{
    for (const bool reversed : {false, true}) {
        // Each pass starts from an empty table, emptied by removing the last row until none is
        // left.
        while (points()->rowCount() > 0)
            window->remCalValue(-1);
        for (int i = 0; i < 3; ++i)
            window->addCalValue(-1);
        setRow(0, "1", "10");
        setRow(1, "2", "20");
        setRow(2, "3", "30");
        // The selected cells lie in rows 0 and 2 and in different columns; both whole rows must go
        // in either selection order, leaving the middle row.
        selectCells(reversed ? QList<QPair<int, int>>{{2, 0}, {0, 1}} : QList<QPair<int, int>>{{0, 1}, {2, 0}});
        window->WVCALTB2_removeSelected();
        QCOMPARE(points()->rowCount(), 1);
        QCOMPARE(text(0, 0), QStringLiteral("2"));
    }
}

void TstWavecalPage::copyAndPaste()
{
    // Paste splits the clipboard into rows on newlines and into cells on tabs, adding the rows it
    // needs.
    QApplication::clipboard()->setText("10\t400\n20\t500");
    window->WVCALTB2_paste();
    QCOMPARE(points()->rowCount(), 2);
    QCOMPARE(text(0, 0), QStringLiteral("10"));
    QCOMPARE(text(1, 1), QStringLiteral("500"));

    // Copy writes the selected cells row by row, tab-separated within a row, so row 1 with only
    // its first cell gives a line of one field; with no selection the clipboard is set to empty
    // text.
    selectCells({{0, 0}, {0, 1}, {1, 0}});
    window->WVCALTB2_copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10\t400\n20"));
    points()->clearSelection();
    window->WVCALTB2_copy();
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void TstWavecalPage::draggedTableLineSetsItsPixel()
{
    // With a 640 px wide plot over a 1280 px image, each plot pixel covers two image pixels, so a
    // line dragged to x 200 stands for pixel 400.
    window->linePixmap = QPixmap(640, 100);
    window->params.imageWidth = 1280;
    window->addCalValue(-1);
    window->polyTableLines.first()->setX(200);
    emit window->polyTableLines.first()->moved(200);
    QCOMPARE(text(0, 0), QStringLiteral("400"));
}

void TstWavecalPage::draggedFixedLineSetsItsSpinBox()
{
    window->linePixmap = QPixmap(640, 100);
    window->params.imageWidth = 1280;
    // The same scale applies to the fixed lambda lines, whose pixel goes to the SPL1 spin box.
    window->lambdaLines[0]->setX(200);
    emit window->lambdaLines[0]->moved(200);
    QCOMPARE(window->ui->SPL1->value(), 400);
}

// QTEST_MAIN creates a full application object, which the widgets and the clipboard need.
QTEST_MAIN(TstWavecalPage)
#include "tst_wavecalpage.moc"
