#pragma once

#include <QVector>

#include <cstddef>

// Room for arrays of a million points (a file's columns, a graph's points).
// Fresh memory costs a page fault at the first touch of each 4 KiB page; on a
// virtual machine a fault takes about 12 us, 50 ms for the 16 MB of a million
// (x, y) pairs, as long as reading the file. Huge pages (2 MiB) take 512
// times fewer faults. Only the backing changes, never what the array holds.
namespace LargeArrays
{

// Below this, an array is left to the usual pages: a huge page would be
// mostly empty.
constexpr std::size_t hugePageWorthyBytes = std::size_t(4) << 20;

// Asks the system to back the whole 2 MiB pages within bytes at data with
// huge pages where it offers them (Linux transparent huge pages in "always"
// or "madvise" mode); elsewhere nothing happens.
void adviseHugePages(const void *data, std::size_t bytes);

// array.reserve(count), the room in huge pages when it is large.
template <typename T> void reserve(QVector<T> &array, int count)
{
    array.reserve(count);
    const std::size_t bytes = std::size_t(array.capacity()) * sizeof(T);
    if (bytes >= hugePageWorthyBytes)
        adviseHugePages(array.constData(), bytes);
}

} // namespace LargeArrays
