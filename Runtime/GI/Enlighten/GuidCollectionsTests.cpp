/*
 * Checks the sorted key collections against results worked out separately: hand-written orders,
 * hashes fed key by key, and std::set or a sorted std::vector as reference. Both containers put
 * off sorting until a read needs it, so the tests vary where reads fall between changes. The
 * hand-written cases pin down the unsigned two-word order, while the randomized ones drive the
 * vector through its sorted part, its hashed tail and the merge that joins them. The generators
 * have fixed seeds, so a failure can be repeated.
 */
#include "Runtime/GI/Enlighten/GuidCollections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
Geo::GeoGuid Key(uint64_t a, uint64_t b)
{
    Geo::GeoGuid key;
    key.A = a;
    key.B = b;
    return key;
}

// A registered-system style record: a data-hash key and a value that stays out of the hash.
struct KeyedValue
{
    // The key must stay the first member, because the array sorts, compares and hashes the leading
    // 16 bytes of a record.
    Geo::GeoGuid key;
    uint32_t value;
};

// Takes a non-const set because begin() and end() may sort and drop duplicates. Whichever is
// evaluated first does that work, so both pointers describe the same finished range.
std::vector<Geo::GeoGuid> KeysOf(GuidSet& set)
{
    return std::vector<Geo::GeoGuid>(set.begin(), set.end());
}
}

TEST(GuidSortedArray, OrderAndKeyHashDoNotDependOnAdditionOrderOrDuplicates)
{
    // 0x8000000000000000 would come first if words compared as signed, (5, 2) and (5, 1) need the
    // second word to break their tie, and (1, 0xffffffffffffffff) must still lead because its
    // first word is lowest.
    const Geo::GeoGuid keys[] = {
        Key(0x8000000000000000ull, 0), Key(5, 2), Key(5, 1), Key(1, 0xffffffffffffffffull), Key(0x7fffffffffffffffull, 9)};
    const std::vector<Geo::GeoGuid> sorted = {
        Key(1, 0xffffffffffffffffull), Key(5, 1), Key(5, 2), Key(0x7fffffffffffffffull, 9), Key(0x8000000000000000ull, 0)};

    GuidSet forward;
    for (const Geo::GeoGuid& key : keys)
        forward.Add(key);
    GuidSet backward;
    for (int i = 4; i >= 0; --i)
        backward.Add(keys[i]);
    GuidSet withDuplicates;
    for (const Geo::GeoGuid& key : keys)
    {
        // Add does not look for duplicates, so ten records are held until the first read sorts
        // them and keeps five.
        withDuplicates.Add(key);
        withDuplicates.Add(key);
    }

    EXPECT_EQ(KeysOf(forward), sorted);
    EXPECT_EQ(KeysOf(backward), sorted);
    EXPECT_EQ(KeysOf(withDuplicates), sorted);
    EXPECT_EQ(forward.GetKeyHash(), backward.GetKeyHash());
    EXPECT_EQ(forward.GetKeyHash(), withDuplicates.GetKeyHash());
    EXPECT_NE(forward.GetKeyHash(), Hash128());

    // The hash is the running hash of the keys in unsigned order.
    Hash128 expected;
    for (const Geo::GeoGuid& key : sorted)
        expected.Append(&key, 16);
    EXPECT_EQ(forward.GetKeyHash(), expected);

    // A change after reading is seen by the next read.
    forward.Add(Key(0, 0));
    EXPECT_EQ(forward.size(), 6u);
    EXPECT_EQ(forward[0], Key(0, 0));
    EXPECT_NE(forward.GetKeyHash(), backward.GetKeyHash());
}

TEST(GuidSortedArray, EmptyOrClearedHashesToZeroAndLookupsFindKeys)
{
    GuidSet empty;
    EXPECT_EQ(empty.GetKeyHash(), Hash128());
    EXPECT_TRUE(empty.empty());

    GuidSet set;
    set.Add(Key(3, 3));
    set.Add(Key(2, 2));
    EXPECT_TRUE(set.Contains(Key(2, 2)));
    // The search for (2, 3) stops at the record (3, 3), so the equality check after the lower
    // bound is what rejects it.
    EXPECT_FALSE(set.Contains(Key(2, 3)));
    EXPECT_NE(set.GetKeyHash(), Hash128());
    set.Clear();
    // Clear marks the cached hash stale, so it is recomputed over no records and must equal a
    // default Hash128.
    EXPECT_EQ(set.GetKeyHash(), Hash128());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.Contains(Key(2, 2)));
}

