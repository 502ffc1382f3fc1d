#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Modules/Audio/AudioSource.h"
#include "Modules/Video/TestVideoPlayback.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::vector<int64_t> s_Dropped;
void NoteDropped(void*, int64_t frames)
{
    s_Dropped.push_back(frames);
}

int s_SeekDone = 0;
void NoteSeekDone(void*)
{
    ++s_SeekDone;
}

std::vector<double> s_TimesChanged;
void NoteTimeChanged(void*, double time)
{
    s_TimesChanged.push_back(time);
}

// Presents the frames in turn and returns what the dropped-frame callback heard.
std::vector<int64_t> Present(TestVideoPlayback& playback, std::initializer_list<int64_t> frames)
{
    s_Dropped.clear();
    for (int64_t frame : frames)
    {
        playback.nextFrame = frame;
        int64_t shown = -2;
        EXPECT_TRUE(playback.UpdateFrame(nullptr, &shown));
        EXPECT_EQ(frame, shown);
    }
    return s_Dropped;
}
} // namespace

TEST(VideoPlayback, CountsTheFramesSkippedBetweenTwoPresented)
{
    struct Case
    {
        std::initializer_list<int64_t> frames;
        std::vector<int64_t> dropped;
    };
    const Case cases[] = {
        {{10, 13}, {2}},
        {{98, 1}, {2}}, // looped over 100 frames
        {{10, 11, 12}, {}},
        {{5, -1, 9}, {}}, // -1 starts the count again
        {{20, 20}, {99}}, // the same frame again counts as a loop
    };
    for (const Case& test : cases)
    {
        TestVideoPlayback playback;
        playback.frameCount = 100;
        playback.SetFrameDroppedCallback(&NoteDropped, nullptr);
        playback.StartPlayback();
        EXPECT_EQ(test.dropped, Present(playback, test.frames));
    }
}

TEST(VideoPlayback, TheFirstFrameAfterASeekIsNeverCounted)
{
    TestVideoPlayback playback;
    playback.SetFrameDroppedCallback(&NoteDropped, nullptr);
    playback.StartPlayback();
    Present(playback, {10});
    s_SeekDone = 0;
    playback.Seek(&NoteSeekDone, nullptr, 5.0);
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_DOUBLE_EQ(5.0, playback.seeks[0].time);
    EXPECT_TRUE(playback.clock.m_UserSeek);
    // While the seek runs frames are shown without accounting.
    EXPECT_TRUE(Present(playback, {40}).empty());
    playback.clock.time = 5.0;
    playback.CompleteSeek();
    EXPECT_EQ(1, s_SeekDone);
    EXPECT_FALSE(playback.clock.m_UserSeek);
    EXPECT_TRUE(Present(playback, {150, 152}) == std::vector<int64_t>{1});

    // Paused, nothing is counted; a failed frame leaves the accounting as it was.
    playback.PausePlayback();
    EXPECT_TRUE(Present(playback, {160}).empty());
    playback.hasFrame = false;
    EXPECT_FALSE(playback.UpdateFrame(nullptr, nullptr));
}

TEST(VideoPlayback, StateChangesMoveTheClockAlong)
{
    TestVideoPlayback playback;
    EXPECT_FALSE(playback.IsClockRunning());
    playback.StartPlayback();
    EXPECT_TRUE(playback.playing);
    EXPECT_TRUE(playback.clock.IsPlaying());
    playback.PausePlayback();
    EXPECT_TRUE(playback.clock.IsPaused());
    EXPECT_TRUE(playback.IsClockRunning());
    playback.StopPlayback();
    EXPECT_FALSE(playback.IsClockRunning());

    // A speed change goes to the clock with the old and the new rate.
    VideoReferenceTime reference;
    reference.Reset();
    playback.SetReferenceClock(&reference, nullptr, nullptr);
    playback.StartPlayback();
    reference.time = 3.0;
    playback.SetPlaybackSpeed(0.0f);
    EXPECT_FLOAT_EQ(0.0f, playback.GetPlaybackSpeed());
    EXPECT_DOUBLE_EQ(3.0, playback.clock.GetReferenceTime(0.0));
}

TEST(VideoPlayback, ResyncSeeksAheadOfALargeDrift)
{
    TestVideoPlayback playback;
    VideoReferenceTime reference;
    reference.Reset();
    s_TimesChanged.clear();
    playback.SetReferenceClock(&reference, &NoteTimeChanged, nullptr);
    playback.StartPlayback();

    // 0.15 s behind at 30 fps is within five frames: nothing.
    reference.time = 10.0;
    playback.clock.time = 9.85;
    playback.Update();
    EXPECT_TRUE(playback.seeks.empty());

    // 1 s behind is clamped to 20 frames and seeks half of that ahead of the reference.
    playback.clock.time = 9.0;
    playback.Update();
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_NEAR(10.0 + 20.0 / 30.0 * 0.5, playback.seeks[0].time, 1e-6);
    EXPECT_TRUE(playback.clock.m_ResyncSeek);
    EXPECT_DOUBLE_EQ(0.75, playback.GetResyncLead());
    // No second resync while the first runs.
    playback.Update();
    EXPECT_EQ(1u, playback.seeks.size());
    playback.clock.time = 10.3;
    playback.CompleteSeek();
    EXPECT_FALSE(playback.clock.m_ResyncSeek);
    ASSERT_EQ(1u, s_TimesChanged.size());
    EXPECT_DOUBLE_EQ(10.3, s_TimesChanged[0]);

    // Still behind: the lead is now 0.75.
    reference.time = 20.0;
    playback.clock.time = 19.0;
    playback.Update();
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_NEAR(20.0 + 20.0 / 30.0 * 0.75, playback.seeks[0].time, 1e-6);
    playback.CompleteSeek();

    // Ahead: the lead starts again at 0.5 and the target stays at the clamp.
    playback.clock.time = 21.0;
    playback.Update();
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_NEAR(20.0 + 20.0 / 30.0 * 0.5, playback.seeks[0].time, 1e-6);
    EXPECT_DOUBLE_EQ(0.5, playback.GetResyncLead());
    playback.CompleteSeek();

    // Looping wraps a target past the duration; without looping it stops at the duration.
    playback.duration = 20.1f;
    playback.loop = true;
    reference.time = 20.0;
    playback.clock.time = 19.0;
    playback.Update();
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_NEAR(std::fmod(20.0 + 20.0 / 30.0 * 0.5, double(20.1f)), playback.seeks[0].time, 1e-6);
    playback.CompleteSeek();
    playback.loop = false;
    playback.clock.time = 19.0;
    playback.Update();
    ASSERT_EQ(1u, playback.seeks.size());
    EXPECT_NEAR(double(20.1f), playback.seeks[0].time, 1e-6);
    playback.CompleteSeek();

    // A playback that cannot set its time, or is not playing, is left alone.
    playback.canSetTime = false;
    playback.Update();
    EXPECT_TRUE(playback.seeks.empty());
}

