// The pause manager on the real player loop, over a test scene-flow state and a test
// active scene: pausing once, the allowed flag that freezes both ways, the scenes and
// flows that block a pause, the application's background message, and the instance made
// on first use and kept across scene loads.

#include "Game/Core/Services/PersistentAppManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/SceneState/TestSceneFlowState.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::PersistentAppManager;
using ScriptRuntime::Ref;

// The scene name the stubbed engine calls report. SetUp puts it back to "Map", a scene that allows
// pausing, so a case that leaves another name here cannot affect the next test.
std::string s_AppManagerTestScene = "Map";
// Hands out a fixed scene handle. The name stub below ignores the handle it gets, so the string
// above alone decides which scene the manager believes is active.
void ReadAppManagerTestActiveScene(int32_t* handle)
{
    *handle = 1;
}
ScriptRuntime::Object* ReadAppManagerTestSceneName(int32_t)
{
    return System::String::New(s_AppManagerTestScene).DetachFloating();
}

// Records every event value in the order raised, so a test can compare whole sequences and catch a
// missing, repeated or swapped event as well as a wrong final state.
class AppManagerListener : public ScriptRuntime::Object
{
public:
    void OnPause(bool paused) { m_Pauses.push_back(paused); }
    void OnActive(bool active) { m_Actives.push_back(active); }
    std::vector<bool> m_Pauses;
    std::vector<bool> m_Actives;
};

class PersistentAppManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Both stubs go in before the manager is made, so whatever it asks about the active scene
        // from then on is answered by the test.
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", &ReadAppManagerTestActiveScene);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &ReadAppManagerTestSceneName);
        s_AppManagerTestScene = "Map";
        // Clearing the statics first makes Instance build a fresh manager, even if an earlier test
        // left the quitting flag set.
        PersistentAppManager::ResetStatics();
        m_Manager = PersistentAppManager::Instance();
        ASSERT_NE(nullptr, m_Manager);
        m_Listener = ScriptRuntime::New<AppManagerListener>();
        // The listener joins after the manager exists, so the recorded lists start empty and hold
        // only what the test body causes.
        m_Manager->add_PauseChanged(PersistentAppManager::FlagHandler(m_Listener.Get(), &AppManagerListener::OnPause));
        m_Manager->add_ActiveStateChanged(PersistentAppManager::FlagHandler(m_Listener.Get(), &AppManagerListener::OnActive));
    }
    void TearDown() override
    {
        // The quitting test destroys the manager itself and clears this reference, hence the
        // check. The object goes before the statics are reset and before the base fixture takes
        // its loop down.
        if (m_Manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        m_Listener = nullptr;
        PersistentAppManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    Ref<PersistentAppManager> m_Manager;
    Ref<AppManagerListener> m_Listener;
};

TEST_F(PersistentAppManagerTest, TheFirstCallerMakesOneManagerKeptAcrossSceneLoads)
{
    EXPECT_EQ(m_Manager.Get(), PersistentAppManager::Instance().Get());
    EXPECT_EQ(PersistentAppManager::kObjectName, m_Manager->gameObject()->name()->ToUtf8());
    EXPECT_TRUE(m_Manager->ActiveState());
    EXPECT_FALSE(m_Manager->IsPaused());
    EXPECT_TRUE(m_Manager->gameObject()->activeInHierarchy());
}

// Four Pause and Resume calls give only two events, since a repeated call changes nothing. The two
// toggles then add one true and one false, which shows that a toggle picks its direction from the
// current state.
TEST_F(PersistentAppManagerTest, PausingTwiceRaisesOnceAndResumeRaisesFalse)
{
    m_Manager->Pause();
    m_Manager->Pause();
    EXPECT_TRUE(m_Manager->IsPaused());
    m_Manager->Resume();
    m_Manager->Resume();
    EXPECT_EQ((std::vector<bool>{true, false}), m_Listener->m_Pauses);
    m_Manager->TogglePause();
    m_Manager->TogglePause();
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), m_Listener->m_Pauses);
}

