/*
 * Tests how OrlaChart handles references: a capture turned into the single global reference,
 * replaced or removed, a file's own reference taken from an import, and imported %T, %R or
 * absorbance values turned back into counts. They also cover the unit signals an import emits, the
 * validity and x-mode checks that stop a reference from serving spectra, and reflectance
 * coefficients applied point by point. Each test builds a fresh chart and feeds it through
 * addCapture, addSpectrum or importSpectrum. It then reads the results back through
 * spectrumObjects and the sourceY and displayY arrays. As the import rows name them, x units are 0
 * nm, 1 pixel, 2 cm-1 and 3 Raman, and y units are 0 intensity, 1 %R, 2 %T and 3 absorbance.
 */
#include "COperation.h"
#include "ChartTestSupport.h"
#include "OrlaChart.h"
#include "SpectrumObjects.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

using Spectrum::SpectrumBaseObject;
using Spectrum::SpectrumObject;

namespace
{

// Returns the reference that the spectrum of that name is computed against, or null when no
// spectrum has the name; the static_cast takes any object found to be a SpectrumObject.
const SpectrumBaseObject *referenceOf(const OrlaChart &chart, const QString &name)
{
    const auto *spectrum = static_cast<const SpectrumObject *>(chart.spectrumObjects.findSpectrumByName(name));
    return spectrum ? spectrum->reference : nullptr;
}

// Counts the entries of references flagged isGlobal, casting each one to SpReferenceObject without
// a check; the tests expect exactly one.
int globalReferenceCount(const OrlaChart &chart)
{
    int count = 0;
    for (const SpectrumBaseObject *reference : chart.spectrumObjects.references)
        count += static_cast<const Spectrum::SpReferenceObject *>(reference)->isGlobal ? 1 : 0;
    return count;
}

} // namespace

class TstChartReferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureBecomesTheGlobalReference();
    void noCaptureNoChange();
    void laterReferenceReplacesTheFirst();
    void fileReferenceOutlivesReferenceCaptures();
    void fileValuesBackToIntensities_data();
    void fileValuesBackToIntensities();
    void unitSignalsOnImport_data();
    void unitSignalsOnImport();
    void fileReferencePairsByX_data();
    void fileReferencePairsByX();
    void outdatedGlobalReferenceServesNoSpectrum();
    void referenceOfTheOtherXModeServesNoSpectrum_data();
    void referenceOfTheOtherXModeServesNoSpectrum();
    void referenceFromTheMenuServesItsOwnX_data();
    void referenceFromTheMenuServesItsOwnX();
    void referenceWithoutLightIsTold();
    void reflectanceAppliesTheMaterialAtEachPoint();
    void reflectanceFileBackToIntensities_data();
    void reflectanceFileBackToIntensities();
    void mathGraphCannotBecomeTheReference();
    void removedGlobalReferenceComesBackEmpty();
};

// Turning a capture into the global reference consumes the capture: its data move into the hidden
// GlobalReference object, and later captures point at that object.
void TstChartReferences::captureBecomesTheGlobalReference()
{
    OrlaChart chart;
    QSignalSpy referenceSet(&chart, &OrlaChart::globalReferenceSet);
    QVERIFY(!chart.hasGlobalReference());

    chart.addCapture("Capture", ramp(1024, 300, 0.5), constant(1024, 700), true);
    // Made after addCapture so that only the replots caused by setting the reference are counted.
    QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
    chart.setCaptureAsGlobalReference();

    // One replot for the change: each holds the window as long as the
    // largest graph shown takes to draw.
    QCOMPARE(replots.count(), 1);
    QVERIFY(chart.hasGlobalReference());
    // The capture no longer exists as a spectrum of its own.
    QVERIFY(!chart.spectrumObjects.findSpectrumByName("Capture"));
    const SpectrumBaseObject *global = chart.spectrumObjects.globalReference();
    QCOMPARE(global->name, QStringLiteral("GlobalReference"));
    QCOMPARE(global->processedX.size(), 1024);
    QVERIFY(!global->graph->visible());
    QCOMPARE(OrlaChart::pickedColour(global->graph), QColor(Qt::darkBlue)); // drawn in a shade that reads
    QCOMPARE(global->graph->dataCount(), 1024); // the save dialog reads the graph
    QCOMPARE(chart.spectrumObjects.references.size(), 1);
    QCOMPARE(referenceSet.count(), 1);

    // The next capture is computed against it.
    chart.addCapture("Capture", ramp(1024, 300, 0.5), constant(1024, 350), true);
    QCOMPARE(referenceOf(chart, "Capture"), global);
}

