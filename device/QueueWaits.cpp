#include "QueueWaits.h"

#include "ReceiveQueue.h"

#include <QElapsedTimer>

namespace
{

// Milliseconds since the link last brought bytes (or since start()).
class Silence
{
public:
    explicit Silence(const ReceiveQueue &q) : queue(q), seen(q.receivedBytes()) { clock.start(); }
    qint64 elapsed()
    {
        if (queue.receivedBytes() != seen) {
            seen = queue.receivedBytes();
            clock.restart();
        }
        return clock.elapsed();
    }

private:
    const ReceiveQueue &queue;
    qint64 seen;
    QElapsedTimer clock;
};

} // namespace

namespace QueueWaits
{

RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs, int maxMs)
{
    RallCollection dump;
    Silence silence(queue);
    QElapsedTimer total;
    total.start();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (silence.elapsed() > timeoutMs || total.elapsed() > maxMs)
                return dump;
            continue;
        }
        if (record->type == AnswerType::ANSWER) {
            dump.endedWithAnswer = true;
            return dump;
        }
        dump.lines.append(record->bytes());
    }
}

std::optional<AnswerParsers::GinfRecord> awaitIdentity(ReceiveQueue &queue, const Pump &pump, int timeoutMs,
                                                       int maxMs)
{
    Silence silence(queue);
    QElapsedTimer total;
    total.start();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (silence.elapsed() > timeoutMs || total.elapsed() > maxMs)
                return std::nullopt;
            continue;
        }
        if (std::optional<AnswerParsers::GinfRecord> identity = AnswerParsers::parseGinf(record->value()))
            return identity;
    }
}

bool awaitAcknowledgement(ReceiveQueue &queue, const Pump &pump, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pump();
        if (const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord()) {
            if (record->type == AnswerType::ANSWER)
                return clock.elapsed() <= timeoutMs;
        }
        if (clock.elapsed() > timeoutMs)
            return false;
    }
}

qint64 drainUntilQuiet(ReceiveQueue &queue, const Pump &pump, int quietMs, int maxMs)
{
    const qint64 before = queue.receivedBytes();
    Silence silence(queue);
    QElapsedTimer total;
    total.start();
    do {
        pump();
        while (queue.takeFirstRecord()) {
        }
    } while (silence.elapsed() < quietMs && total.elapsed() < maxMs);
    queue.dropPendingSamples();
    return queue.receivedBytes() - before;
}

} // namespace QueueWaits
