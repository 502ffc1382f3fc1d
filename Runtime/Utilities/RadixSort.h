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

// One stable pass of the sort, from `from` to `to`, over counts the caller made:
// bucket[v] holds how many of the count records have digitOf(record) == v (below 256),
// and is turned into each value's next place. False, with nothing moved, where every
// record has the same digit, so the caller keeps its records where they are.
template<typename T, typename DigitOf>
bool RadixSortPass(const T* from, T* to, size_t count, uint32_t* bucket, DigitOf digitOf)
{
    if (count == 0 || bucket[digitOf(from[0])] == count)
        return false;
    uint32_t start = 0;
    for (int value = 0; value < 256; ++value)
    {
        const uint32_t size = bucket[value];
        bucket[value] = start;
        start += size;
    }
    for (size_t i = 0; i < count; ++i)
        to[bucket[digitOf(from[i])]++] = from[i];
    return true;
}

// Sorts count records ascending by kDigits byte-wide digits, digitOf(record, d) giving
// digit d (0 the least significant) as a value below 256; records equal in every digit
// keep their order. scratch has room for count records. The sorted records end up in
// data or in scratch, whichever is returned; the other array holds leftovers.
template<int kDigits, typename T, typename DigitOf>
T* RadixSortByDigits(T* data, T* scratch, size_t count, DigitOf digitOf)
{
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as plain bytes");
    uint32_t offsets[kDigits][256] = {};
    for (size_t i = 0; i < count; ++i)
        for (int digit = 0; digit < kDigits; ++digit)
            ++offsets[digit][digitOf(data[i], digit)];
    T* from = data;
    T* to = scratch;
    for (int digit = 0; digit < kDigits; ++digit)
    {
        if (!RadixSortPass(from, to, count, offsets[digit], [&digitOf, digit](const T& record) { return digitOf(record, digit); }))
            continue;
        T* sorted = to;
        to = from;
        from = sorted;
    }
    return from;
}

// Sorts count records ascending by keyOf(record), a uint32_t, as above.
template<typename T, typename KeyOf>
T* RadixSortByKey(T* data, T* scratch, uint32_t count, KeyOf keyOf)
{
    return RadixSortByDigits<4>(data, scratch, count, [&keyOf](const T& record, int digit) { return (keyOf(record) >> (8 * digit)) & 0xFFu; });
}
