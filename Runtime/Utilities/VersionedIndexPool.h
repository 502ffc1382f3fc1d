#pragma once
// A pool of 24-bit indices, each with an 8-bit generation that changes on every reuse,
// so a handle (index | generation << 24) kept past its free no longer matches.

#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class VersionedIndexPool
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr uint32_t kGenerationShift = 24;

    explicit VersionedIndexPool(MemLabelId label);

    // Returns the handle: the index with its new generation.
    uint32_t Allocate();
    // Returns only the 24-bit index.
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    void Free(uint32_t index);
    // Whether the handle names a used entry of its generation.
    bool IsValid(uint32_t handle) const;
    void Destroy();

    int32_t GetFreeIndex() const { return m_FreeIndex; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<uint32_t> m_Entries;
    int32_t m_FreeIndex;
};
