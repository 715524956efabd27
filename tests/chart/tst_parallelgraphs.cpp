// Graphs drawn on worker threads look as QCustomPlot draws them itself: the
// same plot, once with plain graphs and once with PrerenderedGraphs and the
// renderer, differs at most by the rounding of antialiased edges blended in
// two steps, keeps every graph's stacking against what lies between them,
// and exports exactly as before.

#include "ParallelGraphs.h"

#include <QtTest>

#include <limits>

#include "TestWaits.h"

#include <cmath>
#include <functional>
#include <random>

namespace
{

// A plot whose replots share large graphs out, as the spectrum chart does.
class SharingPlot : public QCustomPlot
{
public:
    GraphRunRenderer renderer;
    int piecesDrawn = 0;
    SharingPlot()
    {
        connect(this, &QCustomPlot::afterReplot, this, [this] { renderer.release(); });
    }

protected:
    void updateLayout() override
    {
        QCustomPlot::updateLayout();
        if (mReplotting) {
            renderer.prerender(*this);
            piecesDrawn = renderer.piecesDrawn();
        }
    }
};

enum class Between { Nothing, OpaqueRectangle, HiddenGraph };

void fill(QCustomPlot &plot, int graphs, int points, Between between)
{
    plot.resize(900, 600);
    plot.setPlottingHint(QCP::phFastPolylines, true);
    plot.xAxis->setRange(0, points);
    plot.yAxis->setRange(0, 4000);
    std::mt19937 random{3};
    std::uniform_real_distribution<double> noise(-60, 60);
    for (int g = 0; g < graphs; ++g) {
        // Graphs of the same kind on both sides: the plain plot's draw themselves.
        QCPGraph *graph = new PrerenderedGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(QColor::fromHsv(g * 40 % 360, 200, 220), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QVector<double> x(points), y(points);
        for (int i = 0; i < points; ++i) {
            x[i] = i;
            y[i] = 2000 + 1500 * std::sin(i * 0.001 + g) + noise(random);
        }
        graph->setData(x, y, true);
        if (g == graphs / 2 && between == Between::OpaqueRectangle) {
            auto *rectangle = new QCPItemRect(&plot);
            rectangle->topLeft->setCoords(points * 0.3, 3500);
            rectangle->bottomRight->setCoords(points * 0.6, 500);
            rectangle->setBrush(QColor(30, 60, 90));
        }
        if (g == graphs / 2 && between == Between::HiddenGraph) {
            QCPGraph *hidden = new PrerenderedGraph(plot.xAxis, plot.yAxis);
            hidden->setData(x, y, true);
            hidden->setVisible(false);
        }
    }
    plot.replot();
}

// The largest difference of any channel, and how many pixels differ.
QPair<int, int> difference(const QImage &a, const QImage &b)
{
    int largest = 0;
    int pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            largest = std::max(largest, d);
            pixels += d > 0;
        }
    }
    return {largest, pixels};
}

QImage shown(QCustomPlot &plot)
{
    return plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

using PlotChange = std::function<void(QCustomPlot &)>;

} // namespace

Q_DECLARE_METATYPE(Between)
Q_DECLARE_METATYPE(PlotChange)

class TstParallelGraphs : public QObject
{
    Q_OBJECT

private slots:
    void looksAsDrawnInOrder_data()
    {
        QTest::addColumn<int>("graphs");
        QTest::addColumn<int>("points");
        QTest::addColumn<Between>("between");
        QTest::addColumn<bool>("shared");
        QTest::newRow("ten noisy overlays") << 10 << 8191 << Between::Nothing << true;
        QTest::newRow("an opaque item amid them") << 6 << 8191 << Between::OpaqueRectangle << true;
        QTest::newRow("a hidden graph amid them") << 6 << 8191 << Between::HiddenGraph << true;
        QTest::newRow("few points: left to QCustomPlot") << 3 << 2000 << Between::Nothing << false;
    }
    void looksAsDrawnInOrder()
    {
        QFETCH(int, graphs);
        QFETCH(int, points);
        QFETCH(Between, between);
        QFETCH(bool, shared);
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: nothing is shared out");
        QCustomPlot plain;
        fill(plain, graphs, points, between);
        SharingPlot sharing;
        fill(sharing, graphs, points, between);
        QCOMPARE(sharing.piecesDrawn > 0, shared);

        const QPair<int, int> d = difference(shown(plain), shown(sharing));
        if (!shared) {
            QCOMPARE(d.second, 0);
            return;
        }
        // Edges blended onto a transparent image and then onto the plot
        // round differently from edges blended onto the plot at once.
        QVERIFY2(d.first <= 3, qPrintable(QStringLiteral("largest difference %1").arg(d.first)));
        QVERIFY2(d.second < 900 * 600 / 100, qPrintable(QStringLiteral("%1 pixels differ").arg(d.second)));
    }

