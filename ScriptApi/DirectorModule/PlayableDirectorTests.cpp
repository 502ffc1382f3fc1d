// The director's playback events: each raiser reaches its own event's handlers with the
// director, in the order they were added, and nothing without handlers; the engine's class
// cache finds the class and its raisers.

#include "ScriptApi/DirectorModule/PlayableDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Playables::PlayableDirector;
using ScriptRuntime::Ref;

std::vector<std::string> s_Heard;
PlayableDirector* s_Expected = nullptr;
void HearFirst(Ref<PlayableDirector> director)
{
    s_Heard.push_back(director.Get() == s_Expected ? "first" : "first, another director");
}
void HearSecond(Ref<PlayableDirector>)
{
    s_Heard.push_back("second");
}

class PlayableDirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Director tests");
        s_Heard.clear();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};
} // namespace

TEST_F(PlayableDirectorTest, EachPlaybackEventReachesItsOwnHandlers)
{
    Ref<PlayableDirector> director = NuvroEngine::NewFakeEngineObject<PlayableDirector>();
    s_Expected = director.Get();
    director->SendOnPlayableDirectorStop();  // no handlers: nothing
    director->played.Add(&HearFirst);
    director->played.Add(&HearSecond);
    director->paused.Add(&HearSecond);
    struct Case
    {
        void (PlayableDirector::*raise)();
        std::vector<std::string> heard;
    };
    for (const Case& c : {Case{&PlayableDirector::SendOnPlayableDirectorPlay, {"first", "second"}},
                          Case{&PlayableDirector::SendOnPlayableDirectorPause, {"second"}}, Case{&PlayableDirector::SendOnPlayableDirectorStop, {}}})
    {
        s_Heard.clear();
        (director.Get()->*c.raise)();
        EXPECT_EQ(c.heard, s_Heard);
    }
    s_Expected = nullptr;
}

namespace
{
// The engine's director class cache over the module's assembly loaded as the player loads it.
class PlayableDirectorCacheTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages = {"NuvroEngine.DirectorModule.dll"};
        ScriptLoopTest::SetUp();
    }
};

TEST_F(PlayableDirectorCacheTest, TheClassCacheFindsTheClassAndEachRaiser)
{
    LogCapture log;
    DestroyDirectorScriptingClasses();
    BuildDirectorScriptingClasses();
    EXPECT_EQ(0, log.Count("[NuvroEngine.DirectorModule.dll]"));
    EXPECT_EQ(ScriptRuntime::ClassOf<PlayableDirector>(), GetDirectorScriptingClasses().playableDirector);
}
} // namespace