// With no capture on the chart, the call leaves the reference object, its empty state and the
// plain spectrum untouched.
void TstChartReferences::noCaptureNoChange()
{
    OrlaChart chart;
    chart.addSpectrum("Sample", ramp(10, 400, 1), constant(10, 1), true);
    const SpectrumBaseObject *before = chart.spectrumObjects.globalReference();
    chart.setCaptureAsGlobalReference();
    QCOMPARE(chart.spectrumObjects.globalReference(), before);
    QVERIFY(!chart.hasGlobalReference());
    QVERIFY(chart.spectrumObjects.findSpectrumByName("Sample"));
}

// A second reference reuses the one global slot rather than adding another, and spectra already
// shown switch to it.
void TstChartReferences::laterReferenceReplacesTheFirst()
{
    OrlaChart chart;
    chart.addCapture("Capture", ramp(10, 400, 1), constant(10, 100), true);
    chart.setCaptureAsGlobalReference();
    chart.addSpectrum("Sample", ramp(10, 400, 1), constant(10, 50), true);

    chart.addCapture("Capture", ramp(10, 400, 1), constant(10, 200), true);
    chart.setCaptureAsGlobalReference();

    QCOMPARE(globalReferenceCount(chart), 1);
    QCOMPARE(chart.spectrumObjects.references.size(), 1);
    QCOMPARE(referenceOf(chart, "Sample"), chart.spectrumObjects.globalReference());
    chart.setYmode(2, true);
    // 50 counts against the second reference of 200 give 50 / 200 x 100 = 25 %T, where the first
    // reference of 100 would have given 50.
    QCOMPARE(chart.spectrumObjects.findSpectrumByName("Sample")->displayY.first(), 25.0);
}

// An import with its own reference columns keeps that reference, named after the file, through
// later changes of the global reference.
void TstChartReferences::fileReferenceOutlivesReferenceCaptures()
{
    OrlaChart chart;
    chart.importSpectrum("file", ramp(5, 400, 1), constant(5, 40), 0, 0, ramp(5, 400, 1), constant(5, 80));
    const SpectrumBaseObject *own = referenceOf(chart, "file");
    QVERIFY(own);
    QCOMPARE(own->name, QStringLiteral("Reference_file"));
    QVERIFY(!own->graph->visible());

    chart.addCapture("Capture", ramp(5, 400, 1), constant(5, 1000), true);
    chart.setCaptureAsGlobalReference();
    chart.addCapture("Capture", ramp(5, 400, 1), constant(5, 1000), true);
    chart.setCaptureAsGlobalReference();

    QCOMPARE(referenceOf(chart, "file"), own);
    chart.setYmode(2, true);
    // 40 counts against the file's own 80 give 50 %T; against the global 1000 they would give 4.
    QCOMPARE(chart.spectrumObjects.findSpectrumByName("file")->displayY, constant(5, 50));
}

void TstChartReferences::fileValuesBackToIntensities_data()
{
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<Doubles>("values");
    QTest::addColumn<Doubles>("refY");
    QTest::addColumn<Doubles>("intensities");

    // No reference to take them back to: the values stay as they are.
    QTest::newRow("%T without reference columns") << 2 << Doubles{50, 50} << Doubles{} << Doubles{50, 50};
    // Absorbance 1 against 1000 gives 1000 x 10^-1 = 100 counts.
    QTest::newRow("absorbance 1 against 1000") << 3 << Doubles{1, 1} << Doubles{1000, 1000} << Doubles{100, 100};
}

