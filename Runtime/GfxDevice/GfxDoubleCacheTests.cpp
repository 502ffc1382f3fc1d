/*
 * Checks how GfxDoubleCache grows, shrinks, inserts, erases and creates values. The typed cases
 * run under both the LocklessGet and the LockedGet policy, so a rule that holds for one of them
 * alone fails in the other's run. They go through a small wrapper that counts creator calls and
 * hands out addresses inside its own array, which lets a test compare pointers without allocating.
 * The last case uses the locked policy alone and allocates its values, because it checks their
 * release.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"

namespace
{
struct CacheKey
{
    uint32_t id;
};

template<GfxDoubleCacheConcurrencyPolicy Policy>
struct PolicyCache
{
    GfxDoubleCache<CacheKey, int, Policy> cache;
    int values[256] = {};
    std::atomic<int> created{0};

    int* Get(uint32_t id)
    {
        // The count goes up before the null case is chosen, so failed creations count too. Id 99
        // is the one that fails; other ids index values and must stay below 256.
        return cache.Get(CacheKey{id}, [this](const CacheKey& key) {
            created.fetch_add(1);
            return key.id == 99 ? nullptr : &values[key.id];
        });
    }
};

template<typename T>
class GfxDoubleCachePolicyTest : public GfxDeviceTest
{
};
typedef ::testing::Types<PolicyCache<GfxDoubleCacheConcurrencyPolicy::LocklessGet>, PolicyCache<GfxDoubleCacheConcurrencyPolicy::LockedGet>> CachePolicies;
TYPED_TEST_SUITE(GfxDoubleCachePolicyTest, CachePolicies);
}

TYPED_TEST(GfxDoubleCachePolicyTest, SeventeenthKeyMovesToSixtyFourBuckets)
{
    TypeParam cache;
    EXPECT_EQ(cache.cache.Find(CacheKey{1}), nullptr) << "an empty cache has nothing";
    for (uint32_t id = 0; id < 16; ++id)
        EXPECT_EQ(cache.Get(id), &cache.values[id]);
    EXPECT_EQ(cache.cache.GetBucketCount(), 32u);
    // 16 keys still fit 32 buckets; the 17th passes half of them and doubles the table. The loop
    // below then checks that the move lost no entry.
    cache.Get(16);
    EXPECT_EQ(cache.cache.GetBucketCount(), 64u);
    for (uint32_t id = 0; id <= 16; ++id)
        EXPECT_EQ(cache.cache.Find(CacheKey{id}), &cache.values[id]);
    EXPECT_EQ(cache.created.load(), 17);
}

TYPED_TEST(GfxDoubleCachePolicyTest, FailedCreationsAreNotRetriedAndInsertKeepsTheFirstValue)
{
    TypeParam cache;
    EXPECT_EQ(cache.Get(99), nullptr);
    EXPECT_EQ(cache.Get(99), nullptr);
    EXPECT_EQ(cache.created.load(), 1);
    int fallback = 0;
    EXPECT_EQ(cache.cache.Find(CacheKey{99}, &fallback), &fallback) << "a null value reads as absent";

    int first = 1, second = 2;
    cache.cache.Insert(CacheKey{200}, &first);
    cache.cache.Insert(CacheKey{200}, &second);
    EXPECT_EQ(cache.cache.Find(CacheKey{200}), &first);
    EXPECT_EQ(cache.cache.Erase(CacheKey{200}), &first);
    EXPECT_EQ(cache.cache.Erase(CacheKey{200}), nullptr);
    EXPECT_EQ(cache.cache.Find(CacheKey{200}), nullptr);
}

TYPED_TEST(GfxDoubleCachePolicyTest, ErasingMostKeysShrinksAtTheNextInsertionButNotBelowThirtyTwo)
{
    TypeParam cache;
    for (uint32_t id = 0; id < 100; ++id)
        cache.Get(id);
    // 100 keys are more than half of 128 buckets, so the table ends at 256.
    EXPECT_EQ(cache.cache.GetBucketCount(), 256u);
    for (uint32_t id = 0; id < 97; ++id)
        cache.cache.Erase(CacheKey{id});
    EXPECT_EQ(cache.cache.GetBucketCount(), 256u) << "erasing keeps the table";
    EXPECT_EQ(cache.cache.Find(CacheKey{98}), &cache.values[98]);
    cache.Get(150);
    EXPECT_EQ(cache.cache.GetBucketCount(), 32u);
    // Searches the table itself because key 99 holds a null value, which Find would report as
    // absent although its entry is there.
    for (uint32_t id : {97u, 98u, 99u, 150u})
        EXPECT_NE(cache.cache.GetCurrentTable()->find(CacheKey{id}), cache.cache.GetCurrentTable()->end()) << id;
}

TYPED_TEST(GfxDoubleCachePolicyTest, ThreadsAskingForOneAbsentKeyCreateItOnce)
{
    TypeParam cache;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    std::vector<int*> seen(8, nullptr);
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (uint32_t id = 0; id < 40; ++id)
                cache.Get(id);
            // Each thread writes its own element of a vector sized beforehand, so no lock is
            // needed; the joins come before the reads.
            seen[t] = cache.Get(7);
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Eight threads made 40 first requests each, 320 in all, for the same 40 ids.
    EXPECT_EQ(cache.created.load(), 40);
    for (int* value : seen)
        EXPECT_EQ(value, &cache.values[7]);
}

TEST_F(GfxDeviceTest, ClearAndFreeValuesReleasesEveryLiveValue)
{
    GfxDoubleCache<CacheKey, int, GfxDoubleCacheConcurrencyPolicy::LockedGet> cache;
    for (uint32_t id = 0; id < 5; ++id)
        cache.Get(CacheKey{id}, [](const CacheKey& key) { return key.id == 2 ? nullptr : new int(int(key.id)); });
    int released = 0;
    cache.ClearAndFreeValues([&released](int* value) {
        ++released;
        delete value;
    });
    EXPECT_EQ(released, 4);
    EXPECT_EQ(cache.GetSize(), 0u);
}
