#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Keeps what scripts send from flooding the log or writing into it: text
// from outside is escaped and cut, and a warning that repeats for every
// frame is printed once per interval with the count of those held back.
namespace LogLimits
{

inline constexpr int maxOutsideTextLength = 80;
inline constexpr qint64 repeatIntervalMs = 10000;
inline constexpr int repeatBurst = 10;

// The text on one line: control and other unprintable characters as \n, \r,
// \t, \xHH or \u{HHHH}, a backslash doubled; at most maxLength characters
// of it (an escape is never split), then "... (N more characters)".
QString printable(const QString &text, int maxLength = maxOutsideTextLength);

// " (N more since the last report)", or nothing for 0.
QString heldBackNote(int heldBack);

// Milliseconds on a monotonic clock, for the throttles.
qint64 nowMs();

} // namespace LogLimits

// One kind of warning. The first few occurrences print; in a flood only one
// per interval prints after them, with the count of those held back since the
// last printed one. A quiet interval restores the first few.
// Times come from the caller (a monotonic clock in milliseconds).
class WarningThrottle
{
public:
    WarningThrottle() = default;
    WarningThrottle(qint64 intervalMs, int burst) : interval(intervalMs), burst(burst) {}

    // The number of occurrences held back since the last printed one when this
    // one is to be printed; nothing when it is only counted.
    std::optional<int> admit(qint64 nowMs);
    // Occurrences counted since the last printed one (for a closing line).
    int heldBack() const { return held; }

private:
    qint64 interval = LogLimits::repeatIntervalMs;
    int burst = LogLimits::repeatBurst;
    int printedInBurst = 0;
    std::optional<qint64> lastSeen;
    qint64 lastPrinted = 0;
    int held = 0;
};
