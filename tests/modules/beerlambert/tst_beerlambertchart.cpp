/*
 * Tests BeerLambertChart, a QCustomPlot-based chart, shown at 800×600 so that pixel positions and
 * grabbed images mean something. The tests cover per-mode autoscaling, theme-driven pens and axes,
 * and the draggable wavelength cursor with its delayed cursorMoved signal. They also cover
 * double-click and key handling, removal and renaming through dialogs answered by ModalResponder,
 * and in-place updates from showDatapoints. The graph cache and the cached legend entries are
 * checked by counting redraws and by comparing grabbed pictures pixel by pixel against drawing
 * without them. Helpers in the anonymous namespace synthesise mouse events, add single-point
 * standards or spectra, and count differing pixels and legend pictures.
 */
#include "BeerLambertChart.h"
#include "CachedLegendItem.h"

#include "ModalResponder.h"
#include "TestWaits.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

// A shown chart with its axis rectangle laid out, so pixels mean something.
struct ShownChart {
    // The mode is set before show and replot so that the first layout already belongs to it. Mode
    // 0 is the captures chart and mode 1 the regression chart, as the emptyAutoscale rows show.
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
    // Press, move and double-click report the button as held; a release reports no held buttons,
    // because the button has just gone up.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so its effects can be checked on the next line.
    QApplication::sendEvent(widget, &event);
}

QPoint labelCentre(BeerLambertChart &chart)
{
    // Drag tests press the mouse on this pixel to grab the cursor.
    return chart.lambdaCursor()->label->position->pixelPosition().toPoint();
}

void addPoint(BeerLambertChart &chart, const QString &name, double x, double y, QColor colour = Qt::blue)
{
    // A single point with no line and a circle marker, which is how the regression chart shows a
    // standard.
    chart.addDatapoint({x}, {y}, name, QPen(colour, 2), QCPGraph::lsNone,
                       QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
}

void addSpectrum(BeerLambertChart &chart, const QString &name, int k, QColor colour = Qt::blue)
{
    QVector<double> x;
    QVector<double> y;
    // The 400 wavelengths run from 350 to 948.5 nm in steps of 1.5. Each spectrum is a peak of
    // height 0.6 and width 30 near 450 + 20k nm on a baseline of 0.2, plus a small ripple that
    // also shifts with k, so each k gives a distinct curve.
    for (int i = 0; i < 400; ++i) {
        x << 350 + 1.5 * i;
        y << 0.2 + 0.6 * std::exp(-std::pow((x.last() - 450 - 20 * k) / 30, 2)) + 0.02 * std::sin(i * 0.7 + k);
    }
    chart.addDatapoint(x, y, name, QPen(colour, 2), QCPGraph::lsLine, QCPScatterStyle(QCPScatterStyle::ssNone));
}

// Pixels where the two pictures differ by more than rounding.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    // Pictures of different sizes give −1, which fails both the "== 0" check and the "≥ 0" check
    // in the callers.
    if (left.size() != right.size())
        return -1;
    int count = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QColor p = left.pixelColor(x, y);
            const QColor q = right.pixelColor(x, y);
            // A pixel counts only if some colour channel differs by more than 3; alpha is not
            // compared.
            if (qAbs(p.red() - q.red()) > 3 || qAbs(p.green() - q.green()) > 3 || qAbs(p.blue() - q.blue()) > 3)
                ++count;
        }
    }
    return count;
}

// Pictures the legend entries drew since the chart was built.
int legendPictures(const BeerLambertChart &chart)
{
    int count = 0;
    for (int i = 0; i < chart.legend->itemCount(); ++i) {
        // Entries that are not CachedLegendItem contribute nothing to the count.
        if (auto *entry = qobject_cast<CachedLegendItem *>(chart.legend->item(i)))
            count += entry->pictureCount();
    }
    return count;
}

