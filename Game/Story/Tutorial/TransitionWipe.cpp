/*
 * Runs a wipe as a coroutine: it restarts the animation, switches the cover on, raises Covered
 * after a fixed delay, waits for the animation to near its end, raises Finished and switches the
 * cover off. The delay is timed apart from the animator, so Covered comes before Finished however
 * short the clip is. The live instance is shared state, set in Awake and given up in OnDestroy.
 */
#include "Game/Story/Tutorial/TransitionWipe.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<TransitionWipe> s_TransitionWipe;

void SetCoverActive(const Ref<NuvroEngine::Component>& cover, bool active)
{
    if (NuvroEngine::Object::op_Implicit(cover.Get()))
        cover->gameObject()->SetActive(active);
}
} // namespace

bool AnimatorCanAdvance(const Ref<NuvroEngine::Animator>& animator)
{
    // The object test comes first, so isActiveAndEnabled is not asked of a missing or destroyed
    // animator.
    return NuvroEngine::Object::op_Implicit(animator.Get()) && animator->isActiveAndEnabled();
}

float AnimatorLayerTime(const Ref<NuvroEngine::Animator>& animator)
{
    return animator->GetCurrentAnimatorStateInfo(0).normalizedTime();
}

Ref<TransitionWipe> TransitionWipe::Instance()
{
    TransitionWipe* live = s_TransitionWipe.Get();
    return live != nullptr ? Ref<TransitionWipe>(live) : nullptr;
}

void TransitionWipe::ResetStatics()
{
    s_TransitionWipe.Clear();
}

void TransitionWipe::Play()
{
    StartCoroutine(Run());
}

ScriptRuntime::IEnumerator TransitionWipe::Run()
{
    if (NuvroEngine::Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kWipeState), 0, 0.0f);
    SetCoverActive(Cover, true);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCoverDelay);
    if (!m_Covered.IsEmpty())
        m_Covered.Invoke();
    // The animator is tested again each frame before its time is read, since it may go away during
    // the wait. At 0.98 the loop yields once more; at 0.995 it is past kEndTime and leaves.
    while (AnimatorCanAdvance(Animator) && AnimatorLayerTime(Animator) < kEndTime)
        co_yield nullptr;
    // Raised before the cover goes off, so handlers run while it is still active.
    if (!m_Finished.IsEmpty())
        m_Finished.Invoke();
    SetCoverActive(Cover, false);
}

void TransitionWipe::Awake()
{
    if (s_TransitionWipe.Get() != nullptr)
        return;
    s_TransitionWipe.Set(this);
}

void TransitionWipe::OnDestroy()
{
    s_TransitionWipe.Forget(this);
}
} // namespace Game::Story

namespace
{
void TraverseTransitionWipe(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The events are not among the fields registered below, so their handlers are visited here.
    auto* wipe = static_cast<Game::Story::TransitionWipe*>(object);
    wipe->m_Covered.VisitReferences(visitor);
    wipe->m_Finished.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Story::TransitionWipe, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TransitionWipe")
{
    c.Traverse(&TraverseTransitionWipe);
    c.Field("Animator", &Game::Story::TransitionWipe::Animator);
    c.Field("Cover", &Game::Story::TransitionWipe::Cover);
    c.Method("Awake", &Game::Story::TransitionWipe::Awake);
    c.Method("OnDestroy", &Game::Story::TransitionWipe::OnDestroy);
    c.Method("Play", &Game::Story::TransitionWipe::Play);
    c.Method("Run", &Game::Story::TransitionWipe::Run);
}
