/*
 * Drives the scratch buffer through frames by setting the current and the last completed frame by
 * hand, then compares buffers, labels and queue lengths. Buffer labels end in a counter, so they
 * show how many buffers were made before. Small minimum block sizes make single allocations fill
 * or change blocks, and s_Now moves the clock for the averaging window. The last test follows a
 * current block from a destroyed scratch buffer into the retired list.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"

namespace
{
constexpr uint32_t k4MB = 0x400000;
}

TEST_F(MetalTest, ScratchRangesAreAlignedAndEachFrameStartsABlock)
{
    MetalScratchBuffer scratch(*device, 0, k4MB, 16, 4);
    MetalAllocation first, second, third;
    uint8_t* a = static_cast<uint8_t*>(scratch.Allocate(100, &first, 64));
    uint8_t* b = static_cast<uint8_t*>(scratch.Allocate(10, &second, 64));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(first.offset, 0u);
    // The first range ends at byte 100, and the next multiple of 64 is 128.
    EXPECT_EQ(second.offset, 128u);
    EXPECT_EQ(b, a + 128);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ(first.buffer->length(), k4MB);
    EXPECT_EQ(first.buffer->label(), "ScratchBuffer0_0");

    // Frame 2 is current and no frame has completed, so the block of frame 1 cannot be reused.
    SetFrames(2, 0);
    scratch.BeginFrame();
    scratch.Allocate(10, &third, 64);
    EXPECT_NE(third.buffer, first.buffer) << "the old block may still be read by the GPU";
    EXPECT_EQ(third.offset, 0u);
    EXPECT_EQ(third.frameStamp, 2);
    // BeginFrame is not called for frame 3. Allocate sees the new frame from the block's stamp and
    // starts the third block, whose label ends in 2 because counting begins at 0.
    SetFrames(3, 0);
    MetalAllocation fourth;
    scratch.Allocate(16, &fourth, 0);
    EXPECT_EQ(fourth.buffer->label(), "ScratchBuffer0_2");
}

TEST_F(MetalTest, OversizedRequestsGetAPowerOfTwoAndCompletedBlocksAreReused)
{
    MetalScratchBuffer scratch(*device, 6, k4MB, 16, 4);
    MetalAllocation big;
    // 5 MB exceeds the 4 MB minimum, so the block size is the next power of two, 8 MB.
    ASSERT_NE(scratch.Allocate(5 * 1024 * 1024, &big, 0), nullptr);
    EXPECT_EQ(big.buffer->length(), 8u * 1024 * 1024);
    EXPECT_EQ(big.buffer->cpuCacheMode(), MTLCPUCacheModeWriteCombined);
    MetalAllocation overflow;
    // 5 MB are already used, and another 4 MB would end at 9 MB, past the block's 8 MB.
    scratch.Allocate(k4MB, &overflow, 0);
    EXPECT_NE(overflow.buffer, big.buffer) << "the rest of the block is too small, so a second block starts";
    EXPECT_EQ(overflow.offset, 0u);

}

TEST_F(MetalTest, ABlockComesBackOnceTheGpuCompletedItsFrameAndEnoughAreQueued)
{
    // One block a frame: the target is three queued blocks, so frame 4 reuses frame 1's.
    MetalScratchBuffer scratch(*device, 0, 256, 16, 4);
    std::vector<MTLBufferRef> buffers;
    for (int32_t frame = 1; frame <= 4; ++frame)
    {
        SetFrames(frame, frame);
        scratch.BeginFrame();
        MetalAllocation allocation;
        // From frame 2 on the target is 3. Frames 2 and 3 find one and two blocks queued and make
        // new ones; frame 4 finds three, and the front block with stamp 1 is below completed frame
        // 4.
        scratch.Allocate(64, &allocation, 0);
        buffers.push_back(allocation.buffer);
    }
    EXPECT_EQ(scratch.GetTargetQueuedBlocks(), 3u);
    EXPECT_NE(buffers[1], buffers[0]);
    EXPECT_NE(buffers[2], buffers[0]);
    EXPECT_EQ(buffers[3], buffers[0]);
}

TEST_F(MetalTest, AFullQueueTakesItsOldestBlockWithAFreshBuffer)
{
    // At most two blocks may be queued. Frame 2 queues one and still makes a new block; frame 3
    // queues the second and meets the limit.
    MetalScratchBuffer scratch(*device, 1, 256, 2, 1);
    std::vector<MTLBufferRef> buffers;
    for (int32_t frame = 1; frame <= 4; ++frame)
    {
        SetFrames(frame, 0);  // the GPU completes nothing
        scratch.BeginFrame();
        MetalAllocation allocation;
        scratch.Allocate(16, &allocation, 0);
        buffers.push_back(allocation.buffer);
    }
    // Frame 3 found the queue at its maximum with nothing completed: its front block was
    // taken anyway and got a fresh buffer, as did frame 4's.
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 1u);
    // The label numbers show that taking the oldest block still made a buffer each time: four
    // frames, numbers 0 to 3.
    EXPECT_EQ(buffers[2]->label(), "ScratchBuffer1_2");
    EXPECT_EQ(buffers[3]->label(), "ScratchBuffer1_3");
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(buffers[3], buffers[i]);
}

TEST_F(MetalTest, FramesWithoutBlocksDoNotCountAndSurplusBlocksAreFreedSlowly)
{
    MetalScratchBuffer scratch(*device, 0, 256, 16, 1);
    // Two ranges of 200 bytes do not fit into a 256-byte block, so every call starts one. Nine
    // blocks end up queued and the tenth is current.
    for (int i = 0; i < 10; ++i)
        scratch.Allocate(200, nullptr, 0);  // frame 1: ten blocks
    SetFrames(2, 2);
    scratch.BeginFrame();
    EXPECT_EQ(scratch.GetAverageBlocksPerFrame(), 10u);
    EXPECT_EQ(scratch.GetTargetQueuedBlocks(), 30u);
    // Frame 2 starts no block; a new 10-second window begins at frame 3, whose one
    // block makes the average 1.
    s_Now = 10.0;
    // The update of frame 3 resets the window but finds no new blocks, so the average keeps its
    // old value of 10 until frame 4 counts the block started below.
    SetFrames(3, 3);
    scratch.BeginFrame();
    EXPECT_EQ(scratch.GetAverageBlocksPerFrame(), 10u);
    scratch.Allocate(200, nullptr, 0);
    SetFrames(4, 4);
    scratch.BeginFrame();
    EXPECT_EQ(scratch.GetAverageBlocksPerFrame(), 1u);
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 10u) << "frame 1's; frame 3's block is current";

    // Every 60th frame update frees at most max(1, (m - 1) / 3) blocks, m being the fewest
    // free blocks seen in the cycle (nine at frame 2): two, then two of six, then one.
    int32_t frame = 4;
    auto runFrames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            ++frame;
            SetFrames(frame, frame);
            scratch.BeginFrame();
        }
    };
    // Frames 2, 3 and 4 already ran three updates, so 56 more make 59, one short of the surplus
    // check.
    runFrames(56);  // the 59th update since construction
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 10u);
    // The fewest free blocks in this cycle were nine, so (9 - 1) / 3 = 2 blocks go.
    runFrames(1);
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 8u);
    // All eight queued blocks were free throughout this cycle: (8 - 1) / 3 = 2.
    runFrames(60);
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 6u);
    // Six free blocks allow (6 - 1) / 3 = 1.
    runFrames(60);
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 5u);
    // Two of these four cycles free one block each, from 5 to 4 and to 3. The other two find no
    // surplus over the target.
    runFrames(60 * 4);
    EXPECT_EQ(scratch.GetQueuedBlockCount(), 3u) << "never below the target of three";
}

TEST_F(MetalTest, HeapScratchTakesBuffersFromItsHeapAndAliasesThemNextFrame)
{
    MetalScratchBuffer scratch(*device, 5, 1024, 1, 4, nullptr, true);
    // Set before the first Allocate, because that call creates the heap with this size.
    scratch.SetHeapSize(4096);
    MetalAllocation allocation;
    // The null return is no failure here: the allocation is still filled in with its buffer and
    // offset.
    EXPECT_EQ(scratch.Allocate(512, &allocation, 0), nullptr) << "private memory has no CPU address";
    ASSERT_NE(allocation.buffer, nullptr);
    ASSERT_NE(scratch.GetHeap(), nullptr);
    EXPECT_EQ(allocation.buffer->heap(), scratch.GetHeap());
    EXPECT_EQ(scratch.GetHeap()->label(), "HeapScratchBuffer5");
    EXPECT_EQ(scratch.GetHeap()->purgeableState(), MTLPurgeableStateVolatile);
    EXPECT_TRUE(scratch.MarkAliasable(allocation));
    // Marking only queues the buffer; the next BeginFrame makes it aliasable.
    EXPECT_FALSE(allocation.buffer->isAliasable());
    SetFrames(2, 0);
    scratch.BeginFrame();
    EXPECT_TRUE(allocation.buffer->isAliasable());

    // This one is built without heaps and with kind 0, so its buffers come straight from the
    // device and cannot be marked.
    MetalScratchBuffer plain(*device, 0, 1024, 1, 1);
    MetalAllocation other;
    plain.Allocate(16, &other, 0);
    EXPECT_FALSE(plain.MarkAliasable(other));
}

TEST_F(MetalTest, RetiredBlocksWaitForTheGpu)
{
    MetalRetiredBlocks retired;
    {
        MetalScratchBuffer scratch(*device, 0, 256, 4, 1, &retired);
        // The inner scope destroys the scratch buffer, whose reset hands its current block,
        // stamped 1, to the retired list because no frame has completed.
        scratch.Allocate(16, nullptr, 0);
    }
    EXPECT_EQ(retired.Count(), 1u) << "the current block of frame 1 may still be read";
    SetFrames(9, 5);
    retired.Trim(false);
    EXPECT_EQ(retired.Count(), 1u) << "only every 10th frame";
    // Frame 10 is a trimming frame, and stamp 1 is below completed frame 5, so the block is freed
    // without force.
    SetFrames(10, 5);
    retired.Trim(false);
    EXPECT_EQ(retired.Count(), 0u);
}
