#include "Runtime/Utilities/HashMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every key lands in one probe chain, so erased entries sit in front of live ones.
struct CollidingHash
{
    uint32_t operator()(int32_t) const { return 0x1234u << 3; }
};

// Every key starts probing at the table's last bucket, so its chain wraps to the front.
struct LastBucketHash
{
    uint32_t operator()(int32_t) const { return 63u << 2; }
};

// Every key starts probing at one bucket (16 or 62 of 64), but each key's top seven bits
// differ, so the control bytes of its chain match no other key.
template<uint32_t Start>
struct OneBucketManyTagsHash
{
    uint32_t operator()(int32_t key) const { return (static_cast<uint32_t>(key) << 25) | (Start << 2); }
};

// A hash whose low bits are set must still give a live entry, never "empty"/"deleted".
struct AllOnesHash
{
    uint32_t operator()(int32_t) const { return 0xFFFFFFFFu; }
};

using IntMap = hash_map<int32_t, int32_t>;

TEST(HashMap, FreshTableOwnsNoStorageAndFindsNothing)
{
    IntMap map;
    EXPECT_EQ(map.bucket_count(), 1u);
    EXPECT_EQ(map.free_slots(), 0u);
    EXPECT_EQ(map.find(5), map.end());
    EXPECT_FALSE(map.erase(5));
    EXPECT_EQ(map.begin(), map.end());
}

TEST(HashMap, FirstInsertionAllocates64BucketsAndThe43rdKeyDoubles)
{
    IntMap map;
    map.insert(0, 0);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.free_slots(), 41u);
    for (int32_t key = 1; key < 42; ++key)
        map.insert(key, key * 10);
    EXPECT_EQ(map.size(), 42u);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.free_slots(), 0u);

    map.insert(42, 420);
    EXPECT_EQ(map.bucket_count(), 128u);
    EXPECT_EQ(map.free_slots(), 128u * 2 / 3 - 43);
    for (int32_t key = 0; key <= 42; ++key)
    {
        auto it = map.find(key);
        ASSERT_NE(it, map.end()) << key;
        EXPECT_EQ(it->second, key * 10);
    }
}

TEST(HashMap, InsertKeepsTheExistingValue)
{
    IntMap map;
    EXPECT_TRUE(map.insert(7, 1).second);
    auto [it, inserted] = map.insert(7, 2);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(it->second, 1);
    map.insert_or_assign(7, 3);
    EXPECT_EQ(map.find(7)->second, 3);
    EXPECT_EQ(map.size(), 1u);
}

TEST(HashMap, ReinsertingAnErasedKeyReusesItsDeletedEntry)
{
    IntMap map;
    map.insert(11, 1);
    map.insert(12, 2);
    const uint32_t freeBefore = map.free_slots();
    EXPECT_TRUE(map.erase(11));
    EXPECT_EQ(map.free_slots(), freeBefore);
    map.insert(11, 3);
    EXPECT_EQ(map.free_slots(), freeBefore);
    EXPECT_EQ(map.find(11)->second, 3);
    EXPECT_EQ(map.size(), 2u);
}

TEST(HashMap, FindStepsOverDeletedEntriesInTheProbeChain)
{
    hash_map<int32_t, int32_t, CollidingHash> map;
    for (int32_t key = 1; key <= 5; ++key)
        map.insert(key, key);
    map.erase(1);
    map.erase(2);
    map.erase(4);
    EXPECT_EQ(map.find(1), map.end());
    ASSERT_NE(map.find(3), map.end());
    EXPECT_EQ(map.find(5)->second, 5);

    // A new colliding key goes into the first deleted entry of the chain.
    const uint32_t freeBefore = map.free_slots();
    map.insert(6, 6);
    EXPECT_EQ(map.free_slots(), freeBefore);
    EXPECT_EQ(map.find(6)->second, 6);
}

