#include "Platform/PhysicsKit/PairTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

using PhysicsKit::PairTable;

namespace
{
uint64_t Key(uint32_t low, uint32_t high)
{
    return (uint64_t(high) << 32) | low;
}
} // namespace

TEST(PairTable, FindsInsertsAndKeepsValuesThroughGrowth)
{
    PairTable<int> table;
    EXPECT_EQ(table.find(0), nullptr) << "an empty table finds nothing, key 0 included";
    // Keys that differ only in one half, key 0, and keys far apart.
    const uint64_t keys[] = {0, Key(1, 2), Key(2, 1), Key(0, 1), Key(1, 0), Key(7, 7), ~uint64_t(0), Key(100000, 3)};
    int value = 1;
    for (uint64_t key : keys)
        table[key] = value++;
    // Enough more keys to grow the table several times.
    for (uint32_t i = 0; i < 1000; ++i)
        table[Key(i + 200, i + 201)] = int(i) + 100;
    EXPECT_EQ(table.size(), 1008u);
    value = 1;
    for (uint64_t key : keys)
    {
        ASSERT_NE(table.find(key), nullptr) << key;
        EXPECT_EQ(*table.find(key), value++) << key;
    }
    for (uint32_t i = 0; i < 1000; ++i)
        EXPECT_EQ(*table.find(Key(i + 200, i + 201)), int(i) + 100);
    EXPECT_EQ(table.find(Key(3, 3)), nullptr);
    EXPECT_EQ(table[Key(1, 2)], 2) << "a present key keeps its value";
    EXPECT_EQ(table.size(), 1008u);
}

// Seeded inserts, look-ups and erasures by either half of the key, checked against a map.
TEST(PairTable, AgreesWithAMapThroughSeededInsertsAndErasures)
{
    std::mt19937 random(1234);
    PairTable<uint32_t> table;
    std::map<uint64_t, uint32_t> expected;
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < 40; ++i)
        {
            const uint64_t key = Key(random() % 64, random() % 64);
            const uint32_t value = uint32_t(random());
            table[key] = value;
            expected[key] = value;
        }
        const uint32_t id = random() % 64;
        auto names = [id](uint64_t key) { return uint32_t(key) == id || uint32_t(key >> 32) == id; };
        table.EraseIf([&](uint64_t key, uint32_t) { return names(key); });
        for (auto it = expected.begin(); it != expected.end();)
            it = names(it->first) ? expected.erase(it) : std::next(it);
        ASSERT_EQ(table.size(), expected.size()) << "round " << round;
        for (uint32_t low = 0; low < 64; ++low)
            for (uint32_t high = 0; high < 64; ++high)
            {
                const auto found = expected.find(Key(low, high));
                const uint32_t* value = table.find(Key(low, high));
                ASSERT_EQ(value != nullptr, found != expected.end()) << low << " " << high;
                if (value != nullptr)
                {
                    ASSERT_EQ(*value, found->second);
                }
            }
    }
}

// A place that Get gave finds its key's value without a probe while no entry is erased,
// through growth too; after erasures it finds that value or nothing, never another key's.
TEST(PairTable, PlacesFindTheirKeysUntilAnErasureMovesThem)
{
    std::mt19937 random(99);
    PairTable<uint32_t> table;
    std::map<uint64_t, uint32_t> places;
    EXPECT_EQ(table.FindAt(0, 0), nullptr) << "no place in an empty table";
    for (int round = 0; round < 50; ++round)
    {
        for (int i = 0; i < 40; ++i)
        {
            const uint64_t key = Key(random() % 48, random() % 48);
            uint32_t place = 0;
            table.Get(key, place) = uint32_t(key);
            places[key] = place;
        }
        for (const auto& [key, place] : places)
        {
            ASSERT_EQ(table.FindAt(place, key), table.find(key)) << "round " << round << " before erasing";
            ASSERT_NE(table.find(key), nullptr);
        }
        EXPECT_EQ(table.FindAt(uint32_t(table.size()), places.begin()->first), nullptr) << "a place past the end";
        const uint32_t id = random() % 48;
        table.EraseIf([&](uint64_t key, uint32_t) { return uint32_t(key) == id || uint32_t(key >> 32) == id; });
        for (auto it = places.begin(); it != places.end();)
        {
            const uint32_t* atPlace = table.FindAt(it->second, it->first);
            const uint32_t* found = table.find(it->first);
            ASSERT_TRUE(atPlace == nullptr || atPlace == found) << "round " << round << " after erasing";
            if (atPlace != nullptr)
            {
                ASSERT_EQ(*atPlace, uint32_t(it->first));
            }
            it = found == nullptr ? places.erase(it) : std::next(it);
        }
        // The places of the kept keys as a fresh look-up gives them.
        for (auto& [key, place] : places)
            table.Get(key, place);
    }
}
