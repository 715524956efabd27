#pragma once

#include "AnswerParsers.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class ReceiveQueue;

// The long exchanges that read the receive queue themselves instead of
// leaving it to the fast timer. Each loop calls pump (which processes pending
// events and reads the port into the queue) before looking at the queue, and
// takes at most one record per turn. A time-out is silence: it counts from
// the call or from the last bytes received, whichever is later, since a slow
// board's record only appears once all of its pieces have come. A wait also
// ends when no complete line came for maxMs (bytes that never end a line), or
// after more lines or bytes than any awaited answer holds (a stream that is
// no answer); never after a total time, so a slow board whose lines keep
// coming is waited for. Time is read from
// the clock given (milliseconds; tests give their own).
namespace QueueWaits
{

// More lines than a parameter dump (or its tail) holds: what keeps coming is
// no answer to the request.
constexpr int maxLinesAwaited = 64;
// More bytes than such lines hold, however they are cut.
constexpr qint64 maxBytesAwaited = 64 * 1024;

using Pump = std::function<void()>;
using Clock = std::function<qint64()>;
// A monotonic clock in milliseconds.
qint64 steadyMs();

// The RALL dump: every record up to the closing ANSWER (removed, not kept).
struct RallCollection {
    bool endedWithAnswer = false;
    QList<QByteArray> lines;
};
// Gives up when the queue is empty and the link has been silent for more
// than timeoutMs, when no line came for more than maxMs, or after
// maxLinesAwaited lines or maxBytesAwaited bytes.
RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs, int maxMs,
                               const Clock &now = steadyMs);

// The GINF identity record. Records too short for one, or with firmware 0,
// are removed and the wait goes on; it ends as collectRallDump's does.
std::optional<AnswerParsers::GinfRecord> awaitIdentity(ReceiveQueue &queue, const Pump &pump, int timeoutMs,
                                                       int maxMs, const Clock &now = steadyMs);

// True when an ANSWER record (any text, "KO" too) arrives within timeoutMs.
// Every other record met meanwhile is removed and discarded.
bool awaitAcknowledgement(ReceiveQueue &queue, const Pump &pump, int timeoutMs, const Clock &now = steadyMs);

// Drops every record and every byte received until the link has been silent
// for quietMs: a dump still coming, however slowly, is drained to its end.
// Ends too when no line came for maxMs, or after maxLinesAwaited lines or
// maxBytesAwaited bytes (a board that never falls quiet). Returns the bytes that arrived meanwhile.
qint64 drainUntilQuiet(ReceiveQueue &queue, const Pump &pump, int quietMs, int maxMs, const Clock &now = steadyMs);

} // namespace QueueWaits
