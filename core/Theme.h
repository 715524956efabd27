#pragma once

// Colour theme handed to every themed widget through newTheme.
enum THEME_T : int {
    THEME_DARK = 0,
    THEME_LIGHT = 1,
};