void TstChartReferences::fileValuesBackToIntensities()
{
    QFETCH(int, yUnit);
    QFETCH(Doubles, values);
    QFETCH(Doubles, refY);
    QFETCH(Doubles, intensities);

    OrlaChart chart;
    // Reference x values exist only when the row has reference y values, so both reference columns
    // are either empty or two points long.
    const Doubles refX = refY.isEmpty() ? Doubles{} : Doubles{400, 401};
    chart.importSpectrum("file", {400, 401}, values, 0, yUnit, refX, refY);

    const SpectrumBaseObject *file = chart.spectrumObjects.findSpectrumByName("file");
    FUZZY_COMPARE_ARRAYS(file->sourceY, intensities);
    // The chart's y mode switches to the unit of the file.
    QCOMPARE(chart.yMode, yUnit);
    FUZZY_COMPARE_ARRAYS(file->displayY, values); // shown as in the file
}

void TstChartReferences::unitSignalsOnImport_data()
{
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<int>("yUnit");
    QTest::addColumn<QStringList>("signalsEmitted");

    QTest::newRow("nm, intensity") << 0 << 0 << QStringList{"force_absolute", "force_nm"};
    QTest::newRow("pixel, %R") << 1 << 1 << QStringList{"force_percentR"};
    QTest::newRow("cm-1, %T") << 2 << 2 << QStringList{"force_percentT", "force_cm1"};
    QTest::newRow("Raman, absorbance") << 3 << 3 << QStringList{"force_percentA", "force_raman"};
}

void TstChartReferences::unitSignalsOnImport()
{
    QFETCH(int, xUnit);
    QFETCH(int, yUnit);
    QFETCH(QStringList, signalsEmitted);

    OrlaChart chart;
    QStringList seen;
    // Returns a slot that checks the flag it gets is true and records its name, so seen lists the
    // signals in the order they were emitted.
    const auto record = [&seen](const char *name) {
        return [&seen, name](bool on) {
            QVERIFY(on);
            seen << name;
        };
    };
    connect(&chart, &OrlaChart::force_nm, this, record("force_nm"));
    connect(&chart, &OrlaChart::force_cm1, this, record("force_cm1"));
    connect(&chart, &OrlaChart::force_raman, this, record("force_raman"));
    connect(&chart, &OrlaChart::force_percentA, this, record("force_percentA"));
    connect(&chart, &OrlaChart::force_percentT, this, record("force_percentT"));
    connect(&chart, &OrlaChart::force_percentR, this, record("force_percentR"));
    connect(&chart, &OrlaChart::force_absolute, this, record("force_absolute"));
    // Without reference columns, so only the unit signals are tested here.
    chart.importSpectrum("file", ramp(5, 1000, 10), constant(5, 50), xUnit, yUnit, {}, {});
    QCOMPARE(seen, signalsEmitted);
    // The x mode follows the file; in the pixel row only the %R signal is expected, with no x
    // signal alongside it.
    QCOMPARE(chart.getXmode(), xUnit);
}

void TstChartReferences::fileReferencePairsByX_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("referenceX");
    QTest::addColumn<Doubles>("counts");        // the spectrum's, from its %T of 50 against its reference
    QTest::addColumn<Doubles>("transmittance"); // shown

    // NaN marks a point that has no value.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // The reference is 1000, 1500 and 2000 at 400, 401 and 402 nm, so 50 %T means 500, 750 and
    // 1000 counts; at 403 nm, 2500 gives 1250.
    QTest::newRow("same rows") << Doubles{400, 401, 402} << Doubles{400, 401, 402} << Doubles{500, 750, 1000}
                               << Doubles{50, 50, 50};
    // Files of other programs: 401 nm has no reference, 402 nm no spectrum.
    QTest::newRow("empty cells on different rows")
        << Doubles{400, 401, 403} << Doubles{400, 402, 403} << Doubles{500, none, 1250} << Doubles{50, none, 50};
    // 403 nm finds no reference row, so its count and its %T are both NaN.
    QTest::newRow("reference with fewer rows") << Doubles{400, 401, 402, 403} << Doubles{400, 401, 402}
                                               << Doubles{500, 750, 1000, none} << Doubles{50, 50, 50, none};
}

