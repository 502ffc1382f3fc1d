// The video player's script side against fakes of the native player's calls: the
// bindings, the raisers' fan-out to subscribed handlers, and the clip playable's equality.

#include "ScriptApi/VideoModule/VideoPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Video::VideoPlayer;
using ScriptRuntime::Ref;

// The handlers are free functions with no access to the fixture, so they log here in the order
// they are called. SetUp empties the log for each test.
std::vector<std::string> s_Heard;
void HearEnd(Ref<VideoPlayer>)
{
    s_Heard.push_back("end");
}
void HearStart(Ref<VideoPlayer>)
{
    s_Heard.push_back("start");
}
void HearError(Ref<VideoPlayer>, Ref<System::String> message)
{
    s_Heard.push_back("error " + message->ToUtf8());
}
void HearFrame(Ref<VideoPlayer>, int64_t frame)
{
    s_Heard.push_back("frame " + std::to_string(frame));
}
void HearResync(Ref<VideoPlayer>, double time)
{
    // std::to_string writes a double with six decimals, so 1.5 is logged as "resync 1.500000".
    s_Heard.push_back("resync " + std::to_string(time));
}

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Video player tests");
        // The fakes and then the player are set up on top of the domain; TearDown undoes these
        // steps in reverse.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The native player: a refused URL is reported through the error event.
        m_Fakes->Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Video.VideoPlayer::set_url(System.String)",
                                                                    [](ScriptRuntime::Object* player, ScriptRuntime::Object* text) {
                                                                        auto* url = static_cast<System::String*>(text);
                                                                        if (url->ToUtf8().rfind("file://", 0) != 0)
                                                                            VideoPlayer::InvokeErrorReceivedCallback_Internal(
                                                                                Ref<VideoPlayer>(static_cast<VideoPlayer*>(player)),
                                                                                System::String::New("Can't play movie [" + url->ToUtf8() + "]"));
                                                                    });
        // Play, Stop and get_isPlaying work on the fixture's one flag and ignore which player is
        // passed, which is enough while each test has a single player.
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Video.VideoPlayer::Play()", [this](ScriptRuntime::Object*) { m_Playing = true; });
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Video.VideoPlayer::Stop()", [this](ScriptRuntime::Object*) { m_Playing = false; });
        m_Fakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.Video.VideoPlayer::get_isPlaying()", [this](ScriptRuntime::Object*) { return m_Playing; });
        m_Player = NuvroEngine::NewFakeEngineObject<VideoPlayer>();
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The reference and the fakes go while the domain is still up; Shutdown comes last.
        m_Player = nullptr;
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    bool m_Playing = false;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<VideoPlayer> m_Player;
};
} // namespace

TEST_F(VideoPlayerTest, TheBindingsReachThePlayer)
{
    m_Player->Play();
    EXPECT_TRUE(m_Player->isPlaying());
    m_Player->Stop();
    EXPECT_FALSE(m_Player->isPlaying());
    NuvroEngine::DestroyFakeEngineObject(m_Player.Get());
    // Only a raw pointer was passed to the destroying call, so m_Player still refers to the
    // object. The exception therefore has to come from calling a destroyed player, not from a null
    // reference in the test.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Player->isPlaying(); }));
}

TEST_F(VideoPlayerTest, ARefusedUrlReturnsAndArrivesAsAnError)
{
    m_Player->errorReceived.Add(&HearError);
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Player->set_url(System::String::New("ftp://intro.webm")); }));
    m_Player->set_url(System::String::New("file://intro.webm"));
    // Two URLs were set but one entry is expected: the accepted file URL adds nothing to the log.
    EXPECT_EQ((std::vector<std::string>{"error Can't play movie [ftp://intro.webm]"}), s_Heard);
}

TEST_F(VideoPlayerTest, EachRaiserReachesItsOwnHandlersInOrder)
{
    VideoPlayer::InvokeLoopPointReachedCallback_Internal(m_Player);  // nobody listens: nothing
    m_Player->add_loopPointReached(&HearEnd);
    // The same handler is subscribed twice, so one raise logs "end" twice. The single removal
    // further down takes off one subscription, and the last raise then logs "end" once.
    m_Player->add_loopPointReached(&HearEnd);
    m_Player->started.Add(&HearStart);
    m_Player->frameReady.Add(&HearFrame);
    m_Player->clockResyncOccurred.Add(&HearResync);
    VideoPlayer::InvokeStartedCallback_Internal(m_Player);
    VideoPlayer::InvokeLoopPointReachedCallback_Internal(m_Player);
    VideoPlayer::InvokeFrameReadyCallback_Internal(m_Player, 41);
    VideoPlayer::InvokeClockResyncOccurredCallback_Internal(m_Player, 1.5);
    // These three events have no handlers, so they must add nothing. A raiser wired to the wrong
    // event, such as started or loopPointReached, would show up as an extra entry.
    VideoPlayer::InvokePrepareCompletedCallback_Internal(m_Player);
    VideoPlayer::InvokeSeekCompletedCallback_Internal(m_Player);
    VideoPlayer::InvokeFrameDroppedCallback_Internal(m_Player);
    m_Player->remove_loopPointReached(&HearEnd);
    VideoPlayer::InvokeLoopPointReachedCallback_Internal(m_Player);
    EXPECT_EQ((std::vector<std::string>{"start", "end", "end", "frame 41", "resync 1.500000", "end"}), s_Heard);
    // The event is never reached here: the source is checked first, so a null one raises whether
    // or not anybody listens.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { VideoPlayer::InvokeStartedCallback_Internal(nullptr); }));
}

TEST_F(VideoPlayerTest, ClipPlayablesAreEqualOnlyWithTheSameHandleAndVersion)
{
    using NuvroEngine::Experimental::Video::VideoClipPlayable;
    // Pointer and version are varied one at a time against this handle: 0x10 with version 2
    // differs by version alone, and 0x20 with version 1 by pointer alone.
    const VideoClipPlayable a{{0x10, 1}};
    EXPECT_TRUE(a.Equals(VideoClipPlayable{{0x10, 1}}));
    EXPECT_FALSE(a.Equals(VideoClipPlayable{{0x10, 2}}));
    EXPECT_FALSE(a.Equals(VideoClipPlayable{{0x20, 1}}));
    EXPECT_EQ(0x10, a.GetHandle().m_Handle);
}
