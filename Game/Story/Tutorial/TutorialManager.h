#pragma once
// The one component that runs the tutorial. It loads every tutorial step of the steps'
// resources folder once (replay steps first, then the others, each in load order) and
// starts at most one at a time: the first whose scene, unlocks and own condition allow it
// and which is not completed, checked at start, after every unlock added and after the
// player data was reset. A running step plays part by part; each finished part is saved,
// so an interrupted step resumes at its first unfinished part. A change to a scene the
// running step does not list cancels it (the loading scene between two scenes never
// does). The manager outlives scene loads; a second one removes itself.

#include <cstdint>
#include <string>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::Story
{
class TutorialManager : public NuvroEngine::NovaBehaviour
{
public:
    using StepArray = ScriptRuntime::Array<ScriptRuntime::Ref<TutorialStep>>;
    using StepChangedEvent = Game::Core::ScriptEvent<ScriptRuntime::Ref<TutorialStep>>;

    static constexpr const char* kStepsFolder = "Tutorial/Steps";
    // The step CompleteAll leaves as it is.
    static constexpr const char* kKeptStepId = kTutorialSheetKeys[0];
    static constexpr const char* kUnlockText = "TutorialManager: unlock added: ";
    static constexpr const char* kRunText = "TutorialManager: running step ";
    static constexpr const char* kReplayText = "TutorialManager: replaying from the debug start part";
    static constexpr const char* kCancelText = "TutorialManager: cancelling step ";
    static constexpr const char* kNoStepText = "(none)";
    static constexpr const char* kStopPartText = "TutorialManager: stopping the part";
    static constexpr const char* kStopRunText = "TutorialManager: stopping the step";
    static constexpr const char* kSceneCancelText = "TutorialManager: step {0} does not run in scene {1}";
    static constexpr const char* kStopText = "TutorialManager: stopped";

    static ScriptRuntime::Ref<TutorialManager> Instance();
    static void ResetStatics();
    // The steps as the manager orders them: replay steps first, each group in load order.
    static ScriptRuntime::Ref<StepArray> OrderSteps(const ScriptRuntime::Ref<StepArray>& loaded);

    void Awake();
    void Start();
    void OnDestroy();

    const ScriptRuntime::Ref<TutorialStep>& get_CurrentStep() const { return CurrentStep; }
    const ScriptRuntime::Ref<System::String>& get_CurrentScene() const { return CurrentScene; }
    void set_CurrentScene(ScriptRuntime::Ref<System::String> scene) { CurrentScene = std::move(scene); }
    void add_StepChanged(const StepChangedEvent::Handler& handler) { StepChanged.Add(handler); }
    void remove_StepChanged(const StepChangedEvent::Handler& handler) { StepChanged.Remove(handler); }

    bool IsStepCompleted(const std::string& id);
    void CompleteAll();
    void Stop();
    void TryStartStep();
    void CancelStep();
    ScriptRuntime::IEnumerator RunStep(ScriptRuntime::Ref<TutorialStep> step);
    void OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene previous, NuvroEngine::SceneManagement::Scene next);
    void OnUnlockAdded(ScriptRuntime::Ref<System::String> key);
    void OnDataReset();
    void SetCurrentStep(ScriptRuntime::Ref<TutorialStep> step);
    // A battle of an online or local session (set-up kinds 3 to 5), in which no step may
    // start: the running battle's set-up, read while a battle manager is there.
    static bool IsBattleBusy();

    StepChangedEvent StepChanged;
    ScriptRuntime::Ref<StepArray> Steps;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_RunRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_PartRoutine;
    ScriptRuntime::Ref<System::String> CurrentScene;
    ScriptRuntime::Ref<TutorialStep> CurrentStep;

private:
    bool m_Subscribed = false;
    // Whether this manager put its handler on the scene manager's active-scene change: its
    // destruction takes it off even once the instance record was reset, so the static
    // event never keeps a destroyed manager (and its steps) or calls it.
    bool m_SceneSubscribed = false;
};
} // namespace Game::Story
