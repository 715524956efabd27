/*
 * Tests the timelapse surface model: how it derives shown values from raw captures and a reference
 * in each y mode, how it normalises them, and how it lays them out as rows and axis ranges with
 * titles and tick formats. Small helpers build captures from y alone, with x starting at 400 nm.
 * The later tests cover threading. Clearing frees a series off the calling thread, a large series
 * is rederived or laid out on a worker that HeldDerivation can hold back, and only the newest
 * answer is taken. differenceFromFresh is the common check: it compares the model against one
 * rebuilt from the same raw captures with the settings the model reports. Observers installed
 * through static setters are reset, and the global pool is waited on, before the locals they
 * capture go out of scope.
 */
#include "DisplayPipeline.h"
#include "FuzzyCompare.h"
#include "HeldDerivation.h"
#include "TestWaits.h"
#include "TimelapseSurface.h"
#include "TimelapseViewDrawing.h"
#include "TimelapseViewSampling.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace
{

// x from 400 nm in steps of 100 nm, one per value of y.
TimelapseCapture *captureOf(const QVector<double> &y, const QString &name = QStringLiteral("capture"))
{
    // The pointer is handed to addCapture by every test; the model then frees it on clear, as
    // clearedSeriesFreedOffTheCallingThread observes. Three values of y give x of 400, 500 and 600
    // nm.
    auto *c = new TimelapseCapture;
    for (int i = 0; i < y.size(); ++i)
        c->x << 400.0 + 100.0 * i;
    c->y = y;
    c->name = name;
    return c;
}

// Only y and the name are set, with no wavelengths, so the model pairs reference and capture
// values by position: in the derivation rows, a y beyond the reference's length passes through
// unchanged.
TimelapseCapture referenceOf(const QVector<double> &y)
{
    TimelapseCapture r;
    r.y = y;
    r.name = QStringLiteral("reference");
    return r;
}

// Inputs and expectations mark a point without value with NaN; Inf exercises the handling of
// non-finite values.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

} // namespace

// Each private slot is a test that QTest runs. A slot with a _data twin runs once for each row the
// twin adds, fetching its columns by name with QFETCH.
class TstTimelapseSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivation_data();
    void derivation();
    void pointsWithoutValueStayGaps();
    void normalisation_data();
    void normalisation();
    void reflectanceAppliesTheMaterial_data();
    void reflectanceAppliesTheMaterial();
    void viewSample_data();
    void viewSample();
    void viewSampleKeepsShownRowsAsItGrows();
    void viewDrawingByRenderer_data();
    void viewDrawingByRenderer();
    void yModeChangeKeepsNormalisation();
    void newReferenceRederivesAtOnce();
    void yRange_data();
    void yRange();
    void yTicksReadApart_data();
    void yTicksReadApart();
    void yTitleNamesTheUnit_data();
    void yTitleNamesTheUnit();
    void emptyLayout();
    void singleCaptureIsNarrowBand();
    void aspect_data();
    void aspect();
    void rowsOfDifferentLengthsAreCut();
    void manualWavelengthRange();
    void clearKeepsReference();
    void clearedSeriesFreedOffTheCallingThread();
    void clearedLargeSeriesGivesItsMemoryBack();
    void heldSeriesReadWithItsSettings_data();
    void heldSeriesReadWithItsSettings();
    void equalAxisIsHeldOnce();
    void appendedRowMatchesARebuild_data();
    void appendedRowMatchesARebuild();
    void largeSeriesRederivedOnAWorker_data();
    void largeSeriesRederivedOnAWorker();
    void largeSeriesLaidOutOnAWorker_data();
    void largeSeriesLaidOutOnAWorker();
    void onlyTheLatestAnswerIsTaken_data();
    void onlyTheLatestAnswerIsTaken();
    void answerForAClearedSeriesIsDropped_data();
    void answerForAClearedSeriesIsDropped();
    void capturesAddedMeanwhileEndWithTheAnswer_data();
    void capturesAddedMeanwhileEndWithTheAnswer();
};

// Rows give the y mode as an int whose meaning follows the row names: 0 absolute, 1 %R, 2 %T, 3
// absorbance. For the %R row, 25 over R 50 gives 25*100/50 = 50, R 0 gives NaN, 50 over 200 gives
// 25, and the fourth y, 9, has no R and stays 9.
void TstTimelapseSurface::derivation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from"); // the unit of y: counts, or a reopened file's
    QTest::addColumn<QVector<double>>("reference");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("expected");

    const int counts = TIMELAPSE_ABSOLUTE;
    const QVector<double> r{50, 0, 200};
    const QVector<double> y{25, 7, 50, 9};
    QTest::newRow("absolute ignores the reference") << 0 << counts << r << y << y;
    // No light in the reference: nothing to compare with, no value.
    QTest::newRow("%R: y*100/R, no value where R=0, y beyond R")
        << 1 << counts << r << y << QVector<double>{50, NaN, 25, 9};
    QTest::newRow("%T computes as %R") << 2 << counts << r << y << QVector<double>{50, NaN, 25, 9};
    // R of -4 lies below the dark and R of NaN is not a number, so both give no value; the third
    // point gives 30*100/100 = 30.
    QTest::newRow("%T: no value where R is below the dark or not a number")
        << 2 << counts << QVector<double>{-4, NaN, 100} << QVector<double>{3, 3, 30} << QVector<double>{NaN, NaN, 30};
    // log10(100/10) = 1. R 0 gives no value, y 0 gives none, log10(100/100) = 0, and R -1 gives
    // none. The sixth y, 42, has no R and passes through.
    QTest::newRow("absorbance: log10(R/y) only where both are above the dark")
        << 3 << counts << QVector<double>{100, 0, 100, 100, -1} << QVector<double>{10, 5, 0, 100, 3, 42}
        << QVector<double>{1, NaN, NaN, 0, NaN, 42};
    // derivation never sets an empty reference, so these rows leave y as given even in %R and
    // absorbance.
    QTest::newRow("no reference leaves y in every mode") << 1 << counts << QVector<double>() << y << y;
    QTest::newRow("no reference, absorbance") << 3 << counts << QVector<double>() << y << y;
    // A reopened file's gaps stay gaps in every mode.
    QTest::newRow("a %T file in absorbance: none where %T is not above 0")
        << 3 << int(TIMELAPSE_TRANSMITTANCE) << r << QVector<double>{10, 0, -2, NaN}
        << QVector<double>{1, NaN, NaN, NaN};
    // Absorbance goes back to %T as 100*10^-A: A of 1 gives 10 and A of 0 gives 100.
    QTest::newRow("an absorbance file's gap in %T")
        << 2 << int(TIMELAPSE_ABSORBANCE) << r << QVector<double>{1, NaN, 0} << QVector<double>{10, NaN, 100};
    // %T goes back to counts as R times the percentage: 50% of 50 is 25 and 10% of 200 is 20.
    QTest::newRow("a %T file's gap in counts")
        << 0 << int(TIMELAPSE_TRANSMITTANCE) << r << QVector<double>{50, NaN, 10} << QVector<double>{25, NaN, 20};
}

// The reference is set before the mode, and the capture's yUnit before addCapture, so the model's
// first derivation already reads the stored unit.
void TstTimelapseSurface::derivation()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(QVector<double>, reference);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, expected);

    TimelapseSurfaceModel model;
    if (!reference.isEmpty())
        model.setReference(referenceOf(reference));
    model.setYMode(mode);
    TimelapseCapture *capture = captureOf(y);
    capture->yUnit = from;
    model.addCapture(capture);
    // shownValues follows the chosen mode, while the capture's y keeps the raw input unchanged.
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), expected);
    FUZZY_COMPARE_ARRAYS(model.captures().first()->y, y);
    // The derived values are held beside the series: exactly, not in a
    // block rounded up as a growing array's.
    const QVector<float> &derived = model.captures().first()->processedY;
    QCOMPARE(derived.capacity(), derived.size());
}

// Points without value are left out of the normalisation and of the value
// axis: the rest of the capture is divided and drawn as without them, and
// the gaps stay gaps in the rows drawn.
void TstTimelapseSurface::pointsWithoutValueStayGaps()
{
    // In %T the first capture gives no value (R is 0), then 50, 100 and 25; divided by its maximum
    // of 100 that is NaN, 0.5, 1, 0.25. The second gives NaN, 25, 25, 100, hence NaN, 0.25, 0.25,
    // 1.
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({0, 1000, 2000, 4000}));
    model.setYMode(TIMELAPSE_TRANSMITTANCE);
    model.setNormalize(true);
    model.addCapture(captureOf({5, 500, 2000, 1000}));
    model.addCapture(captureOf({5, 250, 500, 4000}));
    FUZZY_COMPARE_ARRAYS(model.captures().at(0)->shownValues(), (QVector<double>{NaN, 0.5, 1, 0.25}));
    FUZZY_COMPARE_ARRAYS(model.captures().at(1)->shownValues(), (QVector<double>{NaN, 0.25, 0.25, 1}));
    // Only the points at 500 and 600 nm lie strictly inside 400 to 700 nm; they span 0.25 to 1 and
    // the gaps never enter the range.
    QCOMPARE(model.yRange().min, 0.25f);
    QCOMPARE(model.yRange().max, 1.0f);
    // point takes a capture and then a point: the second capture's first point is its gap, and its
    // last point is 1.
    QVERIFY(std::isnan(model.point(1, 0).y()));
    QCOMPARE(model.point(1, 3).y(), 1.0f);
}

