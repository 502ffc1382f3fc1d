/*
 * Exercises the intermediate renderer pools through their public functions: creation and
 * shut-down, allocation and reuse, rejected requests and resizing. The pools are global and may
 * already exist from start-up, so every test begins by destroying them and then creates only what
 * it uses. Sizes survive destruction and are put back to the default afterwards, which keeps the
 * tests independent of their order.
 */
#include <cstdint>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/IntermediateRendererPools.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/FixedSizePool.h"

namespace
{
class IntermediateRendererPoolsTest : public ::testing::Test
{
protected:
    void SetUp() override { DestroyIntermediateRendererPools(); }
    void TearDown() override
    {
        // Destroying comes first, because a size cannot be changed while a test's elements are
        // still in use.
        DestroyIntermediateRendererPools();
        for (int kind = 0; kind < kIntermediateRendererKindCount; ++kind)
            SetIntermediateRendererSize(kind, kDefaultIntermediateRendererSize);
    }
};
}

TEST_F(IntermediateRendererPoolsTest, ThreeNamedPoolsAreRegisteredAndFreedAgain)
{
    EXPECT_STREQ(GetIntermediateRendererPoolName(kInstancedMeshIntermediateRenderer), "InstancedMeshIntermediateRenderer");
    EXPECT_STREQ(GetIntermediateRendererPoolName(kIndirectMeshIntermediateRenderer), "IndirectMeshIntermediateRenderer");
    EXPECT_STREQ(GetIntermediateRendererPoolName(kMeshIntermediateRenderer), "MeshIntermediateRenderer");
    EXPECT_EQ(GetIntermediateRendererPoolName(3), nullptr);

    // Other pools may be registered as well, so the test compares with this starting count instead
    // of a fixed number.
    const size_t before = FixedSizePool::GetRegisteredCount();
    CreateIntermediateRendererPools();
    CreateIntermediateRendererPools();
    EXPECT_EQ(FixedSizePool::GetRegisteredCount(), before + 3) << "a second start-up call adds nothing";
    ASSERT_NE(GetIntermediateRendererPool(kInstancedMeshIntermediateRenderer), nullptr);
    ASSERT_NE(GetIntermediateRendererPool(kIndirectMeshIntermediateRenderer), nullptr);
    EXPECT_NE(GetIntermediateRendererPool(kInstancedMeshIntermediateRenderer), GetIntermediateRendererPool(kIndirectMeshIntermediateRenderer));
    EXPECT_EQ(GetIntermediateRendererPool(kInstancedMeshIntermediateRenderer)->GetBlockSize(), kIntermediateRendererPoolBlockSize);

    // Shut-down frees the pools with the elements still in them.
    ASSERT_NE(AllocateIntermediateRenderer(kIndirectMeshIntermediateRenderer, 64), nullptr);
    // One element is still out at this point; its memory goes with the pool and the live count
    // returns to 0.
    DestroyIntermediateRendererPools();
    EXPECT_EQ(FixedSizePool::GetRegisteredCount(), before);
    EXPECT_EQ(GetIntermediateRendererPool(kIndirectMeshIntermediateRenderer), nullptr);
    EXPECT_EQ(GetLiveIntermediateRendererCount(kIndirectMeshIntermediateRenderer), 0);
}

TEST_F(IntermediateRendererPoolsTest, ElementsAreAlignedDistinctAndReused)
{
    // 200 rounds up to 208, so elements stay 16-byte aligned one after another.
    ASSERT_TRUE(SetIntermediateRendererSize(kInstancedMeshIntermediateRenderer, 200));
    EXPECT_EQ(GetIntermediateRendererElementSize(kInstancedMeshIntermediateRenderer), 208u);

    std::set<void*> seen;
    // 400 x 208 = 83200 bytes, more than one block of 65536, so the pool has to grow while the
    // elements handed out before stay in place.
    void* elements[400];
    for (void*& element : elements)
    {
        element = AllocateIntermediateRenderer(kInstancedMeshIntermediateRenderer, 200);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % kIntermediateRendererAlignment, 0u);
        // Writes every requested byte, so the loop also shows that using an element in full does
        // not disturb later allocations.
        std::memset(element, 0xAB, 200);
        EXPECT_TRUE(seen.insert(element).second) << "handed out twice";
    }
    EXPECT_EQ(GetLiveIntermediateRendererCount(kInstancedMeshIntermediateRenderer), 400);
    EXPECT_GT(GetIntermediateRendererPool(kInstancedMeshIntermediateRenderer)->GetBlockCount(), 1u) << "400 x 208 bytes need a second block";
    EXPECT_EQ(GetIntermediateRendererPool(kIndirectMeshIntermediateRenderer), nullptr) << "only the used kind was created";

    FreeIntermediateRenderer(kInstancedMeshIntermediateRenderer, elements[17]);
    // Freeing null leaves the count alone, so only one of the 400 elements is gone below.
    FreeIntermediateRenderer(kInstancedMeshIntermediateRenderer, nullptr);
    EXPECT_EQ(GetLiveIntermediateRendererCount(kInstancedMeshIntermediateRenderer), 399);
    // The freed element is the next one handed out. Asking for 208 bytes also shows that the
    // rounded size, not the stated 200, is the limit.
    EXPECT_EQ(AllocateIntermediateRenderer(kInstancedMeshIntermediateRenderer, 208), elements[17]);
}

