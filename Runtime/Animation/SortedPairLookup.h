#pragma once
// Entries keyed by a (key, index) pair, kept sorted by key then index, and the lookup of
// the value stored for an exact pair.

#include <algorithm>
#include <cstddef>
#include <cstdint>

template<typename Value>
struct KeyIndexEntry
{
    uint32_t key = 0;
    int32_t index = 0;
    Value value{};
};

// The value of the entry with exactly this key and index; a value-initialised one (0, null)
// when no entry has the pair. The entries must be sorted by key, then index.
template<typename Value>
Value FindSortedPairValue(const KeyIndexEntry<Value>* entries, size_t count, uint32_t key, int32_t index)
{
    const KeyIndexEntry<Value>* end = entries + count;
    const KeyIndexEntry<Value>* found = std::lower_bound(entries, end, key, [index](const KeyIndexEntry<Value>& entry, uint32_t wanted) {
        return entry.key < wanted || (entry.key == wanted && entry.index < index);
    });
    return found != end && found->key == key && found->index == index ? found->value : Value{};
}
