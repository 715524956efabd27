#include "ChartMarkers.h"
#include "ChartTestSupport.h"
#include "DisplayPipeline.h"
#include "FreedOffThread.h"
#include "OrlaChart.h"
#include "PaintCounter.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>

namespace
{

// An item that counts the times its layer draws it.
class DrawCounter : public QCPItemText
{
public:
    using QCPItemText::QCPItemText;
    int draws = 0;

protected:
    void draw(QCPPainter *painter) override
    {
        ++draws;
        QCPItemText::draw(painter);
    }
};

// A spectrum with a sensor's noise at every point.
Doubles noisySpectrum(int n, int seed)
{
    std::mt19937 random{quint32(seed)};
    std::normal_distribution<double> noise(0, 300);
    Doubles y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 2000 + 1500 * std::sin(i * 0.001 + seed) + noise(random);
    return y;
}

// Three noisy overlays, enough points that a replot shares them out to
// worker threads, and a noisy live capture above them; axes fitted.
constexpr int sharedPoints = 8191;
void fillWithNoisyOverlays(OrlaChart &chart)
{
    const Doubles x = ramp(sharedPoints, 340, 700.0 / sharedPoints);
    for (int g = 0; g < 3; ++g)
        chart.addSpectrum(QStringLiteral("Overlay %1").arg(g), x, noisySpectrum(sharedPoints, g), false);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, noisySpectrum(sharedPoints, 10), false);
    chart.autoScaleXY();
}

// Shown and paced among the noisy overlays. Returns the live capture's x.
Doubles showPacedAmongNoisyOverlays(OrlaChart &chart)
{
    chart.resize(600, 400);
    chart.show();
    fillWithNoisyOverlays(chart);
    chart.setLiveFramesPaced(true);
    QCoreApplication::processEvents();
    return chart.spectrumObjects.liveCapture()->sourceX;
}

using ChartChange = std::function<void(OrlaChart &)>;

// The plot's frame in a drawing of the light look, from its black axis
// lines: the left one runs from the frame's top to its bottom, the bottom one
// from its left to its right.
QRect plotFrame(const QImage &image)
{
    const auto black = [&image](int column, int row) { return image.pixelColor(column, row).lightness() < 40; };
    // Of lines of length pixels each, the one with most black pixels.
    const auto blackest = [](int lines, int length, const std::function<bool(int line, int at)> &isBlack) {
        int found = 0;
        int most = 0;
        for (int line = 0; line < lines; ++line) {
            int count = 0;
            for (int at = 0; at < length; ++at)
                count += isBlack(line, at);
            if (count > most) {
                most = count;
                found = line;
            }
        }
        return found;
    };
    const int left = blackest(image.width(), image.height(), black);
    const int bottom =
        blackest(image.height(), image.width(), [&black](int row, int column) { return black(column, row); });
    int top = bottom;
    while (top > 0 && black(left, top - 1))
        --top;
    int right = left;
    while (right + 1 < image.width() && black(right + 1, bottom))
        ++right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A drawing replayed at its own size on white, as on a screen.
QImage rendered(const QPicture &drawing)
{
    QImage image(drawing.boundingRect().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(-drawing.boundingRect().topLeft(), drawing);
    return image;
}

// Shown and paced: an overlay holding the fitted range [50, 900] and a live
// capture below it. Returns their x.
Doubles showPacedBelowOverlay(OrlaChart &chart)
{
    chart.resize(400, 300);
    chart.show();
    const Doubles x{400, 500, 600, 700};
    chart.addSpectrum(QStringLiteral("Overlay"), x, {100, 900, 50, 200});
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {100, 200, 100, 100}, true);
    chart.setLiveFramesPaced(true);
    QCoreApplication::processEvents(); // the replot that showing queued
    return x;
}

// An item that, whenever its layer draws it, looks from the event loop's
// next turn whether the chart was painted meanwhile.
class PaintWatch : public QCPItemText
{
public:
    PaintWatch(QCustomPlot *plot, const PaintCounter &counter) : QCPItemText(plot), counter(counter) {}
    int draws = 0;
    int paintedBeforeTheLoopResumed = 0;

protected:
    void draw(QCPPainter *painter) override
    {
        ++draws;
        const int paints = counter.paints;
        QMetaObject::invokeMethod(
            parentPlot(), [this, paints] { paintedBeforeTheLoopResumed += counter.paints > paints; },
            Qt::QueuedConnection);
        QCPItemText::draw(painter);
    }

private:
    const PaintCounter &counter;
};

} // namespace

Q_DECLARE_METATYPE(ChartChange)

namespace
{

// Rows of changes to overlay made with or without a replot, as a user or
// the program makes them.
void addOverlayChangeRows(const QString &overlay)
{
    QTest::newRow("none") << ChartChange([](OrlaChart &) {});
    QTest::newRow("hidden") << ChartChange([overlay](OrlaChart &chart) { chart.setSpectrumVisible(overlay, false); });
    QTest::newRow("normalised, not replotted") << ChartChange([overlay](OrlaChart &chart) {
        chart.spectrumObjects.findByName(overlay)->normalizationEnabled = true;
        chart.refresh(false);
    });
    // The second array may take the place the first had.
    QTest::newRow("points replaced twice, not replotted") << ChartChange([overlay](OrlaChart &chart) {
        const Doubles x = chart.spectrumObjects.findByName(overlay)->sourceX;
        chart.addSpectrum(overlay, x, noisySpectrum(sharedPoints, 20), false);
        chart.addSpectrum(overlay, x, noisySpectrum(sharedPoints, 21), false);
    });
    QTest::newRow("x unit") << ChartChange([](OrlaChart &chart) { chart.setXmode(2, true); });
    QTest::newRow("removed") << ChartChange([overlay](OrlaChart &chart) { chart.removeGraph(overlay); });
}

} // namespace

class TstOrlaChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newChart();
    void removedSpectrumFreedOnAWorker_data();
    void removedSpectrumFreedOnAWorker();
    void addSpectrumUpdatesByName();
    void singlePointGraphsAreNotCounted();
    void reservedNames_data();
    void reservedNames();
    void overloadMarkerReplotsOnChange();
    void liveAutoscaleReplotsAllOnlyWhenTheAxesMove();
    void pacedLiveFrameShowsTheLatestCapture_data();
    void pacedLiveFrameShowsTheLatestCapture();
    void fullReplotVoidsThePacedFrame();
    void hiddenChartDrawsCapturesOnceShown_data();
    void hiddenChartDrawsCapturesOnceShown();
    void pacedLiveFramePaintsBeforeItEnds_data();
    void pacedLiveFramePaintsBeforeItEnds();
    void overlayChangesShowInTheNextLiveFrame_data();
    void overlayChangesShowInTheNextLiveFrame();
    void liveFramesLeaveUnchangedOverlaysAlone();
    void movingAxesFramesShowTheLatestCapture();
    void liveNoiseLeavesTheAxesAndOverlaysAlone_data();
    void liveNoiseLeavesTheAxesAndOverlaysAlone();
    void liveFitFollowsEveryChangeToTheOtherGraphs_data();
    void liveFitFollowsEveryChangeToTheOtherGraphs();
    void reportDrawingIsLightAndLeavesTheScreen_data();
    void reportDrawingIsLightAndLeavesTheScreen();
    void reportLeavesRoomAroundTheData_data();
    void reportLeavesRoomAroundTheData();
    void clearingLargeGraphs();
    void exportAsksForTheFileBeforeDrawing();
    void exportKeepsItsFileDialog();
    void exposureLevelDrag();
    void keys_data();
    void keys();
    void removeByNameTakesSpectraOnly();
    void newGraphPensFollowTheTheme();
    void themeConvertsDefaultColoursOnly();
    void darkBackgrounds();
    void cursorTracksTheLastGraphInReach();
    void liveCaptureIsFoundByRole_data();
    void liveCaptureIsFoundByRole();
    void cursorFollowsTheXUnit_data();
    void cursorFollowsTheXUnit();
    void cursorTagLeavesWithTheCursor();
    void cursorLabelFlips_data();
    void cursorLabelFlips();
    void rescaleFlatSpectrum();
    void xAxisDialogNearTheBottomEdge_data();
    void xAxisDialogNearTheBottomEdge();
    void xAxisDialogInRamanMode();
    void contextMenuEntries_data();
    void contextMenuEntries();
};

