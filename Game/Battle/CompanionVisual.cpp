/*
 * Turns animator states and animation events into a strike that a coroutine can wait for.
 * PlayAttack stores the callback and then starts the state, OnHitEvent spends the callback, and
 * the wait object polls IsInAttackState until the animator has left that state. The state names
 * come from Configure, which has to run before the play calls, since a null name is skipped
 * silently.
 */
#include "Game/Battle/CompanionVisual.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

void CompanionAttackWait::ctor(Ref<CompanionVisual> companion)
{
    m_Companion = std::move(companion);
}

bool CompanionAttackWait::keepWaiting()
{
    // A companion destroyed during the wait ends it; the test comes first so that its state isn't
    // queried afterwards.
    return NuvroEngine::Object::op_Implicit(m_Companion.Get()) && m_Companion->IsInAttackState();
}

void CompanionVisual::Configure(Ref<System::String> attackState, Ref<System::String> leaveState, Ref<System::String> brokenLeaveState)
{
    m_AttackState = std::move(attackState);
    m_LeaveState = std::move(leaveState);
    m_BrokenLeaveState = std::move(brokenLeaveState);
}

void CompanionVisual::PlayNamed(const Ref<System::String>& state)
{
    if (state != nullptr && NuvroEngine::Object::op_Implicit(m_Animator.Get()))
        m_Animator->Play(state);
}

void CompanionVisual::PlayAttack(HitCallback onHit)
{
    // Replaces a callback that an earlier attack left unspent.
    m_OnHit = onHit;
    PlayNamed(m_AttackState);
}

bool CompanionVisual::IsInAttackState()
{
    if (m_AttackState == nullptr || !NuvroEngine::Object::op_Implicit(m_Animator.Get()))
        return false;
    return m_Animator->GetCurrentAnimatorStateInfo(0).IsName(m_AttackState);
}

Ref<NuvroEngine::CustomYieldInstruction> CompanionVisual::WaitForAttack()
{
    Ref<CompanionAttackWait> wait = ScriptRuntime::New<CompanionAttackWait>();
    wait->ctor(Ref<CompanionVisual>(this));
    return wait;
}

void CompanionVisual::OnHitEvent()
{
    if (!m_OnHit)
        return;
    // The field is emptied before the call, so a callback that starts another attack keeps the new
    // callback it stores.
    HitCallback callback = m_OnHit;
    m_OnHit = nullptr;
    callback();
}

void CompanionVisual::OnDoneEvent()
{
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::CompanionAttackWait, NuvroEngine::CustomYieldInstruction, "Game.Battle.dll", "Game.Battle", "CompanionAttackWait")
{
}

NUVRO_SCRIPT_CLASS(Game::Battle::CompanionVisual, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "CompanionVisual")
{
    using Game::Battle::CompanionVisual;
    c.Field("animator", &CompanionVisual::m_Animator);
    c.Field("projectile", &CompanionVisual::m_Projectile);
    c.Field("launchPoint", &CompanionVisual::m_LaunchPoint);
    c.Method("OnHitEvent", &CompanionVisual::OnHitEvent);
    c.Method("OnDoneEvent", &CompanionVisual::OnDoneEvent);
}
