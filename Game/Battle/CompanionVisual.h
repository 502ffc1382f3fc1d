#pragma once
// The pooled companion that stands beside a side's figure and strikes for it. It keeps the
// names of its attack, leave and broken-leave states, plays them on its animator, hands
// its hit animation event to a one-shot callback, and goes back to the pool on its done
// animation event. Without an animator the states are not played and the wait for the
// attack ends at once.

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Battle
{
class CompanionVisual : public NuvroEngine::NovaBehaviour
{
public:
    using HitCallback = ScriptRuntime::Delegate<void()>;

    void Configure(ScriptRuntime::Ref<System::String> attackState, ScriptRuntime::Ref<System::String> leaveState,
                   ScriptRuntime::Ref<System::String> brokenLeaveState);
    // Plays the attack state; the next hit event calls the callback once.
    void PlayAttack(HitCallback onHit);
    void PlayLeave() { PlayNamed(m_LeaveState); }
    void PlayBrokenLeave() { PlayNamed(m_BrokenLeaveState); }
    // Lasts while the animator is in the attack state on its first layer.
    ScriptRuntime::Ref<NuvroEngine::CustomYieldInstruction> WaitForAttack();
    bool IsInAttackState();

    // Animation events.
    void OnHitEvent();
    void OnDoneEvent();

    const ScriptRuntime::Ref<NuvroEngine::Animator>& CompanionAnimator() const { return m_Animator; }
    const ScriptRuntime::Ref<NuvroEngine::GameObject>& Projectile() const { return m_Projectile; }
    const ScriptRuntime::Ref<NuvroEngine::Transform>& LaunchPoint() const { return m_LaunchPoint; }
    const ScriptRuntime::Ref<System::String>& AttackState() const { return m_AttackState; }

    // Set in the prefab.
    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Projectile;
    ScriptRuntime::Ref<NuvroEngine::Transform> m_LaunchPoint;

    ScriptRuntime::Ref<System::String> m_AttackState;
    ScriptRuntime::Ref<System::String> m_LeaveState;
    ScriptRuntime::Ref<System::String> m_BrokenLeaveState;
    HitCallback m_OnHit;

private:
    void PlayNamed(const ScriptRuntime::Ref<System::String>& state);
};

// Lasts while the companion's animator stays in its attack state.
class CompanionAttackWait : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor(ScriptRuntime::Ref<CompanionVisual> companion);
    bool keepWaiting() override;

    ScriptRuntime::Ref<CompanionVisual> m_Companion;
};
} // namespace Game::Battle