TEST(GuidSortedArray, ValuesStayOutOfTheHashAndAssignTakesKeysInSourceOrder)
{
    GuidSortedArray<KeyedValue> first;
    first.Add() = {Key(7, 0), 1};
    first.Add() = {Key(4, 0), 2};
    GuidSortedArray<KeyedValue> second;
    second.Add() = {Key(4, 0), 20};
    second.Add() = {Key(7, 0), 10};
    EXPECT_EQ(first.GetKeyHash(), second.GetKeyHash());
    ASSERT_NE(second.Find(Key(7, 0)), nullptr);
    EXPECT_EQ(second.Find(Key(7, 0))->value, 10u);

    // Assign replaces the records with zeroed ones carrying the keys.
    dynamic_array<Geo::GeoGuid> keys(kMemDefault);
    keys.push_back(Key(9, 0));
    keys.push_back(Key(4, 0));
    first.Assign(keys);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].key, Key(4, 0));
    // Key 4 carried the value 2 before Assign, so zero shows that nothing survives from the
    // replaced record.
    EXPECT_EQ(first[0].value, 0u);
    EXPECT_EQ(first[1].key, Key(9, 0));
    EXPECT_EQ(first[1].value, 0u);

    GuidSet set;
    set.Assign(keys);
    EXPECT_EQ(set.GetKeyHash(), first.GetKeyHash());
}

TEST(GuidSortedVector, KeepsUnsignedOrderAndReportsPresentAndAbsentKeys)
{
    GuidSortedVector vector;
    const Geo::GeoGuid keys[] = {Key(0x8000000000000001ull, 0), Key(2, 7), Key(2, 3), Key(0, 0)};
    for (const Geo::GeoGuid& key : keys)
    {
        // Nothing in this loop walks the vector, so the position points into the unsorted tail and
        // is read before the next insert can move the keys.
        auto [position, inserted] = vector.Insert(key);
        EXPECT_TRUE(inserted);
        EXPECT_EQ(*position, key);
    }
    const std::vector<Geo::GeoGuid> sorted = {Key(0, 0), Key(2, 3), Key(2, 7), Key(0x8000000000000001ull, 0)};
    EXPECT_EQ(std::vector<Geo::GeoGuid>(vector.begin(), vector.end()), sorted);

    auto [again, insertedAgain] = vector.Insert(Key(2, 7));
    EXPECT_FALSE(insertedAgain);
    // The walk above merged the tail, so the key is found in the sorted part at index 2. The
    // rejected insert appended nothing, so begin() has nothing to merge and the iterator still
    // holds.
    EXPECT_EQ(again, vector.begin() + 2);
    EXPECT_EQ(vector.size(), 4u);

    EXPECT_FALSE(vector.Erase(Key(2, 5)));
    EXPECT_EQ(vector.size(), 4u);
    EXPECT_TRUE(vector.Erase(Key(2, 3)));
    EXPECT_FALSE(vector.Contains(Key(2, 3)));
    EXPECT_EQ(std::vector<Geo::GeoGuid>(vector.begin(), vector.end()),
              (std::vector<Geo::GeoGuid>{Key(0, 0), Key(2, 7), Key(0x8000000000000001ull, 0)}));
    vector.Clear();
    EXPECT_FALSE(vector.Erase(Key(0, 0)));
    EXPECT_TRUE(vector.empty());
}

TEST(GuidCollections, IntPairHashFeedsBothIntegersInOrder)
{
    Hash128 expected;
    int32_t a = 3;
    int32_t b = -1;
    expected.Append(&a, 4);
    expected.Append(&b, 4);
    EXPECT_EQ(HashIntPair(3, -1), expected);
    EXPECT_NE(HashIntPair(3, -1), HashIntPair(-1, 3));
}

