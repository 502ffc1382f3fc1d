#include <gtest/gtest.h>

#include "Modules/Video/VideoPlayerTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
const char* const kDirectAudioWarning = "Direct audio output mode not yet supported for this VideoPlayer backend. Use the AudioSource output mode instead.";

TEST_F(VideoPlayerTest, PlayWithoutClipOrURLDoesNothingAndReportsNothing)
{
    VideoPlayer* player = MakePlayer(nullptr);
    player->SetPlayCondition(kVideoPlayRequested);
    Frame();
    EXPECT_EQ(nullptr, player->GetPlayback());
    EXPECT_FALSE(player->IsPreparing());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(m_Factory.requests.empty());
}

TEST_F(VideoPlayerTest, AFailedCreationNamesTheChosenSourceWithoutACodeText)
{
    struct Case
    {
        const char* name;
        int32_t dataSource;
        const char* url;
        bool refuse;
        const char* expected;
    };
    const Case cases[] = {
        {"URL source with an empty URL and a clip", kVideoSourceURL, "", false, "VideoPlayer cannot play url : "},
        {"clip refused by the platform names the original path", kVideoSourceClip, "", true, "VideoPlayer cannot play clip : Assets/Movies/intro.mp4"},
        {"URL refused keeps the query, drops the user info", kVideoSourceURL, "https://ann:secret@cdn.example/a.mp4?t=1", true,
         "VideoPlayer cannot play url : https://cdn.example/a.mp4?t=1"},
    };
    for (const Case& c : cases)
    {
        Events().clear();
        m_Factory.refuse = c.refuse;
        VideoClip* clip = MakeClip();
        clip->SetName("Intro");
        VideoPlayer* player = MakePlayer(clip);
        player->m_DataSource = c.dataSource;
        player->m_Url = c.url;
        player->SetPlayCondition(kVideoPlayRequested);
        EXPECT_EQ(nullptr, player->GetPlayback()) << c.name;
        EXPECT_FALSE(player->IsPreparing()) << c.name;
        EXPECT_TRUE(Events().empty()) << c.name << ": events wait for the update";
        Frame();
        ASSERT_EQ(1u, ErrorMessages().size()) << c.name;
        EXPECT_EQ(c.expected, ErrorMessages()[0]) << c.name;
    }
}

TEST_F(VideoPlayerTest, APlaybackStatusIsReportedWithItsTextAndStopsThePlayer)
{
    struct Case
    {
        int32_t status;
        const char* text;
    };
    const Case cases[] = {
        {2, "Cannot read file."},
        {3, "Unexpected error code (3)."},
        {8, "Resource not availble."},
        {42, "Unexpected error code (42)."},
    };
    for (const Case& c : cases)
    {
        Events().clear();
        VideoPlayer* player = MakePlayer(MakeClip());
        player->SetPlayCondition(kVideoPlayRequested);
        ASSERT_NE(nullptr, m_Factory.last);
        m_Factory.last->status = c.status;
        Frame();
        EXPECT_EQ(nullptr, player->GetPlayback());
        EXPECT_FALSE(player->IsPlayRequested());
        ASSERT_EQ(1u, ErrorMessages().size());
        EXPECT_EQ(std::string("VideoPlayer cannot play clip : Assets/Movies/intro.mp4\n\n") + c.text, ErrorMessages()[0]);
    }
}

TEST_F(VideoPlayerTest, AnErrorInTheFrameThePlaybackBecomesReadyRaisesNoPreparation)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    player->SetPlayCondition(kVideoPlayRequested);
    ASSERT_NE(nullptr, m_Factory.last);
    m_Factory.last->ready = true;
    m_Factory.last->status = 2;
    Frame();
    EXPECT_EQ(nullptr, player->GetPlayback());
    EXPECT_EQ(std::vector<VideoPlayerEventKind>{kVideoEventErrorReceived}, EventKinds()) << "the stopped player is not reported prepared";
}

TEST_F(VideoPlayerTest, APlayWhilePreparingWaitsForTheFirstFrameOnlyWhenAsked)
{
    for (bool wait : {true, false})
    {
        Events().clear();
        VideoPlayer* player = MakePlayer(MakeClip());
        player->m_WaitForFirstFrame = wait;
        player->SetPlayCondition(kVideoPlayRequested);
        TestVideoNativePlayback* playback = m_Factory.last;
        ASSERT_NE(nullptr, playback);
        EXPECT_TRUE(player->IsPreparing());
        EXPECT_EQ(wait, player->IsPlayPending());
        EXPECT_EQ(wait ? 0 : 1, playback->starts);
        Frame();
        EXPECT_EQ(wait ? 0 : 1, playback->starts) << "not ready yet";
        playback->ready = true;
        Frame();
        EXPECT_TRUE(player->IsPrepared());
        EXPECT_FALSE(player->IsPreparing());
        EXPECT_EQ(1, playback->starts) << "started in the frame it became prepared";
        EXPECT_TRUE(player->IsPlaying());
        // Waiting, the start comes from the preparation, before its completion event.
        EXPECT_EQ((std::vector<VideoPlayerEventKind>{kVideoEventStarted, kVideoEventPrepareCompleted}), EventKinds());
        player->Stop();
    }
}

