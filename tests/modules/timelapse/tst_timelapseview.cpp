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
#include <QScreen>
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
};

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
    QCOMPARE(graph->scene()->activeCamera()->zoomLevel(), 100.0f);
}

QTEST_MAIN(TstTimelapseView)
#include "tst_timelapseview.moc"
