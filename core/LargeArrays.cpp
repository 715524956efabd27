#include "LargeArrays.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace LargeArrays
{

void adviseHugePages(const void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Whole pages only: the first and last may hold other allocations, whose
    // advice is not this array's to give.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    // Advice only: refused (no such pages here), the array is as good.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace LargeArrays
