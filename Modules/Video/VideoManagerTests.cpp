/*
 * Drives the manager through a shared player fixture with a settable clock and a playback factory
 * whose playbacks become ready on demand. The tests cover internal time, registration, the engine
 * pause, installation of the module's hooks and the frame callbacks with rendering off.
 */
#include <gtest/gtest.h>

#include "Modules/Video/VideoPlayerTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
using VideoManagerTest = VideoPlayerTest;

TEST_F(VideoManagerTest, TheFirstUpdateAdvancesTheInternalTimeByNothing)
{
    // Far from zero on purpose: a manager that measured from 0 would report 500 after the first
    // frame. The step of 0.25 is exact in binary, so the times can be compared for equality.
    Now() = 500.0;
    Frame();
    EXPECT_EQ(0.0, Manager().GetInternalTime().time);
    Now() = 500.25;
    Frame();
    EXPECT_EQ(0.25, Manager().GetInternalTime().time);
    EXPECT_EQ(VideoReferenceTime::kRunning, Manager().GetInternalTime().state);
}

TEST_F(VideoManagerTest, APlayerIsListedOnceAndAnAbsentOneIsRemovedSilently)
{
    VideoPlayer* player = MakePlayer(nullptr);
    ASSERT_EQ(1u, Manager().GetPlayers().size());
    LogCapture log;
    Manager().AddVideoPlayer(player);
    Manager().AddVideoPlayer(nullptr);
    // One warning for the duplicate and one for null.
    EXPECT_EQ(2, log.Count("VideoManager::AddVideoPlayer() : Invalid VideoPlayer"));
    EXPECT_EQ(1u, Manager().GetPlayers().size());
    log.Clear();
    Manager().RemoveVideoPlayer(player);
    // The second removal finds nothing, and the empty log below shows that this is not reported.
    Manager().RemoveVideoPlayer(player);
    EXPECT_TRUE(Manager().GetPlayers().empty());
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(VideoManagerTest, ThePauseHoldsPlayersAndDropsTheirWaitingPlaysAndSeeks)
{
    VideoPlayer* playing = MakePlayer(MakeClip());
    playing->SetPlayCondition(kVideoPlayRequested);
    // Taken before the next player asks to play, since `last` refers to the factory's most recent
    // playback.
    TestVideoNativePlayback* playback = m_Factory.last;
    VideoPlayer* waiting = MakePlayer(MakeClip());
    waiting->SetPlayCondition(kVideoPlayRequested);
    waiting->SeekToTime(nullptr, nullptr, 2.0);
    ASSERT_TRUE(waiting->IsPlayPending());
    // Only the first playback is made ready, so after the frame one player is playing and the
    // other still has its play and seek waiting.
    playback->ready = true;
    Frame();
    ASSERT_TRUE(playing->IsPlaying());

    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    EXPECT_TRUE(Manager().IsPaused());
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_FALSE(waiting->IsPlayPending());
    // Here -1 stands for no pending seek; the requested seek to 2.0 is gone.
    EXPECT_EQ(-1.0, waiting->GetPendingSeek());

    // Added while paused: held until the engine runs again.
    VideoPlayer* late = MakePlayer(MakeClip());
    EXPECT_FALSE(late->IsEngineRunning());
    late->SetPlayCondition(kVideoPlayRequested);
    m_Factory.last->ready = true;
    Frame();
    EXPECT_FALSE(late->IsPlaying());

    // No frame runs between this call and the checks, so the players must start from the pause
    // notification itself.
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    EXPECT_TRUE(playing->IsPlaying()) << "its play was requested";
    EXPECT_TRUE(late->IsPlaying());
    EXPECT_FALSE(waiting->IsPlaying()) << "its waiting play was dropped";
}

TEST_F(VideoManagerTest, TheModuleInstallsItsFrameSystemsAndPauseHookOnce)
{
    VideoModuleInitialize();
    // The second call is the point of the test: after it, a single clean-up must still remove
    // everything.
    VideoModuleInitialize();
    EXPECT_EQ(&UpdateVideo, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateUpdateVideo]);
    EXPECT_EQ(&UpdateVideoPostLate, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateUpdateVideo]);
    VideoModuleCleanup();
    EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreUpdateUpdateVideo]);
    EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateUpdateVideo]);
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    EXPECT_FALSE(Manager().IsPaused()) << "one hook, removed by the one clean-up";
}

TEST_F(VideoManagerTest, WithRenderingOffOnlyTheUpdateRuns)
{
    // Player-loop settings are global, so they are reset at the start and again at the end to keep
    // this test apart from the others.
    ResetPlayerLoopFrameValues();
    SetPlayerRenderingEnabled(false);
    Now() = 10.0;
    UpdateVideo();
    Now() = 11.0;
    UpdateVideo();
    // The first update sets the starting point at 10.0 and the second adds 11.0 - 10.0 = 1.0, with
    // rendering off throughout.
    EXPECT_EQ(1.0, Manager().GetInternalTime().time);
    // No device either: the post-late pass returns before touching a player.
    UpdateVideoPostLate();
    SetPlayerRenderingEnabled(true);
    UpdateVideoPostLate();
    ResetPlayerLoopFrameValues();
}
} // namespace
