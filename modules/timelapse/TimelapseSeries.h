#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Milliseconds per unit of the timelapse interval combos: "h", "mn", "s";
// 1 for any other text ("ms").
qint64 timelapseUnitFactor(const QString &unit);
// value x factor of unit, clamped to what a QTimer accepts (0 to INT_MAX ms).
int timelapseIntervalMs(qint64 value, const QString &unit);

// The nine strings an autosave prefix may not contain, in the order the
// refusal lists them.
QStringList timelapseForbiddenPrefixStrings();
// Empty when the prefix is usable; otherwise the refusal shown to the user.
QString timelapsePrefixRefusal(const QString &prefix);

// The other end of a lower/upper pair after the user set one of them, so that
// lower < upper within [minimum, maximum]: the edited box wins, the other one
// moves by one past it; at the bounds the edited box gives way by one.
struct OrderedRange {
    double lower;
    double upper;
};
OrderedRange timelapseOrderedRange(double lower, double upper, bool lowerEdited, double minimum, double maximum);

// The timing of a timelapse series: captures remaining in the packet, packets
// remaining, and what to do when a capture arrives or the single-shot
// recapture timer fires. It owns no timer: each step returns the delay the
// caller arms its timer with (-1: leave it alone). Form values that the rules
// read at the moment of a step are passed to that step.
class TimelapseSeries
{
public:
    struct Settings {
        int captures = 1; // per packet
        qint64 captureInterval = 1;
        QString captureUnit; // "ms", "s", "mn", "h"
        bool burst = false;
        int packets = 1;
        qint64 packetInterval = 1;
        QString packetUnit;
    };

    struct Arrival {
        QString name;
        int rearmMs = -1;            // delay before the next step; -1 arms nothing
        bool packetFinished = false; // the last capture of a packet arrived
        bool clearAfterSave = false; // packet finished and more packets follow
        bool seriesOver = false;     // the series ended with this capture
    };

    struct Timeout {
        bool request = false; // ask for one capture now
        int rearmMs = -1;
    };

    // Starts a series; the caller requests the first capture at once.
    void start(const Settings &settings);
    void stop();
    bool isRunning() const { return running; }
    // Outside a series, the captures that follow are numbered from 1 again
    // until the next series starts; a running series keeps its count.
    void restartNumbering();

    // One capture arrived, in or outside a series. captures, packets and burst
    // are the form's values at this moment; they name the capture.
    Arrival captureArrived(int captures, int packets, bool burst);
    // The recapture timer fired; captures is the form's value at this moment.
    Timeout timeout(int captures);

    int capturesRemaining() const { return capturesLeft; }
    int packetsRemaining() const { return packetsLeft; }
    // The settings of the series started last, running or not; none before
    // the first start.
    const std::optional<Settings> &lastStarted() const { return started; }
    int captureIntervalMs() const { return captureInterval; }
    int packetIntervalMs() const { return packetInterval; }

private:
    std::optional<Settings> started;
    int capturesLeft = 0;
    int packetsLeft = 0;
    int captureInterval = 1;
    int packetInterval = 1;
    bool running = false;
    // Outside a series the captures count from 1: from the start, after a
    // clear and after a file was opened.
    bool countFromOne = true;
};
