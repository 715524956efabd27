#include "TimelapseSeries.h"

#include "TimelapseText.h"

#include <algorithm>
#include <limits>

qint64 timelapseUnitFactor(const QString &unit)
{
    if (unit == TimelapseText::tr("h"))
        return 3600000;
    if (unit == TimelapseText::tr("mn"))
        return 60000;
    if (unit == TimelapseText::tr("s"))
        return 1000;
    return 1;
}

int timelapseIntervalMs(qint64 value, const QString &unit)
{
    // 100000000 h is far beyond 32 bits of milliseconds; a QTimer takes an int.
    const qint64 ms = value * timelapseUnitFactor(unit);
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

QStringList timelapseForbiddenPrefixStrings()
{
    return {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(":"), QStringLiteral("\""), QStringLiteral("\\"),
            QStringLiteral("/"), QStringLiteral("|"), QStringLiteral("?"), QStringLiteral("*")};
}

QString timelapsePrefixRefusal(const QString &prefix)
{
    const QStringList forbidden = timelapseForbiddenPrefixStrings();
    const bool usable = !prefix.isEmpty() && std::none_of(forbidden.cbegin(), forbidden.cend(), [&](const QString &s) {
        return prefix.contains(s, Qt::CaseSensitive);
    });
    if (usable)
        return QString();
    QString refusal = TimelapseText::tr("Invalid prefix. The prefix cannot contain any of the following characters:") +
                      QLatin1Char('\n');
    for (const QString &s : forbidden)
        refusal += s + QLatin1Char(' ');
    return refusal;
}

OrderedRange timelapseOrderedRange(double lower, double upper, bool lowerEdited, double minimum, double maximum)
{
    if (lower < upper)
        return {lower, upper};
    if (lowerEdited) {
        upper = std::min(lower + 1.0, maximum);
        lower = std::min(lower, upper - 1.0);
    } else {
        lower = std::max(upper - 1.0, minimum);
        upper = std::max(upper, lower + 1.0);
    }
    return {lower, upper};
}

void TimelapseSeries::start(const Settings &settings)
{
    started = settings;
    capturesLeft = settings.captures > 0 ? settings.captures : 1;
    captureInterval = timelapseIntervalMs(settings.captureInterval, settings.captureUnit);
    if (settings.burst) {
        packetsLeft = settings.packets > 0 ? settings.packets : 1;
        packetInterval = timelapseIntervalMs(settings.packetInterval, settings.packetUnit);
    }
    running = true;
    countFromOne = false;
}

void TimelapseSeries::stop()
{
    capturesLeft = 0;
    packetsLeft = 0;
    running = false;
}

void TimelapseSeries::restartNumbering()
{
    if (running)
        return;
    capturesLeft = 0;
    packetsLeft = 0;
    countFromOne = true;
}

TimelapseSeries::Arrival TimelapseSeries::captureArrived(int captures, int packets, bool burst)
{
    Arrival arrival;
    --capturesLeft;
    // Outside a series capturesLeft counts the captures down from 0.
    const QString number = QString::number(countFromOne ? -capturesLeft : captures - capturesLeft);
    const int packet = countFromOne ? 1 : packets - packetsLeft + 1;
    if (burst)
        arrival.name =
            TimelapseText::tr("capture") + QLatin1Char(' ') + QString::number(packet) + QLatin1Char('.') + number;
    else
        arrival.name = TimelapseText::tr("capture") + QLatin1Char(' ') + number;

    // Outside a series nothing is timed: a timer armed here would ask the
    // next series' second capture while its first is still coming.
    if (!running)
        return arrival;
    if (capturesLeft != 0) {
        arrival.rearmMs = captureInterval;
        return arrival;
    }
    arrival.packetFinished = true;
    --packetsLeft;
    if (packetsLeft <= 0 || !burst) {
        arrival.seriesOver = true;
        running = false;
    } else {
        arrival.clearAfterSave = true;
        arrival.rearmMs = packetInterval;
    }
    return arrival;
}

TimelapseSeries::Timeout TimelapseSeries::timeout(int captures)
{
    Timeout step;
    // A stopped or finished series leaves nothing to do, even when a capture
    // that arrived outside it re-armed the timer.
    if (!running)
        return step;
    if (capturesLeft > 0) {
        step.request = true;
    } else if (packetsLeft > 0) {
        // The pause between packets: one more packet interval before the
        // first request of the next packet.
        capturesLeft = captures;
        step.rearmMs = packetInterval;
    }
    return step;
}