// A file's own reference pairs with its spectrum by x: each count is
// computed from the reference at its own wavelength, and where the
// reference has no value neither has the spectrum.
void TstChartReferences::fileReferencePairsByX()
{
    QFETCH(Doubles, x);
    QFETCH(Doubles, referenceX);
    QFETCH(Doubles, counts);
    QFETCH(Doubles, transmittance);

    OrlaChart chart;
    // A global reference exists first, so the check below shows that the file uses its own
    // reference and not the global one.
    chart.addCapture("Capture", ramp(4, 400, 1), constant(4, 100), true);
    chart.setCaptureAsGlobalReference();

    // The reference's count at x is 1000 + 500 (x - 400).
    Doubles referenceY;
    for (double v : referenceX)
        referenceY << 1000 + 500 * (v - 400);
    // The file's values are 50 %T (y unit 2) at every x.
    chart.importSpectrum("file", x, constant(x.size(), 50), 0, 2, referenceX, referenceY);
    const SpectrumBaseObject *file = chart.spectrumObjects.findSpectrumByName("file");
    QVERIFY(referenceOf(chart, "file") != chart.spectrumObjects.globalReference());
    FUZZY_COMPARE_ARRAYS(file->sourceY, counts);
    QCOMPARE(chart.yMode, 2);
    FUZZY_COMPARE_ARRAYS(file->displayY, transmittance);
}

void TstChartReferences::mathGraphCannotBecomeTheReference()
{
    OrlaChart chart;
    chart.addSpectrum("A", ramp(10, 400, 1), constant(10, 3), true);
    // A binary operation adding A to itself; the chart draws its result as a graph named A+A.
    COperation twice;
    twice.kind = COperation::Binary;
    twice.enabled = true;
    twice.operandA = twice.operandB = "A";
    twice.operatorText = "+";
    twice.name = "A+A";
    chart.setMathOperations({&twice});
    const SpectrumBaseObject *global = chart.spectrumObjects.globalReference();

    QCPGraph *math = chart.spectrumObjects.findByName("A+A")->graph;
    // The whole math graph is selected, as the menu action works on the selection.
    selectWhole(math);
    chart.setAsGlobalReference();

    // The global reference is still the same object, and the math graph was not consumed.
    QCOMPARE(chart.spectrumObjects.globalReference(), global);
    QVERIFY(chart.spectrumObjects.findByName("A+A"));
}

void TstChartReferences::removedGlobalReferenceComesBackEmpty()
{
    OrlaChart chart;
    chart.addCapture("Capture", ramp(10, 400, 1), constant(10, 100), true);
    chart.setCaptureAsGlobalReference();
    chart.addSpectrum("Sample", ramp(10, 400, 1), constant(10, 50), true);
    QSignalSpy absolute(&chart, &OrlaChart::force_absolute);

    // Removing the reference's graph empties the GlobalReference object but keeps it in
    // references, and the sample stays tied to it.
    chart.removeGraph(chart.getGlobalReferenceGraph());

    QVERIFY(!chart.hasGlobalReference());
    QCOMPARE(chart.spectrumObjects.references.size(), 1);
    QCOMPARE(chart.spectrumObjects.globalReference()->name, QStringLiteral("GlobalReference"));
    QCOMPARE(referenceOf(chart, "Sample"), chart.spectrumObjects.globalReference());
    // force_absolute is emitted once on the removal.
    QCOMPARE(absolute.count(), 1);
}

