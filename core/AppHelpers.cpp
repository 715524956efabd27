/*
 * Free functions for blocking signals, little-endian reads, save paths and timestamps, theme
 * palettes, a logarithmic gain scale, a busy wait and random colours. Each stands alone: the only
 * state they touch is the settings store, the global random generator and the event loop.
 */
#include "AppHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QRandomGenerator>
#include <QSettings>

#include <cmath>

namespace
{

// Locale-free, so the digits are ASCII whatever the user's locale.
QString localTime(const QString &format)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), format);
}

QString underscored(QString text, const QString &characters)
{
    for (const QChar c : characters)
        text.replace(c, QLatin1Char('_'));
    return text;
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One channel 0..254 from a 32-bit draw.
int colorChannel(quint32 draw)
{
    // Multiplies by 255 in 64 bits and keeps the high word: draw 0 gives 0 and draw 0xFFFFFFFF
    // gives 254, so 255 is never reached.
    return int((quint64(draw) * 255u) >> 32);
}

void setRoles(QPalette &p, QPalette::ColorGroup group, const QColor &background, const QColor &text, const QColor &base,
              const QColor &highlight)
{
    p.setBrush(group, QPalette::Window, background);
    p.setBrush(group, QPalette::Button, background);
    p.setBrush(group, QPalette::ButtonText, text);
    p.setBrush(group, QPalette::Text, text);
    p.setBrush(group, QPalette::WindowText, text);
    p.setBrush(group, QPalette::Base, base);
    p.setBrush(group, QPalette::Highlight, highlight);
}

} // namespace

bool blockSignalsOnce(QObject *o)
{
    const bool wasBlocked = o->signalsBlocked();
    if (!wasBlocked)
        o->blockSignals(true);
    return wasBlocked;
}

void restoreSignals(QObject *o, bool wasBlocked)
{
    if (!wasBlocked)
        o->blockSignals(false);
}

quint16 readU16LE(const QByteArray &a)
{
    if (a.size() < 2)
        return 0;
    // Each byte goes through quint8 first, so a char above 0x7F does not sign-extend into the
    // upper bits: bytes 0x34, 0x12 give 0x1234.
    return quint16(quint8(a[0]) | quint8(a[1]) << 8);
}

quint32 readU32LE(const QByteArray &a)
{
    if (a.size() < 4)
        return 0;
    // Widened to quint32 before shifting, so a byte of 0x80 or more shifted by 24 stays unsigned.
    return quint32(quint8(a[0])) | quint32(quint8(a[1])) << 8 | quint32(quint8(a[2])) << 16 |
           quint32(quint8(a[3])) << 24;
}

int alnumPrefixLength(const QByteArray &bytes, int n)
{
    // A negative n gives a limit below 1, hence 0.
    const int limit = qMin(n, bytes.size());
    int length = 0;
    while (length < limit && isAsciiAlnum(bytes.at(length)))
        ++length;
    return length;
}

QString defaultSavePath(const QString &prefix)
{
    QSettings settings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"));
    settings.beginGroup(QStringLiteral("Save_Import_Export"));
    QString dir = settings.value(QStringLiteral("LastSaveDir")).toString();
    // Without a last directory the dialog starts at home, not at the root.
    if (dir.isEmpty())
        dir = QDir::homePath();
    // The stamp's spaces, colons and dashes become underscores, and the stamp follows prefix with
    // no separator.
    const QString stamp = underscored(localTime(QStringLiteral("dd-MM-yyyy HH:mm:ss")), QStringLiteral(" :-"));
    return dir + QLatin1Char('/') + prefix + stamp;
}

QString timestampNow()
{
    return localTime(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString saveFileStem(const QString &text)
{
    return QStringLiteral("save_") + underscored(text, QStringLiteral(" :-/"));
}

QPalette themePalette(THEME_T theme)
{
    QPalette p;
    switch (theme) {
    case THEME_DARK: {
        const QColor background(53, 53, 53);
        const QColor base(96, 103, 111);
        const QColor highlight(142, 45, 197);
        // All is set before Disabled, because All also covers the disabled group. The second call
        // then gives the disabled group its own text colour.
        setRoles(p, QPalette::All, background, QColor(217, 225, 229), base, highlight);
        setRoles(p, QPalette::Disabled, background, QColor(150, 155, 160), base, highlight);
        break;
    }
    case THEME_LIGHT: {
        const QColor background(QStringLiteral("#F5F5F5"));
        const QColor base(QStringLiteral("#FFFFFF"));
        setRoles(p, QPalette::All, background, QColor(QStringLiteral("#2E3440")), base,
                 QColor(QStringLiteral("#4E97D1")));
        setRoles(p, QPalette::Disabled, background, QColor(120, 125, 130), base, QColor(QStringLiteral("#009DCF")));
        break;
    }
    }
    return p;
}

float toLogScale(float x)
{
    // 10 gives 1000, 1 gives 0 and 0.1 gives -1000. Zero gives minus infinity.
    return 1000.0f * std::log10(x);
}

float fromLogScale(float x)
{
    // Inverse of toLogScale: 1000 gives 10, and 0 gives 1.
    return std::pow(10.0f, x * 0.001f);
}

void waitMs(float ms)
{
    QElapsedTimer clock;
    clock.start();
    // elapsed starts at 0, so an ms at or below 0 never enters the loop.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

QColor randomColor()
{
    QRandomGenerator *generator = QRandomGenerator64::global();
    const quint32 first = generator->generate();
    const quint32 second = generator->generate();
    const quint32 third = generator->generate();
    // Three independent draws: the third sets red and the first sets blue.
    return QColor(colorChannel(third), colorChannel(second), colorChannel(first), 255);
}

int roundHalfUp(float x)
{
    // 2.5 gives 3, 2.4 gives 2 and -1.5 gives -1.
    return int(x + 0.5f);
}
