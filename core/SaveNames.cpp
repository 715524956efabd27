#include "SaveNames.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSettings>

namespace
{

// Locale-free, so the digits are ASCII whatever the user's locale.
QString localTime(const QString &format)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), format);
}

QString underscored(QString text, const QString &characters)
{
    for (const QChar c : characters)
        text.replace(c, QLatin1Char('_'));
    return text;
}

} // namespace

QString defaultSavePath(const QString &prefix)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Save_Import_Export"));
    QString dir = settings.value(QStringLiteral("LastSaveDir")).toString();
    // Without a last directory the dialog starts at home, not at the root.
    if (dir.isEmpty())
        dir = QDir::homePath();
    const QString stamp = underscored(localTime(QStringLiteral("dd-MM-yyyy HH:mm:ss")), QStringLiteral(" :-"));
    return dir + QLatin1Char('/') + prefix + stamp;
}

QString timestampNow()
{
    return localTime(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString saveFileStem(const QString &text)
{
    return QStringLiteral("save_") + underscored(text, QStringLiteral(" :-/"));
}