// A reference the acquisition no longer matches (another exposure, gain or
// dark) serves no spectrum, the live capture included; a file's own
// reference still serves its spectrum. A new reference is in force at once.
void TstChartReferences::outdatedGlobalReferenceServesNoSpectrum()
{
    OrlaChart chart;
    const Doubles x = ramp(4, 400, 1);
    chart.addCapture("Capture", x, {1000, 2000, 4000, 8000}, true);
    chart.setCaptureAsGlobalReference();
    chart.importSpectrum("file", x, constant(4, 40), 0, 0, x, constant(4, 80));
    chart.addCapture("Capture", x, {500, 500, 1000, 2000}, true);
    chart.setYmode(2, true);
    // Looked up afresh at each use, so every check reads the chart's current live capture.
    const auto capture = [&chart] { return chart.spectrumObjects.liveCapture(); };
    // 500 / 1000, 500 / 2000, 1000 / 4000 and 2000 / 8000 give 50, 25, 25 and 25 %T.
    FUZZY_COMPARE_ARRAYS(capture()->displayY, (Doubles{50, 25, 25, 25}));
    QVERIFY(chart.globalReferenceInForce());

    // The reference still exists but is no longer in force; the capture is left undrawn rather
    // than computed against it.
    chart.setGlobalReferenceValid(false);
    QVERIFY(chart.hasGlobalReference());
    QVERIFY(!chart.globalReferenceInForce());
    QVERIFY(!capture()->displayable);
    QCOMPARE(capture()->graph->dataCount(), 0);
    // Taken at the new exposure: twice the counts, never shown against the old reference.
    chart.addCapture("Capture", x, {1000, 1000, 2000, 4000}, true);
    QVERIFY(!capture()->displayable);
    QCOMPARE(capture()->graph->dataCount(), 0);
    const SpectrumBaseObject *file = chart.spectrumObjects.findSpectrumByName("file");
    QVERIFY(file->displayable);
    FUZZY_COMPARE_ARRAYS(file->displayY, constant(4, 50));

    // Said to hold again (a procedure gave the user's settings back).
    chart.setGlobalReferenceValid(true);
    // The latest capture against the old reference: 1000 / 1000 = 100, then 1000 / 2000, 2000 /
    // 4000 and 4000 / 8000 = 50.
    FUZZY_COMPARE_ARRAYS(capture()->displayY, (Doubles{100, 50, 50, 50}));

    chart.setGlobalReferenceValid(false);
    // A new reference from the latest capture (1000, 1000, 2000, 4000) is in force at once, even
    // though the old one had been marked invalid.
    chart.setCaptureAsGlobalReference();
    QVERIFY(chart.globalReferenceInForce());
    chart.addCapture("Capture", x, {500, 500, 1000, 2000}, true);
    // 500 / 1000, 500 / 1000, 1000 / 2000 and 2000 / 4000 all give 50.
    FUZZY_COMPARE_ARRAYS(capture()->displayY, constant(4, 50));
}

void TstChartReferences::referenceOfTheOtherXModeServesNoSpectrum_data()
{
    QTest::addColumn<int>("referenceMode");
    QTest::addColumn<int>("captureMode");
    QTest::addColumn<bool>("computed");
    // Modes 0 and 1 are nm and pixel; only matching modes compute 250 / 1000 = 25 %T.
    QTest::newRow("pixel reference, capture in nm") << 1 << 0 << false;
    QTest::newRow("nm reference, capture in pixel") << 0 << 1 << false;
    QTest::newRow("both in pixel") << 1 << 1 << true;
    QTest::newRow("both in nm") << 0 << 0 << true;
}

