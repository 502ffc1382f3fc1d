/*
 * Stores the latest qualifying hit when the target's record reports damage, and answers it from
 * the next unpaused tick rather than inside the damage event. OnApply subscribes to the record and
 * to the side's figure changes, and OnDeactivate undoes both. The status layer is shown only on a
 * figure that holds the target's record, so it comes back when that figure does.
 */
#include "Game/AbilityEffects/ReflectDamageEffect.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/FigureStatusLayer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::AbilityEffects
{
using Game::Battle::DamageInfo;
using ScriptRuntime::Ref;

void ReflectDamageEffect::ctor(Ref<Game::Figures::FigureStats> targetStats, Ref<Game::Battle::ActionManager> side, Ref<ScriptRuntime::Object> owner,
                               float duration)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    Side = std::move(side);
    Duration = duration;
}

void ReflectDamageEffect::OnApply()
{
    if (TargetStats != nullptr)
        TargetStats->add_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &ReflectDamageEffect::OnDamageTaken));
    if (Side != nullptr)
        Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ReflectDamageEffect::OnFigureChanged));
    // The event reports later changes only, so the figure already in battle is handled by a direct
    // call.
    OnFigureChanged();
    TimeLeft = Duration;
}

void ReflectDamageEffect::OnFigureChanged()
{
    if (Side != nullptr && FigureStatusLayer::Holds(Side->Figure(), TargetStats.Get()))
        FigureStatusLayer::Show(Side->Figure());
}

void ReflectDamageEffect::OnDamageTaken(Ref<DamageInfo> damage)
{
    // The dealer check also lets OnTick dereference the attacker, and it filters out reflected
    // damage, which carries none.
    if (damage != nullptr && damage->attacker != nullptr && damage->directHit)
        PendingHit = std::move(damage);
}

void ReflectDamageEffect::OnTick()
{
    // A pause keeps the pending hit and the remaining time as they are.
    if (IsBattlePaused())
        return;
    if (PendingHit != nullptr)
    {
        const Ref<DamageInfo> hit = std::move(PendingHit);
        // Cleared before the damage is applied, so a hit recorded during that call is kept for the
        // next tick.
        PendingHit = nullptr;
        // Halves round up: a total of 9 gives 4.5 and sends back 5.
        Ref<DamageInfo> reflected = ScriptRuntime::New<DamageInfo>(NuvroEngine::Mathf::CeilToInt(static_cast<float>(hit->GetTotal()) * 0.5f), 1, true);
        reflected->target = hit->attacker;
        FigureBattleTerms::ApplyDamage(*hit->attacker.Get(), reflected);
    }
    // Counted last, so a hit pending on the final tick is still answered.
    CountDown(TimeLeft, SeedRoutine);
}

void ReflectDamageEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (Side != nullptr)
    {
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ReflectDamageEffect::OnFigureChanged));
        // The figure check and the unsubscribing below both need TargetStats, so it is cleared
        // only after them.
        if (FigureStatusLayer::Holds(Side->Figure(), TargetStats.Get()))
            FigureStatusLayer::FadeOut(Side->Figure());
    }
    if (TargetStats != nullptr)
        TargetStats->remove_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &ReflectDamageEffect::OnDamageTaken));
    TargetStats = nullptr;
    PendingHit = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ReflectDamageEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ReflectDamageEffect")
{
    using Game::AbilityEffects::ReflectDamageEffect;
    c.Field("TargetStats", &ReflectDamageEffect::TargetStats);
    c.Field("Side", &ReflectDamageEffect::Side);
    c.Field("Duration", &ReflectDamageEffect::Duration);
    c.Field("TimeLeft", &ReflectDamageEffect::TimeLeft);
    c.Field("PendingHit", &ReflectDamageEffect::PendingHit);
    c.Field("SeedRoutine", &ReflectDamageEffect::SeedRoutine);
    c.Method("OnDamageTaken", &ReflectDamageEffect::OnDamageTaken);
    c.Method("OnFigureChanged", &ReflectDamageEffect::OnFigureChanged);
}
