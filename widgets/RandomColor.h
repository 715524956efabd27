#pragma once

#include "GraphColours.h"

#include <QColor>
#include <QList>

class QBrush;

// Random opaque colour; each channel in 0..254.
QColor randomColor();

// A random opaque colour that reads at least `least` (WCAG contrast ratio)
// against every one of the backgrounds, so that a curve drawn in it stands
// out on a plot area of those colours in any theme.
QColor randomColor(const QList<QColor> &backgrounds, double least = 3.0);


// The colours a brush paints: its gradient's stops, or its plain colour.
QList<QColor> brushColours(const QBrush &brush);
