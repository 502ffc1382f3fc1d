// The scene loader's requests and static state: the recorder the screens' tests use takes
// the requests in place of the overlay and moves the flags as a load does.

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"

#include <gtest/gtest.h>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using Game::FrontEnd::RecordingSceneLoader;
using Game::FrontEnd::SceneLoader;

class SceneLoaderRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Scene loader request tests");
        // The statics belong to the process, so they are reset before each test as well as after
        // it, whatever ran earlier.
        SceneLoader::ResetStatics();
    }
    void TearDown() override
    {
        // The reset comes before the shutdown because the loader's statics can refer to a script
        // coroutine, which should be let go while the runtime still exists.
        SceneLoader::ResetStatics();
        ScriptRuntime::Shutdown();
    }
};

TEST_F(SceneLoaderRequestTest, TheFlagsStartIdle)
{
    EXPECT_FALSE(SceneLoader::IsLoading());
    EXPECT_TRUE(SceneLoader::SceneReady());
    EXPECT_TRUE(SceneLoader::TransitionDone());
    EXPECT_TRUE(SceneLoader::ShowTransition());
    EXPECT_FALSE(SceneLoader::OverlayActive());
    EXPECT_EQ("", SceneLoader::CurrentScene());
    // With no load asked for there is no follow-up.
    EXPECT_EQ(nullptr, SceneLoader::AfterLoad().Get());
}

TEST_F(SceneLoaderRequestTest, TheRecorderKeepsEachRequestWithItsArguments)
{
    RecordingSceneLoader recorder;
    // The first call leaves out every optional argument and so pins the defaults; the second
    // changes each of them except the follow-up.
    SceneLoader::LoadScene("Battle");
    SceneLoader::LoadScene("Map", false, "Shop", true);
    ASSERT_EQ(2u, recorder.Count());
    EXPECT_EQ("Battle", recorder.Requests()[0].sceneName);
    EXPECT_TRUE(recorder.Requests()[0].showTransition);
    EXPECT_EQ("", recorder.Requests()[0].currentSceneOverride);
    EXPECT_FALSE(recorder.Requests()[0].skipRequiredCheck);
    EXPECT_EQ("Map", recorder.Last().sceneName);
    EXPECT_FALSE(recorder.Last().showTransition);
    EXPECT_EQ("Shop", recorder.Last().currentSceneOverride);
    EXPECT_TRUE(recorder.Last().skipRequiredCheck);
    // The recorder moves the loader's statics too, and they follow the last request: the target is
    // Map, and the override Shop has become the current scene.
    EXPECT_EQ("Map", SceneLoader::TargetScene());
    EXPECT_EQ("Shop", SceneLoader::CurrentScene());
    EXPECT_FALSE(SceneLoader::ShowTransition());
}

TEST_F(SceneLoaderRequestTest, TheRecorderMovesTheFlagsAsALoadDoes)
{
    RecordingSceneLoader recorder;
    SceneLoader::LoadScene("Battle");
    // LoadScene only records the request here; the test moves the flags on itself, with BeginLoad
    // for the covering phase and FinishLoad for the end.
    RecordingSceneLoader::BeginLoad();
    EXPECT_TRUE(SceneLoader::IsLoading());
    EXPECT_FALSE(SceneLoader::SceneReady());
    EXPECT_FALSE(SceneLoader::TransitionDone());
    RecordingSceneLoader::FinishLoad();
    EXPECT_FALSE(SceneLoader::IsLoading());
    EXPECT_TRUE(SceneLoader::SceneReady());
    EXPECT_TRUE(SceneLoader::TransitionDone());
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
}
} // namespace