// The chart with QCustomPlot's own legend entries in place of its entries,
// with the same properties, drawn as it is on screen.
QImage withPlainLegend(BeerLambertChart &chart)
{
    QList<QCPPlottableLegendItem *> plain;
    for (int i = 0; i < chart.legend->itemCount(); ++i) {
        // Every property is copied before clearItems, while the original entries still exist to be
        // read. The new entries then stand in the original order.
        auto *entry = qobject_cast<QCPPlottableLegendItem *>(chart.legend->item(i));
        auto *item = new QCPPlottableLegendItem(chart.legend, entry->plottable());
        item->setFont(entry->font());
        item->setTextColor(entry->textColor());
        item->setSelectedFont(entry->selectedFont());
        item->setSelectedTextColor(entry->selectedTextColor());
        item->setSelectable(entry->selectable());
        item->setSelected(entry->selected());
        plain << item;
    }
    chart.legend->clearItems();
    for (QCPPlottableLegendItem *item : qAsConst(plain))
        chart.legend->addItem(item);
    chart.replot();
    // This replaces the chart's legend, so callers use it last.
    return chart.grab().toImage();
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
    void cachedDrawingMatchesDirectDrawing_data();
    void cachedDrawingMatchesDirectDrawing();
    void legendLooksAsQCustomPlotDrawsIt_data();
    void legendLooksAsQCustomPlotDrawsIt();
    void showDatapointsUpdatesInPlace();
    void autoscaleFitsAsRescaleAxes_data();
    void autoscaleFitsAsRescaleAxes();
};

// With no graphs, each chart snaps to its own default view: captures to 300–900 nm, regression to
// 0–1 on x, and any other mode keeps the view it had, 0–1200, with y at 0–1024 throughout.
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

// The margin is 2% of each span: x spans 2, giving 0.04; y spans 0.4, giving 0.008. The y bounds
// use qFuzzyCompare because 0.1 − 0.008 is not exact in binary.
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
    // Black stands for the foreground; other colours keep their hue, lighter
    // or darker until they read at 3:1 on the plot (#505050 to #1e1e1e, or white).
    QTest::newRow("dark: black is white") << int(THEME_DARK) << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("light: black is black") << int(THEME_LIGHT) << QColor(Qt::black) << QColor(Qt::black);
    QTest::newRow("dark: blue lighter") << int(THEME_DARK) << QColor(Qt::blue) << QColor("#9393ff");
    QTest::newRow("light: blue stays blue") << int(THEME_LIGHT) << QColor(Qt::blue) << QColor(Qt::blue);
    QTest::newRow("dark: red lighter") << int(THEME_DARK) << QColor(Qt::red) << QColor("#ff7171");
    QTest::newRow("light: red stays red") << int(THEME_LIGHT) << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("light: dark red stays") << int(THEME_LIGHT) << QColor(Qt::darkRed) << QColor(Qt::darkRed);
    QTest::newRow("light: white darkened") << int(THEME_LIGHT) << QColor(Qt::white) << QColor("#949494");
}

void TstBeerLambertChart::pensFollowTheTheme()
{
    QFETCH(int, theme);
    QFETCH(QColor, given);
    QFETCH(QColor, drawn);
    ShownChart shown;
    shown.chart.setTheme(THEME_T(theme));
    addPoint(shown.chart, QStringLiteral("p"), 1, 1, given);
    // The pen width stays at 2 whatever the theme, and the selection decorator draws it at 4.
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
        // The grid and sub-grid greys reverse order between themes: light uses 115 and 165, dark
        // uses 140 and 80.
        const int grid = theme == THEME_LIGHT ? 115 : 140;
        const int subGrid = theme == THEME_LIGHT ? 165 : 80;
        QCOMPARE(shown.chart.xAxis->basePen().color(), foreground);
        QCOMPARE(shown.chart.yAxis->tickLabelColor(), foreground);
        QCOMPARE(shown.chart.xAxis->grid()->pen().color(), QColor(grid, grid, grid));
        QCOMPARE(shown.chart.xAxis->grid()->pen().style(), Qt::DotLine);
        QCOMPARE(shown.chart.yAxis->grid()->subGridPen().color(), QColor(subGrid, subGrid, subGrid));
        // The plot's background shows through its viewport's top-left corner.
        const QImage image = shown.chart.toPixmap(200, 100).toImage();
        // The red channel stands for the grey background: 255 on light, 80 on dark, within 2.
        const int top = image.pixelColor(1, 1).red();
        const int expected = theme == THEME_LIGHT ? 255 : 80;
        QVERIFY2(qAbs(top - expected) <= 2, qPrintable(QString::number(top)));
    }
}

