// The pause menu's quit through the real scene loader, frame by frame: for each battle
// mode the menu leaves by, the load runs through the loading scene to the scene that mode
// returns to, with the transition, and ends with the loader idle in that scene. A quit
// that hangs fails on the stepper's frame budget.

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/SceneLoading/SceneLoadFlowTestSupport.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"

namespace PauseMenuFlowTests
{
int s_QuitRequests = 0;
void CountQuitRequest() { ++s_QuitRequests; }
} // namespace PauseMenuFlowTests

namespace
{
using Game::FrontEnd::PauseMenu;
using Game::FrontEnd::TestFrontEndContext;

class PauseMenuFlowTest : public SceneLoadFlowTest
{
protected:
    void SetUp() override
    {
        m_SceneNames = {"Loading", "Battle", "Home", PauseMenu::kAfterVersusScene, PauseMenu::kAfterMultiplayerScene};
        SceneLoadFlowTest::SetUp();
        // The menu's developer gesture reads the pointer in every frame: no press.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [](int32_t) { return false; });
        Game::Core::PersistentAppManager::ResetStatics();
        PauseMenuFlowTests::s_QuitRequests = 0;
    }
    void TearDown() override
    {
        if (Game::Core::PersistentAppManager::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::PersistentAppManager::Instance()->gameObject().Get());
        Game::Core::PersistentAppManager::ResetStatics();
        SceneLoadFlowTest::TearDown();
        m_Fakes.reset();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(PauseMenuFlowTest, EachModesQuitLoadsItsSceneThroughTheLoader)
{
    struct Case
    {
        int32_t mode;
        const char* scene;
        const char* levelFile;
    };
    const Case cases[] = {
        {TestFrontEndContext::kNoBattle, "Home", "level2"},
        {2, PauseMenu::kAfterVersusScene, "level3"},
        {4, PauseMenu::kAfterMultiplayerScene, "level4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        TestFrontEndContext context;
        context.battleMode = c.mode;
        SceneLoader::SetCurrentScene("Battle");
        PauseMenuFlowTests::s_QuitRequests = 0;
        PauseMenu* menu = &ScriptOf<PauseMenu>(AddScript<PauseMenu>("pauseMenu"));
        menu->add_QuitRequested(PauseMenu::QuitHandler(&PauseMenuFlowTests::CountQuitRequest));
        Game::Core::PersistentAppManager::Instance()->m_IsPaused = true;

        Ref<NuvroEngine::GameObject> overlay = NextOverlay();
        menu->OnQuit();
        AdoptOverlay(overlay);
        EXPECT_EQ(1, PauseMenuFlowTests::s_QuitRequests);
        EXPECT_FALSE(Game::Core::PersistentAppManager::Instance()->IsPaused());
        EXPECT_EQ(c.scene, SceneLoader::TargetScene());
        EXPECT_TRUE(SceneLoader::ShowTransition());
        RunToActivation();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(c.levelFile, SceneLoadFlowSupport::s_Loads.back()->levelFile) << "the target's own load";
        FinishTransition();
        ExpectFlags({false, true, true}, "arrived");
        EXPECT_EQ(c.scene, SceneLoader::CurrentScene());
        EXPECT_EQ("", SceneLoader::TargetScene());
        menu->OnQuit();
        EXPECT_EQ(1, PauseMenuFlowTests::s_QuitRequests) << "the quit is done once";
        m_Loop.Frame(kFrame);
    }
}
} // namespace
