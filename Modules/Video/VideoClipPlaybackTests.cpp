#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Video/TestWebmWriter.h"
#include "Modules/Video/VideoClipPlayback.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/File/FileSystem.h"

namespace
{
class ManualSource : public VideoSourceClock
{
public:
    double GetTime() const override { return now; }
    double now = 0.0;
};

int s_ReachedEnd = 0;
void NoteReachedEnd(void*)
{
    ++s_ReachedEnd;
}

std::vector<int> s_SeeksDone;
void NoteFirstSeek(void*)
{
    s_SeeksDone.push_back(1);
}
void NoteSecondSeek(void*)
{
    s_SeeksDone.push_back(2);
}

double NoTime()
{
    return 0.0;
}

class VideoClipPlaybackTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        SetJobWorkerCountOverride(GetParam());
        // The job system's start keeps a background queue that exists already: the queue of
        // one worker is made before it.
        CreateBackgroundJobQueue(1);
        InitJobSystem();
        SetVideoTimingClock(&NoTime);
        s_ReachedEnd = 0;
        s_SeeksDone.clear();
    }
    void TearDown() override
    {
        SetVideoTimingClock(nullptr);
        DestroyBackgroundJobQueue();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        DestroyGlobalFileSystem();
    }

    std::string WriteMovie(int frames)
    {
        webm_test::Movie movie;
        movie.frames = frames;
        movie.framesPerCluster = 8;
        movie.keyEvery = 8;
        return webm_test::WriteMovieFile(movie, std::string("VideoClipPlaybackTest_") + std::to_string(frames) + ".webm");
    }

    std::unique_ptr<VideoClipPlayback> Make(const std::string& path, int32_t kind = 6)
    {
        VideoPlaybackRequest request;
        request.path = path.c_str();
        request.originalPath = path.c_str();
        request.kind = kind;
        request.callbacks.reachedEnd = &NoteReachedEnd;
        std::unique_ptr<VideoClipPlayback> playback(new VideoClipPlayback(request, 16));
        playback->GetPresentationClock().SetTimeSource(&m_Source);
        return playback;
    }

    // Waits for the open job and lets the playback finish opening.
    static void Open(VideoClipPlayback& playback)
    {
        GetBackgroundJobQueue()->WaitForJob(playback.GetOpenFence());
        playback.Update();
    }

    // One frame of the manager: the playback schedules its jobs and they run to their end.
    static void Schedule(VideoClipPlayback& playback)
    {
        JobBatchDispatcher dispatcher;
        playback.ScheduleDecodeJobs(dispatcher);
        dispatcher.Flush();
        JobFence fence = playback.GetDecodeFence();
        SyncFences(&fence, 1);
    }

    ManualSource m_Source;
};
INSTANTIATE_TEST_SUITE_P(Workers, VideoClipPlaybackTest, ::testing::Values(0, 2));
} // namespace

TEST_P(VideoClipPlaybackTest, KindsWithoutAMediaFailAtOnce)
{
    for (const char* path : {"movie.ogv", "movie.avi"})
    {
        std::unique_ptr<VideoClipPlayback> playback = Make(path);
        EXPECT_EQ(nullptr, playback->GetMedia()) << path;
        EXPECT_EQ(2, playback->GetStatus());
        EXPECT_FLOAT_EQ(30.0f, playback->GetFrameRate());
        EXPECT_FLOAT_EQ(0.0f, playback->GetDuration());
        EXPECT_EQ(0u, playback->GetFrameCount());
        EXPECT_EQ(1u, playback->GetPixelAspectRatioNumerator());
        EXPECT_TRUE(playback->CanDestroyNow());
    }
    std::unique_ptr<VideoClipPlayback> stored = Make("movie.webm", 3);
    EXPECT_EQ(2, stored->GetStatus());
}

TEST_P(VideoClipPlaybackTest, OpensInTheBackgroundAndIsReadyWhenHalfFull)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(WriteMovie(10));
    EXPECT_NE(nullptr, playback->GetMedia());
    EXPECT_FALSE(playback->IsPrepared());
    Open(*playback);
    EXPECT_TRUE(playback->IsPrepared());
    EXPECT_EQ(0, playback->GetStatus());
    EXPECT_EQ(16u, playback->GetWidth());
    EXPECT_FLOAT_EQ(25.0f, playback->GetFrameRate());
    EXPECT_FLOAT_EQ(0.4f, playback->GetDuration());
    EXPECT_FALSE(playback->IsReady());
    Schedule(*playback);
    EXPECT_TRUE(playback->IsReady());
    // Reading the direct audio of a track that does not exist gives 0 and writes nothing.
    playback->SetDirectAudioVolume(3, 0.5f);
    EXPECT_FLOAT_EQ(0.0f, playback->GetDirectAudioVolume(3));
}