void TstBeerLambertChart::burstOfDragsGivesOneCursorMove()
{
    // Each of three drags grabs the label where the previous drag left it and moves it 40 px
    // right.
    ShownChart shown;
    QSignalSpy moved(&shown.chart, &BeerLambertChart::cursorMoved);
    int lastX = 0;
    for (int drag = 0; drag < 3; ++drag) {
        const QPoint grab = labelCentre(shown.chart);
        sendMouse(&shown.chart, QEvent::MouseButtonPress, grab);
        QVERIFY(shown.chart.lambdaCursor()->dragging);
        // While the cursor is being dragged, rectangle zoom is off so that the drag does not also
        // zoom. It is back to srmZoom once the drags end.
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
    // The single emission carries the x coordinate of the last release, compared loosely because
    // it arrives through toFloat.
    QVERIFY(qAbs(moved.at(0).at(0).toFloat() - expected) < 1e-3);
}

void TstBeerLambertChart::doubleClickNearTheXAxis_data()
{
    QTest::addColumn<int>("below");
    QTest::addColumn<bool>("opens");
    // The dialog opens up to 19 px past the axis rectangle's bottom edge on either side, and not
    // at 20 px.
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
    // The responder rejects the next dialog and records the title of each dialog it sees, so the
    // test can count the dialogs that opened.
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

    // With nothing selected, Delete removes nothing and emits nothing.
    QTest::keyClick(&shown.chart, Qt::Key_Delete);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(shown.chart.graphCount(), 2);

    shown.chart.selectDatapoint(QStringLiteral("standard 2"), true);
    // Backspace removes the selected graph just as Delete would.
    QTest::keyClick(&shown.chart, Qt::Key_Backspace);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("standard 2"));
    QCOMPARE(shown.chart.graphCount(), 1);
    QCOMPARE(shown.chart.graph(0)->name(), QStringLiteral("standard 1"));
    // The graph that remains is renumbered to entry 0.
    QCOMPARE(shown.chart.entryIndex(shown.chart.graph(0)), 0);
}

void TstBeerLambertChart::removingAForeignGraphOnlyReports()
{
    ShownChart shown;
    ShownChart other;
    addPoint(shown.chart, QStringLiteral("mine"), 1, 1);
    addPoint(other.chart, QStringLiteral("theirs"), 1, 1);
    QSignalSpy removed(&shown.chart, &BeerLambertChart::datapointRemoved);
    // The graph belongs to the other chart: the chart reports its name through datapointRemoved,
    // but neither chart loses a graph.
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
    // The rename signal fires only when the typed name is taken as the new name. A name already
    // used by the other graph, or an empty one, leaves "standard 1" and emits nothing.
    QCOMPARE(renamed.count(), finalName == typed ? 1 : 0);
}

// On screen the graphs come from the cache, only new ones stroked while the
// picture holds: after each kind of change the chart looks as when drawn
// afresh and as without the cache, and only the changes that alter stored
// graphs or the axes draw the picture afresh.
void TstBeerLambertChart::cachedDrawingMatchesDirectDrawing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("afresh");
    QTest::newRow("a new graph") << "add" << false;
    QTest::newRow("the test solution, red") << "add red" << false;
    QTest::newRow("axes move") << "autoscale" << true;
    QTest::newRow("values of a stored graph") << "modify" << true;
    QTest::newRow("selection") << "select" << true;
    QTest::newRow("a graph removed") << "remove" << true;
    QTest::newRow("resized") << "resize" << true;
    QTest::newRow("renamed: nothing to redraw") << "rename" << false;
}

