/*
 * Tests the spectral band under the chart: colorAt maps a position in 0..1 to a rainbow colour,
 * bandStops builds 100 gradient stops whose alpha follows the spectrum's intensity, and
 * bandGradient puts the band in pixels from the axis range. bandPixels then renders a themed view
 * and reads pixels back to check colour, dimming, zoom, geometry and clear together.
 */
#include "SpectralImageView.h"

#include <QLinearGradient>
#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

// Spaces x evenly from firstX to lastX. max(1, ...) keeps a single sample from dividing by zero,
// so its x is firstX; an empty y gives an empty spectrum.
BaseSpectrum evenSpectrum(double firstX, double lastX, const QVector<double> &y)
{
    BaseSpectrum s;
    s.y = y;
    for (int i = 0; i < y.size(); ++i)
        s.x << firstX + (lastX - firstX) * i / std::max(1, y.size() - 1);
    return s;
}

// Background 0.1 against a peak of 1: at 0.1 of the maximum, the rows below expect alpha 25.
QVector<double> peakAt(int size, int index)
{
    QVector<double> y(size, 0.1);
    y[index] = 1;
    return y;
}

// Alphas of consecutive stops as (count, alpha) runs.
QVector<int> runs(std::initializer_list<std::pair<int, int>> countAndAlpha)
{
    QVector<int> alphas;
    for (const auto &run : countAndAlpha)
        alphas.insert(alphas.size(), run.first, run.second);
    return alphas;
}

// Compares RGB only, ignoring alpha, within a few steps per channel, since rendered pixels are
// blended and rounded.
bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TstSpectralImageView : public QObject
{
    Q_OBJECT

private slots:
    void colorAt_data();
    void colorAt();
    void bandStopsPlacement();
    void bandStopsAlpha_data();
    void bandStopsAlpha();
    void gradientFollowsTheAxisRange_data();
    void gradientFollowsTheAxisRange();
    void bandPixels();
};

void TstSpectralImageView::colorAt_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<QColor>("color");
    // Position 0 lies before the first stop at 0.01 and is extrapolated; -1 is limited rather than
    // extrapolated that far.
    QTest::newRow("0, extrapolated") << 0.0 << QColor(94, 11, 75);
    QTest::newRow("first stop") << 0.01 << QColor(91, 10, 86);
    QTest::newRow("stop 3") << 0.2 << QColor(30, 96, 253);
    QTest::newRow("between green and yellow") << 0.5 << QColor(131, 243, 21);
    QTest::newRow("stop 11") << 0.99 << QColor(103, 0, 0);
    QTest::newRow("last interval") << 0.995 << QColor(51, 0, 0);
    QTest::newRow("end") << 1.0 << QColor(0, 0, 0);
    QTest::newRow("far below, limited") << -1.0 << QColor(255, 122, 0);
}

void TstSpectralImageView::colorAt()
{
    QFETCH(double, position);
    QFETCH(QColor, color);
    QCOMPARE(SpectralImageView::colorAt(position), color);
}

void TstSpectralImageView::bandStopsPlacement()
{
    // With no samples there are still 100 stops, from 0 up to just past 0.99.
    const QGradientStops stops = SpectralImageView::bandStops({}, 0);
    QCOMPARE(stops.size(), 100);
    QCOMPARE(stops.first().first, 0.0);
    QVERIFY(stops.last().first > 0.99 && stops.last().first < 0.991);
    // Just above stop 11, so in the last interval.
    QCOMPARE(stops.last().second.rgb() & 0xffffff, QColor(102, 0, 0).rgb() & 0xffffff);
}

void TstSpectralImageView::bandStopsAlpha_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<int>>("alphas");
    // The maximum starts at 0 in bandStopsAlpha, so empty, all-zero and all-negative spectra all
    // pass 0 and every stop gets alpha 0.
    QTest::newRow("no samples") << QVector<double>{} << runs({{100, 0}});
    QTest::newRow("all zero") << QVector<double>(50, 0) << runs({{100, 0}});
    QTest::newRow("all negative") << QVector<double>(50, -3) << runs({{100, 0}});
    // With 1000 samples and 100 stops the rows show stop k reading sample 10k: the peak at 500
    // lights only stop 50, and sample 999 lies past the last stop read.
    QTest::newRow("peak in the middle of 1000") << peakAt(1000, 500) << runs({{50, 25}, {1, 255}, {49, 25}});
    QTest::newRow("peak on the first sample") << peakAt(1000, 0) << runs({{1, 255}, {99, 25}});
    QTest::newRow("last samples never reached") << peakAt(1000, 999) << runs({{100, 25}});
    // std::max(0, NaN) keeps 0, so the maximum is 2. Each of the 4 samples covers 25 stops; the
    // NaN's 25 stops get alpha 0 and the rest full alpha.
    QTest::newRow("NaN sample shows nothing") << QVector<double>{nan, 2, 2, 2} << runs({{25, 0}, {75, 255}});
}

