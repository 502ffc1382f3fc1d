#include "Runtime/Memory/PointerSizeTable.h"

#include <cstdlib>

namespace
{
size_t HashPointer(uintptr_t key)
{
    uint64_t value = key >> 4;
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return static_cast<size_t>(value);
}
}

PointerSizeTable::~PointerSizeTable()
{
    std::free(m_Entries);
}

size_t PointerSizeTable::Probe(uintptr_t key) const
{
    size_t mask = m_Capacity - 1;
    size_t index = HashPointer(key) & mask;
    while (m_Entries[index].key != kEmpty && m_Entries[index].key != key)
        index = (index + 1) & mask;
    return index;
}

bool PointerSizeTable::Grow()
{
    const size_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
    Entry* entries = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
    if (entries == nullptr)
        return false;
    Entry* old = m_Entries;
    const size_t oldCapacity = m_Capacity;
    m_Entries = entries;
    m_Capacity = capacity;
    for (size_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i].key != kEmpty)
            m_Entries[Probe(old[i].key)] = old[i];
    }
    std::free(old);
    return true;
}

bool PointerSizeTable::Insert(const void* pointer, size_t size)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (key <= kLowestKey)
        return false;
    if ((m_Count + 1) * 2 > m_Capacity && !Grow())
        return false;
    const size_t index = Probe(key);
    if (m_Entries[index].key == kEmpty)
    {
        m_Entries[index].key = key;
        ++m_Count;
    }
    m_Entries[index].size = size;
    return true;
}

bool PointerSizeTable::Remove(const void* pointer, size_t* size)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (m_Capacity == 0 || key <= kLowestKey)
        return false;
    size_t hole = Probe(key);
    if (m_Entries[hole].key == kEmpty)
        return false;
    if (size != nullptr)
        *size = m_Entries[hole].size;
    // Backward-shift deletion: every later entry of the run whose home slot does not lie
    // between the hole and itself would be cut off from its home by an empty slot, so it
    // moves into the hole, which then moves on to where it was. The run ends at the first
    // empty slot, and no marker is ever left, so probe paths stay as short as the live
    // entries make them however many blocks come and go.
    const size_t mask = m_Capacity - 1;
    for (size_t next = (hole + 1) & mask; m_Entries[next].key != kEmpty; next = (next + 1) & mask)
    {
        const size_t home = HashPointer(m_Entries[next].key) & mask;
        const bool reachable = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (reachable)
            continue;
        m_Entries[hole] = m_Entries[next];
        hole = next;
    }
    m_Entries[hole].key = kEmpty;
    --m_Count;
    return true;
}

bool PointerSizeTable::Find(const void* pointer, size_t* size) const
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (m_Capacity == 0 || key <= kLowestKey)
        return false;
    const size_t index = Probe(key);
    if (m_Entries[index].key == kEmpty)
        return false;
    if (size != nullptr)
        *size = m_Entries[index].size;
    return true;
}
