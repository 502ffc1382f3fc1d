#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptBlockPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

#if defined(__SANITIZE_ADDRESS__)
#define NUVRO_TEST_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVRO_TEST_POISONS 1
#endif
#endif
#ifdef NUVRO_TEST_POISONS
#include <sanitizer/asan_interface.h>
#endif

using namespace ScriptRuntime;

namespace
{
// The host allocator of these tests: counts blocks handed out and given back. The heap
// asks it for chunks outside its lock, so threads may count at once; the counts are read
// after the threads are joined.
int s_Allocated = 0;
int s_Freed = 0;
std::mutex s_CountLock;
void* CountingAllocate(size_t size)
{
    {
        std::lock_guard<std::mutex> lock(s_CountLock);
        ++s_Allocated;
    }
    return std::aligned_alloc(16, (size + 15) / 16 * 16);
}
void CountingFree(void* block)
{
    {
        std::lock_guard<std::mutex> lock(s_CountLock);
        ++s_Freed;
    }
    std::free(block);
}
void* RefusingAllocate(size_t)
{
    return nullptr;
}

class SmallBlockPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Allocated = s_Freed = 0; }
};

TEST_F(SmallBlockPoolTest, SizesMapToSixteenByteClassesUpToTheLimit)
{
    struct Case
    {
        size_t size;
        uint16_t sizeClass;
    };
    const Case cases[] = {
        {0, SmallBlockPool::kNotPooled},
        {1, 1},
        {16, 1},
        {17, 2},
        {48, 3},
        {SmallBlockPool::kLargestBlock - 1, SmallBlockPool::kLargestBlock / 16},
        {SmallBlockPool::kLargestBlock, SmallBlockPool::kLargestBlock / 16},
        {SmallBlockPool::kLargestBlock + 1, SmallBlockPool::kNotPooled},
        {size_t(1) << 40, SmallBlockPool::kNotPooled},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.sizeClass, SmallBlockPool::SizeClassOf(c.size)) << c.size;
        if (c.sizeClass != SmallBlockPool::kNotPooled)
        {
            EXPECT_GE(SmallBlockPool::BlockSizeOf(c.sizeClass), c.size) << c.size;
        }
    }
}

TEST_F(SmallBlockPoolTest, BlocksAreAlignedDistinctAndReusedWithinTheirClass)
{
    SmallBlockPool pool(CountingAllocate, CountingFree);
    std::set<uintptr_t> seen;
    std::vector<std::pair<void*, uint16_t>> blocks;
    for (uint16_t sizeClass = 1; sizeClass <= SmallBlockPool::kLargestBlock / 16; ++sizeClass)
        for (int i = 0; i < 3; ++i)
        {
            void* block = pool.Allocate(sizeClass);
            ASSERT_NE(nullptr, block);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
            std::memset(block, 0xA5, SmallBlockPool::BlockSizeOf(sizeClass));  // the whole block is usable
            EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(block)).second);
            blocks.emplace_back(block, sizeClass);
        }
    // Blocks never overlap: each starts at least its size after the one below it.
    std::vector<std::pair<void*, uint16_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
    {
        const auto previous = reinterpret_cast<uintptr_t>(sorted[i - 1].first);
        const auto next = reinterpret_cast<uintptr_t>(sorted[i].first);
        EXPECT_GE(next - previous, SmallBlockPool::BlockSizeOf(sorted[i - 1].second));
    }

    void* freed = blocks[4].first;  // a block of class 2
    pool.Free(freed, 2);
    EXPECT_NE(freed, pool.Allocate(3));  // another class does not take it
    EXPECT_EQ(freed, pool.Allocate(2));
}

TEST_F(SmallBlockPoolTest, ChunksAreTakenAsNeededAndAllGivenBack)
{
    {
        SmallBlockPool pool(CountingAllocate, CountingFree);
        EXPECT_EQ(0, s_Allocated);  // nothing until the first block
        const uint16_t sizeClass = SmallBlockPool::SizeClassOf(64);
        const size_t perChunk = SmallBlockPool::kChunkSize / 64;
        std::vector<void*> blocks;
        for (size_t i = 0; i < perChunk; ++i)
            blocks.push_back(pool.Allocate(sizeClass));
        EXPECT_EQ(1, s_Allocated);
        blocks.push_back(pool.Allocate(sizeClass));
        EXPECT_EQ(2, s_Allocated);
        for (void* block : blocks)
            pool.Free(block, sizeClass);
        for (size_t i = 0; i < blocks.size(); ++i)
            pool.Allocate(sizeClass);  // all from the free list
        EXPECT_EQ(2, s_Allocated);
        EXPECT_EQ(2 * SmallBlockPool::kChunkSize, pool.ChunkBytes());
        EXPECT_EQ(0, s_Freed);
    }
    EXPECT_EQ(2, s_Freed);
}