// Index by index, a pixel's count against a wavelength's means nothing.
void TstChartReferences::referenceOfTheOtherXModeServesNoSpectrum()
{
    QFETCH(int, referenceMode);
    QFETCH(int, captureMode);
    QFETCH(bool, computed);

    OrlaChart chart;
    // The x mode in force while the reference capture is taken is the one it keeps.
    chart.setXmode(referenceMode, true);
    chart.addCapture("Capture", ramp(4, 400, 1), constant(4, 1000), true);
    chart.setCaptureAsGlobalReference();
    chart.setXmode(captureMode, true);
    chart.addCapture("Capture", ramp(4, 400, 1), constant(4, 250), true);
    chart.setYmode(2, true);

    const SpectrumBaseObject *capture = chart.spectrumObjects.liveCapture();
    QCOMPARE(capture->displayable, computed);
    // A capture that is not computed has no points on its graph.
    QCOMPARE(capture->graph->dataCount(), computed ? 4 : 0);
    if (computed)
        FUZZY_COMPARE_ARRAYS(capture->displayY, constant(4, 25));
}

void TstChartReferences::referenceFromTheMenuServesItsOwnX_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<bool>("offered");          // %T, %R and absorbance enabled
    QTest::addColumn<Doubles>("transmittance"); // of the capture on 400..403 nm; empty: not drawn

    const double none = std::numeric_limits<double>::quiet_NaN();
    const Doubles nm = ramp(4, 400, 1);
    // 1e7 / nm gives the same wavelength in cm-1, e.g. 400 nm is 25000 cm-1.
    Doubles waveNumbers; // the very same wavelengths, in cm⁻¹
    for (double v : nm)
        waveNumbers << 1e7 / v;
    // 250 counts against 1000 give 25 %T at each of the four points.
    QTest::newRow("nm on the capture's points") << 0 << nm << true << constant(4, 25);
    QTest::newRow("wave numbers of the same wavelengths") << 2 << waveNumbers << false << Doubles{};
    QTest::newRow("pixels") << 1 << ramp(4, 0, 1) << false << Doubles{};
    // The reference has no 402 nm point, so the capture's third point gets NaN.
    QTest::newRow("nm with a point missing") << 0 << Doubles{400, 401, 403} << true << Doubles{25, 25, none, 25};
    // No x value matches, so every point is NaN; the capture is still displayable, just without
    // values.
    QTest::newRow("nm half a step off") << 0 << ramp(4, 400.5, 1) << true << constant(4, none);
}

// "Set as global reference" on an opened spectrum: the reference keeps its
// unit and points, serves the captures on its own x only, and is drawn in
// the chart's unit, never relabelled.
void TstChartReferences::referenceFromTheMenuServesItsOwnX()
{
    QFETCH(int, unit);
    QFETCH(Doubles, x);
    QFETCH(bool, offered);
    QFETCH(Doubles, transmittance);

    OrlaChart chart;
    // Imported as intensities of 1000 in the row's x unit; the chart is then switched to nm.
    chart.importSpectrum("opened", x, constant(x.size(), 1000), unit, 0, {}, {});
    chart.setXmode(0, true);
    QSignalSpy referenceSet(&chart, &OrlaChart::globalReferenceSet);
    chart.setSpectrumAsGlobalReference(chart.spectrumObjects.findSpectrumByName("opened"));
    // globalReferenceSet fires only in the rows where %T, %R and absorbance are offered, yet in
    // every row the global reference carries the opened spectrum's x unit.
    QCOMPARE(referenceSet.count(), offered ? 1 : 0);
    const SpectrumBaseObject *global = chart.spectrumObjects.globalReference();
    QCOMPARE(global->xUnit, unit);
    if (unit == 2) // drawn at its wavelengths
        QCOMPARE(global->displayX, ramp(4, 400, 1));

    chart.addCapture("Capture", ramp(4, 400, 1), constant(4, 250), true);
    chart.setYmode(2, true);
    const SpectrumBaseObject *capture = chart.spectrumObjects.liveCapture();
    QCOMPARE(capture->displayable, !transmittance.isEmpty());
    if (capture->displayable)
        FUZZY_COMPARE_ARRAYS(capture->displayY, transmittance);
}

