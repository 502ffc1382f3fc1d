#include <gtest/gtest.h>

#include <string>

#include "Modules/Video/TestWebmWriter.h"
#include "Modules/Video/VP8VideoMedia.h"
#include "Modules/Video/VideoClipPlayback.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Modules/Video/VideoPlaybackMgr.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/File/FileSystem.h"

namespace
{
class ManagerSource : public VideoSourceClock
{
public:
    double GetTime() const override { return now; }
    double now = 0.0;
};

double NoManagerTime()
{
    return 0.0;
}

// Keeps the background queue's one worker busy until the test lets go, so that an open job
// scheduled behind it waits.
std::atomic<bool> s_HoldBackgroundQueue{false};
std::atomic<bool> s_HoldStarted{false};
void HoldBackgroundQueue(void*)
{
    s_HoldStarted = true;
    SpinUntil([] { return !s_HoldBackgroundQueue.load(); });
}

class VideoPlaybackMgrTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        SetJobWorkerCountOverride(GetParam());
        // The job system's start keeps a background queue that exists already, so the queue
        // of one worker that the tests hold is made before it.
        CreateBackgroundJobQueue(1);
        InitJobSystem();
        SetVideoTimingClock(&NoManagerTime);
        webm_test::Movie movie;
        movie.frames = 40;
        movie.framesPerCluster = 8;
        movie.keyEvery = 8;
        m_Path = webm_test::WriteMovieFile(movie, "VideoPlaybackMgrTest.webm");
    }
    void TearDown() override
    {
        // A test that stopped early still lets the held worker go.
        s_HoldBackgroundQueue = false;
        VideoPlaybackMgr::Shutdown();
        SetVideoTimingClock(nullptr);
        DestroyBackgroundJobQueue();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        DestroyGlobalFileSystem();
    }

    VideoClipPlayback* Create(ManagerSource& source)
    {
        VideoPlayback* playback = VideoPlaybackMgr::CreatePlaybackForUrl(m_Path.c_str(), false, VideoPlaybackCallbacks(), true);
        EXPECT_NE(nullptr, playback);
        VideoClipPlayback* clip = static_cast<VideoClipPlayback*>(playback);
        clip->GetPresentationClock().SetTimeSource(&source);
        return clip;
    }
    static void Open(VideoClipPlayback* playback)
    {
        GetBackgroundJobQueue()->WaitForJob(playback->GetOpenFence());
        playback->Update();
        ASSERT_TRUE(playback->IsPrepared());
    }
    // Gives the playbacks back and runs the manager until they are deleted.
    static void ReleaseAll(std::initializer_list<VideoPlayback*> playbacks)
    {
        for (VideoPlayback* playback : playbacks)
            VideoPlaybackMgr::Release(playback);
        VideoPlaybackMgr& manager = *VideoPlaybackMgr::Get();
        manager.FinishDeferredDeletions();
        EXPECT_EQ(0u, manager.GetDeferredCount());
    }
    // Keeps the queue's one worker busy; it is held before anything else is queued, since a
    // worker that wakes to two jobs may take the later one first.
    static JobFence HoldTheBackgroundWorker()
    {
        s_HoldBackgroundQueue = true;
        s_HoldStarted = false;
        const JobFence hold = GetBackgroundJobQueue()->ScheduleJob(&HoldBackgroundQueue, nullptr);
        EXPECT_TRUE(SpinUntil([] { return s_HoldStarted.load(); }));
        return hold;
    }
    static void LetTheBackgroundWorkerGo(const JobFence& hold)
    {
        s_HoldBackgroundQueue = false;
        GetBackgroundJobQueue()->WaitForJob(hold);
    }

    static void RunJobs(VideoClipPlayback* playback)
    {
        JobFence fence = playback->GetDecodeFence();
        SyncFences(&fence, 1);
    }

    std::string m_Path;
};
INSTANTIATE_TEST_SUITE_P(Workers, VideoPlaybackMgrTest, ::testing::Values(0, 2));
} // namespace

TEST_P(VideoPlaybackMgrTest, CreatesClipPlaybacksOnlyForMediaItCanDecode)
{
    const VideoPlaybackCallbacks callbacks;
    EXPECT_EQ(nullptr, VideoPlaybackMgr::CreatePlaybackForUrl("", false, callbacks, true));
    EXPECT_EQ(nullptr, VideoPlaybackMgr::CreatePlaybackForUrl("movie.ogv", false, callbacks, true));
    EXPECT_EQ(nullptr, VideoPlaybackMgr::CreatePlaybackForUrl("movie.avi", false, callbacks, true));
    // Kind 0 would be the platform's; this platform's factory makes none.
    EXPECT_EQ(nullptr, VideoPlaybackMgr::CreatePlaybackForUrl("movie.mp4", true, callbacks, true));
    EXPECT_EQ(nullptr, VideoPlaybackMgr::CreatePlaybackForClip("data.resource", "intro.mov", 0, 0, 0, true, false, callbacks, true));
    VideoPlayback* clip = VideoPlaybackMgr::CreatePlaybackForClip(m_Path.c_str(), "intro.webm", 0, 0, 4, false, false, callbacks, true);
    ASSERT_NE(nullptr, clip);
    // It comes back before it has opened.
    EXPECT_FALSE(clip->IsPrepared());
    ASSERT_EQ(1u, VideoPlaybackMgr::Get()->GetClipPlaybacks().size());
    GetBackgroundJobQueue()->WaitForJob(static_cast<VideoClipPlayback*>(clip)->GetOpenFence());
    VideoPlaybackMgr::Get()->Update();
    EXPECT_TRUE(clip->IsPrepared());
    EXPECT_EQ(40u, clip->GetFrameCount());
    ReleaseAll({clip});
}

