/*
 * Tests the declaration cache in direct and threaded mode through a subclass that counts creations
 * and owns what it made. A fake end-of-frame trigger lets a test step through the frames after
 * which replaced tables are freed. The threading mode has to be set before each cache is
 * constructed, because the cache reads it only then.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
class CountingCache : public VertexDeclarationCache
{
public:
    ~CountingCache() override
    {
        // The cache drops its pointers first, then the declarations are deleted; Clear itself
        // destroys none of them.
        Clear();
        for (VertexDeclaration* declaration : made)
            delete declaration;
    }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        // Counted before the null return, so failed creations show up in the tests too.
        created.fetch_add(1);
        if (returnNull)
            return nullptr;
        VertexDeclaration* declaration = new VertexDeclaration(channels);
        // The vector has no lock, so creator calls must not overlap, even when several threads use
        // the cache.
        made.push_back(declaration);
        return declaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }

    std::atomic<int> created{0};
    bool returnNull = false;
    std::vector<VertexDeclaration*> made;
};

// Gives a different key for each n the tests use: 7 becomes stream 3, offset 2, and 16 becomes
// stream 0, offset 5. The added 1 keeps the offset nonzero.
VertexChannelsInfo DeclarationLayout(int n)
{
    VertexChannelsInfo info;
    info.channels[0] = {0, 0, 0, 3};
    info.channels[2] = {uint8_t(n % 4), uint8_t(n / 4 + 1), 1, 2};
    return info;
}

// A fake end-of-frame trigger with the two queues of the engine's.
std::vector<EndOfFrameCallback*> s_Queues[2];
int s_Current = 0;
// A delayed callback goes to the queue that is not current, so the next trigger passes it by and
// the one after runs it.
void RegisterEndOfFrame(EndOfFrameCallback* callback, bool delayed) { s_Queues[delayed ? 1 - s_Current : s_Current].push_back(callback); }
void TriggerEndOfFrame()
{
    std::vector<EndOfFrameCallback*> run;
    // Taking the queue out first lets a callback register another one without changing the vector
    // being walked.
    run.swap(s_Queues[s_Current]);
    for (EndOfFrameCallback* callback : run)
        callback->Invoke();
    s_Current = 1 - s_Current;
}

class VertexDeclarationCacheTest : public GfxDeviceTest
{
protected:
    void UseThreadedMode() { SetGfxThreadingMode(kGfxThreadingModeThreaded); }
};
}

TEST_F(VertexDeclarationCacheTest, EqualLayoutsShareOneDeclarationInBothModes)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded})
    {
        SetGfxThreadingMode(mode);
        CountingCache cache;
        EXPECT_EQ(cache.UsesDoubleCache(), mode == kGfxThreadingModeThreaded);
        VertexDeclaration* first = cache.GetVertexDeclaration(DeclarationLayout(1));
        EXPECT_EQ(cache.GetVertexDeclaration(DeclarationLayout(1)), first);
        // The variants differ from the first layout in a single byte each, which must be enough to
        // make a new key. With the first layout that makes three creations.
        VertexChannelsInfo offsetOnly = DeclarationLayout(1);
        offsetOnly.channels[2].offset += 1;
        VertexChannelsInfo formatOnly = DeclarationLayout(1);
        formatOnly.channels[2].format = 5;
        EXPECT_NE(cache.GetVertexDeclaration(offsetOnly), first);
        EXPECT_NE(cache.GetVertexDeclaration(formatOnly), first);
        EXPECT_EQ(cache.created.load(), 3);
        cache.Clear();
        cache.GetVertexDeclaration(DeclarationLayout(1));
        EXPECT_EQ(cache.created.load(), 4) << "after Clear the creator is asked again";
    }
}

TEST_F(VertexDeclarationCacheTest, SeventeenthLayoutGrowsTheTableAndTheOldOneLivesTwoFrames)
{
    UseThreadedMode();
    GetGfxDeviceServices().registerEndOfFrameCallback = &RegisterEndOfFrame;
    s_Current = 0;
    {
        CountingCache cache;
        // Sixteen layouts still fit in 32 buckets; the seventeenth doubles the table to 64.
        for (int i = 0; i < 16; ++i)
            cache.GetVertexDeclaration(DeclarationLayout(i));
        EXPECT_EQ(cache.GetDoubleCache().GetBucketCount(), 32u);
        // This raw pointer stays usable only until the second trigger below, so nothing may read
        // it after that.
        const auto* oldTable = cache.GetDoubleCache().GetCurrentTable();
        cache.GetVertexDeclaration(DeclarationLayout(16));
        EXPECT_EQ(cache.GetDoubleCache().GetBucketCount(), 64u);
        EXPECT_EQ(cache.GetDoubleCache().GetSize(), 17u);
        // A reader that fetched the old table still finds its entries there.
        EXPECT_NE(oldTable->find(DeclarationLayout(3)), oldTable->end());
        TriggerEndOfFrame();
        EXPECT_NE(oldTable->find(DeclarationLayout(3)), oldTable->end()) << "still alive through the next frame";
        // Every insertion replaced the table, not just the growing one, hence 17 waiting
        // callbacks. They were registered in queue 1, which became current when the first trigger
        // flipped the index.
        EXPECT_EQ(s_Queues[s_Current].size(), 17u) << "every replaced table waits for the second trigger";
        TriggerEndOfFrame();
        EXPECT_TRUE(s_Queues[0].empty() && s_Queues[1].empty()) << "freed at the second trigger";
        EXPECT_EQ(cache.created.load(), 17);
    }
}

TEST_F(VertexDeclarationCacheTest, WithoutAnEndOfFrameTriggerOldTablesLiveWithTheCache)
{
    // No end-of-frame callback is installed in this test, so the 40 tables replaced by 40
    // insertions all stay in the retired list.
    UseThreadedMode();
    CountingCache cache;
    for (int i = 0; i < 40; ++i)
        cache.GetVertexDeclaration(DeclarationLayout(i));
    EXPECT_EQ(cache.GetDoubleCache().GetRetiredCount(), 40u);
    EXPECT_EQ(cache.GetDoubleCache().GetBucketCount(), 128u);
}

TEST_F(VertexDeclarationCacheTest, NullDeclarationIsStoredAndNotCreatedAgain)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded})
    {
        SetGfxThreadingMode(mode);
        CountingCache cache;
        cache.returnNull = true;
        EXPECT_EQ(cache.GetVertexDeclaration(DeclarationLayout(2)), nullptr);
        // The second lookup must treat the stored null as a found entry; taking null for a miss
        // would raise the count to 2.
        EXPECT_EQ(cache.GetVertexDeclaration(DeclarationLayout(2)), nullptr);
        EXPECT_EQ(cache.created.load(), 1);
    }
}

TEST_F(VertexDeclarationCacheTest, ThreadsAskingForTheSameLayoutGetOneDeclaration)
{
    UseThreadedMode();
    CountingCache cache;
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    VertexDeclaration* results[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until all four threads have started, so that their first lookups are likely to
            // collide.
            while (ready.load() < kThreads)
            {
            }
            for (int i = 0; i < 64; ++i)
                cache.GetVertexDeclaration(DeclarationLayout(i));
            // Layout 7 is among the 64 already requested, so this adds no creation. Each thread
            // writes its own slot, and the slots are read only after the joins.
            results[t] = cache.GetVertexDeclaration(DeclarationLayout(7));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cache.created.load(), 64);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[t], results[0]);
}

TEST(VertexChannelsInfoOrder, ComparesTheLastWordFirst)
{
    VertexChannelsInfoLess less;
    VertexChannelsInfo a, b;
    a.channels[0].stream = 1;    // first word larger
    b.channels[13].stream = 1;   // last word larger
    // Comparing from the first word would give the opposite answer, since a is larger there.
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
    EXPECT_FALSE(less(a, a));
}
