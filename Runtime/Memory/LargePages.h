#pragma once
// Large pages for large, long-lived blocks that are read all over (the render node
// queue's nodes in draw order): on 4 KiB pages nearly every read of such a walk needs an
// address translation the processor no longer holds; 2 MiB pages cover the block with a
// few.

#include <cstddef>

inline constexpr size_t kLargePageSize = size_t(2) * 1024 * 1024;

// Asks the system to back the whole large pages inside [block, block + size) with large
// pages as they are first touched (and to merge the ones already touched later on).
// Returns the bytes it asked for: 0 when no whole large page lies inside or the system
// refuses (no transparent large pages), which leaves the block as it was.
size_t AdviseLargePages(void* block, size_t size);
