#include "FuzzyCompare.h"
#include "TimelapseSurface.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <limits>

namespace
{

// x from 400 nm in steps of 100 nm, one per value of y.
TimelapseCapture *captureOf(const QVector<double> &y, const QString &name = QStringLiteral("capture"))
{
    auto *c = new TimelapseCapture;
    for (int i = 0; i < y.size(); ++i)
        c->x << 400.0 + 100.0 * i;
    c->y = y;
    c->name = name;
    return c;
}

TimelapseCapture referenceOf(const QVector<double> &y)
{
    TimelapseCapture r;
    r.y = y;
    r.name = QStringLiteral("reference");
    return r;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

} // namespace

class TstTimelapseSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivation_data();
    void derivation();
    void normalisation_data();
    void normalisation();
    void yModeChangeKeepsNormalisation();
    void newReferenceRederivesAtOnce();
    void yRange_data();
    void yRange();
    void emptyLayout();
    void singleCaptureIsNarrowBand();
    void aspect_data();
    void aspect();
    void rowsOfDifferentLengthsAreCut();
    void manualWavelengthRange();
    void clearKeepsReference();
    void appendedRowMatchesARebuild_data();
    void appendedRowMatchesARebuild();
};

void TstTimelapseSurface::derivation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<double>>("reference");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("expected");

    const QVector<double> r{50, 0, 200};
    const QVector<double> y{25, 7, 50, 9};
    QTest::newRow("absolute ignores the reference") << 0 << r << y << y;
    QTest::newRow("%R: y*100/R, 0 where R=0, y beyond R") << 1 << r << y << QVector<double>{50, 0, 25, 9};
    QTest::newRow("%T computes as %R") << 2 << r << y << QVector<double>{50, 0, 25, 9};
    QTest::newRow("absorbance: log10(R/y) only where both are positive")
        << 3 << QVector<double>{100, 0, 100, 100, -1} << QVector<double>{10, 5, 0, 100, 3, 42}
        << QVector<double>{1, 0, 0, 0, 0, 42};
    QTest::newRow("no reference leaves y in every mode") << 1 << QVector<double>() << y << y;
    QTest::newRow("no reference, absorbance") << 3 << QVector<double>() << y << y;
}

void TstTimelapseSurface::derivation()
{
    QFETCH(int, mode);
    QFETCH(QVector<double>, reference);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, expected);

    TimelapseSurfaceModel model;
    if (!reference.isEmpty())
        model.setReference(referenceOf(reference));
    model.setYMode(mode);
    model.addCapture(captureOf(y));
    FUZZY_COMPARE_ARRAYS(model.captures().first()->processedY, expected);
    QCOMPARE(model.captures().first()->y, y);
}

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
    QTest::newRow("strict window") << 0 << true << QVector<double>{100, 4, 2, 50} << QVector<double>{25, 1, 0.5, 12.5}
                                   << 4.0f;
    QTest::newRow("absorbance is never divided")
        << 3 << false << QVector<double>{10, 100, 1000, 1} << QVector<double>{2, 1, 0, 3} << 1.0f;
    QTest::newRow("all-zero capture stays")
        << 0 << false << QVector<double>{0, 0, 0, 0} << QVector<double>{0, 0, 0, 0} << 1.0f;
    QTest::newRow("negative capture stays")
        << 0 << false << QVector<double>{-1, -2, -3, -4} << QVector<double>{-1, -2, -3, -4} << 1.0f;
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
    model.setNormalizationRange(400.0f, 700.0f);
    model.setNormalizationRangeEnabled(window);
    model.setNormalize(true, true);
    model.addCapture(captureOf(y));
    const TimelapseCapture &c = *model.captures().first();
    QVERIFY(c.normalize);
    QCOMPARE(c.maximum, maximum);
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            QVERIFY(std::isnan(c.processedY[i]));
        else
            FUZZY_COMPARE(c.processedY[i], expected[i]);
    }
    QVERIFY(std::isfinite(model.yRange().min) && std::isfinite(model.yRange().max));
}

void TstTimelapseSurface::yModeChangeKeepsNormalisation()
{
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10, 10, 10}));
    model.setNormalize(true, true);
    model.addCapture(captureOf({1, 2, 4}));
    QVERIFY(model.setYMode(TIMELAPSE_REFLECTANCE));
    FUZZY_COMPARE_ARRAYS(model.captures().first()->processedY, (QVector<double>{0.25, 0.5, 1}));
    QCOMPARE(model.yTitle(), QString("Intensity (%)"));
    QCOMPARE(model.yLabelFormat(), QString("%.2f%"));

    model.setNormalize(false, true);
    FUZZY_COMPARE_ARRAYS(model.captures().first()->processedY, (QVector<double>{10, 20, 40}));
}

void TstTimelapseSurface::newReferenceRederivesAtOnce()
{
    TimelapseSurfaceModel model;
    model.setReference(referenceOf({10, 10}));
    model.setYMode(TIMELAPSE_REFLECTANCE);
    model.addCapture(captureOf({5, 5}));
    model.setReference(referenceOf({50, 20}));
    FUZZY_COMPARE_ARRAYS(model.captures().first()->processedY, (QVector<double>{10, 25}));
}

void TstTimelapseSurface::yRange_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    // Only points strictly inside the x range (400 to 800 nm here) count.
    QTest::newRow("ends excluded") << QVector<double>{-50, 3, 9, 7, 500} << 3.0f << 9.0f;
    QTest::newRow("all equal widen by one") << QVector<double>{5, 5, 5, 5, 5} << 4.0f << 6.0f;
    QTest::newRow("non-finite values are skipped") << QVector<double>{0, NaN, 2, Inf, 0} << 1.0f << 3.0f;
    QTest::newRow("nothing finite keeps the range") << QVector<double>{NaN, NaN, NaN, NaN, NaN} << 0.0f << 1200.0f;
}

