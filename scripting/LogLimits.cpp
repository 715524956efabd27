/*
 * Escapes and cuts text from scripts so it fits on one log line, supplies a shared monotonic
 * clock, and decides which repeats of a warning get printed. printable passes each code point
 * through escaped and stops before the first piece that would exceed maxLength.
 * WarningThrottle::admit keeps its burst and held-back counts from call to call and takes its
 * times from the caller, usually nowMs.
 */
#include "LogLimits.h"

#include <QChar>
#include <QElapsedTimer>
#include <QVector>

namespace LogLimits
{

namespace
{
QString escaped(uint codePoint)
{
    switch (codePoint) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    case '\\':
        return QStringLiteral("\\\\");
    default:
        break;
    }
    if (QChar::isPrint(codePoint))
        return QString::fromUcs4(&codePoint, 1);
    if (codePoint < 0x100)
        return QStringLiteral("\\x%1").arg(codePoint, 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u{%1}").arg(codePoint, 4, 16, QLatin1Char('0'));
}
} // namespace

QString printable(const QString &text, int maxLength)
{
    // Working on UCS-4 makes a surrogate pair one code point, so it is escaped or kept whole
    // rather than split into two halves.
    const QVector<uint> codePoints = text.toUcs4();
    QString out;
    int used = 0;
    for (; used < codePoints.size(); ++used) {
        const QString piece = escaped(codePoints.at(used));
        // For example, with maxLength 5 and the text "ab\ncd": "ab" takes 2, the escape "\\n"
        // brings it to 4, "c" to 5, and "d" would make 6, so the result is "ab\\nc... (1 more
        // characters)". The suffix does not count toward maxLength.
        if (out.size() + piece.size() > maxLength)
            break;
        out += piece;
    }
    if (used < codePoints.size())
        out += QStringLiteral("... (%1 more characters)").arg(codePoints.size() - used);
    return out;
}

QString heldBackNote(int heldBack)
{
    return heldBack > 0 ? QStringLiteral(" (%1 more since the last report)").arg(heldBack) : QString();
}

qint64 nowMs()
{
    // The timer starts on the first call, and every later call measures from it, so the first
    // reading is near 0.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace LogLimits

std::optional<int> WarningThrottle::admit(qint64 nowMs)
{
    // A gap of at least interval since the previous occurrence, whether printed or held, restores
    // the burst.
    if (lastSeen && nowMs - *lastSeen >= interval)
        printedInBurst = 0;
    lastSeen = nowMs;
    if (printedInBurst < burst) {
        ++printedInBurst;
    } else if (nowMs - lastPrinted < interval) {
        ++held;
        return std::nullopt;
    }
    lastPrinted = nowMs;
    const int before = held;
    held = 0;
    return before;
}
