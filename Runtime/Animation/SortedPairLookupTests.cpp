#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/SortedPairLookup.h"

TEST(SortedPairLookupTest, OnlyTheExactKeyAndIndexGiveTheirValue)
{
    // Runs of one key with several indices, so that a search on the key alone, or one that
    // ignores the index order, lands on a neighbour.
    const std::vector<KeyIndexEntry<int>> entries = {
        {5, 0, 50}, {5, 2, 52}, {9, -1, 89}, {9, 0, 90}, {9, 1, 91}, {9, 7, 97}, {40, 3, 403},
    };
    struct Case
    {
        uint32_t key;
        int32_t index;
        int expected;
    };
    const Case cases[] = {
        {5, 0, 50}, {5, 2, 52}, {9, -1, 89}, {9, 1, 91}, {9, 7, 97}, {40, 3, 403},
        {5, 1, 0},  // between two indices of a key
        {9, 8, 0},  // past the key's last index
        {4, 0, 0},  // before every key
        {41, 3, 0}, // after every key
        {40, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindSortedPairValue(entries.data(), entries.size(), c.key, c.index)) << c.key << "/" << c.index;
    EXPECT_EQ(0, FindSortedPairValue<int>(nullptr, 0, 5, 0)) << "no entries";
}
