#pragma once
// Collections keyed by 128-bit identifiers (kit GUIDs and Hash128 values).
//
// GuidSortedArray keeps records that begin with their 16-byte key. Adding is a plain
// append; the records are sorted and duplicate keys dropped at the next read, and the
// collection carries a combined hash of its keys so whole sets compare with one 128-bit
// comparison. GuidSortedVector keeps bare keys in ascending order at all times.
//
// Keys are read as two unsigned 64-bit little-endian words and ordered by the first
// word, then the second.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Utilities/ByteCursor.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace gi_keys
{
struct KeyWords
{
    uint64_t first;
    uint64_t second;
};

inline KeyWords ReadKey(const void* record)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    return {LoadLittleEndian64(bytes), LoadLittleEndian64(bytes + 8)};
}

inline bool KeyLess(const KeyWords& a, const KeyWords& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

inline bool KeyEqual(const KeyWords& a, const KeyWords& b)
{
    return a.first == b.first && a.second == b.second;
}
}

// Kit GUIDs and engine hashes are the same 16 bytes (the two 64-bit words in order).
inline Hash128 GuidToHash(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    hash.u64[0] = guid.A;
    hash.u64[1] = guid.B;
    return hash;
}
inline Geo::GeoGuid HashToGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}

// The combined key hash of a GI change key made of two integers.
Hash128 HashIntPair(int32_t a, int32_t b);

template<typename Record>
class GuidSortedArray
{
    static_assert(sizeof(Record) >= 16, "records begin with a 16-byte key");
    static_assert(std::is_trivially_copyable_v<Record>, "records are moved as bytes");

public:
    GuidSortedArray() = default;
    GuidSortedArray(const GuidSortedArray&) = default;
    GuidSortedArray& operator=(const GuidSortedArray&) = default;
    ~GuidSortedArray() { Clear(); }

    // Appends a zeroed record for the caller to fill, key first.
    Record& Add()
    {
        MarkChanged();
        Record& record = m_Records.push_back();
        std::memset(static_cast<void*>(&record), 0, sizeof(Record));
        return record;
    }
    void Add(const Record& record) { Add() = record; }

    // Replaces the records by one zeroed record per source key, keys in source order.
    template<typename Key>
    void Assign(const Key* keys, size_t count)
    {
        static_assert(sizeof(Key) == 16, "keys are 16 bytes");
        if (m_Records.capacity() < count)
            m_Records.reserve(count, true);
        m_Records.resize_uninitialized(0);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(static_cast<void*>(&Add()), &keys[i], 16);
        MarkChanged();
    }
    template<typename Key>
    void Assign(const dynamic_array<Key>& keys) { Assign(keys.data(), keys.size()); }

    void Clear()
    {
        m_Records.clear_dealloc();
        MarkChanged();
    }

    // Sorts by key and keeps one record per key; every read below does this first.
    void SortIfNeeded()
    {
        if (!m_Unsorted)
            return;
        if (m_Records.size() >= 2)
        {
            std::sort(m_Records.begin(), m_Records.end(), [](const Record& a, const Record& b) {
                return gi_keys::KeyLess(gi_keys::ReadKey(&a), gi_keys::ReadKey(&b));
            });
            Record* last = std::unique(m_Records.begin(), m_Records.end(), [](const Record& a, const Record& b) {
                return gi_keys::KeyEqual(gi_keys::ReadKey(&a), gi_keys::ReadKey(&b));
            });
            m_Records.resize_uninitialized(static_cast<size_t>(last - m_Records.begin()));
        }
        m_Unsorted = false;
    }

    Record* begin() { SortIfNeeded(); return m_Records.begin(); }
    Record* end() { SortIfNeeded(); return m_Records.end(); }
    size_t size() { SortIfNeeded(); return m_Records.size(); }
    bool empty() { return size() == 0; }
    Record& operator[](size_t index) { SortIfNeeded(); return m_Records[index]; }

    // The record with the key, or null.
    template<typename Key>
    Record* Find(const Key& key)
    {
        static_assert(sizeof(Key) == 16, "keys are 16 bytes");
        SortIfNeeded();
        gi_keys::KeyWords wanted = gi_keys::ReadKey(&key);
        Record* found = std::lower_bound(m_Records.begin(), m_Records.end(), wanted, [](const Record& record, const gi_keys::KeyWords& k) {
            return gi_keys::KeyLess(gi_keys::ReadKey(&record), k);
        });
        if (found != m_Records.end() && gi_keys::KeyEqual(gi_keys::ReadKey(found), wanted))
            return found;
        return nullptr;
    }
    template<typename Key>
    bool Contains(const Key& key) { return Find(key) != nullptr; }

