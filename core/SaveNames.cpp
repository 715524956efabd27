/*
 * Builds the folders and file names that the file dialogs use. The last used folders are stored
 * and read under one settings group. Default save paths and save stems are made file-name friendly
 * by turning separator characters into underscores.
 */
#include "SaveNames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace
{

// Locale-free, so the digits are ASCII whatever the user's locale.
QString localTime(const QString &format)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), format);
}

// Replaces every occurrence of each listed character, one pass per character.
QString underscored(QString text, const QString &characters)
{
    for (const QChar c : characters)
        text.replace(c, QLatin1Char('_'));
    return text;
}

} // namespace

QString startFolder(const char *key)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Save_Import_Export"));
    const QString folder = settings.value(QLatin1String(key)).toString();
    // A stored folder that was deleted, or that is now a plain file, falls back to the home
    // folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Example: "/a/b/c.txt" gives "/a/b", while "c.txt" gives an empty string, which startFolder
    // then treats as unset.
    return slash < 0 ? QString() : path.left(slash);
}

void rememberFolder(const char *key, const QString &filePath)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Save_Import_Export"));
    settings.setValue(QLatin1String(key), folderOf(filePath));
}

QString defaultSavePath(const QString &prefix)
{
    // Spaces, colons and dashes all become underscores, so the stamp holds only digits and '_'.
    const QString stamp = underscored(localTime(QStringLiteral("dd-MM-yyyy HH:mm:ss")), QStringLiteral(" :-"));
    return startFolder(lastSaveFolderKey) + QLatin1Char('/') + prefix + stamp;
}

QString timestampNow()
{
    return localTime(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString saveFileStem(const QString &text)
{
    // The slash is replaced here too, so the text cannot add a folder level to the stem.
    return QStringLiteral("save_") + underscored(text, QStringLiteral(" :-/"));
}
