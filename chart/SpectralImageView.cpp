/*
 * Draws a spectrum as a horizontal rainbow band in its own scene: a rectangle filled with a linear
 * gradient, over a black rectangle of the same size. Each gradient stop's colour is interpolated
 * from a fixed table of stops. Its alpha is the spectrum's y scaled by its largest value, so dim
 * parts let the black through. setSpectrum, updateBandGeometry and setAxisViewRange each store
 * their input and call redraw, which rebuilds the brush from the band's current rectangle.
 */
#include "SpectralImageView.h"

#include "ThemePalette.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLinearGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

struct ColorStop {
    double position;
    double red;
    double green;
    double blue;
};

constexpr std::array<ColorStop, 12> rainbow{{
    {0.01, 91, 10, 86},
    {0.1, 58, 0, 182},
    {0.2, 30, 96, 253},
    {0.3, 36, 232, 150},
    {0.4, 30, 253, 6},
    {0.6, 232, 234, 37},
    {0.7, 241, 100, 18},
    {0.77, 223, 1, 0},
    {0.88, 182, 0, 0},
    {0.92, 140, 0, 0},
    {0.99, 103, 0, 0},
    {1.0, 0, 0, 0},
}};

const QRectF defaultBand(0, 0, 500, 100);
constexpr double defaultFirstX = 300;
constexpr double defaultLastX = 900;

int channel(double lower, double upper, double t)
{
    // Straight-line blend from lower to upper at t, clamped to a channel and truncated. A t
    // outside 0..1 extrapolates before the clamp.
    return int(std::clamp(lower + (upper - lower) * t, 0.0, 255.0));
}

int alphaAt(const QVector<double> &y, double maximumIntensity, double g)
{
    if (y.isEmpty())
        return 0;
    // The stop's fraction picks an index into y: 1000 points at g = 0.37 read y[370]. The cap
    // keeps g near 1 inside the array.
    const int index = std::min(int(y.size() * g), y.size() - 1);
    const double alpha = std::trunc(y.at(index) * 255 / maximumIntensity);
    // A zero maximum gives inf or NaN, and both end as 0 here. A negative value ends as 0 through
    // the clamp.
    return std::isfinite(alpha) ? int(std::clamp(alpha, 0.0, 255.0)) : 0;
}

} // namespace

SpectralImageView::SpectralImageView(QWidget *parent)
    : QGraphicsView(parent), bandScene(new QGraphicsScene(this)), band(new QGraphicsRectItem(defaultBand)),
      background(new QGraphicsRectItem(defaultBand))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScene(bandScene);
    background->setBrush(QBrush(Qt::black));
    redraw();
    // Added after the background, so at equal z the band is stacked above it.
    bandScene->addItem(background);
    bandScene->addItem(band);
    show();
}

QColor SpectralImageView::colorAt(double position)
{
    // Upper stop of the interval: the first at or beyond position, the last
    // one beyond 0.99, never the first (below it the first interval extends).
    const auto found = std::find_if(rainbow.begin(), rainbow.end(),
                                    [position](const ColorStop &stop) { return stop.position >= position; });
    const auto upper = std::clamp(found, rainbow.begin() + 1, rainbow.end() - 1);
    const ColorStop &lo = *(upper - 1);
    const ColorStop &hi = *upper;
    // For 0.5 the upper stop is 0.6 and the lower 0.4, so t = 0.5. Below 0.01 or above 1, t leaves
    // 0..1 and channel clamps the result.
    const double t = (position - lo.position) / (hi.position - lo.position);
    return QColor(channel(lo.red, hi.red, t), channel(lo.green, hi.green, t), channel(lo.blue, hi.blue, t));
}

QGradientStops SpectralImageView::bandStops(const QVector<double> &y, double maximumIntensity)
{
    QGradientStops stops;
    // Summed, not multiplied: the last stop lands just above 0.99.
    for (double g = 0; g < 1; g += 0.01) {
        QColor color = colorAt(g);
        color.setAlpha(alphaAt(y, maximumIntensity, g));
        stops.append({g, color});
    }
    return stops;
}

QLinearGradient SpectralImageView::bandGradient(const BaseSpectrum &spectrum, double maximumIntensity,
                                                double axisMinimum, double axisMaximum, double bandLeft,
                                                double bandRight)
{
    const auto toScene = [&](double v) {
        // Maps an axis value to scene x: axis 300..900 over a band from 0 to 500 puts 600 at 250.
        return (v - axisMinimum) * (bandRight - bandLeft) / (axisMaximum - axisMinimum) + bandLeft;
    };
    const bool hasPoints = !spectrum.x.isEmpty();
    // Without points the gradient spans the default x range, and the empty y makes every stop
    // transparent, so the black background shows.
    const double firstX = hasPoints ? spectrum.x.first() : defaultFirstX;
    const double lastX = hasPoints ? spectrum.x.last() : defaultLastX;

    QLinearGradient gradient(toScene(firstX), 0, toScene(lastX), 0);
    gradient.setStops(bandStops(spectrum.y, maximumIntensity));
    return gradient;
}

void SpectralImageView::setSpectrum(const BaseSpectrum &newSpectrum)
{
    spectrum = newSpectrum;
    maximumIntensity = 0;
    for (double v : qAsConst(spectrum.y))
        maximumIntensity = std::max(maximumIntensity, v);
    redraw();
}

void SpectralImageView::clear()
{
    setSpectrum(BaseSpectrum());
}

void SpectralImageView::updateBandGeometry(double width, double left)
{
    const QRectF rect(left, 0, width, defaultBand.height());
    band->setRect(rect);
    background->setRect(rect);
    redraw();
}

void SpectralImageView::setAxisViewRange(double Xmin, double Xmax)
{
    axisMinimum = Xmin;
    axisMaximum = Xmax;
    redraw();
}

void SpectralImageView::onNewTheme(THEME_T theme)
{
    bandScene->setBackgroundBrush(themePalette(theme).brush(QPalette::Window));
}

void SpectralImageView::redraw()
{
    const QRectF rect = band->rect();
    band->setBrush(
        QBrush(bandGradient(spectrum, maximumIntensity, axisMinimum, axisMaximum, rect.left(), rect.right())));
}
