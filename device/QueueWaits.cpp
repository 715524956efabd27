/*
 * Runs the waits that read the receive queue themselves. Silence gives the time since the queue's
 * received-byte count last changed, and Progress tells when a wait went too long without a
 * complete line or took too many lines or bytes. The waits pump, take records, and test these
 * limits and everyWaitEnded.
 */
#include "QueueWaits.h"

#include "ReceiveQueue.h"
#include "Waiting.h"

#include <QElapsedTimer>

namespace
{

// Milliseconds since the link last brought bytes (or since construction).
class Silence
{
public:
    Silence(const ReceiveQueue &q, const QueueWaits::Clock &now)
        : queue(q), clock(now), seen(q.receivedBytes()), since(now())
    {
    }
    // The count restarts when receivedBytes moved since the previous call, so it runs from the
    // call that first saw the bytes: bytes seen at 100 and a call at 350 give 250.
    qint64 elapsed()
    {
        if (queue.receivedBytes() != seen) {
            seen = queue.receivedBytes();
            since = clock();
        }
        return clock() - since;
    }

private:
    const ReceiveQueue &queue;
    const QueueWaits::Clock &clock;
    qint64 seen;
    qint64 since;
};

// Whether a wait still makes progress: a complete line came within maxMs, and
// no more lines or bytes than an answer holds.
class Progress
{
public:
    Progress(const ReceiveQueue &q, int maxMs, const QueueWaits::Clock &now)
        : queue(q), maxMs(maxMs), clock(now), lastLineMs(now()), bytesBefore(q.receivedBytes())
    {
    }
    void lineTaken()
    {
        ++lines;
        lastLineMs = clock();
    }
    // Any one limit suffices: more than maxMs since the last line or construction, over 64 lines,
    // or over 64 KiB received since construction.
    bool stalled() const
    {
        return clock() - lastLineMs > maxMs || lines > QueueWaits::maxLinesAwaited ||
               queue.receivedBytes() - bytesBefore > QueueWaits::maxBytesAwaited;
    }

private:
    const ReceiveQueue &queue;
    const int maxMs;
    const QueueWaits::Clock &clock;
    qint64 lastLineMs;
    const qint64 bytesBefore;
    int lines = 0;
};

} // namespace

namespace QueueWaits
{

qint64 steadyMs()
{
    // Started once on first use, so every caller measures from the same origin.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs, int maxMs, const Clock &now)
{
    RallCollection dump;
    Silence silence(queue, now);
    Progress progress(queue, maxMs, now);
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            // The program ending ends the wait (a board chattering below its
            // stall limit would hold it for a minute).
            if (silence.elapsed() > timeoutMs || progress.stalled() || everyWaitEnded())
                return dump;
            continue;
        }
        if (record->type == AnswerType::ANSWER) {
            dump.endedWithAnswer = true;
            return dump;
        }
        dump.lines.append(record->bytes());
        progress.lineTaken();
        if (progress.stalled())
            return dump;
    }
}

std::optional<AnswerParsers::GinfRecord> awaitIdentity(ReceiveQueue &queue, const Pump &pump, int timeoutMs,
                                                       int maxMs, const Clock &now)
{
    Silence silence(queue, now);
    Progress progress(queue, maxMs, now);
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (silence.elapsed() > timeoutMs || progress.stalled() || everyWaitEnded())
                return std::nullopt;
            continue;
        }
        // A record whose value parses as an identity ends the wait; any other counts as a line
        // toward the limits.
        if (std::optional<AnswerParsers::GinfRecord> identity = AnswerParsers::parseGinf(record->value()))
            return identity;
        progress.lineTaken();
        if (progress.stalled())
            return std::nullopt;
    }
}

bool awaitAcknowledgement(ReceiveQueue &queue, const Pump &pump, int timeoutMs, const Clock &now)
{
    const qint64 start = now();
    for (;;) {
        pump();
        if (const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord()) {
            if (record->type == AnswerType::ANSWER)
                return now() - start <= timeoutMs;
        }
        // Tested every turn, record or not, since this wait has no silence or line limit.
        if (now() - start > timeoutMs || everyWaitEnded())
            return false;
    }
}

qint64 drainUntilQuiet(ReceiveQueue &queue, const Pump &pump, int quietMs, int maxMs, const Clock &now)
{
    const qint64 before = queue.receivedBytes();
    Silence silence(queue, now);
    Progress progress(queue, maxMs, now);
    do {
        pump();
        // Each record taken counts as a line, so a board that keeps sending trips the line or byte
        // limit.
        while (queue.takeFirstRecord())
            progress.lineTaken();
    } while (silence.elapsed() < quietMs && !progress.stalled() && !everyWaitEnded());
    queue.dropPendingSamples();
    return queue.receivedBytes() - before;
}

} // namespace QueueWaits
