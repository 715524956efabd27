/*
 * Picks graph colours that stay readable on the plot background. contrastRatio applies WCAG's
 * relative-luminance formula, and readableOn steps a colour's HSL lightness until its lowest
 * contrast against every background reaches a threshold. distinctReadableColour chooses a hue away
 * from the coloured graphs already drawn, then makes it readable the same way. plotAreaColours and
 * graphHues supply fixed colour lists for callers to pass to readableOn.
 */
#include "GraphColours.h"

#include <algorithm>
#include <cmath>

namespace
{

double relativeLuminance(const QColor &c)
{
    // sRGB channels from 0 to 1 made linear, as WCAG defines before weighting green most.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double leastContrast(const QColor &colour, const QList<QColor> &backgrounds)
{
    // Starting at the highest possible ratio, an empty background list yields 21, so any colour
    // passes.
    double lowest = 21;
    for (const QColor &background : backgrounds)
        lowest = std::min(lowest, contrastRatio(colour, background));
    return lowest;
}

// Degrees between two hues on the wheel, 0..180.
int hueDistance(int a, int b)
{
    // Across the wrap: 350 and 10 give 340, and the shorter way round is 20.
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// How far a hue is from the nearest coloured one in use; 180 when none is.
int distanceToNearest(int hue, const QList<QColor> &inUse)
{
    int nearest = 180;
    for (const QColor &colour : inUse) {
        const int used = colour.toHsl().hslHue();
        // Greys have hue -1 or saturation 0 and are skipped, so an inUse list of only greys leaves
        // 180.
        if (used >= 0 && colour.toHsl().hslSaturation() > 0)
            nearest = std::min(nearest, hueDistance(hue, used));
    }
    return nearest;
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QList<QColor> &backgrounds, double least)
{
    const QColor opaque = wanted.toRgb();
    if (leastContrast(opaque, backgrounds) >= least)
        return opaque;
    const QColor hsl = opaque.toHsl();
    const int lightness = hsl.lightness();
    for (int step = 1; step <= 255; ++step) {
        // At each step the lighter candidate is tried before the darker one, so of two equally
        // near lightnesses the lighter wins; values outside 0..255 are skipped.
        for (const int l : {lightness + step, lightness - step}) {
            if (l < 0 || l > 255)
                continue;
            const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l).toRgb();
            if (leastContrast(candidate, backgrounds) >= least)
                return candidate;
        }
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return leastContrast(black, backgrounds) >= leastContrast(white, backgrounds) ? black : white;
}

QList<QColor> plotAreaColours(THEME_T theme)
{
    if (theme == THEME_LIGHT)
        return {QColor(255, 255, 255), QColor(255, 255, 255)};
    return {QColor(80, 80, 80), QColor(30, 30, 30)};
}

QList<QColor> graphHues()
{
    return {QColor("#a6cee3"), QColor("#b2df8a"), QColor("#fb9a99"), QColor("#fdbf6f"), QColor("#cab2d6"),
            QColor("#1f78b4"), QColor("#e31a1c"), QColor("#6a3d9a"), QColor("#33a02c"), QColor("#ff7f00")};
}

QColor distinctReadableColour(const QList<QColor> &inUse, const QList<QColor> &backgrounds)
{
    // Blue, orange, green, magenta, then the hues between them: each new one
    // lands where the wheel is emptiest.
    static const int hues[] = {210, 30, 120, 300, 0, 180, 60, 270, 150, 330, 90, 240};
    // Hues closer than this read as the same curve colour at a glance.
    constexpr int apart = 25;
    int chosen = hues[0];
    int farthest = -1;
    for (const int hue : hues) {
        const int distance = distanceToNearest(hue, inUse);
        // With a graph of hue 210 in use, hue 210 is 0 away and is only remembered; hue 30 is 180
        // away and is taken at once.
        if (distance >= apart) {
            chosen = hue;
            break;
        }
        // Strictly greater, so among equally distant hues the earliest in the sequence is kept.
        if (distance > farthest) {
            farthest = distance;
            chosen = hue;
        }
    }
    // Fixed saturation 200 and lightness 128, checked against the default readableContrast of 3.
    return readableOn(QColor::fromHsl(chosen, 200, 128), backgrounds);
}