    // Removes the record with the key (the last record moves into its place); false when
    // there is none.
    template<typename Key>
    bool EraseKey(const Key& key)
    {
        Record* found = Find(key);
        if (found == nullptr)
            return false;
        *found = m_Records.back();
        m_Records.pop_back();
        MarkChanged();
        return true;
    }

    // The running SpookyHash of every key in order; zero when empty.
    Hash128 GetKeyHash()
    {
        if (!m_KeyHashChanged)
            return m_KeyHash;
        SortIfNeeded();
        Hash128 hash;
        for (const Record& record : m_Records)
            hash.Append(&record, 16);
        m_KeyHash = hash;
        m_KeyHashChanged = false;
        return m_KeyHash;
    }

private:
    void MarkChanged()
    {
        m_Unsorted = true;
        m_KeyHashChanged = true;
    }

    dynamic_array<Record> m_Records{kMemDefault};
    bool m_Unsorted = false;
    Hash128 m_KeyHash;
    bool m_KeyHashChanged = false;
};

// The bare-key form: loaded and wanted system and probe-set GUID sets.
typedef GuidSortedArray<Geo::GeoGuid> GuidSet;

// Inserts append to an unsorted tail, checked for duplicates through a small hash table of
// the tail's keys; the tail is sorted and merged into the sorted keys before the next
// walk, index or erase, so a run of inserts costs one sort instead of a shift each. The
// const readers may do that merge: one vector is never read from two threads at once.
class GuidSortedVector
{
public:
    typedef Geo::GeoGuid* iterator;
    typedef const Geo::GeoGuid* const_iterator;

    // Inserts the key; a key already present is left and reported with false. The
    // iterator is valid until the next change or walk.
    std::pair<iterator, bool> Insert(const Geo::GeoGuid& key);
    // Removes the key; false when it is absent.
    bool Erase(const Geo::GeoGuid& key);
    bool Contains(const Geo::GeoGuid& key) const;
    void Clear();

    const_iterator begin() const { MergeTail(); return m_Keys.begin(); }
    const_iterator end() const { MergeTail(); return m_Keys.end(); }
    // The tail never holds a key of the sorted part or a key twice, so its size counts.
    size_t size() const { return m_Keys.size(); }
    bool empty() const { return m_Keys.empty(); }
    const Geo::GeoGuid& operator[](size_t index) const { MergeTail(); return m_Keys[index]; }

private:
    // The place of the key among the sorted keys.
    size_t LowerBound(const Geo::GeoGuid& key) const;
    // The index in m_Keys of the tail key equal to the key, or SIZE_MAX.
    size_t FindInTail(const Geo::GeoGuid& key) const;
    // The tail key equal to the key, or the key appended to the tail; true when appended.
    std::pair<size_t, bool> FindOrAddToTail(const Geo::GeoGuid& key);
    void GrowTailTable();
    void MergeTail() const;

    // The first m_SortedCount keys ascend; the rest is the tail in insertion order.
    mutable dynamic_array<Geo::GeoGuid> m_Keys{kMemGI};
    mutable size_t m_SortedCount = 0;
    // Open addressing over the tail: each slot holds a tail key's index in m_Keys plus
    // one, zero when free; the slot count is a power of two at least twice the tail's.
    mutable dynamic_array<uint32_t> m_TailSlots{kMemGI};
};

// What a current collection lacks of a wanted one and holds beyond it. Equal key hashes
// mean equal key sets, so the records are not walked then (values are not compared).
template<typename Record, typename Wanted>
struct GuidDifference
{
    dynamic_array<Wanted> added{kMemTempAlloc};
    dynamic_array<Record> removed{kMemTempAlloc};
    size_t Count() const { return added.size() + removed.size(); }
};

template<typename Record, typename Wanted>
GuidDifference<Record, Wanted> ComputeGuidDifference(GuidSortedArray<Record>& current, GuidSortedArray<Wanted>& wanted)
{
    GuidDifference<Record, Wanted> result;
    if (current.GetKeyHash() == wanted.GetKeyHash())
        return result;
    Record* c = current.begin();
    Record* cEnd = current.end();
    Wanted* w = wanted.begin();
    Wanted* wEnd = wanted.end();
    while (c != cEnd && w != wEnd)
    {
        const gi_keys::KeyWords ck = gi_keys::ReadKey(c);
        const gi_keys::KeyWords wk = gi_keys::ReadKey(w);
        if (gi_keys::KeyEqual(ck, wk))
        {
            ++c;
            ++w;
        }
        else if (gi_keys::KeyLess(ck, wk))
            result.removed.push_back(*c++);
        else
            result.added.push_back(*w++);
    }
    for (; c != cEnd; ++c)
        result.removed.push_back(*c);
    for (; w != wEnd; ++w)
        result.added.push_back(*w);
    return result;
}
