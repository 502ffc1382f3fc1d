#pragma once
// The binary formatter's table of object ids: open addressing over one array, so that a
// stream of many small objects costs no allocation per object. One key value is never
// stored and marks free slots (null for objects, 0 for the stream's ids, which the reader
// refuses as ids).

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace ScriptRuntime
{
template<typename Key>
class BinaryIdTable
{
public:
    // The value under the key, or null.
    const int32_t* Find(Key key) const
    {
        if (m_Slots.empty())
            return nullptr;
        for (size_t slot = SlotOf(key);; slot = (slot + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[slot].first == key)
                return &m_Slots[slot].second;
            if (m_Slots[slot].first == Key())
                return nullptr;
        }
    }
    // False, with nothing changed, when the key is already there.
    bool Insert(Key key, int32_t value) { return FindOrInsert(key, value).second; }
    // The value under the key and false when it is there; else the key goes in with the
    // value, and true. One probe either way.
    std::pair<int32_t, bool> FindOrInsert(Key key, int32_t value)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        for (size_t slot = SlotOf(key);; slot = (slot + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[slot].first == key)
                return {m_Slots[slot].second, false};
            if (m_Slots[slot].first == Key())
            {
                m_Slots[slot] = {key, value};
                ++m_Count;
                return {value, true};
            }
        }
    }

    // Empty, keeping its slots for the next use.
    void Clear()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), std::pair<Key, int32_t>{Key(), 0});
        m_Count = 0;
    }
    size_t SlotCount() const { return m_Slots.size(); }

private:
    size_t SlotOf(Key key) const
    {
        if constexpr (std::is_pointer_v<Key>)
        {
            // Objects made one after the other lie close together and a graph is mostly
            // walked in the order it was made, so neighbouring objects take neighbouring
            // slots: the probes stay in a few cache lines. The higher bits are folded in so
            // that objects of other regions of the heap do not pile onto the same slots.
            const uint64_t bits = reinterpret_cast<uintptr_t>(key) >> 4;
            return static_cast<size_t>(bits ^ (bits >> 18) ^ (bits >> 36)) & (m_Slots.size() - 1);
        }
        else
        {
            const uint64_t bits = static_cast<uint32_t>(key);
            return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_Slots.size() - 1);
        }
    }
    void Grow()
    {
        std::vector<std::pair<Key, int32_t>> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 1024 : old.size() * 2, {Key(), 0});
        m_Count = 0;
        for (const auto& entry : old)
            if (entry.first != Key())
                Insert(entry.first, entry.second);
    }

    std::vector<std::pair<Key, int32_t>> m_Slots;
    size_t m_Count = 0;
};
} // namespace ScriptRuntime
