#include "RequiredInput.h"
#include "TestWaits.h"
#include "ModTimelapse.h"
#include "TimelapseChart.h"
#include "SettingsNames.h"

#include <Q3DCamera>
#include <Q3DScene>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QValue3DAxis>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

using namespace QtDataVisualization;

// The 3D view itself; needs OpenGL, so it runs on a virtual X display.
class TstTimelapseView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void surfaceShowsCaptures();
    void graphReadyBeforeTheFirstCapture();
    void oneFramePerShow();
    void wheelAndSelectionModes();
    void aBurstOfCapturesRepaintsTheViewOnce();
    void viewFillsItsArea();
    void valueAxisReadsApartInItsUnit();
};

namespace
{

// A peak that drifts with the capture's number, on points wavelengths.
QVector<double> wavelengths(int points)
{
    QVector<double> x;
    for (int i = 0; i < points; ++i)
        x << 350.0 + 650.0 * i / (points - 1);
    return x;
}

QVector<double> peakAt(const QVector<double> &x, int capture)
{
    QVector<double> y;
    for (double nm : x)
        y << 1000.0 + 800.0 * std::exp(-std::pow((nm - 500.0 - capture % 50) / 40.0, 2));
    return y;
}

TimelapseCapture *captureOf(const QVector<double> &x, const QVector<double> &y)
{
    auto *capture = new TimelapseCapture;
    capture->x = x;
    capture->y = y;
    return capture;
}

// What the paints of a window's widgets covered, in the window's coordinates.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *top) : QObject(top), top(top)
    {
        top->installEventFilter(this);
        for (QWidget *widget : top->findChildren<QWidget *>())
            widget->installEventFilter(this);
    }
    QRegion region;
    QStringList widgets;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(object);
            region += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(top, QPoint(0, 0)));
            widgets << QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
        return false;
    }

private:
    QWidget *top;
};

// The times a window was asked to lay its widgets out again.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget *window) : QObject(window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

// Whether the view's data holds the capture of this index as its last row.
bool lastRowIs(TimelapseChart *chart, int index)
{
    const QSurfaceDataArray *rows = chart->series()->dataProxy()->array();
    return !rows->isEmpty() && !rows->last()->isEmpty() && rows->last()->last().z() == float(index);
}

} // namespace

void TstTimelapseView::initTestCase()
{
    TimelapseChart probe;
    QVERIFY(!probe.graph());
    probe.resize(400, 300);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    // The graph's container or the note.
    QTRY_VERIFY_WITH_TIMEOUT(probe.findChild<QWidget *>(), TestWaits::conditionMs);
    VN_REQUIRE_INPUT(probe.graph(), "No OpenGL on this display: the 3D view is not built");
}

void TstTimelapseView::surfaceShowsCaptures()
{
    ModTimelapse module;
    module.resize(1400, 800);
    module.show();
    QVERIFY(QTest::qWaitForWindowExposed(&module));
    // The chart (and so its 3D view) shows from the first capture on.
    // A peak that drifts and grows over six captures.
    for (int c = 0; c < 6; ++c) {
        QVector<double> x;
        QVector<double> y;
        for (int i = 0; i < 200; ++i) {
            x << 350.0 + 2.5 * i;
            y << 100.0 + (300.0 + 80.0 * c) * std::exp(-std::pow((x.last() - 500.0 - 25.0 * c) / 30.0, 2));
        }
        module.onNewCapture(x, y);
    }
    QTRY_VERIFY_WITH_TIMEOUT(module.chart()->graph(), TestWaits::conditionMs);
    QTest::qWait(300);

    CSurface *graph = module.chart()->graph();
    const QImage image = graph->renderToImage(0, QSize(400, 300));
    QVERIFY(!image.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 50, qPrintable(QString("only %1 colours drawn").arg(colours.size())));

    const QString shot = qEnvironmentVariable("VN_TIMELAPSE_SCREENSHOT");
    if (!shot.isEmpty())
        QVERIFY(module.screen()->grabWindow(0, module.x(), module.y(), module.width(), module.height()).save(shot));
}

