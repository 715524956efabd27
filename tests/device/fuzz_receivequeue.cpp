// Feeds the receive queue arbitrary chunks, switches raw-transfer mode and the
// separator on the way, and hands every record to every answer parser.
//
// Input: a sequence of operations, each one byte op followed by its operands.
//   op % 4 == 0: a chunk of (op >> 2) + 1 bytes follows
//   op % 4 == 1: toggle raw-transfer mode (ABORT or a module read)
//   op % 4 == 2: a separator of (op >> 2) % 16 bytes follows (0 and > 8 included)
//   op % 4 == 3: one byte follows, fed ((op >> 2) + 1) KiB times in reads of
//                at most 8191 bytes, as poll() would
// Records are drained after every read, as the 10 ms timer does. One input
// feeds at most 192 KiB (three times the waiting buffer) and stops once 4096
// records were parsed, so the time goes into variety rather than into a flood
// of one-byte pieces. A single operation may still cut a whole waiting buffer
// (a one-byte separator set over 64 KiB of it gives 65536 pieces): the
// queue's own bound on the records it holds caps that, and no more than the
// 4096 are parsed.
#include "AnswerParsers.h"
#include "ReceiveQueue.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

constexpr size_t maxFedBytes = 192 * 1024;
constexpr int maxRecords = 4096;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

void parseRecord(const AnswerRecord &record, QList<QByteArray> &recentLines)
{
    using namespace AnswerParsers;
    const QByteArray bytes = record.bytes();
    OrlaParams params;
    parseGadv(bytes, params);
    moduleTypeForSpectrometer(params.spectrometerType, params.moduleType);
    parseGswc(bytes, params);
    parseGsoc(bytes, params);
    parseGade(bytes, params);
    parseGblv(bytes);
    parseUv8r(bytes);
    parseGbtp(bytes);
    parsePhysio(bytes);
    parseOverload(bytes);
    if (const std::optional<GinfRecord> identity = parseGinf(record.value()))
        applyGinf(*identity, params);

    recentLines.append(bytes);
    if (recentLines.size() > 20)
        recentLines.removeFirst();
    parseRall(recentLines);
}

// Parses at most budget records; returns the number taken. What is left
// goes with the queue.
int drain(ReceiveQueue &queue, QList<QByteArray> &recentLines, int budget)
{
    int taken = 0;
    for (; !queue.isEmpty() && taken < budget; ++taken) {
        const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord();
        parseRecord(*record, recentLines);
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReceiveQueue::rawTransferMode = 0;
    const auto queue = std::make_unique<ReceiveQueue>();
    QList<QByteArray> recentLines;
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t at = 0;
    size_t fed = 0;
    int records = 0;
    while (at < size && fed < maxFedBytes && records < maxRecords) {
        const uint8_t op = data[at++];
        const size_t argument = op >> 2;
        switch (op % 4) {
        case 0: {
            const size_t n = qMin(argument + 1, size - at);
            queue->receive(bytes + at, int(n));
            at += n;
            fed += n;
            break;
        }
        case 1:
            ReceiveQueue::rawTransferMode = ReceiveQueue::rawTransferMode ? 0 : 1;
            queue->split();
            break;
        case 2: {
            const size_t n = qMin(argument % 16, size - at);
            queue->setSeparator(bytes + at, int(n));
            at += n;
            break;
        }
        default:
            if (at < size) {
                const QByteArray read(ReceiveQueue::readCapacity - 1, bytes[at++]);
                for (int left = int(argument + 1) * 1024; left > 0 && fed < maxFedBytes && records < maxRecords;
                     left -= read.size()) {
                    const int n = qMin(left, int(read.size()));
                    queue->receive(read.constData(), n);
                    fed += size_t(n);
                    records += drain(*queue, recentLines, maxRecords - records);
                }
            }
            break;
        }
        records += drain(*queue, recentLines, maxRecords - records);
    }
    return 0;
}
