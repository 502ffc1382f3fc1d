#include "Runtime/GI/Enlighten/GuidCollections.h"

Hash128 HashIntPair(int32_t a, int32_t b)
{
    Hash128 hash;
    hash.AppendValue(a);
    hash.AppendValue(b);
    return hash;
}

namespace
{
size_t TailSlot(const gi_keys::KeyWords& key, size_t mask)
{
    uint64_t mixed = key.first * 0x9E3779B97F4A7C15ull ^ key.second * 0xC2B2AE3D27D4EB4Full;
    mixed ^= mixed >> 29;
    return size_t(mixed) & mask;
}
}

size_t GuidSortedVector::LowerBound(const Geo::GeoGuid& key) const
{
    gi_keys::KeyWords wanted = gi_keys::ReadKey(&key);
    const Geo::GeoGuid* keys = m_Keys.data();
    const Geo::GeoGuid* found = std::lower_bound(keys, keys + m_SortedCount, wanted, [](const Geo::GeoGuid& element, const gi_keys::KeyWords& k) {
        return gi_keys::KeyLess(gi_keys::ReadKey(&element), k);
    });
    return static_cast<size_t>(found - keys);
}

size_t GuidSortedVector::FindInTail(const Geo::GeoGuid& key) const
{
    if (m_TailSlots.empty())
        return SIZE_MAX;
    const gi_keys::KeyWords wanted = gi_keys::ReadKey(&key);
    const size_t mask = m_TailSlots.size() - 1;
    for (size_t slot = TailSlot(wanted, mask);; slot = (slot + 1) & mask)
    {
        const uint32_t entry = m_TailSlots[slot];
        if (entry == 0)
            return SIZE_MAX;
        if (gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[entry - 1]), wanted))
            return entry - 1;
    }
}

void GuidSortedVector::AddToTailTable(size_t index)
{
    const size_t tailCount = index + 1 - m_SortedCount;
    if (tailCount * 2 > m_TailSlots.size())
    {
        // Grow and place every tail key again.
        size_t slots = m_TailSlots.size() < 16 ? 16 : m_TailSlots.size() * 2;
        m_TailSlots.resize_uninitialized(slots);
        std::fill(m_TailSlots.begin(), m_TailSlots.end(), uint32_t(0));
        for (size_t i = m_SortedCount; i < index; ++i)
        {
            size_t slot = TailSlot(gi_keys::ReadKey(&m_Keys[i]), slots - 1);
            while (m_TailSlots[slot] != 0)
                slot = (slot + 1) & (slots - 1);
            m_TailSlots[slot] = uint32_t(i + 1);
        }
    }
    const size_t mask = m_TailSlots.size() - 1;
    size_t slot = TailSlot(gi_keys::ReadKey(&m_Keys[index]), mask);
    while (m_TailSlots[slot] != 0)
        slot = (slot + 1) & mask;
    m_TailSlots[slot] = uint32_t(index + 1);
}

void GuidSortedVector::MergeTail() const
{
    if (m_SortedCount == m_Keys.size())
        return;
    auto less = [](const Geo::GeoGuid& a, const Geo::GeoGuid& b) { return gi_keys::KeyLess(gi_keys::ReadKey(&a), gi_keys::ReadKey(&b)); };
    Geo::GeoGuid* middle = m_Keys.begin() + m_SortedCount;
    std::sort(middle, m_Keys.end(), less);
    std::inplace_merge(m_Keys.begin(), middle, m_Keys.end(), less);
    m_SortedCount = m_Keys.size();
    m_TailSlots.resize_uninitialized(0);
}

std::pair<GuidSortedVector::iterator, bool> GuidSortedVector::Insert(const Geo::GeoGuid& key)
{
    size_t index = LowerBound(key);
    if (index < m_SortedCount && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return {m_Keys.begin() + index, false};
    const size_t inTail = FindInTail(key);
    if (inTail != SIZE_MAX)
        return {m_Keys.begin() + inTail, false};
    // Table entries are 32-bit; a tail that large is merged first.
    if (m_Keys.size() - m_SortedCount >= UINT32_MAX / 2)
        MergeTail();
    m_Keys.push_back(key);
    AddToTailTable(m_Keys.size() - 1);
    return {m_Keys.end() - 1, true};
}

bool GuidSortedVector::Erase(const Geo::GeoGuid& key)
{
    MergeTail();
    size_t index = LowerBound(key);
    if (index >= m_Keys.size() || !gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return false;
    m_Keys.erase(m_Keys.begin() + index);
    m_SortedCount = m_Keys.size();
    return true;
}

bool GuidSortedVector::Contains(const Geo::GeoGuid& key) const
{
    size_t index = LowerBound(key);
    if (index < m_SortedCount && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return true;
    return FindInTail(key) != SIZE_MAX;
}

void GuidSortedVector::Clear()
{
    m_Keys.clear_dealloc();
    m_TailSlots.clear_dealloc();
    m_SortedCount = 0;
}
