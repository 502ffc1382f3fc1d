#include "Runtime/GI/Enlighten/GuidCollections.h"

#include "Runtime/Logging/DebugAssert.h"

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

bool GuidLess(const Geo::GeoGuid& a, const Geo::GeoGuid& b)
{
    return gi_keys::KeyLess(gi_keys::ReadKey(&a), gi_keys::ReadKey(&b));
}

// Below this many keys a comparison sort is as quick as a distribution pass.
constexpr size_t kDistributedSortMinimum = 256;
// Buckets of up to this many keys are finished by insertion.
constexpr size_t kInsertionSortMaximum = 16;

void InsertionSort(Geo::GeoGuid* keys, size_t count)
{
    for (size_t i = 1; i < count; ++i)
    {
        const Geo::GeoGuid key = keys[i];
        size_t at = i;
        for (; at > 0 && GuidLess(key, keys[at - 1]); --at)
            keys[at] = keys[at - 1];
        keys[at] = key;
    }
}

// Sorts distinct keys ascending. Keys are mostly hashes, and a comparison sort of random
// keys mispredicts about every other comparison, so larger sets are first distributed
// into buckets by the first word's leading bits below the bits all keys share (an order
// kept by the buckets), then each bucket is sorted on its own; keys that crowd into one
// bucket are sorted there by comparison, so no input is worse than a comparison sort.
void SortDistinctKeys(Geo::GeoGuid* keys, size_t count)
{
    if (count < kDistributedSortMinimum)
    {
        std::sort(keys, keys + count, GuidLess);
        return;
    }
    DebugAssert(count <= UINT32_MAX);
    const uint64_t firstWord = gi_keys::ReadKey(keys).first;
    uint64_t differing = 0;
    for (size_t i = 1; i < count; ++i)
        differing |= gi_keys::ReadKey(&keys[i]).first ^ firstWord;
    if (differing == 0)
    {
        std::sort(keys, keys + count, GuidLess);
        return;
    }
    // About one bucket per key, from 256 to 65536 buckets, none above the highest
    // differing bit.
    const int highestBit = 63 - __builtin_clzll(differing);
    const int wantedBits = std::clamp(63 - __builtin_clzll(uint64_t(count)), 8, 16);
    const int shift = std::max(highestBit + 1 - wantedBits, 0);
    const size_t bucketCount = size_t(1) << (highestBit + 1 - shift);
    const uint64_t bucketMask = bucketCount - 1;
    auto bucketOf = [&](const Geo::GeoGuid& key) { return size_t((gi_keys::ReadKey(&key).first >> shift) & bucketMask); };

    dynamic_array<uint32_t> starts(bucketCount + 1, uint32_t(0), kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        ++starts[bucketOf(keys[i]) + 1];
    for (size_t b = 1; b <= bucketCount; ++b)
        starts[b] += starts[b - 1];
    dynamic_array<Geo::GeoGuid> sorted(kMemTempAlloc);
    sorted.resize_uninitialized(count);
    {
        dynamic_array<uint32_t> next(starts.begin(), starts.end() - 1, kMemTempAlloc);
        for (size_t i = 0; i < count; ++i)
            sorted[next[bucketOf(keys[i])]++] = keys[i];
    }
    for (size_t b = 0; b < bucketCount; ++b)
    {
        Geo::GeoGuid* bucket = sorted.data() + starts[b];
        const size_t size = starts[b + 1] - starts[b];
        if (size <= kInsertionSortMaximum)
            InsertionSort(bucket, size);
        else
            std::sort(bucket, bucket + size, GuidLess);
    }
    std::memcpy(static_cast<void*>(keys), sorted.data(), count * sizeof(Geo::GeoGuid));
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

void GuidSortedVector::GrowTailTable()
{
    // Twice the slots, every tail key placed again.
    const size_t slots = m_TailSlots.size() < 16 ? 16 : m_TailSlots.size() * 2;
    m_TailSlots.resize_uninitialized(slots);
    std::fill(m_TailSlots.begin(), m_TailSlots.end(), uint32_t(0));
    for (size_t i = m_SortedCount; i < m_Keys.size(); ++i)
    {
        size_t slot = TailSlot(gi_keys::ReadKey(&m_Keys[i]), slots - 1);
        while (m_TailSlots[slot] != 0)
            slot = (slot + 1) & (slots - 1);
        m_TailSlots[slot] = uint32_t(i + 1);
    }
}

std::pair<size_t, bool> GuidSortedVector::FindOrAddToTail(const Geo::GeoGuid& key)
{
    // The table stays at most half full with the key added.
    if ((m_Keys.size() + 1 - m_SortedCount) * 2 > m_TailSlots.size())
        GrowTailTable();
    const gi_keys::KeyWords wanted = gi_keys::ReadKey(&key);
    const size_t mask = m_TailSlots.size() - 1;
    size_t slot = TailSlot(wanted, mask);
    for (uint32_t entry; (entry = m_TailSlots[slot]) != 0; slot = (slot + 1) & mask)
    {
        if (gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[entry - 1]), wanted))
            return {entry - 1, false};
    }
    m_TailSlots[slot] = uint32_t(m_Keys.size() + 1);
    m_Keys.push_back(key);
    return {m_Keys.size() - 1, true};
}

void GuidSortedVector::MergeTail() const
{
    if (m_SortedCount == m_Keys.size())
        return;
    Geo::GeoGuid* middle = m_Keys.begin() + m_SortedCount;
    SortDistinctKeys(middle, m_Keys.size() - m_SortedCount);
    std::inplace_merge(m_Keys.begin(), middle, m_Keys.end(), GuidLess);
    m_SortedCount = m_Keys.size();
    m_TailSlots.resize_uninitialized(0);
}

std::pair<GuidSortedVector::iterator, bool> GuidSortedVector::Insert(const Geo::GeoGuid& key)
{
    size_t index = LowerBound(key);
    if (index < m_SortedCount && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return {m_Keys.begin() + index, false};
    // Table entries are 32-bit; a tail that large is merged first.
    if (m_Keys.size() - m_SortedCount >= UINT32_MAX / 2)
    {
        MergeTail();
        index = LowerBound(key);
        if (index < m_SortedCount && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
            return {m_Keys.begin() + index, false};
    }
    const std::pair<size_t, bool> inTail = FindOrAddToTail(key);
    return {m_Keys.begin() + inTail.first, inTail.second};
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
