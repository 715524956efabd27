#include "RandomColor.h"

#include <QBrush>
#include <QGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace
{

// One channel 0..254 from a 32-bit draw.
int colorChannel(quint32 draw)
{
    return int((quint64(draw) * 255u) >> 32);
}

bool readsOnAll(const QColor &colour, const QList<QColor> &backgrounds, double least)
{
    return std::all_of(backgrounds.cbegin(), backgrounds.cend(),
                       [&](const QColor &background) { return contrastRatio(colour, background) >= least; });
}

} // namespace

QColor randomColor()
{
    QRandomGenerator *generator = QRandomGenerator64::global();
    const quint32 first = generator->generate();
    const quint32 second = generator->generate();
    const quint32 third = generator->generate();
    return QColor(colorChannel(third), colorChannel(second), colorChannel(first), 255);
}

QColor randomColor(const QList<QColor> &backgrounds, double least)
{
    // Most draws read well on a dark or a light area: a few tries are enough.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QColor colour = randomColor();
        if (readsOnAll(colour, backgrounds, least))
            return colour;
    }
    // Backgrounds of middle grey leave little room: the one of black and
    // white that reads best.
    const auto worst = [&](const QColor &colour) {
        double lowest = 21;
        for (const QColor &background : backgrounds)
            lowest = std::min(lowest, contrastRatio(colour, background));
        return lowest;
    };
    return worst(Qt::black) >= worst(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QList<QColor> brushColours(const QBrush &brush)
{
    QList<QColor> colours;
    if (const QGradient *gradient = brush.gradient()) {
        for (const QGradientStop &stop : gradient->stops())
            colours << stop.second;
    } else {
        colours << brush.color();
    }
    return colours;
}