TEST(HashMap, TableFullOfDeletedEntriesRehashesAtTheSameCapacity)
{
    IntMap map;
    int32_t next = 0;
    for (; next < 42; ++next)
        map.insert(next, next);
    // Keep a few keys, erase the rest, then use up the remaining never-used slots.
    for (int32_t key = 5; key < 42; ++key)
        map.erase(key);
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.free_slots(), 0u);

    map.insert(1000, 1000);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map.free_slots(), 42u - 6u);
    for (int32_t key = 0; key < 5; ++key)
        EXPECT_EQ(map.find(key)->second, key);
    EXPECT_EQ(map.find(1000)->second, 1000);
}

TEST(HashMap, GrowthWithManyLiveEntriesDoubles)
{
    IntMap map;
    for (int32_t key = 0; key < 42; ++key)
        map.insert(key, key);
    map.erase(0);
    map.erase(1);
    // 40 live entries: 2 x 40 >= 42, so clearing the deleted ones would not do.
    map.insert(100, 100);
    EXPECT_EQ(map.bucket_count(), 128u);
    EXPECT_EQ(map.size(), 41u);
    EXPECT_EQ(map.free_slots(), 85u - 41u);
}

// Iteration walks the slots in order, and a key's slot follows from its hash and the
// probe order alone: the same keys always come out in the same order.
TEST(HashMap, IterationFollowsTheSlotsTheKeysHashTo)
{
    IntMap map;
    for (int32_t key = 0; key < 20; ++key)
        map.insert(key * 7, key);
    const std::vector<int32_t> expected = {91, 21, 98, 105, 0, 126, 84, 56, 49, 7, 70, 42, 133, 112, 28, 63, 35, 14, 77, 119};
    std::vector<int32_t> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, expected);
}

// Chains that run past the table's end or longer than a handful of probes, with erased
// entries in them: every live key is found, absent ones are not, and iteration sees the
// live ones alone.
template<typename Hash>
void CheckLongChain(int32_t count)
{
    hash_map<int32_t, int32_t, Hash> map;
    for (int32_t key = 1; key <= count; ++key)
        map.insert(key, key * 10);
    for (int32_t key = 2; key <= count; key += 3)
        map.erase(key);
    int32_t live = 0;
    for (int32_t key = 1; key <= count; ++key)
    {
        const bool erased = key % 3 == 2;
        auto it = map.find(key);
        EXPECT_EQ(it == map.end(), erased) << count << " " << key;
        if (!erased)
        {
            ++live;
            EXPECT_EQ(it->second, key * 10);
        }
    }
    EXPECT_EQ(map.find(count + 1), map.end());
    int32_t visited = 0;
    for (const auto& entry : map)
    {
        EXPECT_NE(entry.first % 3, 2);
        ++visited;
    }
    EXPECT_EQ(visited, live);
}

TEST(HashMap, ChainsThatWrapOrRunLongAreWalkedInFull)
{
    for (int32_t count : {3, 12, 30})
    {
        CheckLongChain<CollidingHash>(count);
        CheckLongChain<LastBucketHash>(count);
    }
}

// A chain whose first six probes are all taken by keys with other control bytes: the
// search finds no byte match and no empty slot among them and goes on probing, also where
// the chain wraps past the table's end.
template<uint32_t Start>
void CheckChainOfOtherTags()
{
    hash_map<int32_t, int32_t, OneBucketManyTagsHash<Start>> map;
    for (int32_t key = 1; key <= 10; ++key)
        map.insert(key, key * 10);
    ASSERT_EQ(map.bucket_count(), 64u);
    map.erase(2);
    map.erase(8);
    for (int32_t key = 1; key <= 10; ++key)
    {
        auto it = map.find(key);
        if (key == 2 || key == 8)
            EXPECT_EQ(it, map.end()) << Start << " " << key;
        else
            EXPECT_EQ(it != map.end() ? it->second : -1, key * 10) << Start << " " << key;
    }
    // Absent keys of the same chain walk it to its first empty slot.
    EXPECT_EQ(map.find(11), map.end());
    EXPECT_EQ(map.find(100), map.end());
}