// Each row runs against a reference of 1000 everywhere, with mode 0 for the counts rows and 3 for
// absorbance. maximum is the divisor the capture records.
void TstTimelapseSurface::normalisation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("expected");
    QTest::addColumn<float>("maximum");

    // x is 400, 500, 600, 700 nm; the window is 400 to 700 nm, both ends excluded.
    QTest::newRow("whole capture") << 0 << false << QVector<double>{2, 4, 8, 1} << QVector<double>{0.25, 0.5, 1, 0.125}
                                   << 8.0f;
    // Of 400, 500, 600 and 700 nm only 500 and 600 lie inside the window, so the maximum is 4, not
    // 100: 100/4 = 25, 2/4 = 0.5 and 50/4 = 12.5.
    QTest::newRow("strict window") << 0 << true << QVector<double>{100, 4, 2, 50} << QVector<double>{25, 1, 0.5, 12.5}
                                   << 4.0f;
    // log10(1000/10) = 2, log10(1000/100) = 1, log10(1000/1000) = 0 and log10(1000/1) = 3. These
    // are left undivided and maximum reads 1.
    QTest::newRow("absorbance is never divided")
        << 3 << false << QVector<double>{10, 100, 1000, 1} << QVector<double>{2, 1, 0, 3} << 1.0f;
    // Neither an all-zero nor an all-negative capture has a positive maximum to divide by, so both
    // are shown as they came, with maximum 1.
    QTest::newRow("all-zero capture stays")
        << 0 << false << QVector<double>{0, 0, 0, 0} << QVector<double>{0, 0, 0, 0} << 1.0f;
    QTest::newRow("negative capture stays")
        << 0 << false << QVector<double>{-1, -2, -3, -4} << QVector<double>{-1, -2, -3, -4} << 1.0f;
    // Inf and NaN are skipped when finding the maximum of 4, and are then divided like any other
    // value: Inf/4 stays Inf, and NaN stays NaN.
    QTest::newRow("non-finite values are not a maximum")
        << 0 << false << QVector<double>{Inf, 2, NaN, 4} << QVector<double>{Inf, 0.5, NaN, 1} << 4.0f;
}

void TstTimelapseSurface::normalisation()
{
    QFETCH(int, mode);
    QFETCH(bool, window);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, expected);
    QFETCH(float, maximum);

    TimelapseSurfaceModel model;
    model.setReference(referenceOf({1000, 1000, 1000, 1000}));
    model.setYMode(mode);
    // The window is set and enabled before normalisation is turned on, in the same order apply()
    // uses.
    model.setNormalizationRange(400.0f, 700.0f);
    model.setNormalizationRangeEnabled(window);
    model.setNormalize(true);
    model.addCapture(captureOf(y));
    const TimelapseCapture &c = *model.captures().first();
    // The flag is true even for absorbance and for undivided captures, so it records the setting,
    // not whether a division took place.
    QVERIFY(c.normalize);
    QCOMPARE(c.maximum, maximum);
    // NaN never equals NaN, so an expected gap is checked with isnan instead of being compared.
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            QVERIFY(std::isnan(c.shownY(i)));
        else
            FUZZY_COMPARE(c.shownY(i), expected[i]);
    }
    // Even with Inf among the values, both ends of the y axis stay finite.
    QVERIFY(std::isfinite(model.yRange().min) && std::isfinite(model.yRange().max));
}

// With a reference material, %R carries its coefficients as the main chart's
// %R does, from counts and to and from a file's unit. The expected values
// come from the chart's own functions, from the same counts.
void TstTimelapseSurface::reflectanceAppliesTheMaterial_data()
{
    // from is the unit the capture's y is stored in and to is the mode asked of the model; every
    // row has %R on one side of the conversion.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("counts in %R") << int(TIMELAPSE_ABSOLUTE) << int(TIMELAPSE_REFLECTANCE);
    QTest::newRow("a %T file in %R") << int(TIMELAPSE_TRANSMITTANCE) << int(TIMELAPSE_REFLECTANCE);
    QTest::newRow("an absorbance file in %R") << int(TIMELAPSE_ABSORBANCE) << int(TIMELAPSE_REFLECTANCE);
    QTest::newRow("a %R file in %T") << int(TIMELAPSE_REFLECTANCE) << int(TIMELAPSE_TRANSMITTANCE);
    QTest::newRow("a %R file in absorbance") << int(TIMELAPSE_REFLECTANCE) << int(TIMELAPSE_ABSORBANCE);
    QTest::newRow("a %R file in counts") << int(TIMELAPSE_REFLECTANCE) << int(TIMELAPSE_ABSOLUTE);
}

void TstTimelapseSurface::reflectanceAppliesTheMaterial()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const QVector<double> counts{40, 80, 120, 160};
    const QVector<double> r{100, 200, 300, 400};
    // The material's line runs from 0.25 at 400 nm to 0.65 at 800 nm, 0.001 per nm, which gives
    // 0.35, 0.45 and 0.55 at 500, 600 and 700 nm: the values c holds.
    const BaseSpectrum material{{400, 800}, {0.25, 0.65}};
    const QVector<double> x{400, 500, 600, 700};
    // The material's line at each of the capture's wavelengths, as the chart converts.
    const QVector<double> c{0.25, 0.35, 0.45, 0.55};
    // Counts stay counts; any other mode goes through DisplayPipeline::convertY with the reference
    // and c. The capture's stored y and the expected shown values therefore both come from the
    // chart's own conversion.
    const auto chartY = [&](int mode) {
        return mode == TIMELAPSE_ABSOLUTE ? counts : DisplayPipeline::convertY(mode, counts, r, c, std::numeric_limits<double>::quiet_NaN());
    };
    // A flat coefficient line could not show whether the material is applied point by point, so
    // the two ends must differ.
    QVERIFY(c.first() != c.last());

    TimelapseSurfaceModel model;
    model.setReference(referenceOf(r));
    // The material comes after the reference and before the mode, and the capture's unit is set
    // before addCapture.
    model.setReflectanceCoefficients(material);
    model.setYMode(to);
    auto *capture = captureOf(chartY(from));
    capture->yUnit = from;
    model.addCapture(capture);
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), chartY(to));
}

// With a limit of 4: five rows take every second row, 0, 2, 4. Six rows add the last, 5, which is
// off the step. Eight rows need a step of 4, giving 0 and 4 plus the last, 7. Seven rows fit 0, 2,
// 4, 6, with the last on the step.
void TstTimelapseSurface::viewSample_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("none") << 0 << 4 << QVector<int>{};
    QTest::newRow("one") << 1 << 4 << QVector<int>{0};
    QTest::newRow("all fit") << 4 << 4 << QVector<int>{0, 1, 2, 3};
    QTest::newRow("one over: every second and the last") << 5 << 4 << QVector<int>{0, 2, 4};
    QTest::newRow("last off the step") << 6 << 4 << QVector<int>{0, 2, 4, 5};
    QTest::newRow("step doubles again") << 8 << 4 << QVector<int>{0, 4, 7};
    QTest::newRow("at the limit with the last") << 7 << 4 << QVector<int>{0, 2, 4, 6};
}

void TstTimelapseSurface::viewSample()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(QVector<int>, expected);
    // timelapseViewSample takes the row count and the limit and returns the chosen row indices in
    // rising order.
    QCOMPARE(timelapseViewSample(count, limit), expected);
}

// A growing series keeps the rows already shown (all but the newest, which
// is replaced) and never shows more than the limit: appending stays valid.
void TstTimelapseSurface::viewSampleKeepsShownRowsAsItGrows()
{
    const int last = 40000;
    int reshuffles = 0;
    // The sample for a single row, [0], seeds the comparison.
    QVector<int> before = timelapseViewSample(1, TimelapseView::maxRows);
    for (int count = 2; count <= last; ++count) {
        const QVector<int> now = timelapseViewSample(count, TimelapseView::maxRows);
        QVERIFY(now.size() <= TimelapseView::maxRows);
        QCOMPARE(now.last(), count - 1);
        QCOMPARE(now.first(), 0);
        // Drops the newest row of the previous sample, which the new one may replace. The rest
        // must lead the new sample unchanged; otherwise a reshuffle is counted.
        const QVector<int> kept = before.mid(0, before.size() - 1);
        if (now.mid(0, kept.size()) != kept)
            ++reshuffles;
        before = now;
    }
    // Only when the step doubles.
    const int doublings = int(std::ceil(std::log2(double(last) / TimelapseView::maxRows)));
    QVERIFY2(reshuffles <= doublings, qPrintable(QStringLiteral("%1 > %2").arg(reshuffles).arg(doublings)));
}

