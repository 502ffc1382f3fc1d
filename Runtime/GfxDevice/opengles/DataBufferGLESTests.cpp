#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Buffers acquired without the clear flag have no GL storage, so the pool's bookkeeping
// runs without a context.
class DataBufferPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GetGraphicsCapsGLES().minBufferSize = 256;
    }
    void TearDown() override { ResetGraphicsCapsGLES(); }

    DataBufferPoolGLES pool;
};
}

TEST_F(DataBufferPoolTest, ReuseToleratesHalfAgainTheSizeExceptForExactUsages)
{
    struct Case { int usage; uint64_t released, requested; bool reused; };
    const Case cases[] = {
        {8, 1400, 1000, true},
        {8, 1501, 1000, false},
        {8, 900, 1000, false},
        {1, 1400, 1000, false},
        {1, 1000, 1000, true},
        {9, 1000, 1000, true},
        {0, 300, 10, false},   // the limit is max(15, 256): 300 is too big
        {0, 256, 10, true},    // small requests are raised to the minimum size
    };
    for (const Case& c : cases)
    {
        DataBufferPoolGLES local;
        DataBufferGLES* first = local.Acquire(c.released, c.usage, false);
        local.ReleaseBuffer(first);
        EXPECT_EQ(local.GetFreeCount(c.usage), 1u);
        DataBufferGLES* second = local.Acquire(c.requested, c.usage, false);
        EXPECT_EQ(second == first, c.reused) << "usage " << c.usage << " released " << c.released << " requested " << c.requested;
        local.ReleaseBuffer(second);
    }
}

TEST_F(DataBufferPoolTest, BuffersInFlightWaitInThePendingList)
{
    DataBufferGLES* buffer = pool.Acquire(1000, 8, false);
    buffer->MarkUsed();
    EXPECT_TRUE(buffer->IsInFlight());
    pool.ReleaseBuffer(buffer);
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    DataBufferGLES* renamed = pool.Acquire(1000, 8, false);
    EXPECT_NE(renamed, buffer);  // renamed, not waited for
    pool.ReleaseBuffer(renamed);

    // Without fences the completed frame trails the current one by four frames.
    for (int frame = 0; frame < 3; ++frame)
        pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(8), 2u);
}

TEST_F(DataBufferPoolTest, IdleBuffersAreTrimmedBySize)
{
    struct Case { uint64_t size; int lastFrameKept; };
    // Trims run on every tenth frame; a small buffer needs 59 idle frames, one of
    // 300,000 bytes or more only 9.
    const Case cases[] = {{1000, 59}, {300000, 9}};
    for (const Case& c : cases)
    {
        DataBufferPoolGLES local;
        DataBufferGLES* buffer = local.Acquire(c.size, 7, false);
        buffer->MarkUsed();
        const uint32_t used = local.GetCurrentFrame();
        local.ReleaseBuffer(buffer);
        int trimmedAt = -1;
        for (int step = 0; step < 100 && trimmedAt < 0; ++step)
        {
            local.AdvanceFrame();
            if (local.GetFreeCount(7) == 0 && local.GetPendingCount() == 0)
                trimmedAt = int(local.GetCurrentFrame() - used);
        }
        EXPECT_GT(trimmedAt, 0) << c.size;
        EXPECT_GE(trimmedAt, c.lastFrameKept) << c.size;
        EXPECT_LT(trimmedAt, c.lastFrameKept + 10) << c.size;
        EXPECT_EQ(local.GetCurrentFrame() % 10, 0u);
    }
}

TEST_F(DataBufferPoolTest, InvalidUsageFallsBackToDynamicDraw)
{
    LogCapture capture;
    EXPECT_EQ(GetGLUsageOfDataBufferUsage(11), GLenum(GL_DYNAMIC_DRAW));
    EXPECT_NE(capture.ConsoleText().find("ERROR: Invalid DataBufferGLES usage: 11"), std::string::npos);
    EXPECT_EQ(GetUploadKindOfDataBufferUsage(11), int(0xDEADDEAD));
    // Such a buffer is never pooled under a usage slot that does not exist.
    DataBufferGLES* buffer = pool.Acquire(64, 11, false);
    pool.ReleaseBuffer(buffer);
    for (int usage = 0; usage < kDataBufferUsageCount; ++usage)
        EXPECT_EQ(pool.GetFreeCount(usage), 0u);
}
