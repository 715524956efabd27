#include "QueueWaits.h"

#include "ReceiveQueue.h"

#include <QElapsedTimer>

namespace QueueWaits
{

qint64 steadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs, const Clock &now)
{
    RallCollection dump;
    const qint64 start = now();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (now() - start > timeoutMs)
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
                                                       const Clock &now)
{
    qint64 lastRecord = now();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (now() - lastRecord > timeoutMs)
                return std::nullopt;
            continue;
        }
        lastRecord = now();
        if (std::optional<AnswerParsers::GinfRecord> identity = AnswerParsers::parseGinf(record->value()))
            return identity;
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
        if (now() - start > timeoutMs)
            return false;
    }
}

} // namespace QueueWaits