void TstTimelapseSurface::viewDrawingByRenderer_data()
{
    // The renderer string decides the drawing. Software rasterisers turn off multisampling and
    // shadows. A hardware driver whose string merely mentions a compiler, a driver reached through
    // a shared graphics stack, or a virtual GPU that names its host card does not. An empty string
    // counts as hardware.
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("classic software rasteriser") << "Software Rasterizer" << true;
    QTest::newRow("Windows without a driver") << "GDI Generic" << true;
    QTest::newRow("macOS software") << "Apple Software Renderer" << true;
    QTest::newRow("AMD, its compiler named LLVM")
        << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)" << false;
    QTest::newRow("Intel through Mesa") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1080/PCIe/SSE2" << false;
    QTest::newRow("a virtual machine's GPU") << "virgl (NVIDIA GeForce GTX 1080)" << false;
    QTest::newRow("unknown") << "" << false;
}

void TstTimelapseSurface::viewDrawingByRenderer()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    const TimelapseViewDrawing drawing = timelapseViewDrawing(renderer);
    // The two effects go together: each is on exactly when the renderer is not software.
    QCOMPARE(drawing.multisampling, !software);
    QCOMPARE(drawing.shadows, !software);
}

void TstTimelapseSurface::yModeChangeKeepsNormalisation()
{
    TimelapseSurfaceModel model;
    // %R of 1, 2 and 4 against 10 is 10, 20 and 40; normalised by 40 that gives 0.25, 0.5 and 1.
    model.setReference(referenceOf({10, 10, 10}));
    model.setNormalize(true);
    model.addCapture(captureOf({1, 2, 4}));
    // A change from absolute to %R must report true.
    QVERIFY(model.setYMode(TIMELAPSE_REFLECTANCE));
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), (QVector<double>{0.25, 0.5, 1}));
    QCOMPARE(model.yTitle(), QString("%R"));
    QCOMPARE(model.yLabelFormat(), QString("%.1f%"));

    // Turning normalisation off rederives the same %R values, undivided.
    model.setNormalize(false);
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), (QVector<double>{10, 20, 40}));
}

void TstTimelapseSurface::newReferenceRederivesAtOnce()
{
    // 5 against 10 was 50%. The new reference alone rederives them: 5*100/50 = 10 and 5*100/20 =
    // 25.
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10, 10}));
    model.setYMode(TIMELAPSE_REFLECTANCE);
    model.addCapture(captureOf({5, 5}));
    model.setReference(referenceOf({50, 20}));
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), (QVector<double>{10, 25}));
}

void TstTimelapseSurface::yRange_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    // Only points strictly inside the x range (400 to 800 nm here) count.
    QTest::newRow("ends excluded") << QVector<double>{-50, 3, 9, 7, 500} << 3.0f << 9.0f;
    // A flat 5 would make an empty range, so it is widened by one on each side, to 4..6.
    QTest::newRow("all equal widen by one") << QVector<double>{5, 5, 5, 5, 5} << 4.0f << 6.0f;
    // Inside the ends lie NaN, 2 and Inf; only 2 counts, widened to 1..3.
    QTest::newRow("non-finite values are skipped") << QVector<double>{0, NaN, 2, Inf, 0} << 1.0f << 3.0f;
    // With nothing finite the range stays 0..1200, the same as an empty model's.
    QTest::newRow("nothing finite keeps the range") << QVector<double>{NaN, NaN, NaN, NaN, NaN} << 0.0f << 1200.0f;
}

void TstTimelapseSurface::yRange()
{
    QFETCH(QVector<double>, y);
    QFETCH(float, min);
    QFETCH(float, max);
    // With no reference or mode set, the raw values are the ones placed on the axes.
    TimelapseSurfaceModel model;
    model.addCapture(captureOf(y));
    QCOMPARE(model.xRange().min, 400.0f);
    QCOMPARE(model.xRange().max, 800.0f);
    QCOMPARE(model.yRange().min, min);
    QCOMPARE(model.yRange().max, max);
}

void TstTimelapseSurface::yTicksReadApart_data()
{
    // Each row gives an axis range and the fewest decimals that keep every tick label distinct; an
    // empty or reversed range gives 0.
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<int>("decimals");
    QTest::newRow("absorbance 0.28-0.33") << 0.28f << 0.33f << 2;
    // Ticks 0.0008 apart: three decimals still give two "0.302".
    QTest::newRow("absorbance 0.300-0.304") << 0.300f << 0.304f << 4;
    QTest::newRow("ratio 0-1") << 0.0f << 1.0f << 1;
    QTest::newRow("counts 0-4000") << 0.0f << 4000.0f << 0;
    // 1000 to 1001 needs one decimal although its values are large, because the ticks are a
    // fraction of one apart.
    QTest::newRow("counts 1000-1001") << 1000.0f << 1001.0f << 1;
    QTest::newRow("negative -0.02-0.03") << -0.02f << 0.03f << 2;
    QTest::newRow("empty range") << 1.0f << 1.0f << 0;
    QTest::newRow("reversed range") << 2.0f << 1.0f << 0;
}

// The value axis' ticks must never read the same: each gets a distinct label,
// with no more decimals than that takes.
void TstTimelapseSurface::yTicksReadApart()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(int, decimals);
    // segments intervals give segments + 1 ticks, both ends included.
    const int segments = TimelapseSurfaceModel::YSegmentCount;
    QCOMPARE(timelapseTickDecimals({min, max}, segments), decimals);
    // An empty or reversed range has no spread to label, so only the decimal count is checked.
    if (min >= max)
        return;
    QSet<QString> labels;
    for (int i = 0; i <= segments; ++i)
        labels.insert(QString::number(double(min) + i * (double(max) - double(min)) / segments, 'f', decimals));
    // A set drops duplicates, so any two ticks that read the same would shrink it below segments +
    // 1.
    QCOMPARE(labels.size(), segments + 1);
}

void TstTimelapseSurface::yTitleNamesTheUnit_data()
{
    // Over the three inside points, absorbance spans 0.28..0.33 and needs two decimals, as in
    // yTicksReadApart. Counts span about 4.68..5.25 and need one; percentages span about
    // 46.8..52.5 and need none.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("labelFormat");
    // Absorbance 0.28 to 0.33 on the points inside the x range.
    QTest::newRow("absorbance") << int(TIMELAPSE_ABSORBANCE) << "Absorbance"
                                << "%.2f";
    // The same values as counts and as ratios, in %.
    QTest::newRow("counts") << int(TIMELAPSE_ABSOLUTE) << "Absolute (a.u.)"
                            << "%.1f";
    QTest::newRow("transmittance") << int(TIMELAPSE_TRANSMITTANCE) << "%T"
                                   << "%.0f%";
    QTest::newRow("reflectance") << int(TIMELAPSE_REFLECTANCE) << "%R"
                                 << "%.0f%";
}

// The value axis names the unit its values are in, and its labels follow
// the range of those values.
void TstTimelapseSurface::yTitleNamesTheUnit()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, labelFormat);
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10, 10, 10, 10, 10}));
    QVector<double> y;
    // y = 10 / 10^A, so against a reference of 10 the absorbance is A again. The ends, at 400 and
    // 800 nm, fall outside the range.
    for (double absorbance : {1.0, 0.28, 0.30, 0.33, 1.0})
        y << 10.0 / std::pow(10.0, absorbance);
    model.addCapture(captureOf(y));
    // The mode is set after the capture, so the title and format must follow a rederivation, not
    // only a first derivation.
    model.setYMode(mode);
    QCOMPARE(model.yTitle(), title);
    QCOMPARE(model.yLabelFormat(), labelFormat);
}

void TstTimelapseSurface::emptyLayout()
{
    // Without captures the model offers one empty row, x 300..900 nm, y 0..1200 and z up to 10 in
    // 5 segments.
    TimelapseSurfaceModel model;
    QCOMPARE(model.rows().size(), 1);
    QVERIFY(model.rows().first().isEmpty());
    QCOMPARE(model.xRange().min, 300.0f);
    QCOMPARE(model.xRange().max, 900.0f);
    QCOMPARE(model.yRange().min, 0.0f);
    QCOMPARE(model.yRange().max, 1200.0f);
    QCOMPARE(model.zRange().max, 10.0f);
    QCOMPARE(model.zSegmentCount(), 5);
    QCOMPARE(model.aspectRatio(), 1.0f);
}

