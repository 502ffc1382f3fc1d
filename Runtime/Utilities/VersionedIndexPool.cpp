#include "Runtime/Utilities/VersionedIndexPool.h"

#include "Runtime/Logging/LogAssert.h"

// Entry 0 is reserved so that index 0 can mean "none".
VersionedIndexPool::VersionedIndexPool(MemLabelId label) : m_Entries(label), m_FreeIndex(1)
{
    m_Entries.push_back(kIndexMask);
}

uint32_t VersionedIndexPool::Allocate()
{
    if (m_FreeIndex < 0)
    {
        // After Destroy the pool starts over with its reserved entry.
        m_Entries.clear();
        m_Entries.push_back(kIndexMask);
        m_FreeIndex = 1;
    }
    const uint32_t index = uint32_t(m_FreeIndex);
    AssertMsg(index <= kIndexMask, "VersionedIndexPool is out of indices");
    if (index == m_Entries.size())
        m_Entries.push_back(index + 1);
    const uint32_t entry = m_Entries[index];
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    m_FreeIndex = int32_t(entry & kIndexMask);
    const uint32_t handle = index | generation << kGenerationShift;
    m_Entries[index] = handle;
    return handle;
}

void VersionedIndexPool::Free(uint32_t index)
{
    index &= kIndexMask;
    if (index == 0 || index >= m_Entries.size() || (m_Entries[index] & kIndexMask) != index)
    {
        ErrorString("VersionedIndexPool: freeing an index that is not in use");
        return;
    }
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | uint32_t(m_FreeIndex);
    m_FreeIndex = int32_t(index);
}

bool VersionedIndexPool::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedIndexPool::Destroy()
{
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_FreeIndex = -1;
}