TEST_F(VideoPlayerTest, PlayOnAFinishedVideoSeeksToTheStartFirst)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    player->SetPlayCondition(kVideoPlayRequested);
    TestVideoNativePlayback* playback = m_Factory.last;
    playback->ready = true;
    Frame();
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_TRUE(playback->seeks.empty()) << "at time 0 of 100 frames nothing is sought";

    // The end pauses the player and clears the play request.
    playback->time = 99.0 / 25.0;
    LastCallbacks().reachedEnd(LastCallbacks().userData);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPlayRequested());
    Events().clear();
    Frame();
    EXPECT_EQ(std::vector<VideoPlayerEventKind>{kVideoEventLoopPointReached}, EventKinds());

    Events().clear();
    player->SetPlayCondition(kVideoPlayRequested);
    ASSERT_EQ(1u, playback->seeks.size());
    EXPECT_EQ(0.0, playback->seeks[0].time);
    EXPECT_TRUE(player->IsPlaying());
    playback->CompleteSeek();
    Frame();
    EXPECT_EQ((std::vector<VideoPlayerEventKind>{kVideoEventStarted, kVideoEventSeekCompleted}), EventKinds());
}

TEST_F(VideoPlayerTest, ALoopingPlayerKeepsPlayingAtItsEnd)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    player->m_Looping = true;
    player->SetPlayCondition(kVideoPlayRequested);
    m_Factory.last->ready = true;
    Frame();
    EXPECT_TRUE(m_Factory.last->loop) << "the settings reach the playback once prepared";
    LastCallbacks().reachedEnd(LastCallbacks().userData);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsPlayRequested());
}

TEST_F(VideoPlayerTest, SeeksWaitUntilThePlaybackIsPrepared)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    player->SeekToFrame(12);
    EXPECT_EQ(12.0, player->GetPendingSeek());
    EXPECT_FALSE(player->IsPendingSeekByTime());
    player->SetPlayCondition(kVideoPlayRequested);
    TestVideoNativePlayback* playback = m_Factory.last;
    player->SeekToTime(nullptr, nullptr, 1.5);
    EXPECT_TRUE(playback->seeks.empty()) << "preparing";
    playback->ready = true;
    Frame();
    ASSERT_EQ(1u, playback->seeks.size());
    EXPECT_EQ(1.5, playback->seeks[0].time);
    EXPECT_EQ(-1.0, player->GetPendingSeek());
}

TEST_F(VideoPlayerTest, RefusedURLsRaiseAnErrorAndKeepTheOldURL)
{
    VideoPlayer* player = MakePlayer(nullptr);
    player->m_Url = "https://cdn.example/old.mp4";
    player->m_DataSource = kVideoSourceClip;
    struct Case
    {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"movie.ogv", "Can't play movie [movie.ogv]"},
        {"notes.txt", "Can't play movie [notes.txt]"},
        {"", "Can't play movie []"},
        {"ftp://joe:pw@files.example/a.ogv?x=1", "Can't play movie [ftp://files.example/a.ogv?x=1]"},
    };
    for (const Case& c : cases)
    {
        Events().clear();
        player->SetUrl(c.url);
        Frame();
        EXPECT_EQ(std::vector<std::string>{c.expected}, ErrorMessages()) << c.url;
        EXPECT_EQ(std::string("https://cdn.example/old.mp4"), player->m_Url.c_str());
        EXPECT_EQ(kVideoSourceClip, player->m_DataSource);
    }
}

TEST_F(VideoPlayerTest, AnAcceptedURLSwitchesTheSourceAndPlaysOnAwake)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    player->m_PlayOnAwake = true;
    player->SetPlayCondition(kVideoPlayRequested);
    ASSERT_NE(nullptr, m_Factory.last);
    player->SetUrl("https://cdn.example/new.mp4");
    EXPECT_EQ(kVideoSourceURL, player->m_DataSource);
    EXPECT_EQ(std::string("https://cdn.example/new.mp4"), player->m_Url.c_str());
    ASSERT_EQ(2u, m_Factory.requests.size()) << "the clip's playback is stopped and one for the URL made";
    EXPECT_EQ(std::string("https://cdn.example/new.mp4"), m_Factory.requests[1].path.c_str());
    EXPECT_NE(nullptr, player->GetPlayback());
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(VideoPlayerTest, ConsistencyBoundsTheTracksAndTrimsTheURL)
{
    VideoPlayer* player = MakePlayer(nullptr);
    player->m_DataSource = kVideoSourceURL;
    player->m_Url = " \t \t";
    player->m_ControlledAudioTrackCount = 100;
    player->CheckConsistency();
    EXPECT_TRUE(player->m_Url.empty());
    EXPECT_EQ(64, player->m_ControlledAudioTrackCount);
    EXPECT_EQ(64u, player->m_EnabledAudioTracks.size());
    EXPECT_EQ(64u, player->m_DirectAudioMutes.size());
    EXPECT_TRUE(player->m_EnabledAudioTracks[63]);
    EXPECT_EQ(1.0f, player->m_DirectAudioVolumes[63]);

    player->m_EnabledAudioTracks[1] = false;
    player->m_DirectAudioVolumes[1] = 0.25f;
    player->m_ControlledAudioTrackCount = 2;
    player->CheckConsistency();
    ASSERT_EQ(2u, player->m_EnabledAudioTracks.size());
    EXPECT_FALSE(player->m_EnabledAudioTracks[1]) << "shrinking keeps the rest";
    EXPECT_EQ(0.25f, player->m_DirectAudioVolumes[1]);

    VideoClip* clip = MakeClip();
    clip->m_AudioChannelCount.assign(3, uint16_t(2));
    player->m_DataSource = kVideoSourceClip;
    player->m_VideoClip = PPtr<VideoClip>(clip);
    player->CheckConsistency();
    EXPECT_EQ(3, player->m_ControlledAudioTrackCount) << "a clip's tracks decide";
}