// A reference that holds no light (not above the dark) at some points is
// said to have no %T, %R and absorbance there when it is taken.
void TstChartReferences::referenceWithoutLightIsTold()
{
    OrlaChart chart;
    QSignalSpy told(&chart, &OrlaChart::newPopUp);
    // The points at 0 and -2 hold no light, so the message counts 2 of 4 points.
    chart.addCapture("Capture", ramp(4, 400, 1), {0, 1000, 1000, -2}, true);
    chart.setCaptureAsGlobalReference();
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().first().toString().contains(QLatin1String("at 2 of its 4 points")),
             qPrintable(told.first().first().toString()));

    chart.addCapture("Capture", ramp(4, 400, 1), constant(4, 1000), true);
    chart.setCaptureAsGlobalReference();
    QCOMPARE(told.count(), 1); // light everywhere: nothing to say
}

// The device's grid, 1400 points from 340 nm in steps of 0.5 nm, and a
// material rising over it: a capture equal to its reference shows 100 times
// the material's coefficient at each of its points, the red end included.
void TstChartReferences::reflectanceAppliesTheMaterialAtEachPoint()
{
    Doubles grid;
    Doubles material;
    for (int i = 0; i < 1400; ++i) {
        grid << 340 + i * 0.5;
        // Starts at 0.5 and rises 0.5 / 700 per point, ending at 0.5 + 1399 x 0.5 / 700, about
        // 0.9993 at 1039.5 nm.
        material << 0.5 + i * 0.5 / 700;
    }
    OrlaChart chart;
    chart.setReflectiveCoefficients(grid, material);
    chart.addCapture("Capture", grid, constant(1400, 2000), true);
    chart.setCaptureAsGlobalReference();
    chart.addCapture("Capture", grid, constant(1400, 2000), true);
    // Y mode 1 is %R; a capture equal to its reference has a ratio of 1, so each point shows 100 x
    // the coefficient, from 50 up to about 99.93.
    chart.setYmode(1, true);

    Doubles percent;
    for (double c : material)
        percent << 100 * c;
    FUZZY_COMPARE_ARRAYS(chart.spectrumObjects.liveCapture()->displayY, percent);
}

void TstChartReferences::reflectanceFileBackToIntensities_data()
{
    QTest::addColumn<int>("xUnit");
    QTest::addColumn<Doubles>("x");
    const Doubles nm{400, 500, 600, 700};
    Doubles waveNumber;
    for (double v : nm)
        waveNumber << 1e7 / v;
    QTest::newRow("nm") << 0 << nm;
    QTest::newRow("wave number") << 2 << waveNumber;
}

// A %R file holds counts / reference x material x 100: its counts come back
// with the material divided out once, and %R shows the file's values again.
void TstChartReferences::reflectanceFileBackToIntensities()
{
    QFETCH(int, xUnit);
    QFETCH(Doubles, x);

    OrlaChart chart;
    chart.setReflectiveCoefficients({400, 500, 600, 700}, {0.5, 0.6, 0.7, 0.8});
    // 600 / 1000 x 0.5 x 100 = 30, and x 0.6, 0.7 and 0.8 give 36, 42 and 48.
    const Doubles percent{30, 36, 42, 48}; // 600 counts against 1000 at each point
    chart.importSpectrum("file", x, percent, xUnit, 1, x, constant(4, 1000));

    const SpectrumBaseObject *file = chart.spectrumObjects.findSpectrumByName("file");
    // Dividing out both the material and the reference gives 600 counts at every point.
    FUZZY_COMPARE_ARRAYS(file->sourceY, constant(4, 600));
    QCOMPARE(chart.yMode, 1);
    FUZZY_COMPARE_ARRAYS(file->displayY, percent);
}

QTEST_MAIN(TstChartReferences)
#include "tst_chartreferences.moc"
