#pragma once
// Test support: the code-built hub with a tutorial manager on the map, which loads no step
// from the resources; the app is active and the scene loader ready. A test starts its lesson
// as the manager's only step; the manager stops when the test ends.

#include "Game/Story/Tutorial/TutorialHubTestFixture.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/InternalCalls.h"

namespace TutorialOverlayTestFixture
{
inline ScriptRuntime::Object* NoLoadedLessonSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

class TutorialHubManagerTest : public TutorialHubTest
{
protected:
    void SetUp() override
    {
        TutorialHubTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoLoadedLessonSteps);
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
        Game::Story::TutorialManager::ResetStatics();
        m_Manager = Made("tutorial")->AddComponent<Game::Story::TutorialManager>();
    }
    void TearDown() override
    {
        m_Manager->Stop();
        m_Manager = nullptr;
        Game::Story::TutorialManager::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        TutorialHubTest::TearDown();
    }
    // The lesson, on the map scene, as the manager's only step, started there.
    void StartAsOnlyStep(const Ref<Game::Story::TutorialStep>& lesson)
    {
        lesson->Scenes->Add(System::String::New("Map"));
        m_Steps.push_back(lesson);
        Ref<Game::Story::TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(1);
        (*steps)[0] = lesson;
        m_Manager->Steps = steps;
        m_Manager->set_CurrentScene(System::String::New("Map"));
        m_Manager->TryStartStep();
    }

    Ref<Game::Story::TutorialManager> m_Manager;
};
}