TEST_F(VideoPlayerTest, FrameReadyComesOnlyForNewIndicesAndOnlyWhenEnabled)
{
    for (bool enabled : {true, false})
    {
        Events().clear();
        VideoPlayer* player = MakeTexturePlayer(MakeClip());
        player->m_FrameReadyEventEnabled = enabled;
        player->SetPlayCondition(kVideoPlayRequested);
        TestVideoNativePlayback* playback = m_Factory.last;
        playback->ready = true;
        Frame();
        ASSERT_EQ(player->m_TargetTexture.Get(), player->GetOutputTexture()) << "a target of the video's size is the output";
        EXPECT_TRUE(player->IsOutputTargetTexture());
        Events().clear();
        playback->hasFrame = true;
        std::vector<int64_t> frames;
        for (int64_t index : {0, 0, 1, 1, 3})
        {
            playback->nextFrame = index;
            Frame();
        }
        EXPECT_TRUE(player->IsFirstFrameShown());
        for (const RecordedVideoEvent& recorded : Events())
            if (recorded.event.kind == kVideoEventFrameReady)
                frames.push_back(recorded.event.frame);
        EXPECT_EQ(enabled ? (std::vector<int64_t>{0, 1, 3}) : std::vector<int64_t>{}, frames);
        player->Stop();
        EXPECT_EQ(nullptr, player->GetOutputTexture());
    }
}

TEST_F(VideoPlayerTest, DirectAudioThatThePlaybackCannotGiveIsWarnedAbout)
{
    struct Case
    {
        const char* name;
        bool directAudio;
        bool trackEnabled;
        int warnings;
    };
    // Without an audio manager audio counts as disabled, so direct output is never there.
    const Case cases[] = {
        {"enabled track", true, true, 1},
        {"no enabled track", true, false, 0},
    };
    for (const Case& c : cases)
    {
        VideoPlayer* player = MakePlayer(MakeClip());
        player->m_AudioOutputMode = kVideoAudioOutputDirect;
        player->m_EnabledAudioTracks[0] = c.trackEnabled;
        m_Factory.refuse = false;
        LogCapture log;
        player->SetPlayCondition(kVideoPlayRequested);
        EXPECT_EQ(c.warnings, log.Count(kDirectAudioWarning)) << c.name;
        player->Stop();
    }
}

TEST_F(VideoPlayerTest, ResetChoosesModesFromTheGameObjectsComponents)
{
    VideoPlayer* player = MakePlayer(nullptr);
    EXPECT_EQ(kVideoRenderRenderTexture, player->m_RenderMode) << "no renderer and no camera";
    EXPECT_EQ(kVideoAudioOutputDirect, player->m_AudioOutputMode) << "no audio source";
    EXPECT_EQ(std::string("_MainTex"), player->m_TargetMaterialProperty.c_str());
    EXPECT_EQ(1, player->m_ControlledAudioTrackCount);
    EXPECT_EQ(kVideoAspectFitHorizontally, player->m_AspectRatio);

    VideoPlayer* loose = NewObject<VideoPlayer>();
    loose->Reset();
    EXPECT_EQ(kVideoRenderAPIOnly, loose->m_RenderMode);
    EXPECT_EQ(kVideoAudioOutputAudioSource, loose->m_AudioOutputMode);
    Object::DestroyPersistentAware(loose);
}

TEST_F(VideoPlayerTest, DisablingStopsAndUnregisters)
{
    VideoPlayer* player = MakePlayer(MakeClip());
    ASSERT_EQ(1u, Manager().GetPlayers().size());
    player->SetPlayCondition(kVideoPlayRequested);
    ASSERT_NE(nullptr, player->GetPlayback());
    player->SetEnabled(false);
    EXPECT_EQ(nullptr, player->GetPlayback());
    EXPECT_EQ(nullptr, m_Factory.last) << "the playback was given back and deleted";
    EXPECT_TRUE(Manager().GetPlayers().empty());
}
} // namespace
