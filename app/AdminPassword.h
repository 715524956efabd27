#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The superAdmin password's check value: a salted PBKDF2-SHA256 hash kept in
// the settings store as "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and
// digest in base64). The application only reads it; the administrator writes
// it with tools/vn_set_admin_password. No widgets.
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

// Nothing for a text that is not a well-formed check value (unknown scheme,
// iterations out of 1..10 000 000, empty or undecodable salt or digest).
std::optional<CheckValue> parse(const QString &text);

// The check value of the password with the given salt.
QString make(const QString &password, int iterations, const QByteArray &salt);

// The check value of the password with a fresh random 16-byte salt.
QString create(const QString &password, int iterations = defaultIterations);

// The entry's UTF-8 bytes hashed with the salt and iterations of the check
// value, compared over the whole digest in constant time. An unreadable check
// value matches nothing.
bool matches(const QString &checkValue, const QString &entry);

bool constantTimeEqual(const QByteArray &a, const QByteArray &b);

// The check value in the application's settings store (empty when absent).
QString storedCheckValue();
// The stored check value is well formed: superAdmin can be unlocked at all.
bool hasUsableCheckValue();

} // namespace AdminPassword
