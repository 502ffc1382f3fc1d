/*
 * Checks the order, lifetime and back-pressure rules of the Metal frame texture cache against a
 * scripted GPU and a device that only counts. A release is tied to the command buffer that is
 * current when it is scheduled, and the tests choose when that buffer completes by committing it,
 * so callbacks, retain counts and pending counts can be checked right after a commit. A test that
 * wants a working Metal cache puts a TestVideoMetalGpu in place, or answers through the native
 * queries, before it makes the cache. OpenGL ES kinds appear only where no platform cache can be
 * made.
 */
#include "Modules/Video/VideoTextureCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Modules/Video/TestVideoMetalGpu.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Neither override passes its call on, so Finish completes no command buffer here. Buffers
// complete through a commit or through the GPU's submit and wait.
class CountingDevice : public RecordingGfxDevice
{
public:
    void Flush() override { ++flushes; }
    void Finish() override { ++finishes; }
    int flushes = 0;
    int finishes = 0;
};

// Cache callbacks are plain function pointers that get nothing but the cache, so Record finds its
// list through this global and its own number through the template argument. It is null between
// tests, when a Record call would write through null.
std::vector<int>* s_Order = nullptr;
template <int N>
void Record(VideoTextureCache*)
{
    s_Order->push_back(N);
}

// Returns a 16 x 8 BGRA buffer with one reference for the caller. CreateTexture takes over one
// reference whether it succeeds or not, so a test that looks at the buffer later retains it first.
CoreVideo::CVPixelBufferRef MakeFrame()
{
    CoreVideo::CVPixelBufferRef buffer = nullptr;
    EXPECT_EQ(CoreVideo::kCVReturnSuccess, CoreVideo::CVPixelBufferCreate(16, 8, CoreVideo::kCVPixelFormatType_32BGRA, &buffer));
    return buffer;
}

class VideoTextureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        s_Order = &m_Order;
    }
    // The device is a member of the fixture, so it is uninstalled before the fixture is destroyed.
    // Caches held by a unique_ptr in a test body are already gone by now.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        s_Order = nullptr;
    }
    CountingDevice m_Device;
    std::vector<int> m_Order;
};
} // namespace

TEST_F(VideoTextureCacheTest, ReleasesRunOldestFirstWhateverOrderTheGpuCompletesIn)
{
    TestVideoMetalGpu gpu;
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
    ASSERT_NE(nullptr, cache);
    EXPECT_TRUE(cache->IsMetal());
    std::shared_ptr<MTLCommandBuffer> buffers[3];
    void (*callbacks[3])(VideoTextureCache*) = {&Record<1>, &Record<2>, &Record<3>};
    for (int i = 0; i < 3; ++i)
    {
        // The new buffer becomes current just before the callback is scheduled, which pairs entry
        // i with buffer i.
        buffers[i] = gpu.NewCurrentBuffer();
        cache->ScheduleAfterGPU(callbacks[i]);
    }
    EXPECT_EQ(3, cache->GetPendingCount());
    buffers[2]->commit();
    buffers[1]->commit();
    EXPECT_TRUE(m_Order.empty()) << "the newer entries are only marked done";
    EXPECT_EQ(3, cache->GetPendingCount());
    // The oldest entry runs and then the two already marked done behind it, so commits in the
    // order 3, 2, 1 still give callbacks 1, 2, 3.
    buffers[0]->commit();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), m_Order);
    EXPECT_EQ(0, cache->GetPendingCount());
}

TEST_F(VideoTextureCacheTest, FramesKeepTheirBuffersUntilTheGpuReadThem)
{
    TestVideoMetalGpu gpu;
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
    std::vector<CoreVideo::CVPixelBufferRef> frames;
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    // More frames than the queue's first blocks hold, so that it grows.
    for (int i = 0; i < 20; ++i)
    {
        frames.push_back(MakeFrame());
        // The frame starts with 1 reference, this makes 2 and the platform texture 3. The cache
        // gives back two of them when the release runs, which leaves the test its own.
        CoreVideo::CVPixelBufferRetain(frames.back());
        buffers.push_back(gpu.NewCurrentBuffer());
        const intptr_t texture = cache->CreateTexture(frames.back(), 16, 8);
        ASSERT_NE(0, texture);
        cache->ReleaseTexture(texture);
        // The test's, the one handed to the cache and the platform texture's.
        EXPECT_EQ(3, CoreVideo::CVPixelBufferGetRetainCount(frames.back()));
    }
    EXPECT_EQ(20u, cache->GetFrameCount());
    // Nineteen of the twenty buffers complete here, but entry 0 still heads the queue, so no frame
    // goes.
    for (int i = 19; i >= 1; --i)
        buffers[size_t(i)]->commit();
    EXPECT_EQ(20u, cache->GetFrameCount());
    buffers[0]->commit();
    EXPECT_EQ(0u, cache->GetFrameCount());
    for (CoreVideo::CVPixelBufferRef frame : frames)
    {
        EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame));
        CoreVideo::CVPixelBufferRelease(frame);
    }
    // Another size than the buffer's makes nothing and lets its reference go.
    CoreVideo::CVPixelBufferRef odd = MakeFrame();
    CoreVideo::CVPixelBufferRetain(odd);
    // The buffer is 16 wide, so 32 is refused and the count falls from 2 to 1.
    EXPECT_EQ(0, cache->CreateTexture(odd, 32, 8));
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(odd));
    CoreVideo::CVPixelBufferRelease(odd);
}