TEST_P(VideoClipPlaybackTest, AMissingFileFailsAndCanBeDestroyed)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(::testing::TempDir() + "VideoClipPlaybackTest_missing.webm");
    GetBackgroundJobQueue()->WaitForJob(playback->GetOpenFence());
    EXPECT_TRUE(playback->CanDestroyNow());
    playback->Update();
    EXPECT_EQ(2, playback->GetStatus());
    EXPECT_FALSE(playback->IsPrepared());
    EXPECT_EQ(nullptr, playback->GetMedia());
}

TEST_P(VideoClipPlaybackTest, NearSeeksNeedNoJob)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(WriteMovie(20));
    Open(*playback);
    Schedule(*playback);
    playback->StartPlayback();
    // Inside the current frame: done at once.
    playback->SeekToTime(&NoteFirstSeek, nullptr, 0.01);
    EXPECT_EQ(std::vector<int>{1}, s_SeeksDone);
    EXPECT_FALSE(playback->HasPendingSeek());
    EXPECT_NEAR(0.01, playback->GetTime(), 1e-9);
    // One frame ahead: a step, without a job.
    playback->SeekToTime(&NoteSecondSeek, nullptr, 0.04);
    EXPECT_EQ((std::vector<int>{1, 2}), s_SeeksDone);
    EXPECT_FALSE(playback->HasPendingSeek());
    EXPECT_NEAR(0.04, playback->GetTime(), 1e-9);
}

TEST_P(VideoClipPlaybackTest, FarSeeksAreClampedAndOnlyTheLastPendingOneRuns)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(WriteMovie(20));
    Open(*playback);
    Schedule(*playback);
    playback->StartPlayback();
    struct Case
    {
        double time;
        double landed;
    };
    const Case cases[] = {{5.0, 19 * 0.04}, {-3.0, 0.0}, {0.4, 0.4}};
    for (const Case& test : cases)
    {
        s_SeeksDone.clear();
        // Start from the middle so that no seek is a near one.
        playback->GetPresentationClock().SetTime(0.2);
        playback->SeekToTime(&NoteFirstSeek, nullptr, 0.6);
        playback->SeekToTime(&NoteSecondSeek, nullptr, test.time);
        EXPECT_TRUE(playback->HasPendingSeek());
        EXPECT_FALSE(playback->IsReady());
        Schedule(*playback);
        EXPECT_EQ(1u, playback->GetSeekOperationCount());
        playback->Update();
        EXPECT_EQ(std::vector<int>{2}, s_SeeksDone) << test.time;
        EXPECT_NEAR(test.landed, playback->GetPresentationClock().GetClockTime(), 1e-9) << test.time;
        EXPECT_FALSE(playback->HasPendingSeek());
    }
}

TEST_P(VideoClipPlaybackTest, TwoScheduledSeeksCompleteInOrder)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(WriteMovie(20));
    Open(*playback);
    Schedule(*playback);
    playback->StartPlayback();
    playback->GetPresentationClock().SetTime(0.2);
    playback->SeekToTime(&NoteFirstSeek, nullptr, 0.6);
    JobBatchDispatcher dispatcher;
    playback->ScheduleDecodeJobs(dispatcher);
    playback->SeekToTime(&NoteSecondSeek, nullptr, 0.12);
    playback->ScheduleDecodeJobs(dispatcher);
    EXPECT_EQ(2u, playback->GetSeekOperationCount());
    dispatcher.Flush();
    JobFence fence = playback->GetDecodeFence();
    SyncFences(&fence, 1);
    playback->Update();
    EXPECT_EQ((std::vector<int>{1, 2}), s_SeeksDone);
    EXPECT_NEAR(0.12, playback->GetPresentationClock().GetClockTime(), 1e-9);
}

TEST_P(VideoClipPlaybackTest, ANonLoopingClipEndsAtItsLastFrame)
{
    std::unique_ptr<VideoClipPlayback> playback = Make(WriteMovie(100));
    Open(*playback);
    playback->SetSkipOnDrop(false);
    playback->StartPlayback();
    int64_t lastShown = -1;
    // Each frame of the test is a frame of the clip: 1/25 s later.
    for (int turn = 0; turn < 400 && playback->IsPlaying(); ++turn)
    {
        Schedule(*playback);
        m_Source.now += 0.04;
        int64_t shown = -1;
        if (playback->UpdateFrame(nullptr, &shown))
            lastShown = shown;
        playback->Update();
    }
    EXPECT_FALSE(playback->IsPlaying());
    EXPECT_EQ(99, lastShown);
    EXPECT_EQ(1, s_ReachedEnd);
    // Further updates call nothing more.
    playback->Update();
    playback->Update();
    EXPECT_EQ(1, s_ReachedEnd);
}