void TstTimelapseSurface::singleCaptureIsNarrowBand()
{
    // A single capture is laid out as two rows with the same points at z 0 and 0.1, a narrow band;
    // z reaches 1 in one segment.
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({1, 2, 3}));
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.rows()[0][1], QVector3D(500.0f, 2.0f, 0.0f));
    QCOMPARE(model.rows()[1][1], QVector3D(500.0f, 2.0f, 0.1f));
    QCOMPARE(model.aspectRatio(), 1.0f);
    QCOMPARE(model.horizontalAspectRatio(), 1.0f);
    QCOMPARE(model.zRange().max, 1.0f);
    QCOMPARE(model.zSegmentCount(), 1);

    // A second capture takes the place of the band: there are still two rows, now at z 0 and 1,
    // and each capture's index is its position.
    model.addCapture(captureOf({4, 5, 6}));
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.rows()[1][2], QVector3D(600.0f, 6.0f, 1.0f));
    QCOMPARE(model.captures()[1]->index, 1.0);
}

void TstTimelapseSurface::aspect_data()
{
    // The horizontal aspect falls by 0.3 for each tenfold capture count, from 1 at one capture,
    // and holds at 0.1 from 1000 captures on.
    QTest::addColumn<int>("captures");
    QTest::addColumn<float>("horizontal");
    QTest::newRow("1") << 1 << 1.0f;
    QTest::newRow("10") << 10 << 0.7f;
    QTest::newRow("100") << 100 << 0.4f;
    QTest::newRow("1000") << 1000 << 0.1f;
    QTest::newRow("5000") << 5000 << 0.1f;
}

void TstTimelapseSurface::aspect()
{
    QFETCH(int, captures);
    QFETCH(float, horizontal);
    QVERIFY(qFuzzyCompare(timelapseHorizontalAspect(captures), horizontal));
    // Above 100 captures only the function is checked; no model is built.
    if (captures > 100)
        return;
    TimelapseSurfaceModel model;
    for (int i = 0; i < captures; ++i)
        model.addCapture(captureOf({1, 2}));
    QVERIFY(qFuzzyCompare(model.horizontalAspectRatio(), horizontal));
    // aspectRatio is the reciprocal: 10 captures give 1/0.7.
    QVERIFY(qFuzzyCompare(model.aspectRatio(), 1.0f / horizontal));
    // z runs up to the capture count.
    QCOMPARE(model.zRange().max, float(captures));
}

void TstTimelapseSurface::rowsOfDifferentLengthsAreCut()
{
    // Every row is cut to the shortest capture's 2 points, whatever order the lengths came in.
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({1, 2, 3, 4}));
    model.addCapture(captureOf({1, 2}));
    model.addCapture(captureOf({1, 2, 3}));
    QCOMPARE(model.rows().size(), 3);
    for (const QVector<QVector3D> &row : model.rows())
        QCOMPARE(row.size(), 2);
}

void TstTimelapseSurface::manualWavelengthRange()
{
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({100, 1, 2, 3, 100}));
    // The chosen 450..750 nm leaves only 500, 600 and 700 nm for y, so the 100s at 400 and 800
    // drop out and y spans 1..3.
    model.setWavelengthRange(450, 750);
    model.setAutoRangeX(false);
    QCOMPARE(model.xRange().min, 450.0f);
    QCOMPARE(model.xRange().max, 750.0f);
    QCOMPARE(model.yRange().min, 1.0f);
    QCOMPARE(model.yRange().max, 3.0f);
    // Back on automatic, the captures' own 400..800 nm return.
    model.setAutoRangeX(true);
    QCOMPARE(model.xRange().max, 800.0f);
}

// Each capture comes in arrays of its own; a long series on one wavelength
// axis keeps that axis once. A different axis stays as it came.
void TstTimelapseSurface::equalAxisIsHeldOnce()
{
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({1, 2, 3}));
    model.addCapture(captureOf({4, 5, 6}));
    TimelapseCapture *shifted = captureOf({7, 8, 9});
    shifted->x[2] = 650.0;
    model.addCapture(shifted);
    const QList<TimelapseCapture *> &c = model.captures();
    // Equal x contents make the second capture share the first's array, with the same data
    // pointer, rather than hold a copy.
    QVERIFY(c[1]->x.constData() == c[0]->x.constData());
    // One differing wavelength, 650 in place of 600, keeps the third capture's own array and its
    // values.
    QVERIFY(c[2]->x.constData() != c[1]->x.constData());
    QCOMPARE(c[2]->x, (QVector<double>{400, 500, 650}));
    QCOMPARE(model.point(1, 2), QVector3D(600.0f, 6.0f, 1.0f));
    QCOMPARE(model.point(2, 2), QVector3D(650.0f, 9.0f, 2.0f));
}

void TstTimelapseSurface::clearKeepsReference()
{
    // clear drops the captures and the layout but keeps the reference and the y mode, leaving one
    // empty row and x from 300 again.
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10}));
    model.setYMode(TIMELAPSE_ABSORBANCE);
    model.addCapture(captureOf({1}));
    model.clear();
    QVERIFY(model.captures().isEmpty());
    QVERIFY(model.hasReference());
    QCOMPARE(model.yMode(), int(TIMELAPSE_ABSORBANCE));
    QCOMPARE(model.rows().size(), 1);
    QCOMPARE(model.xRange().min, 300.0f);
    // The index restarts at 0, and a capture of 1 against 10 shows as log10(10/1) = 1.
    model.addCapture(captureOf({1}));
    QCOMPARE(model.captures().first()->index, 0.0);
    FUZZY_COMPARE(model.captures().first()->shownValues()[0], 1.0);
}

// A long series takes a while to free: the caller (the window) does not.
void TstTimelapseSurface::clearedSeriesFreedOffTheCallingThread()
{
    std::atomic<QThread *> freer{nullptr};
    // The static observer runs wherever a series is released and records that thread. It must be
    // reset before freer goes out of scope.
    TimelapseSurfaceModel::setReleaseObserverForTests([&freer] { freer = QThread::currentThread(); });
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({1, 2}));
    model.addCapture(captureOf({3, 4}));
    // Shares the array with the capture until the capture is freed.
    const QVector<double> kept = model.captures().last()->y;
    QVERIFY(!kept.isDetached());
    model.clear();
    QVERIFY(model.captures().isEmpty());
    QCOMPARE(model.valueCount(), 0);
    // Waits, bounded by TestWaits::conditionMs, for the release to run.
    QTRY_VERIFY_WITH_TIMEOUT(freer.load() != nullptr, TestWaits::conditionMs);
    TimelapseSurfaceModel::setReleaseObserverForTests({});
    QVERIFY(freer.load() != QThread::currentThread());
    // Now detached: the capture's hold on the array is gone, while kept still has the values.
    QVERIFY(kept.isDetached());
    QCOMPARE(kept, (QVector<double>{3, 4}));
}

// The change made after a series is held: none, a clear, %T derived at once, %T still held on a
// worker, or %T after the worker has finished.
enum class HeldSeriesChange { None, Cleared, ModeAtOnce, ModeBeingDerived, ModeDerived };
Q_DECLARE_METATYPE(HeldSeriesChange)

void TstTimelapseSurface::heldSeriesReadWithItsSettings_data()
{
    QTest::addColumn<HeldSeriesChange>("change");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<QVector<double>>>("values");
    const QVector<QVector<double>> counts{{5, 10}, {2, 4}};
    // %T of 5 and 10 and of 2 and 4, against a reference of 10, is 50 and 100 and 20 and 40.
    const QVector<QVector<double>> percent{{50, 100}, {20, 40}};
    QTest::newRow("unchanged") << HeldSeriesChange::None << int(TIMELAPSE_ABSOLUTE) << counts;
    QTest::newRow("cleared meanwhile") << HeldSeriesChange::Cleared << int(TIMELAPSE_ABSOLUTE) << counts;
    QTest::newRow("%T derived at once") << HeldSeriesChange::ModeAtOnce << int(TIMELAPSE_TRANSMITTANCE) << percent;
    // While the worker is held, the series still reads as counts with the absolute mode.
    QTest::newRow("%T still derived on a worker")
        << HeldSeriesChange::ModeBeingDerived << int(TIMELAPSE_ABSOLUTE) << counts;
    QTest::newRow("%T derived on a worker") << HeldSeriesChange::ModeDerived << int(TIMELAPSE_TRANSMITTANCE) << percent;
}

