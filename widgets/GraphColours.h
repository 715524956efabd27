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

// A colour for one more graph beside those drawn in `inUse`: the first hue of
// a fixed sequence (each as far from those before it as the wheel allows)
// that no coloured graph is near, made readable on the backgrounds. When
// every hue of the sequence is taken, the one farthest from them. Greys in
// `inUse` (the live capture's black or white) take no hue.
QColor distinctReadableColour(const QList<QColor> &inUse, const QList<QColor> &backgrounds);