void TstOrlaChart::newChart()
{
    OrlaChart chart;
    QCOMPARE(chart.getAutoExposureCursorPosition(), 819.2f);
    QCOMPARE(chart.visibleGraphCount(), 0);
    QCOMPARE(chart.xAxis->range(), QCPRange(300, 900));
    QCOMPARE(chart.yAxis->range(), QCPRange(0, 1024));
    QCOMPARE(chart.spectrumObjects.count(), 1);
    const Spectrum::SpectrumBaseObject *reference = chart.spectrumObjects.objects.first();
    QCOMPARE(reference->name, QStringLiteral("GlobalReference"));
    QCOMPARE(reference->graph->name(), QStringLiteral("GlobalReference"));
    QVERIFY(reference->graph->visible());
    QCOMPARE(reference->graph->dataCount(), 0);
    QVERIFY(!chart.hasGlobalReference());
    QCOMPARE(chart.getGlobalReferenceGraph(), reference->graph);
}

void TstOrlaChart::addSpectrumUpdatesByName()
{
    OrlaChart chart;
    Spectrum::SpReferenceObject homonym;
    homonym.name = "Capture";
    homonym.sourceX = homonym.processedX = homonym.displayX = {1, 2};
    homonym.sourceY = homonym.processedY = homonym.displayY = {1, 2};
    chart.importSpectrumObject(&homonym, 1, true);

    chart.addCapture("Capture", {400, 401}, {1, 2}, false);
    chart.addCapture("Capture", {500, 501, 502}, {3, 4, 5}, true);

    QCOMPARE(chart.spectrumObjects.spectra.size(), 1);
    const Spectrum::SpectrumBaseObject *capture = chart.spectrumObjects.spectra.first();
    QCOMPARE(capture->name, QStringLiteral("Capture"));
    for (const Doubles &x : {capture->sourceX, capture->processedX, capture->displayX})
        QCOMPARE(x, (Doubles{500, 501, 502}));
    for (const Doubles &y : {capture->sourceY, capture->processedY, capture->displayY})
        QCOMPARE(y, (Doubles{3, 4, 5}));
    QCOMPARE(capture->graph->dataCount(), 3);
}

void TstOrlaChart::singlePointGraphsAreNotCounted()
{
    OrlaChart chart;
    chart.addSpectrum("lonely", {450}, {7}, true);
    chart.xAxis->setRange(1, 2);
    chart.yAxis->setRange(3, 4);
    QCOMPARE(chart.visibleGraphCount(), 0);
    chart.autoScaleXY();
    QCOMPARE(chart.xAxis->range(), QCPRange(300, 900));
    QCOMPARE(chart.yAxis->range(), QCPRange(0, 1024));
}

void TstOrlaChart::reservedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("captureAllowed");
    QTest::addColumn<bool>("referenceAllowed");

    QTest::newRow("prefix and upper case") << "myCAPTURE2" << false << true;
    QTest::newRow("shorter stem") << "capt" << true << true;
    QTest::newRow("reference with a suffix") << "GlobalReference_old" << true << false;
    QTest::newRow("plain") << "Sample 1" << true << true;
}

void TstOrlaChart::reservedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, captureAllowed);
    QFETCH(bool, referenceAllowed);

    QCOMPARE(OrlaChart::captureNameAllowed(name), captureAllowed);
    QCOMPARE(OrlaChart::referenceNameAllowed(name), referenceAllowed);
}

void TstOrlaChart::overloadMarkerReplotsOnChange()
{
    OrlaChart chart;
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    chart.setOverloadVisible(true);
    chart.setOverloadVisible(true);
    QCOMPARE(replots.count(), 1);
    chart.setOverloadVisible(false);
    QCOMPARE(replots.count(), 2);
}

void TstOrlaChart::liveCaptureIsFoundByRole_data()
{
    QTest::addColumn<QString>("first");   // "capture:NAME", "live:NAME" or "spectrum:NAME"
    QTest::addColumn<QString>("second");  // the same
    QTest::addColumn<QStringList>("shown"); // the spectra afterwards

    QTest::newRow("same name") << "live:Capture"
                               << "live:Capture" << QStringList{"Capture"};
    // The language changed between the captures: its name follows.
    QTest::newRow("name in another language") << "live:Capture"
                                              << "live:Aufnahme" << QStringList{"Aufnahme"};
    QTest::newRow("auto exposure's capture, then live") << "capture:Capture"
                                                        << "live:Aufnahme" << QStringList{"Aufnahme"};
    QTest::newRow("live, then auto exposure's capture") << "live:Capture"
                                                        << "capture:Aufnahme" << QStringList{"Aufnahme"};
    // A spectrum that only shows the name (an opened file) is no capture.
    QTest::newRow("a file named Capture stays") << "spectrum:Capture"
                                                << "live:Capture" << QStringList{"Capture", "Capture"};
}

void TstOrlaChart::liveCaptureIsFoundByRole()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, shown);

    OrlaChart chart;
    chart.resize(800, 600);
    const QVector<double> x{400, 500, 600};
    int value = 0;
    for (const QString &step : {first, second}) {
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString name = step.section(QLatin1Char(':'), 1);
        const QVector<double> y(3, double(++value));
        if (kind == QLatin1String("live"))
            chart.addLiveSpectrum(name, x, y);
        else if (kind == QLatin1String("capture"))
            chart.addCapture(name, x, y);
        else
            chart.addSpectrum(name, x, y);
    }
    QStringList names;
    for (const Spectrum::SpectrumBaseObject *spectrum : chart.spectrumObjects.spectra)
        names << spectrum->name;
    QCOMPARE(names, shown);
    const Spectrum::SpectrumBaseObject *capture = chart.spectrumObjects.liveCapture();
    QVERIFY(capture);
    // The capture holds the data of the last capture.
    QCOMPARE(capture->sourceY, QVector<double>(3, 2.0));
}

// In the autoscale mode a live capture redraws its own layer while the
// fitted axes stay; when they move, the whole chart once.
void TstOrlaChart::liveAutoscaleReplotsAllOnlyWhenTheAxesMove()
{
    OrlaChart chart;
    chart.resize(800, 600);
    chart.show();
    const QVector<double> x{400, 500, 600, 700};
    // The fit looks inside the ends: 500 and 600 nm, where the overlay holds both extremes.
    chart.addSpectrum(QStringLiteral("Overlay"), x, {100, 900, 50, 200});
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {150, 300, 250, 200}, true);
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {180, 320, 220, 210}, true);
    QCOMPARE(replots.count(), 0);
    const QCPRange before = chart.yAxis->range();
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {180, 1500, 220, 210}, true);
    QCOMPARE(replots.count(), 1);
    QVERIFY(chart.yAxis->range().upper > before.upper);
    // The same as autoScaleXY gives.
    const QCPRange fitted = chart.yAxis->range();
    chart.autoScaleXY();
    QCOMPARE(chart.yAxis->range(), fitted);
}

