#pragma once
// A one-shot covering animation that announces when the screen is covered and when the
// animation has finished; its cover object is switched on while it plays. The first wipe
// to wake is the scene's instance; a later one leaves it and stays alive.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class TransitionWipe : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kWipeState = "Wipe";
    // Five twelfths of a second of scaled time: the moment the wipe covers the screen.
    static constexpr float kCoverDelay = 0.41666666f;
    static constexpr float kEndTime = 0.99f;

    static ScriptRuntime::Ref<TransitionWipe> Instance();
    static void ResetStatics();

    void add_Covered(const Handler& handler) { m_Covered.Add(handler); }
    void remove_Covered(const Handler& handler) { m_Covered.Remove(handler); }
    void add_Finished(const Handler& handler) { m_Finished.Add(handler); }
    void remove_Finished(const Handler& handler) { m_Finished.Remove(handler); }

    // Starts a wipe; one already running goes on beside it.
    void Play();

    void Awake();
    void OnDestroy();

    ScriptRuntime::IEnumerator Run();

    ScriptRuntime::InterlockedEvent<> m_Covered;
    ScriptRuntime::InterlockedEvent<> m_Finished;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<NuvroEngine::Component> Cover;
};

// Whether the animator can still advance: a destroyed, disabled or inactive animator
// never reaches the end of its state, so a wait on it ends at once.
bool AnimatorCanAdvance(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator);
// The normalized time of layer 0's current state.
float AnimatorLayerTime(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator);
} // namespace Game::Story