// The graph is built and its costly first frame drawn while the shown tab
// waits for its first capture, in a form the renderer draws at little cost:
// a software renderer without multisampling and shadows. The renderer is
// asked here through a context of the test's own.
void TstTimelapseView::graphReadyBeforeTheFirstCapture()
{
    ModTimelapse module;
    module.resize(1400, 800);
    module.show();
    QVERIFY(QTest::qWaitForWindowExposed(&module));
    QTRY_VERIFY_WITH_TIMEOUT(module.chart()->graph(), TestWaits::conditionMs);
    QVERIFY(module.chart()->captures().isEmpty());
    CSurface *graph = module.chart()->graph();
    QVERIFY(!graph->isExposed());

    QOpenGLContext context;
    QVERIFY(context.create());
    QOffscreenSurface surface;
    surface.create();
    QVERIFY(context.makeCurrent(&surface));
    const QString renderer =
        QString::fromLatin1(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    const bool software = renderer.contains(QLatin1String("llvmpipe")) || renderer.contains(QLatin1String("softpipe"));
    QCOMPARE(graph->format().samples() > 1, !software);
    QCOMPARE(graph->shadowQuality() != QAbstract3DGraph::ShadowQualityNone, !software);
}

// Its window shown again, the graph draws one frame for all the exposes it
// gets; a change shown with it is drawn by that frame too.
void TstTimelapseView::oneFramePerShow()
{
    ModTimelapse module;
    module.resize(1400, 800);
    module.show();
    QVERIFY(QTest::qWaitForWindowExposed(&module));
    module.onNewCapture({400, 500, 600}, {1, 3, 2});
    QTRY_VERIFY_WITH_TIMEOUT(module.chart()->graph() && module.chart()->graph()->framesDrawn() > 0,
                             TestWaits::conditionMs);
    CSurface *graph = module.chart()->graph();
    QTest::qWait(300);
    const int drawn = graph->framesDrawn();

    module.chart()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!graph->isExposed(), TestWaits::conditionMs);
    module.chart()->show();
    QTRY_COMPARE_WITH_TIMEOUT(graph->framesDrawn(), drawn + 1, TestWaits::conditionMs);
    QTest::qWait(300);
    QCOMPARE(graph->framesDrawn(), drawn + 1);

    module.chart()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!graph->isExposed(), TestWaits::conditionMs);
    module.chart()->setYMode(TIMELAPSE_ABSORBANCE);
    module.chart()->show();
    QTRY_COMPARE_WITH_TIMEOUT(graph->framesDrawn(), drawn + 2, TestWaits::conditionMs);
    QTest::qWait(300);
    QCOMPARE(graph->framesDrawn(), drawn + 2);
}