TEST(HashMap, ChainsFullOfOtherTagsAreWalkedPastTheFirstSixProbes)
{
    CheckChainOfOtherTags<16>();
    CheckChainOfOtherTags<62>();
}

// A key's tag is its bits 0-6 and its start slot its bits 7-16 (in a map whose probing
// starts at hash >> Shift), so that chains can be placed at the table's end and made to
// share tags.
template<int Shift>
struct StartAndTagHashFor
{
    uint32_t operator()(int32_t key) const
    {
        const uint32_t bits = static_cast<uint32_t>(key);
        return ((bits & 0x7Fu) << 25) | (((bits >> 7) & 0x3FFu) << Shift);
    }
};
using StartAndTagHash = StartAndTagHashFor<2>;

// One chain's keys take the slots of its probe sequence in order, wrapping to the front of
// the table; iteration then lists them by slot (indices of the keys in insertion order).
TEST(HashMap, AChainThatCrossesTheEndTakesItsProbeSlotsInOrder)
{
    const struct
    {
        uint32_t start;
        std::vector<int> order;
    } cases[] = {
        {63, {1, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},  // slots 63, 0, 2, 5, 9, 14, 20, 27, 35, 44, 54, 1
        {58, {3, 4, 5, 6, 0, 1, 2}},                    // slots 58, 59, 61, 0, 4, 9, 15
    };
    for (const auto& c : cases)
    {
        hash_map<int32_t, int32_t, StartAndTagHash> map;
        std::vector<int32_t> keys;
        for (int i = 0; i < static_cast<int>(c.order.size()); ++i)
        {
            keys.push_back(static_cast<int32_t>(i | (c.start << 7) | (i << 17)));
            map.insert(keys.back(), i);
        }
        ASSERT_EQ(map.bucket_count(), 64u);
        std::vector<int> order;
        for (const auto& entry : map)
            order.push_back(entry.second);
        EXPECT_EQ(order, c.order) << c.start;
    }
}

// Chains that start in a table's last slots and run past its end, sharing slots and tags:
// after inserting, erasing, reinserting, copying, growing and clearing, every key the table
// should hold is found with its value and visited once, and no other key is found.
template<typename Value, int Shift = core::hash_detail::kMapShift<Value>>
void CheckChainsAtTheTablesEnd()
{
    const struct
    {
        uint32_t capacity;
        uint32_t firstStart;
        uint32_t starts;
        uint32_t keysPerStart;
        uint32_t tags;
    } cases[] = {
        {64, 63, 1, 12, 1},    // one chain from the last slot, every key with one tag
        {64, 63, 1, 12, 40},   // the same chain with a tag per key
        {64, 60, 4, 9, 2},     // chains crossing the end one after another
        {64, 49, 15, 2, 3},    // a key from every slot whose window crosses the end
        {128, 120, 8, 4, 1},   // a grown table's end, chains of one tag
        {128, 127, 1, 30, 5},  // one long chain wrapping a grown table
    };
    for (const auto& c : cases)
    {
        using Map = hash_map<int32_t, Value, StartAndTagHashFor<Shift>, std::equal_to<int32_t>, Shift>;
        std::vector<int32_t> keys;
        for (uint32_t start = 0; start < c.starts; ++start)
            for (uint32_t i = 0; i < c.keysPerStart; ++i)
                keys.push_back(static_cast<int32_t>((i % c.tags) | (((c.firstStart + start) % c.capacity) << 7) | (i << 17)));
        // Absent keys on the same chains: another tag, or a present key's tag.
        std::vector<int32_t> candidates = keys;
        for (int32_t key : keys)
        {
            candidates.push_back(key ^ 0x40);
            candidates.push_back(key | (1 << 27));
        }

        std::map<int32_t, Value> expected;
        auto check = [&](const Map& map, const char* stage) {
            for (int32_t key : candidates)
            {
                auto it = map.find(key);
                auto wanted = expected.find(key);
                if (wanted == expected.end())
                    EXPECT_EQ(it, map.end()) << stage << " " << c.firstStart << " " << key;
                else
                    EXPECT_EQ(it != map.end() ? it->second : -1, wanted->second) << stage << " " << c.firstStart << " " << key;
            }
            std::map<int32_t, Value> visited;
            for (const auto& entry : map)
                EXPECT_TRUE(visited.emplace(entry.first, entry.second).second) << stage << " " << entry.first;
            EXPECT_EQ(visited, expected) << stage << " " << c.firstStart;
            EXPECT_EQ(map.size(), expected.size()) << stage;
        };

        Map map;
        map.resize(c.capacity);
        for (int32_t key : keys)
        {
            map.insert(key, key / 2);
            expected[key] = key / 2;
        }
        ASSERT_EQ(map.bucket_count(), c.capacity);
        check(map, "inserted");

        for (size_t i = 0; i < keys.size(); i += 3)
        {
            EXPECT_TRUE(map.erase(keys[i]));
            expected.erase(keys[i]);
        }
        check(map, "erased");

        for (size_t i = 0; i < keys.size(); i += 6)
        {
            EXPECT_TRUE(map.insert(keys[i], 7).second);
            expected[keys[i]] = 7;
        }
        check(map, "reinserted");
        check(Map(map), "copied");

        // Doubling the capacity reinserts every chain away from the table's end.
        Map grown = map;
        grown.resize(c.capacity * 2);
        check(grown, "grown");

        map.clear();
        expected.clear();
        for (size_t i = 0; i < keys.size(); i += 2)
        {
            map.insert(keys[i], 9);
            expected[keys[i]] = 9;
        }
        check(map, "cleared and refilled");
    }
}

TEST(HashMap, ChainsAtTheTablesEndAgreeWithAPlainMap)
{
    // 12-byte entries, and 16-byte ones (the pointer-sized values of the object registry),
    // which a find addresses in another way.
    CheckChainsAtTheTablesEnd<int32_t>();
    CheckChainsAtTheTablesEnd<int64_t>();
    // 16-byte entries whose probing starts at other bits of the hash (a set's shift of 4
    // among them), which a find counts in other units.
    CheckChainsAtTheTablesEnd<int64_t, 2>();
    CheckChainsAtTheTablesEnd<int64_t, 4>();
}

// A hit in the first window is taken from the entry of the first matching byte, so an entry
// read at the wrong place is returned whenever its bytes pass for the key. For every start
// of a 64-slot table and every probe of the window inside it, the key sits at that probe
// behind keys of other tags, the other window slots hold keys of other starts, deleted
// copies of the key with another value sit at the later probes, and every value holds the
// key in its high 4 bytes (the others in each 4-byte half), which an entry read 4 or 8 bytes
// off takes for its key. A start near the end puts a misplaced read past the table.
template<typename Value, int Shift = core::hash_detail::kMapShift<Value>>
void CheckHitsAtEveryProbeOfTheWindow()
{
    using Map = hash_map<int32_t, Value, StartAndTagHashFor<Shift>, std::equal_to<int32_t>, Shift>;
    const uint32_t probes[] = {0, 1, 3, 6, 10, 15};
    const uint32_t keyTag = 0x2A;
    auto keyAt = [](uint32_t start, uint32_t tag, uint32_t extra) { return static_cast<int32_t>(tag | (start << 7) | (extra << 17)); };
    for (uint32_t start = 0; start < 64; ++start)
    {
        for (uint32_t probe : probes)
        {
            if (start + probe >= 64)
                continue;
            const int32_t key = keyAt(start, keyTag, 0);
            const Value decoy = static_cast<Value>((int64_t(key) << 32) | uint32_t(key));
            const Value value = static_cast<Value>((int64_t(key) << 32) | 7);
            Map map;
            uint32_t tag = keyTag + 1;
            for (uint32_t offset = 0; offset < 16 && start + offset < 64; ++offset)
                if (std::find(std::begin(probes), std::end(probes), offset) == std::end(probes))
                    map.insert(keyAt(start + offset, tag++, 1), decoy);
            // The probes up to the key's, then the later ones inside the table. The table is
            // built without a find, whose faults this looks for.
            std::vector<typename Map::iterator> chain;
            for (uint32_t p : probes)
                if (start + p < 64)
                    chain.push_back(map.insert(keyAt(start, tag++, 2), decoy).first);
            // Freed from the last probe back to the key's, each probe takes the key in turn.
            for (size_t i = chain.size(); i-- > 0 && probes[i] >= probe;)
            {
                map.erase(chain[i]);
                const auto inserted = map.insert(key, decoy).first;
                if (probes[i] != probe)
                    map.erase(inserted);
            }
            map.insert_or_assign(key, value);
            // Iteration goes by slot: the key's slot follows one live slot per window offset.
            uint32_t before = 0;
            for (auto it = map.begin(); it != map.end() && it->first != key; ++it)
                ++before;
            if (map.bucket_count() != 64u || before != probe)
            {
                ADD_FAILURE() << "the key is not at probe " << probe << " of start " << start;
                continue;
            }
            const auto found = map.find(key);
            EXPECT_EQ(found != map.end() ? found->first : -1, key) << start << " " << probe;
            EXPECT_EQ(found != map.end() ? found->second : Value(-1), value) << start << " " << probe;
        }
    }
}

TEST(HashMap, AHitInTheFirstWindowReadsItsOwnEntry)
{
    CheckHitsAtEveryProbeOfTheWindow<int32_t>();
    CheckHitsAtEveryProbeOfTheWindow<int64_t>();
    CheckHitsAtEveryProbeOfTheWindow<int64_t, 2>();
    CheckHitsAtEveryProbeOfTheWindow<int64_t, 4>();
}

TEST(HashMap, IntHashIsTheSixStepHash)
{
    const struct
    {
        int32_t key;
        uint32_t hash;
    } cases[] = {{0, 0x6b4ed927u}, {1, 0xb48681b6u}, {-1, 0xfe64c182u}, {-12, 0x8a5e3b9bu}, {2147483647, 0xeb5744b1u}, {123456789, 0xd9ab9e21u}};
    for (const auto& c : cases)
        EXPECT_EQ(core::IntHash()(c.key), c.hash) << c.key;
}

// A few keys would miss a change that bites only some inputs (a fast path for small keys, a
// step computed wider or signed): each row folds the hashes of a run of keys, FNV-1a style,
// into one recorded value.
TEST(HashMap, IntHashKeepsItsValuesOverRunsOfKeys)
{
    const struct
    {
        const char* keys;
        uint32_t first;
        uint32_t stride;
        uint32_t count;
        uint32_t fold;
    } runs[] = {
        {"-32768 to 32767", 0xFFFF8000u, 1, 65536, 0x9b41ae1au},
        {"either side of the sign change", 0x7FFF8000u, 1, 65536, 0x29300ffbu},
        {"the multiples of 4096", 0, 4096, 1u << 20, 0x1c527a51u},
        {"spread over all 32 bits", 0x12345678u, 0x9E3779B1u, 1u << 20, 0xb8d3e05au},
    };
    for (const auto& run : runs)
    {
        uint32_t fold = 0x811c9dc5u;
        uint32_t key = run.first;
        for (uint32_t i = 0; i < run.count; ++i, key += run.stride)
            fold = (fold ^ core::IntHash()(key)) * 16777619u;
        EXPECT_EQ(fold, run.fold) << run.keys;
    }
}

// Every capacity from 64 to 2^18 buckets starts chains at its own number of the hash's
// bits: grown one key at a time, a table finds each key it holds, and no other, after
// every doubling, and (past the first key) its keys are spread over the whole table (a
// mask one bit short starts every chain in the first half), for each entry size that
// IntHash tables come in.
template<typename Map>
void CheckIntHashTableThroughItsGrowth()
{
    Map map;
    uint32_t checkedAt = 0;
    for (int32_t i = 0; i < 100000; ++i)
    {
        if constexpr (requires { typename Map::mapped_type; })
            map[-12 - 2 * i];
        else
            map.insert(-12 - 2 * i);
        if (map.bucket_count() == checkedAt)
            continue;
        checkedAt = map.bucket_count();
        const auto* const firstLive = &*map.begin();
        ptrdiff_t lastLive = 0;
        for (const auto& entry : map)
            lastLive = &entry - firstLive;
        if (i > 0)
        {
            EXPECT_GT(lastLive, ptrdiff_t(checkedAt * 3 / 4)) << "the live slots' span at " << checkedAt;
        }
        uint32_t found = 0;
        uint32_t absentFound = 0;
        for (int32_t j = 0; j <= i; ++j)
        {
            found += map.find(-12 - 2 * j) != map.end();
            absentFound += map.find(12 + 2 * j) != map.end();
        }
        EXPECT_EQ(found, uint32_t(i + 1)) << checkedAt;
        EXPECT_EQ(absentFound, 0u) << checkedAt;
    }
    EXPECT_EQ(checkedAt, 262144u);
}

TEST(HashMap, IntHashTablesFindTheirKeysAtEveryCapacity)
{
    CheckIntHashTableThroughItsGrowth<hash_map<int32_t, void*>>();
    CheckIntHashTableThroughItsGrowth<hash_map<int32_t, int32_t>>();
    CheckIntHashTableThroughItsGrowth<hash_map<int32_t, int64_t, core::IntHash, std::equal_to<int32_t>, 2>>();
    CheckIntHashTableThroughItsGrowth<hash_set<int32_t>>();
}

// A table asked for more slots than it holds ends the process, where it would otherwise
// wrap its unit mask (16-byte entries counted in 2-byte units hold at most 2^29 slots,
// others 2^30) or double its capacity past 32 bits forever; a reserve past the limit
// leaves the table as it is, so that its insertions reach the limit one growth at a time.
TEST(HashMap, ATableAskedPastItsLargestCapacityEndsTheProcess)
{
    const struct
    {
        const char* table;
        void (*resize)(uint32_t capacity);
        uint32_t capacity;
    } cases[] = {
        {"16-byte entries in 2-byte units", [](uint32_t capacity) { hash_map<int32_t, void*>().resize(capacity); }, 1u << 30},
        {"16-byte entries in 4-byte units", [](uint32_t capacity) { hash_map<int32_t, int64_t, core::IntHash, std::equal_to<int32_t>, 2>().resize(capacity); }, 1u << 31},
        {"8-byte entries", [](uint32_t capacity) { hash_set<int32_t>().resize(capacity); }, 1u << 31},
        {"12-byte entries, past 2^31", [](uint32_t capacity) { hash_map<int32_t, int32_t, CollidingHash>().resize(capacity); }, 0x80000001u},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.resize(c.capacity), ::testing::ExitedWithCode(kDebugAssertionExitStatus), "grown past its largest capacity") << c.table;

    hash_map<int32_t, void*> map;
    map.insert(5, nullptr);
    map.reserve(size_t(1) << 29);
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_NE(map.find(5), map.end());
}

TEST(HashMap, HashWithLowBitsSetStillStoresALiveEntry)
{
    hash_map<int32_t, int32_t, AllOnesHash> map;
    map.insert(1, 10);
    map.insert(2, 20);
    EXPECT_EQ(map.find(1)->second, 10);
    EXPECT_EQ(map.find(2)->second, 20);
    int visited = 0;
    for (auto& entry : map)
    {
        EXPECT_EQ(entry.storedHash, 0xFFFFFFFCu);
        ++visited;
    }
    EXPECT_EQ(visited, 2);
}

// Keys inserted and looked up with their hash_of land where the plain members put and
// find them, whether the chain is long, the hash has its low bits set or keys spread.
template<typename Hash>
void CheckLookupsGivenTheHash()
{
    using Map = hash_map<int32_t, int32_t, Hash>;
    Map map;
    for (int32_t key = 1; key <= 20; ++key)
    {
        if (key % 2 == 0)
            map.insert(key, key * 10, Map::hash_of(key));
        else
            map.insert(key, key * 10);
    }
    map.erase(4);
    map.erase(7);
    EXPECT_FALSE(map.insert(6, 0, Map::hash_of(6)).second) << "an existing key keeps its value";
    for (int32_t key = 1; key <= 24; ++key)
    {
        auto plain = map.find(key);
        auto hashed = map.find(key, Map::hash_of(key));
        EXPECT_EQ(hashed, plain) << key;
        const bool present = key <= 20 && key != 4 && key != 7;
        EXPECT_EQ(hashed != map.end() ? hashed->second : -1, present ? key * 10 : -1) << key;
    }
    for (auto& entry : map)
        EXPECT_EQ(entry.storedHash, Map::hash_of(entry.first) & ~3u) << entry.first;
}

TEST(HashMap, LookupsAndInsertionsGivenTheKeysHashAgreeWithThePlainOnes)
{
    CheckLookupsGivenTheHash<core::IntHash>();
    CheckLookupsGivenTheHash<CollidingHash>();
    CheckLookupsGivenTheHash<AllOnesHash>();
    CheckLookupsGivenTheHash<OneBucketManyTagsHash<62>>();
}

TEST(HashMap, TextKeysCompareByContent)
{
    hash_map<const char*, int32_t> map;
    map.insert("TagManager", 78);
    std::string other = "TagManager";
    ASSERT_NE(map.find(other.c_str()), map.end());
    EXPECT_EQ(map.find(other.c_str())->second, 78);
    EXPECT_EQ(map.find("tagmanager"), map.end());
}

TEST(HashMap, ResizePresizesAndKeepsEntries)
{
    IntMap map;
    for (int32_t key = 0; key < 10; ++key)
        map.insert(key, -key);
    map.resize(65536);
    EXPECT_EQ(map.bucket_count(), 65536u);
    EXPECT_EQ(map.free_slots(), 65536u * 2 / 3 - 10);
    for (int32_t key = 0; key < 10; ++key)
        EXPECT_EQ(map.find(key)->second, -key);
}

TEST(HashMap, CopiesAreIndependent)
{
    IntMap map;
    map.insert(1, 1);
    IntMap copy = map;
    copy.insert(2, 2);
    map.erase(1);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy.find(1)->second, 1);

    IntMap moved = std::move(copy);
    EXPECT_EQ(moved.size(), 2u);
}

