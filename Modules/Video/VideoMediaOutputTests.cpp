#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "Modules/Video/TestVideoClipMedia.h"
#include "Modules/Video/TestVideoPlayback.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

// The pool tests ask for frames larger than the memory there is: under the address and thread
// checkers too the allocator answers null instead of ending the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
double FixedTime()
{
    return 0.0;
}

std::vector<double> s_CatchUps;
void NoteCatchUp(void*, double target)
{
    s_CatchUps.push_back(target);
}

class VideoMediaOutputTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        SetVideoTimingClock(&FixedTime);
        s_CatchUps.clear();
    }
    void TearDown() override
    {
        SetVideoTimingClock(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    // Schedules a turn of decode jobs and waits for them.
    static void Decode(VideoMediaOutput& output, VideoClipMedia& media, bool loop = false, std::atomic<uint32_t>* generation = nullptr)
    {
        JobBatchDispatcher dispatcher;
        JobFence fence;
        output.ScheduleDecode(fence, {}, media, loop, generation, dispatcher, JobFence(), 1.0f);
        dispatcher.Flush();
        SyncFences(&fence, 1);
    }
};
INSTANTIATE_TEST_SUITE_P(Workers, VideoMediaOutputTest, ::testing::Values(0, 3));

// A device whose plugin callbacks wait until the test runs them, as the render thread runs
// them after the commands issued before.
class DeferredCallbackDevice : public RecordingGfxDevice
{
public:
    void IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data) override
    {
        pending.push_back({callback, eventId, data});
    }
    void RunCallbacks()
    {
        std::vector<Pending> run;
        run.swap(pending);
        for (const Pending& callback : run)
            callback.function(callback.eventId, callback.data);
    }
    struct Pending
    {
        NativePluginRenderEventAndDataFunc function;
        int eventId;
        void* data;
    };
    std::vector<Pending> pending;
};
} // namespace

TEST_P(VideoMediaOutputTest, ThePoolHoldsAtMostTheClipsFrames)
{
    TestVideoClipMedia media(10, 25.0);
    VideoMediaMemoryOutput output(media, false, 16);
    EXPECT_EQ(10u, output.GetQueue().GetFrameCount());
    EXPECT_FALSE(output.IsYUVOutput());
    EXPECT_EQ(0, output.GetError());
    EXPECT_FALSE(output.IsReady());
    EXPECT_EQ(10, output.GetFreeFrameSlots());
    Decode(output, media);
    EXPECT_EQ(10u, output.GetBufferedFrameCount());
    EXPECT_EQ(0, output.GetFreeFrameSlots());
    EXPECT_TRUE(output.IsReady());
    double first = -1.0;
    ASSERT_TRUE(output.GetNextFrameTime(first));
    EXPECT_DOUBLE_EQ(0.0, first);

    TestVideoClipMedia longer(100, 25.0);
    VideoMediaMemoryOutput capped(longer, false, 16);
    EXPECT_EQ(16u, capped.GetQueue().GetFrameCount());
}

TEST_P(VideoMediaOutputTest, ReadyOnceHalfThePoolIsFilled)
{
    TestVideoClipMedia media(10, 25.0);
    VideoMediaMemoryOutput output(media, false, 16);
    // Only a single slot at a time: one decode job per turn.
    for (int filled = 1; filled <= 5; ++filled)
    {
        VideoClipImage* frame = output.GetQueue().AcquireEmpty();
        ASSERT_NE(nullptr, frame);
        output.GetQueue().Fill(frame, filled, filled * 0.04);
        EXPECT_EQ(filled >= 5, output.IsReady()) << filled;
    }
}

TEST_P(VideoMediaOutputTest, APoolWithoutFramesIsAnError)
{
    TestVideoClipMedia media(0, 25.0);
    VideoMediaMemoryOutput output(media, false, 16);
    EXPECT_EQ(0u, output.GetQueue().GetFrameCount());
    EXPECT_EQ(VideoMediaOutput::kErrorCannotPresent, output.GetError());
    EXPECT_FALSE(output.IsReady());
}

