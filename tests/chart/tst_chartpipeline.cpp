/*
 * Qt Test suite that builds an OrlaChart per test, drives it only through its public setters and
 * math operations, and then checks the named spectrum objects' display arrays, graph points, axis
 * labels and fill brush. Helpers in the anonymous namespace find objects by name, read a graph's
 * keys, promote a capture to the global reference, and fill COperation records whose generated
 * names the tests use to find the resulting math objects. Data-driven tests pair a _data function
 * that adds rows with a test that fetches them. No chart is shared between tests, but the order of
 * calls inside a test matters: the reference is taken before samples are added, and operations are
 * set before or after their operands exist.
 */
#include "COperation.h"
#include "ChartTestSupport.h"
#include "GraphPoints.h"
#include "OrlaChart.h"
#include "SpectrumObjects.h"

#include <QtTest>

#include <limits>

using Spectrum::SpectrumBaseObject;

namespace
{

// Returns whatever findByName yields; most tests dereference the result without checking it, so
// they rely on the name existing.
SpectrumBaseObject *object(const OrlaChart &chart, const QString &name)
{
    return chart.spectrumObjects.findByName(name);
}

// Collects keys in the container's iteration order, which graphHoldsItsPointsInKeyOrder shows is
// ascending key order.
Doubles graphKeys(const QCPGraph *graph)
{
    Doubles keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

// A chart whose global reference holds y = reference over x 400.. in 1 nm steps.
void takeReference(OrlaChart &chart, const Doubles &reference)
{
    // The capture must exist before setCaptureAsGlobalReference can promote it, so these two calls
    // cannot be swapped.
    chart.addCapture("Capture", ramp(reference.size(), 400, 1), reference, false);
    chart.setCaptureAsGlobalReference();
}

// The name is the plain concatenation, e.g. "Capture" "-" "GlobalReference" gives
// "Capture-GlobalReference", which is the name the chart's math object is then looked up by.
COperation binary(const QString &a, const QString &op, const QString &b)
{
    COperation operation;
    operation.kind = COperation::Binary;
    operation.enabled = true;
    operation.operandA = a;
    operation.operatorText = op;
    operation.operandB = b;
    operation.name = a + op + b;
    return operation;
}

// For operand "line" the name becomes "d/dx[line]", as derivativeOfALine expects.
COperation derivative(const QString &operand)
{
    COperation operation;
    operation.kind = COperation::Derivative;
    operation.enabled = true;
    operation.unaryOperand = operand;
    operation.derivative = QStringLiteral("d/dx");
    operation.name = QStringLiteral("d/dx[") + operand + QLatin1Char(']');
    return operation;
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TstChartPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xModes_data();
    void xModes();
    void pixelDataOnlyInPixelMode();
    void yModes_data();
    void yModes();
    void normalisation_data();
    void normalisation();
    void smoothingOfTheSelectedGraph();
    void spectralFill();
    void differenceOfCaptureAndReference();
    void operandsWithoutPoints();
    void operationWaitsForItsOperand();
    void disablingAndDeletingOperations();
    void operandsEnterNormalised();
    void derivativeOfALine();
    void customPipelinesGetNoMathObject();
    void graphsShowTheirArraysAfterEveryChange();
    void graphHoldsItsPointsInKeyOrder_data();
    void graphHoldsItsPointsInKeyOrder();
    void pointsBuiltAheadServeTheirOwnArrays_data();
    void pointsBuiltAheadServeTheirOwnArrays();
};

// Modes as the rows use them: 0 nm, 1 pixel, 2 wave number, 3 Raman shift, each with its expected
// axis label.
void TstChartPipeline::xModes_data()
{
    QTest::addColumn<int>("xMode");
    QTest::addColumn<float>("laser");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Doubles>("displayX");
    QTest::addColumn<QString>("axisLabel");

    QTest::newRow("nm") << 0 << 0.0f << true << Doubles{500, 600} << "wavelength (nm)";
    // Wave number is 1e7 / nm: 1e7 / 500 = 20000 and 1e7 / 600 ≈ 16666.6667.
    QTest::newRow("wave number") << 2 << 0.0f << true << Doubles{20000, 16666.6667}
                                 << QString::fromUtf8("wave number (cm⁻¹)");
    // Raman shift is 1e7/laser − 1e7/nm: 18796.99 − 20000 ≈ −1203.0075 and 18796.99 − 16666.67 ≈
    // 2130.3285.
    QTest::newRow("Raman shift, 532 nm laser")
        << 3 << 532.0f << true << Doubles{-1203.0075, 2130.3285} << QString::fromUtf8("Raman shift (cm⁻¹)");
    // Without a laser wavelength no shift can be computed, so the nm data is expected to be
    // hidden.
    QTest::newRow("Raman shift without laser")
        << 3 << 0.0f << false << Doubles{} << QString::fromUtf8("Raman shift (cm⁻¹)");
    QTest::newRow("pixel") << 1 << 0.0f << false << Doubles{} << "pixel";
}

void TstChartPipeline::xModes()
{
    QFETCH(int, xMode);
    QFETCH(float, laser);
    QFETCH(bool, shown);
    QFETCH(Doubles, displayX);
    QFETCH(QString, axisLabel);

    OrlaChart chart;
    // Data added as nm; the mode is switched only afterwards, so the conversion is applied to
    // existing data.
    chart.addSpectrum("nm data", {500, 600}, {1, 2}, true);
    chart.setLaserWavelength(laser);
    chart.setXmode(xMode, true);

    const SpectrumBaseObject *spectrum = object(chart, "nm data");
    QCOMPARE(chart.xAxis->label(), axisLabel);
    QCOMPARE(spectrum->displayable, shown);
    if (shown) {
        FUZZY_COMPARE_ARRAYS(spectrum->displayX, displayX);
        QCOMPARE(spectrum->graph->dataCount(), 2);
    } else {
        // A spectrum that cannot be shown in the current mode keeps no points in its graph.
        QCOMPARE(spectrum->graph->dataCount(), 0);
    }

    // Back in nm the data shows its own values again.
    chart.setXmode(0, true);
    // Exact comparison: the nm values must come back unchanged, not as a round trip through the
    // other unit.
    QCOMPARE(spectrum->displayX, (Doubles{500, 600}));
}

// Pixel indices are no wavelengths: drawn (and so written) on the pixel axis only.
void TstChartPipeline::pixelDataOnlyInPixelMode()
{
    OrlaChart chart;
    chart.setLaserWavelength(532);
    chart.setXmode(1, true);
    // Added while the axis is in pixel mode, so the data is recorded with unit 1.
    chart.addSpectrum("pixels", {10, 11, 12}, {1, 2, 3}, true);
    QCOMPARE(object(chart, "pixels")->xUnit, 1);
    // A laser is set, so Raman shift would be possible for nm data; pixel data is still refused in
    // every non-pixel mode.
    for (int mode : {0, 2, 3}) {
        chart.setXmode(mode, true);
        QVERIFY(!object(chart, "pixels")->displayable);
        QCOMPARE(graphKeys(object(chart, "pixels")->graph), Doubles{});
    }
    chart.setXmode(1, true);
    QVERIFY(object(chart, "pixels")->displayable);
    QCOMPARE(graphKeys(object(chart, "pixels")->graph), (Doubles{10, 11, 12}));
}

void TstChartPipeline::yModes_data()
{
    QTest::addColumn<int>("yMode");
    QTest::addColumn<Doubles>("reference");
    QTest::addColumn<Doubles>("sample");
    QTest::addColumn<Doubles>("expected");
    QTest::addColumn<QString>("axisLabel");

    // A NaN in an expected row marks a gap rather than a number.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Where the reference holds no light (not above the dark), there is
    // nothing to compare with: no value, a gap.
    QTest::newRow("%T of the reference itself")
        << 2 << Doubles{100, 0, 50} << Doubles{100, 0, 50} << Doubles{100, none, 100} << "Intensity (%)";
    // Reference −3 is not above the dark, so a gap; 10/100 · 100 = 10.
    QTest::newRow("%T against a reference below the dark")
        << 2 << Doubles{-3, 100} << Doubles{10, 10} << Doubles{none, 10} << "Intensity (%)";
    QTest::newRow("absorbance of the reference itself")
        << 3 << Doubles{100, 200, 50} << Doubles{100, 200, 50} << Doubles{0, 0, 0} << "Absorbance";
    // Absorbance is log10(reference / sample): 100/10 → 1; samples 0 and −1 hold no light, so
    // gaps.
    QTest::newRow("absorbance of no light has no value")
        << 3 << Doubles{100, 200, 50} << Doubles{10, 0, -1} << Doubles{1, none, none} << "Absorbance";
    // Reference 0 gives a gap; log10(100/10) = 1.
    QTest::newRow("absorbance against a reference at the dark")
        << 3 << Doubles{0, 100} << Doubles{10, 10} << Doubles{none, 1} << "Absorbance";
    // Sample points past the end of the reference have nothing to divide by and become gaps;
    // 50/100 · 100 = 50.
    QTest::newRow("reference shorter than the sample")
        << 2 << Doubles{100, 100} << Doubles{50, 50, 50, 50} << Doubles{50, 50, none, none} << "Intensity (%)";
    QTest::newRow("intensity") << 0 << Doubles{100, 100} << Doubles{5, 6} << Doubles{5, 6} << "Intensity (a.u.)";
    // Without reflectance coefficients (no board yet), %R is %T.
    QTest::newRow("%R") << 1 << Doubles{100, 100} << Doubles{50, 25} << Doubles{50, 25} << "Intensity (%)";
    QTest::newRow("%R at the dark") << 1 << Doubles{0, 100} << Doubles{50, 25} << Doubles{none, 25} << "Intensity (%)";
}

void TstChartPipeline::yModes()
{
    QFETCH(int, yMode);
    QFETCH(Doubles, reference);
    QFETCH(Doubles, sample);
    QFETCH(Doubles, expected);
    QFETCH(QString, axisLabel);

    OrlaChart chart;
    // The reference is taken first so the sample is computed against it when the y mode is set.
    takeReference(chart, reference);
    chart.addSpectrum("Sample", ramp(sample.size(), 400, 1), sample, true);
    chart.setYmode(yMode, true);

    const SpectrumBaseObject *spectrum = object(chart, "Sample");
    QVERIFY(spectrum->displayable);
    FUZZY_COMPARE_ARRAYS(spectrum->displayY, expected);
    QCOMPARE(chart.yAxis->label(), axisLabel);
    // In every row, including plain intensity, the global reference graph is expected to be
    // hidden.
    QCOMPARE(chart.getGlobalReferenceGraph()->visible(), false);
}

void TstChartPipeline::normalisation_data()
{
    QTest::addColumn<int>("yMode");
    QTest::addColumn<bool>("range");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Doubles>("expected");

    // Maximum is 8, so intensity normalisation divides by 8: 2 → 0.25, 8 → 1, 0.5 → 0.0625.
    const Doubles y{2, 8, 4, 1, 0.5};
    QTest::newRow("intensity: maximum is 1") << 0 << false << y << Doubles{0.25, 1, 0.5, 0.125, 0.0625};
    // The range 401..404 excludes its ends: the search sees 4 and 1 only.
    QTest::newRow("strict range") << 0 << true << y << Doubles{0.5, 2, 1, 0.25, 0.125};
    // Sample 1 against reference 1 gives absorbance 0 at every point, and normalisation must leave
    // it at 0.
    QTest::newRow("absorbance is never normalised") << 3 << false << Doubles{1, 1, 1, 1, 1} << Doubles{0, 0, 0, 0, 0};
    // The largest value is 0, not positive, so the divisor falls back to 1 and values stay as they
    // are.
    QTest::newRow("nothing positive: divided by 1")
        << 0 << false << Doubles{-2, -1, 0, -3, -1} << Doubles{-2, -1, 0, -3, -1};
}

void TstChartPipeline::normalisation()
{
    QFETCH(int, yMode);
    QFETCH(bool, range);
    QFETCH(Doubles, y);
    QFETCH(Doubles, expected);

    OrlaChart chart;
    // A reference of ones at x 400..404 gives the %T and absorbance rows something to divide by.
    takeReference(chart, Doubles(5, 1.0));
    chart.addSpectrum("Sample", ramp(5, 400, 1), y, true);
    chart.setYmode(yMode, true);
    chart.setNormRange(401, 404);
    chart.setNormRangeEnabled(range);
    // Range and its enabled flag are set before normalisation is switched on, so norm mode 2 picks
    // them up when it runs.
    chart.setNorm(2, true);

    FUZZY_COMPARE_ARRAYS(object(chart, "Sample")->displayY, expected);
}

void TstChartPipeline::smoothingOfTheSelectedGraph()
{
    OrlaChart chart;
    // A single 12 at index 6 makes the spreading of smoothing easy to read off at that index.
    const Doubles spike{0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0};
    takeReference(chart, spike);
    chart.addSpectrum("chosen", ramp(spike.size(), 400, 1), spike, true);
    chart.addSpectrum("other", ramp(spike.size(), 400, 1), spike, true);
    QCPGraph *chosen = object(chart, "chosen")->graph;
    // Smoothing applies to the selected graph, so only "chosen" (and the global reference) should
    // be smoothed, never "other".
    selectWhole(chosen);

    // The width is set before smoothing is turned on so the first smoothing pass already uses it.
    chart.setSmoothingWidth(2);
    chart.setSmoothing(2);

    QVERIFY(object(chart, "chosen")->smoothingEnabled);
    QVERIFY(!object(chart, "other")->smoothingEnabled);
    QVERIFY(chart.spectrumObjects.globalReference()->smoothingEnabled);
    // Applying smoothing is expected to leave no graph selected.
    QVERIFY(chart.selectedGraphs().isEmpty());
    // Width 2 spreads the spike over four samples: 12 / 4 = 3 at the centre.
    QCOMPARE(object(chart, "chosen")->processedY[6], 3.0); // the spike spread over four samples
    QCOMPARE(object(chart, "other")->processedY[6], 12.0);
}

void TstChartPipeline::spectralFill()
{
    OrlaChart chart;
    // A real size is needed for coordToPixel to give pixel positions the gradient can be checked
    // against.
    chart.resize(800, 600);
    // Data spans x 400..670, yet the gradient is expected to span 400..700 nm regardless of where
    // the data ends.
    chart.addSpectrum("Sample", ramp(10, 400, 30), constant(10, 5), true);
    QCPGraph *graph = object(chart, "Sample")->graph;

    chart.setBrushEnabled(2);
    const auto *fill = static_cast<const QLinearGradient *>(graph->brush().gradient());
    QVERIFY(fill);
    // Within a pixel of 400 nm, also after a zoom: the colours stay on their wavelengths.
    QVERIFY(qAbs(fill->start().x() - chart.xAxis->coordToPixel(400)) < 1);
    QVERIFY(qAbs(fill->finalStop().x() - chart.xAxis->coordToPixel(700)) < 1);
    // After the zoom the gradient must be rebuilt so its start stays at the pixel of 400 nm.
    chart.xAxis->setRange(350, 450);
    fill = static_cast<const QLinearGradient *>(graph->brush().gradient());
    QVERIFY(qAbs(fill->start().x() - chart.xAxis->coordToPixel(400)) < 1);
    QCOMPARE(fill->stops().at(1), QGradientStop(0.01, QColor(91, 10, 86)));

    // Outside nm mode the spectral fill is dropped entirely.
    chart.setXmode(2, true);
    QCOMPARE(graph->brush().style(), Qt::NoBrush);
}

void TstChartPipeline::differenceOfCaptureAndReference()
{
    OrlaChart chart;
    // 20 reference points at x 400..419 with y 10.
    takeReference(chart, constant(20, 10));                                 // x 400..419
    chart.addCapture("Capture", ramp(10, 410, 1), constant(10, 30), true); // x 410..419... shorter
    COperation difference = binary("Capture", "-", "GlobalReference");
    // Operations are set after both operands exist, so the math object is computed at once.
    chart.setMathOperations({&difference});

    const SpectrumBaseObject *math = object(chart, "Capture-GlobalReference");
    QVERIFY(math);
    QVERIFY(math->displayable);
    // The result carries unit 4, its own unit rather than the operands' nm.
    QCOMPARE(math->xUnit, 4);
    QCOMPARE(math->displayX.size(), 20);
    FUZZY_COMPARE(math->displayX.first(), 400.0);
    // 20 points spaced 19/20 apart from 400: the last is 400 + 19 · 0.95 = 418.05.
    FUZZY_COMPARE(math->displayX.last(), 400 + 19 * 19.0 / 20);
    // At x 400 only the reference has data, so 0 − 10 = −10; at the end 30 − 10 = 20.
    FUZZY_COMPARE(math->displayY.first(), -10.0); // no capture point there
    FUZZY_COMPARE(math->displayY.last(), 20.0);
    QCOMPARE(OrlaChart::pickedColour(math->graph), QColor(Qt::blue)); // drawn in a shade that reads
    QCOMPARE(math->graph->dataCount(), 20);
}

void TstChartPipeline::operandsWithoutPoints()
{
    // A default chart already holds a global reference object with no points, so the operations
    // find their operand but nothing to compute from.
    OrlaChart chart; // the global reference is there, without points
    chart.addCapture("Capture", ramp(10, 400, 1), constant(10, 30), true);
    COperation difference = binary("Capture", "-", "GlobalReference");
    COperation derived = derivative("GlobalReference");
    chart.setMathOperations({&difference, &derived});

    for (const QString &name : {difference.name, derived.name}) {
        QVERIFY(!object(chart, name)->displayable);
        QCOMPARE(object(chart, name)->graph->dataCount(), 0);
    }
}

void TstChartPipeline::operationWaitsForItsOperand()
{
    OrlaChart chart;
    chart.addSpectrum("A", ramp(10, 400, 1), constant(10, 3), true);
    COperation sum = binary("A", "+", "B");
    chart.setMathOperations({&sum});
    // Operand "B" does not exist yet, so the sum is created with an empty graph.
    QCOMPARE(object(chart, "A+B")->graph->dataCount(), 0);

    // Adding the missing operand recomputes the waiting operation: 3 + 4 = 7 at each of the 10
    // points.
    chart.addSpectrum("B", ramp(10, 400, 1), constant(10, 4), true);
    QCOMPARE(object(chart, "A+B")->graph->dataCount(), 10);
    FUZZY_COMPARE(object(chart, "A+B")->displayY.first(), 7.0);
}

void TstChartPipeline::disablingAndDeletingOperations()
{
    OrlaChart chart;
    // A real size is needed so createItemBox receives meaningful pixel coordinates.
    chart.resize(800, 600);
    chart.addSpectrum("A", ramp(10, 400, 1), constant(10, 3), true);
    COperation product = binary("A", "*", "A");
    chart.setMathOperations({&product});
    QCPGraph *graph = object(chart, "A*A")->graph;
    QCOMPARE(graph->dataCount(), 10);

    // Disabling keeps the math object and its graph pointer but empties the graph.
    product.enabled = false;
    chart.setMathOperations({&product});
    QCOMPARE(chart.spectrumObjects.mathObjects.size(), 1);
    QCOMPARE(graph->dataCount(), 0);

    product.enabled = true;
    chart.setMathOperations({&product});
    // createItemBox is called by name through the meta-object at the pixel of x 405, y 9 (3 · 3),
    // labelling the selected graph once.
    selectWhole(graph);
    QMetaObject::invokeMethod(&chart, "createItemBox", Q_ARG(float, float(chart.xAxis->coordToPixel(405))),
                              Q_ARG(float, float(chart.yAxis->coordToPixel(9))));
    QCOMPARE(chart.valueLabels.size(), 1);

    // An empty list removes the math object, its graph from the plot and the value label attached
    // to it.
    chart.setMathOperations({});
    QVERIFY(chart.spectrumObjects.mathObjects.isEmpty());
    QVERIFY(!chart.hasPlottable(graph));
    QVERIFY(chart.valueLabels.isEmpty());
}

void TstChartPipeline::operandsEnterNormalised()
{
    OrlaChart chart;
    chart.addSpectrum("A", ramp(10, 400, 1), constant(10, 4), true);
    chart.addSpectrum("B", ramp(10, 400, 1), constant(10, 8), true);
    COperation sum = binary("A", "+", "B");
    chart.setMathOperations({&sum});
    // Normalisation is switched on after the operation exists; operands are normalised first, so
    // constant 4 and 8 each become 1 and the sum is 2.
    chart.setNorm(2, true);

    // 1 + 1, not (4 + 8) / 12.
    for (double y : object(chart, "A+B")->displayY)
        FUZZY_COMPARE(y, 2.0);
}

void TstChartPipeline::derivativeOfALine()
{
    OrlaChart chart;
    Doubles y;
    // y = 2x + 1 has slope 2 everywhere, so the derivative away from the ends should be 2.
    for (double x : ramp(50, 400, 1))
        y << 2 * x + 1;
    chart.addSpectrum("line", ramp(50, 400, 1), y, true);
    COperation slope = derivative("line");
    chart.setMathOperations({&slope});

    const Doubles result = object(chart, "d/dx[line]")->displayY;
    QCOMPARE(result.size(), 50);
    // The first and last points have no neighbour on one side and are expected to be exactly 0.
    QCOMPARE(result.first(), 0.0);
    QCOMPARE(result.last(), 0.0);
    FUZZY_COMPARE_TOL(result[25], 2.0, 1e-3);
}

void TstChartPipeline::customPipelinesGetNoMathObject()
{
    OrlaChart chart;
    COperation pipeline;
    pipeline.kind = COperation::CustomPipeline;
    pipeline.enabled = true;
    pipeline.name = "myPipeline";
    chart.setMathOperations({&pipeline});
    // A custom pipeline operation produces no entry among the math objects.
    QVERIFY(chart.spectrumObjects.mathObjects.isEmpty());
}

// Graphs are not given arrays they show already: after every change of
// unit, mode, smoothing or normalisation, and a second file opened (a
// descending axis), each graph shows its object's arrays as they are now,
// never those of a step before.
void TstChartPipeline::graphsShowTheirArraysAfterEveryChange()
{
    OrlaChart chart;
    // A laser is set so the Raman shift step (mode 3) leaves nm spectra displayable.
    chart.setLaserWavelength(532);
    takeReference(chart, Doubles{10, 20, 40, 20, 10});
    chart.importSpectrum("Opened", ramp(5, 400, 1), Doubles{50, 10, 30, 20, 40}, 0, 2, {}, {});
    chart.addSpectrum("Sample", ramp(5, 400, 1), Doubles{1, 9, 4, 7, 2}, true);
    const auto openSecondFile = [&] {
        // The second file's x values descend (25000 down to 20000), checking that a descending
        // axis still ends up in the graph matching its arrays.
        chart.importSpectrum("Second", Doubles{25000, 24000, 22000, 20000}, Doubles{4, 3, 2, 1}, 2, 0, {}, {});
    };
    // Changes are applied cumulatively in this order, so each check sees the state left by every
    // earlier step.
    const QList<std::function<void()>> changes{
        [&] { chart.setNorm(1, true); },        [&] { chart.setXmode(2, true); },
        [&] { chart.setSmoothing(1); },         [&] { chart.setYmode(0, true); },
        [&] { chart.setNorm(0, true); },        [&] { chart.setXmode(0, true); },
        [&] { chart.setYmode(2, true); },       [&] { chart.setSmoothing(0); },
        [&] { chart.setXmode(3, true); },       [&] { chart.setNorm(1, true); },
        [&] { chart.refresh(true); },           [&] { chart.setYmode(3, true); },
        openSecondFile,                         [&] { chart.setSmoothing(1); },
        [&] { chart.setXmode(0, true); },       [&] { chart.setNorm(0, true); },
    };
    for (int step = 0; step < changes.size(); ++step) {
        changes[step]();
        for (const SpectrumBaseObject *spectrum : chart.spectrumObjects.spectra) {
            // Hidden or undisplayable spectra are skipped, since their graphs need not match their
            // arrays.
            if (!spectrum->graph->visible() || !spectrum->displayable)
                continue;
            // Both sides go into maps keyed by x, so the comparison ignores order and compares
            // value for each key.
            QMap<double, double> shown;
            for (auto it = spectrum->graph->data()->constBegin(); it != spectrum->graph->data()->constEnd(); ++it)
                shown.insert(it->key, it->value);
            QMap<double, double> arrays;
            for (int i = 0; i < spectrum->displayX.size(); ++i)
                arrays.insert(spectrum->displayX[i], spectrum->displayY[i]);
            // The message names the step index and spectrum so a failure shows which change left
            // stale points.
            QVERIFY2(shown == arrays, qPrintable(QStringLiteral("step %1, %2").arg(step).arg(spectrum->name)));
        }
    }
}

using Points = QVector<QPointF>;

void TstChartPipeline::graphHoldsItsPointsInKeyOrder_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<Points>("held");

    const Points rising{{1, 10}, {2, 20}, {3, 30}};
    QTest::newRow("ascending") << Doubles{1, 2, 3} << Doubles{10, 20, 30} << rising;
    QTest::newRow("descending") << Doubles{3, 2, 1} << Doubles{30, 20, 10} << rising;
    // Equal keys keep their array order when the input ascends: 21 before 22.
    QTest::newRow("repeated x, ascending")
        << Doubles{1, 2, 2, 3} << Doubles{10, 21, 22, 30} << Points{{1, 10}, {2, 21}, {2, 22}, {3, 30}};
    // With descending input the equal keys come out reversed, 22 before 21, as the whole array is
    // turned around.
    QTest::newRow("repeated x, descending")
        << Doubles{3, 2, 2, 1} << Doubles{30, 21, 22, 10} << Points{{1, 10}, {2, 22}, {2, 21}, {3, 30}};
    // Unordered input is expected to be sorted by key.
    QTest::newRow("unordered") << Doubles{2, 3, 1} << Doubles{20, 30, 10} << rising;
    // The extra x value 0 has no y and is dropped; pairs are taken by index, 3–30, 2–20, 1–10.
    QTest::newRow("more x than values") << Doubles{3, 2, 1, 0} << Doubles{30, 20, 10} << rising;

    // Room for these is taken in huge pages.
    constexpr int many = 300000;
    Doubles x(many);
    Doubles y(many);
    Points held(many);
    for (int i = 0; i < many; ++i) {
        // x descends from 10000 in steps of 0.01; y cycles through 977 values so misplaced points
        // would show.
        x[i] = 10000.0 - i * 0.01;
        y[i] = i % 977;
        // Filling held from the back makes the expected list ascend in key.
        held[many - 1 - i] = {x[i], y[i]};
    }
    QTest::newRow("300,000 points, descending") << x << y << held;
}

// A graph holds its points in key order, each value with its own x, however
// its arrays come.
void TstChartPipeline::graphHoldsItsPointsInKeyOrder()
{
    QFETCH(Doubles, x);
    QFETCH(Doubles, y);
    QFETCH(Points, held);
    OrlaChart chart;
    chart.addSpectrum(QStringLiteral("Sample"), x, y, false);
    Points points;
    const QCPGraphDataContainer &data = *object(chart, QStringLiteral("Sample"))->graph->data();
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        points << QPointF(it->key, it->value);
    QCOMPARE(points, held);
}

void TstChartPipeline::pointsBuiltAheadServeTheirOwnArrays_data()
{
    // True builds the ahead points from fresh copies with equal values, so sharing must depend on
    // the arrays' identity and not their contents.
    QTest::addColumn<bool>("copies");   // built for arrays of equal values but other data
    QTest::addColumn<bool>("normalised"); // the chart shows other arrays than those imported
    QTest::addColumn<bool>("spectrumTaken");
    QTest::addColumn<bool>("referenceTaken");
    // Only the arrays handed to the import itself, shown unnormalised, should have their ahead
    // points taken.
    QTest::newRow("the arrays imported") << false << false << true << true;
    QTest::newRow("copies of them") << true << false << false << false;
    QTest::newRow("normalised on the way") << false << true << false << false;
}

// Points built ahead (as a file's read builds them) are what the graphs of
// those very arrays draw, the spectrum's and its reference's, shared rather
// than built again; graphs of other arrays build their own, from what they
// show.
void TstChartPipeline::pointsBuiltAheadServeTheirOwnArrays()
{
    QFETCH(bool, copies);
    QFETCH(bool, normalised);
    QFETCH(bool, spectrumTaken);
    QFETCH(bool, referenceTaken);
    // 2000 wavenumbers from 25000 down in steps of 2.
    const Doubles x = ramp(2000, 25000, -2); // wavenumbers: descending
    Doubles y(x.size());
    for (int i = 0; i < y.size(); ++i)
        y[i] = 100 + i % 37;
    const Doubles reference = constant(x.size(), 500);
    // Without copies, the very x, y and reference arrays later passed to importSpectrum are used
    // to build the points.
    const auto builtFor = [copies](const Doubles &keys, const Doubles &values) {
        return copies ? GraphPoints::of(Doubles(keys.cbegin(), keys.cend()), Doubles(values.cbegin(), values.cend()))
                      : GraphPoints::of(keys, values);
    };
    const ReadyGraphPoints ready{builtFor(x, y), builtFor(x, reference)};

    OrlaChart chart;
    // Normalisation is set without a refresh, before import, so the shown arrays differ from the
    // imported ones in the normalised row.
    chart.setNorm(normalised ? 1 : 0, false);
    // Points are offered just before the import and withdrawn right after so no later graph can
    // take them.
    chart.offerGraphPoints(ready);
    chart.importSpectrum(QStringLiteral("Opened"), x, y, 2, 0, x, reference);
    chart.offerGraphPoints({});

    const auto *spectrum = static_cast<const Spectrum::SpectrumObject *>(object(chart, QStringLiteral("Opened")));
    QVERIFY(spectrum && spectrum->reference);
    const auto sharedWith = [](const QCPGraph *graph, const GraphPoints &built) {
        // Storage is shared when the graph's first point has the same address as the first point
        // built ahead.
        return &*graph->data()->constBegin() == &*built.points().constBegin();
    };
    QCOMPARE(sharedWith(spectrum->reference->graph, ready[1]), referenceTaken);
    QCOMPARE(sharedWith(spectrum->graph, ready[0]), spectrumTaken);
    // What the spectrum's graph draws: its shown arrays, in key order.
    const QCPGraphDataContainer &points = *spectrum->graph->data();
    // Whether shared or built fresh, the graph must equal points built from the shown arrays, in
    // key order.
    const GraphPoints own = GraphPoints::of(spectrum->displayX, spectrum->displayY);
    QCOMPARE(points.size(), x.size());
    QCOMPARE(points.size(), own.points().size());
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(points.at(i)->key, own.points().at(i)->key);
        QCOMPARE(points.at(i)->value, own.points().at(i)->value);
    }
}

// QTEST_MAIN supplies the main function that runs every test slot of TstChartPipeline.
QTEST_MAIN(TstChartPipeline)
#include "tst_chartpipeline.moc"
