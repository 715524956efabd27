#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The superAdmin password's check value: a salted PBKDF2-SHA256 hash kept in
// the system-wide settings file as "pbkdf2-sha256$<iterations>$<salt>$<digest>"
// (salt and digest in base64). Only root writes that file, with
// tools/vn_set_admin_password; the application only reads it, and the user's
// own settings can neither set nor replace it. No widgets.
namespace AdminPassword
{

struct CheckValue {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

// Key of the check value in the settings group "MainWindow".
inline constexpr const char *settingsKey = "usermode_superadmin_check";
inline constexpr int defaultIterations = 120000;
inline constexpr int minimumPasswordLength = 8;

// Nothing for a text that is not a well-formed check value (unknown scheme,
// iterations out of 1..10 000 000, empty or undecodable salt or digest).
std::optional<CheckValue> parse(const QString &text);

// The text of a check value, as parse reads it.
QString format(const CheckValue &check);

// The check value of the password with the given salt.
QString make(const QString &password, int iterations, const QByteArray &salt);

// The check value of the password with a fresh random 16-byte salt.
QString create(const QString &password, int iterations = defaultIterations);

// The entry's UTF-8 bytes hashed with the salt and iterations of the check
// value, compared over the whole digest in constant time. An unreadable check
// value matches nothing.
bool matches(const QString &checkValue, const QString &entry);

bool constantTimeEqual(const QByteArray &a, const QByteArray &b);

// The system-wide settings file: /etc/xdg/Brevant/Veltranova.conf. A fixed
// path, not Qt's system scope, which follows XDG_CONFIG_DIRS and so the
// user's own environment.
QString systemSettingsFile();
// Tests point it at a file of their own; an empty path restores the default.
void setSystemSettingsFile(const QString &path);

// The check value in the system-wide settings file (empty when absent).
QString storedCheckValue();
// The stored check value is well formed: superAdmin can be unlocked at all.
bool hasUsableCheckValue();

} // namespace AdminPassword
