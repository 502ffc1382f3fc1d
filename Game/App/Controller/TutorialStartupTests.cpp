// The tutorial's start at the game's start, as the player runs it by its run-on-load
// name: it makes one kept manager over the steps the resources hold, a second run makes
// none, and once a scene the step lists is active the step whose unlock arrives starts.

#include "Game/App/Controller/TutorialStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::TutorialStartup;
using Game::Story::TestTutorialStep;
using Game::Story::TutorialManager;
using ScriptRuntime::Ref;

// The steps and the folder name live at file level because the internal calls below are plain
// function pointers and can't reach the fixture. TearDown empties both, so no test sees another's
// steps.
std::vector<Ref<TestTutorialStep>> s_ResourceSteps;
std::string s_LoadedFolder;

// Stands in for the engine's resource load: it notes the folder asked for and answers with the
// listed steps in their order. The second argument is ignored, so the answer is the same whatever
// it holds.
ScriptRuntime::Object* ResourceSteps(ScriptRuntime::Object* path, ScriptRuntime::Object*)
{
    s_LoadedFolder = System::String::Utf8Of(Ref<System::String>(static_cast<System::String*>(path)));
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Object>>> steps = ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(static_cast<int64_t>(s_ResourceSteps.size()));
    for (size_t i = 0; i < s_ResourceSteps.size(); ++i)
        (*steps)[static_cast<int64_t>(i)] = s_ResourceSteps[i];
    // The local Ref ends with this function, so the array is detached from it before the raw
    // pointer goes out.
    return steps.DetachFloating();
}

// Gives each scene the name "Map" whatever its handle, which is the scene name the tests' steps
// list.
ScriptRuntime::Object* MapSceneName(int32_t)
{
    return System::String::New("Map").DetachFloating();
}

// Puts the tutorial's statics in a known state around each test and replaces the two engine calls,
// so that a start-up run reads the steps chosen by the test.
class TutorialStartupTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Both image names must be in the list before the base SetUp runs below.
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back(TutorialStartup::kAssemblyName);
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &ResourceSteps);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &MapSceneName);
        Game::Figures::PlayerData::ResetStatics();
        TutorialManager::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
    }
    void TearDown() override
    {
        // The manager goes before the steps it refers to. A test may have ended early without one,
        // hence the check, and destroying its object takes the root object away along with the
        // component.
        if (Ref<TutorialManager> manager = TutorialManager::Instance(); NuvroEngine::Object::op_Implicit(manager.Get()))
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        for (const Ref<TestTutorialStep>& step : s_ResourceSteps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        s_ResourceSteps.clear();
        s_LoadedFolder.clear();
        // The statics outlive the fixture, so they are reset here as well as in SetUp.
        TutorialManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        ScriptLoopTest::TearDown();
    }
    // Runs the start-up as the player does: by its names, through the script runtime.
    static void RunStartup()
    {
        Scripting::InvokeRunOnLoadMethod(TutorialStartup::kAssemblyName, TutorialStartup::kNamespaceName, TutorialStartup::kClassName, TutorialStartup::kMethodName);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole of
    // each test.
    Game::Figures::TestSaveSystem m_Saves;
};

TEST_F(TutorialStartupTest, TheStartMakesOneKeptManagerOverTheResourcesStepsAndASecondRunMakesNone)
{
    s_ResourceSteps.push_back(TestTutorialStep::Make("A2", {"Map"}, {"A2a"}));
    RunStartup();
    Ref<TutorialManager> manager = TutorialManager::Instance();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(manager.Get()));
    EXPECT_EQ(TutorialStartup::kObjectName, System::String::Utf8Of(manager->gameObject()->name()));
    EXPECT_EQ(nullptr, manager->transform()->parent().Get()) << "a root object, which a scene load keeps";
    EXPECT_EQ(TutorialManager::kStepsFolder, s_LoadedFolder);
    ASSERT_NE(nullptr, manager->Steps.Get());
    ASSERT_EQ(1, manager->Steps->Length());
    EXPECT_EQ(s_ResourceSteps[0].Get(), (*manager->Steps)[0].Get());

    // The second run is followed by a frame, so a change that shows only in the next loop would be
    // caught too. The instance must still be the same pointer and still alive.
    RunStartup();
    m_Loop.Frame();
    EXPECT_EQ(manager.Get(), TutorialManager::Instance().Get());
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(manager.Get())) << "the living manager stays";
    EXPECT_EQ(nullptr, manager->get_CurrentStep().Get()) << "no scene was active since the start";
}

TEST_F(TutorialStartupTest, AStepStartsOnceItsSceneIsActiveAndItsRequiredUnlockIsAdded)
{
    Ref<TestTutorialStep> step = TestTutorialStep::Make("B1", {"Map"}, {"B1a"});
    // The step asks for one unlock, "A2", which the player doesn't have at first. Its scene "Map"
    // is met before the unlock is, so the two conditions are checked apart.
    step->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*step->RequiredUnlocks)[0] = System::String::New("A2");
    s_ResourceSteps.push_back(step);
    // The player data is in place before the start-up runs and begins without the unlock.
    Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    RunStartup();
    Ref<TutorialManager> manager = TutorialManager::Instance();
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(manager.Get()));
    m_Loop.Frame();

    // Any handle would give the name "Map" here; 1 merely sets this scene apart from the default
    // one passed as the previous scene.
    NuvroEngine::SceneManagement::Scene map;
    map.m_Handle = 1;
    manager->OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene{}, map);
    manager->TryStartStep();
    EXPECT_EQ(nullptr, manager->get_CurrentStep().Get()) << "its unlock is missing";
    // No further call to TryStartStep follows: adding the unlock has to start the step by itself,
    // and "part 0" is then the one part played.
    Game::Figures::PlayerData::Instance()->AddUnlock("A2");
    EXPECT_EQ(step.Get(), manager->get_CurrentStep().Get()) << "the added unlock's start check";
    EXPECT_EQ(std::vector<std::string>{"part 0"}, step->played);
}
} // namespace
