#pragma once

#include "Theme.h"

#include <QColor>

class QCustomPlot;

// The spectrum chart's look for another plot: axes, grid, backgrounds and
// legend in the theme's colours. Graph pens are the plot's own.
void applyPlotLook(QCustomPlot &plot, THEME_T theme);
// The pen colour of a graph drawn in the theme's default colour.
QColor plotGraphColour(THEME_T theme);

// The intensity-calibration plot's curves, in the order of its graphs.
enum class CalibrationCurve { CurrentCorrection, NewCorrection, SourceFile, CapturedData, CorrectedCapture, Master };
constexpr int calibrationCurveCount = 6;
// A curve's colour in the theme, readable on the theme's plot area.
QColor calibrationCurveColour(CalibrationCurve curve, THEME_T theme);