TEST_F(SmallBlockPoolTest, AnAllocatorWithoutMemoryGivesNull)
{
    SmallBlockPool pool(RefusingAllocate, CountingFree);
    EXPECT_EQ(nullptr, pool.Allocate(1));
    EXPECT_EQ(0u, pool.ChunkBytes());
}

#ifdef NUVRO_TEST_POISONS
TEST_F(SmallBlockPoolTest, FreedBlocksArePoisonedUntilHandedOutAgain)
{
    SmallBlockPool pool(CountingAllocate, CountingFree);
    void* block = pool.Allocate(4);
    void* neighbour = pool.Allocate(4);
    EXPECT_EQ(nullptr, __asan_region_is_poisoned(block, 64));
    pool.Free(block, 4);
    EXPECT_NE(nullptr, __asan_region_is_poisoned(block, 64));
    EXPECT_EQ(nullptr, __asan_region_is_poisoned(neighbour, 64));
    EXPECT_EQ(block, pool.Allocate(4));
    EXPECT_EQ(nullptr, __asan_region_is_poisoned(block, 64));
    // Chunk space not yet carved is poisoned too.
    EXPECT_NE(nullptr, __asan_region_is_poisoned(static_cast<char*>(neighbour) + 64, 64));
}
#endif

TEST_F(SmallBlockPoolTest, TryAllocateNeverTakesAChunkAndASecondChunkWaitsUntilTheFirstIsCarved)
{
    SmallBlockPool pool(CountingAllocate, CountingFree);
    const uint16_t sizeClass = SmallBlockPool::SizeClassOf(64);
    EXPECT_EQ(nullptr, pool.TryAllocate(sizeClass));
    EXPECT_EQ(0, s_Allocated);

    // Two chunks handed over for the same lack of room: the first is carved to its end
    // before the second is touched.
    pool.AddChunk(CountingAllocate(SmallBlockPool::kChunkAllocation));
    pool.AddChunk(CountingAllocate(SmallBlockPool::kChunkAllocation));
    const size_t perChunk = SmallBlockPool::kChunkSize / 64;
    std::vector<char*> blocks;
    for (size_t i = 0; i < 2 * perChunk; ++i)
    {
        void* block = pool.TryAllocate(sizeClass);
        ASSERT_NE(nullptr, block) << i;
        blocks.push_back(static_cast<char*>(block));
    }
    EXPECT_EQ(nullptr, pool.TryAllocate(sizeClass));
    for (size_t i = 1; i < perChunk; ++i)
        EXPECT_EQ(blocks[i - 1] + 64, blocks[i]) << i;  // one chunk, front to back
    for (size_t i = perChunk + 1; i < 2 * perChunk; ++i)
        EXPECT_EQ(blocks[i - 1] + 64, blocks[i]) << i;
    EXPECT_EQ(2 * SmallBlockPool::kChunkSize, pool.ChunkBytes());
    EXPECT_EQ(2, s_Allocated);
}

// The heap's use of the pool, through the host allocator hook.
class PooledHeapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Allocated = s_Freed = 0;
        m_Previous = GetHooks();
        Hooks hooks = m_Previous;
        hooks.allocate = &CountingAllocate;
        hooks.free = &CountingFree;
        SetHooks(hooks);
        InitializeDomain("Pool Tests");
    }
    void TearDown() override
    {
        Shutdown();
        SetHooks(m_Previous);
    }
    static Ref<System::String> Text(size_t length, char fill) { return System::String::New(std::string(length, fill)); }

    Hooks m_Previous;
};

TEST_F(PooledHeapTest, SmallObjectsShareChunksAndReuseFreedBlocks)
{
    const int before = s_Allocated;
    std::vector<Ref<System::String>> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(Text(10, 'a'));
    EXPECT_LE(s_Allocated - before, 1);  // 200 strings, one chunk at most
    System::String* first = texts.front().Get();
    texts.front() = nullptr;
    Ref<System::String> again = Text(10, 'b');
    EXPECT_EQ(first, again.Get());  // the freed block, handed out again
    EXPECT_EQ(u'b', again->Chars()[0]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(again.Get()) % 16);
    EXPECT_EQ(0, s_Freed);  // released objects stay in the pool
}