void TstBeerLambertChart::cachedDrawingMatchesDirectDrawing()
{
    QFETCH(QString, change);
    QFETCH(bool, afresh);
    ShownChart shown;
    BeerLambertChart &chart = shown.chart;
    for (int k = 0; k < 4; ++k)
        addSpectrum(chart, QStringLiteral("standard %1").arg(k + 1), k);
    chart.autoScaleXY();
    chart.replot();
    const int resets = chart.cache()->resetCount();
    const int stroked = chart.cache()->strokedSinceReset();
    // Each of the four spectra has been stroked once since the last reset.
    QCOMPARE(stroked, 4);

    if (change == "add") {
        addSpectrum(chart, QStringLiteral("standard 5"), 1);
    } else if (change == "add red") {
        addSpectrum(chart, QStringLiteral("test solution"), 2, Qt::red);
    } else if (change == "autoscale") {
        // A peak far to the right widens the data, so autoscaling moves the axes.
        addSpectrum(chart, QStringLiteral("standard 5"), 9);
        chart.autoScaleXY();
    } else if (change == "modify") {
        QVector<double> x{400, 500, 600};
        chart.modifyDatapoint(QStringLiteral("standard 2"), x, {0.3, 0.9, 0.3});
    } else if (change == "select") {
        chart.selectDatapoint(QStringLiteral("standard 3"), true);
    } else if (change == "remove") {
        chart.removeDatapoint(QStringLiteral("standard 1"));
    } else if (change == "resize") {
        chart.resize(700, 500);
    } else if (change == "rename") {
        chart.renameDatapoint(QStringLiteral("standard 1"), QStringLiteral("first"));
    }
    chart.replot();

    // A reset happens exactly when the row expects the picture to be drawn afresh.
    QCOMPARE(chart.cache()->resetCount(), resets + (afresh ? 1 : 0));
    if (!afresh)
        QCOMPARE(chart.cache()->strokedSinceReset(), stroked + chart.graphCount() - 4);
    const QImage incremental = chart.grab().toImage();

    // The same picture drawn afresh in one go, and without the cache at all.
    chart.cache()->invalidate();
    chart.replot();
    // Drawing afresh with the cache must match the incremental picture exactly.
    QCOMPARE(differingPixels(chart.grab().toImage(), incremental), 0);
    chart.cache()->setVisible(false);
    chart.replot();
    const int differing = differingPixels(chart.grab().toImage(), incremental);
    // Without the cache, up to 20 pixels may differ, where drawing afresh allowed none.
    QVERIFY2(differing >= 0 && differing <= 20, qPrintable(QString("%1 pixels differ").arg(differing)));
}

// Legend entries are drawn from pictures kept while their look holds: after
// each kind of change the chart looks as with QCustomPlot's own entries, and
// only the entries whose look changed are drawn again.
void TstBeerLambertChart::legendLooksAsQCustomPlotDrawsIt_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("pictures"); // drawn by the change; -1: not counted
    QTest::newRow("a new entry") << "add" << 1;
    QTest::newRow("renamed") << "rename" << 1;
    QTest::newRow("pen of a graph") << "pen" << 1;
    QTest::newRow("the theme: every pen follows") << "theme" << 6;
    QTest::newRow("entry selected, its icon border drawn directly") << "select" << -1;
    QTest::newRow("wider legend: the red test solution") << "add red" << -1;
    QTest::newRow("longer than the plot, an entry cut at its edge") << "overflow" << -1;
}

