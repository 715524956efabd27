// vn_set_admin_password: writes the check value of the superAdmin password
// into the system-wide settings file /etc/xdg/Brevant/Veltranova.conf, which
// only root can write and every user's program reads. Run it as root.
//
//   vn_set_admin_password            asks for the password twice (no echo)
//   printf '%s\n' "$PW" | vn_set_admin_password --stdin
//   vn_set_admin_password --remove   removes the check value: superAdmin locked;
//                                    a file left empty goes, and so does a
//                                    folder the tool made, once empty
//   --file PATH                      writes PATH instead (an installation image)
//
// Only a salted PBKDF2-SHA256 hash is stored, never the password.

#include "AdminPassword.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace
{

QString readLine(bool hideEcho)
{
    termios saved{};
    const bool isTerminal = hideEcho && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (isTerminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (isTerminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "vn_set_admin_password: %s\n", qPrintable(message));
    return 1;
}

// Every user's program must read the file whatever root's umask is.
constexpr QFile::Permissions readableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions folderForAll = readableByAll | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Left in a folder the tool made, so that --remove takes away only what the
// tool itself added.
const QString madeFolderMarker = QStringLiteral(".made-by-vn_set_admin_password");

bool prepareFolder(const QString &file)
{
    const QDir folder = QFileInfo(file).absoluteDir();
    if (folder.exists())
        return true;
    if (!QDir().mkpath(folder.path()) || !QFile::setPermissions(folder.path(), folderForAll))
        return false;
    QFile marker(folder.filePath(madeFolderMarker));
    return marker.open(QIODevice::WriteOnly) && marker.setPermissions(readableByAll);
}

int write(QSettings &settings, const QString &key, const QString &value)
{
    if (!prepareFolder(settings.fileName()))
        return fail(QStringLiteral("the folder of %1 could not be made").arg(settings.fileName()));
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("%1 could not be written").arg(settings.fileName()));
    if (QFileInfo::exists(settings.fileName()) && !QFile::setPermissions(settings.fileName(), readableByAll))
        return fail(QStringLiteral("%1 could not be made readable for every user").arg(settings.fileName()));
    return 0;
}

// Removes the key; a file with nothing else left goes, and so does the
// folder the tool made for it once nothing else is in it.
int removeKey(const QString &file, const QString &key)
{
    if (!QFileInfo::exists(file)) {
        std::printf("no superAdmin password was set in %s\n", qPrintable(file));
        return 0;
    }
    bool emptied = false;
    {
        QSettings settings(file, QSettings::NativeFormat);
        settings.remove(key);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return fail(QStringLiteral("%1 could not be written").arg(file));
        emptied = settings.allKeys().isEmpty();
    }
    if (!emptied) {
        if (!QFile::setPermissions(file, readableByAll))
            return fail(QStringLiteral("%1 could not be made readable for every user").arg(file));
        std::printf("superAdmin password removed from %s\n", qPrintable(file));
        return 0;
    }
    if (!QFile::remove(file))
        return fail(QStringLiteral("%1 holds nothing else but could not be removed").arg(file));
    QDir folder = QFileInfo(file).absoluteDir();
    const QStringList left = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left == QStringList{madeFolderMarker}) {
        if (!folder.remove(madeFolderMarker) || !QDir().rmdir(folder.path()))
            return fail(QStringLiteral("the folder %1 that this tool made could not be removed").arg(folder.path()));
    }
    std::printf("superAdmin password removed: %s held nothing else and was removed\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sets the superAdmin password of Veltranova for every user of this computer."));
    parser.addHelpOption();
    const QCommandLineOption fromStdin(QStringLiteral("stdin"),
                                       QStringLiteral("Read the password from one line of input."));
    const QCommandLineOption remove(QStringLiteral("remove"),
                                    QStringLiteral("Remove the password: superAdmin locked."));
    const QCommandLineOption file(
        QStringLiteral("file"), QStringLiteral("Write <path> instead of %1.").arg(AdminPassword::systemSettingsFile()),
        QStringLiteral("path"));
    parser.addOptions({fromStdin, remove, file});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty() || (parser.isSet(fromStdin) && parser.isSet(remove)))
        return fail(QStringLiteral("usage: vn_set_admin_password [--file PATH] [--stdin | --remove]"));

    const QString target = parser.isSet(file) ? parser.value(file) : AdminPassword::systemSettingsFile();
    if (!parser.isSet(file) && ::geteuid() != 0)
        return fail(QStringLiteral("run it as root: it writes %1, which only root may change").arg(target));
    const QString key = QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey);

    if (parser.isSet(remove))
        return removeKey(target, key);

    QString password;
    if (parser.isSet(fromStdin)) {
        password = readLine(false);
    } else {
        std::fputs("New superAdmin password: ", stderr);
        password = readLine(true);
        std::fputs("Repeat it: ", stderr);
        if (readLine(true) != password)
            return fail(QStringLiteral("the two entries differ; nothing written"));
    }
    if (password.toUcs4().size() < AdminPassword::minimumPasswordLength)
        return fail(QStringLiteral("a password needs at least %1 characters; nothing written")
                        .arg(AdminPassword::minimumPasswordLength));
    if (password.size() > 99)
        return fail(QStringLiteral("the password dialog takes at most 99 characters; nothing written"));

    QSettings settings(target, QSettings::NativeFormat);
    if (const int status = write(settings, key, AdminPassword::create(password)))
        return status;
    std::printf("superAdmin check value written to %s\n", qPrintable(target));
    return 0;
}