void TstOrlaChart::pacedLiveFrameShowsTheLatestCapture_data()
{
    QTest::addColumn<QList<Doubles>>("captures");
    QTest::addColumn<int>("fullReplots");
    // The overlay holds the fitted range [50, 900] (see above).
    QTest::newRow("axes stay: the live layer alone")
        << QList<Doubles>{{150, 300, 250, 200}, {160, 310, 240, 200}, {170, 320, 230, 200}} << 0;
    QTest::newRow("the first moves the axes, the later ones not")
        << QList<Doubles>{{180, 1500, 220, 210}, {180, 1500, 230, 210}, {170, 1500, 240, 200}} << 1;
    QTest::newRow("only the last moves them") << QList<Doubles>{{150, 300, 250, 200}, {180, 1700, 220, 210}} << 1;
}

// Paced, live captures draw nothing at once: one frame from the event loop
// shows the latest, redrawing all when any of them moved the axes, and the
// screen is then what a full replot of the same data gives.
void TstOrlaChart::pacedLiveFrameShowsTheLatestCapture()
{
    QFETCH(QList<Doubles>, captures);
    QFETCH(int, fullReplots);
    OrlaChart chart;
    const Doubles x = showPacedBelowOverlay(chart);
    const QImage before = chart.grab().toImage();

    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    for (const Doubles &y : captures)
        chart.addLiveSpectrum(QStringLiteral("Capture"), x, y, true);
    QCOMPARE(replots.count(), 0);
    QCOMPARE(chart.grab().toImage(), before);
    const QCPRange fitted = chart.yAxis->range();

    QTRY_VERIFY_WITH_TIMEOUT(chart.grab().toImage() != before, TestWaits::conditionMs);
    QCOMPARE(replots.count(), fullReplots);
    QCOMPARE(chart.yAxis->range(), fitted);
    const QImage shown = chart.grab().toImage();
    chart.replot();
    QCOMPARE(chart.grab().toImage(), shown);
}

void TstOrlaChart::fullReplotVoidsThePacedFrame()
{
    OrlaChart chart;
    chart.resize(400, 300);
    chart.show();
    const Doubles x{400, 500, 600, 700};
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {100, 200, 100, 100}, true);
    chart.setLiveFramesPaced(true);
    QCoreApplication::processEvents();
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {100, 900, 100, 100}, true);
    chart.replot();
    QTest::qWait(100);
    QCOMPARE(replots.count(), 1);
}

void TstOrlaChart::hiddenChartDrawsCapturesOnceShown_data()
{
    QTest::addColumn<bool>("firstCapture");
    QTest::addColumn<Doubles>("capture");
    QTest::addColumn<bool>("autoScale");
    // The overlay holds the fitted range [50, 900].
    QTest::newRow("first capture") << true << Doubles{180, 1500, 220, 210} << true;
    QTest::newRow("axes stay") << false << Doubles{150, 300, 250, 200} << true;
    QTest::newRow("axes move") << false << Doubles{180, 1500, 220, 210} << true;
    QTest::newRow("no autoscale") << false << Doubles{180, 1500, 220, 210} << false;
}

// A chart whose tab is not current draws no capture; shown again, it shows
// the latest as a full replot draws it.
void TstOrlaChart::hiddenChartDrawsCapturesOnceShown()
{
    QFETCH(bool, firstCapture);
    QFETCH(Doubles, capture);
    QFETCH(bool, autoScale);
    QWidget tab;
    tab.resize(400, 300);
    auto *chart = new OrlaChart(&tab);
    chart->resize(400, 300);
    tab.show();
    const Doubles x{400, 500, 600, 700};
    chart->addSpectrum(QStringLiteral("Overlay"), x, {100, 900, 50, 200});
    if (!firstCapture)
        chart->addLiveSpectrum(QStringLiteral("Capture"), x, {100, 200, 100, 100}, autoScale);
    auto *live = new DrawCounter(chart);
    QVERIFY(live->setLayer(QLatin1String(OrlaChart::liveLayerName)));
    chart->replot();
    QCoreApplication::processEvents();
    tab.hide();
    live->draws = 0;

    QSignalSpy replots(chart, &QCustomPlot::afterReplot);
    chart->addLiveSpectrum(QStringLiteral("Capture"), x, {160, 310, 240, 200}, autoScale);
    chart->addLiveSpectrum(QStringLiteral("Capture"), x, capture, autoScale);
    QCoreApplication::processEvents();
    QCOMPARE(replots.count(), 0);
    QCOMPARE(live->draws, 0);

    tab.show();
    QTRY_VERIFY_WITH_TIMEOUT(live->draws > 0, TestWaits::conditionMs);
    QCOMPARE(chart->spectrumObjects.liveCapture()->graph->data()->at(1)->value, capture[1]);
    const QImage shown = chart->grab().toImage();
    chart->replot();
    QCOMPARE(chart->grab().toImage(), shown);
}

void TstOrlaChart::pacedLiveFramePaintsBeforeItEnds_data()
{
    QTest::addColumn<Doubles>("capture");
    QTest::addColumn<int>("fullReplots");
    // The overlay holds the fitted range [50, 900].
    QTest::newRow("axes stay: the live layer alone") << Doubles{150, 300, 250, 200} << 0;
    QTest::newRow("axes move: a full replot") << Doubles{180, 1500, 220, 210} << 1;
}

// The pacer times a frame by its slots: a paced frame is on the screen
// before the event loop runs anything else, its paint counted in its time.
void TstOrlaChart::pacedLiveFramePaintsBeforeItEnds()
{
    QFETCH(Doubles, capture);
    QFETCH(int, fullReplots);
    OrlaChart chart;
    const Doubles x = showPacedBelowOverlay(chart);
    PaintCounter counter(&chart);
    auto *watch = new PaintWatch(&chart, counter);
    QVERIFY(watch->setLayer(QLatin1String(OrlaChart::liveLayerName)));
    chart.replot(); // a layer's new child takes a full replot first
    QCoreApplication::processEvents();
    counter.paints = 0;
    watch->draws = 0;
    watch->paintedBeforeTheLoopResumed = 0;

    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, capture, true);
    QTRY_COMPARE_WITH_TIMEOUT(watch->draws, 1, TestWaits::conditionMs);
    QCOMPARE(replots.count(), fullReplots);
    QTRY_COMPARE_WITH_TIMEOUT(counter.paints, 1, TestWaits::conditionMs);
    QCoreApplication::processEvents();
    QCOMPARE(watch->paintedBeforeTheLoopResumed, 1);
}

void TstOrlaChart::overlayChangesShowInTheNextLiveFrame_data()
{
    QTest::addColumn<ChartChange>("change");
    const QString overlay = QStringLiteral("Overlay 1");
    addOverlayChangeRows(overlay);
    QTest::newRow("colour") << ChartChange([overlay](OrlaChart &chart) { chart.setGraphColorByName(overlay, Qt::red); });
    QTest::newRow("selected") << ChartChange([overlay](OrlaChart &chart) { selectWhole(graphOf(chart, overlay)); });
    QTest::newRow("points changed in place, not replotted") << ChartChange([overlay](OrlaChart &chart) {
        QCPGraphDataContainer &points = *graphOf(chart, overlay)->data();
        for (auto it = points.begin(); it != points.end(); ++it)
            it->value += 500;
    });
}