// Frames the system cannot give are reported and leave the pool with those it got; a pool
// left without any is an error. 2^20 x 2^20 pixels are a few TiB a frame in planes or RGBA.
TEST_P(VideoMediaOutputTest, FramesThatCannotBeAllocatedAreReported)
{
    for (const bool textureOutput : {false, true})
    {
        SCOPED_TRACE(textureOutput ? "planes" : "RGBA");
        TestVideoClipMedia media(10, 25.0);
        media.SetSize(1u << 20, 1u << 20);
        LogCapture log;
        VideoMediaMemoryOutput output(media, textureOutput, 16);
        EXPECT_EQ(0u, output.GetQueue().GetFrameCount());
        EXPECT_EQ(VideoMediaOutput::kErrorCannotPresent, output.GetError());
        EXPECT_TRUE(log.Contains("Could not allocate an image buffer of "));
        EXPECT_TRUE(log.Contains("Could not allocate video frame 1 of 10 (1048576 x 1048576); the playback keeps 0"));
    }
}

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif
#else
constexpr bool kSanitizedAllocator = false;
#endif

// Limits the process's address space to what it maps now and `headroom` bytes more.
bool LimitAddressSpace(uint64_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages))
        return false;
    const rlimit limit{static_cast<rlim_t>(pages * uint64_t(sysconf(_SC_PAGESIZE)) + headroom), RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
} // namespace

// A movie of 16384 x 16384 pictures in a process allowed a GiB and a half more than it maps:
// the pool gets the one frame of a GiB that fits and reports the others instead of ending
// the process.
TEST(VideoMediaOutputDeathTest, UnderAMemoryLimitThePoolKeepsTheFramesThatFit)
{
    if (kSanitizedAllocator)
        GTEST_SKIP() << "The checkers' allocators keep address space of their own";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!LimitAddressSpace(uint64_t(3) << 29))
                std::_Exit(2);
            TestVideoClipMedia media(16, 25.0);
            media.SetSize(16384, 16384);
            LogCapture log;
            VideoMediaMemoryOutput output(media, false, 16);
            const bool reported = log.Contains("Could not allocate video frame 2 of 16 (16384 x 16384); the playback keeps 1");
            std::_Exit(output.GetQueue().GetFrameCount() == 1 && output.GetError() == 0 && reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_P(VideoMediaOutputTest, ChoosesTheLatestFrameDueAtTheTime)
{
    TestVideoClipMedia media(3, 25.0);
    VideoMediaMemoryOutput output(media, false, 16);
    Decode(output, media);
    TestVideoPlayback playback;
    struct Case
    {
        double time;
        bool found;
        int64_t frame;
    };
    // The lookahead is a hundredth of a frame (0.0004 s).
    const Case cases[] = {{0.0399, true, 1}, {0.0395, true, 0}, {0.0, true, 0}, {0.5, true, 2}, {-0.1, false, -1}};
    for (const Case& test : cases)
    {
        VideoClipImage* frame = nullptr;
        EXPECT_EQ(test.found, output.GetFrameForTime(playback, frame, test.time)) << test.time;
        if (test.found)
        {
            ASSERT_NE(nullptr, frame);
            EXPECT_EQ(test.frame, frame->frameIndex) << test.time;
        }
    }
}

TEST_P(VideoMediaOutputTest, PresentingConsumesFramesOnlyWhilePlaying)
{
    TestVideoClipMedia media(8, 25.0);
    VideoMediaMemoryOutput output(media, false, 4);
    Decode(output, media);
    TestVideoPlayback playback;
    VideoClipImage* frame = nullptr;
    ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.05));
    int64_t shown = -1;
    // Paused: the same frame can be shown again.
    EXPECT_TRUE(output.PresentFrame(nullptr, frame, playback, false, shown, 0.05));
    EXPECT_EQ(1, shown);
    EXPECT_EQ(4u, output.GetBufferedFrameCount());
    playback.playing = true;
    EXPECT_TRUE(output.PresentFrame(nullptr, frame, playback, false, shown, 0.05));
    // The frames through the shown one are given back to be decoded again.
    EXPECT_EQ(2u, output.GetBufferedFrameCount());
    EXPECT_EQ(2, output.GetFreeFrameSlots());
    // The next look for a frame takes the shown frame back into the pool.
    ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.1));
    Decode(output, media);
    EXPECT_EQ(4u, output.GetBufferedFrameCount());
    ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.5));
    EXPECT_EQ(5, frame->frameIndex);
    EXPECT_FALSE(output.PresentFrame(nullptr, nullptr, playback, false, shown, 0.5));
}

