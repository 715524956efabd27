/*
 * Checks, before any settings are read, the files that a default QSettings would open in the user
 * and system scopes. A scope whose file is refused is pointed at an empty folder inside one
 * temporary directory. refusal hands the check to ReadableFile with a size cap, and files lists
 * the two candidate paths per scope. guardAtStart walks both scopes and returns the directory that
 * the redirected paths depend on.
 */
#include "SettingsGuard.h"

#include "ReadableFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace SettingsGuard
{

namespace
{

// Far more than the window's geometry, lists and choices ever take.
constexpr qint64 maxSettingsBytes = 16 * 1024 * 1024;

// Where QSettings looks for the files of scope on this system.
QString folderOf(QSettings::Scope scope)
{
    // The system scope's folder comes from Qt's own settings path rather than from the standard
    // locations.
    return scope == QSettings::UserScope ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                         : QLibraryInfo::location(QLibraryInfo::SettingsPath);
}

} // namespace

QString refusal(const QString &path)
{
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxSettingsBytes);
    // Only a refusal whose isOdd holds gives a reason; every other outcome yields an empty string,
    // which leaves the file to QSettings.
    return read.refusal.isOdd() ? read.refusal.why : QString();
}

QStringList files(QSettings::Scope scope)
{
    const QString organization = QCoreApplication::organizationName();
    const QString folder = folderOf(scope) + QLatin1Char('/') + organization;
    // The application's file comes first, then the organization's, as "<folder>/<org>/<app>.conf"
    // and "<folder>/<org>.conf".
    return {folder + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf"),
            folder + QStringLiteral(".conf")};
}

std::unique_ptr<QTemporaryDir> guardAtStart()
{
    std::unique_ptr<QTemporaryDir> standIn;
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        for (const QString &file : files(scope)) {
            const QString why = refusal(file);
            if (why.isEmpty())
                continue;
            // One temporary directory serves both scopes and is created only at the first refused
            // file.
            if (!standIn)
                standIn = std::make_unique<QTemporaryDir>();
            const QString folder =
                standIn->filePath(scope == QSettings::UserScope ? QStringLiteral("user") : QStringLiteral("system"));
            // The whole scope is moved, so the other file of that scope is not read either.
            QSettings::setPath(QSettings::NativeFormat, scope, folder);
            qWarning().noquote() << "[SETTINGS]" << file << "not read:" << why
                                 << "The program starts with the default settings and leaves that file as it is.";
            // The first refused file settles its scope, and the remaining files of that scope are
            // not checked.
            break;
        }
    }
    return standIn;
}

} // namespace SettingsGuard
