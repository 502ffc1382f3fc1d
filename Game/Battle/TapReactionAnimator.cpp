/*
 * Turns a mouse press or tap into a randomly chosen reaction on one pair of animators. Update
 * picks the state and hands it with the current pair to PlayOnPair, then flips UsePairA so that
 * the next tap goes to the other pair. Disabled stops both methods.
 */
#include "Game/Battle/TapReactionAnimator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

namespace
{
void PlayFromStart(const Ref<NuvroEngine::Animator>& animator, const Ref<System::String>& state)
{
    // An unset or destroyed animator is skipped, so its partner still plays.
    if (NuvroEngine::Object::op_Implicit(animator.Get()))
        animator->Play(state, 0, 0.0f);
}
} // namespace

void TapReactionAnimator::ctor()
{
    Disabled = false;
    UsePairA = true;
}

void TapReactionAnimator::Update()
{
    // Returning here while disabled also leaves UsePairA alone, so the turn is kept for the first
    // tap after Enable.
    if (Disabled || !NuvroEngine::Input::GetMouseButtonDown(0))
        return;
    const char* state = NuvroEngine::Random::value() < 0.5f ? kFirstReactionState : kSecondReactionState;
    PlayOnPair(System::String::New(state), UsePairA);
    UsePairA = !UsePairA;
}

void TapReactionAnimator::PlayOnPair(Ref<System::String> state, bool pairA)
{
    // Tested again because PlayOnPair can be called without going through Update.
    if (Disabled)
        return;
    PlayFromStart(pairA ? FirstA : SecondA, state);
    PlayFromStart(pairA ? FirstB : SecondB, state);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::TapReactionAnimator, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "TapReactionAnimator")
{
    using Game::Battle::TapReactionAnimator;
    c.Field("FirstA", &TapReactionAnimator::FirstA);
    c.Field("SecondA", &TapReactionAnimator::SecondA);
    c.Field("FirstB", &TapReactionAnimator::FirstB);
    c.Field("SecondB", &TapReactionAnimator::SecondB);
    c.Field("Disabled", &TapReactionAnimator::Disabled);
    c.Field("UsePairA", &TapReactionAnimator::UsePairA);
    c.Method("ctor", &TapReactionAnimator::ctor);
    c.Method("Update", &TapReactionAnimator::Update);
    c.Method("PlayOnPair", &TapReactionAnimator::PlayOnPair);
    c.Method("Enable", &TapReactionAnimator::Enable);
}
