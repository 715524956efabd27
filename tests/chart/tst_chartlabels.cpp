/*
 * Drives OrlaChart's value labels and FWHM marks the way a user would, through synthetic mouse
 * events, invoked private slots, and modal dialogs answered by ModalDriver. Labels are pinned with
 * pinLabel. It selects one graph, converts plot coordinates to pixels and calls createItemBox
 * through the meta-object system, so each test first needs a chart sized and replotted by
 * ChartWindow. The tests then read chart.valueLabels and chart.fwhmMarks, whose entries hold a
 * line to the sample and a text box. They also count chart items to prove that removed labels free
 * both. Spectra are ramps, triangular peaks or dips whose full width at half height equals the
 * fwhm argument.
 */
#include "COperation.h"
#include "ChartTestSupport.h"
#include "OrlaChart.h"
#include "SpectrumObjects.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using Spectrum::SpectrumBaseObject;

namespace
{

// Clearing every selection first means createItemBox sees exactly one selected graph.
void selectOnly(OrlaChart &chart, QCPGraph *graph)
{
    chart.deselectAll();
    selectWhole(graph);
}

// Pins a label on graph at the plot point (x, y), as a double click does.
void pinLabel(OrlaChart &chart, QCPGraph *graph, double x, double y)
{
    selectOnly(chart, graph);
    // createItemBox takes pixel positions, so the plot point goes through the axes first; this
    // works only after the chart has been laid out and replotted.
    QMetaObject::invokeMethod(&chart, "createItemBox", Q_ARG(float, float(chart.xAxis->coordToPixel(x))),
                              Q_ARG(float, float(chart.yAxis->coordToPixel(y))));
    // Deselecting afterwards keeps the next pinLabel or key press from acting on this graph.
    chart.deselectAll();
}

// Builds a peak of the given height at centre that falls linearly to 0 at centre ± fwhm. It is at
// half height at centre ± fwhm/2, so its full width at half maximum is fwhm. With centre 550, fwhm
// 12 and height 100, x = 544 gives 50.
Doubles triangle(const Doubles &x, double centre, double fwhm, double height)
{
    Doubles y;
    for (double v : x)
        y << height * std::max(0.0, 1.0 - std::abs(v - centre) / fwhm);
    return y;
}

// 100 % with dips to bottom, of the given width at half depth.
Doubles dipped(const Doubles &x, const QList<QPair<double, double>> &dips, double fwhm)
{
    Doubles y(x.size(), 100.0);
    for (const auto &dip : dips) {
        const Doubles depth = triangle(x, dip.first, fwhm, 100 - dip.second);
        for (int i = 0; i < x.size(); ++i)
            y[i] -= depth[i];
    }
    return y;
}

// Returns the title line of a label, the text before the first newline.
QString firstLine(const QCPItemText *text)
{
    return text->text().section(QLatin1Char('\n'), 0, 0);
}

struct ChartWindow {
    // The fixed size and first replot give the axes a pixel geometry, which coordToPixel and the
    // mouse positions sent by the tests depend on.
    ChartWindow()
    {
        chart.resize(900, 600);
        chart.replot();
    }
    OrlaChart chart;
};

} // namespace

class TstChartLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doubleClickWithoutSelectionAddsNothing();
    void labelSnapsToTheSampleBelow();
    void draggedBoxKeepsItsOffset();
    void renamingToNothing();
    void labelMenuClosedWithoutChoice();
    void labelInWaveNumberModeStaysOnItsSample();
    void labelsGoWithTheirGraph_data();
    void labelsGoWithTheirGraph();
    void labelPastTheDataIsDropped();
    void removingTheSelectedGraphKeepsOtherLabels();
    void fwhmWithoutSpectrum();
    void fwhmMarks_data();
    void fwhmMarks();
    void fwhmMarksAreTemporary();
    void fwhmInWaveNumberMode();
};

