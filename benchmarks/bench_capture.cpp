// Time of the GUI-free capture path for one capture: pieces cut by the
// receive queue in, decoded and dark-subtracted spectrum with its x axis out.
// Prints the median over several rounds; "stream" rows include the queue's
// cutting of the raw byte stream.

#include "CaptureAssembler.h"
#include "OrlaParams.h"
#include "ReceiveQueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// A capture block of n samples with a separator pair inside the data at
// every third of it, as a board's 0x0D0A samples produce.
QByteArray sampleBlock(int n, bool fullRange)
{
    QByteArray block;
    block.reserve(n * 4);
    for (int i = 0; i < n; ++i) {
        const quint32 v = 1000 + quint32(i * 7) % 3000;
        if (fullRange) {
            for (int k = 0; k < 4; ++k)
                block += char((v >> (8 * k)) & 0xFF);
        } else {
            block += char(v >> 8);
            block += char(v & 0xFF);
        }
    }
    for (int third = 1; third < 3; ++third) {
        const int at = block.size() * third / 3;
        block.data()[at] = '\r';
        block.data()[at + 1] = '\n';
    }
    return block;
}

QList<QByteArray> cut(const QByteArray &stream)
{
    ReceiveQueue queue;
    queue.receive(stream);
    QList<QByteArray> pieces;
    while (!queue.isEmpty())
        pieces << queue.takeFirstRecord()->bytes();
    return pieces;
}

struct Path {
    OrlaParams params;
    CaptureAssembler assembler;
    QVector<double> mean;
    QVector<double> dark;
    double sink = 0.0;

    void arm() { assembler.arm(expectedCaptureBytes(params, false)); }

    // What the fast timer does with one piece, including the capture's
    // completion: check, decode, running mean, dark subtraction, x axis.
    void feed(const char *piece, int length)
    {
        if (assembler.append(piece, length) != CaptureAssembler::Append::Complete)
            return;
        const QByteArray capture = assembler.takeCapture();
        if (!isCaptureVaried(capture, params.apparentBitDepth))
            return;
        foldIntoMean(mean, decodeSamples(capture, params.fullRange), 1);
        const DarkCorrection corrected = subtractDark(mean, dark, true);
        const QVector<double> x = captureAxis(corrected.corrected.size(), false, params.startWavelength,
                                              params.stopWavelength, params.pointCount);
        sink += corrected.corrected.back() + x.back();
    }
};

double medianNs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void bench(int points, bool fullRange)
{
    Path path;
    path.params.pointCount = quint32(points);
    path.params.startWavelength = 300;
    path.params.stopWavelength = 900;
    path.params.sampleBitDepth = fullRange ? 24 : 16;
    path.params.apparentBitDepth = path.params.sampleBitDepth;
    path.params.fullRange = fullRange;
    path.dark = QVector<double>(points, 100.0);

    const QByteArray block = sampleBlock(points, fullRange);
    const QByteArray stream = block + "\r\n";
    const QList<QByteArray> pieces = cut(stream);

    constexpr int rounds = 15;
    constexpr int perRound = 2000;
    std::vector<double> piecesIn;
    std::vector<double> streamIn;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < perRound; ++i) {
            path.arm();
            for (const QByteArray &p : pieces)
                path.feed(p.constData(), int(p.size()));
        }
        piecesIn.push_back(double(t.nsecsElapsed()) / perRound);
    }

    // The queue is large; one instance, as in the application.
    auto queue = std::make_unique<ReceiveQueue>();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < perRound; ++i) {
            path.arm();
            queue->receive(stream);
            // One record at a time, freed after its dispatch, as the fast timer drains the queue.
            while (!queue->isEmpty()) {
                const std::unique_ptr<AnswerRecord> record = queue->takeFirstRecord();
                path.feed(record->data, int(record->length));
            }
        }
        streamIn.push_back(double(t.nsecsElapsed()) / perRound);
    }

    const double a = medianNs(piecesIn);
    const double b = medianNs(streamIn);
    std::printf("%5d points %s  %3d pieces  pieces in: %8.1f us (%6.0f MB/s)   stream in: %8.1f us%s\n", points,
                fullRange ? "32-bit" : "16-bit", int(pieces.size()), a / 1000.0, block.size() / a * 1000.0, b / 1000.0,
                path.sink == 0.0 ? " (no output!)" : "");
}

} // namespace

int main()
{
    std::printf("GUI-free capture path, median time per capture\n");
    for (bool fullRange : {false, true}) {
        for (int points : {1280, 2048, 4096})
            bench(points, fullRange);
    }
    return 0;
}
