// What FreedMemory::giveBack hands back, measured by the process's resident
// size. A process of its own, built without the sanitizers: their allocator
// keeps freed memory by design, so no sanitized test can see it.
//
// A long series leaves its arrays spread over the heap, with something still
// held above them (the next capture, the reference): freeing them leaves the
// pages resident until they are handed back. Exits 0 when at least three
// quarters of what was freed left the resident size.

#include "FreedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// A capture of 2,048 values and its name: below the size the C library maps
// on its own, so it lives in a pool.
constexpr std::size_t blockBytes = 16400;
constexpr int blocks = 8000;

} // namespace

int main()
{
    std::vector<void *> held(blocks);
    // Allocated by a worker, as the captures are, into that thread's pool.
    std::thread([&held] {
        for (void *&block : held) {
            block = std::malloc(blockBytes);
            if (block)
                std::memset(block, 1, blockBytes);
        }
    }).join();
    for (const void *block : held) {
        if (!block) {
            std::puts("allocation failed");
            return 2;
        }
    }
    for (int i = 0; i + 1 < blocks; ++i)
        std::free(held[std::size_t(i)]);
    const long freedKiB = long((blocks - 1) * blockBytes / 1024);
    const long before = residentKiB();
    FreedMemory::giveBack();
    const long after = residentKiB();
    std::free(held.back());
    std::printf("freed %ld KiB; resident %ld KiB before the hand-back, %ld KiB after\n", freedKiB, before, after);
    if (before < 0 || after < 0)
        return 2;
    if (before - after < freedKiB * 3 / 4) {
        std::puts("the freed memory stayed resident");
        return 1;
    }
    return 0;
}
