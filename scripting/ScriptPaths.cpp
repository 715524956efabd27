/*
 * Builds the program's folders from applicationDirPath and the per-user data folders from the
 * generic data location, creating the latter whenever they are asked for. launcherArguments splits
 * a script path, for example "C:\x\run.py" into "--scriptdir" "C:/x/" and "--scriptname" "run";
 * "run.PY" keeps its suffix.
 */
#include "ScriptPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ScriptPaths
{

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString launcherFolder()
{
    return programFolder() + QStringLiteral("/utils/python/");
}

QString launcherPath()
{
    return launcherFolder() + QStringLiteral("pyLink");
}

QString templateFolder()
{
    return launcherFolder() + QStringLiteral("internal/");
}

QString dataFolder()
{
    // Named after the application alone, without the organisation, where
    // existing installations keep their pipelines.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
                           + QCoreApplication::applicationName();
    // mkpath does nothing when the folder already exists, so calling this each time costs only a
    // check.
    QDir().mkpath(folder);
    return folder;
}

QString mathFolder()
{
    const QString folder = dataFolder() + QStringLiteral("/Math");
    QDir().mkpath(folder);
    return folder;
}

QStringList launcherArguments(const QString &scriptPath)
{
    QString path = scriptPath;
    // Backslashes become slashes first, so Windows-style paths split at the same place.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash, slash is -1: the folder is "./" and mid(0) keeps the whole name.
    const QString folder = slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
    QString name = path.mid(slash + 1);
    if (name.endsWith(QLatin1String(".py")))
        name.chop(3);
    return {QStringLiteral("--scriptdir"), folder, QStringLiteral("--scriptname"), name};
}

} // namespace ScriptPaths
