/*
 * Exercises the memory manager through its labelled entry points and its own methods, in two
 * settings. Tests on the first fixture share one manager that is already set up in this process,
 * so allocation figures are compared with values read just before. Tests on the second fixture
 * depend on set-up, shutdown or start options, so each body runs in a child process, which counts
 * failed checks and answers with an exit code and a final word. Reports are caught by a LogCapture
 * that lives around the calls under test, and debug breaks by a counter that is reset before them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Memory/DebugAllocator.h"
#include "Runtime/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Memory/NuvroDefaultAllocator.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

// Requests the system cannot serve must fail here, not stop a sanitizer run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
// Counted in the captured log by their text, so they have to match the reported wording exactly.
const char kOverflowMessage[] = "Overflow in memory allocator.";
const char kUnownedPointerMessage[] = "Freeing a pointer that no allocator owns.";
// 2 to the power 62, or 4611686018427387904 bytes: low enough to pass the check against the top of
// the address space, yet too much for the system to serve. Requests of this size therefore end in
// the out-of-memory report and not in the overflow message. The shift needs a 64-bit size_t.
const size_t kUnservableSize = size_t(1) << 62;

// Keeps the manager as a pointer because it is bound in SetUp, after the fixture is constructed,
// when a reference member could no longer be set. Manager() may be used only from then on.
class MemoryManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Manager = &InitializedMemoryManager(); }
    MemoryManager& Manager() { return *m_Manager; }

private:
    MemoryManager* m_Manager = nullptr;
};

TEST_F(MemoryManagerTest, AlignmentsBelowSixteenAreRaisedAndLargerOnesKept)
{
    const MemLabelId labels[] = {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete, kMemBaseObject, kMemTexture};
    // Alignments up to 16 may take the inline paths of AllocateLabeled, while 32, 64 and 128 go
    // straight to the manager, so the list covers both routes for each label.
    const size_t alignments[] = {1, 4, 8, 16, 32, 64, 128};
    for (MemLabelId label : labels)
    {
        for (size_t alignment : alignments)
        {
            void* block = AllocateLabeled(24, label, alignment, "", 0);
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(IsAligned(block, alignment < 16 ? 16 : alignment)) << label.identifier << " / " << alignment;
            FreeLabeled(block, label);
        }
    }
}

TEST_F(MemoryManagerTest, ZeroSizedRequestsGetDistinctOneByteBlocks)
{
    // For a size of zero, size - 1 wraps to SIZE_MAX and fails both inline range tests, so the
    // request reaches MemoryManager::Allocate. There it is served as a block of one byte, which
    // keeps two empty requests apart by address.
    void* first = AllocateLabeled(0, kMemDefault, 16, "", 0);
    void* second = AllocateLabeled(0, kMemDefault, 16, "", 0);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(1u, Manager().FindAllocatorContaining(first)->GetPtrSize(first));
    FreeLabeled(first, kMemDefault);
    FreeLabeled(second, kMemDefault);
    // Freeing null has to be harmless on each route: the inline allocators, the temporary stack
    // and, for 400, which is no built-in label, the manager's own Deallocate.
    for (MemLabelId label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, MemLabelId{400}})
        FreeLabeled(nullptr, label);
}

TEST_F(MemoryManagerTest, LabelsAreServedByTheirAllocators)
{
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempLabels, "ALLOC_DEFAULT"},
        {kMemString, "ALLOC_DEFAULT"},
        {kMemManager, "ALLOC_DEFAULT"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_BACKGROUND_JOB"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemShader, "ALLOC_DEFAULT"},
    };
    // The owner is looked up twice, by the block's address and by the label table. An inline path
    // that used another allocator than the table names would show up as a difference between the
    // two.
    for (const Case& c : cases)
    {
        void* block = AllocateLabeled(40, c.label, 16, "", 0);
        EXPECT_STREQ(c.allocator, OwnerName(block)) << GetMemLabelName(c.label);
        EXPECT_STREQ(c.allocator, Manager().GetAllocatorForLabel(c.label)->GetName()) << GetMemLabelName(c.label);
        FreeLabeled(block, c.label);
    }
    // Compared by pointer and not by name, since the bootstrap allocator is a new_delete instance
    // of its own beside the listed one.
    void* bootstrap = AllocateLabeled(40, kMemBootstrap, 16, "", 0);
    EXPECT_EQ(Manager().GetBootstrapAllocator(), Manager().FindAllocatorContaining(bootstrap));
    FreeLabeled(bootstrap, kMemBootstrap);
    EXPECT_FALSE(Manager().GetBootstrapAllocator()->Contains(bootstrap));
}

TEST_F(MemoryManagerTest, AllocatorListHasItsOrderAndNoCustomAllocators)
{
    // The temporary stack comes last because frame maintenance visits the job allocators before
    // it. A new allocator in the list changes this order, the count of 7 and the indices used
    // below.
    const char* const expected[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "ALLOC_TEMP_BACKGROUND_JOB", "IOS new_delete",
        "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_TEMP_THREAD"};
    ASSERT_EQ(7, Manager().GetAllocatorCount());
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(expected[i], Manager().GetAllocator(i)->GetName()) << i;
    EXPECT_NE(Manager().GetBootstrapAllocator(), Manager().GetAllocator(3)) << "two new_delete instances";
    EXPECT_EQ(nullptr, Manager().GetAllocator(7));
    // Indices from the allocator count upwards address the 512 custom slots, so 7 + 511 is the
    // last slot and 7 + 512 is past the end. A free slot holds the index of the next free one in
    // the same union, and that number must come back as null, never as an allocator pointer.
    EXPECT_EQ(nullptr, Manager().GetAllocator(7 + 511));
    EXPECT_EQ(nullptr, Manager().GetAllocator(7 + 512));
    EXPECT_EQ(nullptr, Manager().GetAllocatorForLabel(MemLabelId{150}));
    EXPECT_EQ(0, Manager().GetCustomAllocatorCount());
}

TEST_F(MemoryManagerTest, RemapTurnsOnlyTempAllocIntoTempJobAlloc)
{
    EXPECT_EQ(kMemTempJobAlloc, Manager().RemapLabel(kMemTempAlloc));
    EXPECT_EQ(kMemDefault, Manager().RemapLabel(kMemDefault));
    EXPECT_EQ(kMemTempJobAlloc, Manager().RemapLabel(kMemTempJobAlloc));
    // A label outside the built-in range has no table entry to read a remap from, so it is
    // returned unchanged.
    EXPECT_EQ(MemLabelId{321}, Manager().RemapLabel(MemLabelId{321}));
}

TEST_F(MemoryManagerTest, BlocksFreedUnderAnotherLabelReturnToTheirOwner)
{
    struct Case
    {
        MemLabelId allocatedUnder, freedUnder;
    };
    // No case frees under a temporary label, because the allocators of those labels report blocks
    // that are not theirs. Under the other labels FreeLabeled first offers the block to the
    // label's allocator. A BaseObject block freed as Default is turned down there, and
    // DeallocateByAddress then finds ALLOC_GAMEOBJECT as its owner.
    const Case cases[] = {
        {kMemBaseObject, kMemDefault},
        {kMemDefault, kMemTexture},
        {kMemTexture, kMemNewDelete},
        {kMemTempJobAlloc, kMemDefault},
        {kMemNewDelete, kMemBaseObject},
    };
    for (const Case& c : cases)
    {
        void* block = AllocateLabeled(64, c.allocatedUnder, 16, "", 0);
        BaseAllocator* owner = Manager().FindAllocatorContaining(block);
        ASSERT_NE(nullptr, owner);
        int32_t before = owner->GetNumberOfAllocations();
        LogCapture capture;
        FreeLabeled(block, c.freedUnder);
        EXPECT_EQ(0u, capture.Records().size());
        // The count is compared only where nothing else in the test moves it. With the global
        // operators on the NewDelete label, containers and strings used by the test itself can
        // allocate there between the two readings.
        if (c.allocatedUnder != kMemTempJobAlloc && c.allocatedUnder != kMemNewDelete)
        {
            EXPECT_EQ(before - 1, owner->GetNumberOfAllocations()) << GetMemLabelName(c.allocatedUnder);
        }
        // A freed job address may still lie inside a larger block that its allocator keeps, so
        // Contains says nothing about it.
        if (c.allocatedUnder != kMemTempJobAlloc)
        {
            EXPECT_FALSE(owner->Contains(block)) << GetMemLabelName(c.allocatedUnder);
        }
    }
}

// Small blocks of the labels that default allocators serve come from and go back to the
// thread's own lists inline; whatever a list does not take (a full list, a pointer that
// is no live block start) goes on to the allocator, so the figures stay exact and every
// bad free is still reported.
TEST_F(MemoryManagerTest, SmallBlocksOfDefaultAllocatorLabelsKeepExactFiguresAndRefuseBadFrees)
{
    constexpr int kCount = 300; // more than a thread's list keeps of one size
    // Three labels with three different owners: ALLOC_DEFAULT, ALLOC_GAMEOBJECT and ALLOC_GFX.
    for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemTexture})
    {
        BaseAllocator* owner = Manager().GetAllocatorForLabel(label);
        // Baselines, since the shared allocators may already hold blocks. The vector below does
        // not disturb them, because its storage does not come from the label under test.
        const int32_t count = owner->GetNumberOfAllocations();
        const size_t bytes = owner->GetAllocatedMemorySize();
        std::vector<char*> blocks;
        size_t requested = 0;
        for (int i = 0; i < kCount; ++i)
        {
            // The first 150 blocks are all 48 bytes and so draw on one size. The rest vary: i =
            // 150 gives 151 bytes, i = 255 gives 256, the largest small block, and i = 256 starts
            // again at 1.
            const size_t size = i < kCount / 2 ? 48 : 1 + static_cast<size_t>(i) % 256;
            blocks.push_back(static_cast<char*>(AllocateLabeled(size, label, 16, "", 0)));
            ASSERT_NE(nullptr, blocks.back());
            requested += size;
        }
        EXPECT_EQ(count + kCount, owner->GetNumberOfAllocations()) << GetMemLabelName(label);
        // The total must grow by the bytes asked for, not by the rounded size of the blocks that
        // served them.
        EXPECT_EQ(bytes + requested, owner->GetAllocatedMemorySize()) << GetMemLabelName(label);
        {
            LogCapture capture;
            // Three pointers that start no live block: 16 bytes into a 48-byte block, 16 bytes
            // before one, and one that is not even 16-aligned. Each is refused by the thread's
            // list, then by TryDeallocate, and is reported once by the manager.
            FreeLabeled(blocks[0] + 16, label);
            FreeLabeled(blocks[1] - 16, label);
            FreeLabeled(blocks[2] + 8, label);
            EXPECT_EQ(3, capture.Count(kUnownedPointerMessage)) << GetMemLabelName(label);
        }
        // The refused frees must not have released the blocks they point into or next to.
        EXPECT_EQ(count + kCount, owner->GetNumberOfAllocations()) << GetMemLabelName(label);
        for (char* block : blocks)
            FreeLabeled(block, label);
        EXPECT_EQ(count, owner->GetNumberOfAllocations()) << GetMemLabelName(label);
        EXPECT_EQ(bytes, owner->GetAllocatedMemorySize()) << GetMemLabelName(label);
        LogCapture capture;
        // Tries the first block freed and the last one again, so that a block returned long ago
        // and one returned just now are both recognised as no longer live. Nothing is allocated
        // under this label in between, as that could make one of the addresses live again.
        FreeLabeled(blocks[0], label);
        FreeLabeled(blocks[kCount - 1], label);
        EXPECT_EQ(2, capture.Count(kUnownedPointerMessage)) << "freed twice, " << GetMemLabelName(label);
        EXPECT_EQ(count, owner->GetNumberOfAllocations()) << GetMemLabelName(label);
    }
}

TEST_F(MemoryManagerTest, BootstrapBlocksCanBeFreedAndReallocatedAfterSetUp)
{
    BaseAllocator* bootstrap = Manager().GetBootstrapAllocator();
    // Takes a block directly from the bootstrap allocator, as an allocation made before set-up
    // would have got it.
    void* freed = bootstrap->Allocate(32, 16);
    FreeLabeled(freed, kMemDefault);
    EXPECT_FALSE(bootstrap->Contains(freed));

    char* moved = static_cast<char*>(bootstrap->Allocate(32, 16));
    // Fifteen characters and the terminating zero make 16 bytes, so the string comparison after
    // the move also proves that the terminator was copied.
    std::memcpy(moved, "bootstrap bytes", 16);
    // The old block belongs to another allocator than the one serving the label, so growing it
    // means a new block, a copy and a free through the bootstrap allocator.
    moved = static_cast<char*>(ReallocateLabeled(moved, 4000, 16, kMemDefault, 0, "", 0));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(moved));
    EXPECT_STREQ("bootstrap bytes", moved);
    FreeLabeled(moved, kMemDefault);
}

TEST_F(MemoryManagerTest, ReallocateAllocatesFreesAndMovesAcrossAllocators)
{
    LogCapture capture;
    // Reallocating null is a plain allocation under the label.
    char* block = static_cast<char*>(ReallocateLabeled(nullptr, 48, 16, kMemBaseObject, 0, "", 0));
    EXPECT_STREQ("ALLOC_GAMEOBJECT", OwnerName(block));
    std::memcpy(block, "object bytes", 13);

    // Leaves the small-block range of 256 bytes, so the contents have to move to a different kind
    // of block of the same allocator.
    char* grown = static_cast<char*>(ReallocateLabeled(block, 9000, 16, kMemBaseObject, 0, "", 0));
    EXPECT_STREQ("object bytes", grown);
    EXPECT_EQ(9000u, Manager().FindAllocatorContaining(grown)->GetPtrSize(grown));

    // Shrinks while changing allocator: the copy is bounded by the new 100 bytes, not by the old
    // 9000.
    char* moved = static_cast<char*>(ReallocateLabeled(grown, 100, 16, kMemTexture, 0, "", 0));
    EXPECT_STREQ("ALLOC_GFX", OwnerName(moved));
    EXPECT_STREQ("object bytes", moved);

    // Passes through the temporary stack and out again. From here on each call also releases the
    // block of the step before, so only the newest pointer may be used.
    char* temp = static_cast<char*>(ReallocateLabeled(moved, 200, 16, kMemTempAlloc, 0, "", 0));
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(temp));
    EXPECT_STREQ("object bytes", temp);
    char* job = static_cast<char*>(ReallocateLabeled(temp, 300, 16, kMemTempJobAlloc, 0, "", 0));
    EXPECT_STREQ("ALLOC_TEMP_JOB", OwnerName(job));
    EXPECT_STREQ("object bytes", job);

    // A new size of zero frees the block and returns null, which ends the chain with nothing left
    // to free.
    EXPECT_EQ(nullptr, ReallocateLabeled(job, 0, 16, kMemTempJobAlloc, 0, "", 0));
    EXPECT_EQ(0u, capture.Records().size());
}

TEST_F(MemoryManagerTest, SizesNearTheTopOfTheAddressSpaceAreRejected)
{
    struct Case
    {
        int options;
        int expectedMode;
        int expectedBreaks;
    };
    // The option changes how the refusal is reported, not whether it is: the overflow message
    // appears either way, but with the option it has another mode and causes no debug break.
    const Case cases[] = {{0, 0x11, 1}, {kAllocateOptionReturnNullIfOutOfMemory, 0x200, 0}};
    // Sizes this close to the top could wrap once anything is added to them: SIZE_MAX + 16 becomes
    // 15, and a tiny block would be handed out for a huge request.
    const size_t sizes[] = {SIZE_MAX - 65535, SIZE_MAX};
    for (const Case& c : cases)
    {
        for (size_t size : sizes)
        {
            LogCapture capture;
            TestEnvironment::ResetDebugBreakCount();
            EXPECT_EQ(nullptr, AllocateLabeledWithOptions(size, 16, kMemDefault, c.options, "", 0));
            // Has to stop the test on failure, because the next line reads the first record.
            ASSERT_EQ(1, capture.Count(kOverflowMessage));
            EXPECT_EQ(c.expectedMode, capture.Records()[0].mode);
            EXPECT_EQ(c.expectedBreaks, TestEnvironment::DebugBreakCount());
            // The size is refused before an allocator is asked, so the out-of-memory report must
            // not follow.
            EXPECT_EQ(0, capture.Count("Could not allocate memory"));
        }
    }
    LogCapture capture;
    void* block = AllocateLabeled(16, kMemDefault, 16, "", 0);
    // A failed reallocation leaves the old block alive and still owned by the caller, who has to
    // free it.
    EXPECT_EQ(nullptr, ReallocateLabeled(block, SIZE_MAX - 100, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0));
    EXPECT_EQ(1, capture.Count(kOverflowMessage));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(block)) << "the old block is kept";
    FreeLabeled(block, kMemDefault);
}

TEST_F(MemoryManagerTest, OutOfMemoryPrintsTheReportWithEveryAllocator)
{
    LogCapture capture;
    TestEnvironment::ResetDebugBreakCount();
    // File and line are given by hand so that the report text can be compared in full. The
    // alignment of 8 appears there as 16, since it is raised before the request is served.
    EXPECT_EQ(nullptr, AllocateLabeled(kUnservableSize, kMemTexture, 8, "Textures.cpp", 77));
    EXPECT_EQ(1, TestEnvironment::DebugBreakCount());

    // Searched for by text, since the log may hold other records besides the report.
    const CapturedLog* report = nullptr;
    for (const CapturedLog& record : capture.Records())
        if (record.message.find("Could not allocate memory") != std::string::npos)
            report = &record;
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(0x8011, report->mode);
    const std::string& text = report->message;
    // Position 0 means that the report begins with this text. Its byte count is kUnservableSize
    // written out in decimal.
    EXPECT_EQ(0u, text.find("Could not allocate memory: System out of memory!\n"
                            "Trying to allocate: 4611686018427387904B with 16 alignment. MemoryLabel: Texture\n"
                            "Allocation happened at: Line:77 in Textures.cpp\n"
                            "Memory overview\n\n"))
        << text;
    // Takes the names from the manager's list, so an allocator added later is expected in the
    // report without a change here.
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    {
        std::string line = std::string("[ ") + Manager().GetAllocator(i)->GetName() + " ] used: ";
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
    EXPECT_NE(std::string::npos, text.find("B | peak: "));
    EXPECT_NE(std::string::npos, text.find("B | reserved: "));
    EXPECT_NE(std::string::npos, capture.ConsoleText().find("Memory overview")) << "also printed";
}

TEST_F(MemoryManagerTest, OutOfMemoryWithReturnNullIsSilentAndCustomLabelsPrintAsCustom)
{
    {
        LogCapture capture;
        TestEnvironment::ResetDebugBreakCount();
        EXPECT_EQ(nullptr, AllocateLabeledWithOptions(kUnservableSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0));
        EXPECT_EQ(0u, capture.Records().size());
        EXPECT_EQ(0, TestEnvironment::DebugBreakCount());
    }
    LogCapture capture;
    // Label 150 has no allocator, so even 64 bytes fail here. It also has no name of its own,
    // which is why the report calls it Custom.
    EXPECT_EQ(nullptr, AllocateLabeled(64, MemLabelId{150}, 16, "", 0));
    EXPECT_EQ(1, capture.Count("MemoryLabel: Custom\n"));

    // A job allocation beyond what its fallback can serve is reported once.
    capture.Clear();
    EXPECT_EQ(nullptr, AllocateLabeled(kUnservableSize, kMemTempJobAlloc, 16, "", 0));
    EXPECT_EQ(1, capture.Count("Could not allocate memory: System out of memory!"));
    // The report names the label the caller used, although the fallback was the last to fail.
    EXPECT_EQ(1, capture.Count("MemoryLabel: TempJobAlloc\n"));
}

TEST_F(MemoryManagerTest, PointersNoAllocatorOwnsAreReportedNotFreed)
{
    char local[64];
    struct Case
    {
        MemLabelId label;
        const char* message;
    };
    // The message depends on the route. Labels above the temporary ones try their allocator and
    // then search for the owner by address, and 200 goes to the manager's Deallocate at once. The
    // job label hands the pointer to its own allocator, which reports it in its own words.
    const Case cases[] = {
        {kMemDefault, kUnownedPointerMessage},
        {kMemNewDelete, kUnownedPointerMessage},
        {kMemTempOverflow, kUnownedPointerMessage},
        {kMemTempJobAlloc, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"},
        {MemLabelId{200}, kUnownedPointerMessage},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        // An address on the thread's call stack, 16 bytes into a local array, lies in no
        // allocator's memory.
        FreeLabeled(local + 16, c.label);
        EXPECT_EQ(1, capture.Count(c.message)) << c.label.identifier;
    }
    LogCapture capture;
    // Without an owner there is no old size to copy by, so the call reports the pointer and
    // returns null instead of a new block.
    EXPECT_EQ(nullptr, ReallocateLabeled(local + 16, 100, 16, kMemDefault, 0, "", 0));
    EXPECT_EQ(1, capture.Count(kUnownedPointerMessage));
}

TEST_F(MemoryManagerTest, ZeroedAllocationIsCleared)
{
    // Count and element size are multiplied: 10 times 30 gives the 300 bytes checked below.
    unsigned char* block = static_cast<unsigned char*>(AllocateLabeledZeroed(10, 30, 16, kMemDefault, 0, "", 0));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(0, block[i]);
    FreeLabeled(block, kMemDefault);
}

// The inline paths of the entry points serve the built-in labels without the manager, but
// not while allocations are counted: each one is counted under its label.
TEST_F(MemoryManagerTest, AllocationsAreCountedOnEveryPathWhileCountersAreInstalled)
{
    // One label for each kind of inline path: the thread's stack, a job allocator called directly,
    // a small-block heap, and an allocator without such a heap.
    const MemLabelId labels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemDefault, kMemNewDelete};
    {
        AllocationCountScope counts;
        for (MemLabelId label : labels)
            FreeLabeled(AllocateLabeled(64, label, 16, "", 0), label);
        // Exactly one, so an allocation may be neither missed by an inline path nor counted again
        // on its way through the manager.
        for (MemLabelId label : labels)
            EXPECT_EQ(1u, counts.Count(label)) << label.identifier;
    }
    // The end of the first scope opens the inline paths again, and a second scope has to close
    // them once more.
    AllocationCountScope later;
    void* block = AllocateLabeled(64, kMemTempAlloc, 16, "", 0);
    EXPECT_EQ(1u, later.Count(kMemTempAlloc)) << "counting again after a scope ended";
    FreeLabeled(block, kMemTempAlloc);
}

// The memory manager refuses to list a type that replaces the empty frame maintenance
// unless it maintains that type itself; a type the check misread would go unmaintained,
// its frames never aged or its stack's block never restored.
static_assert(kAllocatorHasFrameMaintenance<ThreadsafeLinearAllocator>);
static_assert(kAllocatorHasFrameMaintenance<StackAllocator>);
static_assert(kAllocatorHasFrameMaintenance<TLSAllocator>);
// The negative cases matter as well: if this were true for one of these types, the static
// assertion in AddAllocator would reject it at compile time.
static_assert(!kAllocatorHasFrameMaintenance<DebugAllocator>);
static_assert(!kAllocatorHasFrameMaintenance<IphoneNewLabelAllocator>);
static_assert(!kAllocatorHasFrameMaintenance<NuvroDefaultAllocator<LowLevelAllocator>>);

TEST_F(MemoryManagerTest, FrameMaintenanceAdvancesTheJobAllocators)
{
    // The casts hold only for a manager outside debug mode, where these two labels are served by
    // linear allocators.
    auto* job = static_cast<ThreadsafeLinearAllocator*>(Manager().GetAllocatorForLabel(kMemTempJobAlloc));
    auto* background = static_cast<ThreadsafeLinearAllocator*>(Manager().GetAllocatorForLabel(kMemTempBackgroundJobAlloc));
    uint32_t jobFrame = job->GetFrameIndex();
    uint32_t backgroundFrame = background->GetFrameIndex();
    Manager().FrameMaintenance(false);
    EXPECT_EQ(jobFrame + 1, job->GetFrameIndex());
    EXPECT_EQ(backgroundFrame + 1, background->GetFrameIndex());
    Manager().ThreadFrameMaintenance();
    EXPECT_EQ(jobFrame + 1, job->GetFrameIndex()) << "only the calling thread's stack";
}

struct ThrowingConstruction
{
    // Throws after the storage has been obtained, which is the one moment when NuvroNew has to
    // clean up.
    ThrowingConstruction() { throw std::runtime_error("no"); }
    char bytes[64];
};

TEST_F(MemoryManagerTest, ATypedConstructionThatThrowsGivesItsBlockBack)
{
    BaseAllocator* owner = Manager().GetAllocatorForLabel(kMemTerrain);
    ASSERT_NE(owner, nullptr);
    const int32_t before = owner->GetNumberOfAllocations();
    // NuvroNew allocates, catches the exception, frees the block under the same label and
    // rethrows. The expected type shows that the exception passes through unchanged, and the count
    // after it that the block went back.
    EXPECT_THROW(NuvroNew<ThrowingConstruction>(kMemTerrain), std::runtime_error);
    EXPECT_EQ(owner->GetNumberOfAllocations(), before);
}

#if NUVRO_TESTS_GLOBAL_NEW_DELETE
TEST_F(MemoryManagerTest, GlobalOperatorsGoThroughTheNewDeleteLabel)
{
    void* first = ::operator new(0);
    void* second = ::operator new(0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsAligned(first, 16));
    EXPECT_STREQ("IOS new_delete", OwnerName(first));
    EXPECT_EQ(Manager().GetAllocatorForLabel(kMemNewDelete), Manager().FindAllocatorContaining(first));
    // An empty request through operator new has a size of 4 here, unlike the 1 byte of an empty
    // labelled request under Default.
    EXPECT_EQ(4u, Manager().FindAllocatorContaining(first)->GetPtrSize(first));
    ::operator delete(first);
    ::operator delete(second);

    char* array = new char[3];
    EXPECT_TRUE(IsAligned(array, 16));
    EXPECT_STREQ("IOS new_delete", OwnerName(array));
    delete[] array;

    // Memory from the aligned form has to go back through the aligned operator delete.
    void* aligned = ::operator new(100, std::align_val_t(256));
    EXPECT_TRUE(IsAligned(aligned, 256));
    ::operator delete(aligned, std::align_val_t(256));
}

TEST_F(MemoryManagerTest, NothrowNewReturnsNullWithoutTheFatalReport)
{
    LogCapture capture;
    TestEnvironment::ResetDebugBreakCount();
    EXPECT_EQ(nullptr, ::operator new(kUnservableSize, std::nothrow));
    EXPECT_EQ(nullptr, ::operator new[](kUnservableSize, std::nothrow));
    // Checked before the throwing form below, which writes its report to the same capture.
    EXPECT_EQ(0u, capture.Records().size());
    EXPECT_EQ(0, TestEnvironment::DebugBreakCount());

    // The throwing form reports, then throws rather than hand out null.
    EXPECT_THROW(static_cast<void>(::operator new(kUnservableSize)), std::bad_alloc);
    EXPECT_EQ(1, capture.Count("Could not allocate memory: System out of memory!"));
    EXPECT_EQ(1, TestEnvironment::DebugBreakCount());
}
#endif

// The lifecycle tests need a manager that has not been set up yet, so each runs in a
// freshly started copy of this program; the child prints PASSED when every check held.
int g_ChildFailures = 0;

// Used in the child in place of the test macros, whose failures there would not reach the parent.
// It carries on after a failed check, so one run prints each one that failed.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        ++g_ChildFailures;
    }
}

// Ends the child with _exit, which skips static destructors and exit handlers, so nothing runs on
// a manager that the test has already shut down. Since _exit does not flush streams either, stderr
// is flushed first. The parent wants both exit code 0 and the word PASSED, so a crash halfway
// counts as a failure.
[[noreturn]] void FinishChild()
{
    std::fprintf(stderr, g_ChildFailures == 0 ? "PASSED\n" : "FAILED\n");
    std::fflush(stderr);
    _exit(g_ChildFailures == 0 ? 0 : 1);
}

// Switches the death test style for its own tests and puts the former one back, so that other
// tests in the program keep theirs.
class FreshProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Style = GTEST_FLAG_GET(death_test_style);
        // The "fast" style only forks, and the child would inherit the manager as earlier tests
        // left it. "threadsafe" starts the program anew and runs this test up to the statement in
        // question.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, m_Style); }

private:
    std::string m_Style;
};

// The body is a single macro argument, so a comma in it has to stand inside parentheses, as in the
// label lists of the for loops. Braces alone do not protect it.
#define EXPECT_IN_FRESH_PROCESS(statements) \
    EXPECT_EXIT({ statements; FinishChild(); }, ::testing::ExitedWithCode(0), "PASSED")

TEST_F(FreshProcessTest, SetUpAndShutdownMoveBetweenTheBootstrapAllocatorAndTheLabelledOnes)
{
    // Everything here runs on the child's main thread, because ThreadCleanup shuts the manager
    // down only there. One block is kept across set-up and another across shutdown, to be freed
    // when the allocators have changed. After shutdown IsInitialized stays true while IsActive is
    // false, and the last InitializeMainThread call must leave it so.
    EXPECT_IN_FRESH_PROCESS({
        MemoryManager& manager = GetMemoryManager();
        Check(!manager.IsActive() && !manager.IsInitialized(), "starts inactive");
        void* early = AllocateLabeled(64, kMemTexture, 16, "", 0);
        void* earlyTemp = AllocateLabeled(64, kMemTempAlloc, 16, "", 0);
        Check(manager.FindAllocatorContaining(early) == manager.GetBootstrapAllocator(), "bootstrap serves everything before set-up");
        FreeLabeled(earlyTemp, kMemTempAlloc);

        manager.InitializeMainThread();
        Check(manager.IsActive() && manager.IsInitialized() && !manager.IsDebugMode(), "active after set-up");
        Check(manager.GetAllocatorCount() == 7, "seven allocators");
        Check(manager.GetTemporaryAllocator()->GetCurrentStack() != nullptr, "main thread stack");
        Check(manager.GetTemporaryAllocator()->GetCurrentStack()->GetBlockSize() == 1048576, "main stack size");
        manager.InitializeMainThread();
        Check(manager.GetAllocatorCount() == 7, "second call changes nothing");
        FreeLabeled(early, kMemTexture);
        Check(!manager.GetBootstrapAllocator()->Contains(early), "early block freed after set-up");

        void* late = AllocateLabeled(64, kMemDefault, 16, "", 0);
        manager.FrameMaintenance(true);
        manager.ThreadCleanup();
        Check(!manager.IsActive() && manager.IsInitialized(), "inactive after shutdown");
        Check(manager.GetAllocatorCount() == 0, "list empty");
        Check(manager.GetTemporaryAllocator() == nullptr, "no temporary allocator");
        for (int id = 0; id < kMemLabelCount; ++id)
            Check(manager.GetAllocatorForLabel(MemLabelId{id}) == manager.GetBootstrapAllocator(), "every label on bootstrap");

        LogCapture capture;
        FreeLabeled(late, kMemDefault);
        Check(capture.Records().empty(), "blocks of destroyed allocators are left alone quietly");
#if NUVRO_TESTS_GLOBAL_NEW_DELETE
        int* number = new int(5);
        Check(manager.FindAllocatorContaining(number) == manager.GetBootstrapAllocator(), "operator new on bootstrap after shutdown");
        delete number;
#endif
        void* temp = AllocateLabeled(32, kMemTempAlloc, 16, "", 0);
        Check(manager.FindAllocatorContaining(temp) == manager.GetBootstrapAllocator(), "TempAlloc on bootstrap after shutdown");
        FreeLabeled(temp, kMemTempAlloc);
        manager.InitializeMainThread();
        Check(!manager.IsActive(), "no second set-up");
    });
}

TEST_F(FreshProcessTest, JobAllocatorBlockSizeFollowsPhysicalMemory)
{
    struct Case
    {
        int megabytes;
        size_t blockSize;
    };
    // Static so that the lambda below can read it without a capture. Only a lambda without
    // captures converts to the plain function pointer that SetPhysicalMemoryQuery takes.
    static int s_Megabytes;
    // The step lies at 2048 MB: 2047 still gives blocks of 262144 bytes, and 2048 gives 1048576.
    const Case cases[] = {{1024, 262144}, {2047, 262144}, {2048, 1048576}, {8192, 1048576}};
    for (const Case& c : cases)
    {
        // Set outside the child's statements, yet valid there too: the child runs the test from
        // its beginning and passes through this line before it reaches its own case.
        s_Megabytes = c.megabytes;
        EXPECT_IN_FRESH_PROCESS({
            MemoryManager& manager = GetMemoryManager();
            manager.SetPhysicalMemoryQuery([] { return s_Megabytes; });
            manager.InitializeMainThread();
            for (MemLabelId label : {kMemTempJobAlloc, kMemTempBackgroundJobAlloc})
            {
                auto* allocator = static_cast<ThreadsafeLinearAllocator*>(manager.GetAllocatorForLabel(label));
                Check(allocator->GetBlockSize(0) == c.blockSize, "block size");
                // 8 x block size still fits a block; beyond it goes to the fallback.
                void* largest = AllocateLabeled(8 * c.blockSize - 16 - 15, label, 16, "", 0);
                // With blocks of 262144 bytes the request above is 2097152 - 16 - 15 = 2097121
                // bytes and must not touch the fallback, whereas the full 2097152 below must.
                Check(allocator->GetLiveFallbackCount() == 0, "largest block request");
                void* larger = AllocateLabeled(8 * c.blockSize, label, 16, "", 0);
                // Exactly 1 for both labels, since each has an allocator with its own count.
                Check(allocator->GetLiveFallbackCount() == 1, "fallback request");
                FreeLabeled(largest, label);
                FreeLabeled(larger, label);
            }
        }) << c.megabytes;
    }
}

TEST_F(FreshProcessTest, DebugAllocatorServesEveryLabelAndNoThreadGetsAStack)
{
    struct Case
    {
        const char* value;
        int mode;
    };
    static const char* s_Value;
    // Only the first character of the value counts: "0" and "1" select modes 0 and 1, while a
    // missing value and any other text such as "x" select mode 2.
    const Case cases[] = {{"1", 1}, {"0", 0}, {nullptr, 2}, {"x", 2}};
    for (const Case& c : cases)
    {
        s_Value = c.value;
        EXPECT_IN_FRESH_PROCESS({
            MemoryManager& manager = GetMemoryManager();
            manager.SetDebugAllocatorOption(true, s_Value);
            manager.InitializeMainThread();
            Check(manager.IsDebugMode(), "debug mode");
            Check(manager.GetAllocatorCount() == 2, "debug and temporary allocators");
            Check(std::strcmp(manager.GetAllocator(0)->GetName(), "ALLOC_DEBUG") == 0, "debug allocator first");
            Check(static_cast<DebugAllocator*>(manager.GetAllocator(0))->GetProtectionMode() == c.mode, "protection mode");
            Check(manager.GetTemporaryAllocator()->GetCurrentStack() == nullptr, "no main thread stack");
            for (MemLabelId label : {kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemDefault, kMemNewDelete, kMemBaseObject, kMemTexture, kMemBootstrap})
            {
                // Even TempAlloc and the bootstrap label must end up in the debug allocator, so no
                // block escapes its guard pages.
                char* block = static_cast<char*>(AllocateLabeled(100, label, 16, "", 0));
                Check(std::strcmp(OwnerName(block), "ALLOC_DEBUG") == 0, GetMemLabelName(label));
                block = static_cast<char*>(ReallocateLabeled(block, 200, 16, label, 0, "", 0));
                Check(std::strcmp(OwnerName(block), "ALLOC_DEBUG") == 0, "reallocated");
                FreeLabeled(block, label);
                // Only the address is looked up after the free; the memory itself is not read.
                Check(manager.FindAllocatorContaining(block) == nullptr, "freed");
            }
            bool workerHadStack = true;
            std::thread worker([&] {
                // Asks for the usual worker stack size, as an engine thread would, and must still
                // get no stack in debug mode.
                manager.ThreadInitialize(MemoryManager::kWorkerTemporaryStackSize);
                // Read by the main thread only after join, so no lock is needed. The flag starts
                // as true, so a worker that never got here would fail the check.
                workerHadStack = manager.GetTemporaryAllocator()->GetCurrentStack() != nullptr;
                manager.ThreadCleanup();
            });
            worker.join();
            Check(!workerHadStack, "no worker stack");
        }) << (c.value != nullptr ? c.value : "(no value)");
    }
}
}