// A table moved, swapped or assigned carries its entries, its capacity and its mask whole,
// and one left empty (moved from, or given an empty table) owns nothing, finds nothing and
// fills again: for 12-byte entries and for 16-byte ones, which keep their mask in the units
// a find counts them in.
template<typename Value, int Shift>
void CheckTablesMovedSwappedAndAssigned()
{
    using Map = hash_map<int32_t, Value, core::IntHash, std::equal_to<int32_t>, Shift>;
    auto fill = [](int32_t first, int32_t count) {
        Map map;
        for (int32_t key = first; key < first + count; ++key)
            map.insert(key, Value(key * 3));
        return map;
    };
    // The map holds keys [first, first + count) and nothing near them, in `buckets` slots.
    auto check = [](const Map& map, int32_t first, int32_t count, uint32_t buckets, const char* stage) {
        EXPECT_EQ(map.size(), size_t(count)) << stage;
        EXPECT_EQ(map.bucket_count(), buckets) << stage;
        for (int32_t key = first - 50; key < first + count + 50; ++key)
        {
            const auto it = map.find(key);
            const bool present = key >= first && key < first + count;
            EXPECT_EQ(it != map.end() ? it->second : Value(-1), present ? Value(key * 3) : Value(-1)) << stage << " " << key;
        }
        int32_t visited = 0;
        for (const auto& entry : map)
        {
            EXPECT_TRUE(entry.first >= first && entry.first < first + count) << stage << " " << entry.first;
            ++visited;
        }
        EXPECT_EQ(visited, count) << stage;
    };

    Map large = fill(1000, 100);
    check(large, 1000, 100, 256, "filled");
    Map moved(std::move(large));
    check(moved, 1000, 100, 256, "moved");
    check(large, 0, 0, 1, "moved from");
    large.insert(7, Value(21));
    check(large, 7, 1, 64, "moved from and refilled");

    Map small = fill(5000, 10);
    small.Swap(moved);
    check(small, 1000, 100, 256, "swapped in");
    check(moved, 5000, 10, 64, "swapped out");

    Map assigned = fill(9000, 50);
    assigned = std::move(small);
    check(assigned, 1000, 100, 256, "move-assigned");

    Map copy = fill(9000, 50);
    copy = assigned;
    check(copy, 1000, 100, 256, "copy-assigned");
    const Map empty;
    copy = empty;
    check(copy, 0, 0, 1, "assigned an empty table");
    copy.insert(7, Value(21));
    check(copy, 7, 1, 64, "assigned an empty table and refilled");
    check(assigned, 1000, 100, 256, "the copy's source");
}

