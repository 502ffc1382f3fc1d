// The OpenGL ES frame texture cache on a real OpenGL ES 3 device (Mesa's software
// rasteriser without a display): frames the platform player decoded become textures of
// the device's context that read back as the frame's colours, and are let go once a poll,
// 10 ms after the release, finds the GPU past the release's fence. Skips when the machine
// offers no EGL device.

#include "Modules/Video/VideoTextureCache.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Modules/Video/VideoTextureCacheGLES.h"
#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VIDEO_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(VIDEO_GLES_UNDER_THREAD_CHECKER)
#define VIDEO_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// The platform media stand-in's test movie: 64 x 48, 1 s red then 1 s blue.
std::string MoviePath()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/Modules/Video/")) + "/Platform/AVFoundation/TestData/colours.mp4";
}

class VideoTextureCacheGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(VIDEO_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-back runs in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the test that needs one";
        m_GLES = StartGLESTestDevice(16, m_Target);
        ASSERT_NE(nullptr, m_GLES);
        SetVideoTextureCachePollClock([this] { return m_Now; });
        AVFoundation::SetAVDispatchFunction([](std::function<void()> job) { job(); });
        auto asset = std::make_shared<AVFoundation::AVURLAsset>(MoviePath());
        asset->loadValuesAsynchronouslyForKeys({"tracks", "duration", "playable"}, nullptr);
        m_Item = std::make_shared<AVFoundation::AVPlayerItem>(asset);
        ASSERT_EQ(AVFoundation::AVPlayerItemStatusReadyToPlay, m_Item->status());
        m_Output.reset(new AVFoundation::AVPlayerItemVideoOutput(CoreVideo::kCVPixelFormatType_32BGRA));
        m_Item->addOutput(m_Output.get());
    }
    void TearDown() override
    {
        m_Output.reset();
        m_Item.reset();
        AVFoundation::SetAVDispatchFunction(nullptr);
        SetVideoTextureCachePollClock(nullptr);
        if (m_GLES != nullptr)
            StopGLESTestDevice(m_GLES, m_Target);
    }

    // The platform's frame at the item time, with one reference for the caller.
    CoreVideo::CVPixelBufferRef FrameAt(double seconds)
    {
        return m_Output->copyPixelBufferForItemTime(AVFoundation::CMTimeMakeWithSeconds(seconds, 600), nullptr);
    }

    // The RGBA bytes of a texel of the texture, read through a framebuffer of its own.
    static std::array<int, 4> TexelOf(intptr_t texture, int x, int y)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
        uint8_t rgba[4] = {};
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Turns the main run loop 10 ms apart until the cache has nothing waiting; false when
    // the turns ran out first.
    bool RunPollsUntilReleased(VideoTextureCache& cache)
    {
        for (int turn = 0; turn < 50 && cache.GetPendingCount() != 0; ++turn)
        {
            m_Now += 0.010;
            NSRunLoop::currentRunLoop().runUntilDate(0.0);
        }
        return cache.GetPendingCount() == 0;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
    double m_Now = 100.0;
    std::shared_ptr<AVFoundation::AVPlayerItem> m_Item;
    std::unique_ptr<AVFoundation::AVPlayerItemVideoOutput> m_Output;
};
} // namespace