void TstBeerLambertChart::legendLooksAsQCustomPlotDrawsIt()
{
    QFETCH(QString, change);
    QFETCH(int, pictures);
    ShownChart shown;
    BeerLambertChart &chart = shown.chart;
    for (int k = 0; k < 6; ++k)
        addSpectrum(chart, QStringLiteral("standard %1").arg(k + 1), k);
    chart.autoScaleXY();
    chart.replot();
    const int before = legendPictures(chart);
    // Six entries, each drawn into its picture once.
    QCOMPARE(before, 6);

    if (change == "add") {
        addSpectrum(chart, QStringLiteral("standard 7"), 1);
    } else if (change == "rename") {
        chart.renameDatapoint(QStringLiteral("standard 2"), QStringLiteral("second"));
    } else if (change == "pen") {
        // Only graph 3's entry changes its look, so exactly one picture is drawn again.
        chart.graph(3)->setPen(QPen(Qt::green, 3));
    } else if (change == "theme") {
        // All six pens follow the theme, so all six entries are drawn again.
        chart.setTheme(THEME_LIGHT);
    } else if (change == "select") {
        // Selecting an entry draws its icon border directly, so the picture count is not checked.
        chart.legend->item(2)->setSelectable(true);
        chart.legend->item(2)->setSelected(true);
    } else if (change == "add red") {
        addSpectrum(chart, QStringLiteral("test solution"), 2, Qt::red);
    } else if (change == "overflow") {
        // The plot's height holds about 35 entries; one ends across its edge.
        for (int k = 6; k < 80; ++k)
            addSpectrum(chart, QStringLiteral("standard %1").arg(k + 1), k % 9);
        // Three extra pixels of height move where the entry at the plot's edge is cut.
        chart.resize(800, 603);
    }
    chart.replot();
    const QImage cached = chart.grab().toImage();

    const int drawn = legendPictures(chart) - before;
    if (pictures >= 0)
        QCOMPARE(drawn, pictures);
    if (change == "overflow")
        QVERIFY2(drawn < chart.legend->itemCount() / 2, qPrintable(QString::number(drawn)));
    const QImage plain = withPlainLegend(chart);
    // The cached legend must be pixel-identical to QCustomPlot's own entries.
    QCOMPARE(differingPixels(plain, cached), 0);
}

// The regression chart's graphs are updated where they stand; the order of
// the list (drawing and legend) holds, replaced graphs included.
void TstBeerLambertChart::showDatapointsUpdatesInPlace()
{
    ShownChart shown(1);
    BeerLambertChart &chart = shown.chart;
    const QCPScatterStyle circle(QCPScatterStyle::ssCircle, 6);
    const auto point = [&](const QString &name, double x, double y) {
        return DatapointGraph{name, {x}, {y}, QPen(Qt::black, 2), QCPGraph::lsNone, circle};
    };
    // The first call creates all three graphs; graph 0 is kept to check that later calls update
    // that same object.
    chart.showDatapoints({point("standard 1", 1, 0.1), point("standard 2", 2, 0.2), point("regression", 1, 0.1)});
    QCPGraph *first = chart.graph(0);
    chart.selectDatapoint(QStringLiteral("standard 1"), true);

    QSignalSpy removed(&chart, &BeerLambertChart::datapointRemoved);
    // This call changes standard 1's value and inserts standard 3 before the regression. Standard
    // 1 keeps its object and its selection, while the regression is removed once and put back
    // after the new standard.
    chart.showDatapoints({point("standard 1", 1, 0.15), point("standard 2", 2, 0.2), point("standard 3", 3, 0.3),
                          point("regression", 1, 0.1)});
    QCOMPARE(chart.graph(0), first);
    QVERIFY(first->selected());
    QCOMPARE(first->data()->at(0)->value, 0.15);
    QStringList names;
    for (int i = 0; i < chart.graphCount(); ++i) {
        names << chart.graph(i)->name();
        // Each legend entry sits at the same index as its graph.
        QCOMPARE(chart.legend->itemWithPlottable(chart.graph(i)), chart.legend->item(i));
    }
    QCOMPARE(names, (QStringList{"standard 1", "standard 2", "standard 3", "regression"}));
    QCOMPARE(removed.count(), 1); // the regression line, put back after the new standard

    // A new look reaches the graph in place.
    // (A red that reads on the dark plot as it is.)
    const QColor pink(255, 128, 128);
    DatapointGraph red = point("standard 1", 1, 0.15);
    red.pen = QPen(pink, 2);
    red.lineStyle = QCPGraph::lsLine;
    // The new pen and line style reach the existing graph, and its selection decorator takes the
    // same colour.
    chart.showDatapoints({red, point("standard 2", 2, 0.2)});
    QCOMPARE(chart.graph(0), first);
    QCOMPARE(first->pen().color(), pink);
    QCOMPARE(first->selectionDecorator()->pen().color(), pink);
    QCOMPARE(first->lineStyle(), QCPGraph::lsLine);

    // Graphs left out of the list are removed.
    chart.showDatapoints({point("standard 2", 2, 0.2)});
    QCOMPARE(chart.graphCount(), 1);
    QCOMPARE(chart.graph(0)->name(), QString("standard 2"));
}

