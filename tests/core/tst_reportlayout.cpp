/*
 * Checks ReportLayout::layout on a fixed A4 page size: where the logo, title and chart go, how
 * label-text pairs fill a four-column table, and which grid lines frame that table. Each call
 * returns a Page holding every rectangle, so each test lays out the page and compares one part of
 * it. In the rows below, the chart starts 250 below the logo band, and the table starts
 * ReportLayout::gap below the chart, so a change to either spacing shifts every later expectation.
 */
#include "ReportLayout.h"

#include <QtTest>

// The report's page geometry on an A4 writer at 1200 dpi (9917 x 14033).

namespace
{

const QSize a4(9917, 14033);
// Eight label-text pairs as an export shows them; the first two texts are empty.
const QStringList exportLabels{"Operator", "Sample",       "Source", "Exposure (ms)",
                               "Gain",     "Capture mode", "Cycles", "Rest time (ms)"};
const QStringList exportTexts{"", "", "UV", "100", "1.00", "single shot", "disabled", "disabled"};

} // namespace

class TstReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictures_data();
    void pictures();
    void tableCells_data();
    void tableCells();
    void gridOfTheExportTable();
};

void TstReportLayout::pictures_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QSize>("chart");
    QTest::addColumn<QRect>("expectedLogo");
    QTest::addColumn<QRect>("expectedChart");

    // Logo into 1983 x 2806; a 4:1 logo keeps its shape.
    QTest::newRow("wide chart takes the page width")
        << QSize(400, 100) << QSize(2000, 500) << QRect(0, 0, 1983, 495) << QRect(0, 745, 9917, 2479);
    // Sizes are truncated when scaled: a 4:1 logo 1983 wide is 495 tall, a 2000 × 500 chart at
    // width 9917 is 2479 tall, and a 1:10 chart at height 14033 is 1403 wide.
    QTest::newRow("tall chart takes the page height")
        << QSize(400, 100) << QSize(100, 1000) << QRect(0, 0, 1983, 495) << QRect(0, 745, 1403, 14033);
    // With no logo the band is empty and the chart starts at 250, the same space that separates it
    // from a 495-tall band above (745 - 495).
    QTest::newRow("no logo leaves no room") << QSize() << QSize(1000, 500) << QRect() << QRect(0, 250, 9917, 4958);
}

void TstReportLayout::pictures()
{
    QFETCH(QSize, logo);
    QFETCH(QSize, chart);
    QFETCH(QRect, expectedLogo);
    QFETCH(QRect, expectedChart);

    const ReportLayout::Page page = ReportLayout::layout(a4, logo, chart, exportLabels, exportTexts);
    // Only the logo's size is compared, not its position.
    QCOMPARE(page.logo.size(), expectedLogo.size());
    QCOMPARE(page.chart, expectedChart);
    // The title fills the rest of the logo's band.
    QCOMPARE(page.title, QRect(expectedLogo.width(), 0, a4.width() - expectedLogo.width(), expectedLogo.height()));
    // QRect::bottom() is the last row inside the chart, so + 1 is the first row below it; for the
    // wide chart that is 745 + 2479 = 3224, before gap is added.
    QCOMPARE(page.tableTop, expectedChart.bottom() + 1 + ReportLayout::gap);
}

void TstReportLayout::tableCells_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("expected"); // "column,row=text", label after label

    // Eight pairs in four rows: the first four pairs fill columns 0 and 1 and the rest fill
    // columns 2 and 3, with each label left of its text.
    QTest::newRow("export: six pairs after Operator and Sample")
        << exportLabels << exportTexts << 4
        << QStringList{"0,0=Operator", "1,0=",         "0,1=Sample",         "1,1=",
                       "0,2=Source",   "1,2=UV",       "0,3=Exposure (ms)",  "1,3=100",
                       "2,0=Gain",     "3,0=1.00",     "2,1=Capture mode",   "3,1=single shot",
                       "2,2=Cycles",   "3,2=disabled", "2,3=Rest time (ms)", "3,3=disabled"};
    // Three labels take two rows, so column 2 of row 1 gets no cell at all.
    QTest::newRow("odd count leaves the last place empty")
        << QStringList{"Operator", "Sample", "Gain"} << QStringList{"", "", "2"} << 2
        << QStringList{"0,0=Operator", "1,0=", "0,1=Sample", "1,1=", "2,0=Gain", "3,0=2"};
    // Four labels with three texts: the fourth label still gets a cell, with empty text.
    QTest::newRow("missing text stays blank")
        << QStringList{"Operator", "Sample", "Gain", "Cycles"} << QStringList{"", "", "2"} << 2
        << QStringList{"0,0=Operator", "1,0=", "0,1=Sample", "1,1=", "2,0=Gain", "3,0=2", "2,1=Cycles", "3,1="};
}

void TstReportLayout::tableCells()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, texts);
    QFETCH(int, rows);
    QFETCH(QStringList, expected);

    const ReportLayout::Page page = ReportLayout::layout(a4, QSize(400, 100), QSize(2000, 500), labels, texts);
    QCOMPARE(page.rows, rows);
    // Four equal columns of 9917 / 4 = 2479 pixels; every cell must start on a multiple of that
    // width.
    const int c = a4.width() / 4;
    QStringList cells;
    for (const ReportLayout::Cell &cell : page.cells) {
        QCOMPARE(cell.rect.size(), QSize(c, ReportLayout::rowHeight));
        QCOMPARE(cell.rect.x() % c, 0);
        QCOMPARE((cell.rect.y() - page.tableTop) % ReportLayout::rowHeight, 0);
        // A cell's column and row are recovered from its rectangle, so the expected strings check
        // placement and text together.
        cells << QStringLiteral("%1,%2=%3")
                     .arg(cell.rect.x() / c)
                     .arg((cell.rect.y() - page.tableTop) / ReportLayout::rowHeight)
                     .arg(cell.text);
    }
    QCOMPARE(cells, expected);
}

void TstReportLayout::gridOfTheExportTable()
{
    const ReportLayout::Page page =
        ReportLayout::layout(a4, QSize(400, 100), QSize(2000, 500), exportLabels, exportTexts);
    const int c = a4.width() / 4;
    const int top = page.tableTop;
    // The grid spans four rows of 300 pixels each.
    const int bottom = top + 4 * 300;
    QVector<QLine> expected;
    // Five vertical lines bound the four columns, then five horizontal lines bound the four rows;
    // the order matters because the vectors are compared whole.
    for (int k = 0; k <= 4; ++k)
        expected << QLine(k * c, top, k * c, bottom);
    for (int k = 0; k <= 4; ++k)
        expected << QLine(0, top + 300 * k, 4 * c, top + 300 * k);
    QCOMPARE(page.gridLines, expected);
}

// No application object is created, since layout works only on sizes, rectangles and strings.
QTEST_APPLESS_MAIN(TstReportLayout)
#include "tst_reportlayout.moc"
