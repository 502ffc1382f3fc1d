/*
 * Checks the stack allocator at two levels: on local StackAllocator objects of a known size, where
 * exact figures can be asserted, and through the memory manager on the stack that belongs to a
 * thread. Behaviour that depends on the calling thread runs on a std::thread worker, whose results
 * come back in captured locals read after join. The owner name reported for a block shows whether
 * it went to a fallback and whether it has been freed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

namespace
{
class StackAllocatorTest : public ::testing::Test
{
protected:
    // Local stacks look up their fallback label through the memory manager, so it has to be
    // initialized before each test body.
    void SetUp() override { InitializedMemoryManager(); }
};

TEST_F(StackAllocatorTest, FreeingBelowTheTopOnlyMarksUntilTheTopIsFreed)
{
    StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    ASSERT_TRUE(stack.IsInBlock(a));
    ASSERT_TRUE(stack.IsInBlock(b));
    size_t usedWithBoth = stack.GetUsedBytes();

    // Freeing A takes its 100 bytes off the 300 requested, but the used range is measured to the
    // end of the top block B and so does not shrink.
    stack.Deallocate(a);
    EXPECT_EQ(1, stack.GetNumberOfAllocations());
    EXPECT_EQ(200u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(usedWithBoth, stack.GetUsedBytes()) << "A's space returns only when B is gone";
    EXPECT_TRUE(stack.Contains(b));

    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetUsedBytes());
    EXPECT_EQ(300u, stack.GetPeakAllocatedMemorySize());
}

TEST_F(StackAllocatorTest, AllocationsAreAlignedAndCarryTheirSize)
{
    StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    const size_t alignments[] = {16, 32, 64, 128};
    void* blocks[4];
    for (int i = 0; i < 4; ++i)
    {
        // Sizes 10 to 13 are not multiples of 16, so GetPtrSize would give itself away if it
        // returned a rounded size instead of the requested one.
        blocks[i] = stack.Allocate(10 + i, alignments[i]);
        EXPECT_TRUE(IsAligned(blocks[i], alignments[i])) << alignments[i];
        EXPECT_EQ(10u + i, stack.GetPtrSize(blocks[i]));
    }
    for (int i = 3; i >= 0; --i)
        stack.Deallocate(blocks[i]);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, RequestBeyondTheFreeRoomGoesToTheFallbackLabel)
{
    StackAllocator stack(65536, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    void* first = stack.Allocate(60000, 16);
    // At most 65536 - 60000 = 5536 bytes are left, too few for 10000, so the bump path fails and
    // the fallback label serves the block.
    void* second = stack.Allocate(10000, 16);
    EXPECT_TRUE(stack.IsInBlock(first));
    EXPECT_FALSE(stack.IsInBlock(second));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(second));
    EXPECT_TRUE(stack.Contains(second));

    EXPECT_TRUE(stack.TryDeallocate(second));
    EXPECT_STREQ("(none)", OwnerName(second));
    stack.Deallocate(first);
}

TEST_F(StackAllocatorTest, ReallocateGrowsTheTopInPlaceAndMovesOthers)
{
    StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    char* lower = static_cast<char*>(stack.Allocate(64, 16));
    char* top = static_cast<char*>(stack.Allocate(64, 16));
    std::memset(lower, 'L', 64);
    std::memset(top, 'T', 64);

    EXPECT_EQ(top, stack.Reallocate(top, 512, 16));
    EXPECT_EQ(512u, stack.GetPtrSize(top));
    EXPECT_EQ(lower, stack.Reallocate(lower, 32, 16)) << "shrinking stays in place";

    // The block is below the top and now records 32 bytes, so growing to 128 has to move it. Only
    // those 32 bytes are copied, although it once held 64.
    char* moved = static_cast<char*>(stack.Reallocate(lower, 128, 16));
    EXPECT_NE(lower, moved);
    EXPECT_EQ(std::string(32, 'L'), std::string(moved, 32));
    EXPECT_EQ('T', top[63]);
    // The moved block is the top. Freeing it and then the next one also pops the old lower block,
    // which Reallocate had already marked freed, so the stack ends up empty.
    stack.Deallocate(moved);
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, ContainsIsFalseInsideTheBlockOnceEmpty)
{
    StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    char* block = static_cast<char*>(stack.Allocate(64, 16));
    EXPECT_TRUE(stack.Contains(block + 8));
    stack.Deallocate(block);
    // The memory is still allocated, but with no live block the stack no longer claims any address
    // in it.
    EXPECT_FALSE(stack.Contains(block));
    EXPECT_FALSE(stack.Contains(block + 8));
}

TEST_F(StackAllocatorTest, ReleaseAllDropsEveryLiveBlock)
{
    StackAllocator stack(4096, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    stack.Allocate(10, 16);
    void* middle = stack.Allocate(20, 16);
    stack.Allocate(30, 16);
    // Of the 60 bytes requested, 20 leave the counters here, and ReleaseAll must take off only the
    // other 40. Counting the middle block twice would not end at 0.
    stack.Deallocate(middle);
    stack.ReleaseAll();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0u, stack.GetBookKeepingMemorySize());
}

TEST_F(StackAllocatorTest, MainThreadStackOverflowsIntoTheJobAllocator)
{
    MemoryManager& manager = GetMemoryManager();
    StackAllocator* stack = manager.GetTemporaryAllocator()->GetCurrentStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(MemoryManager::kMainThreadTemporaryStackSize, stack->GetBlockSize());
    EXPECT_EQ(kMemTempJobAlloc, stack->GetFallbackLabel());

    // One byte more than the whole block cannot fit, however full or empty the stack is.
    void* large = AllocateLabeled(MemoryManager::kMainThreadTemporaryStackSize + 1, kMemTempAlloc, 16, "", 0);
    ASSERT_NE(nullptr, large);
    EXPECT_STREQ("ALLOC_TEMP_JOB", OwnerName(large));
    auto* jobAllocator = static_cast<ThreadsafeLinearAllocator*>(manager.GetAllocatorForLabel(kMemTempJobAlloc));
    int block = jobAllocator->GetCurrentBlockIndex();
    uint32_t liveBefore = jobAllocator->GetBlockLiveCount(block);
    FreeLabeled(large, kMemTempAlloc);
    EXPECT_EQ(liveBefore - 1, jobAllocator->GetBlockLiveCount(block));
}

TEST_F(StackAllocatorTest, TempAllocFreesPopTheTopWithTheFreedBlocksBelowIt)
{
    StackAllocator* stack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentStack();
    ASSERT_NE(nullptr, stack);
    // The main thread's stack may already hold blocks, so later figures are compared with these.
    const int32_t countBefore = stack->GetNumberOfAllocations();
    const size_t requestedBefore = stack->GetAllocatedMemorySize();
    const size_t usedBefore = stack->GetUsedBytes();

    char* a = static_cast<char*>(AllocateLabeled(24, kMemTempAlloc, 16, "", 0));
    const size_t usedWithA = stack->GetUsedBytes();
    void* b = AllocateLabeled(40, kMemTempAlloc, 16, "", 0);
    void* c = AllocateLabeled(0, kMemTempAlloc, 16, "", 0);
    void* d = AllocateLabeled(100, kMemTempAlloc, 16, "", 0);
    for (void* block : {static_cast<void*>(a), b, c, d})
        ASSERT_TRUE(stack->IsInBlock(block));
    EXPECT_EQ(1u, stack->GetPtrSize(c)) << "an empty request gets one byte";
    EXPECT_EQ(countBefore + 4, stack->GetNumberOfAllocations());
    // The sum is 24 + 40 + 1 + 100 = 165, with the empty request counted as one byte.
    EXPECT_EQ(requestedBefore + 165, stack->GetAllocatedMemorySize());
    // Earlier use may have set a higher peak, so only a lower bound can be checked.
    EXPECT_LE(requestedBefore + 165, stack->GetPeakAllocatedMemorySize());
    const size_t usedWithAll = stack->GetUsedBytes();

    // Lower blocks are only marked; freeing the top takes them along down to A.
    FreeLabeled(b, kMemTempAlloc);
    FreeLabeled(c, kMemTempAlloc);
    // Freeing null must change nothing: the count falls by 2 for B and C alone, and the bytes to
    // 165 - 40 - 1 = 124.
    FreeLabeled(nullptr, kMemTempAlloc);
    EXPECT_EQ(countBefore + 2, stack->GetNumberOfAllocations());
    EXPECT_EQ(requestedBefore + 124, stack->GetAllocatedMemorySize());
    EXPECT_EQ(usedWithAll, stack->GetUsedBytes());
    FreeLabeled(d, kMemTempAlloc);
    EXPECT_EQ(countBefore + 1, stack->GetNumberOfAllocations());
    EXPECT_EQ(requestedBefore + 24, stack->GetAllocatedMemorySize());
    EXPECT_EQ(usedWithA, stack->GetUsedBytes());

    // The next block's header follows A's end rounded up to 16.
    char* e = static_cast<char*>(AllocateLabeled(16, kMemTempAlloc, 16, "", 0));
    // A's 24 bytes round up to 32 and a 16-byte header follows, which puts E 48 bytes after A.
    EXPECT_EQ(a + 32 + 16, e);
    FreeLabeled(e, kMemTempAlloc);
    FreeLabeled(a, kMemTempAlloc);
    EXPECT_EQ(countBefore, stack->GetNumberOfAllocations());
    EXPECT_EQ(requestedBefore, stack->GetAllocatedMemorySize());
    EXPECT_EQ(usedBefore, stack->GetUsedBytes());
}

TEST_F(StackAllocatorTest, WorkerThreadStacksOverflowIntoTheDefaultAllocator)
{
    // An early return in the worker leaves this false, so the check after join fails the test
    // instead of letting it pass with nothing verified.
    bool checked = false;
    std::thread worker([&] {
        MemoryManager& manager = GetMemoryManager();
        manager.ThreadInitialize(MemoryManager::kDefaultTemporaryStackSize);
        StackAllocator* stack = manager.GetTemporaryAllocator()->GetCurrentStack();
        if (stack == nullptr)
            return;
        EXPECT_EQ(kMemTempOverflow, stack->GetFallbackLabel());
        void* small = AllocateLabeled(100, kMemTempAlloc, 16, "", 0);
        void* large = AllocateLabeled(70000, kMemTempAlloc, 16, "", 0);
        EXPECT_TRUE(stack->IsInBlock(small));
        EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(large));
        FreeLabeled(large, kMemTempAlloc);
        EXPECT_STREQ("(none)", OwnerName(large));
        FreeLabeled(small, kMemTempAlloc);
        EXPECT_TRUE(stack->IsEmpty());
        manager.ThreadCleanup();
        EXPECT_EQ(nullptr, manager.GetTemporaryAllocator()->GetCurrentStack());
        checked = true;
    });
    worker.join();
    EXPECT_TRUE(checked);
}

TEST_F(StackAllocatorTest, ThreadWithoutStackIsServedAsTempOverflow)
{
    bool checked = false;
    std::thread worker([&] {
        MemoryManager& manager = GetMemoryManager();
        // ThreadInitialize was not called on this thread, so the TLS allocator has no stack and
        // returns null, while AllocateLabeled still gets memory elsewhere.
        EXPECT_EQ(nullptr, manager.GetTemporaryAllocator()->Allocate(32, 16));
        EXPECT_FALSE(manager.GetTemporaryAllocator()->IsAvailable());
        void* block = AllocateLabeled(32, kMemTempAlloc, 16, "", 0);
        EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(block));
        FreeLabeled(block, kMemTempAlloc);
        EXPECT_STREQ("(none)", OwnerName(block));
        checked = true;
    });
    worker.join();
    EXPECT_TRUE(checked);
}

TEST_F(StackAllocatorTest, FreeingAnotherThreadsBlockIsReportedAndLeftAlone)
{
    StackAllocator* mainStack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentStack();
    void* block = AllocateLabeled(48, kMemTempAlloc, 16, "", 0);
    ASSERT_TRUE(mainStack->IsInBlock(block));
    int messages = 0;
    std::thread worker([&] {
        MemoryManager& manager = GetMemoryManager();
        manager.ThreadInitialize(MemoryManager::kDefaultTemporaryStackSize);
        LogCapture capture;
        // The block lies in neither the worker's stack nor its fallback, so it must be reported
        // and stay live for the main thread to free.
        FreeLabeled(block, kMemTempAlloc);
        messages = capture.Count("A TempAlloc block was freed on a thread that did not allocate it.");
        manager.ThreadCleanup();
    });
    worker.join();
    EXPECT_EQ(1, messages);
    EXPECT_EQ(48u, mainStack->GetPtrSize(block));
    EXPECT_TRUE(mainStack->Contains(block));
    FreeLabeled(block, kMemTempAlloc);
}

TEST_F(StackAllocatorTest, OnlyOneTLSAllocatorIsAllowed)
{
    LogCapture capture;
    {
        // The memory manager's own instance already makes the count 1, so this constructor logs.
        // The inner scope destroys the second instance, which takes the count from 2 back to 1.
        TLSAllocator second("ALLOC_TEMP_THREAD");
    }
    EXPECT_EQ(1, capture.Count("Only one instance of the TLS allocator is allowed because of TLS implementation"));
}

TEST_F(StackAllocatorTest, TLSAllocatorSumsTheRegisteredStacks)
{
    TLSAllocator* temporary = GetMemoryManager().GetTemporaryAllocator();
    size_t reservedBefore = temporary->GetReservedMemorySize();
    size_t reservedDuring = 0;
    std::thread worker([&] {
        GetMemoryManager().ThreadInitialize(MemoryManager::kWorkerTemporaryStackSize);
        // Has to be read between the two calls, while the worker's stack is registered:
        // ThreadInitialize adds its block size to the sum and ThreadCleanup takes it out again.
        reservedDuring = temporary->GetReservedMemorySize();
        GetMemoryManager().ThreadCleanup();
    });
    worker.join();
    EXPECT_EQ(reservedBefore + MemoryManager::kWorkerTemporaryStackSize, reservedDuring);
    EXPECT_EQ(reservedBefore, temporary->GetReservedMemorySize());
}
}
