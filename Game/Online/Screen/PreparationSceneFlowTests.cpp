// What the online battle controller reads of the scenes: the open preparation screen and
// its leave flag, the scene loader's busy flag, and the battle lobby it sends the player to.

#include "Game/Online/Screen/PreparationSceneFlow.h"

#include <gtest/gtest.h>

#include <memory>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::RecordingSceneLoader;
using Game::Online::PvpBattleScreen;
using ScriptRuntime::Ref;

// Tests a flow of its own, made by the fixture, against a real screen component and a recording
// loader.
class PreparationSceneFlowTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_InputFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The screen switches multi-touch in OnEnable and OnDisable, so this engine call needs a
        // fake that accepts the value and does nothing.
        m_InputFakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        PvpBattleScreen::ResetStatics();
        // The loader's flags are static and outlast a test, so each test starts by setting them to
        // a known state.
        RecordingSceneLoader::SetFlags(false, true, true);
    }
    void TearDown() override
    {
        PvpBattleScreen::ResetStatics();
        ScriptLoopTest::TearDown();
        // The fakes go last, because a screen that is taken down during the base TearDown may
        // still call the multi-touch switch from OnDisable.
        m_InputFakes.reset();
    }

    Game::Online::PreparationSceneFlow m_Flow;
    RecordingSceneLoader m_Loader;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_InputFakes;
};

TEST_F(PreparationSceneFlowTest, TheFlowReadsAndMarksTheOpenScreen)
{
    EXPECT_FALSE(m_Flow.PreparationScreenExists());
    EXPECT_FALSE(m_Flow.IsPreparationScreenLeaving());
    // With no screen open this must simply do nothing.
    m_Flow.SetPreparationScreenLeaving();

    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("screen"));
    Ref<PvpBattleScreen> screen = host->AddComponent<PvpBattleScreen>();
    EXPECT_TRUE(m_Flow.PreparationScreenExists());
    EXPECT_FALSE(m_Flow.IsPreparationScreenLeaving());
    m_Flow.SetPreparationScreenLeaving();
    // Checked on the screen as well as through the flow, which shows that the flow writes the
    // screen's flag and not a copy.
    EXPECT_TRUE(screen->get_IsLeaving());
    EXPECT_TRUE(m_Flow.IsPreparationScreenLeaving());

    // Destroying the host runs the screen's OnDestroy, which clears the static pointer the flow
    // asks for.
    NuvroEngine::Object::DestroyImmediate(host.Get());
    EXPECT_FALSE(m_Flow.PreparationScreenExists());
}

TEST_F(PreparationSceneFlowTest, TheFlowFollowsTheLoaderAndSendsThePlayerToTheBattleLobby)
{
    EXPECT_FALSE(m_Flow.IsLoadingScene());
    RecordingSceneLoader::BeginLoad();
    EXPECT_TRUE(m_Flow.IsLoadingScene());
    // Takes back the busy state that BeginLoad left, so the return scene is requested from an idle
    // loader.
    RecordingSceneLoader::SetFlags(false, true, true);
    m_Flow.LoadReturnScene();
    ASSERT_EQ(1u, m_Loader.Count());
    EXPECT_EQ(PvpBattleScreen::kBattleLobbyScene, m_Loader.Last().sceneName);
    EXPECT_TRUE(m_Loader.Last().showTransition);
}
} // namespace
