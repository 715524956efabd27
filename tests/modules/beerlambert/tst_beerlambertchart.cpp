#include "BeerLambertChart.h"

#include "ModalResponder.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// A shown chart with its axis rectangle laid out, so pixels mean something.
struct ShownChart {
    explicit ShownChart(int mode = 0)
    {
        chart.resize(800, 600);
        chart.setMode(mode);
        chart.show();
        chart.replot();
    }
    BeerLambertChart chart;
};

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QPoint labelCentre(BeerLambertChart &chart)
{
    return chart.lambdaCursor()->label->position->pixelPosition().toPoint();
}

void addPoint(BeerLambertChart &chart, const QString &name, double x, double y, QColor colour = Qt::blue)
{
    chart.addDatapoint({x}, {y}, name, QPen(colour, 2), QCPGraph::lsNone,
                       QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
}

} // namespace

class TstBeerLambertChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyAutoscale_data();
    void emptyAutoscale();
    void regressionAutoscaleLeavesTwoPercent();
    void pensFollowTheTheme_data();
    void pensFollowTheTheme();
    void themeColoursTheAxes();
    void burstOfDragsGivesOneCursorMove();
    void doubleClickNearTheXAxis_data();
    void doubleClickNearTheXAxis();
    void deleteKeyRemovesTheSelectedGraph();
    void removingAForeignGraphOnlyReports();
    void renameRefusesTakenAndEmptyNames_data();
    void renameRefusesTakenAndEmptyNames();
};

void TstBeerLambertChart::emptyAutoscale_data()
{
    QTest::addColumn<int>("mode");
    // Ranges as (lower, upper).
    QTest::addColumn<QPointF>("x");
    QTest::addColumn<QPointF>("y");
    QTest::newRow("captures chart") << 0 << QPointF(300, 900) << QPointF(0, 1024);
    QTest::newRow("regression chart") << 1 << QPointF(0, 1) << QPointF(0, 1024);
    QTest::newRow("other mode keeps the view") << 7 << QPointF(0, 1200) << QPointF(0, 1024);
}

void TstBeerLambertChart::emptyAutoscale()
{
    QFETCH(int, mode);
    QFETCH(QPointF, x);
    QFETCH(QPointF, y);
    ShownChart shown(mode);
    shown.chart.autoScaleXY();
    QCOMPARE(QPointF(shown.chart.xAxis->range().lower, shown.chart.xAxis->range().upper), x);
    QCOMPARE(QPointF(shown.chart.yAxis->range().lower, shown.chart.yAxis->range().upper), y);
}

void TstBeerLambertChart::regressionAutoscaleLeavesTwoPercent()
{
    ShownChart shown(1);
    addPoint(shown.chart, QStringLiteral("standard 1"), 1, 0.1);
    addPoint(shown.chart, QStringLiteral("standard 2"), 3, 0.5);
    shown.chart.autoScaleXY();
    QCOMPARE(shown.chart.xAxis->range().lower, 1 - 0.04);
    QCOMPARE(shown.chart.xAxis->range().upper, 3 + 0.04);
    QVERIFY(qFuzzyCompare(shown.chart.yAxis->range().lower, 0.1 - 0.008));
    QVERIFY(qFuzzyCompare(shown.chart.yAxis->range().upper, 0.5 + 0.008));
}

void TstBeerLambertChart::pensFollowTheTheme_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("given");
    QTest::addColumn<QColor>("drawn");
    QTest::newRow("dark: white") << int(THEME_DARK) << QColor(Qt::blue) << QColor(Qt::white);
    QTest::newRow("light: black") << int(THEME_LIGHT) << QColor(Qt::blue) << QColor(Qt::black);
    QTest::newRow("dark: red stays red") << int(THEME_DARK) << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("light: red stays red") << int(THEME_LIGHT) << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("light: dark red is not red") << int(THEME_LIGHT) << QColor(Qt::darkRed) << QColor(Qt::black);
}

void TstBeerLambertChart::pensFollowTheTheme()
{
    QFETCH(int, theme);
    QFETCH(QColor, given);
    QFETCH(QColor, drawn);
    ShownChart shown;
    shown.chart.setTheme(THEME_T(theme));
    addPoint(shown.chart, QStringLiteral("p"), 1, 1, given);
    QCOMPARE(shown.chart.graph(0)->pen().color(), drawn);
    QCOMPARE(shown.chart.graph(0)->pen().width(), 2);
    QCOMPARE(shown.chart.graph(0)->selectionDecorator()->pen().width(), 4);
}

void TstBeerLambertChart::themeColoursTheAxes()
{
    ShownChart shown;
    for (THEME_T theme : {THEME_LIGHT, THEME_DARK}) {
        shown.chart.setTheme(theme);
        const QColor foreground = theme == THEME_LIGHT ? Qt::black : Qt::white;
        const int grid = theme == THEME_LIGHT ? 115 : 140;
        const int subGrid = theme == THEME_LIGHT ? 165 : 80;
        QCOMPARE(shown.chart.xAxis->basePen().color(), foreground);
        QCOMPARE(shown.chart.yAxis->tickLabelColor(), foreground);
        QCOMPARE(shown.chart.xAxis->grid()->pen().color(), QColor(grid, grid, grid));
        QCOMPARE(shown.chart.xAxis->grid()->pen().style(), Qt::DotLine);
        QCOMPARE(shown.chart.yAxis->grid()->subGridPen().color(), QColor(subGrid, subGrid, subGrid));
        // The plot's background shows through its viewport's top-left corner.
        const QImage image = shown.chart.toPixmap(200, 100).toImage();
        const int top = image.pixelColor(1, 1).red();
        const int expected = theme == THEME_LIGHT ? 255 : 80;
        QVERIFY2(qAbs(top - expected) <= 2, qPrintable(QString::number(top)));
    }
}