TEST_P(VideoPlaybackMgrTest, DecodeTurnsGoToTheLeastBuffered)
{
    ManagerSource first;
    ManagerSource second;
    VideoClipPlayback* a = Create(first);
    VideoClipPlayback* b = Create(second);
    Open(a);
    Open(b);
    VideoPlaybackMgr& manager = *VideoPlaybackMgr::Get();
    // Both are stopped: the second pass takes them, equal scores going to the earlier one.
    EXPECT_EQ(a, manager.PickNextDecode());
    EXPECT_EQ(1u, a->m_RecentPicks);
    ASSERT_EQ(1u, manager.GetDecodeHistory().size());

    a->StartPlayback();
    b->StartPlayback();
    // a fills its pool, then shows six frames: ten buffered, six slots free.
    JobBatchDispatcher dispatcher;
    a->ScheduleDecodeJobs(dispatcher);
    dispatcher.Flush();
    RunJobs(a);
    first.now = 0.21;
    int64_t shown = -1;
    ASSERT_TRUE(a->UpdateFrame(nullptr, &shown));
    EXPECT_EQ(5, shown);
    EXPECT_EQ(10u, a->GetOutput()->GetBufferedFrameCount());
    // b has nothing buffered: it wins although it came later and a was picked before.
    EXPECT_EQ(b, manager.PickNextDecode());

    // A paused playback is picked only when no playing one needs decoding.
    b->PausePlayback();
    EXPECT_EQ(a, manager.PickNextDecode());
    ReleaseAll({a, b});
}

TEST_P(VideoPlaybackMgrTest, OnePlaybackKeepsNoHistory)
{
    ManagerSource source;
    VideoClipPlayback* only = Create(source);
    Open(only);
    only->StartPlayback();
    VideoPlaybackMgr& manager = *VideoPlaybackMgr::Get();
    EXPECT_EQ(only, manager.PickNextDecode());
    EXPECT_TRUE(manager.GetDecodeHistory().empty());
    EXPECT_EQ(0u, only->m_RecentPicks);
    // A frame of the manager schedules its jobs; once its pool is full it is not picked.
    manager.Update();
    RunJobs(only);
    EXPECT_EQ(nullptr, manager.PickNextDecode());
    ReleaseAll({only});
}

TEST_P(VideoPlaybackMgrTest, APlaybackStillOpeningIsDeletedOnceItsOpenJobEnded)
{
    const int live = VP8VideoMedia::GetLiveCount();
    ASSERT_EQ(1u, GetBackgroundJobQueue()->GetQueue().GetWorkerCount());
    const JobFence hold = HoldTheBackgroundWorker();
    ManagerSource source;
    VideoClipPlayback* playback = Create(source);
    EXPECT_EQ(live + 1, VP8VideoMedia::GetLiveCount());
    VideoPlaybackMgr& manager = *VideoPlaybackMgr::Get();
    EXPECT_FALSE(playback->IsOpenJobDone());
    VideoPlaybackMgr::Release(playback);
    // Its open job has not run: it is only marked and kept.
    EXPECT_EQ(1u, manager.GetClipPlaybacks().size());
    manager.Update();
    EXPECT_EQ(1u, manager.GetClipPlaybacks().size());
    LetTheBackgroundWorkerGo(hold);
    GetBackgroundJobQueue()->WaitForJob(playback->GetOpenFence());
    // Its next update finishes the open and releases it; its last job hands it over.
    manager.Update();
    EXPECT_TRUE(manager.GetClipPlaybacks().empty());
    manager.FinishDeferredDeletions();
    EXPECT_EQ(0u, manager.GetDeferredCount());
    EXPECT_EQ(live, VP8VideoMedia::GetLiveCount());
}

TEST_P(VideoPlaybackMgrTest, AnOpenedPlaybackIsDeletedAfterItsJobs)
{
    const int live = VP8VideoMedia::GetLiveCount();
    ManagerSource source;
    VideoClipPlayback* playback = Create(source);
    Open(playback);
    playback->StartPlayback();
    VideoPlaybackMgr& manager = *VideoPlaybackMgr::Get();
    manager.Update();
    VideoPlaybackMgr::Release(playback);
    EXPECT_TRUE(manager.GetClipPlaybacks().empty());
    manager.FinishDeferredDeletions();
    EXPECT_EQ(0u, manager.GetDeferredCount());
    EXPECT_EQ(live, VP8VideoMedia::GetLiveCount());
    // Releasing nothing, or without a manager, does nothing.
    VideoPlaybackMgr::Release(nullptr);
    VideoPlaybackMgr::Shutdown();
    VideoPlaybackMgr::Release(playback);
}

// The manager's shut-down finishes the playbacks given back while they still open: their
// opens end (the held worker's queue runs the open on the waiting thread) and they are
// deleted with the manager, none left behind for updates that no longer come.
TEST_P(VideoPlaybackMgrTest, ShutDownDeletesThePlaybacksGivenBackWhileOpening)
{
    const int live = VP8VideoMedia::GetLiveCount();
    ASSERT_EQ(1u, GetBackgroundJobQueue()->GetQueue().GetWorkerCount());
    const JobFence hold = HoldTheBackgroundWorker();
    ManagerSource source;
    VideoClipPlayback* playback = Create(source);
    VideoPlaybackMgr::Release(playback);
    EXPECT_FALSE(playback->IsOpenJobDone());
    VideoPlaybackMgr::Shutdown();
    EXPECT_EQ(nullptr, VideoPlaybackMgr::Get());
    EXPECT_EQ(live, VP8VideoMedia::GetLiveCount());
    LetTheBackgroundWorkerGo(hold);
}