TEST_F(VideoTextureCacheGLESTest, PlatformFramesBecomeTexturesThatReadBackAsTheirColoursAndGoOnceTheFencePassed)
{
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererOpenGLES3x));
    ASSERT_NE(nullptr, cache);
    EXPECT_FALSE(cache->IsMetal());
    struct Case { double seconds; std::array<int, 4> rgba; };
    const Case cases[] = {{0.5, {255, 0, 0, 255}}, {1.5, {0, 0, 255, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        CoreVideo::CVPixelBufferRef frame = FrameAt(c.seconds);
        ASSERT_NE(nullptr, frame);
        CoreVideo::CVPixelBufferRetain(frame);
        const intptr_t texture = cache->CreateTexture(frame, 64, 48);
        ASSERT_NE(0, texture);
        EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture)));
        for (const std::array<int, 2>& at : {std::array<int, 2>{0, 0}, std::array<int, 2>{32, 24}, std::array<int, 2>{63, 47}})
        {
            const std::array<int, 4> texel = TexelOf(texture, at[0], at[1]);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(c.rgba[size_t(channel)], texel[size_t(channel)], 12) << "channel " << channel << " at " << at[0] << "," << at[1];
            EXPECT_EQ(255, texel[3]);
        }

        cache->ReleaseTexture(texture);
        EXPECT_EQ(1u, cache->GetFrameCount()) << "kept until the GPU passed the release's fence";
        EXPECT_EQ(1, cache->GetPendingCount());
        EXPECT_EQ(1u, GetVideoTextureCacheWaitingPollCount());
        m_Now += 0.005;
        NSRunLoop::currentRunLoop().runUntilDate(0.0);
        EXPECT_EQ(1u, cache->GetFrameCount()) << "the first poll comes 10 ms after the release";
        ASSERT_TRUE(RunPollsUntilReleased(*cache));
        EXPECT_EQ(0u, cache->GetFrameCount());
        EXPECT_EQ(0u, GetVideoTextureCacheWaitingPollCount());
        CoreVideo::CVPixelBufferRelease(frame);
    }
}

TEST_F(VideoTextureCacheGLESTest, ACacheGoingWithReleasesWaitingTakesItsPollsBackAndLetsGoOfItsFrames)
{
    CoreVideo::CVPixelBufferRef frame = FrameAt(0.2);
    ASSERT_NE(nullptr, frame);
    // Destroyed at once: the waiting poll goes with it.
    {
        std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererOpenGLES3x));
        CoreVideo::CVPixelBufferRetain(frame);
        cache->ReleaseTexture(cache->CreateTexture(frame, 64, 48));
        EXPECT_EQ(1u, GetVideoTextureCacheWaitingPollCount());
    }
    EXPECT_EQ(0u, GetVideoTextureCacheWaitingPollCount());
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame));
    m_Now += 1.0;
    NSRunLoop::currentRunLoop().runUntilDate(0.0);

    // Destroyed after the GPU: once the releases before it have run.
    VideoTextureCache* later = CreateVideoTextureCache(kGfxRendererOpenGLES3x);
    CoreVideo::CVPixelBufferRetain(frame);
    later->ReleaseTexture(later->CreateTexture(frame, 64, 48));
    VideoTextureCache::DestroyAfterGPU(later);
    EXPECT_EQ(2u, GetVideoTextureCacheWaitingPollCount());
    for (int turn = 0; turn < 50 && GetVideoTextureCacheWaitingPollCount() != 0; ++turn)
    {
        m_Now += 0.010;
        NSRunLoop::currentRunLoop().runUntilDate(0.0);
    }
    EXPECT_EQ(0u, GetVideoTextureCacheWaitingPollCount());
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame)) << "the cache and its platform cache are gone";

    // With the device gone nothing reads the frames: a waiting release runs at its poll.
    std::unique_ptr<VideoTextureCache> cache(CreateVideoTextureCache(kGfxRendererOpenGLES3x));
    CoreVideo::CVPixelBufferRetain(frame);
    cache->ReleaseTexture(cache->CreateTexture(frame, 64, 48));
    SetGfxDevice(nullptr);
    m_Now += 0.010;
    NSRunLoop::currentRunLoop().runUntilDate(0.0);
    SetGfxDevice(m_GLES);
    EXPECT_EQ(0u, cache->GetFrameCount());
    EXPECT_EQ(0, cache->GetPendingCount());
    cache.reset();
    EXPECT_EQ(1, CoreVideo::CVPixelBufferGetRetainCount(frame));
    CoreVideo::CVPixelBufferRelease(frame);
}