// A worker reads a held series with the settings its values follow when it
// reads; a series cleared meanwhile is read whole, and freed once read.
void TstTimelapseSurface::heldSeriesReadWithItsSettings()
{
    QFETCH(HeldSeriesChange, change);
    QFETCH(int, mode);
    QFETCH(QVector<QVector<double>>, values);
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10, 10}));
    model.addCapture(captureOf({5, 10}, QStringLiteral("a")));
    model.addCapture(captureOf({2, 4}, QStringLiteral("b")));
    const QVector<double> kept = model.captures().last()->y;
    // The series is held before any change, then read later on another thread.
    const TimelapseHeldSeries held = model.holdSeries();
    std::optional<HeldDerivation> workers;
    // A HeldDerivation in scope sends setYMode to a worker and leaves it pending; without one, the
    // two short captures are derived at once.
    if (change == HeldSeriesChange::ModeBeingDerived || change == HeldSeriesChange::ModeDerived)
        workers.emplace();
    if (change == HeldSeriesChange::Cleared)
        model.clear();
    else if (change != HeldSeriesChange::None)
        model.setYMode(TIMELAPSE_TRANSMITTANCE);
    if (change == HeldSeriesChange::ModeDerived) {
        // Lets the held worker finish and waits until the model has taken its answer.
        workers->release();
        QTRY_VERIFY_WITH_TIMEOUT(!model.derivationPending(), TestWaits::conditionMs);
    }
    // Nothing freed before it is read.
    QVERIFY(!kept.isDetached());

    int readMode = -1;
    QStringList names;
    QVector<QVector<double>> read;
    // The read runs on a std::thread that is joined before the results are checked, so the
    // callback runs off the model's thread.
    std::thread reader([&] {
        held.read([&](const QList<TimelapseCapture *> &captures, const TimelapseDerivation &settings) {
            readMode = settings.mode;
            for (const TimelapseCapture *capture : captures) {
                names << capture->name;
                read << capture->shownValues();
            }
        });
    });
    reader.join();
    QCOMPARE(readMode, mode);
    QCOMPARE(names, (QStringList{"a", "b"}));
    QCOMPARE(read.size(), values.size());
    for (int c = 0; c < values.size(); ++c)
        FUZZY_COMPARE_ARRAYS(read[c], values[c]);
    // Once read, a cleared series goes; the model's own stays.
    read.clear();
    // For a cleared series, reading is what frees it, so the shared array soon detaches; otherwise
    // the model's own captures keep sharing it.
    if (change == HeldSeriesChange::Cleared)
        QTRY_VERIFY_WITH_TIMEOUT(kept.isDetached(), TestWaits::conditionMs);
    else
        QVERIFY(!kept.isDetached());
    // A second read finds nothing.
    bool readAgain = false;
    held.read([&](const QList<TimelapseCapture *> &, const TimelapseDerivation &) { readAgain = true; });
    QVERIFY(!readAgain);
}

// The settings a series is shown with; a fresh model given them before its
// captures is what an incremental one must equal after each capture.
struct SurfaceSettings {
    // normalize is on, mode is absolute, there is no reference, no window and automatic x, as a
    // new model is set before any step.
    bool normalize = false;
    int mode = TIMELAPSE_ABSOLUTE;
    QVector<double> reference;
    // windowMin and windowMax only count while window is true.
    bool window = false;
    float windowMin = 0.0f;
    float windowMax = 0.0f;
    // When true, x is fixed to the 450..650 nm range that apply() always sets.
    bool manualX = false;
};

// One step of a series: a capture (its y; x from 400 nm, moved by shift steps
// of 100 nm) or a setting change between captures, as the host makes it.
struct SeriesStep {
    // A step whose change is set is a setting; otherwise it is a capture made from y and shift.
    QVector<double> y;
    int shift = 0;
    std::function<void(SurfaceSettings &)> change;
};
Q_DECLARE_METATYPE(QList<SeriesStep>)

namespace
{

SeriesStep capture(const QVector<double> &y, int shift = 0)
{
    // The change is left empty, which marks the step as a capture.
    return SeriesStep{y, shift, {}};
}

SeriesStep setting(std::function<void(SurfaceSettings &)> change)
{
    // y is left empty and shift 0; only the change is used.
    return SeriesStep{{}, 0, std::move(change)};
}

TimelapseCapture *stepCapture(const SeriesStep &step)
{
    // A shift of 1 moves the capture's x to start at 500 nm.
    TimelapseCapture *c = captureOf(step.y);
    for (double &x : c->x)
        x += 100.0 * step.shift;
    return c;
}

// Point for point; a point without value matches only another one.
bool sameRows(const QVector<QVector<QVector3D>> &a, const QVector<QVector<QVector3D>> &b)
{
    // NaN is unequal to itself, so a coordinate matches when it is equal or when both are NaN.
    const auto samePoint = [](const QVector3D &p, const QVector3D &q) {
        for (int k = 0; k < 3; ++k) {
            if (p[k] != q[k] && !(std::isnan(p[k]) && std::isnan(q[k])))
                return false;
        }
        return true;
    };
    // The rows must match in count, and each row in size and point by point.
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [&](const auto &r, const auto &s) {
               return r.size() == s.size() && std::equal(r.cbegin(), r.cend(), s.cbegin(), samePoint);
           });
}

// What the host calls for each setting, in the order it calls them.
void apply(TimelapseSurfaceModel &model, const SurfaceSettings &s)
{
    // A reference replaces the model's only when one is given, so an empty one leaves whatever was
    // set before.
    if (!s.reference.isEmpty())
        model.setReference(referenceOf(s.reference));
    model.setYMode(s.mode);
    // The window is enabled before its range, and both come before normalisation is turned on.
    model.setNormalizationRangeEnabled(s.window);
    model.setNormalizationRange(s.windowMin, s.windowMax);
    model.setNormalize(s.normalize);
    model.setWavelengthRange(450, 650);
    model.setAutoRangeX(!s.manualX);
}

} // namespace

// Whatever changes between captures, the rows and axes after each capture are
// those of a series built with the settings of that moment from the start.
void TstTimelapseSurface::appendedRowMatchesARebuild_data()
{
    QTest::addColumn<QList<SeriesStep>>("steps");
    // Each helper wraps one field change as a setting step.
    const auto normalise = [](bool on) { return setting([on](SurfaceSettings &s) { s.normalize = on; }); };
    const auto mode = [](int m) { return setting([m](SurfaceSettings &s) { s.mode = m; }); };
    const auto reference = [](QVector<double> r) { return setting([r](SurfaceSettings &s) { s.reference = r; }); };
    const auto window = [](bool on, float from, float to) {
        return setting([=](SurfaceSettings &s) {
            s.window = on;
            s.windowMin = from;
            s.windowMax = to;
        });
    };
    // c4's 50 and c6's 0.4 widen the y range, c5 is flat and c3 falls and rises between points.
    const SeriesStep c1 = capture({1, 2, 3, 4}), c2 = capture({2, 3, 4, 5}), c3 = capture({3, 1, 9, 2}),
                     c4 = capture({0, 50, 2, 1}), c5 = capture({7, 7, 7, 7}), c6 = capture({120, 0.4, 60, 80});

    QTest::newRow("same grid, y range widens") << QList<SeriesStep>{c1, c2, c3, c4, c5};
    QTest::newRow("normalised from the start") << QList<SeriesStep>{normalise(true), c1, c2, c3, c4, c5};
    QTest::newRow("normalisation on between captures") << QList<SeriesStep>{c1, c2, c6, normalise(true), c4, c5};
    QTest::newRow("normalisation off between captures")
        << QList<SeriesStep>{normalise(true), c1, c2, c6, normalise(false), c4, c5};
    QTest::newRow("y mode between captures") << QList<SeriesStep>{
        reference({10, 20, 40, 80}), c1, c2, mode(TIMELAPSE_TRANSMITTANCE), c3, mode(TIMELAPSE_ABSORBANCE), c4,
        mode(TIMELAPSE_ABSOLUTE),    c5};
    QTest::newRow("normalised, then %R") << QList<SeriesStep>{
        reference({10, 20, 40, 80}), normalise(true), c1, c2, c3, mode(TIMELAPSE_REFLECTANCE), c4, c5};
    QTest::newRow("new reference between captures") << QList<SeriesStep>{
        reference({10, 20, 40, 80}), mode(TIMELAPSE_REFLECTANCE), c1, c2, c3, reference({1, 1, 1, 1}), c4, c5};
    QTest::newRow("normalisation window between captures")
        << QList<SeriesStep>{normalise(true), c1, c2, c6, window(true, 450, 650), c4, window(false, 450, 650), c5, c3};
    // Shifted by one step this capture spans 500..800 nm, so x widens to 800 and the earlier
    // points at 700 nm now lie strictly inside.
    QTest::newRow("x range widens: earlier values come inside")
        << QList<SeriesStep>{c1, c2, c3, capture({0, 50, 2, 1}, 1), c5};
    QTest::newRow("manual x range") << QList<SeriesStep>{
        setting([](SurfaceSettings &s) { s.manualX = true; }), c1, c2, c3, c4, c5};
    QTest::newRow("non-finite values") << QList<SeriesStep>{capture({1, 2, 3}), capture({2, 3, 4}),
                                                            capture({Inf, 2, 5}), capture({-Inf, 9, 1})};
    QTest::newRow("flat series") << QList<SeriesStep>{capture({5, 5}), capture({5, 5}), capture({5, 5})};
    // The third capture's extra 99 is cut off, as every row keeps the shortest length.
    QTest::newRow("longer capture is cut") << QList<SeriesStep>{capture({1, 2}), capture({2, 3}), capture({3, 4, 99})};
}

