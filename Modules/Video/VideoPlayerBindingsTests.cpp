/*
 * Calls the video player's script entry points the way a script would, finding each by its full
 * signature string and passing a managed wrapper whose cached pointer leads to the native player.
 * The fixture starts a script domain on top of the video test setup, and the test then checks each
 * call's effect on the native player.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Video/VideoPlayerTestFixture.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace VideoBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class VideoObjectWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace VideoBindingsTestClasses

using VideoBindingsTestClasses::VideoObjectWrapper;
NUVRO_SCRIPT_CLASS(VideoObjectWrapper, ScriptRuntime::Object, "VideoBindingsTests.dll", "Tests", "VideoObjectWrapper") {}

namespace
{
// These repeat by hand the parameter lists of the functions in VideoPlayerBindings.cpp. The lookup
// goes by name, so a signature changed there has to be changed here too.
typedef void UrlCall(ScriptingObjectPtr, ScriptingStringPtr);
typedef void PlainCall(ScriptingObjectPtr);
typedef bool FlagCall(ScriptingObjectPtr);

class VideoPlayerBindingsTest : public VideoPlayerTest
{
protected:
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Video Binding Tests");
        RegisterVideoInternalCalls();
    }
    void TearDown() override
    {
        // The references go first, while the runtime that made the objects is still up; left to
        // the fixture's destructor, they would outlive it.
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        VideoPlayerTest::TearDown();
    }
    VideoObjectWrapper* WrapperOf(::Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<VideoObjectWrapper>());
        m_Wrappers.back()->m_CachedPtr = native;
        return m_Wrappers.back().Get();
    }

    // Keeps the wrappers referenced while a test holds raw pointers to them. When the vector
    // grows, only the references move, so pointers handed out earlier stay good.
    std::vector<ScriptRuntime::Ref<VideoObjectWrapper>> m_Wrappers;
};

TEST_F(VideoPlayerBindingsTest, ScriptsSetTheURLPlayStopAndAskWhetherItPlays)
{
    UrlCall* setUrl = ScriptRuntime::ExpectInternalCall<UrlCall>("NuvroEngine.Video.VideoPlayer::set_url(System.String)");
    PlainCall* play = ScriptRuntime::ExpectInternalCall<PlainCall>("NuvroEngine.Video.VideoPlayer::Play()");
    PlainCall* stop = ScriptRuntime::ExpectInternalCall<PlainCall>("NuvroEngine.Video.VideoPlayer::Stop()");
    FlagCall* isPlaying = ScriptRuntime::ExpectInternalCall<FlagCall>("NuvroEngine.Video.VideoPlayer::get_isPlaying()");
    ASSERT_TRUE(setUrl != nullptr && play != nullptr && stop != nullptr && isPlaying != nullptr);

    VideoPlayer* player = MakePlayer(nullptr);
    // No frame is run in this test, so playing must not depend on a first frame arriving.
    player->m_WaitForFirstFrame = false;
    VideoObjectWrapper* self = WrapperOf(player);
    setUrl(self, Scripting::NewString("https://cdn.example/show.mp4"));
    EXPECT_EQ(std::string("https://cdn.example/show.mp4"), player->m_Url.c_str());
    EXPECT_FALSE(isPlaying(self));
    play(self);
    EXPECT_TRUE(isPlaying(self));
    stop(self);
    EXPECT_FALSE(isPlaying(self));
    // Stopping gives up the playback itself, which a mere pause would not show.
    EXPECT_EQ(nullptr, player->GetPlayback());

    // A wrapper of nothing, or of another kind of object, raises the null reference.
    for (VideoObjectWrapper* wrong : {WrapperOf(nullptr), WrapperOf(player->GetGameObject())})
    {
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { play(wrong); }), "System.NullReferenceException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { isPlaying(wrong); }), "System.NullReferenceException");
        // The null string is never read: the binding resolves the player before it converts the
        // URL.
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { setUrl(wrong, nullptr); }), "System.NullReferenceException");
    }
}
} // namespace