TEST_F(PooledHeapTest, ReusedBlocksComeBackZeroed)
{
    // An array of ints is zeroed like every new object, also in a block that held text.
    std::vector<Ref<System::String>> texts;
    for (int i = 0; i < 8; ++i)
        texts.push_back(Text(40, 'z'));
    texts.clear();
    for (int i = 0; i < 8; ++i)
    {
        Ref<Array<int32_t>> numbers = NewArray<int32_t>(16);
        for (int32_t value : *numbers.Get())
            EXPECT_EQ(0, value);
    }
}

TEST_F(PooledHeapTest, LargeObjectsTakeABlockOfTheirOwnAndGiveItBack)
{
    const size_t length = SmallBlockPool::kLargestBlock;  // two bytes a unit: over the limit
    const int allocatedBefore = s_Allocated;
    const int freedBefore = s_Freed;
    Ref<System::String> large = Text(length, 'q');
    EXPECT_EQ(allocatedBefore + 1, s_Allocated);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(large.Get()) % 16);
    EXPECT_EQ(static_cast<int32_t>(length), large->m_Length);
    large = nullptr;
    EXPECT_EQ(freedBefore + 1, s_Freed);
}

TEST_F(PooledHeapTest, ShutdownGivesEveryBlockBack)
{
    std::vector<Ref<System::String>> kept;
    for (int i = 0; i < 3000; ++i)
        kept.push_back(Text(size_t(i % 300), 'k'));  // pooled and large sizes
    for (auto& text : kept)
        text.Detach();  // still alive at shutdown
    Shutdown();
    EXPECT_GT(s_Allocated, 0);
    EXPECT_EQ(s_Allocated, s_Freed);
    InitializeDomain("Pool Tests");
}

// A host allocator that makes a script object while it hands the heap a chunk, as the
// engine's does when it logs (a logged error carries a script stack trace).
int s_ChunksWithAnObjectMade = 0;
bool s_MakingAnObject = false;
void* AllocateMakingAnObject(size_t size)
{
    if (size == SmallBlockPool::kChunkAllocation && !s_MakingAnObject)
    {
        s_MakingAnObject = true;
        Ref<System::String> made = System::String::New("made while a chunk is had");
        if (made != nullptr && made->ToUtf8() == "made while a chunk is had")
            ++s_ChunksWithAnObjectMade;
        s_MakingAnObject = false;
    }
    return CountingAllocate(size);
}

TEST_F(PooledHeapTest, TheHostsAllocatorMayMakeScriptObjectsWhileItHandsTheHeapAChunk)
{
    Hooks hooks = GetHooks();
    hooks.allocate = &AllocateMakingAnObject;
    SetHooks(hooks);
    s_ChunksWithAnObjectMade = 0;
    // Enough small strings to need new chunks: each chunk's request makes a string of
    // its own (it waited for the heap's lock for good while the pool asked under it).
    std::vector<Ref<System::String>> texts;
    for (int i = 0; i < 6000; ++i)
        texts.push_back(Text(40, 'c'));
    EXPECT_GE(s_ChunksWithAnObjectMade, 2);
    for (const Ref<System::String>& text : texts)
        EXPECT_EQ(std::string(40, 'c'), text->ToUtf8());
    texts.clear();
    CollectGarbage();
    EXPECT_EQ(0u, GetLiveObjectCount());
}

TEST_F(PooledHeapTest, ThreadsAllocatingAndReleasingAtOnceNeverShareABlock)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    std::vector<std::thread> workers;
    std::vector<int> damaged(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t, &damaged] {
            AttachCurrentThread();
            const char fill = static_cast<char>('a' + t);
            std::vector<Ref<System::String>> mine;
            for (int round = 0; round < kRounds; ++round)
            {
                mine.push_back(System::String::New(std::string(size_t(round % 40), fill)));
                if (round % 3 == 0)
                    mine.erase(mine.begin());
                for (const Ref<System::String>& text : mine)
                    if (text->ToUtf8() != std::string(size_t(text->m_Length), fill))
                        ++damaged[size_t(t)];
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, damaged[size_t(t)]) << t;
    EXPECT_EQ(0u, GetLiveObjectCount());
}
} // namespace
