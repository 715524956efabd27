// The capture and image assemblers behind the receive queue, driven as the
// session drives them, against a board that may answer late, answer with
// another length than announced, or send stray bytes while idle or between
// a request and its answer. The
// invariant: a capture handed out is exactly the samples of the answer to its
// own request, and that answer had the announced length; an image row stored
// is exactly the row the board sent for it.
//
// Input: two bytes of set-up, then operations, each one byte op followed by
// its operands.
//   set-up 0: bit 0 an LF separator (old boards), bits 1-7 samples - 1
//   set-up 1: samples += 4 x this (so pieces above 200 bytes come too)
//   op % 8 == 0: request a capture (when the session would send one)
//   op % 8 == 1: the board answers its oldest request; one byte v follows:
//                v % 4 == 2 longer by v / 4 + 1 samples, == 3 shorter by as
//                many, else exact; the sample bytes follow in the input (a 0
//                puts the separator there)
//   op % 8 == 2: stray bytes: (op >> 3) + 1 bytes follow; while idle a
//                request before time passes finds them moments old; after
//                a request the board has not answered yet they come ahead
//                of its answer (top bit set, as the board's stray fault)
//   op % 8 == 3: (op >> 3) x 16 + 1 bytes on the wire reach the queue
//   op % 8 == 4: time passes, (op >> 3) x 20 ms (the wire arrives first)
//   op % 8 == 5: the capture times out
//   op % 8 == 6: a sensor image of (op >> 3) % 8 + 1 rows while idle; per
//                row one byte (odd: longer by a few bytes) and its bytes
// Sample and row bytes have their top bit set, so no piece of them reads as
// a text answer (the dispatch leaves those out of captures by design).
//   otherwise:   the whole wire reaches the queue
//
// After a failed capture the next request waits for the answer to a TEST,
// which the board gives after everything it still owes (it answers in
// order); a late answer may come at any time before that.
//
// What the protocol gives no means to tell apart is left out of the model:
// stray bytes once the answer is on its way, or that read as a battery answer
// (no dash here); stray bytes ahead of an answer shorter by as many bytes;
// a read that ends right at the separator where stray bytes ahead of an
// answer make it reach the announced length (only what follows tells: the
// rest of the answer), and an answer longer than announced that holds the
// separator exactly at the announced length (only the quiet after it could tell);
// image rows shorter than the width, or longer ones with a separator inside.
// Stray bytes may come just before a request, and begin as a text answer
// does: they must never become part of its capture. When they read as a
// whole text answer, though, an answer that begins with the separator would
// end that line (only the board's timing could tell): left out too.
#include "CaptureAssembler.h"
#include "ImageAssembler.h"
#include "ReceiveQueue.h"
#include "SyncBarrier.h"

