#pragma once
// Four animators in two pairs that react to taps on the screen: each tap plays one of two
// reaction states, picked at random, on one pair, and the next tap takes the other pair,
// the first pair first.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class TapReactionAnimator : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFirstReactionState = "TapReactA";
    static constexpr const char* kSecondReactionState = "TapReactB";

    void ctor();
    void Update();

    // Plays the state on both animators of pair A (FirstA, FirstB) or of pair B (SecondA,
    // SecondB); nothing while disabled.
    void PlayOnPair(ScriptRuntime::Ref<System::String> state, bool pairA);
    void Enable() { Disabled = false; }

    ScriptRuntime::Ref<NuvroEngine::Animator> FirstA;
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondA;
    ScriptRuntime::Ref<NuvroEngine::Animator> FirstB;
    ScriptRuntime::Ref<NuvroEngine::Animator> SecondB;
    bool Disabled;
    bool UsePairA;
};
} // namespace Game::Battle