// A paced live frame shows a change to an overlay made without a replot,
// and what it shows is what a full replot of the same chart shows.
void TstOrlaChart::overlayChangesShowInTheNextLiveFrame()
{
    QFETCH(ChartChange, change);
    OrlaChart chart;
    const Doubles x = showPacedAmongNoisyOverlays(chart);

    change(chart);
    const QImage before = chart.grab().toImage();
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, noisySpectrum(sharedPoints, 11), false);
    QTRY_VERIFY_WITH_TIMEOUT(chart.grab().toImage() != before, TestWaits::conditionMs);
    const QImage shown = chart.grab().toImage();
    chart.replot();
    QCOMPARE(chart.grab().toImage(), shown);
}

void TstOrlaChart::liveFramesLeaveUnchangedOverlaysAlone()
{
    OrlaChart chart;
    chart.resize(400, 300);
    chart.show();
    const Doubles x{400, 500, 600, 700};
    chart.addSpectrum(QStringLiteral("Overlay"), x, {100, 900, 50, 200});
    auto *counter = new DrawCounter(&chart);
    QVERIFY(counter->setLayer(QLatin1String(OrlaChart::overlayLayerName)));
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {100, 200, 100, 100}, true);
    chart.setLiveFramesPaced(true);
    QCoreApplication::processEvents();
    const int drawn = counter->draws;

    // The overlay holds the fitted range: the axes stay.
    QImage shown = chart.grab().toImage();
    for (const Doubles &y : {Doubles{150, 300, 250, 200}, Doubles{160, 310, 240, 200}}) {
        chart.addLiveSpectrum(QStringLiteral("Capture"), x, y, true);
        QTRY_VERIFY_WITH_TIMEOUT(chart.grab().toImage() != shown, TestWaits::conditionMs);
        shown = chart.grab().toImage();
    }
    QCOMPARE(counter->draws, drawn);

    chart.setGraphColorByName(QStringLiteral("Overlay"), Qt::red);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, {170, 320, 230, 200}, true);
    QTRY_COMPARE_WITH_TIMEOUT(counter->draws, drawn + 1, TestWaits::conditionMs);
}

// Paced, captures that move the axes have the overlays stroked on worker
// threads while more captures arrive: each frame shows the latest capture as
// a full replot of the same chart does, and the last capture is fitted as
// autoScaleXY fits it.
void TstOrlaChart::movingAxesFramesShowTheLatestCapture()
{
    OrlaChart chart;
    const Doubles x = showPacedAmongNoisyOverlays(chart);
    QList<double> replottedUpTo; // the y range's top at each replot
    connect(&chart, &QCustomPlot::afterReplot, this, [&] { replottedUpTo << chart.yAxis->range().upper; });
    Doubles last;
    for (int capture = 0; capture < 6; ++capture) {
        last = noisySpectrum(sharedPoints, 20 + capture);
        last[100 + capture] = 8000 + 500 * capture; // a new maximum every time
        chart.addLiveSpectrum(QStringLiteral("Capture"), x, last, true);
        if (capture % 2 == 1)
            QTRY_VERIFY_WITH_TIMEOUT(replottedUpTo.size() > capture / 2, TestWaits::conditionMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(replottedUpTo.contains(10500.0), TestWaits::conditionMs);
    const QImage shown = chart.grab().toImage();
    QCOMPARE(chart.spectrumObjects.liveCapture()->displayY, last);
    const QCPRange fitted = chart.yAxis->range();
    chart.autoScaleXY();
    QCOMPARE(chart.yAxis->range(), fitted);
    QCOMPARE(chart.grab().toImage(), shown);
}

void TstOrlaChart::liveNoiseLeavesTheAxesAndOverlaysAlone_data()
{
    QTest::addColumn<QList<double>>("maxima");
    QTest::addColumn<int>("fullReplots");
    // Every capture has its minimum at -3000 and its maximum as given, far
    // beyond the overlays and its own noise: the data span 12000 and more.
    QTest::newRow("maximum drawn back within the slack") << QList<double>{9000, 8700, 8400, 8100} << 0;
    QTest::newRow("drawn back beyond it") << QList<double>{9000, 8700, 7000} << 1;
    QTest::newRow("a new maximum") << QList<double>{9000, 8700, 9500} << 1;
    QTest::newRow("a new maximum, then drawn back within the slack")
        << QList<double>{9000, 9500, 9000, 8500} << 1;
}

// Paced among noisy overlays, in the autoscale mode: noisy captures whose
// extremes move a little leave the axes where they are, so the overlays
// stay as drawn and frames redraw the live layer alone; data that leave the
// range or fill too little of it have the axes fitted as autoScaleXY fits
// them. Each frame shows what a full replot of the same chart shows.
void TstOrlaChart::liveNoiseLeavesTheAxesAndOverlaysAlone()
{
    QFETCH(QList<double>, maxima);
    QFETCH(int, fullReplots);
    OrlaChart chart;
    const Doubles x = showPacedAmongNoisyOverlays(chart);
    const auto capture = [&x](int seed, double maximum) {
        Doubles y = noisySpectrum(x.size(), seed);
        y[200] = -3000;
        y[4000] = maximum;
        return y;
    };
    auto *overlayDraws = new DrawCounter(&chart);
    QVERIFY(overlayDraws->setLayer(QLatin1String(OrlaChart::overlayLayerName)));
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, capture(30, 9000), true);
    chart.replot(); // a layer's new child takes a full replot first
    QCoreApplication::processEvents();
    overlayDraws->draws = 0;
    PaintCounter frames(&chart);
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);

    Doubles last;
    for (int k = 1; k < maxima.size(); ++k) {
        last = capture(30 + k, maxima[k]);
        const int painted = frames.paints;
        chart.addLiveSpectrum(QStringLiteral("Capture"), x, last, true);
        QTRY_VERIFY_WITH_TIMEOUT(frames.paints > painted, TestWaits::conditionMs);
    }
    QCOMPARE(replots.count(), fullReplots);
    QCOMPARE(overlayDraws->draws, fullReplots);
    QCOMPARE(chart.spectrumObjects.liveCapture()->displayY, last);

    const QImage shown = chart.grab().toImage();
    chart.replot();
    QCOMPARE(chart.grab().toImage(), shown);

    const QCPRange followed = chart.yAxis->range();
    chart.autoScaleXY();
    const QCPRange fitted = chart.yAxis->range();
    QCOMPARE(fitted, QCPRange(-3000, maxima.last()));
    QVERIFY2(DisplayPipeline::liveRangeHolds(followed.lower, followed.upper, fitted.lower, fitted.upper),
             qPrintable(QStringLiteral("%1..%2").arg(followed.lower).arg(followed.upper)));
    if (fullReplots > 0 && maxima.last() == *std::max_element(maxima.begin(), maxima.end()))
        QCOMPARE(followed, fitted);
}

void TstOrlaChart::liveFitFollowsEveryChangeToTheOtherGraphs_data()
{
    QTest::addColumn<ChartChange>("change");
    // Overlay 2 holds the maximum of all.
    addOverlayChangeRows(QStringLiteral("Overlay 2"));
    QTest::newRow("layer hidden") << ChartChange([](OrlaChart &chart) {
        chart.layer(QLatin1String(OrlaChart::overlayLayerName))->setVisible(false);
    });
    QTest::newRow("zoomed in x") << ChartChange([](OrlaChart &chart) { chart.xAxis->setRange(360, 500); });
}

