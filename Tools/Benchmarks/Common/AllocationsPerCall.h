#pragma once
// The allocations one call makes once warm: the call runs 10 times unmeasured, then 100
// times under the allocation counters of every memory label (the script heap's blocks and
// operator new alike); the result is the count per call.

#include <cstdint>
#include <functional>

#include "Runtime/Memory/AllocationCounters.h"

inline double AllocationsPerCall(const std::function<void()>& call)
{
    constexpr int kWarmUp = 10;
    constexpr int kCounted = 100;
    for (int i = 0; i < kWarmUp; ++i)
        call();
    uint64_t total = 0;
    {
        AllocationCountScope allocations;
        for (int i = 0; i < kCounted; ++i)
            call();
        for (int label = 0; label < kMemLabelCount; ++label)
            total += allocations.Count(MemLabelId{label});
    }
    return double(total) / kCounted;
}