#include <QByteArray>
#include <QMap>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace
{

constexpr qint64 lineArrivalMs = 200;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

class Input
{
public:
    Input(const uint8_t *d, size_t n) : data(d), size(n) {}
    bool atEnd() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // n bytes; past the end of the input a pattern of seed fills in.
    QByteArray bytes(int n, int seed)
    {
        QByteArray out(n, '\0');
        for (int i = 0; i < n; ++i)
            out[i] = at < size ? char(data[at++]) : char(seed * 31 + i * 7);
        return out;
    }
    // n sample bytes, top bit set; an input byte 0 puts the separator there
    // when allowed.
    QByteArray samples(int n, int seed, const QByteArray &separator, bool separators)
    {
        QByteArray out = bytes(n, seed);
        for (int i = 0; i < n; ++i) {
            if (separators && out.at(i) == '\0' && i + separator.size() <= n) {
                out.replace(i, int(separator.size()), separator);
                i += int(separator.size()) - 1;
            } else {
                out[i] = char(out[i] | 0x80);
            }
        }
        return out;
    }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

struct Answer {
    QByteArray samples;
    bool announcedLength = false;
};

class Harness
{
public:
    Harness(QByteArray cutAt, qint64 expectedBytes) : separator(std::move(cutAt)), expected(expectedBytes)
    {
        queue.setSeparator(separator.constData(), int(separator.size()));
    }

    void request()
    {
        if (inFlight || !linkInStep())
            return;
        arrive(wire.size());
        // As the session: bytes waiting for their line end stay when they
        // came moments ago and may be a text answer still arriving.
        queue.dropPendingSamples(now - strayMs < lineArrivalMs);
        const int kept = queue.waitingSize();
        if (kept == 0)
            line.clear();
        const AnswerType keptAs = classifyPiece(line.constData() + line.size() - kept, kept).type;
        keptTextAnswer = kept > 0 && keptAs != AnswerType::UNKNOWN && keptAs != AnswerType::RAW_DATA;
        assembler.arm(expected, separator);
        inFlight = true;
        ++current;
        owed = current;
    }

    void answer(Input &in)
    {
        if (owed == 0)
            return;
        const uint8_t v = in.byte();
        qint64 size = expected;
        if (v % 4 == 2)
            size += 2 * (v / 4 + 1);
        else if (v % 4 == 3)
            size = qMax<qint64>(0, size - 2 * (v / 4 + 1));
        const int ahead = std::exchange(strayAhead, 0);
        if (ahead > 0 && size == expected - ahead)
            size = expected;
        Answer sent;
        sent.samples = in.samples(int(size), owed, separator, true);
        sent.announcedLength = size == expected;
        if (size > expected && sent.samples.mid(int(expected), int(separator.size())) == separator)
            sent.samples[int(expected)] = char(0x80);
        if (std::exchange(keptTextAnswer, false) && sent.samples.startsWith(separator))
            sent.samples[0] = char(0x80);
        answers.insert(owed, sent);
        const qint64 filled = expected - ahead;
        if (ahead > 0 && filled >= 0 && sent.samples.mid(int(filled), int(separator.size())) == separator)
            ambiguousCut = delivered + wire.size() + filled + separator.size();
        wire += sent.samples + separator;
        owed = 0;
        for (; testsBehind > 0; --testsBehind)
            wire += "128-128" + separator;
    }

    void stray(const QByteArray &bytes)
    {
        if (!inFlight) {
            wire += QByteArray(bytes).replace('-', '+');
            strayMs = now;
        } else if (owed != 0) {
            for (const char b : bytes)
                wire += char(b | 0x80);
            strayAhead += int(bytes.size());
        }
    }

    void arrive(int n)
    {
        n = qMin(n, int(wire.size()));
        if (delivered + n == ambiguousCut && n < wire.size())
            ++n;
        delivered += n;
        if (n > 0) {
            line += wire.left(n);
            const int lineEnd = int(line.lastIndexOf(separator));
            if (lineEnd >= 0)
                line.remove(0, lineEnd + int(separator.size()));
            queue.receive(wire.constData(), n);
            wire.remove(0, n);
        }
        while (const std::unique_ptr<AnswerRecord> record = queue.takeFirstRecord()) {
            if (routeSamplePiece(record->type, false) == SampleRoute::Capture)
                onSamplePiece(*record);
        }
    }

    void pass(int ms)
    {
        arrive(int(wire.size()));
        now += ms;
    }

    void timeOut()
    {
        if (!inFlight)
            return;
        inFlight = false;
        assembler.clear();
        barrier.raise(queue.batteryAnswers());
    }

    void image(Input &in, int rows, int width)
    {
        if (inFlight || owed != 0 || !linkInStep() || width < 1)
            return;
        arrive(int(wire.size()));
        queue.dropPendingSamples();
        QList<QByteArray> sent;
        QByteArray stream;
        for (int r = 0; r < rows; ++r) {
            const uint8_t v = in.byte();
            if (v % 2) {
                // Longer than the width, no separator inside: never stored.
                sent << QByteArray();
                stream += in.samples(width + 1 + v / 32, r, separator, false) + separator;
            } else {
                const QByteArray row = in.samples(width, r, separator, true);
                sent << row;
                stream += row + separator;
            }
        }
        stream += "$$" + separator;

        ImageAssembler assembler;
        assembler.reset(width, rows, separator);
        ReceiveQueue rows_;
        rows_.setSeparator(separator.constData(), int(separator.size()));
        rows_.receive(stream);
        while (const std::unique_ptr<AnswerRecord> record = rows_.takeFirstRecord()) {
            if (routeSamplePiece(record->type, true) == SampleRoute::ImageRow)
                assembler.addPiece(record->data, int(record->length));
        }
        for (int r = 0; r < rows; ++r) {
            const QByteArray stored = assembler.image().mid(r * width, width);
            const QByteArray wanted = sent[r].isEmpty() ? QByteArray(width, '\0') : sent[r];
            if (stored != wanted)
                std::abort();
        }
    }

private:
    // As the session: a TEST when one is due; clear once its answer came.
    bool linkInStep()
    {
        if (barrier.clearIfProven(queue.batteryAnswers()))
            return true;
        if (barrier.queryDue(now)) {
            barrier.querySent(now);
            if (owed != 0)
                ++testsBehind;
            else
                wire += "128-128" + separator;
        }
        return false;
    }

    void onSamplePiece(const AnswerRecord &piece)
    {
        switch (assembler.append(piece.data, int(piece.length))) {
        case CaptureAssembler::Append::Complete: {
            // As the session: the answer ran on behind bytes that came ahead of it.
            if (queue.sampleBytesFollow()) {
                assembler.clear();
                inFlight = false;
                barrier.raise(queue.batteryAnswers());
                break;
            }
            const QByteArray capture = assembler.takeCapture();
            const auto it = answers.constFind(current);
            if (!inFlight || it == answers.constEnd() || !it->announcedLength || it->samples != capture)
                std::abort();
            inFlight = false;
            break;
        }
        case CaptureAssembler::Append::TooLong:
            inFlight = false;
            barrier.raise(queue.batteryAnswers());
            break;
        case CaptureAssembler::Append::Ignored:
        case CaptureAssembler::Append::Pending:
            break;
        }
    }

    QByteArray separator;
    qint64 expected;
    ReceiveQueue queue;
    CaptureAssembler assembler;
    SyncBarrier barrier;
    int testsBehind = 0; // TEST answers the board gives after the answer it owes
    QByteArray wire; // sent by the board, not yet read
    QMap<int, Answer> answers;
    qint64 now = 0;
    qint64 strayMs = -lineArrivalMs; // when stray bytes last came
    QByteArray line;                 // what came since the last separator
    bool keptTextAnswer = false;     // the request kept bytes that read as a text answer
    int strayAhead = 0;         // stray bytes between the request owed and its answer
    qint64 delivered = 0;       // bytes of the wire that reached the queue
    qint64 ambiguousCut = -1;   // a read must not end there (see above)
    int current = 0; // the request in flight, or the last one
    int owed = 0;    // the request the board has still to answer, 0 none
    bool inFlight = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReceiveQueue::rawTransferMode = 0;
    Input in(data, size);
    const uint8_t setup = in.byte();
    const int samples = (setup >> 1) + 1 + 4 * in.byte();
    const QByteArray separator = setup & 1 ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
    const auto harness = std::make_unique<Harness>(separator, 2 * qint64(samples));
    for (int ops = 0; !in.atEnd() && ops < 512; ++ops) {
        const uint8_t op = in.byte();
        const int argument = op >> 3;
        switch (op % 8) {
        case 0:
            harness->request();
            break;
        case 1:
            harness->answer(in);
            break;
        case 2:
            harness->stray(in.bytes(argument + 1, ops));
            break;
        case 3:
            harness->arrive(argument * 16 + 1);
            break;
        case 4:
            harness->pass(argument * 20);
            break;
        case 5:
            harness->timeOut();
            break;
        case 6:
            harness->image(in, argument % 8 + 1, qMin(samples, 64));
            break;
        default:
            harness->arrive(1 << 30);
            break;
        }
    }
    return 0;
}
