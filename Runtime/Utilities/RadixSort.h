#pragma once
// Least-significant-digit radix sort of plain records by a 32-bit key, one byte of the
// key per pass: linear in the record count, where a comparison sort spends n log n
// comparisons and moves. A pass whose byte is the same in every key is skipped, so
// keys drawn from a narrow range (consecutive IDs, say) take two passes or fewer.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A signed key in the unsigned order the sort uses: INT32_MIN first, INT32_MAX last.
constexpr uint32_t RadixKeyOfSigned(int32_t value)
{
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

// Sorts count records ascending by keyOf(record), a uint32_t; records with equal keys
// keep their order. scratch has room for count records. The sorted records end up in
// data or in scratch, whichever is returned; the other array holds leftovers.
template<typename T, typename KeyOf>
T* RadixSortByKey(T* data, T* scratch, uint32_t count, KeyOf keyOf)
{
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as plain bytes");
    constexpr int kPasses = 4;
    uint32_t offsets[kPasses][256] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keyOf(data[i]);
        for (int pass = 0; pass < kPasses; ++pass)
            ++offsets[pass][(key >> (8 * pass)) & 0xFF];
    }
    T* from = data;
    T* to = scratch;
    for (int pass = 0; pass < kPasses && count != 0; ++pass)
    {
        const int shift = 8 * pass;
        uint32_t* bucket = offsets[pass];
        if (bucket[(keyOf(from[0]) >> shift) & 0xFF] == count)
            continue;
        uint32_t start = 0;
        for (int digit = 0; digit < 256; ++digit)
        {
            const uint32_t size = bucket[digit];
            bucket[digit] = start;
            start += size;
        }
        for (uint32_t i = 0; i < count; ++i)
            to[bucket[(keyOf(from[i]) >> shift) & 0xFF]++] = from[i];
        T* sorted = to;
        to = from;
        from = sorted;
    }
    return from;
}