void TstBeerLambertChart::burstOfDragsGivesOneCursorMove()
{
    ShownChart shown;
    QSignalSpy moved(&shown.chart, &BeerLambertChart::cursorMoved);
    int lastX = 0;
    for (int drag = 0; drag < 3; ++drag) {
        const QPoint grab = labelCentre(shown.chart);
        sendMouse(&shown.chart, QEvent::MouseButtonPress, grab);
        QVERIFY(shown.chart.lambdaCursor()->dragging);
        QCOMPARE(shown.chart.selectionRectMode(), QCP::srmNone);
        lastX = grab.x() + 40;
        sendMouse(&shown.chart, QEvent::MouseMove, QPoint(lastX, grab.y()));
        sendMouse(&shown.chart, QEvent::MouseButtonRelease, QPoint(lastX, grab.y()));
    }
    QCOMPARE(shown.chart.selectionRectMode(), QCP::srmZoom);
    QCOMPARE(moved.count(), 0); // nothing before the 250 ms have passed
    QVERIFY(moved.wait(TestWaits::conditionMs));
    QCOMPARE(moved.count(), 1);
    const double expected = shown.chart.xAxis->pixelToCoord(lastX);
    QVERIFY(qAbs(moved.at(0).at(0).toFloat() - expected) < 1e-3);
}

void TstBeerLambertChart::doubleClickNearTheXAxis_data()
{
    QTest::addColumn<int>("below");
    QTest::addColumn<bool>("opens");
    QTest::newRow("19 px below the axis rectangle") << 19 << true;
    QTest::newRow("20 px below") << 20 << false;
    QTest::newRow("19 px above") << -19 << true;
}

void TstBeerLambertChart::doubleClickNearTheXAxis()
{
    QFETCH(int, below);
    QFETCH(bool, opens);
    ShownChart shown;
    ModalResponder user;
    user.then(ModalResponder::reject());
    const QRect rect = shown.chart.axisRect()->rect();
    const QPoint pos(rect.center().x(), shown.chart.axisRect()->bottom() + below);
    sendMouse(&shown.chart, QEvent::MouseButtonDblClick, pos);
    QCOMPARE(user.seen().size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(user.seen().at(0).title, QStringLiteral("Set X Axis view"));
}

void TstBeerLambertChart::deleteKeyRemovesTheSelectedGraph()
{
    ShownChart shown;
    addPoint(shown.chart, QStringLiteral("standard 1"), 1, 1);
    addPoint(shown.chart, QStringLiteral("standard 2"), 2, 2);
    QSignalSpy removed(&shown.chart, &BeerLambertChart::datapointRemoved);

    QTest::keyClick(&shown.chart, Qt::Key_Delete);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(shown.chart.graphCount(), 2);

    shown.chart.selectDatapoint(QStringLiteral("standard 2"), true);
    QTest::keyClick(&shown.chart, Qt::Key_Backspace);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("standard 2"));
    QCOMPARE(shown.chart.graphCount(), 1);
    QCOMPARE(shown.chart.graph(0)->name(), QStringLiteral("standard 1"));
    QCOMPARE(shown.chart.entryIndex(shown.chart.graph(0)), 0);
}

void TstBeerLambertChart::removingAForeignGraphOnlyReports()
{
    ShownChart shown;
    ShownChart other;
    addPoint(shown.chart, QStringLiteral("mine"), 1, 1);
    addPoint(other.chart, QStringLiteral("theirs"), 1, 1);
    QSignalSpy removed(&shown.chart, &BeerLambertChart::datapointRemoved);
    shown.chart.removeGraph(other.chart.graph(0));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("theirs"));
    QCOMPARE(shown.chart.graphCount(), 1);
    QCOMPARE(other.chart.graphCount(), 1);
}

void TstBeerLambertChart::renameRefusesTakenAndEmptyNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finalName");
    QTest::newRow("a free name") << QStringLiteral("blank") << QStringLiteral("blank");
    QTest::newRow("the other graph's name") << QStringLiteral("standard 2") << QStringLiteral("standard 1");
    QTest::newRow("empty") << QString() << QStringLiteral("standard 1");
}

void TstBeerLambertChart::renameRefusesTakenAndEmptyNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, finalName);
    ShownChart shown;
    addPoint(shown.chart, QStringLiteral("standard 1"), 1, 1);
    addPoint(shown.chart, QStringLiteral("standard 2"), 2, 2);
    shown.chart.selectDatapoint(QStringLiteral("standard 1"), true);
    QSignalSpy renamed(&shown.chart, &BeerLambertChart::datapointRenamed);
    ModalResponder user;
    user.then(ModalResponder::enterText(typed));
    shown.chart.renameSelected();
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().at(0).title, QStringLiteral("Rename graph"));
    QCOMPARE(shown.chart.graph(0)->name(), finalName);
    QCOMPARE(renamed.count(), finalName == typed ? 1 : 0);
}

QTEST_MAIN(TstBeerLambertChart)
#include "tst_beerlambertchart.moc"