// With no graph selected, a double click in the middle of the plot area must create no label.
void TstChartLabels::doubleClickWithoutSelectionAddsNothing()
{
    ChartWindow w;
    w.chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    sendMouse(&w.chart, QEvent::MouseButtonDblClick, w.chart.axisRect()->center());
    QVERIFY(w.chart.valueLabels.isEmpty());
}

// The capture runs 400..409 with y = 10·(x − 400). A click at 404.6 snaps to the sample at or
// below it, 404, not the nearer 405. It takes that sample's y, 40, not the clicked 20. An
// undragged box sits on the line's end.
void TstChartLabels::labelSnapsToTheSampleBelow()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.xAxis->setRange(395, 415);
    chart.yAxis->setRange(0, 100);
    pinLabel(chart, graphOf(chart, "Capture"), 404.6, 20);
    QCOMPARE(chart.valueLabels.size(), 1);

    chart.refresh(true);
    const ValueLabel &label = chart.valueLabels.first();
    QCOMPARE(label.line->end->coords(), QPointF(404, 40));
    QCOMPARE(label.text->text(), QStringLiteral("X: 404.00\nY: 40.00"));
    QCOMPARE(label.text->position->pixelPosition(), label.line->end->pixelPosition());
}

void TstChartLabels::draggedBoxKeepsItsOffset()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.xAxis->setRange(395, 415);
    chart.yAxis->setRange(0, 100);
    pinLabel(chart, graphOf(chart, "Capture"), 404, 40);
    chart.refresh(true);

    const ValueLabel &label = chart.valueLabels.first();
    const QPointF grab = label.text->position->pixelPosition() + QPointF(0, 8); // inside the box
    // Pressing on a box selects it and turns rectangle zoom off so the drag moves the box; the
    // release deselects it and restores srmZoom.
    sendMouse(&chart, QEvent::MouseButtonPress, grab);
    QVERIFY(label.text->selected());
    QCOMPARE(chart.selectionRectMode(), QCP::srmNone);
    sendMouse(&chart, QEvent::MouseMove, grab + QPointF(40, 0));
    sendMouse(&chart, QEvent::MouseButtonRelease, grab + QPointF(40, 0));
    QVERIFY(!label.text->selected());
    QCOMPARE(chart.selectionRectMode(), QCP::srmZoom);
    QVERIFY2(qAbs(label.dx - 40) < 1, qPrintable(QString::number(label.dx))); // whole pixels of the pointer

    // After a refresh the line end stays on sample (404, 40) while the box is drawn dx pixels to
    // its right, so the offset survives replots.
    chart.refresh(true);
    const QPointF sample = label.line->end->pixelPosition();
    QCOMPARE(label.line->end->coords(), QPointF(404, 40));
    QCOMPARE(label.text->position->pixelPosition().x(), sample.x() + label.dx);
    QVERIFY(label.text->position->pixelPosition().x() > sample.x() + 39);
}

void TstChartLabels::renamingToNothing()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.xAxis->setRange(395, 415);
    chart.yAxis->setRange(0, 100);
    // 402.5 snaps down to sample 402, whose y is 20.
    pinLabel(chart, graphOf(chart, "Capture"), 402.5, 20);
    chart.refresh(true);
    const QPointF onBox = chart.valueLabels.first().text->position->pixelPosition() + QPointF(0, 8);

    // A double click on the box opens the rename dialog. Each ModalDriver lives in its own block
    // so its timer is gone before the next one starts. The name becomes the first text line, and
    // an empty name removes that line again.
    const auto rename = [](const QString &name) {
        return [name](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename label"));
            dialog->findChild<QLineEdit *>()->setText(name);
            acceptDialog(dialog);
        };
    };
    {
        ModalDriver driver({rename("Peak")});
        sendMouse(&chart, QEvent::MouseButtonDblClick, onBox);
    }
    QCOMPARE(chart.valueLabels.first().text->text(), QStringLiteral("Peak\nX: 402.00\nY: 20.00"));
    {
        ModalDriver driver({rename(QString())});
        sendMouse(&chart, QEvent::MouseButtonDblClick, onBox);
    }
    QCOMPARE(chart.valueLabels.first().text->text(), QStringLiteral("X: 402.00\nY: 20.00"));
}

