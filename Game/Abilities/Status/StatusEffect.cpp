#include "Game/Abilities/Status/StatusEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void StatusEffect::Apply()
{
    if (IsActive || IsEnded)
        return;
    IsActive = true;
    OnApply();
}

void StatusEffect::End()
{
    if (IsEnded)
        return;
    if (IsActive)
        OnDeactivate();
    OnEnded();
    IsEnded = true;
    if (!m_Ended.IsEmpty())
        m_Ended.Invoke(ScriptRuntime::Ref<StatusEffect>(this));
}
} // namespace Game::Abilities

namespace
{
void TraverseStatusEffect(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::StatusEffect*>(object)->m_Ended.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::StatusEffect, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "StatusEffect")
{
    using Game::Abilities::StatusEffect;
    c.Traverse(&TraverseStatusEffect);
    c.Field("Owner", &StatusEffect::Owner);
    c.Field("Id", &StatusEffect::Id);
    c.Field("IsActive", &StatusEffect::IsActive);
    c.Field("IsEnded", &StatusEffect::IsEnded);
    c.Method("Apply", &StatusEffect::Apply);
    c.Method("End", &StatusEffect::End);
    c.Method("OnInterval", &StatusEffect::OnInterval).Virtual();
    c.Method("OnExpire", &StatusEffect::OnExpire).Virtual();
    c.Method("OnApply", &StatusEffect::OnApply).Virtual();
    c.Method("OnTick", &StatusEffect::OnTick).Virtual();
    c.Method("OnReapply", &StatusEffect::OnReapply).Virtual();
    c.Method("OnDeactivate", &StatusEffect::OnDeactivate).Virtual();
    c.Method("OnEnded", &StatusEffect::OnEnded).Virtual();
    c.Method("Polarity", &StatusEffect::Polarity).Virtual();
    c.Method("CanStack", &StatusEffect::CanStack).Virtual();
    c.Method("RefreshesExisting", &StatusEffect::RefreshesExisting).Virtual();
    c.Method("NeedsAltFraming", &StatusEffect::NeedsAltFraming).Virtual();
    c.Method("IsRemovable", &StatusEffect::IsRemovable).Virtual();
    c.Method("OnDamaged", &StatusEffect::OnDamaged).Virtual();
    c.Method("OnHealed", &StatusEffect::OnHealed).Virtual();
}