TEST_F(VideoTextureCacheTest, ManyWaitingReleasesPushTheGpuAndTheSixtyFifthWaitsForIt)
{
    TestVideoMetalGpu gpu;
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
    // The test never commits this buffer, so the 64 releases tied to it stay pending until the
    // cache itself makes the GPU submit.
    std::shared_ptr<MTLCommandBuffer> held = gpu.NewCurrentBuffer();
    for (int i = 1; i <= 64; ++i)
        cache->ScheduleAfterGPU(&Record<0>);
    EXPECT_EQ(32, m_Device.flushes) << "the 33rd to the 64th";
    EXPECT_EQ(0, m_Device.finishes);
    EXPECT_EQ(0, gpu.submits);
    EXPECT_EQ(64, cache->GetPendingCount());
    // With 65 entries pending the cache submits and waits instead of only flushing. That completes
    // the held buffer, which runs the 64 waiting callbacks, and the new one then runs at once.
    cache->ScheduleAfterGPU(&Record<0>);
    EXPECT_EQ(1, gpu.submits);
    EXPECT_EQ(1, m_Device.finishes);
    EXPECT_EQ(65u, m_Order.size()) << "the wait let the GPU finish, and the 65th found nothing left to wait for";
    EXPECT_EQ(0, cache->GetPendingCount());
}

TEST_F(VideoTextureCacheTest, ACacheWithoutItsPlatformCacheMakesNothingAndKeepsNoBuffer)
{
    // No Metal device: the platform cache cannot be made.
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
    // The factory still returns a cache when the platform cache fails; the failure shows as a 0
    // from CreateTexture. Only a renderer without a cache kind, tried at the end, gets null.
    ASSERT_NE(nullptr, cache);
    CoreVideo::CVPixelBufferRef frame = MakeFrame();
    CoreVideo::CVPixelBufferRetain(frame);
    EXPECT_EQ(0, cache->CreateTexture(frame, 16, 8));
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame));
    // The OpenGL ES kinds without a device's main context have no platform cache either.
    for (int renderer : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES3x), int(kGfxRendererOpenGLCore)})
    {
        std::unique_ptr<VideoTextureCache> gles(CreateVideoTextureCache(renderer));
        ASSERT_NE(nullptr, gles) << renderer;
        EXPECT_FALSE(gles->IsMetal());
        CoreVideo::CVPixelBufferRetain(frame);
        EXPECT_EQ(0, gles->CreateTexture(frame, 16, 8)) << renderer;
        EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame)) << renderer;
    }
    CoreVideo::CVPixelBufferRelease(frame);
    for (int renderer : {int(kGfxRendererNull), 0})
        EXPECT_EQ(nullptr, CreateVideoTextureCache(renderer)) << renderer;
}

namespace
{
// What a running Metal device answers through the native queries.
MTLDeviceRef s_QueriedDevice;
// The query lambdas capture nothing and read these globals, which therefore have to stay set for
// as long as the queries are installed.
std::shared_ptr<MTLCommandBuffer> s_QueriedBuffer;
int s_QueriedSubmits = 0;
} // namespace

TEST_F(VideoTextureCacheTest, WithoutAnInstalledGpuMetalCachesUseTheRunningMetalDevice)
{
    s_QueriedDevice = MTLCreateSystemDefaultDevice();
    s_QueriedBuffer = std::make_shared<MTLCommandQueue>()->commandBuffer();
    s_QueriedSubmits = 0;
    GfxNativeQueries queries;
    queries.metalDevice = []() -> std::shared_ptr<void> { return s_QueriedDevice; };
    queries.currentCommandBuffer = []() -> std::shared_ptr<void> { return s_QueriedBuffer; };
    queries.submitCommandBufferAndWait = [] { ++s_QueriedSubmits; };
    SetGfxNativeQueries(queries);
    {
        std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
        CoreVideo::CVPixelBufferRef frame = MakeFrame();
        // The frame's only reference goes to the cache here, so the test must not touch the buffer
        // after the release has run.
        const intptr_t texture = cache->CreateTexture(frame, 16, 8);
        ASSERT_NE(0, texture) << "the platform cache is made with the device's own Metal device";
        cache->ReleaseTexture(texture);
        EXPECT_EQ(1u, cache->GetFrameCount()) << "kept until the frame's command buffer completes";
        s_QueriedBuffer->commit();
        EXPECT_EQ(0u, cache->GetFrameCount());
        EXPECT_EQ(0, cache->GetPendingCount());
    }
    // The cache is gone by the end of the block above, so the queries can be reset, and after them
    // the objects they answer with.
    SetGfxNativeQueries(GfxNativeQueries());
    s_QueriedBuffer.reset();
    s_QueriedDevice.reset();
}

