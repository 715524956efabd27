#pragma once

#include <QBitArray>
#include <QVector>

#include <cstdint>

// Which bytes of a module memory image the program knows: read from the
// module, loaded from a file or set by an edit. The other bytes of the image
// are a filler that stands for memory nobody read; a write never sends them
// and a backup never holds them.
class KnownBytes
{
public:
    // A run of bytes [address, address + length).
    struct Run {
        int address = 0;
        int length = 0;
        bool operator==(const Run &o) const { return address == o.address && length == o.length; }
    };

    // Nothing known.
    explicit KnownBytes(int size = 0x10000);

    int size() const { return int(bits.size()); }
    void clear() { bits.fill(false); }
    void markAll() { bits.fill(true); }
    // Marks the bytes of the range that lie inside the image.
    void mark(int from, int length);
    bool isKnown(int address) const;
    // Every byte of the range is known (an empty range is).
    bool allKnown(int from, int length) const;
    bool allKnown() const { return allKnown(0, size()); }
    int knownCount() const { return int(bits.count(true)); }

    // The known runs of [from, to) in address order; none crosses a
    // multiple of `page`, so each fits one memory packet of that size.
    QVector<Run> knownRuns(int from, int to, int page) const;

private:
    QBitArray bits;
};
