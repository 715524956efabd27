/*
 * Lays out an A4 report page with one label and one value on a QPdfWriter held in memory, then
 * measures the value cell in the writer's own units. The first check shows whether the text
 * already fits at the table's point size. The second check takes the size
 * ReportCells::fittingPointSize picks and checks that the text, drawn with ReportCells::textFlags,
 * stays inside the cell.
 */
#include "ReportCells.h"
#include "ReportLayout.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QtTest>

// The report's table cells on the A4 writer the report is drawn with: every
// statement is read whole in its cell.
class TstReportCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textFitsItsCell_data();
    void textFitsItsCell();
};

void TstReportCells::textFitsItsCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepsTheTableSize");
    // keepsTheTableSize tells whether the text fits unchanged at ReportLayout::tablePointSize;
    // rows marked false must be shrunk.
    QTest::newRow("a number") << "100" << true;
    QTest::newRow("one capture mode") << "single shot" << true;
    QTest::newRow("exposures not all known") << "not known for every graph" << false;
    QTest::newRow("long translated statement") << "nicht f\u00fcr jede Kurve bekannt (pro Kurve verschieden)" << false;
}

void TstReportCells::textFitsItsCell()
{
    QFETCH(QString, text);
    QFETCH(bool, keepsTheTableSize);
    QBuffer pdf;
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The page gets the writer's pixel size, a 100 x 50 logo, a 1600 x 900 chart, one label and
    // the row's text.
    const ReportLayout::Page page = ReportLayout::layout(QSize(writer.width(), writer.height()), QSize(100, 50),
                                                         QSize(1600, 900), {QStringLiteral("Exposure (ms)")}, {text});
    // The test measures the cell at index 1 of the layout's cells.
    const QRect cell = page.cells.at(1).rect;
    QFont font;
    font.setPointSize(ReportLayout::tablePointSize);
    // Metrics built on the writer measure in its resolution, not the screen's, so the result
    // matches what the PDF draws.
    const bool fitsAsItWas = cell.contains(QFontMetrics(font, &writer).boundingRect(cell, Qt::AlignCenter, text));
    QCOMPARE(fitsAsItWas, keepsTheTableSize);

    const int size = ReportCells::fittingPointSize(font, &writer, cell, text, ReportLayout::tablePointSize);
    font.setPointSize(size);
    const QRect drawn = QFontMetrics(font, &writer).boundingRect(cell, ReportCells::textFlags, text);
    QVERIFY2(cell.contains(drawn), qPrintable(QStringLiteral("%1 pt").arg(size)));
    // Text that fits keeps the table size exactly; shrunk text must stay at 7 pt or more.
    if (keepsTheTableSize)
        QCOMPARE(size, ReportLayout::tablePointSize);
    else
        QVERIFY2(size >= 7, qPrintable(QStringLiteral("%1 pt is too small to read").arg(size)));
}

QTEST_MAIN(TstReportCells)
#include "tst_reportcells.moc"
