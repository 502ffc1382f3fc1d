#pragma once

// Values by 64-bit pair key in one open-addressed array (linear probing, at most half
// full). The broad phase looks a pair up for every overlapping pair of every step; one
// probe among neighbouring slots costs far less than a node map's chain of cache misses.
// Inserting may move the values: a reference is good until the next insertion or erase.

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
    size_t size() const { return m_Count; }

    Value* find(uint64_t key)
    {
        if (m_Count == 0)
            return nullptr;
        for (size_t slot = SlotOf(key);; slot = (slot + 1) & Mask())
        {
            Slot& entry = m_Slots[slot];
            if (!entry.used)
                return nullptr;
            if (entry.key == key)
                return &entry.value;
        }
    }

    // The value of the key, made from its default when the key is new.
    Value& operator[](uint64_t key)
    {
        if (Value* value = find(key))
            return *value;
        if ((m_Count + 1) * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? kInitialSlots : m_Slots.size() * 2);
        ++m_Count;
        return Place(key, Value());
    }

    // Erases every entry for which remove(key, value) says so; the others keep their values.
    template <typename Remove>
    void EraseIf(Remove remove)
    {
        std::vector<uint64_t> keys;
        for (const Slot& entry : m_Slots)
            if (entry.used && remove(entry.key, entry.value))
                keys.push_back(entry.key);
        for (uint64_t key : keys)
            Erase(key);
    }

private:
    static constexpr size_t kInitialSlots = 64;

    struct Slot
    {
        uint64_t key = 0;
        bool used = false;
        Value value{};
    };

    size_t Mask() const { return m_Slots.size() - 1; }

    // The keys pack two small ids that neighbouring pairs share: a full mix of all 64 bits
    // keeps such keys from crowding into runs of neighbouring slots.
    size_t SlotOf(uint64_t key) const
    {
        key ^= key >> 33;
        key *= 0xFF51AFD7ED558CCDull;
        key ^= key >> 33;
        key *= 0xC4CEB9FE1A85EC53ull;
        key ^= key >> 33;
        return size_t(key) & Mask();
    }

    Value& Place(uint64_t key, Value&& value)
    {
        size_t slot = SlotOf(key);
        while (m_Slots[slot].used)
            slot = (slot + 1) & Mask();
        Slot& entry = m_Slots[slot];
        entry.key = key;
        entry.used = true;
        entry.value = std::move(value);
        return entry.value;
    }

    // Empties the key's slot and moves later entries of its run back over the gap, so that
    // every entry stays reachable from its home slot without markers of erased ones.
    void Erase(uint64_t key)
    {
        size_t hole = SlotOf(key);
        while (m_Slots[hole].key != key || !m_Slots[hole].used)
            hole = (hole + 1) & Mask();
        for (size_t next = (hole + 1) & Mask(); m_Slots[next].used; next = (next + 1) & Mask())
        {
            // An entry whose home lies outside (hole, next] may fill the hole.
            const size_t home = SlotOf(m_Slots[next].key);
            if (((next - home) & Mask()) >= ((next - hole) & Mask()))
            {
                m_Slots[hole] = std::move(m_Slots[next]);
                hole = next;
            }
        }
        m_Slots[hole] = Slot();
        --m_Count;
    }

    void Rehash(size_t slotCount)
    {
        std::vector<Slot> slots(slotCount);
        slots.swap(m_Slots);
        for (Slot& entry : slots)
            if (entry.used)
                Place(entry.key, std::move(entry.value));
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};
} // namespace PhysicsKit
