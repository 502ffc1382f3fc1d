/*
 * Narrows a block to the whole large pages inside it and advises only those.
 */
#include "Runtime/Memory/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

size_t AdviseLargePages(void* block, size_t size)
{
#if defined(MADV_HUGEPAGE)
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // The start rounds up and the end down: 4 MiB starting 16 bytes past a boundary leave 2 MiB.
    const uintptr_t first = (start + (kLargePageSize - 1)) & ~uintptr_t(kLargePageSize - 1);
    const uintptr_t end = (start + size) & ~uintptr_t(kLargePageSize - 1);
    if (block == nullptr || end <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0)
        return 0;
    return end - first;
#else
    (void)block;
    (void)size;
    return 0;
#endif
}
