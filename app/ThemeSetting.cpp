#include "ThemeSetting.h"

#include <QStringList>

namespace ThemeSetting
{

QString storedValue(THEME_T theme)
{
    return theme == THEME_LIGHT ? QStringLiteral("light") : QStringLiteral("dark");
}

THEME_T fromStoredValue(const QString &value)
{
    // The light theme's name in English, French and German, as written before.
    static const QStringList lightNames{QStringLiteral("light"), QStringLiteral("clair"), QStringLiteral("hell")};
    return lightNames.contains(value.trimmed().toLower()) ? THEME_LIGHT : THEME_DARK;
}

} // namespace ThemeSetting
