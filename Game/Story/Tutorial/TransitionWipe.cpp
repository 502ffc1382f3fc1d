#include "Game/Story/Tutorial/TransitionWipe.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Held without a count, as the engine holds the behaviour; forgotten when destroyed and
// when the script runtime restarts.
TransitionWipe* s_TransitionWipe = nullptr;
uint64_t s_TransitionWipeGeneration = 0;

TransitionWipe* LiveTransitionWipe()
{
    if (s_TransitionWipe == nullptr || s_TransitionWipeGeneration != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    return s_TransitionWipe->m_CachedPtr != nullptr ? s_TransitionWipe : nullptr;
}

void SetCoverActive(const Ref<NuvroEngine::Component>& cover, bool active)
{
    if (NuvroEngine::Object::op_Implicit(cover.Get()))
        cover->gameObject()->SetActive(active);
}
} // namespace

bool AnimatorCanAdvance(const Ref<NuvroEngine::Animator>& animator)
{
    return NuvroEngine::Object::op_Implicit(animator.Get()) && animator->isActiveAndEnabled();
}

float AnimatorLayerTime(const Ref<NuvroEngine::Animator>& animator)
{
    return animator->GetCurrentAnimatorStateInfo(0).normalizedTime();
}

Ref<TransitionWipe> TransitionWipe::Instance()
{
    TransitionWipe* live = LiveTransitionWipe();
    return live != nullptr ? Ref<TransitionWipe>(live) : nullptr;
}

void TransitionWipe::ResetStatics()
{
    s_TransitionWipe = nullptr;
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
    while (AnimatorCanAdvance(Animator) && AnimatorLayerTime(Animator) < kEndTime)
        co_yield nullptr;
    if (!m_Finished.IsEmpty())
        m_Finished.Invoke();
    SetCoverActive(Cover, false);
}

void TransitionWipe::Awake()
{
    if (LiveTransitionWipe() != nullptr)
        return;
    s_TransitionWipe = this;
    s_TransitionWipeGeneration = ScriptRuntime::RuntimeGeneration();
}

void TransitionWipe::OnDestroy()
{
    if (s_TransitionWipe == this)
        s_TransitionWipe = nullptr;
}
} // namespace Game::Story

namespace
{
void TraverseTransitionWipe(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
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