// The captures chart fits its axes from ranges measured when values are set:
// the same ranges as QCustomPlot's own fit over every value, after changes too.
void TstBeerLambertChart::autoscaleFitsAsRescaleAxes_data()
{
    QTest::addColumn<QList<QVector<double>>>("ys");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("two spectra") << QList<QVector<double>>{{1, 5, 2}, {0.5, 3, 9}};
    QTest::newRow("constant values centre the range") << QList<QVector<double>>{{4, 4, 4}, {4, 4, 4}};
    QTest::newRow("not-a-number values are skipped") << QList<QVector<double>>{{nan, 2, 3}, {1, nan, nan}};
    QTest::newRow("a single point") << QList<QVector<double>>{{7}};
}

void TstBeerLambertChart::autoscaleFitsAsRescaleAxes()
{
    QFETCH(QList<QVector<double>>, ys);
    ShownChart shown;
    BeerLambertChart &chart = shown.chart;
    for (int k = 0; k < ys.size(); ++k) {
        QVector<double> x;
        for (int i = 0; i < ys.at(k).size(); ++i)
            x << 400 + 10 * i + k;
        chart.addDatapoint(x, ys.at(k), QStringLiteral("s%1").arg(k), QPen(Qt::blue, 2), QCPGraph::lsLine,
                           QCPScatterStyle(QCPScatterStyle::ssNone));
    }
    // A later change of values counts as well.
    QVector<double> moved = ys.first();
    // The first spectrum is doubled afterwards through modifyDatapoint, so the measured ranges
    // must follow the change.
    for (double &v : moved)
        v *= 2;
    QVector<double> x;
    for (int i = 0; i < moved.size(); ++i)
        x << 400 + 10 * i;
    chart.modifyDatapoint(QStringLiteral("s0"), x, moved);

    // From the same start, as a constant range keeps the current size.
    const QCPRange startX(300, 1000);
    const QCPRange startY(-2, 20);
    chart.xAxis->setRange(startX);
    chart.yAxis->setRange(startY);
    chart.autoScaleXY();
    const QCPRange fittedX = chart.xAxis->range();
    const QCPRange fittedY = chart.yAxis->range();
    chart.xAxis->setRange(startX);
    chart.yAxis->setRange(startY);
    // rescaleAxes is QCustomPlot's own fit over every value; the chart's autoscale must give the
    // same ranges.
    chart.rescaleAxes();
    QCOMPARE(fittedX, chart.xAxis->range());
    QCOMPARE(fittedY, chart.yAxis->range());
}

// A QApplication is created, since the widgets are shown and grabbed.
QTEST_MAIN(TstBeerLambertChart)
#include "tst_beerlambertchart.moc"