void TstTimelapseSurface::appendedRowMatchesARebuild()
{
    QFETCH(QList<SeriesStep>, steps);
    TimelapseSurfaceModel model;
    SurfaceSettings settings;
    // The starting settings are applied here just as they are to each fresh model.
    apply(model, settings);
    QList<SeriesStep> captured;
    int appended = 0;
    for (const SeriesStep &step : qAsConst(steps)) {
        if (step.change) {
            // The setting changes the running settings first, then all of them are applied again,
            // in the host's order.
            step.change(settings);
            apply(model, settings);
            continue;
        }
        captured << step;
        // Counts the captures for which addCapture reports true; at the end this must be at least
        // one.
        appended += model.addCapture(stepCapture(step)) ? 1 : 0;

        TimelapseSurfaceModel fresh;
        // The new model gets the current settings before all the captures so far; the growing
        // model must equal it exactly, with axes compared by ==.
        apply(fresh, settings);
        for (const SeriesStep &earlier : qAsConst(captured))
            fresh.addCapture(stepCapture(earlier));
        const QString where = QStringLiteral("after capture %1").arg(captured.size());
        QVERIFY2(sameRows(model.rows(), fresh.rows()), qPrintable(where));
        const std::array<AxisRange, 3> axes{model.xRange(), model.yRange(), model.zRange()};
        const std::array<AxisRange, 3> expected{fresh.xRange(), fresh.yRange(), fresh.zRange()};
        for (int a = 0; a < 3; ++a) {
            QVERIFY2(axes[a].min == expected[a].min && axes[a].max == expected[a].max,
                     qPrintable(QStringLiteral("%1: axis %2 is %3..%4, expected %5..%6")
                                    .arg(where)
                                    .arg(a)
                                    .arg(axes[a].min)
                                    .arg(axes[a].max)
                                    .arg(expected[a].min)
                                    .arg(expected[a].max)));
        }
        QCOMPARE(model.aspectRatio(), fresh.aspectRatio());
    }
    // The incremental path itself ran.
    QVERIFY(appended > 0);
}

using ModelChange = std::function<void(TimelapseSurfaceModel &)>;
Q_DECLARE_METATYPE(ModelChange)

// A cleared series of the size a long run reaches (64 MiB of values) gives
// its memory back to the system once the model has rested, off the calling
// thread. What the hand-back frees is checked by tst_freedmemory.
void TstTimelapseSurface::clearedLargeSeriesGivesItsMemoryBack()
{
    std::atomic<QThread *> giver{nullptr};
    std::atomic<int> returns{0};
    // The static observer counts returns and records the thread; it is reset only after the pool
    // has drained.
    TimelapseSurfaceModel::setMemoryReturnObserverForTests([&] {
        giver = QThread::currentThread();
        ++returns;
    });
    {
        TimelapseSurfaceModel model;
        // 1024 captures of 8192 values is 2^23 values, written as 64 << 17, and at 8 bytes each
        // that is 64 MiB.
        const QVector<double> y(8192, 1.0);
        for (int i = 0; i < 1024; ++i)
            model.addCapture(captureOf(y));
        QCOMPARE(model.valueCount(), qint64(64) << 17);
        model.clear();
        // Exactly one return comes while the model still exists, so the hand-back follows the
        // clear, not the model's destruction.
        QTRY_COMPARE_WITH_TIMEOUT(returns.load(), 1, TestWaits::conditionMs);
    }
    // Waiting on the global pool ensures no task still runs the observer once it is reset and
    // giver and returns go out of scope.
    QThreadPool::globalInstance()->waitForDone();
    TimelapseSurfaceModel::setMemoryReturnObserverForTests({});
    QVERIFY(giver.load() != QThread::currentThread());
}

namespace
{

// What differs between the model and one built afresh, from the same raw
// captures, with the settings the model says its values follow: nothing
// when its values, rows, axes and titles all belong to those settings.
QString differenceFromFresh(const TimelapseSurfaceModel &model, const ModelChange &layout = {})
{
    // The settings come from derivation(), what the values currently follow, which lags the last
    // setter while an answer is pending.
    const TimelapseDerivation &d = model.derivation();
    TimelapseSurfaceModel fresh;
    // layout runs before the settings, so a chosen x range is already in place when the captures
    // come.
    if (layout)
        layout(fresh);
    if (!d.reference.isEmpty())
        fresh.setReference(referenceOf(d.reference));
    fresh.setReflectanceCoefficients(d.material);
    fresh.setYMode(d.mode);
    fresh.setNormalizationRangeEnabled(d.window);
    fresh.setNormalizationRange(d.range.min, d.range.max);
    fresh.setNormalize(d.normalize);
    // Only x, y and yUnit are copied, so the fresh values come from the raw data alone.
    for (const TimelapseCapture *capture : model.captures()) {
        auto *copy = new TimelapseCapture;
        copy->x = capture->x;
        copy->y = capture->y;
        copy->yUnit = capture->yUnit;
        fresh.addCapture(copy);
    }
    for (int c = 0; c < model.captures().size(); ++c) {
        const TimelapseCapture &shown = *model.captures().at(c);
        const TimelapseCapture &expected = *fresh.captures().at(c);
        // processedY is compared exactly, with !=, not fuzzily.
        if (shown.processedY != expected.processedY || shown.maximum != expected.maximum ||
            shown.normalize != expected.normalize)
            return QStringLiteral("capture %1's values").arg(c);
    }
    if (model.rows() != fresh.rows())
        return QStringLiteral("rows");
    const std::array<AxisRange, 3> axes{model.xRange(), model.yRange(), model.zRange()};
    const std::array<AxisRange, 3> expected{fresh.xRange(), fresh.yRange(), fresh.zRange()};
    for (int a = 0; a < 3; ++a) {
        if (axes[a].min != expected[a].min || axes[a].max != expected[a].max)
            return QStringLiteral("axis %1: %2..%3, afresh %4..%5")
                .arg(a)
                .arg(axes[a].min)
                .arg(axes[a].max)
                .arg(expected[a].min)
                .arg(expected[a].max);
    }
    if (model.yTitle() != fresh.yTitle() || model.yLabelFormat() != fresh.yLabelFormat())
        return QStringLiteral("title %1 (%2), afresh %3 (%4)")
            .arg(model.yTitle(), model.yLabelFormat(), fresh.yTitle(), fresh.yLabelFormat());
    // An empty string means no difference was found.
    return QString();
}

// Whether the event loop turns 20 times, as it does while a worker is held.
bool eventLoopTurns()
{
    // A zero-interval timer fires once per pass of the loop. qWaitFor processes events until 20
    // ticks arrive or the time runs out, so true shows the thread is not blocked.
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    return QTest::qWaitFor([&turns] { return turns >= 20; }, TestWaits::conditionMs);
}

// Each wide capture has this many points, so WorkerValues / WidePoints captures reach the worker
// threshold.
constexpr int WidePoints = 2048;

// A capture as the board gives them: WidePoints counts from 340 nm, each
// capture and point a value of its own.
TimelapseCapture *wideCapture(int index)
{
    // x runs from 340 nm in 0.25 nm steps to 851.75 nm, and y stays within 100..999; index 1,
    // point 2 gives 100 + (37 + 22) % 900 = 159.
    auto *c = new TimelapseCapture;
    c->x.resize(WidePoints);
    c->y.resize(WidePoints);
    for (int i = 0; i < WidePoints; ++i) {
        c->x[i] = 340.0 + 0.25 * i;
        c->y[i] = 100.0 + (index * 37 + i * 11) % 900;
    }
    return c;
}

QVector<double> wideReference(double scale)
{
    // Values run from 1000 to 1096, repeating every 97 points, times scale; a scale of 2 doubles
    // every reference value.
    QVector<double> r(WidePoints);
    for (int i = 0; i < WidePoints; ++i)
        r[i] = scale * (1000.0 + i % 97);
    return r;
}

// Counts the release of a cleared series or of the values an answer
// brought (taken or dropped): each comes once the answer has been dealt with.
struct ReleaseCount {
    std::atomic<int> count{0};
    ReleaseCount()
    {
        // The observer is installed before the model is built, so every release counts.
        TimelapseSurfaceModel::setReleaseObserverForTests([this] { ++count; });
    }
    ~ReleaseCount()
    {
        // The pool is drained first and the observer reset after, so no late release writes to
        // count once it is gone.
        QThreadPool::globalInstance()->waitForDone();
        TimelapseSurfaceModel::setReleaseObserverForTests({});
    }
};

} // namespace

