#pragma once
// Lays several arrays, and usually the record that points to them, out in one memory
// block: data handed to jobs or kept per frame then costs one allocation and lies
// together. Each array starts at the next offset aligned to its own alignment; the
// block's alignment is the largest requested. After AllocateAndRelocate every slot
// (a pointer variable, or a pointer field inside an earlier array of the block)
// points at its array inside the block.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class ContiguousArraysAllocator
{
public:
    static constexpr size_t kMaxArrays = 64;

    struct Entry
    {
        size_t slot;        // address of the pointer (relativeTo -1) or offset of the pointer field in entry relativeTo's array
        int32_t relativeTo; // -1 or the index of an earlier entry
        size_t offset;      // the array's offset from the start of the block
        size_t copySize;    // bytes copied from the slot's old target into the new place
    };

    ContiguousArraysAllocator() { Init(); }
    void Init();

    // Returns the entry's index. At most kMaxArrays arrays per layout.
    size_t AddArray(size_t slot, int32_t relativeTo, size_t elementSize, size_t elementCount, size_t alignment, size_t copySize = 0);
    template<typename T>
    size_t AddArray(T** pointer, size_t elementCount, size_t alignment = alignof(T))
    {
        return AddArray(reinterpret_cast<size_t>(pointer), -1, sizeof(T), elementCount, alignment);
    }
    void AlignTotalTo64();
    // Allocates the block under `label`; the caller frees it with the same label.
    void* AllocateAndRelocate(MemLabelId label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetCount() const { return m_Count; }
    size_t GetAlignment() const { return m_Alignment; }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }

private:
    size_t m_TotalSize;
    size_t m_Count;
    size_t m_Alignment;
    Entry m_Entries[kMaxArrays];
};

// True when every component of the two four-float values differs by at most epsilon,
// checked x, y, z, w in order; a NaN difference fails.
bool CompareApproximately(const float a[4], const float b[4], float epsilon);
