#pragma once

// Values by 64-bit pair key. The keys sit in one open-addressed array of small slots
// (linear probing, at most half full), each naming its entry (the key and its value) in a
// dense array beside it. The broad phase looks a pair up for every overlapping pair of every
// step: a probe among neighbouring 16-byte slots and one read of the value cost far less
// than a node map's chain of cache misses. A caller that kept the entry's place from an
// earlier look-up checks that one entry instead of probing (FindAt).
// Inserting or erasing may move the values: a reference is good until the next change. A
// place stays the key's until an erasure.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace PhysicsKit
{
template <typename Value>
class PairTable
{
public:
    size_t size() const { return m_Entries.size(); }

    Value* find(uint64_t key)
    {
        const size_t slot = SlotOfKey(key);
        return slot != kNoSlot ? &m_Entries[m_Slots[slot].index].value : nullptr;
    }

    // The key's value if its entry is at the place given, else null.
    Value* FindAt(uint32_t place, uint64_t key)
    {
        return place < m_Entries.size() && m_Entries[place].key == key ? &m_Entries[place].value : nullptr;
    }

    // Starts loading the entry at a place. Always inlined: g++ takes an out-of-line function
    // that only prefetches for one without effects and drops its calls.
    [[gnu::always_inline]] void PrefetchAt(uint32_t place) const
    {
        if (place < m_Entries.size())
            __builtin_prefetch(&m_Entries[place]);
    }

    // The value of the key, made from its default when the key is new, and the place of its
    // entry.
    Value& Get(uint64_t key, uint32_t& place)
    {
        if (const size_t slot = SlotOfKey(key); slot != kNoSlot)
        {
            place = m_Slots[slot].index;
            return m_Entries[place].value;
        }
        if ((m_Entries.size() + 1) * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? kInitialSlots : m_Slots.size() * 2);
        place = uint32_t(m_Entries.size());
        Place(key, place);
        return m_Entries.emplace_back(Entry{key, Value()}).value;
    }

    Value& operator[](uint64_t key)
    {
        uint32_t place;
        return Get(key, place);
    }

    // Erases every entry for which remove(key, value) says so; the others keep their values.
    template <typename Remove>
    void EraseIf(Remove remove)
    {
        std::vector<uint64_t> keys;
        for (Entry& entry : m_Entries)
            if (remove(entry.key, entry.value))
                keys.push_back(entry.key);
        for (uint64_t key : keys)
            Erase(key);
    }

private:
    static constexpr size_t kInitialSlots = 64;
    static constexpr size_t kNoSlot = ~size_t(0);

    struct Entry
    {
        uint64_t key;
        Value value;
    };

    struct Slot
    {
        uint64_t key = 0;
        uint32_t index = 0;
        bool used = false;
    };

    size_t Mask() const { return m_Slots.size() - 1; }

    // The keys pack two small ids that neighbouring pairs share: a full mix of all 64 bits
    // keeps such keys from crowding into runs of neighbouring slots.
    size_t HomeOf(uint64_t key) const
    {
        key ^= key >> 33;
        key *= 0xFF51AFD7ED558CCDull;
        key ^= key >> 33;
        key *= 0xC4CEB9FE1A85EC53ull;
        key ^= key >> 33;
        return size_t(key) & Mask();
    }

    size_t SlotOfKey(uint64_t key) const
    {
        if (m_Entries.empty())
            return kNoSlot;
        for (size_t slot = HomeOf(key);; slot = (slot + 1) & Mask())
        {
            const Slot& entry = m_Slots[slot];
            if (!entry.used)
                return kNoSlot;
            if (entry.key == key)
                return slot;
        }
    }

    void Place(uint64_t key, uint32_t index)
    {
        size_t slot = HomeOf(key);
        while (m_Slots[slot].used)
            slot = (slot + 1) & Mask();
        m_Slots[slot] = Slot{key, index, true};
    }

    // Empties the key's slot and moves later slots of its run back over the gap, so that
    // every key stays reachable from its home slot without markers of erased ones; the last
    // value then fills the erased value's place. The key is in the table.
    void Erase(uint64_t key)
    {
        size_t hole = SlotOfKey(key);
        assert(hole != kNoSlot);
        const uint32_t index = m_Slots[hole].index;
        for (size_t next = (hole + 1) & Mask(); m_Slots[next].used; next = (next + 1) & Mask())
        {
            // A slot whose home lies outside (hole, next] may fill the hole.
            const size_t home = HomeOf(m_Slots[next].key);
            if (((next - home) & Mask()) >= ((next - hole) & Mask()))
            {
                m_Slots[hole] = m_Slots[next];
                hole = next;
            }
        }
        m_Slots[hole] = Slot();
        const uint32_t last = uint32_t(m_Entries.size() - 1);
        if (index != last)
        {
            m_Entries[index] = std::move(m_Entries[last]);
            m_Slots[SlotOfKey(m_Entries[index].key)].index = index;
        }
        m_Entries.pop_back();
    }

    void Rehash(size_t slotCount)
    {
        m_Slots.assign(slotCount, Slot());
        for (size_t i = 0; i < m_Entries.size(); ++i)
            Place(m_Entries[i].key, uint32_t(i));
    }

    std::vector<Slot> m_Slots;
    std::vector<Entry> m_Entries;
};
} // namespace PhysicsKit
