#pragma once

#include "Theme.h"

#include <QColor>
#include <QList>

// WCAG's contrast ratio of two opaque colours: 1 (the same) to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The least contrast ratio a graph keeps against the plot it is drawn on.
constexpr double readableContrast = 3.0;

// `wanted` when it reads at `least` on every one of the backgrounds;
// otherwise the same hue and saturation, lighter or darker by as little as
// makes it read; black or white when no lightness does.
QColor readableOn(const QColor &wanted, const QList<QColor> &backgrounds, double least = readableContrast);

// The colours of the charts' plot area in the theme, top to bottom. The
// printed report uses the light one.
QList<QColor> plotAreaColours(THEME_T theme);

// The hues given to saved copies of graphs, in order, all different. A graph
// is drawn in readableOn(hue, plotAreaColours(theme)).
QList<QColor> graphHues();