// The live fit keeps what it found among the other graphs while they stay:
// after any change to them it is the fit of every shown point, counted here
// from the objects themselves.
void TstOrlaChart::liveFitFollowsEveryChangeToTheOtherGraphs()
{
    QFETCH(ChartChange, change);
    OrlaChart chart;
    const Doubles x = ramp(sharedPoints, 340, 700.0 / sharedPoints);
    for (int g = 0; g < 3; ++g) {
        Doubles y = noisySpectrum(sharedPoints, g);
        y[300 + g] = 7000 + 1000 * g;
        y[5000 + g] = -3000 - 1000 * (2 - g);
        chart.addSpectrum(QStringLiteral("Overlay %1").arg(g), x, y, false);
    }
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, noisySpectrum(sharedPoints, 10), true);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, noisySpectrum(sharedPoints, 11), true);

    change(chart);
    const Doubles last = noisySpectrum(sharedPoints, 12);
    chart.addLiveSpectrum(QStringLiteral("Capture"), x, last, true);
    chart.autoScaleY(); // fitted afresh, from what the live fit keeps

    const double lo = float(chart.xAxis->range().lower);
    const double hi = float(chart.xAxis->range().upper);
    float min = std::numeric_limits<float>::infinity();
    float max = -min;
    for (const Spectrum::SpectrumBaseObject *object : qAsConst(chart.spectrumObjects.objects)) {
        if (!object->displayable || !object->graph || !object->graph->realVisibility())
            continue;
        for (int i = 0; i < object->displayX.size(); ++i) {
            if (lo < object->displayX[i] && object->displayX[i] < hi) {
                min = std::min(min, float(object->displayY[i]));
                max = std::max(max, float(object->displayY[i]));
            }
        }
    }
    QVERIFY(min < max);
    QCOMPARE(chart.yAxis->range(), QCPRange(min, max));
    QCOMPARE(chart.spectrumObjects.liveCapture()->displayY, last);
}

void TstOrlaChart::reportDrawingIsLightAndLeavesTheScreen_data()
{
    QTest::addColumn<ChartChange>("change");
    const QString overlay = QStringLiteral("Overlay 1");
    QTest::newRow("noisy overlays and a live capture") << ChartChange([](OrlaChart &) {});
    QTest::newRow("an overlay selected") << ChartChange([overlay](OrlaChart &chart) {
        selectWhole(graphOf(chart, overlay));
    });
    QTest::newRow("an overlay hidden") << ChartChange([overlay](OrlaChart &chart) {
        chart.setSpectrumVisible(overlay, false);
    });
    QTest::newRow("more graphs than the legend lists") << ChartChange([](OrlaChart &chart) {
        for (int g = 0; g < chart.legendEntryLimit; ++g)
            chart.addSpectrum(QStringLiteral("Extra %1").arg(g), {400, 500, 600}, {1000, 3000.0 + g, 2000}, false);
    });
    QTest::newRow("few points") << ChartChange([](OrlaChart &chart) {
        chart.clearAll();
        chart.addSpectrum(QStringLiteral("Small"), {400, 500, 600}, {1000, 3000, 2000});
    });
}

// The report's drawing has the light look; the screen keeps its dark look,
// its ranges and its legend, and is not drawn again.
void TstOrlaChart::reportDrawingIsLightAndLeavesTheScreen()
{
    QFETCH(ChartChange, change);
    OrlaChart chart;
    chart.resize(600, 400);
    chart.show();
    fillWithNoisyOverlays(chart);
    change(chart);
    chart.legendRefresh(); // as the chart's next refresh lists them
    chart.replot();
    QCoreApplication::processEvents(); // the replot showing queued
    const QImage dark = chart.grab().toImage();
    const QCPRange x = chart.xAxis->range();
    const QCPRange y = chart.yAxis->range();
    const int legendItems = chart.legend->itemCount();
    const QRect legendRect = chart.legend->outerRect();

    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    QSignalSpy zooms(&chart, &OrlaChart::zoomedX);
    const QImage report = rendered(chart.reportDrawing());
    QCOMPARE(replots.count(), 0);
    QCOMPARE(zooms.count(), 0);
    QCOMPARE(chart.grab().toImage(), dark);
    QCOMPARE(chart.theme, THEME_DARK);
    QCOMPARE(chart.xAxis->range(), x);
    QCOMPARE(chart.yAxis->range(), y);
    QCOMPARE(chart.legend->itemCount(), legendItems);
    QCOMPARE(chart.legend->outerRect(), legendRect);
    // Drawn again, nothing of the paper's look is left.
    chart.replot();
    QCOMPARE(chart.grab().toImage(), dark);

    // The dark look's plot area is grey 30 to 80 from top to bottom.
    int white = 0;
    int darkGrey = 0;
    for (int row = 0; row < report.height(); ++row)
        for (int column = 0; column < report.width(); ++column) {
            const QColor c = report.pixelColor(column, row);
            white += c.lightness() > 245;
            darkGrey += c.red() >= 30 && c.red() <= 80 && c.red() == c.green() && c.green() == c.blue();
        }
    const int pixels = report.width() * report.height();
    QVERIFY2(white > pixels / 2, qPrintable(QStringLiteral("%1 white of %2").arg(white).arg(pixels)));
    // The graphs' own antialiased edges are a few per cent of it; the dark
    // look's plot area would be most of it.
    QVERIFY2(darkGrey < pixels / 20, qPrintable(QStringLiteral("%1 dark grey of %2").arg(darkGrey).arg(pixels)));
}

void TstOrlaChart::reportLeavesRoomAroundTheData_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<QList<Doubles>>("curves");
    QTest::addColumn<double>("countRange"); // 0: the y axis fitted to the data

    const Doubles x = ramp(201, 400, 1);
    Doubles transmission(201);
    for (int i = 0; i < x.size(); ++i)
        transmission[i] = std::clamp(50 * std::sin(i / 20.0) + 25, 0.0, 50.0);
    QTest::newRow("%T from 0 to 50, fitted") << x << QList<Doubles>{transmission} << 0.0;
    QTest::newRow("standards, the lowest at absorbance 0")
        << x << QList<Doubles>{constant(201, 0), constant(201, 0.4), constant(201, 0.8)} << 0.0;
    Doubles saturated = transmission;
    for (double &value : saturated)
        value = std::min(4095.0, value * 100);
    QTest::newRow("saturated at the count range") << x << QList<Doubles>{saturated} << 4095.0;
}

// Paper has no zoom: a curve along the plot's frame could not be told from
// it. The report's axes leave room on every side of what the screen shows.
void TstOrlaChart::reportLeavesRoomAroundTheData()
{
    QFETCH(Doubles, x);
    QFETCH(QList<Doubles>, curves);
    QFETCH(double, countRange);
    OrlaChart chart;
    chart.resize(600, 400);
    chart.show();
    for (int i = 0; i < curves.size(); ++i) {
        const QString name = QStringLiteral("Standard %1").arg(i);
        chart.addSpectrum(name, x, curves[i], false);
        chart.setGraphColorByName(name, Qt::red);
    }
    chart.autoScaleXY();
    if (countRange > 0) {
        chart.setCountRange(countRange);
        chart.replot();
    }

    const QImage report = rendered(chart.reportDrawing());
    const auto red = [&report](int column, int row) {
        const QColor c = report.pixelColor(column, row);
        return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
    };
    const QRect frame = plotFrame(report);
    QVERIFY2(frame.width() > report.width() / 2 && frame.height() > report.height() / 2,
             qPrintable(QStringLiteral("frame %1 x %2").arg(frame.width()).arg(frame.height())));

    // Curves keep 3 pixels from every side of the frame.
    const QRect inside = frame.adjusted(3, 3, -3, -3);
    const QRect legend = chart.legend->outerRect();
    int drawn = 0;
    QStringList onTheFrame;
    for (int row = frame.top(); row <= frame.bottom(); ++row)
        for (int column = frame.left(); column <= frame.right(); ++column) {
            if (!red(column, row) || legend.contains(column, row))
                continue;
            ++drawn;
            if (!inside.contains(column, row) && onTheFrame.size() < 5)
                onTheFrame << QStringLiteral("(%1, %2)").arg(column).arg(row);
        }
    QVERIFY(drawn > 0);
    QVERIFY2(onTheFrame.isEmpty(), qPrintable(onTheFrame.join(QLatin1Char(' '))));
}

