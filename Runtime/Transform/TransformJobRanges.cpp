#include "Runtime/Transform/TransformJobRanges.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"

uint32_t SplitTransformBatches(TransformHierarchy* const* storages, uint32_t count, uint32_t maxRanges, TransformAccessRange* ranges)
{
    Assert(maxRanges >= 1);
    if (count == 0 || maxRanges == 0)
        return 0;
    uint32_t begin = 0;
    while (begin < count && storages[begin] == nullptr)
        ++begin;
    if (begin == count)
        return 0;

    // The size comes from the full count, nulls included.
    uint64_t size = (static_cast<uint64_t>(count) - 1 + maxRanges) / maxRanges;
    uint32_t rangeCount = 0;
    while (begin < count)
    {
        uint64_t end = begin + size - 1;
        if (end > count - 1)
            end = count - 1;
        // A run of one storage never spans two ranges.
        while (end + 1 < count && storages[end + 1] == storages[end])
            ++end;
        // Runs longer than the room would overflow the caller's array: the last range
        // takes the rest.
        if (rangeCount + 1 == maxRanges)
            end = count - 1;
        ranges[rangeCount++] = TransformAccessRange{begin, static_cast<int64_t>(end + 1 - begin), 0};
        begin = static_cast<uint32_t>(end + 1);
    }
    for (uint32_t i = 0; i < rangeCount; ++i)
        ranges[i].total = rangeCount;
    return rangeCount;
}

uint32_t CollectUniqueFences(TransformHierarchy* const* storages, uint32_t count, JobFence* fences)
{
    uint32_t collected = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobFence& fence = storages[i]->fence;
        if (!fence.IsEmpty() && (collected == 0 || !(fences[collected - 1] == fence)))
            fences[collected++] = fence;
        fence.Clear();
    }
    return collected;
}
