/*
 * Plans a block by recording arrays one after another, then allocates it once and redirects the
 * recorded pointers into it. Init or the constructor starts a layout, AddArray and AlignTotalTo64
 * grow it, and AllocateAndRelocate uses the result. A separate helper compares four floats with a
 * tolerance.
 */
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"

#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Rounds up to a power of two: 100 at 64 gives 163 with the low six bits cleared, 128.
size_t AlignOffset(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The larger of two powers of two.
size_t CombineAlignment(size_t a, size_t b)
{
    // For 4 and 64: (3 | 63) + 1 = 64.
    return ((a - 1) | (b - 1)) + 1;
}
} // namespace

void ContiguousArraysAllocator::Init()
{
    m_TotalSize = 0;
    m_Count = 0;
    m_Alignment = 4;
}

size_t ContiguousArraysAllocator::AddArray(size_t slot, int32_t relativeTo, size_t elementSize, size_t elementCount, size_t alignment, size_t copySize)
{
    AssertMsg(m_Count < kMaxArrays, "a contiguous layout holds at most 64 arrays");
    AssertMsg(alignment != 0 && (alignment & (alignment - 1)) == 0, "array alignments are powers of two");
    AssertMsg(relativeTo < int32_t(m_Count), "a pointer field lives in an earlier array");
    Entry& entry = m_Entries[m_Count];
    entry.slot = slot;
    entry.relativeTo = relativeTo;
    entry.offset = AlignOffset(m_TotalSize, alignment);
    entry.copySize = copySize;
    m_TotalSize = entry.offset + elementSize * elementCount;
    m_Alignment = CombineAlignment(m_Alignment, alignment);
    return m_Count++;
}

void ContiguousArraysAllocator::AlignTotalTo64()
{
    m_TotalSize = AlignOffset(m_TotalSize, 64);
    m_Alignment = CombineAlignment(m_Alignment, 64);
}

void* ContiguousArraysAllocator::AllocateAndRelocate(MemLabelId label)
{
    char* block = static_cast<char*>(AllocateLabeled(m_TotalSize, label, m_Alignment, __FILE__, __LINE__));
    // Entries run in the order added, so a parent's contents are copied before a nested pointer
    // field in them is read or set; the reverse would overwrite the new pointer.
    for (size_t i = 0; i < m_Count; ++i)
    {
        const Entry& entry = m_Entries[i];
        char** pointer = entry.relativeTo < 0 ? reinterpret_cast<char**>(entry.slot)
                                              : reinterpret_cast<char**>(block + m_Entries[entry.relativeTo].offset + entry.slot);
        if (entry.copySize != 0)
            std::memcpy(block + entry.offset, *pointer, entry.copySize);
        *pointer = block + entry.offset;
    }
    return block;
}

bool CompareApproximately(const float a[4], const float b[4], float epsilon)
{
    // The negated test rejects NaN, including the one from subtracting equal infinities.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}
