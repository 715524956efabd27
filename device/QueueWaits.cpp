#include "QueueWaits.h"

#include "ReceiveQueue.h"

#include <QElapsedTimer>

namespace QueueWaits
{

RallCollection collectRallDump(ReceiveQueue &queue, const Pump &pump, int timeoutMs)
{
    RallCollection dump;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (clock.elapsed() > timeoutMs)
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

std::optional<AnswerParsers::GinfRecord> awaitIdentity(ReceiveQueue &queue, const Pump &pump, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pump();
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        if (!record) {
            if (clock.elapsed() > timeoutMs)
                return std::nullopt;
            continue;
        }
        clock.restart();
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

} // namespace QueueWaits
