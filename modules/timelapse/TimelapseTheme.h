#pragma once

#include "Theme.h"

namespace QtDataVisualization
{
class Q3DTheme;
} // namespace QtDataVisualization

// The timelapse 3D view's theme in the application's theme: its colours
// follow the window's palette, and its axis labels read in a tab-sized view.
// The caller owns the theme.
QtDataVisualization::Q3DTheme *timelapseTheme(THEME_T theme);