void TstSpectralImageView::bandStopsAlpha()
{
    QFETCH(QVector<double>, y);
    QFETCH(QVector<int>, alphas);
    double maximum = 0;
    for (double v : y)
        maximum = std::max(maximum, v);
    const QGradientStops stops = SpectralImageView::bandStops(y, maximum);
    QCOMPARE(stops.size(), alphas.size());
    for (int i = 0; i < stops.size(); ++i) {
        QCOMPARE(stops.at(i).second.alpha(), alphas.at(i));
        // Apart from alpha, every stop has the colour colorAt gives for its own position.
        QCOMPARE(stops.at(i).second.rgb() & 0xffffff, SpectralImageView::colorAt(stops.at(i).first).rgb() & 0xffffff);
    }
}

void TstSpectralImageView::gradientFollowsTheAxisRange_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<double>("axisMinimum");
    QTest::addColumn<double>("axisMaximum");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("finalStop");
    // The band spans pixels 0 to 500 for an axis of 300 to 900: 450 maps to 150 / 600 * 500 = 125,
    // and 750 to 375. Zoomed to 400..500, x 300 maps to -500 and 900 to 2500. A lone point at 600
    // gives 250 for both ends.
    QTest::newRow("empty spectrum spans 300..900") << QVector<double>{} << 300.0 << 900.0 << 0.0 << 500.0;
    QTest::newRow("part of the axis") << QVector<double>{450, 750} << 300.0 << 900.0 << 125.0 << 375.0;
    QTest::newRow("zoomed into 400..500") << QVector<double>{300, 900} << 400.0 << 500.0 << -500.0 << 2500.0;
    QTest::newRow("single point") << QVector<double>{600} << 300.0 << 900.0 << 250.0 << 250.0;
}

void TstSpectralImageView::gradientFollowsTheAxisRange()
{
    QFETCH(QVector<double>, x);
    QFETCH(double, axisMinimum);
    QFETCH(double, axisMaximum);
    QFETCH(double, start);
    QFETCH(double, finalStop);
    BaseSpectrum spectrum;
    spectrum.x = x;
    spectrum.y.fill(1, x.size());
    const QLinearGradient g = SpectralImageView::bandGradient(spectrum, 2, axisMinimum, axisMaximum, 0, 500);
    QCOMPARE(g.start(), QPointF(start, 0));
    QCOMPARE(g.finalStop(), QPointF(finalStop, 0));
    // PadSpread carries the end colours past the gradient's ends.
    QCOMPARE(g.spread(), QGradient::PadSpread);

    // The band can sit anywhere under the chart.
    const QLinearGradient shifted = SpectralImageView::bandGradient(spectrum, 2, axisMinimum, axisMaximum, 40, 540);
    QCOMPARE(shifted.start(), QPointF(start + 40, 0));
}

void TstSpectralImageView::bandPixels()
{
    SpectralImageView view;
    view.resize(560, 140);
    view.onNewTheme(THEME_LIGHT);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto pixel = [&view](double sceneX) {
        const QPoint p = view.mapFromScene(QPointF(sceneX, 50));
        return view.viewport()->grab().toImage().pixelColor(p);
    };

    // A new view shows the black background only; the theme colours the rest.
    for (double x : {5.0, 125.0, 250.0, 495.0})
        QCOMPARE(pixel(x), QColor(Qt::black));
    // A point left of the band shows the light theme's background.
    QCOMPARE(pixel(-10), QColor("#F5F5F5"));

    // A flat spectrum over the band shows the rainbow at full strength.
    view.setSpectrum(evenSpectrum(300, 900, QVector<double>(600, 5)));
    // Across the 500 px band, x 250 is position 0.5 and x 125 is 0.25 of the 300..900 spectrum.
    QVERIFY2(near(pixel(250), QColor(131, 243, 21)), qPrintable(pixel(250).name()));
    QVERIFY2(near(pixel(125), SpectralImageView::colorAt(0.25)), qPrintable(pixel(125).name()));

    // Half as bright: half as opaque over black.
    QVector<double> y(600, 5);
    for (int i = 0; i < 300; ++i)
        y[i] = 2.5;
    view.setSpectrum(evenSpectrum(300, 900, y));
    const QColor quarter = SpectralImageView::colorAt(0.25);
    QVERIFY2(
        near(pixel(125), QColor(quarter.red() * 127 / 255, quarter.green() * 127 / 255, quarter.blue() * 127 / 255)),
        qPrintable(pixel(125).name()));

    // Zoomed to 450..550 nm the band shows only the quarter around 500 nm.
    view.setSpectrum(evenSpectrum(300, 900, QVector<double>(600, 5)));
    view.setAxisViewRange(450, 550);
    // x 250 is now 500 nm, and (500 - 300) / 600 gives the position.
    QVERIFY2(near(pixel(250), SpectralImageView::colorAt(200.0 / 600)), qPrintable(pixel(250).name()));

    // The band follows the chart's axis rectangle.
    view.updateBandGeometry(200, 100);
    QCOMPARE(pixel(50), QColor("#F5F5F5"));
    QVERIFY2(near(pixel(200), SpectralImageView::colorAt(200.0 / 600)), qPrintable(pixel(200).name()));

    view.clear();
    // After clear the band is black again.
    QCOMPARE(pixel(200), QColor(Qt::black));
}

QTEST_MAIN(TstSpectralImageView)
#include "tst_spectralimageview.moc"
