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
// takes at most one record per turn. Time is measured from the call unless
// said otherwise, on the clock given (milliseconds; tests give their own).
namespace QueueWaits
{

using Pump = std::function<void()>;
using Clock = std::function<qint64()>;
// A monotonic clock in milliseconds.
qint64 steadyMs();

// The RALL dump: every record up to the closing ANSWER (removed, not kept).
struct RallCollection {
    bool endedWithAnswer = false;
    QList<QByteArray> lines;
};
// Gives up when the queue is empty and more than timeoutMs have passed.
RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs, const Clock &now = steadyMs);

// The GINF identity record. Records too short for one, or with firmware 0,
// are removed and the wait goes on; it ends when the queue stays empty for
// more than timeoutMs after the last record taken.
std::optional<AnswerParsers::GinfRecord> awaitIdentity(ReceiveQueue &queue, const Pump &pump, int timeoutMs,
                                                       const Clock &now = steadyMs);

// True when an ANSWER record (any text, "KO" too) arrives within timeoutMs.
// Every other record met meanwhile is removed and discarded.
bool awaitAcknowledgement(ReceiveQueue &queue, const Pump &pump, int timeoutMs, const Clock &now = steadyMs);

} // namespace QueueWaits