// Five calls to SetActiveState give four events: the first passes the value already held, and the
// rest go false, true, false, true. The pause event fires only for the Pause and the Resume made
// while the flag is true.
TEST_F(PersistentAppManagerTest, WhilePausingIsNotAllowedNeitherPauseNorResumeChangesAnything)
{
    m_Manager->SetActiveState(true);
    EXPECT_TRUE(m_Listener->m_Actives.empty()) << "an unchanged value raises nothing";
    m_Manager->SetActiveState(false);
    m_Manager->Pause();
    EXPECT_FALSE(m_Manager->IsPaused());

    m_Manager->SetActiveState(true);
    m_Manager->Pause();
    m_Manager->SetActiveState(false);
    m_Manager->Resume();
    EXPECT_TRUE(m_Manager->IsPaused()) << "stays paused until pausing is allowed again";
    m_Manager->SetActiveState(true);
    m_Manager->Resume();
    EXPECT_FALSE(m_Manager->IsPaused());
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), m_Listener->m_Actives);
    EXPECT_EQ((std::vector<bool>{true, false}), m_Listener->m_Pauses);
}

TEST_F(PersistentAppManagerTest, ScenesAndFlowsThatBlockAPause)
{
    // One row of the table. The flag is a pointer to a member of the flow state, or null when the
    // scene name alone decides the outcome.
    struct Case
    {
        const char* what;
        const char* scene;
        bool Game::Core::TestSceneFlowState::*flag;
        bool pauses;
    };
    const Case cases[] = {
        {"map scene", "Map", nullptr, true},
        {"boot scene", "Boot", nullptr, false},
        {"loading scene", "Loading", nullptr, false},
        {"title scene", "Title", nullptr, false},
        {"a scene named like one but longer", "Titles", nullptr, true},
        {"transition", "Map", &Game::Core::TestSceneFlowState::transitioning, false},
        {"scene load", "Map", &Game::Core::TestSceneFlowState::loading, false},
        {"dialogue", "Map", &Game::Core::TestSceneFlowState::dialogueActive, false},
        {"conversation", "Map", &Game::Core::TestSceneFlowState::conversationRunning, false},
    };
    for (const Case& c : cases)
    {
        // Made anew for each row, so a flag set for one row is gone in the next. It is never
        // passed to the manager, which sees it merely because it exists.
        Game::Core::TestSceneFlowState flow;
        if (c.flag != nullptr)
            flow.*c.flag = true;
        s_AppManagerTestScene = c.scene;
        m_Manager->Pause();
        EXPECT_EQ(c.pauses, m_Manager->IsPaused()) << c.what;
        // Needed between rows: the map row leaves the game paused, and without this the boot row
        // would find that old pause and fail.
        m_Manager->Resume();
    }
}

TEST_F(PersistentAppManagerTest, TheBackgroundMessagePausesUnlessAConversationRuns)
{
    {
        // The inner block ends this state's life before the next message, so the second call
        // differs from the first only in that no conversation runs.
        Game::Core::TestSceneFlowState flow;
        flow.conversationRunning = true;
        m_Manager->OnApplicationPause(true);
        EXPECT_FALSE(m_Manager->IsPaused());
    }
    m_Manager->OnApplicationPause(true);
    EXPECT_TRUE(m_Manager->IsPaused());
    m_Manager->OnApplicationPause(false);
    EXPECT_TRUE(m_Manager->IsPaused()) << "returning from the background does not resume";
}

TEST_F(PersistentAppManagerTest, AfterQuittingNoManagerIsMade)
{
    // The quit message comes before the destruction, so the later Instance call finds no manager
    // and must still refuse to make one. The search after it confirms that no object was created
    // as a side effect.
    m_Manager->OnApplicationQuit();
    NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
    m_Manager = nullptr;
    EXPECT_EQ(nullptr, PersistentAppManager::Instance());
    EXPECT_EQ(nullptr, NuvroEngine::Object::FindObjectOfType<PersistentAppManager>());
}
} // namespace

// Stands outside the unnamed namespace, whose names are still visible here because it is the same
// source file.
NUVRO_SCRIPT_CLASS(AppManagerListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Core.Tests", "AppManagerListener")
{
}