void TstChartLabels::labelMenuClosedWithoutChoice()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.xAxis->setRange(395, 415);
    chart.yAxis->setRange(0, 100);
    pinLabel(chart, graphOf(chart, "Capture"), 402.5, 20);
    chart.refresh(true);
    const QPointF onBox = chart.valueLabels.first().text->position->pixelPosition() + QPointF(0, 8);

    // A right press on the box selects it. The menu is then opened by calling ShowContextMenu
    // directly, as the custom policy leaves it to the chart.
    sendMouse(&chart, QEvent::MouseButtonPress, onBox, Qt::RightButton);
    QVERIFY(chart.valueLabels.first().text->selected());
    QCOMPARE(chart.contextMenuPolicy(), Qt::CustomContextMenu);

    QStringList entries;
    // The step records the menu's entries and closes it without triggering any. The label must
    // survive and lose its selection, and rectangle zoom must come back.
    ModalDriver driver({[&entries](QWidget *menu) {
        for (const QAction *action : menu->actions())
            entries << action->text();
        menu->close();
    }});
    chart.ShowContextMenu(onBox.toPoint());

    QCOMPARE(entries, QStringList{"Delete"});
    QCOMPARE(chart.valueLabels.size(), 1);
    QVERIFY(!chart.valueLabels.first().text->selected());
    QCOMPARE(chart.selectionRectMode(), QCP::srmZoom);
}

// Mode 2 shows x as 1e7/nm, so sample 403 lies near 24813.9 and sample 402 near 24875.6. A point
// between them snaps to the lower x, 1e7/403, whose y is (403 − 400)·10 = 30.
void TstChartLabels::labelInWaveNumberModeStaysOnItsSample()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.setXmode(2, true); // display x descends, the plot sorts it ascending
    const double sample3 = 1e7 / 403;
    const double sample2 = 1e7 / 402;
    pinLabel(chart, graphOf(chart, "Capture"), (sample3 + sample2) / 2, 30);

    chart.refresh(true);
    const QPointF end = chart.valueLabels.first().line->end->coords();
    FUZZY_COMPARE(end.x(), sample3);
    QCOMPARE(end.y(), 30.0);
}

// Each way of removing the capture must take its label with it and keep the label on Other;
// clearAll removes both.
void TstChartLabels::labelsGoWithTheirGraph_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<int>("labelsLeft");

    QTest::newRow("Delete key") << "key" << 1;
    QTest::newRow("removal by name") << "name" << 1;
    QTest::newRow("capture turned into the reference") << "reference" << 1;
    QTest::newRow("clear all") << "clear" << 0;
}

void TstChartLabels::labelsGoWithTheirGraph()
{
    QFETCH(QString, removal);
    QFETCH(int, labelsLeft);

    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    chart.addSpectrum("Other", ramp(10, 400, 1), ramp(10, 5, 10), true);
    pinLabel(chart, graphOf(chart, "Other"), 405, 55);
    pinLabel(chart, graphOf(chart, "Capture"), 403, 30);
    QCOMPARE(chart.valueLabels.size(), 2);
    // Each label owns two chart items, its line and its text, so the count falls by 2 per label
    // removed: 4 for clearAll, 2 otherwise.
    const int itemsBefore = chart.itemCount();

    if (removal == "key") {
        selectOnly(chart, graphOf(chart, "Capture"));
        QTest::keyClick(&chart, Qt::Key_Delete);
    } else if (removal == "name") {
        chart.removeGraph(QStringLiteral("Capture"));
    } else if (removal == "reference") {
        chart.setCaptureAsGlobalReference();
    } else {
        chart.clearAll();
    }

    QCOMPARE(chart.valueLabels.size(), labelsLeft);
    QCOMPARE(chart.itemCount(), itemsBefore - 2 * (2 - labelsLeft));
    if (labelsLeft == 1)
        QCOMPARE(chart.valueLabels.first().graph.data(), graphOf(chart, "Other"));
    chart.refresh(true); // the survivors still find their samples
    QCOMPARE(chart.valueLabels.size(), labelsLeft);
}