TEST(VideoPlayback, MediaKindsComeFromTheExtension)
{
    struct Case
    {
        const char* path;
        int32_t kind;
    };
    const Case cases[] = {
        {"movies/intro.MP4", 0},         {"clip.mov", 0},      {"a.m4v", 0},       {"a.mpeg", 0},
        {"x.webm?q", 4},                 {"x.WebM", 4},        {"a.vp8", 4},       {"data.RESOURCE", 4},
        {"film.ogv", 3},                 {"http://host/stream", 0}, {"https://host/a.avi", 0},
        {"file:///data/a.avi", 6},       {"FILE://x/a.bin", 6}, {"local/a.avi", 6}, {"dir.webm/file", 6},
        {"noextension", 6},              {"http://host/a.webm?x=1", 4},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.kind, VideoPlayback::GetMediaKindFromPath(test.path)) << test.path;
    EXPECT_TRUE(VideoPlayback::CanPlayPath("a.mp4"));
    EXPECT_TRUE(VideoPlayback::CanPlayPath("a.webm"));
    EXPECT_FALSE(VideoPlayback::CanPlayPath("a.ogv"));
    EXPECT_FALSE(VideoPlayback::CanPlayPath("a.avi"));
}

TEST(VideoPlayback, TheDefaultPlatformFactoryTakesThePlatformsKindsOnly)
{
    struct Case { int32_t kind; bool taken; };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{3, false}, Case{4, false}, Case{6, false}})
    {
        EXPECT_EQ(c.taken, GetVideoNativePlaybackFactory().CanCreate(c.kind, true)) << c.kind;
        EXPECT_EQ(c.taken, GetVideoNativePlaybackFactory().CanCreate(c.kind, false)) << c.kind;
    }
    // Without the decode shader (none is loaded here) its playbacks report "Resource not
    // availble." and open nothing.
    std::unique_ptr<VideoNativePlayback> playback(GetVideoNativePlaybackFactory().Create(VideoPlaybackRequest(), 16));
    ASSERT_NE(nullptr, playback);
    EXPECT_EQ(8, playback->GetStatus());
}

namespace
{
class VideoPlaybackAudioTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterAudioSourceClass(); }
};
} // namespace

TEST_F(VideoPlaybackAudioTest, AudioOutputsFollowTheTrackSettings)
{
    TestVideoPlayback playback;
    // A track without a format builds nothing and answers true.
    playback.channels = 0;
    playback.SetAudioTarget(0, true, false, 0);
    EXPECT_TRUE(playback.lastSetup);
    EXPECT_EQ(0u, playback.GetAudioProviderId(0));
    playback.channels = 2;
    playback.sampleRate = 0;
    playback.SetAudioTarget(0, true, false, 0);
    EXPECT_TRUE(playback.lastSetup);
    playback.sampleRate = 48000;

    // A disabled track answers false.
    playback.SetAudioTarget(1, false, false, 0);
    EXPECT_FALSE(playback.lastSetup);
    EXPECT_FALSE(playback.IsAudioTrackEnabled(1));

    // A track for scripts only gets a provider and no channel.
    playback.SetAudioTarget(2, true, true, 0);
    EXPECT_TRUE(playback.lastSetup);
    EXPECT_TRUE(playback.HasAudioTarget(2));
    EXPECT_TRUE(playback.IsAudioTrackEnabled(2));
    EXPECT_NE(0u, playback.GetAudioProviderId(2));
    EXPECT_EQ(nullptr, playback.GetAudioChannel(2));
    EXPECT_EQ(48000u, playback.GetAudioProvider(2)->GetSampleRate());
    EXPECT_FALSE(playback.HasAudioTarget(7));
    EXPECT_FALSE(playback.GetAudioProvider(7).IsValid());
}

TEST_F(VideoPlaybackAudioTest, APersistentAudioSourceIsRefused)
{
    AudioSource* asset = NewObject<AudioSource>();
    asset->SetPersistent(true);
    TestVideoPlayback playback;
    LogCapture log;
    playback.SetAudioTarget(0, true, false, asset->GetInstanceID());
    EXPECT_FALSE(playback.lastSetup);
    EXPECT_EQ(1, log.Count("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene."));
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    EXPECT_FALSE(playback.IsAudioTrackActive(0));
    EXPECT_EQ(0u, playback.GetAudioProviderId(0));
    asset->SetPersistent(false);
    Object::DestroyPersistentAware(asset);
}
