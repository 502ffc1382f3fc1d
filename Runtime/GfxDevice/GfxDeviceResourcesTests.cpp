/*
 * These tests drive the device layer's shared services through a RecordingGfxDevice: texture ids,
 * the native resource table, mip skipping, GPU sample draining and the depth format choice. The
 * services keep process-wide state, and the expected ids, such as 11 for the first texture, hold
 * only when a test starts from a clean registry. Limits and format sizes come from the graphics
 * caps and the service table, which the tests overwrite before calling the function under test.
 */
#include <algorithm>
#include <thread>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"

TEST_F(GfxDeviceTest, TextureIDsStartAtElevenAndAreReused)
{
    // Ids 11 and 12 are handed out, 11 is freed and comes back before the counter moves on, so the
    // last id is 13. Had freeing the empty id 0 put it in the free list, the last call would have
    // returned 0.
    RecordingGfxDevice device;
    const TextureID first = device.CreateTextureID();
    EXPECT_EQ(first.m_ID, 11u);
    EXPECT_EQ(device.CreateTextureID().m_ID, 12u);
    device.FreeTextureID(first);
    EXPECT_EQ(device.CreateTextureID().m_ID, 11u);
    device.FreeTextureID(TextureID());  // ignored
    EXPECT_EQ(device.CreateTextureID().m_ID, 13u);
}

TEST_F(GfxDeviceTest, DeviceOwnedTextureIDsAreFreedWithTheDevice)
{
    {
        RecordingGfxDevice device;
        EXPECT_EQ(CreateDeviceOwnedTextureID(device).m_ID, 11u);
        EXPECT_EQ(CreateDeviceOwnedTextureID(device).m_ID, 12u);
    }
    // The inner scope destroyed the first device, which gave 11 and 12 back. The order in which
    // they return is left open, so both orders pass.
    RecordingGfxDevice next;
    const uint32_t a = next.CreateTextureID().m_ID;
    const uint32_t b = next.CreateTextureID().m_ID;
    EXPECT_TRUE((a == 11 && b == 12) || (a == 12 && b == 11));
}

