/*
 * Builds, reads and checks salted PBKDF2-SHA256 check values, and finds the one stored in the
 * system-wide settings file. create draws a random salt and goes through make and format to the
 * text form. matches goes the other way: it parses the stored text, derives the entry's key with
 * that salt and iteration count, and compares the result with constantTimeEqual. The settings path
 * is one process-wide value: setSystemSettingsFile replaces it, and storedCheckValue reads it on
 * each call.
 */
#include "AdminPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

namespace AdminPassword
{
namespace
{
const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int maxIterations = 10000000;
// This is the full SHA-256 output size; parse refuses a digest of any other length, so matches
// always compares 32 bytes.
constexpr int digestLength = 32;
QString settingsFileOverride;

QByteArray derive(const QString &password, int iterations, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              digestLength);
}
} // namespace

std::optional<CheckValue> parse(const QString &text)
{
    // Splitting must give exactly scheme, iterations, salt and digest; base64 never holds '$', so
    // a fifth part means the text is malformed.
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != scheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return std::nullopt;
    const auto decode = [](const QString &part) {
        // AbortOnBase64DecodingErrors makes a bad character fail the decode instead of being
        // skipped, so the test below refuses it.
        return QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decode(parts.at(2));
    const auto digest = decode(parts.at(3));
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != digestLength)
        return std::nullopt;
    return CheckValue{iterations, salt.decoded, digest.decoded};
}

QString format(const CheckValue &check)
{
    return scheme + QLatin1Char('$') + QString::number(check.iterations) + QLatin1Char('$') +
           QString::fromLatin1(check.salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(check.digest.toBase64());
}

QString make(const QString &password, int iterations, const QByteArray &salt)
{
    return format(CheckValue{iterations, salt, derive(password, iterations, salt)});
}

QString create(const QString &password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return make(password, iterations, salt);
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    // Equal-length inputs are compared in full: every XOR is ORed into one byte, and the loop
    // never stops early.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

bool matches(const QString &checkValue, const QString &entry)
{
    const std::optional<CheckValue> check = parse(checkValue);
    if (!check)
        return false;
    return constantTimeEqual(derive(entry, check->iterations, check->salt), check->digest);
}

QString systemSettingsFile()
{
    return settingsFileOverride.isEmpty() ? QStringLiteral("/etc/xdg/Brevant/Veltranova.conf") : settingsFileOverride;
}

void setSystemSettingsFile(const QString &path)
{
    settingsFileOverride = path;
}

QString storedCheckValue()
{
    const QSettings settings(systemSettingsFile(), QSettings::NativeFormat);
    // The key lives in the group MainWindow; a missing key gives an empty text, which parse
    // refuses.
    return settings.value(QStringLiteral("MainWindow/") + QLatin1String(settingsKey)).toString();
}

bool hasUsableCheckValue()
{
    return parse(storedCheckValue()).has_value();
}

} // namespace AdminPassword