// The label at 408.5 snaps to sample 408. Re-adding the capture with only 400..404 leaves no
// sample for it, so it is dropped along with its two items.
void TstChartLabels::labelPastTheDataIsDropped()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.addCapture("Capture", ramp(10, 400, 1), ramp(10, 0, 10), true);
    pinLabel(chart, graphOf(chart, "Capture"), 408.5, 80);
    const int itemsBefore = chart.itemCount();

    chart.addCapture("Capture", ramp(5, 400, 1), ramp(5, 0, 10), true);

    QVERIFY(chart.valueLabels.isEmpty());
    QCOMPARE(chart.itemCount(), itemsBefore - 2);
}

// The FWHM mark is also an entry of valueLabels, making 3 here. Removing the selected capture
// clears its mark and its label and leaves only the label on Other.
void TstChartLabels::removingTheSelectedGraphKeepsOtherLabels()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    const Doubles x = ramp(601, 400, 0.5);
    chart.addCapture("Capture", x, triangle(x, 550, 12, 100), true);
    chart.addSpectrum("Other", x, constant(601, 20), true);
    pinLabel(chart, graphOf(chart, "Other"), 500, 20);
    pinLabel(chart, graphOf(chart, "Capture"), 450, 0);
    selectOnly(chart, graphOf(chart, "Capture"));
    chart.plotFWHM();
    QCOMPARE(chart.fwhmMarks.size(), 1);
    QCOMPARE(chart.valueLabels.size(), 3);

    chart.removeSelectedGraph();

    QVERIFY(chart.fwhmMarks.isEmpty());
    QCOMPARE(chart.valueLabels.size(), 1);
    QCOMPARE(chart.valueLabels.first().graph.data(), graphOf(chart, "Other"));
}

// With only a spectrum and nothing selected, toggleFWHM emits one newPopUp with this message and
// adds no mark or label.
void TstChartLabels::fwhmWithoutSpectrum()
{
    ChartWindow w;
    w.chart.addSpectrum("Sample", ramp(10, 400, 1), ramp(10, 0, 10), true);
    QSignalSpy popups(&w.chart, &OrlaChart::newPopUp);
    w.chart.toggleFWHM();
    QCOMPARE(popups.count(), 1);
    QCOMPARE(popups.first().first().toString(), QStringLiteral("No one capture/spectre are selected."));
    QVERIFY(w.chart.fwhmMarks.isEmpty());
    QVERIFY(w.chart.valueLabels.isEmpty());
}

// Triangles 12 nm and 3.25 pixels wide get marks titled with those widths; a peak 60 nm wide and
// one only 8 high get none.
void TstChartLabels::fwhmMarks_data()
{
    QTest::addColumn<int>("xMode");
    QTest::addColumn<int>("yMode");
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<QStringList>("firstLines");

    const Doubles nm = ramp(601, 400, 0.5);
    QTest::newRow("intensity, width 12") << 0 << 0 << nm << triangle(nm, 550, 12, 100) << QStringList{"FWHM: 12.00nm"};
    QTest::newRow("intensity, 60 nm wide") << 0 << 0 << nm << triangle(nm, 550, 60, 100) << QStringList{};
    QTest::newRow("intensity, height 8") << 0 << 0 << nm << triangle(nm, 550, 12, 8) << QStringList{};
    // %T against a reference of 1000: the dip to 40 % is marked, the one to 95 % is not.
    Doubles transmitted = dipped(nm, {{480, 40}, {620, 95}}, 12);
    // Scaling by 10 puts the 100 % baseline at the reference of 1000, so %T shows the dips at 40 %
    // and 95 %.
    for (double &v : transmitted)
        v *= 10;
    QTest::newRow("%T dips") << 0 << 2 << nm << transmitted << QStringList{"FWHM: 12.00nm"};
    const Doubles pixels = ramp(200, 0, 1);
    QTest::newRow("pixel, 3.25 wide") << 1 << 0 << pixels << triangle(pixels, 100, 3.25, 100)
                                      << QStringList{"FWHM: 3.25px"};
}

