#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The settings files are read at start-up like every other file the
// program reads then: a named pipe there would hold the start in open()
// before the window answers, a link to a device would be read without end.
// Such a file is left as it is, and the program runs on defaults.
namespace SettingsGuard
{

// Why the settings file at path is not to be read: it is no regular file,
// or larger than any settings file grows. Empty when it may be read, or is
// simply missing or closed (QSettings then reads nothing, at once).
QString refusal(const QString &path);

// The files a default QSettings of this application reads in scope: the
// application's and the organization's.
QStringList files(QSettings::Scope scope);

// For each scope with a refused file: logs why, and points every QSettings
// of that scope at an empty folder of this run, returned (nothing when no
// file was refused), which must live as long as any QSettings may open.
// Call after the organization and application names are set, before the
// first QSettings.
std::unique_ptr<QTemporaryDir> guardAtStart();

} // namespace SettingsGuard
