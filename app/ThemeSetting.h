#pragma once

#include "Theme.h"

#include <QString>

// The theme as the settings store keeps it: a word that does not depend on
// the interface language ("dark", "light"). Earlier versions stored the
// translated name of the theme; those of every shipped language still read.
namespace ThemeSetting
{
QString storedValue(THEME_T theme);
// Dark for a value that names no theme.
THEME_T fromStoredValue(const QString &value);
} // namespace ThemeSetting
