#pragma once
// Allocations counted over every label of the memory manager (global new included where
// it is routed there), for tests that check a warm sending path allocates nothing.

#include <cstdint>

#include "Runtime/Memory/AllocationCounters.h"

namespace NuvroEngine::Analytics
{
inline uint64_t CountAllAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

// Allocations made over `runs` calls of `run`.
template <class Run>
uint64_t CountAllocationsOf(int runs, Run&& run)
{
    AllocationCountScope allocations;
    for (int i = 0; i < runs; ++i)
        run();
    return CountAllAllocations(allocations);
}
} // namespace NuvroEngine::Analytics