TEST(GuidSortedVector, AgreesWithAnOrderedSetThroughInsertsLookupsAndErasesInAnyInterleaving)
{
    // Keys repeat (a small range of words) so duplicates land both in the sorted part and
    // in the tail still waiting to be merged; every answer is checked against std::set.
    auto less = [](const Geo::GeoGuid& a, const Geo::GeoGuid& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; };
    std::mt19937_64 random(99);
    // The interval sets how often vector[0] forces a merge: at 1 after every step, at 100000 just
    // at step 0. Erase merges as well, so even the longest interval sees tails of a few inserts
    // between erases.
    for (int walkEvery : {1, 7, 100, 100000})
    {
        GuidSortedVector vector;
        std::set<Geo::GeoGuid, decltype(less)> expected(less);
        for (int step = 0; step < 3000; ++step)
        {
            // At most 40 * 2 * 50 = 4000 distinct keys exist, so 3000 steps repeat many. Half have
            // the top bit set, which a signed comparison would misplace.
            const Geo::GeoGuid key = Key(random() % 40 + (random() % 2 ? 0x8000000000000000ull : 0), random() % 50);
            if (random() % 5 == 0)
            {
                EXPECT_EQ(vector.Erase(key), expected.erase(key) == 1) << walkEvery << " " << step;
            }
            else
            {
                auto [position, inserted] = vector.Insert(key);
                EXPECT_EQ(inserted, expected.insert(key).second) << walkEvery << " " << step;
                EXPECT_EQ(*position, key);
            }
            EXPECT_TRUE(vector.Contains(key) == (expected.count(key) == 1));
            EXPECT_EQ(vector.size(), expected.size());
            // The reference set may be empty after an erase, and neither its begin() nor vector[0]
            // may be read then.
            if (step % walkEvery == 0 && !expected.empty())
            {
                EXPECT_EQ(vector[0], *expected.begin());
            }
        }
        EXPECT_EQ(std::vector<Geo::GeoGuid>(vector.begin(), vector.end()), std::vector<Geo::GeoGuid>(expected.begin(), expected.end()));
    }
}

TEST(GuidSortedVector, LargeSetsOfAnyKeyShapeWalkInOrderWithEveryKeyOnce)
{
    // Sets large enough to be sorted by distribution as well as small ones, with keys
    // spread over the first word, crowded into a few leading bits, or sharing it whole.
    struct Case
    {
        const char* name;
        size_t count;
        // Keys inserted before a walk merges them, the rest after it; 0 for no early walk.
        size_t walkAfter;
        Geo::GeoGuid (*make)(std::mt19937_64& random, size_t index);
    };
    // The shapes steer the sort down different paths. For 3000 small first words the highest
    // differing bit is 24 and 11 bits are wanted, so the shift is 14 and there are 2048 buckets.
    // One-bit words give two buckets of about 500 keys, too many for insertion sort. A shared
    // first word leaves no differing bits, so the whole tail is sorted by comparison. With the top
    // bit set or clear, the low six bits are shifted out and two of 1024 buckets fill.
    const Case cases[] = {
        {"random keys", 10000, 0, [](std::mt19937_64& r, size_t) { return Key(r(), r()); }},
        {"random keys, one fewer than a distribution", 255, 0, [](std::mt19937_64& r, size_t) { return Key(r(), r()); }},
        {"random keys, just enough for a distribution", 256, 0, [](std::mt19937_64& r, size_t) { return Key(r(), r()); }},
        {"random keys added to a walked set", 6000, 2500, [](std::mt19937_64& r, size_t) { return Key(r(), r()); }},
        {"small first words", 3000, 0, [](std::mt19937_64&, size_t i) { return Key(0x5000 + uint64_t(i) * 7919, uint64_t(i)); }},
        {"first words descending", 5000, 0, [](std::mt19937_64&, size_t i) { return Key(5000 - uint64_t(i), 7); }},
        {"first words of one bit", 1000, 0, [](std::mt19937_64& r, size_t i) { return Key(r() & 1, uint64_t(i)); }},
        {"one first word", 1000, 0, [](std::mt19937_64& r, size_t) { return Key(0xABCD, r()); }},
        {"top bit set or clear", 2000, 0,
         [](std::mt19937_64& r, size_t i) { return Key((r() & 1 ? 0x8000000000000000ull : 0) | (r() % 64), uint64_t(i)); }},
        {"half crowded into one bucket, half spread", 4000, 0,
         [](std::mt19937_64& r, size_t i) { return i % 2 ? Key(r(), r()) : Key(0x1234000000000000ull | uint64_t(i), r()); }},
    };
    for (const Case& c : cases)
    {
        std::mt19937_64 random(2024);
        std::vector<Geo::GeoGuid> keys;
        for (size_t i = 0; i < c.count; ++i)
            keys.push_back(c.make(random, i));
        GuidSortedVector vector;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (i == c.walkAfter && i != 0)
            {
                // This walk merges the first 2500 keys, so the remaining 3500 form a second tail
                // that must be merged into an already sorted part.
                EXPECT_EQ(size_t(vector.end() - vector.begin()), i) << c.name;
            }
            vector.Insert(keys[i]);
        }
        auto less = [](const Geo::GeoGuid& a, const Geo::GeoGuid& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; };
        std::sort(keys.begin(), keys.end(), less);
        // Insert refuses a repeated key, so the reference drops repeats too before the comparison.
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        EXPECT_EQ(std::vector<Geo::GeoGuid>(vector.begin(), vector.end()), keys) << c.name;
    }
}
