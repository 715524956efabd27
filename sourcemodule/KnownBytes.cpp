/*
 * Keeps one bit per image byte and answers range questions on it; addresses outside the image
 * count as unknown, and runs are cut at page boundaries so that each fits a single packet.
 */
#include "KnownBytes.h"

#include <algorithm>

KnownBytes::KnownBytes(int size) : bits(std::max(size, 0), false)
{
}

void KnownBytes::mark(int from, int length)
{
    const int start = std::max(from, 0);
    const int end = std::min(from + std::max(length, 0), size());
    if (start < end)
        bits.fill(true, start, end);
}

bool KnownBytes::isKnown(int address) const
{
    return address >= 0 && address < size() && bits.testBit(address);
}

bool KnownBytes::allKnown(int from, int length) const
{
    for (int i = from; i < from + length; ++i) {
        if (!isKnown(i))
            return false;
    }
    return true;
}

QVector<KnownBytes::Run> KnownBytes::knownRuns(int from, int to, int page) const
{
    QVector<Run> runs;
    const int end = std::min(to, size());
    int i = std::max(from, 0);
    while (i < end) {
        if (!bits.testBit(i)) {
            ++i;
            continue;
        }
        // With page 256 and bytes 250 to 259 known, i = 250 gives pageEnd 256, so the runs are
        // {250, 6} and {256, 4}; a page of 0 or less means no cut.
        const int pageEnd = page > 0 ? std::min(end, (i / page + 1) * page) : end;
        int j = i;
        while (j < pageEnd && bits.testBit(j))
            ++j;
        runs.append({i, j - i});
        i = j;
    }
    return runs;
}