    // A graph of far more points than pixel columns is drawn reduced to
    // them: it looks as the whole line does, every peak and gap kept.
    void reducedLooksAsTheWholeLine_data()
    {
        QTest::addColumn<bool>("gapsBeforePeaks");
        QTest::newRow("a noisy line") << false;
        // A gap that spans the start of a pixel column, a peak a few points
        // further in the same column.
        QTest::newRow("peaks right after gaps") << true;
    }
    void reducedLooksAsTheWholeLine()
    {
        QFETCH(bool, gapsBeforePeaks);
        constexpr int points = 200000;
        QVector<double> x(points), y(points);
        std::mt19937 random{5};
        std::uniform_real_distribution<double> noise(-60, 60);
        for (int i = 0; i < points; ++i) {
            x[i] = i;
            y[i] = 2000 + 1500 * std::sin(i * 0.0001) + noise(random);
        }
        QCustomPlot whole;
        QCustomPlot reduced;
        for (QCustomPlot *plot : {&whole, &reduced}) {
            plot->resize(900, 600);
            plot->setPlottingHint(QCP::phFastPolylines, true);
            plot->xAxis->setRange(0, points);
            plot->yAxis->setRange(0, 4000);
            plot->setViewport(plot->rect()); // a hidden widget hears of its size when shown
            plot->replot();                    // laid out: its pixels are known
        }
        if (gapsBeforePeaks) {
            for (int column = 100; column < 700; column += 100) {
                const int start = int(whole.xAxis->pixelToCoord(whole.xAxis->coordToPixel(0) + column));
                for (int i = start - 20; i <= start + 20; ++i)
                    y[i] = std::numeric_limits<double>::quiet_NaN();
                y[start + 40] = 3900;
            }
        }
        QCPGraph *plain = whole.addGraph();
        plain->setAdaptiveSampling(false);
        auto *graph = new PrerenderedGraph(reduced.xAxis, reduced.yAxis);
        for (QCPGraph *g : {plain, static_cast<QCPGraph *>(graph)}) {
            g->setPen(QPen(Qt::blue, 2));
            g->setData(x, y, true);
        }
        whole.replot();
        reduced.replot();
        // In each pixel column, where the line is drawn, from its top to
        // its bottom (half covered or more), or nothing: peaks and gaps.
        const auto extents = [](const QImage &image) {
            QVector<QPair<int, int>> drawn(image.width(), {-1, -1});
            for (int row = 0; row < image.height(); ++row) {
                for (int column = 0; column < image.width(); ++column) {
                    const QRgb p = image.pixel(column, row);
                    if (qBlue(p) > 128 && qRed(p) < 128) {
                        QPair<int, int> &extent = drawn[column];
                        if (extent.first < 0)
                            extent.first = row;
                        extent.second = row;
                    }
                }
            }
            return drawn;
        };
        const QVector<QPair<int, int>> a = extents(shown(whole));
        const QVector<QPair<int, int>> b = extents(shown(reduced));
        // Within twice the pen's width: the whole line's many sharp turns
        // overdraw their tips.
        constexpr int near = 4;
        QStringList unlike;
        for (int column = 0; column < a.size(); ++column) {
            const bool same = (a[column].first < 0) == (b[column].first < 0) &&
                              std::abs(a[column].first - b[column].first) <= near &&
                              std::abs(a[column].second - b[column].second) <= near;
            if (!same)
                unlike << QStringLiteral("%1: %2-%3 against %4-%5")
                              .arg(column)
                              .arg(a[column].first)
                              .arg(a[column].second)
                              .arg(b[column].first)
                              .arg(b[column].second);
        }
        QVERIFY2(unlike.isEmpty(), qPrintable(unlike.mid(0, 8).join(QStringLiteral("; "))));
    }

