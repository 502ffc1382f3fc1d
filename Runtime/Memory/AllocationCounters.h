#pragma once
// Counting of allocations by label, for benchmarks and tests that check a path allocates
// nothing once warm.

#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

// While a table of kMemLabelCount counters is installed, every allocation of a built-in
// label through the memory manager adds one to its label's counter; null stops counting.
void SetAllocationCounters(std::atomic<uint64_t>* countsPerLabel);

// Installs its own table for its lifetime.
class AllocationCountScope
{
public:
    AllocationCountScope() { SetAllocationCounters(m_Counts); }
    ~AllocationCountScope() { SetAllocationCounters(nullptr); }
    AllocationCountScope(const AllocationCountScope&) = delete;
    AllocationCountScope& operator=(const AllocationCountScope&) = delete;

    uint64_t Count(MemLabelId label) const { return m_Counts[label.identifier].load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_Counts[kMemLabelCount] = {};
};
