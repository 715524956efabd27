#pragma once

// The one version of the program: the window title and the About box show it.
inline constexpr const char *appVersion = "2.9.0";
