#include "Modules/Video/VideoMediaTextureOutput.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Video/TestVideoClipMedia.h"
#include "Modules/Video/TestVideoPlayback.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
double TextureOutputTime()
{
    return 0.0;
}

std::vector<double> s_TextureCatchUps;
void NoteTextureCatchUp(void*, double target)
{
    s_TextureCatchUps.push_back(target);
}

class TextureSkippingPlayback : public TestVideoPlayback
{
public:
    bool GetSkipOnDrop() const override { return skip; }
    bool skip = false;
};

class VideoMediaTextureOutputTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        SetVideoTimingClock(&TextureOutputTime);
        s_TextureCatchUps.clear();
    }
    void TearDown() override
    {
        SetVideoTimingClock(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    static void Decode(VideoMediaOutput& output, VideoClipMedia& media, std::atomic<uint32_t>* generation = nullptr)
    {
        JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kNeverHandOver);
        JobFence fence;
        output.ScheduleDecode(fence, {}, media, false, generation, dispatcher, JobFence(), 1.0f);
        if (generation != nullptr)
            generation->fetch_add(1);
        dispatcher.Flush();
        SyncFences(&fence, 1);
    }
};
INSTANTIATE_TEST_SUITE_P(Workers, VideoMediaTextureOutputTest, ::testing::Values(0, 3));
} // namespace

// An opened media that makes textures gets the texture output, any other the memory
// output; the texture output wraps nothing at the loop point and flushes without a job.
TEST_P(VideoMediaTextureOutputTest, AMediaMakingTexturesGetsTheTextureOutput)
{
    TestTextureVideoClipMedia textures(10, 25.0);
    TestVideoClipMedia memory(10, 25.0);
    std::unique_ptr<VideoMediaOutput> textureOutput(CreateVideoMediaOutput(textures, true, 16));
    std::unique_ptr<VideoMediaOutput> memoryOutput(CreateVideoMediaOutput(memory, true, 16));
    VideoMediaTextureOutput* output = dynamic_cast<VideoMediaTextureOutput*>(textureOutput.get());
    ASSERT_NE(nullptr, output);
    EXPECT_NE(nullptr, dynamic_cast<VideoMediaMemoryOutput*>(memoryOutput.get()));
    EXPECT_FALSE(output->DecoderWrapsLoop());
    EXPECT_EQ(1, output->GetPixelFormat());
    EXPECT_EQ(&textures, output->GetMedia());
    JobFence dependency = GetJobQueue().GetNoDependency();
    JobFence flushed;
    JobBatchDispatcher dispatcher;
    output->Flush(flushed, dispatcher, dependency);
    EXPECT_EQ(dependency, flushed);
    // Times after a loop point come one duration later.
    textures.made = 1;
    output->AddTimeOffset(0.4);
    double next = 0.0;
    ASSERT_TRUE(output->GetNextFrameTime(next));
    EXPECT_DOUBLE_EQ(0.4, next);
}

// A turn schedules a job for each of the eight slots; the media makes frames while it
// wants them, and a superseded generation makes none.
TEST_P(VideoMediaTextureOutputTest, DecodeJobsMakeFramesWhileTheMediaWantsThem)
{
    TestTextureVideoClipMedia media(10, 25.0);
    VideoMediaTextureOutput output(media);
    EXPECT_EQ(8, output.GetFreeFrameSlots());
    EXPECT_FALSE(output.IsReady());
    Decode(output, media);
    EXPECT_EQ(3, media.made);
    EXPECT_EQ(0, output.GetRunningDecodes());
    EXPECT_EQ(8, output.GetFreeFrameSlots());
    EXPECT_TRUE(output.IsReady());
    EXPECT_EQ(3u, output.GetBufferedFrameCount());

    TestTextureVideoClipMedia superseded(10, 25.0);
    VideoMediaTextureOutput other(superseded);
    std::atomic<uint32_t> generation{1};
    Decode(other, superseded, &generation);
    EXPECT_EQ(0, superseded.made);
    EXPECT_EQ(8, other.GetFreeFrameSlots());
}

// The media is asked for the frame at the looped or clamped time; a frame ahead of it is
// not shown; skipping playbacks that lag ask for a catch-up and show nothing, and others
// get no frame object but a true answer; without skipping the frame carries its time.
TEST_P(VideoMediaTextureOutputTest, TheFrameDueIsTheMediasAtTheWrappedTime)
{
    const struct
    {
        const char* name;
        bool loop, skip, playing;
        int made;
        double shift, time;
        bool result, frame, catchUp;
        double asked;
        int64_t index;
    } cases[] = {
        {"looping wraps the time", true, false, true, 10, 0.0, 0.45, true, true, false, 0.05, 1},
        {"the end clamps the time", false, false, true, 10, 0.0, 1.0, true, true, false, 0.4 - kVideoLatestBeforeEnd, 9},
        {"a frame just ahead is shown", false, false, true, 10, 4e-5, 0.08, true, true, false, 0.08, 2},
        {"a frame further ahead is not", false, false, true, 10, 6e-5, 0.08, false, false, false, 0.08, -1},
        {"skipping and in time", false, true, true, 10, 0.0, 0.1, true, false, false, 0.1, -1},
        {"skipping and lagging", false, true, true, 1, 0.0, 0.3, false, false, true, 0.3, -1},
        {"paused, lagging is fine", false, true, false, 1, 0.0, 0.3, true, false, false, 0.3, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_TextureCatchUps.clear();
        TestTextureVideoClipMedia media(10, 25.0);
        media.made = c.made;
        media.frameTimeShift = c.shift;
        VideoMediaTextureOutput output(media);
        output.SetCatchUpCallback(&NoteTextureCatchUp, nullptr);
        TextureSkippingPlayback playback;
        playback.loop = c.loop;
        playback.skip = c.skip;
        playback.playing = c.playing;
        playback.duration = 0.4f;
        playback.frameRate = 25.0f;
        VideoClipImage before;
        VideoClipImage* frame = &before;
        EXPECT_EQ(c.result, output.GetFrameForTime(playback, frame, c.time));
        ASSERT_EQ(1u, media.asked.size());
        EXPECT_NEAR(c.asked, media.asked[0], 1e-6);
        EXPECT_NE(&before, frame);
        EXPECT_EQ(c.frame, frame != nullptr);
        if (frame != nullptr)
        {
            EXPECT_EQ(c.index, frame->frameIndex);
            EXPECT_DOUBLE_EQ(output.GetLastFrameTime(), frame->time);
        }
        EXPECT_EQ(c.catchUp, !s_TextureCatchUps.empty());
    }
}

// Presenting copies the media's frame at the looped time into the target; a discontinuity
// (a flush pending or running) shows nothing.
TEST_P(VideoMediaTextureOutputTest, PresentingCopiesTheMediasFrameUnlessDiscontinuous)
{
    TestTextureVideoClipMedia media(10, 25.0);
    VideoMediaTextureOutput output(media);
    TestVideoPlayback playback;
    int64_t shown = -1;
    EXPECT_FALSE(output.PresentFrame(nullptr, nullptr, playback, true, shown, 0.45));
    EXPECT_TRUE(media.copies.empty());
    EXPECT_EQ(-1, shown);
    EXPECT_TRUE(output.PresentFrame(nullptr, nullptr, playback, false, shown, 0.45));
    ASSERT_EQ(1u, media.copies.size());
    EXPECT_NEAR(0.05, media.copies[0].time, 1e-9);
    EXPECT_EQ(1, shown);
}
