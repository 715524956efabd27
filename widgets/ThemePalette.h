#pragma once

#include "Theme.h"

#include <QPalette>

// Application palette of the theme; the default palette for any other value.
QPalette themePalette(THEME_T theme);