void TstTimelapseView::wheelAndSelectionModes()
{
    TimelapseChart chart;
    // Chosen before the graph exists, applied when it is built.
    chart.enableSingleMode(true);
    chart.resize(400, 300);
    chart.show();
    QTRY_VERIFY_WITH_TIMEOUT(chart.graph(), TestWaits::conditionMs);
    CSurface *graph = chart.graph();
    QCOMPARE(int(graph->selectionMode()), 11);
    const float builtZoom = graph->scene()->activeCamera()->zoomLevel();
    // Without the graph's own handler only the extra zoom remains.
    graph->setActiveInputHandler(nullptr);
    graph->scene()->activeCamera()->setZoomLevel(100);
    QWheelEvent notch(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(graph, &notch);
    QCOMPARE(graph->scene()->activeCamera()->zoomLevel(), 112.0f);

    chart.enableSingleMode(true);
    QCOMPARE(int(graph->selectionMode()), 11);
    chart.enable3DMode(false);
    QCOMPARE(int(graph->selectionMode()), 11);
    chart.enableTimelineMode(true);
    QCOMPARE(int(graph->selectionMode()), 13);
    chart.resetCamera();
    QCOMPARE(graph->scene()->activeCamera()->zoomLevel(), builtZoom);
}

// Captures only change the view and the few widgets that show the series'
// extent: the rest of the tab around the view is not repainted for them.
// The view draws a burst of captures in one frame, which shows the last.
void TstTimelapseView::aBurstOfCapturesRepaintsTheViewOnce()
{
    ModTimelapse module;
    module.resize(1400, 800);
    module.show();
    QVERIFY(QTest::qWaitForWindowExposed(&module));
    // More points than the view draws: its note under it says so, and its
    // counts change with the series.
    const QVector<double> x = wavelengths(1024);
    for (int c = 0; c < 3; ++c)
        module.onNewCapture(x, peakAt(x, c));
    TimelapseChart *chart = module.chart();
    QTRY_VERIFY_WITH_TIMEOUT(chart->graph() && chart->graph()->framesDrawn() > 0, TestWaits::conditionMs);
    QTRY_VERIFY_WITH_TIMEOUT(lastRowIs(chart, 2), TestWaits::conditionMs);
    // Until the frames of the first captures are all drawn.
    for (int before = -1, settled = 0; before != chart->graph()->framesDrawn() && settled < 20; ++settled) {
        before = chart->graph()->framesDrawn();
        QTest::qWait(500);
    }

    PaintedArea painted(&module);
    LayoutRequests layouts(&module);
    CSurface *graph = chart->graph();
    const int drawn = graph->framesDrawn();
    constexpr int burst = 40;
    for (int c = 3; c < 3 + burst; ++c)
        module.onNewCapture(x, peakAt(x, c));
    QTRY_VERIFY_WITH_TIMEOUT(lastRowIs(chart, 2 + burst), TestWaits::conditionMs);
    QTRY_COMPARE_WITH_TIMEOUT(graph->framesDrawn(), drawn + 1, TestWaits::conditionMs);
    QTest::qWait(500);
    QCOMPARE(graph->framesDrawn(), drawn + 1);

    // What shows the series' extent: the capture picker and the note. A
    // widget repainted shows through its parents, which paint its area too.
    const QSpinBox *capturePicker = module.findChild<QSpinBox *>(QStringLiteral("SBTIME"));
    const QLabel *note = module.findChild<QLabel *>(QStringLiteral("THINNEDNOTE"));
    QVERIFY(note && note->isVisible());
    QRegion mayChange;
    for (const QWidget *widget : {static_cast<const QWidget *>(capturePicker), static_cast<const QWidget *>(note)})
        mayChange += QRect(widget->mapTo(&module, QPoint(0, 0)), widget->size());
    const QRegion others = painted.region.subtracted(mayChange);
    QVERIFY2(others.isEmpty(), qPrintable(QStringLiteral("repainted besides: %1 px in %2")
                                              .arg(others.boundingRect().width() * others.boundingRect().height())
                                              .arg(painted.widgets.join(QStringLiteral(", ")))));
    QVERIFY(!painted.region.isEmpty());
    // The window laid out again would repaint everything in it.
    QCOMPARE(layouts.count, 0);
}

// The view takes the chart's height but for the note under it.
void TstTimelapseView::viewFillsItsArea()
{
    TimelapseChart chart;
    chart.resize(800, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QVector<double> x = wavelengths(1024);
    chart.addCapture(captureOf(x, peakAt(x, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(chart.graph(), TestWaits::conditionMs);
    const QLabel *note = chart.findChild<QLabel *>(QStringLiteral("THINNEDNOTE"));
    QVERIFY(note);
    QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), TestWaits::conditionMs);
    QWidget *container = nullptr;
    for (QWidget *child : chart.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != note)
            container = child;
    QVERIFY(container);
    const int spacing = static_cast<QGridLayout *>(chart.layout())->verticalSpacing();
    QTRY_COMPARE_WITH_TIMEOUT(note->height(), note->heightForWidth(note->width()), TestWaits::conditionMs);
    QTRY_COMPARE_WITH_TIMEOUT(container->geometry(),
                              QRect(0, 0, chart.width(), chart.height() - note->height() - spacing),
                              TestWaits::conditionMs);
}

// In absorbance, a series from 0.28 to 0.33 reads on distinct ticks, under
// the unit's name.
void TstTimelapseView::valueAxisReadsApartInItsUnit()
{
    TimelapseChart chart;
    chart.resize(800, 600);
    chart.show();
    QTRY_VERIFY_WITH_TIMEOUT(chart.graph(), TestWaits::conditionMs);
    const QVector<double> x{400, 500, 600, 700, 800};
    TimelapseCapture reference;
    reference.x = x;
    reference.y = {10, 10, 10, 10, 10};
    chart.setReference(reference);
    chart.setYMode(TIMELAPSE_ABSORBANCE);
    for (const QVector<double> &absorbance : {QVector<double>{1, 0.28, 0.30, 0.31, 1}, {1, 0.29, 0.33, 0.32, 1}}) {
        QVector<double> y;
        for (double a : absorbance)
            y << 10.0 / std::pow(10.0, a);
        chart.addCapture(captureOf(x, y));
    }
    QValue3DAxis *axis = chart.graph()->axisY();
    QCOMPARE(axis->title(), QString("Absorbance"));
    QCOMPARE(axis->labels(), (QStringList{"0.28", "0.29", "0.30", "0.31", "0.32", "0.33"}));

    chart.setYMode(TIMELAPSE_TRANSMITTANCE);
    QCOMPARE(axis->title(), QString("%T"));
    const QStringList percent = axis->labels();
    QCOMPARE(QSet<QString>(percent.cbegin(), percent.cend()).size(), percent.size());
}

QTEST_MAIN(TstTimelapseView)
#include "tst_timelapseview.moc"