void TstChartLabels::fwhmMarks()
{
    QFETCH(int, xMode);
    QFETCH(int, yMode);
    QFETCH(Doubles, x);
    QFETCH(Doubles, y);
    QFETCH(QStringList, firstLines);

    ChartWindow w;
    OrlaChart &chart = w.chart;
    chart.setXmode(xMode, true);
    // For a %T row, a flat capture of 1000 first becomes the global reference; the next addCapture
    // then puts the data under test in the live capture.
    if (yMode != 0) {
        chart.addCapture("Capture", x, constant(x.size(), 1000), true);
        chart.setCaptureAsGlobalReference();
    }
    chart.addCapture("Capture", x, y, true);
    chart.setYmode(yMode, true);

    chart.toggleFWHM();

    QStringList shown;
    for (const ValueLabel &mark : qAsConst(chart.fwhmMarks))
        shown << firstLine(mark.text);
    QCOMPARE(shown, firstLines);
    // Marks are also entries of valueLabels, so with nothing else pinned both lists have the same
    // length.
    QCOMPARE(chart.valueLabels.size(), firstLines.size());
}

// The mark's text gives the width, then the peak sample 550 and its height 100. Toggling again
// removes the mark, and after toggling on a third time a refresh(true) removes the marks as well.
void TstChartLabels::fwhmMarksAreTemporary()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    const Doubles x = ramp(601, 400, 0.5);
    chart.addCapture("Capture", x, triangle(x, 550, 12, 100), true);

    chart.toggleFWHM();
    QCOMPARE(chart.fwhmMarks.size(), 1);
    QCOMPARE(chart.fwhmMarks.first().text->text(), QStringLiteral("FWHM: 12.00nm\nX: 550.00\nY: 100.00"));
    chart.toggleFWHM();
    QVERIFY(chart.fwhmMarks.isEmpty());
    QVERIFY(chart.valueLabels.isEmpty());

    chart.toggleFWHM();
    chart.refresh(true);
    QVERIFY(chart.fwhmMarks.isEmpty());
    QVERIFY(chart.valueLabels.isEmpty());
}

void TstChartLabels::fwhmInWaveNumberMode()
{
    ChartWindow w;
    OrlaChart &chart = w.chart;
    // About 1 cm⁻¹ per sample around 550 nm; a 0.3 nm wide peak is about 9.9 cm⁻¹ wide.
    const Doubles x = ramp(801, 540, 0.025);
    // Half height lies at 549.85 and 550.15 nm, so the expected width is 1e7/549.85 − 1e7/550.15 ≈
    // 9.92 cm⁻¹.
    chart.addCapture("Capture", x, triangle(x, 550, 0.3, 100), true);
    chart.setXmode(2, true);

    chart.toggleFWHM();

    QCOMPARE(chart.fwhmMarks.size(), 1);
    const QString title = firstLine(chart.fwhmMarks.first().text);
    QVERIFY2(title.startsWith("FWHM: ") && title.endsWith(QString::fromUtf8("cm⁻¹")), qPrintable(title));
    // mid drops the 6 characters of "FWHM: " and the 4 UTF-16 units of cm⁻¹, leaving only the
    // number.
    const double width = title.mid(6, title.size() - 6 - 4).toDouble();
    FUZZY_COMPARE_TOL(width, 1e7 / 549.85 - 1e7 / 550.15, 1e-2);
    // The mark's line ends on the peak, at 1e7/550 ≈ 18181.8 cm⁻¹.
    FUZZY_COMPARE_TOL(chart.fwhmMarks.first().line->end->coords().x(), 1e7 / 550, 1e-4);
}

// QTEST_MAIN gives the tests a full application object, which the chart widgets and dialogs need.
QTEST_MAIN(TstChartLabels)
#include "tst_chartlabels.moc"