TEST_F(GfxDeviceTest, NativeResourceTableChecksTheIdRange)
{
    RecordingGfxDevice device;
    int object = 0;
    LogCapture capture;
    // 1048575 is the highest id that can be stored: page 1023, entry 1023 of the 1024 by 1024
    // table. The next id, 1048576, would need page 1024, so both the store and the lookup log an
    // error and the lookup gives null.
    device.RegisterNativeTexture(TextureID(1048575), reinterpret_cast<intptr_t>(&object), kTexDim2D);
    EXPECT_EQ(GetNativeResource(1048575), &object);
    device.RegisterNativeTexture(TextureID(1048576), reinterpret_cast<intptr_t>(&object), kTexDim2D);
    EXPECT_EQ(capture.Count("Resource ID out of range in UpdateResource: 1048576 (max is 1048575)"), 1);
    EXPECT_EQ(GetNativeResource(1048576), nullptr);
    EXPECT_EQ(capture.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"), 1);
    // Id 4096 lies in range on page 4, where nothing was stored, so the lookup must cope with an
    // absent page and log nothing.
    EXPECT_EQ(GetNativeResource(4096), nullptr) << "a page never created";
    device.UnregisterNativeTexture(TextureID(1048575));
    EXPECT_EQ(GetNativeResource(1048575), nullptr);
}

TEST_F(GfxDeviceTest, TextureIDsFromSeveralThreadsAreDistinct)
{
    // Each thread appends to its own list, so the id allocator is the one thing the threads share.
    // The index t is captured by value because the loop changes it while threads already run.
    std::vector<uint32_t> ids[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < 500; ++i)
                ids[t].push_back(AllocateTextureID().m_ID);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    // Sorting puts equal ids side by side for adjacent_find. Four threads taking 500 ids make
    // 2000, so with no duplicates, a lowest id of 11 and a highest of 2010, the range has no gaps
    // either.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.front(), 11u);
    EXPECT_EQ(all.back(), 11u + 1999u);
}

TEST_F(GfxDeviceTest, MipSelectionFitsTheMaximumTextureSize)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    struct Case
    {
        int skip, mipCount, width, height;
        bool skipOne;
        int expected;
    };
    // With a limit of 2048, a 4096 texture needs one skip (4096 >> 1 is 2048), while a requested
    // skip of 3 already fits and stays. In the last row skipOne turns the requested 2 into 1,
    // which still fits.
    const Case cases[] = {
        {0, 13, 4096, 4096, false, 1},
        {0, 12, 2048, 2048, false, 0},
        {3, 13, 4096, 4096, false, 3},
        {5, 6, 32, 32, false, 2},     // 32 >> 2 is 8, 32 >> 3 is 4: the skip falls back to 2
        {0, 1, 4096, 4096, false, 0}, // a single level cannot skip
        {2, 13, 4096, 4096, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectFittingMipLevel(c.skip, c.mipCount, c.width, c.height, c.skipOne), c.expected) << c.width << " skip " << c.skip;
}

TEST_F(GfxDeviceTest, SkippingMipsAddsTheirBytes)
{
    GetGraphicsCaps().maxTextureSize = 2048;
    // Four bytes per pixel stand in for the real size function. The default entry returns 0, which
    // would leave the offset at 0 and prove nothing.
    GetGfxDeviceServices().calculateImageSize = [](int w, int h, GraphicsFormat) { return size_t(w) * size_t(h) * 4; };
    int width = 4096, height = 4096, skipped = 0;
    size_t offset = 0;
    EXPECT_TRUE(SkipMipsToFitMaxTextureSize(0, 13, width, height, 8, false, offset, skipped));
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(width, 2048);
    // The one skipped level is 4096 x 4096 x 4 = 67108864 bytes, so the data of the 2048 level
    // starts there.
    EXPECT_EQ(offset, size_t(4096) * 4096 * 4);
    // A single 8192 level has nothing smaller to fall back to, so the texture stays over the limit
    // and the result is false.
    width = height = 8192;
    offset = 0;
    EXPECT_FALSE(SkipMipsToFitMaxTextureSize(0, 1, width, height, 8, false, offset, skipped));
}

namespace
{
class SampleDevice : public RecordingGfxDevice
{
public:
    // A sample counts as complete once deviceSample is set, so a test can finish a pending sample
    // by assigning the pointer.
    bool IsGpuSampleComplete(GpuSampleRecord* sample) override { return sample->deviceSample != nullptr; }
};
}

TEST_F(GfxDeviceTest, DrainingGpuSamplesKeepsTheIncompleteOnes)
{
    CreateGpuSampleQueue();
    SampleDevice device;
    int done = 0;
    GpuSampleRecord* complete = AcquireGpuSample();
    complete->deviceSample = &done;
    GpuSampleRecord* incomplete = AcquireGpuSample();
    QueuePendingGpuSample(complete);
    QueuePendingGpuSample(incomplete);
    // Just the sample with a deviceSample is finished; the other stays pending for the next drain.
    EXPECT_EQ(DrainGpuSamples(device), 1);
    EXPECT_EQ(GetPendingGpuSampleCount(), 1);
    EXPECT_EQ(device.CountCalls("ReleaseGpuSample"), 1);
    EXPECT_EQ(AcquireGpuSample(), complete) << "a finished sample returns to the pool";
    incomplete->deviceSample = &done;
    EXPECT_EQ(DrainGpuSamples(device), 1);
    EXPECT_EQ(GetPendingGpuSampleCount(), 0);
    // This record was acquired again and never queued, so the queue no longer holds it and the
    // test has to delete it.
    NuvroDelete(complete, kMemGfxDevice);
}

TEST_F(GfxDeviceTest, DepthTextureFormatChoice)
{
    EXPECT_EQ(ChooseDepthTextureFormat(24), 4) << "format 48 cannot be sampled by default";
    GetGraphicsCaps().formatUsage[48] |= 1u << kUsageSample;
    EXPECT_EQ(ChooseDepthTextureFormat(24), 17);
    // Format 3 gives 4 even though format 48 can now be sampled, because the better choice applies
    // to format 24 alone.
    EXPECT_EQ(ChooseDepthTextureFormat(3), 4);
}