TEST(HashMap, TablesMovedSwappedOrAssignedCarryTheirWholeState)
{
    CheckTablesMovedSwappedAndAssigned<int32_t, 2>();
    CheckTablesMovedSwappedAndAssigned<int64_t, 3>();
    CheckTablesMovedSwappedAndAssigned<int64_t, 2>();
    CheckTablesMovedSwappedAndAssigned<int64_t, 4>();
}

// Blocks laid out as an allocator lays them (one size class, at the same offsets of
// aligned segments) start their probes in about as many slots as random keys would: no
// slot is the start of more than a few of them.
TEST(HashSet, PointerKeysOfAlignedSegmentsSpreadOverTheTable)
{
    const struct
    {
        uintptr_t segmentBytes;
        uintptr_t stride;
        uint32_t blocksPerSegment;
    } cases[] = {{65536, 144, 455}, {65536, 208, 315}, {1u << 20, 64, 1024}, {4096, 16, 256}};
    constexpr uint32_t kSlots = 8192;
    constexpr int kSetShift = 4;  // hash_set's default shift
    for (const auto& c : cases)
    {
        std::vector<uint32_t> startsPerSlot(kSlots);
        uint32_t keys = 0;
        for (uintptr_t segment = 1; keys + c.blocksPerSegment <= kSlots / 2; ++segment)
            for (uint32_t block = 0; block < c.blocksPerSegment; ++block, ++keys)
            {
                const void* pointer = reinterpret_cast<const void*>(0x7f0000000000u + segment * c.segmentBytes + 16 + block * c.stride);
                ++startsPerSlot[((core::PointerHash()(pointer) & core::hash_detail::kHashMask) >> kSetShift) & (kSlots - 1)];
            }
        uint32_t used = 0;
        uint32_t most = 0;
        for (uint32_t count : startsPerSlot)
        {
            used += count != 0;
            most = std::max(most, count);
        }
        // Random keys at this load start in about 80% as many distinct slots as there are keys.
        EXPECT_GT(used, keys * 7 / 10) << c.segmentBytes << " " << c.stride;
        EXPECT_LE(most, 6u) << c.segmentBytes << " " << c.stride;
    }
}

TEST(HashSet, PointerKeysInsertOnceAndIterateLiveOnly)
{
    std::vector<int> storage(100);
    hash_set<int*> set;
    for (int& value : storage)
        EXPECT_TRUE(set.insert(&value).second);
    EXPECT_FALSE(set.insert(&storage[3]).second);
    for (int i = 0; i < 100; i += 2)
        EXPECT_TRUE(set.erase(&storage[i]));
    size_t visited = 0;
    for (auto& entry : set)
    {
        EXPECT_EQ((entry.first - storage.data()) % 2, 1);
        ++visited;
    }
    EXPECT_EQ(visited, 50u);
    EXPECT_EQ(set.size(), 50u);
}
} // namespace
