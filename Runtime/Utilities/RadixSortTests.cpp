/*
 * Checks the radix sort against std::stable_sort on the same signed keys. Each record carries its
 * key and its starting position, so a wrong order and a broken tie both show. The cases run from
 * empty input to thousands of random keys.
 */
#include "Runtime/Utilities/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
struct KeyedRecord
{
    int32_t key;
    uint32_t arrival;
};

// Takes the records by value because the sort overwrites its input array as well as the scratch
// array.
std::vector<KeyedRecord> RadixSorted(std::vector<KeyedRecord> records)
{
    std::vector<KeyedRecord> scratch(records.size());
    const KeyedRecord* sorted = RadixSortByKey(records.data(), scratch.data(), static_cast<uint32_t>(records.size()),
                                               [](const KeyedRecord& record) { return RadixKeyOfSigned(record.key); });
    // Each pass that moves records swaps the two arrays, so an odd number of moving passes ends in
    // scratch and an even number in data.
    EXPECT_TRUE(sorted == records.data() || sorted == scratch.data());
    return std::vector<KeyedRecord>(sorted, sorted + records.size());
}

std::vector<KeyedRecord> Numbered(const std::vector<int32_t>& keys)
{
    std::vector<KeyedRecord> records;
    // The size before the push is the record's index: keys {3, 3} become {3, 0} and {3, 1}.
    for (int32_t key : keys)
        records.push_back(KeyedRecord{key, static_cast<uint32_t>(records.size())});
    return records;
}
} // namespace

TEST(RadixSort, OrdersSignedKeysLikeAStableComparisonSort)
{
    std::mt19937 random(7);
    std::vector<int32_t> wide(3000);
    for (int32_t& key : wide)
        key = static_cast<int32_t>(random());
    std::vector<int32_t> narrow(3000);
    // The cast comes before the multiplication so that the product is signed. Keys are even and
    // run from -9998 to 0.
    for (int32_t& key : narrow)
        key = -2 * static_cast<int32_t>(random() % 5000); // instance IDs of run-time objects, with repeats
    const std::vector<std::vector<int32_t>> cases = {
        {},
        {42},
        {3, 3, 3, 3},                                     // every pass skipped
        {INT32_MAX, 0, -1, INT32_MIN, 1, -2},             // the sign bit orders below the rest
        {0x01000000, 0x00FFFFFF, 0x7F000000, 0x00000001}, // keys that differ in the top byte only
        wide,
        narrow,
    };
    for (const std::vector<int32_t>& keys : cases)
    {
        std::vector<KeyedRecord> expected = Numbered(keys);
        std::stable_sort(expected.begin(), expected.end(), [](const KeyedRecord& a, const KeyedRecord& b) { return a.key < b.key; });
        const std::vector<KeyedRecord> sorted = RadixSorted(Numbered(keys));
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            ASSERT_EQ(sorted[i].key, expected[i].key) << "record " << i << " of " << keys.size();
            // The arrival number is not part of the sort key, so it matches only if the sort is
            // stable.
            ASSERT_EQ(sorted[i].arrival, expected[i].arrival) << "equal keys keep their order, record " << i << " of " << keys.size();
        }
    }
}