TEST_F(IntermediateRendererPoolsTest, BadRequestsGetAnErrorAndNothing)
{
    LogCapture capture;
    // One byte more than the default element. The pool is created by this call, but the failed
    // request leaves the live count at 0.
    EXPECT_EQ(AllocateIntermediateRenderer(kIndirectMeshIntermediateRenderer, kDefaultIntermediateRendererSize + 1), nullptr);
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 513, blocksize: 512"));
    EXPECT_EQ(GetLiveIntermediateRendererCount(kIndirectMeshIntermediateRenderer), 0);

    struct Case
    {
        int kind;
        size_t size;
    };
    // One below and one past the valid kinds, a size of 0, and a size one byte larger than a
    // block.
    for (const Case& bad : {Case{-1, 64}, Case{kIntermediateRendererKindCount, 64}, Case{0, 0}, Case{1, kIntermediateRendererPoolBlockSize + 1}})
    {
        capture.Clear();
        EXPECT_FALSE(SetIntermediateRendererSize(bad.kind, bad.size)) << bad.kind << " " << bad.size;
        EXPECT_TRUE(capture.Contains("SetIntermediateRendererSize: invalid renderer kind"));
    }
    capture.Clear();
    EXPECT_EQ(AllocateIntermediateRenderer(5, 16), nullptr);
    EXPECT_TRUE(capture.Contains("AllocateIntermediateRenderer: invalid renderer kind 5"));
    int local = 0;
    // Kind 0 has no pool here, since this test has only created the one for kind 1. The call
    // therefore stops at the error and the address of the local never reaches a pool.
    FreeIntermediateRenderer(kInstancedMeshIntermediateRenderer, &local);
    EXPECT_TRUE(capture.Contains("FreeIntermediateRenderer: no pool for renderer kind 0")) << "freeing into a pool that does not exist";
}

TEST_F(IntermediateRendererPoolsTest, ResizingKeepsElementsInUse)
{
    // A request for 96 bytes still occupies a whole default element of 512.
    void* element = AllocateIntermediateRenderer(kIndirectMeshIntermediateRenderer, 96);
    ASSERT_NE(element, nullptr);
    {
        LogCapture capture;
        // 1024 differs from the current 512 and one element is out, so the resize is refused and
        // the old size stays.
        EXPECT_FALSE(SetIntermediateRendererSize(kIndirectMeshIntermediateRenderer, 1024));
        EXPECT_TRUE(capture.Contains("SetIntermediateRendererSize: the IndirectMeshIntermediateRenderer pool has 1 elements in use"));
    }
    EXPECT_EQ(GetIntermediateRendererElementSize(kIndirectMeshIntermediateRenderer), kDefaultIntermediateRendererSize);
    EXPECT_TRUE(SetIntermediateRendererSize(kIndirectMeshIntermediateRenderer, 512)) << "the same size changes nothing";

    FreeIntermediateRenderer(kIndirectMeshIntermediateRenderer, element);
    // With the element returned the count is 0, and the same request now replaces the pool.
    ASSERT_TRUE(SetIntermediateRendererSize(kIndirectMeshIntermediateRenderer, 1024));
    EXPECT_EQ(GetIntermediateRendererPool(kIndirectMeshIntermediateRenderer)->GetElementSize(), 1024u) << "an empty pool is rebuilt";
    EXPECT_NE(AllocateIntermediateRenderer(kIndirectMeshIntermediateRenderer, 1024), nullptr);
}