// Clearing replots once per graph it removes, with the chart's signals
// blocked: graphs a replot drew on worker threads are deleted before the next.
void TstOrlaChart::clearingLargeGraphs()
{
    OrlaChart chart;
    chart.resize(600, 400);
    chart.show();
    fillWithNoisyOverlays(chart);
    chart.clearAll();
    QCOMPARE(chart.visibleGraphCount(), 0);
    const QImage cleared = chart.grab().toImage();
    chart.replot();
    QCOMPARE(chart.grab().toImage(), cleared);
}

void TstOrlaChart::exportAsksForTheFileBeforeDrawing()
{
    OrlaChart chart;
    chart.resize(400, 300);
    chart.show();
    chart.addSpectrum(QStringLiteral("Overlay"), {400, 500, 600}, {1, 2, 3});
    auto *counter = new DrawCounter(&chart);
    chart.replot();
    QCoreApplication::processEvents(); // the replot that showing queued
    const int drawn = counter->draws;
    int drawnAtTheDialog = -1;
    ModalDriver user({[&](QWidget *dialog) {
        drawnAtTheDialog = counter->draws;
        rejectDialog(dialog);
    }});
    QVERIFY(!chart.savePlot({}, {}));
    QCOMPARE(user.remaining(), 0);
    QCOMPARE(drawnAtTheDialog, drawn);
}

// Deleting a file dialog waits for its folder model's thread: the export
// keeps its dialog, and each export starts it without a name.
void TstOrlaChart::exportKeepsItsFileDialog()
{
    OrlaChart chart;
    chart.resize(400, 300);
    chart.show();
    QPointer<QWidget> first;
    QWidget *second = nullptr;
    QString nameAtTheSecond = QStringLiteral("not seen");
    ModalDriver user({[&](QWidget *dialog) {
                          first = dialog;
                          dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("typed.pdf");
                          rejectDialog(dialog);
                      },
                      [&](QWidget *dialog) {
                          second = dialog;
                          nameAtTheSecond = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                          rejectDialog(dialog);
                      }});
    QVERIFY(!chart.savePlot({}, {}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QVERIFY(!chart.savePlot({}, {}));
    QCOMPARE(user.remaining(), 0);
    QCOMPARE(second, first.data());
    QCOMPARE(nameAtTheSecond, QString());
}

void TstOrlaChart::exposureLevelDrag()
{
    OrlaChart chart;
    chart.resize(800, 600);
    chart.setAutoExposureCursorVisible(true);
    chart.setAutoExposureCursorPosition(500);
    const double x = chart.axisRect()->center().x();
    const QPointF onLine(x, chart.yAxis->coordToPixel(500));

    // Not movable: a press on the line starts a zoom rectangle as anywhere else.
    sendMouse(&chart, QEvent::MouseButtonPress, onLine);
    sendMouse(&chart, QEvent::MouseButtonRelease, onLine);
    QCOMPARE(chart.getAutoExposureCursorPosition(), 500.0f);

    chart.setAutoExposureCursorMovable(true);
    QSignalSpy moved(chart.autoExposureCursor, &AutoExposureCursor::moved);
    sendMouse(&chart, QEvent::MouseButtonPress, onLine);
    QCOMPARE(chart.selectionRectMode(), QCP::srmNone);
    const QPointF below(x, chart.yAxis->coordToPixel(-50));
    sendMouse(&chart, QEvent::MouseMove, below, Qt::NoButton);
    QCOMPARE(chart.getAutoExposureCursorPosition(), 1.0f); // never below 1
    const QPointF target(x, chart.yAxis->coordToPixel(300));
    sendMouse(&chart, QEvent::MouseMove, target, Qt::NoButton);
    sendMouse(&chart, QEvent::MouseButtonRelease, target);

    QCOMPARE(moved.count(), 1);
    FUZZY_COMPARE_TOL(moved.first().first().toDouble(), 300.0, 1e-2);
    FUZZY_COMPARE_TOL(chart.getAutoExposureCursorPosition(), 300.0, 1e-2);
    QCOMPARE(chart.selectionRectMode(), QCP::srmZoom);
}

void TstOrlaChart::keys_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("spectraLeft");

    QTest::newRow("Delete removes the selected graph") << true << int(Qt::Key_Delete) << 0;
    QTest::newRow("Backspace too") << true << int(Qt::Key_Backspace) << 0;
    QTest::newRow("Delete without selection") << false << int(Qt::Key_Delete) << 1;
    QTest::newRow("Escape deselects") << true << int(Qt::Key_Escape) << 1;
}

void TstOrlaChart::keys()
{
    QFETCH(bool, selected);
    QFETCH(int, key);
    QFETCH(int, spectraLeft);

    OrlaChart chart;
    chart.addSpectrum("Sample", ramp(10, 400, 1), ramp(10, 1, 1), true);
    if (selected)
        selectWhole(graphOf(chart, "Sample"));
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);

    QTest::keyClick(&chart, Qt::Key(key));

    QCOMPARE(chart.spectrumObjects.spectra.size(), spectraLeft);
    QVERIFY(chart.selectedGraphs().isEmpty());
    QVERIFY(replots.count() >= 1);
}

void TstOrlaChart::removeByNameTakesSpectraOnly()
{
    OrlaChart chart;
    chart.addSpectrum("Twin", ramp(5, 400, 1), constant(5, 1), false);
    chart.addSpectrum("Twin ", ramp(5, 400, 1), constant(5, 1), false);
    Spectrum::SpReferenceObject reference;
    reference.name = "Twin";
    chart.importSpectrumObject(&reference, 1, true);

    chart.removeGraph(QStringLiteral("Twin"));
    chart.removeGraph(QStringLiteral("nobody"));

    QCOMPARE(chart.getSpectrumNames(), (QStringList{"Twin ", "GlobalReference", "Twin"}));
}

void TstOrlaChart::newGraphPensFollowTheTheme()
{
    OrlaChart chart;
    chart.addSpectrum("dark", ramp(5, 400, 1), constant(5, 1), true);
    QCPGraph *dark = graphOf(chart, "dark");
    QCOMPARE(dark->pen().color(), QColor(Qt::white));
    QCOMPARE(dark->pen().width(), 2);
    QCOMPARE(dark->selectionDecorator()->pen().width(), 4);

    chart.setTheme(THEME_LIGHT);
    chart.addSpectrum("light", ramp(5, 400, 1), constant(5, 1), true);
    QCOMPARE(graphOf(chart, "light")->pen().color(), QColor(Qt::black));
    QCOMPARE(dark->pen().color(), QColor(Qt::black)); // converted with the look
}