    // Exports lay the plot out outside a replot: graphs draw themselves, at
    // the export's size, with nothing left over from the last replot.
    void exportsDrawTheGraphsThemselves()
    {
        QCustomPlot plain;
        fill(plain, 6, 8191, Between::Nothing);
        SharingPlot sharing;
        fill(sharing, 6, 8191, Between::Nothing);
        const QImage a = plain.toPixmap(700, 500).toImage();
        const QImage b = sharing.toPixmap(700, 500).toImage();
        QCOMPARE(difference(a, b).second, 0);
    }

    // Each image is as large as the view: they go once a replot shares no
    // work, and come back when it does again.
    void imagesGoWhenSharingStops()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("one core: nothing is shared");
        SharingPlot plot;
        fill(plot, 6, 8191, Between::Nothing);
        QVERIFY(plot.renderer.imagesHeld() > 1);
        for (int g = 1; g < plot.graphCount(); ++g)
            plot.graph(g)->setVisible(false);
        plot.replot();
        QCOMPARE(plot.renderer.imagesHeld(), 0);
        for (int g = 1; g < plot.graphCount(); ++g)
            plot.graph(g)->setVisible(true);
        plot.replot();
        QVERIFY(plot.renderer.imagesHeld() > 1);
    }

    void strokedAheadIsWhatAReplotDraws_data()
    {
        QTest::addColumn<PlotChange>("meanwhile");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing changes") << PlotChange([](QCustomPlot &) {}) << true;
        // Of the same size, the cut stays.
        QTest::newRow("a graph's values and pen change") << PlotChange([](QCustomPlot &plot) {
            for (QCPGraphData &point : *plot.graph(2)->data())
                point.value = 4000 - point.value;
            plot.graph(2)->setPen(QPen(Qt::red, 5));
        }) << true;
        QTest::newRow("a graph gets fewer points")
            << PlotChange([](QCustomPlot &plot) {
                   plot.graph(2)->setData(QVector<double>{0, 8190}, QVector<double>{100, 3900});
               })
            << false;
        QTest::newRow("a graph is removed") << PlotChange([](QCustomPlot &plot) { plot.removeGraph(3); }) << false;
        QTest::newRow("the axes move") << PlotChange([](QCustomPlot &plot) { plot.yAxis->setRange(-500, 3000); })
                                       << false;
        QTest::newRow("the plot is resized") << PlotChange([](QCustomPlot &plot) { plot.resize(700, 500); }) << false;
    }
    // The workers stroke copies of the graphs, so the GUI thread may change
    // or delete them meanwhile. The next replot takes the strokes only for
    // the view and the cut they were made for, and then shows what a replot
    // drawing them itself shows; any change to the graphs themselves is for
    // the caller to see (the chart compares them).
    void strokedAheadIsWhatAReplotDraws()
    {
        QFETCH(PlotChange, meanwhile);
        QFETCH(bool, taken);
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: nothing is shared out");
        SharingPlot plot;
        fill(plot, 6, 8191, Between::Nothing);
        plot.show();
        plot.yAxis->setRange(200, 3800);
        plot.replot(); // the layout of the new range
        const QImage expected = shown(plot);
        bool ready = false;
        QVERIFY(plot.renderer.strokeAhead(plot, plot.layer(QStringLiteral("main")), &plot, [&ready] { ready = true; }));
        QVERIFY(plot.renderer.strokingAhead());
        QVERIFY(!plot.renderer.strokeAhead(plot, plot.layer(QStringLiteral("main")), &plot, [] {}));
        meanwhile(plot);
        QTRY_VERIFY_WITH_TIMEOUT(ready, TestWaits::conditionMs);

        plot.renderer.adoptStrokedAhead();
        plot.replot();
        QCOMPARE(plot.renderer.adoptedStrokedAhead(), taken);
        const QImage adopted = shown(plot);
        if (taken && QTest::currentDataTag() == QLatin1String("nothing changes"))
            QCOMPARE(adopted, expected);
        plot.replot(); // the pieces are taken once
        QVERIFY(!plot.renderer.adoptedStrokedAhead());
        if (!taken)
            QCOMPARE(adopted, shown(plot));
    }
};


QTEST_MAIN(TstParallelGraphs)
#include "tst_parallelgraphs.moc"
