#pragma once
// The early-game guide of the current scene. This part holds its saved steps: the key of
// each step, the test whether a step is done, marking one done and the event that
// announces it, the first step still open, and the scene's manager. Keys are only ever
// written with 1: a done step stays done.

#include <cstdint>
#include <string>

#include "Game/Story/Guide/ConversationStep.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class ConversationManager : public NuvroEngine::NovaBehaviour
{
public:
    using StepHandler = ScriptRuntime::Delegate<void(int32_t)>;

    // Follows a step's name in its save key; a save key, so never changed.
    static constexpr const char* kStepKeySuffix = "_GuideStepDone";

    // The manager of the current scene: set when it wakes, cleared when it is destroyed,
    // null when the scene has none.
    static ScriptRuntime::Ref<ConversationManager> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    static std::string StepKey(ConversationStep step);
    // The step's saved int is 1.
    static bool IsStepDone(ConversationStep step);
    // The first step after "None" whose saved int is 0; 0 when every one is done.
    static int32_t FirstOpenStep();

    // Saves 1 under the step's key, then announces the step.
    void MarkStepDone(ConversationStep step);
#if NUVRO_DEVELOPMENT_TOOLS
    // Development shortcuts that grant the whole guide: every step marked done and
    // announced, "None" included; or every key after "None" saved at once, announcing none.
    void CompleteAllSteps();
    void MarkAllStepsSaved();
#endif

    void add_StepCompleted(const StepHandler& handler) { m_StepCompleted.Add(handler); }
    void remove_StepCompleted(const StepHandler& handler) { m_StepCompleted.Remove(handler); }

    void Awake();
    void OnDestroy();

    ScriptRuntime::InterlockedEvent<int32_t> m_StepCompleted;
};
} // namespace Game::Story
