// vn_set_admin_password: writes the check value of the superAdmin password
// into the settings store of the user who runs it (the file QSettings uses for
// organisation "Brevant", application "Veltranova"; on Linux
// ~/.config/Brevant/Veltranova.conf, or under $XDG_CONFIG_HOME).
//
//   vn_set_admin_password            asks for the password twice (no echo)
//   printf '%s\n' "$PW" | vn_set_admin_password --stdin
//   vn_set_admin_password --remove   removes the check value: superAdmin locked
//
// Only a salted PBKDF2-SHA256 hash is stored, never the password.

#include "AdminPassword.h"

#include <QCoreApplication>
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

int fail(const char *message)
{
    std::fprintf(stderr, "vn_set_admin_password: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));
    const QStringList args = app.arguments().mid(1);
    QSettings settings;
    const QString key = QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey);

    if (args == QStringList{QStringLiteral("--remove")}) {
        settings.remove(key);
        settings.remove(QStringLiteral("MainWindow/usermode_superadmin_available"));
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return fail("the settings file could not be written");
        std::printf("superAdmin password removed from %s\n", qPrintable(settings.fileName()));
        return 0;
    }
    const bool fromStdin = args == QStringList{QStringLiteral("--stdin")};
    if (!args.isEmpty() && !fromStdin)
        return fail("usage: vn_set_admin_password [--stdin | --remove]");

    QString password;
    if (fromStdin) {
        password = readLine(false);
    } else {
        std::fputs("New superAdmin password: ", stderr);
        password = readLine(true);
        std::fputs("Repeat it: ", stderr);
        if (readLine(true) != password)
            return fail("the two entries differ; nothing written");
    }
    if (password.isEmpty())
        return fail("an empty password is refused; nothing written");
    if (password.size() > 99)
        return fail("the password dialog takes at most 99 characters; nothing written");

    settings.setValue(key, AdminPassword::create(password));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail("the settings file could not be written");
    std::printf("superAdmin check value written to %s\n", qPrintable(settings.fileName()));
    return 0;
}
