// Time of the receive queue's worst floods: a full waiting buffer cut into
// 65536 empty records at once (a one-byte separator set over it), and a
// stream of short lines drained record by record. Prints the median over
// several rounds.

#include "ReceiveQueue.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The waiting buffer full of one byte, then that byte made the separator.
double separatorOverFullBuffer()
{
    auto queue = std::make_unique<ReceiveQueue>();
    const QByteArray full(ReceiveQueue::waitingCapacity, 'A');
    QElapsedTimer t;
    t.start();
    queue->receive(full);
    queue->setSeparator("A", 1);
    queue->receive(QByteArray("A"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (queue->recordCount() != ReceiveQueue::maxRecords)
        std::printf("unexpected record count %d\n", queue->recordCount());
    return ms;
}

// 64 KiB of "BAT 4.00" lines per read, each record taken as the fast timer takes it.
double shortLines(int reads)
{
    QByteArray chunk;
    while (chunk.size() + 10 <= ReceiveQueue::waitingCapacity)
        chunk += "BAT 4.00\r\n";
    auto queue = std::make_unique<ReceiveQueue>();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reads; ++i) {
        queue->receive(chunk);
        while (queue->takeFirstRecord()) {
        }
    }
    return double(t.nsecsElapsed()) / 1e6 / reads;
}

} // namespace

int main()
{
    constexpr int rounds = 15;
    std::vector<double> flood;
    std::vector<double> lines;
    for (int r = 0; r < rounds; ++r) {
        flood.push_back(separatorOverFullBuffer());
        lines.push_back(shortLines(20));
    }
    std::printf("Receive queue, median of %d rounds\n", rounds);
    std::printf("one-byte separator over a full waiting buffer (65536 records): %8.2f ms\n", medianMs(flood));
    std::printf("64 KiB of 10-byte lines in, all records taken:                  %8.2f ms per read\n",
                medianMs(lines));
    return 0;
}