void TstOrlaChart::themeConvertsDefaultColoursOnly()
{
    OrlaChart chart;
    chart.addSpectrum("plain", ramp(5, 400, 1), constant(5, 1), true);
    chart.addSpectrum("blue", ramp(5, 400, 1), constant(5, 1), true);
    QCPGraph *plain = graphOf(chart, "plain");
    QCPGraph *blue = graphOf(chart, "blue");
    plain->setPen(QPen(Qt::white, 1));
    chart.setGraphColor(chart.spectrumObjects.findByName("blue"), QColor("#1f78b4"));

    chart.setTheme(THEME_LIGHT);
    QCOMPARE(plain->pen().color(), QColor(Qt::black));
    QCOMPARE(plain->pen().width(), 2); // the conversion resets the width
    QCOMPARE(blue->pen().color(), QColor("#1f78b4"));
    QCOMPARE(blue->pen().width(), 2);

    chart.setTheme(THEME_T(2));
    QCOMPARE(chart.theme, THEME_T(2));
    QCOMPARE(plain->pen().color(), QColor(Qt::black));

    chart.setTheme(THEME_DARK);
    QCOMPARE(plain->pen().color(), QColor(Qt::white));
    QCOMPARE(chart.xAxis->basePen().color(), QColor(Qt::white));
    QCOMPARE(chart.xAxis->grid()->pen().style(), Qt::DotLine);
}

void TstOrlaChart::darkBackgrounds()
{
    OrlaChart chart;
    chart.resize(600, 500);
    const QImage picture = chart.toPixmap(600, 500).toImage();
    // Grey 80 at the top, 50 from 350 px down.
    QVERIFY(qAbs(qGray(picture.pixel(0, 0)) - 80) <= 1);
    QCOMPARE(qGray(picture.pixel(0, 450)), 50);

    const auto *gradient = static_cast<const QLinearGradient *>(chart.axisRect()->backgroundBrush().gradient());
    QVERIFY(gradient);
    QCOMPARE(gradient->finalStop(), QPointF(0, 350));
    QCOMPARE(gradient->stops().first().second, QColor(80, 80, 80));
    QCOMPARE(gradient->stops().last().second, QColor(30, 30, 30));
}

void TstOrlaChart::cursorTracksTheLastGraphInReach()
{
    OrlaChart chart;
    chart.resize(800, 600);
    chart.addSpectrum("low", ramp(601, 300, 1), constant(601, 500), true);
    chart.addSpectrum("high", ramp(601, 300, 1), constant(601, 520), true);
    chart.yAxis->setRange(0, 1024);
    chart.replot();
    chart.enableCursors(2);
    QVERIFY(chart.crossCursor->horizontal->visible());
    QSignalSpy moved(&chart, &OrlaChart::cursorChanged);

    const QPointF between(chart.xAxis->coordToPixel(600.4), chart.yAxis->coordToPixel(510));
    sendMouse(&chart, QEvent::MouseMove, between, Qt::NoButton);
    QCOMPARE(chart.trackedGraphIndex, chart.graphCount() - 1);
    QCOMPARE(chart.crossCursor->label->text(), QStringLiteral("high"));
    QVERIFY(chart.crossCursor->label->visible());
    QCOMPARE(moved.count(), 1);
    // Snapped to the tracked graph's sample just below the pointer.
    QCOMPARE(moved.first().first().toPointF(), QPointF(600, 520));

    // Far from every graph the lines follow the pointer and the label hides.
    const QPointF empty(chart.xAxis->coordToPixel(450), chart.yAxis->coordToPixel(100));
    sendMouse(&chart, QEvent::MouseMove, empty, Qt::NoButton);
    QCOMPARE(chart.trackedGraphIndex, -1);
    QVERIFY(!chart.crossCursor->label->visible());
    FUZZY_COMPARE_TOL(chart.crossCursor->vertical->start->coords().x(), 450.0, 1e-2);

    chart.enableCursors(0);
    QVERIFY(!chart.crossCursor->horizontal->visible());
    QVERIFY(!chart.crossCursor->vertical->visible());
}

void TstOrlaChart::cursorFollowsTheXUnit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("laser");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<double>("x"); // where the cursor is afterwards, in the new unit

    QTest::newRow("wave number") << 2 << 0.0f << true << 1e7 / 500.0;
    QTest::newRow("Raman shift") << 3 << 450.0f << true << 1e7 / 450.0 - 1e7 / 500.0;
    QTest::newRow("Raman shift without laser") << 3 << 0.0f << false << 500.0;
    QTest::newRow("pixel: no such point") << 1 << 0.0f << false << 500.0;
}

// Placed at 500 nm, the cursor stays on that point when the x unit changes,
// and tells the window its new x (whose field shows the new unit).
void TstOrlaChart::cursorFollowsTheXUnit()
{
    QFETCH(int, mode);
    QFETCH(float, laser);
    QFETCH(bool, moves);
    QFETCH(double, x);

    OrlaChart chart;
    chart.resize(800, 600);
    chart.setLaserWavelength(laser);
    chart.xAxis->setRange(300, 900);
    chart.yAxis->setRange(0, 1024);
    chart.replot();
    chart.enableCursors(2);
    const QPointF at(chart.xAxis->coordToPixel(500), chart.yAxis->coordToPixel(100));
    sendMouse(&chart, QEvent::MouseMove, at, Qt::NoButton);
    // Exactly at 500 nm, wherever the pointer's pixel fell.
    chart.crossCursor->vertical->start->setCoords(500, 0);
    QSignalSpy moved(&chart, &OrlaChart::cursorChanged);

    chart.setXmode(mode, true);
    QCOMPARE(chart.getXmode(), mode);
    QCOMPARE(moved.count(), moves ? 1 : 0);
    if (moves)
        FUZZY_COMPARE_TOL(moved.first().first().toPointF().x(), x, 1e-6);
    FUZZY_COMPARE_TOL(chart.crossCursor->vertical->start->coords().x(), x, 1e-6);
}

// The tag names the graph under the cursor: it goes with the cursor and with
// the graphs, and never reaches the report.
void TstOrlaChart::cursorTagLeavesWithTheCursor()
{
    OrlaChart chart;
    chart.resize(800, 600);
    chart.addSpectrum("high", ramp(601, 300, 1), constant(601, 520), true);
    chart.yAxis->setRange(0, 1024);
    chart.replot();
    const QPointF onGraph(chart.xAxis->coordToPixel(600.4), chart.yAxis->coordToPixel(515));
    chart.enableCursors(2);
    sendMouse(&chart, QEvent::MouseMove, onGraph, Qt::NoButton);
    QVERIFY(chart.crossCursor->label->visible());

    const QImage report = rendered(chart.reportDrawing());
    QVERIFY(chart.crossCursor->label->visible()); // the screen keeps it
    chart.enableCursors(0);
    QVERIFY(!chart.crossCursor->label->visible());
    // Without a cursor on the screen the report looks the same.
    QCOMPARE(rendered(chart.reportDrawing()), report);

    chart.enableCursors(2);
    sendMouse(&chart, QEvent::MouseMove, onGraph, Qt::NoButton);
    QVERIFY(chart.crossCursor->label->visible());
    chart.clearAll();
    QVERIFY(!chart.crossCursor->label->visible());
    QCOMPARE(chart.trackedGraphIndex, -1);
}

void TstOrlaChart::cursorLabelFlips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelsFromRight");
    QTest::addColumn<bool>("flipped");

    // The threshold lies 20 px per character plus 50 px left of the right end.
    QTest::newRow("7 characters, 180 px from the right") << "Capture" << 180 << true;
    QTest::newRow("7 characters, 200 px from the right") << "Capture" << 200 << false;
    QTest::newRow("20 characters, 200 px from the right") << "a much longer name.." << 200 << true;
}