TEST_F(VideoTextureCacheTest, LeftoverFramesLetGoOfTheirBuffersAndReleasesRunWithoutADevice)
{
    TestVideoMetalGpu gpu;
    CoreVideo::CVPixelBufferRef frame = MakeFrame();
    CoreVideo::CVPixelBufferRetain(frame);
    {
        std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
        gpu.NewCurrentBuffer();
        // No ReleaseTexture follows, so the cache's destructor has to drop both its own reference
        // and the platform texture's, from 3 down to 1.
        ASSERT_NE(0, cache->CreateTexture(frame, 16, 8));
        EXPECT_EQ(3, CoreVideo::CVPixelBufferGetRetainCount(frame));
    }
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame)) << "a frame never released still lets its buffer go";

    // With the device gone nothing reads the frames any more: releases and the cache's own
    // destruction run at once.
    VideoTextureCache* cache = CreateVideoTextureCache(kGfxRendererMetal);
    CoreVideo::CVPixelBufferRetain(frame);
    const intptr_t texture = cache->CreateTexture(frame, 16, 8);
    // The current command buffer is never committed, so the count can fall to 1 below only because
    // the release no longer waits for it.
    SetGfxDevice(nullptr);
    cache->ReleaseTexture(texture);
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame));
    EXPECT_EQ(0, cache->GetPendingCount());
    // The cache deletes itself, which is why it is held by a raw pointer that must not be used
    // after this call.
    VideoTextureCache::DestroyAfterGPU(cache);
    CoreVideo::CVPixelBufferRelease(frame);
}

TEST_F(VideoTextureCacheTest, ACacheDestroyedAfterTheGpuOutlivesTheReleasesBeforeIt)
{
    TestVideoMetalGpu gpu;
    VideoTextureCache* cache = CreateVideoTextureCache(kGfxRendererMetal);
    std::shared_ptr<MTLCommandBuffer> first = gpu.NewCurrentBuffer();
    cache->ScheduleAfterGPU(&Record<1>);
    std::shared_ptr<MTLCommandBuffer> second = gpu.NewCurrentBuffer();
    VideoTextureCache::DestroyAfterGPU(cache);
    // The destruction's own buffer has completed, but it queues behind the first release. Running
    // it now would free the cache with an entry still waiting.
    second->commit();
    EXPECT_TRUE(m_Order.empty());
    first->commit();
    EXPECT_EQ((std::vector<int>{1}), m_Order);
}

TEST_F(VideoTextureCacheTest, ReleasesCompletingOnAnotherThreadWhileFramesAreMadeKeepTheirOrder)
{
    TestVideoMetalGpu gpu;
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererMetal));
    constexpr int kFrames = 200;
    std::vector<std::shared_ptr<MTLCommandBuffer>> buffers;
    // All buffers exist before the thread starts, so the vector does not change while both threads
    // index it.
    for (int i = 0; i < kFrames; ++i)
        buffers.push_back(std::make_shared<MTLCommandQueue>()->commandBuffer());
    std::atomic<int> made{0};
    // The GPU completes each frame's buffer once the frame was made, newest pairs first.
    std::thread completion([&] {
        // The loop takes frames in pairs, so kFrames has to be even: with an odd count the last
        // pass would wait for a frame that is never made.
        for (int i = 0; i < kFrames; i += 2)
        {
            // The acquire pairs with the release store in the main loop, so a buffer is committed
            // only after the release tied to it was scheduled.
            while (made.load(std::memory_order_acquire) < i + 2)
                std::this_thread::yield();
            // For i = 0 the thread waits for two frames, then commits buffer 1 before buffer 0.
            // The newer release of each pair is thus marked done first and has to wait for the
            // older.
            buffers[size_t(i + 1)]->commit();
            buffers[size_t(i)]->commit();
        }
    });
    for (int i = 0; i < kFrames; ++i)
    {
        gpu.current = buffers[size_t(i)];
        const intptr_t texture = cache->CreateTexture(MakeFrame(), 16, 8);
        ASSERT_NE(0, texture);
        cache->ReleaseTexture(texture);
        made.store(i + 1, std::memory_order_release);
    }
    // The counts are final only once the last pair has been committed, so the join comes before
    // the checks.
    completion.join();
    EXPECT_EQ(0u, cache->GetFrameCount());
    EXPECT_EQ(0, cache->GetPendingCount());
}
