#pragma once
// The early-game guide of the current scene. This part holds its saved steps: the key of
// each step, the test whether a step is done, marking one done and the event that
// announces it, the first step still open, and the scene's manager.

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

    void add_StepCompleted(const StepHandler& handler) { m_StepCompleted.Add(handler); }
    void remove_StepCompleted(const StepHandler& handler) { m_StepCompleted.Remove(handler); }

    void Awake();
    void OnDestroy();

    ScriptRuntime::InterlockedEvent<int32_t> m_StepCompleted;
};
} // namespace Game::Story