TEST_P(VideoMediaOutputTest, LoopingContinuesTheTimesAfterTheDuration)
{
    TestVideoClipMedia media(4, 25.0);
    VideoMediaMemoryOutput output(media, false, 4);
    Decode(output, media, true);
    EXPECT_EQ(1, media.rewinds);
    TestVideoPlayback playback;
    playback.playing = true;
    VideoClipImage* frame = nullptr;
    ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.13));
    int64_t shown = -1;
    output.PresentFrame(nullptr, frame, playback, false, shown, 0.13);
    EXPECT_EQ(3, shown);
    output.GetFrameForTime(playback, frame, 0.13);
    Decode(output, media, true);
    // The next frames are the first ones again, one duration (0.16 s) later.
    ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.2));
    EXPECT_EQ(1, frame->frameIndex);
    EXPECT_NEAR(0.2, frame->GetPresentationTime(), 1e-9);
}

TEST_P(VideoMediaOutputTest, CatchUpSeeksOnlyForLongPlayingClipsThatSkip)
{
    struct Case
    {
        int64_t frames;
        bool playing;
        bool skipOnDrop;
        float rate;
        bool catchUp;
    };
    const Case cases[] = {
        {100, true, true, 1.0f, true},
        {20, true, true, 1.0f, false},
        {100, false, true, 1.0f, false},
        {100, true, false, 1.0f, false},
        {100, true, true, 0.0f, false},
    };
    for (const Case& test : cases)
    {
        s_CatchUps.clear();
        TestVideoClipMedia media(test.frames, 25.0);
        VideoMediaMemoryOutput output(media, false, 4);
        output.SetCatchUpCallback(&NoteCatchUp, nullptr);
        Decode(output, media);
        class SkipSetting : public TestVideoPlayback
        {
        public:
            bool GetSkipOnDrop() const override { return skip; }
            bool skip = true;
        } playback;
        playback.playing = test.playing;
        playback.skip = test.skipOnDrop;
        playback.rate = test.rate;
        playback.frameRate = 25.0f;
        playback.frameCount = static_cast<uint64_t>(test.frames);
        playback.duration = static_cast<float>(test.frames / 25.0);
        // Frame 3 (0.12 s) is the newest decoded; at 0.5 s the playback lags far behind.
        VideoClipImage* frame = nullptr;
        EXPECT_TRUE(output.GetFrameForTime(playback, frame, 0.5));
        EXPECT_EQ(test.catchUp, !s_CatchUps.empty()) << test.frames << test.playing << test.skipOnDrop << test.rate;
        if (test.catchUp)
        {
            // Five frames of catch-up distance (the decode time measured is 0) ahead, scaled
            // by the playback's rate against 30 frames per second.
            EXPECT_NEAR(0.5 + 5.0 * 0.04 * 25.0 / 30.0, s_CatchUps[0], 1e-9);
            EXPECT_DOUBLE_EQ(1.0, output.GetCatchUpFactor());
        }
    }
}

TEST_P(VideoMediaOutputTest, FramesFarAheadRequestACatchUpAndShowNothing)
{
    TestVideoClipMedia media(100, 25.0);
    ASSERT_TRUE(media.Seek(2.0, 0.0));
    VideoMediaMemoryOutput output(media, false, 4);
    output.SetCatchUpCallback(&NoteCatchUp, nullptr);
    Decode(output, media);
    TestVideoPlayback playback;
    playback.playing = true;
    playback.frameRate = 25.0f;
    playback.frameCount = 100;
    playback.duration = 4.0f;
    VideoClipImage* frame = nullptr;
    EXPECT_FALSE(output.GetFrameForTime(playback, frame, 0.5));
    EXPECT_EQ(nullptr, frame);
    ASSERT_EQ(1u, s_CatchUps.size());
    EXPECT_DOUBLE_EQ(1.25, output.GetCatchUpFactor());
}

TEST_P(VideoMediaOutputTest, ASupersededGenerationDecodesNothing)
{
    TestVideoClipMedia media(10, 25.0);
    VideoMediaMemoryOutput output(media, false, 4);
    std::atomic<uint32_t> generation{3};
    {
        // The jobs start only at the flush, after the generation moved on.
        JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kNeverHandOver);
        JobFence fence;
        output.ScheduleDecode(fence, {}, media, false, &generation, dispatcher, JobFence(), 1.0f);
        generation.store(4);
        dispatcher.Flush();
        SyncFences(&fence, 1);
    }
    EXPECT_EQ(0, media.decodes);
    EXPECT_EQ(0u, output.GetBufferedFrameCount());
    EXPECT_EQ(4, output.GetFreeFrameSlots());
}