// A change of how the captures are derived leaves the window free while a
// large series is derived: the work runs on a worker, the event loop turns,
// and the values keep following the settings they were derived by until the
// new ones replace them in one go. A smaller series is derived at once.
void TstTimelapseSurface::largeSeriesRederivedOnAWorker_data()
{
    QTest::addColumn<int>("captures");
    QTest::addColumn<ModelChange>("change");
    // The test checks whether this many captures actually reaches WorkerValues, rather than
    // assuming it; one capture fewer stays on the caller.
    const int large = int(TimelapseSurfaceModel::WorkerValues / WidePoints);
    const ModelChange absorbance = [](TimelapseSurfaceModel &m) { m.setYMode(TIMELAPSE_ABSORBANCE); };
    QTest::newRow("a capture short: at once") << large - 1 << absorbance;
    QTest::newRow("Y mode") << large << absorbance;
    QTest::newRow("normalisation off") << large << ModelChange([](TimelapseSurfaceModel &m) { m.setNormalize(false); });
    QTest::newRow("new reference") << large << ModelChange([](TimelapseSurfaceModel &m) {
        m.setReference(referenceOf(wideReference(2.0)));
    });
    QTest::newRow("reference outdated") << large
                                        << ModelChange([](TimelapseSurfaceModel &m) { m.setReferenceValid(false); });
    QTest::newRow("reference material") << large << ModelChange([](TimelapseSurfaceModel &m) {
        m.setReflectanceCoefficients({{340, 900}, {0.2, 0.9}});
    });
    QTest::newRow("normalisation window") << large << ModelChange([](TimelapseSurfaceModel &m) {
        m.setNormalizationRangeEnabled(true);
        m.setNormalizationRange(500.0f, 700.0f);
        // refresh() follows the window setters so the change is derived now.
        m.refresh();
    });
}

