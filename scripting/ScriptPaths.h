#pragma once

#include <QString>
#include <QStringList>

// Where the script launcher, the math templates and the user's math files
// live. The launcher and the templates come with the program and are found
// beside it, never in the current folder.
namespace ScriptPaths
{

// The program's own folder (QCoreApplication::applicationDirPath).
QString programFolder();
// "<program>/utils/python/", ending with "/".
QString launcherFolder();
// "<program>/utils/python/pyLink".
QString launcherPath();
// "<program>/utils/python/internal/", ending with "/": the link module, the
// template catalogue and the template files.
QString templateFolder();
// The per-user application data folder, created (with its parents) when
// missing: one folder, whatever the case of the executable's name.
QString dataFolder();
// "<application data>/Math", created (with its parents) when missing.
QString mathFolder();

// The launcher's two options for a script path: "--scriptdir", the folder
// (slash-normalised, ending with "/", "./" when there is none), "--scriptname",
// the name without a final ".py" (case-sensitive).
QStringList launcherArguments(const QString &scriptPath);

} // namespace ScriptPaths