void TstTimelapseSurface::yRange()
{
    QFETCH(QVector<double>, y);
    QFETCH(float, min);
    QFETCH(float, max);
    TimelapseSurfaceModel model;
    model.addCapture(captureOf(y));
    QCOMPARE(model.xRange().min, 400.0f);
    QCOMPARE(model.xRange().max, 800.0f);
    QCOMPARE(model.yRange().min, min);
    QCOMPARE(model.yRange().max, max);
}

void TstTimelapseSurface::emptyLayout()
{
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
    TimelapseSurfaceModel model;
    model.addCapture(captureOf({1, 2, 3}));
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.rows()[0][1], QVector3D(500.0f, 2.0f, 0.0f));
    QCOMPARE(model.rows()[1][1], QVector3D(500.0f, 2.0f, 0.1f));
    QCOMPARE(model.aspectRatio(), 1.0f);
    QCOMPARE(model.horizontalAspectRatio(), 1.0f);
    QCOMPARE(model.zRange().max, 1.0f);
    QCOMPARE(model.zSegmentCount(), 1);

    model.addCapture(captureOf({4, 5, 6}));
    QCOMPARE(model.rows().size(), 2);
    QCOMPARE(model.rows()[1][2], QVector3D(600.0f, 6.0f, 1.0f));
    QCOMPARE(model.captures()[1]->index, 1.0);
}

void TstTimelapseSurface::aspect_data()
{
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
    if (captures > 100)
        return;
    TimelapseSurfaceModel model;
    for (int i = 0; i < captures; ++i)
        model.addCapture(captureOf({1, 2}));
    QVERIFY(qFuzzyCompare(model.horizontalAspectRatio(), horizontal));
    QVERIFY(qFuzzyCompare(model.aspectRatio(), 1.0f / horizontal));
    QCOMPARE(model.zRange().max, float(captures));
}

void TstTimelapseSurface::rowsOfDifferentLengthsAreCut()
{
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
    model.setWavelengthRange(450, 750);
    model.setAutoRangeX(false);
    QCOMPARE(model.xRange().min, 450.0f);
    QCOMPARE(model.xRange().max, 750.0f);
    QCOMPARE(model.yRange().min, 1.0f);
    QCOMPARE(model.yRange().max, 3.0f);
    model.setAutoRangeX(true);
    QCOMPARE(model.xRange().max, 800.0f);
}

void TstTimelapseSurface::clearKeepsReference()
{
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
    model.addCapture(captureOf({1}));
    QCOMPARE(model.captures().first()->index, 0.0);
    FUZZY_COMPARE(model.captures().first()->processedY[0], 1.0);
}

// A capture added to a series gains one row at the end; the rows and axes are
// then what a whole rebuild gives.
void TstTimelapseSurface::appendedRowMatchesARebuild_data()
{
    QTest::addColumn<QList<QVector<double>>>("series");
    QTest::addColumn<bool>("normalize");
    QTest::addColumn<bool>("manualX");
    QTest::addColumn<int>("shift"); // of the x of the fourth capture, in steps
    const QList<QVector<double>> growing{{1, 2, 3, 4}, {2, 3, 4, 5}, {3, 1, 9, 2}, {0, 50, 2, 1}, {7, 7, 7, 7}};
    QTest::newRow("same grid, y range widens") << growing << false << false << 0;
    QTest::newRow("normalised") << growing << true << false << 0;
    QTest::newRow("x range widens: earlier values come inside") << growing << false << true << 1;
    QTest::newRow("manual x range") << growing << false << true << 0;
    QTest::newRow("non-finite values") << QList<QVector<double>>{{1, 2, 3}, {2, 3, 4}, {Inf, 2, 5}, {-Inf, 9, 1}}
                                       << false << false << 0;
    QTest::newRow("flat series") << QList<QVector<double>>{{5, 5}, {5, 5}, {5, 5}} << false << false << 0;
    QTest::newRow("longer capture is cut") << QList<QVector<double>>{{1, 2}, {2, 3}, {3, 4, 99}} << false << false << 0;
}

void TstTimelapseSurface::appendedRowMatchesARebuild()
{
    QFETCH(QList<QVector<double>>, series);
    QFETCH(bool, normalize);
    QFETCH(bool, manualX);
    QFETCH(int, shift);
    TimelapseSurfaceModel model;
    model.setNormalize(normalize, true);
    if (manualX) {
        model.setWavelengthRange(450, 650);
        model.setAutoRangeX(shift != 0);
    }
    for (int k = 0; k < series.size(); ++k) {
        TimelapseCapture *capture = captureOf(series.at(k));
        if (k == 3)
            for (double &x : capture->x)
                x += 100.0 * shift;
        const bool appended = model.addCapture(capture);
        QCOMPARE(appended, k >= 2);
        const QVector<QVector<QVector3D>> rows = model.rows();
        const std::array<AxisRange, 3> axes{model.xRange(), model.yRange(), model.zRange()};
        model.refresh(true);
        QCOMPARE(rows, model.rows());
        const std::array<AxisRange, 3> rebuilt{model.xRange(), model.yRange(), model.zRange()};
        for (int a = 0; a < 3; ++a) {
            QCOMPARE(axes[a].min, rebuilt[a].min);
            QCOMPARE(axes[a].max, rebuilt[a].max);
        }
    }
}

QTEST_GUILESS_MAIN(TstTimelapseSurface)
#include "tst_timelapsesurface.moc"
