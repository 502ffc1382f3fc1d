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
    size_t capacity = m_Capacity == 0 ? 64 : m_Capacity;
    // Only grow when live entries fill the table; removed markers are dropped by rehashing.
    if ((m_Count + 1) * 2 > capacity)
        capacity *= 2;
    Entry* entries = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
    if (entries == nullptr)
        return false;
    Entry* old = m_Entries;
    size_t oldCapacity = m_Capacity;
    m_Entries = entries;
    m_Capacity = capacity;
    m_Removed = 0;
    for (size_t i = 0; i < oldCapacity; ++i)
    {
        if (old[i].key > kRemoved)
            m_Entries[Probe(old[i].key)] = old[i];
    }
    std::free(old);
    return true;
}

bool PointerSizeTable::Insert(const void* pointer, size_t size)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (key <= kRemoved)
        return false;
    if ((m_Count + m_Removed + 1) * 2 > m_Capacity && !Grow())
        return false;
    // A removed marker on the probe path can be reused only after checking that the
    // key is not further along it.
    size_t mask = m_Capacity - 1;
    size_t index = HashPointer(key) & mask;
    size_t firstRemoved = m_Capacity;
    while (m_Entries[index].key != kEmpty)
    {
        if (m_Entries[index].key == key)
        {
            m_Entries[index].size = size;
            return true;
        }
        if (m_Entries[index].key == kRemoved && firstRemoved == m_Capacity)
            firstRemoved = index;
        index = (index + 1) & mask;
    }
    if (firstRemoved != m_Capacity)
    {
        index = firstRemoved;
        --m_Removed;
    }
    m_Entries[index].key = key;
    m_Entries[index].size = size;
    ++m_Count;
    return true;
}

bool PointerSizeTable::Remove(const void* pointer, size_t* size)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (m_Capacity == 0 || key <= kRemoved)
        return false;
    size_t index = Probe(key);
    if (m_Entries[index].key == kEmpty)
        return false;
    if (size != nullptr)
        *size = m_Entries[index].size;
    m_Entries[index].key = kRemoved;
    --m_Count;
    ++m_Removed;
    return true;
}

bool PointerSizeTable::Find(const void* pointer, size_t* size) const
{
    uintptr_t key = reinterpret_cast<uintptr_t>(pointer);
    if (m_Capacity == 0 || key <= kRemoved)
        return false;
    size_t index = Probe(key);
    if (m_Entries[index].key == kEmpty)
        return false;
    if (size != nullptr)
        *size = m_Entries[index].size;
    return true;
}