void TstTimelapseSurface::largeSeriesRederivedOnAWorker()
{
    QFETCH(int, captures);
    QFETCH(ModelChange, change);
    // Given WorkerValues, HeldDerivation records in onCaller and onWorkers where each derivation
    // ran.
    HeldDerivation held(TimelapseSurfaceModel::WorkerValues);
    TimelapseSurfaceModel model;
    model.setReference(referenceOf(wideReference(1.0)));
    model.setYMode(TIMELAPSE_REFLECTANCE);
    model.setNormalize(true);
    for (int c = 0; c < captures; ++c)
        model.addCapture(wideCapture(c));
    // valueCount against WorkerValues decides the path, and must agree with captures times
    // WidePoints.
    const bool large = model.valueCount() >= TimelapseSurfaceModel::WorkerValues;
    QCOMPARE(large, captures * WidePoints >= TimelapseSurfaceModel::WorkerValues);
    const TimelapseDerivation before = model.derivation();
    // Counts the derivations the setup already ran on the caller, so the new one can be told
    // apart.
    const int derivedHere = held.onCaller().size();
    QSignalSpy derived(&model, &TimelapseSurfaceModel::derived);

    change(model);
    if (!large) {
        // Below the threshold the change is derived on the caller before it returns, with one
        // derived signal and no worker.
        QCOMPARE(derived.count(), 1);
        QVERIFY(!model.derivationPending());
        QCOMPARE(held.onCaller().size(), derivedHere + 1);
        QVERIFY(held.onWorkers().isEmpty());
    } else {
        // At or above the threshold the change stays pending on one held worker, and the caller
        // runs no derivation.
        QVERIFY(model.derivationPending());
        QTRY_COMPARE_WITH_TIMEOUT(held.onWorkers().size(), 1, TestWaits::conditionMs);
        QCOMPARE(held.onCaller().size(), derivedHere);
        // The worker is held: the event loop turns meanwhile.
        QVERIFY(eventLoopTurns());
        QCOMPARE(derived.count(), 0);
        // Until the answer, the settings and values stay the old ones and still agree with a model
        // built from them.
        QVERIFY(model.derivation() == before);
        const QString meanwhile = differenceFromFresh(model);
        QVERIFY2(meanwhile.isEmpty(), qPrintable(meanwhile));
        held.release();
        // The signal may already have come; otherwise the test waits for it.
        QVERIFY(derived.count() == 1 || derived.wait(TestWaits::conditionMs));
        QVERIFY(!model.derivationPending());
    }
    // The derivation has changed and the model agrees with one built afresh by the new settings.
    QVERIFY(model.derivation() != before);
    const QString difference = differenceFromFresh(model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstTimelapseSurface::largeSeriesLaidOutOnAWorker_data()
{
    QTest::addColumn<int>("captures");
    QTest::addColumn<ModelChange>("before");
    QTest::addColumn<ModelChange>("change");
    const int large = int(TimelapseSurfaceModel::WorkerValues / WidePoints);
    const ModelChange automatic = [](TimelapseSurfaceModel &) {};
    // A chosen range of 600..700 nm, fixed with automatic x off.
    const ModelChange chosen = [](TimelapseSurfaceModel &m) {
        m.setWavelengthRange(600, 700);
        m.setAutoRangeX(false);
    };
    QTest::newRow("a capture short: at once") << large - 1 << automatic << chosen;
    QTest::newRow("a range chosen") << large << automatic << chosen;
    QTest::newRow("the range chosen moved")
        << large << chosen << ModelChange([](TimelapseSurfaceModel &m) { m.setWavelengthRange(700, 800); });
    QTest::newRow("the captures' own range again")
        << large << chosen << ModelChange([](TimelapseSurfaceModel &m) { m.setAutoRangeX(true); });
}

// A new x range takes a new y range from every value inside it: on a worker
// for a large series, the axes shown meanwhile those before, then the axes
// of a series laid out with the new range from the start.
void TstTimelapseSurface::largeSeriesLaidOutOnAWorker()
{
    QFETCH(int, captures);
    QFETCH(ModelChange, before);
    QFETCH(ModelChange, change);
    HeldDerivation held(TimelapseSurfaceModel::WorkerValues);
    TimelapseSurfaceModel model;
    before(model);
    // Values rising with the wavelength: each x range has a y range of its own.
    for (int c = 0; c < captures; ++c) {
        TimelapseCapture *capture = wideCapture(c);
        // y = 100 + i + c rises along x, so every x range gives a y range of its own.
        for (int i = 0; i < WidePoints; ++i)
            capture->y[i] = 100.0 + i + c;
        model.addCapture(capture);
    }
    const bool large = model.valueCount() >= TimelapseSurfaceModel::WorkerValues;
    const std::array<AxisRange, 2> axesBefore{model.xRange(), model.yRange()};
    QSignalSpy derived(&model, &TimelapseSurfaceModel::derived);

    change(model);
    if (!large) {
        QVERIFY(!model.derivationPending());
        QVERIFY(held.onWorkers().isEmpty());
    } else {
        // The new layout is pending on a worker; meanwhile the x and y axes stay exactly as they
        // were.
        QVERIFY(model.derivationPending());
        QTRY_VERIFY_WITH_TIMEOUT(!held.onWorkers().isEmpty(), TestWaits::conditionMs);
        QVERIFY(eventLoopTurns());
        QCOMPARE(derived.count(), 0);
        const std::array<AxisRange, 2> meanwhile{model.xRange(), model.yRange()};
        for (int a = 0; a < 2; ++a) {
            QCOMPARE(meanwhile[a].min, axesBefore[a].min);
            QCOMPARE(meanwhile[a].max, axesBefore[a].max);
        }
        held.release();
        QVERIFY(derived.count() == 1 || derived.wait(TestWaits::conditionMs));
        QVERIFY(!model.derivationPending());
    }
    // The fresh model gets the same before and change calls for its layout.
    const QString difference = differenceFromFresh(model, [&](TimelapseSurfaceModel &fresh) {
        before(fresh);
        change(fresh);
    });
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The new x range must have moved the y range.
    QVERIFY(model.yRange().min != axesBefore[1].min || model.yRange().max != axesBefore[1].max);
}

// Changes in a row: whichever answer comes first, the values end with the
// last change's, and an older answer is never taken, not even meanwhile.
void TstTimelapseSurface::onlyTheLatestAnswerIsTaken_data()
{
    QTest::addColumn<bool>("olderAnswersLast");
    QTest::newRow("the older answer comes last") << true;
    QTest::newRow("the older answer comes first") << false;
}

void TstTimelapseSurface::onlyTheLatestAnswerIsTaken()
{
    QFETCH(bool, olderAnswersLast);
    // Built first, so it is destroyed last, after model and held, and drains the pool once both
    // are gone.
    ReleaseCount releases;
    // With no argument, HeldDerivation holds the derivation even for four short captures.
    HeldDerivation held;
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({100, 200, 400, 800}));
    for (int c = 0; c < 4; ++c)
        model.addCapture(captureOf({10.0 + c, 20, 40, 80}));
    QSignalSpy derived(&model, &TimelapseSurfaceModel::derived);

    // Two changes in a row start two derivations, and yMode still reports the mode of the values
    // shown, absolute.
    model.setYMode(TIMELAPSE_TRANSMITTANCE);
    model.setYMode(TIMELAPSE_ABSORBANCE);
    QVERIFY(model.derivationPending());
    QCOMPARE(model.yMode(), int(TIMELAPSE_ABSOLUTE));
    if (olderAnswersLast) {
        // release(mode) lets through the answer for that mode only.
        held.release(TIMELAPSE_ABSORBANCE);
        QVERIFY(derived.wait(TestWaits::conditionMs));
        QCOMPARE(model.yMode(), int(TIMELAPSE_ABSORBANCE));
        // The %T answer arrives after the newer one has been taken and is dropped.
        held.release(TIMELAPSE_TRANSMITTANCE);
    } else {
        held.release(TIMELAPSE_TRANSMITTANCE);
        // The older answer came and was dropped: nothing changed.
        QTRY_COMPARE_WITH_TIMEOUT(releases.count.load(), 1, TestWaits::conditionMs);
        QVERIFY(derived.isEmpty());
        QVERIFY(model.derivationPending());
        QCOMPARE(model.yMode(), int(TIMELAPSE_ABSOLUTE));
        const QString meanwhile = differenceFromFresh(model);
        QVERIFY2(meanwhile.isEmpty(), qPrintable(meanwhile));
        held.release(TIMELAPSE_ABSORBANCE);
    }
    // Both answers came.
    QTRY_COMPARE_WITH_TIMEOUT(releases.count.load(), 2, TestWaits::conditionMs);
    // derived fires once, for the absorbance answer only.
    QCOMPARE(derived.count(), 1);
    QVERIFY(!model.derivationPending());
    QCOMPARE(model.yMode(), int(TIMELAPSE_ABSORBANCE));
    // For the first capture, log10(100/10) = log10(200/20) = log10(400/40) = log10(800/80) = 1.
    FUZZY_COMPARE_ARRAYS(model.captures().first()->shownValues(), (QVector<double>{1, 1, 1, 1}));
    const QString difference = differenceFromFresh(model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// An answer for the captures a clear (or the open of a file) dropped is
// dropped too: the series there now keeps its own values, derived by the
// settings asked for last.
void TstTimelapseSurface::answerForAClearedSeriesIsDropped_data()
{
    QTest::addColumn<int>("refill");   // captures added after the clear
    QTest::addColumn<int>("fileMode"); // the mode of a file's columns, -1: live captures
    QTest::newRow("cleared") << 0 << -1;
    QTest::newRow("cleared, then fewer and shorter captures") << 2 << -1;
    QTest::newRow("cleared, then more captures") << 9 << -1;
    QTest::newRow("a file opened in its own mode") << 3 << int(TIMELAPSE_ABSORBANCE);
}

void TstTimelapseSurface::answerForAClearedSeriesIsDropped()
{
    QFETCH(int, refill);
    QFETCH(int, fileMode);
    ReleaseCount releases;
    HeldDerivation held;
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({100, 200, 400, 800, 1600}));
    for (int c = 0; c < 6; ++c)
        model.addCapture(captureOf({10.0 + c, 20, 40, 80, 160}));
    // Six captures of five points, with %T pending on the held worker.
    model.setYMode(TIMELAPSE_TRANSMITTANCE);
    QVERIFY(model.derivationPending());

    // clear drops the pending derivation but takes the mode asked for, %T, at once.
    model.clear();
    QVERIFY(!model.derivationPending());
    QCOMPARE(model.yMode(), int(TIMELAPSE_TRANSMITTANCE));
    // A file opened in its own mode sets that mode before its captures come.
    if (fileMode >= 0)
        model.setYMode(fileMode);
    QVector<QVector<double>> added;
    for (int c = 0; c < refill; ++c) {
        // Three points, shorter than the cleared captures', with values of their own.
        added << QVector<double>{1.0 + c, 0.5, 0.25};
        TimelapseCapture *capture = captureOf(added.last());
        capture->yUnit = std::max(fileMode, int(TIMELAPSE_ABSOLUTE));
        model.addCapture(capture);
    }
    QSignalSpy derived(&model, &TimelapseSurfaceModel::derived);
    // The answer for the cleared captures is let through only now, after the refill.
    held.release();
    // The cleared captures, then the values of the dropped answer.
    QTRY_COMPARE_WITH_TIMEOUT(releases.count.load(), 2, TestWaits::conditionMs);
    QVERIFY(derived.isEmpty());
    QCOMPARE(model.captures().size(), refill);
    for (int c = 0; c < refill; ++c) {
        QCOMPARE(model.captures().at(c)->y, added.at(c));
        // The index restarts at 0 after the clear and counts the captures added since.
        QCOMPARE(model.captures().at(c)->index, double(c));
    }
    const QString difference = differenceFromFresh(model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Captures that come while a derivation is under way are shown as the
// others are, by the settings before; with the answer, every capture and the
// layout follow the new settings, whatever the newcomers changed in it.
void TstTimelapseSurface::capturesAddedMeanwhileEndWithTheAnswer_data()
{
    QTest::addColumn<ModelChange>("base");
    QTest::addColumn<ModelChange>("change");
    QTest::addColumn<QList<SeriesStep>>("meanwhile");
    // A reference of five points, so %T has something to divide by.
    const ModelChange reference = [](TimelapseSurfaceModel &m) { m.setReference(referenceOf({10, 20, 40, 80, 160})); };
    const ModelChange transmittance = [](TimelapseSurfaceModel &m) { m.setYMode(TIMELAPSE_TRANSMITTANCE); };
    // same rises threefold per point and other falls, so each widens the value range differently.
    const SeriesStep same = capture({3, 9, 27, 81, 243}), other = capture({5, 4, 3, 2, 1});
    QTest::newRow("same points") << reference << transmittance << QList<SeriesStep>{same, other};
    QTest::newRow("a shorter capture cuts every row")
        << reference << transmittance << QList<SeriesStep>{same, capture({1, 2, 3, 4})};
    // A shift of 2 puts this capture at 600..1000 nm, widening x.
    QTest::newRow("a capture widens the x axis")
        << reference << transmittance << QList<SeriesStep>{capture({100, 100, 100, 100, 100}, 2), same};
    QTest::newRow("normalisation on") << ModelChange([reference](TimelapseSurfaceModel &m) {
        reference(m);
        m.setYMode(TIMELAPSE_TRANSMITTANCE);
    }) << ModelChange([](TimelapseSurfaceModel &m) { m.setNormalize(true); })
                                      << QList<SeriesStep>{other, same};
    // The new window starts the derivation with the first capture after it.
    QTest::newRow("a normalisation window, from the next capture") << ModelChange([](TimelapseSurfaceModel &m) {
        m.setNormalize(true);
    }) << ModelChange([](TimelapseSurfaceModel &m) {
        m.setNormalizationRangeEnabled(true);
        m.setNormalizationRange(450.0f, 650.0f);
    }) << QList<SeriesStep>{same, other, capture({9, 9, 9})};
}

void TstTimelapseSurface::capturesAddedMeanwhileEndWithTheAnswer()
{
    QFETCH(ModelChange, base);
    QFETCH(ModelChange, change);
    QFETCH(QList<SeriesStep>, meanwhile);
    HeldDerivation held;
    TimelapseSurfaceModel model;
    base(model);
    // Three captures with the base settings, before the change is made.
    for (const QVector<double> &y : {QVector<double>{1, 2, 3, 4, 5}, {50, 40, 30, 20, 10}, {7, 7, 70, 7, 7}})
        model.addCapture(captureOf(y));
    // The settings asked for, derived at once on an empty model.
    TimelapseSurfaceModel asked;
    // asked gets base, change and refresh with no captures, so its derivation is the one asked
    // for, reached at once.
    base(asked);
    change(asked);
    asked.refresh();
    QSignalSpy derived(&model, &TimelapseSurfaceModel::derived);

    change(model);
    // Each capture added while the answer is pending must match a model built afresh by the old
    // settings.
    for (const SeriesStep &step : meanwhile) {
        model.addCapture(stepCapture(step));
        QVERIFY(model.derivationPending());
        const QString difference = differenceFromFresh(model);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("meanwhile: ") + difference));
    }
    // Before the answer the model is still on its old derivation.
    QVERIFY(model.derivation() != asked.derivation());
    held.release();
    QVERIFY(derived.wait(TestWaits::conditionMs));
    QVERIFY(model.derivation() == asked.derivation());
    // Nothing added meanwhile is lost when the answer comes.
    QCOMPARE(model.captures().size(), 3 + meanwhile.size());
    const QString difference = differenceFromFresh(model);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop delivers the timers
// and the workers' answers.
QTEST_GUILESS_MAIN(TstTimelapseSurface)
#include "tst_timelapsesurface.moc"