void TstOrlaChart::cursorLabelFlips()
{
    QFETCH(QString, name);
    QFETCH(int, pixelsFromRight);
    QFETCH(bool, flipped);

    OrlaChart chart;
    chart.resize(1000, 600);
    chart.addSpectrum(name, ramp(601, 300, 1), constant(601, 500), true);
    chart.xAxis->setRange(300, 900);
    chart.yAxis->setRange(0, 1024);
    chart.replot();
    chart.enableCursors(2);

    const double right = chart.xAxis->coordToPixel(900);
    sendMouse(&chart, QEvent::MouseMove, QPointF(right - pixelsFromRight, chart.yAxis->coordToPixel(500)),
              Qt::NoButton);
    QVERIFY(chart.crossCursor->label->visible());
    QCOMPARE(chart.crossCursor->label->positionAlignment().testFlag(Qt::AlignRight), flipped);
}

void TstOrlaChart::rescaleFlatSpectrum()
{
    OrlaChart chart;
    chart.addSpectrum("flat", ramp(100, 400, 1), constant(100, 5), true);
    chart.customRescaleYAxis();
    QCOMPARE(chart.yAxis->range(), QCPRange(4, 6));

    // Nothing inside the x range: the y range stays.
    chart.xAxis->setRange(800, 900);
    chart.customRescaleYAxis();
    QCOMPARE(chart.yAxis->range(), QCPRange(4, 6));
}

void TstOrlaChart::xAxisDialogNearTheBottomEdge_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("opens");

    QTest::newRow("19 px below") << 19 << true;
    QTest::newRow("19 px above") << -19 << true;
    QTest::newRow("20 px below") << 20 << false;
    QTest::newRow("20 px above") << -20 << false;
}

void TstOrlaChart::xAxisDialogNearTheBottomEdge()
{
    QFETCH(int, offset);
    QFETCH(bool, opens);

    OrlaChart chart;
    chart.resize(800, 600);
    chart.replot();
    QString title;
    ModalDriver driver({[&title](QWidget *w) {
        title = w->windowTitle();
        rejectDialog(w);
    }});
    const QPointF pos(chart.axisRect()->center().x(), chart.axisRect()->bottom() + offset);
    sendMouse(&chart, QEvent::MouseButtonDblClick, pos);
    QCOMPARE(title == QStringLiteral("Set X Axis view"), opens);
}

void TstOrlaChart::xAxisDialogInRamanMode()
{
    OrlaChart chart;
    chart.resize(800, 600);
    chart.setLaserWavelength(532);
    chart.setXmode(3, true);
    chart.replot();
    QSignalSpy customScale(&chart, &OrlaChart::custom_scale);

    QStringList fields;
    ModalDriver driver({[&fields](QWidget *w) {
        const QList<QLineEdit *> edits = w->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits)
            fields << edit->text();
        edits.at(0)->setText("1000");
        edits.at(1)->setText("2000");
        acceptDialog(w);
    }});
    sendMouse(&chart, QEvent::MouseButtonDblClick, QPointF(chart.axisRect()->center().x(), chart.axisRect()->bottom()));

    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(2), QStringLiteral("532"));
    QCOMPARE(customScale.count(), 1);
    QCOMPARE(customScale.first().first().toBool(), false);
    QCOMPARE(chart.xAxis->range(), QCPRange(1000, 2000)); // not rescaled: the laser did not change
}

void TstOrlaChart::contextMenuEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("yMode");
    QTest::addColumn<bool>("normalised");
    QTest::addColumn<QStringList>("entries");

    const QString remove = "Delete";
    const QString reference = "Set as global reference";
    const QString rename = "Rename";
    const QString colorimetry = "Send to Colorimetry module";
    const QString processing = "Send to Processing";
    const QString save = "Save";

    QTest::newRow("capture: no rename") << "Capture" << 0 << false << QStringList{remove, reference, processing, save};
    QTest::newRow("sample in intensity") << "Sample" << 0 << false
                                         << QStringList{remove, reference, rename, processing, save};
    QTest::newRow("sample in %T") << "Sample" << 2 << false
                                  << QStringList{remove, reference, rename, colorimetry, processing, save};
    QTest::newRow("normalised in intensity")
        << "Sample" << 0 << true << QStringList{remove, reference, rename, colorimetry, processing, save};
    QTest::newRow("normalised in absorbance")
        << "Sample" << 3 << true << QStringList{remove, reference, rename, processing, save};
}

void TstOrlaChart::contextMenuEntries()
{
    QFETCH(QString, name);
    QFETCH(int, yMode);
    QFETCH(bool, normalised);
    QFETCH(QStringList, entries);

    OrlaChart chart;
    chart.addCapture("Capture", ramp(10, 400, 1), constant(10, 20), true);
    chart.setCaptureAsGlobalReference(); // so that every y mode shows the spectrum
    chart.addSpectrum(name, ramp(10, 400, 1), ramp(10, 1, 1), true);
    chart.setYmode(yMode, true);
    chart.setNorm(normalised ? 2 : 0, true);
    selectWhole(graphOf(chart, name));
    QCOMPARE(chart.contextMenuPolicy(), Qt::CustomContextMenu);

    QStringList shown;
    ModalDriver driver({[&shown](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        QVERIFY(menu);
        for (const QAction *action : menu->actions())
            shown << action->text();
        menu->close();
    }});
    chart.ShowContextMenu(QPoint(10, 10));
    QCOMPARE(shown, entries);
}

QTEST_MAIN(TstOrlaChart)
// A large spectrum taken off the chart: the window's thread does not free
// its arrays (unmapping a million points' held it 60-120 ms); a worker does,
// with every other holder the chart had of them let go first.
void TstOrlaChart::removedSpectrumFreedOnAWorker_data()
{
    QTest::addColumn<ChartChange>("removal");
    QTest::newRow("the chart cleared, the reference kept") << ChartChange([](OrlaChart &chart) { chart.clearAll(false); });
    QTest::newRow("the chart cleared") << ChartChange([](OrlaChart &chart) { chart.clearAll(); });
    QTest::newRow("its graph removed") << ChartChange([](OrlaChart &chart) {
        chart.removeGraph(graphOf(chart, QStringLiteral("Large")));
    });
}

void TstOrlaChart::removedSpectrumFreedOnAWorker()
{
    QFETCH(ChartChange, removal);
    OrlaChart chart;
    chart.resize(600, 400);
    chart.show();
    fillWithNoisyOverlays(chart);
    constexpr int points = 200000;
    {
        QVector<double> x(points);
        QVector<double> y(points);
        for (int i = 0; i < points; ++i) {
            x[i] = 300 + i * 0.003;
            y[i] = 2000 + 1000 * std::sin(i * 0.001);
        }
        chart.addSpectrum(QStringLiteral("Large"), x, y);
    }
    chart.autoScaleXY(); // the fit holds the shown arrays too
    QCoreApplication::processEvents();

    std::atomic<qint64> freedOnWorker{0};
    QThread *const window = QThread::currentThread();
    FreedOffThread::setFreedHookForTests([&freedOnWorker, window](qint64 bytes) {
        if (QThread::currentThread() != window)
            freedOnWorker += bytes;
    });
    removal(chart);
    QVERIFY(!graphOf(chart, QStringLiteral("Large")));
    chart.autoScaleXY();
    // At least its graph's points and the x and y it showed.
    const qint64 expected = qint64(points) * qint64(sizeof(QCPGraphData) + 2 * sizeof(double));
    QTRY_VERIFY_WITH_TIMEOUT(freedOnWorker >= expected, TestWaits::conditionMs);
    FreedOffThread::setFreedHookForTests({});
}

#include "tst_orlachart.moc"