TEST_P(VideoMediaOutputTest, FlushEmptiesThePool)
{
    TestVideoClipMedia media(10, 25.0);
    VideoMediaMemoryOutput output(media, false, 4);
    Decode(output, media);
    output.AddTimeOffset(2.0);
    JobBatchDispatcher dispatcher;
    JobFence fence;
    output.Flush(fence, dispatcher, JobFence());
    dispatcher.Flush();
    SyncFences(&fence, 1);
    EXPECT_EQ(0u, output.GetBufferedFrameCount());
    EXPECT_DOUBLE_EQ(0.0, output.GetQueue().m_LoopTimeOffset.load());
}

// Which pass draws the planes: plain frames by their chroma layout, frames with split
// alpha by the media kind; interleaved chroma has no pass.
TEST(VideoMediaMemoryOutputPass, TheMediaChoosesTheDecodePass)
{
    struct Case
    {
        int32_t kind, mode;
        bool planar;
        int32_t pass;
    };
    for (const Case& c : {Case{4, kVideoOutputPlain, true, 0}, {4, kVideoOutputPlain, false, 11}, {4, kVideoOutputSplitAlpha, true, 1},
                          {4, kVideoOutputWithAlpha, true, 1}, {1, kVideoOutputSplitAlpha, true, 2}, {1, kVideoOutputSplitAlpha, false, 12},
                          {0, kVideoOutputSplitAlpha, false, 1}, {0, kVideoOutputSplitAlpha, true, 1}, {5, kVideoOutputSplitAlpha, false, 12}})
    {
        TestKindVideoClipMedia media(c.kind, c.mode, c.planar);
        VideoMediaMemoryOutput output(media, true, 4);
        EXPECT_TRUE(output.IsYUVOutput());
        EXPECT_EQ(output.SelectDecodePass(), c.pass) << c.kind << " " << c.mode << " " << c.planar;
    }
    // Kinds the decode shader does not convert are decoded to RGBA.
    TestKindVideoClipMedia other(6, kVideoOutputPlain, true);
    EXPECT_FALSE(VideoMediaMemoryOutput(other, true, 4).IsYUVOutput());
}

// A frame presented while playing is decoded into again only once the render thread ran
// its upload; an output destroyed meanwhile has its frames freed behind that upload.
TEST_P(VideoMediaOutputTest, APresentedFrameIsReusedOnlyAfterTheRenderThreadRanItsUpload)
{
    DeferredCallbackDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    TestVideoClipMedia media(8, 25.0);
    auto* output = new VideoMediaMemoryOutput(media, false, 2);
    Decode(*output, media);
    TestVideoPlayback playback;
    playback.playing = true;
    VideoClipImage* frame = nullptr;
    ASSERT_TRUE(output->GetFrameForTime(playback, frame, 0.05));
    ASSERT_EQ(1, frame->frameIndex);
    int64_t shown = -1;
    EXPECT_TRUE(output->PresentFrame(nullptr, frame, playback, false, shown, 0.05));
    ASSERT_EQ(1u, device.pending.size());
    VideoFrameQueue& queue = output->GetQueue();
    // Frame 0 was emptied; the shown frame waits for its upload however often the pool is
    // searched.
    VideoClipImage* empty = queue.AcquireEmpty();
    EXPECT_NE(frame, empty);
    EXPECT_FALSE(output->GetFrameForTime(playback, frame, 0.05));
    EXPECT_EQ(nullptr, queue.AcquireEmpty());
    device.RunCallbacks();
    output->GetFrameForTime(playback, frame, 0.05);
    VideoClipImage* recycled = queue.AcquireEmpty();
    EXPECT_NE(nullptr, recycled);
    queue.Fill(empty, 2, 0.08);
    queue.Fill(recycled, 3, 0.12);

    // Shown again, its upload pending, then the output goes: the frames are freed only by a
    // callback after the upload's.
    ASSERT_TRUE(output->GetFrameForTime(playback, frame, 0.1));
    EXPECT_TRUE(output->PresentFrame(nullptr, frame, playback, false, shown, 0.1));
    delete output;
    EXPECT_EQ(2u, device.pending.size());
    device.RunCallbacks();
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}
