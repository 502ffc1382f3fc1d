/*
 * Spreads a damage budget over timed pulses against whichever figure a side has on the field.
 * OnApply loads the timers, fixes the damage per pulse and starts following figure changes;
 * StepTimers then drives OnInterval, which has BuildHit roll a hit and passes it on to the figure.
 * Derived classes supply the share per pulse and decide whether the effect expires. The order of
 * random draws in BuildHit is part of its contract, since two devices on one seed must reach the
 * same result.
 */
#include "Game/AbilityEffects/DamageStatuses/PulsedDamageStatus.h"

#include <algorithm>
#include <string>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::HitResult;

void PulsedDamageStatus::ctor(Ref<NuvroEngine::GameObject> visual, Ref<Game::Battle::ActionManager> battler, Ref<Stats> attacker, float duration,
                              int32_t damageBudget, Ref<ScriptRuntime::Object> owner, float interval)
{
    StatusEffect::ctor(std::move(owner));
    Visual = std::move(visual);
    Battler = std::move(battler);
    Attacker = std::move(attacker);
    Duration = duration;
    DamageBudget = damageBudget;
    Interval = interval;
    // A zero or negative interval would pulse on every frame and has no whole count of
    // pulses; such an effect keeps its duration but never pulses.
    if (!HasUsableInterval())
        NuvroEngine::Debug::LogError(System::String::New(std::string(kBadIntervalError) + std::to_string(interval)));
}

int32_t PulsedDamageStatus::PulseCount() const
{
    if (!HasUsableInterval())
        return 0;
    // The cast below drops the fraction, so 2.5 s at 1 s gives 2 pulses. The negated comparison
    // also catches NaN, and keeps values too large for an int32_t away from a cast that would be
    // undefined.
    const float pulses = Duration / Interval;
    // A count beyond the int range cannot share out a 32-bit budget anyway.
    if (!(pulses < 2147483647.0f))
        return 2147483647;
    return pulses > 0.0f ? static_cast<int32_t>(pulses) : 0;
}

void PulsedDamageStatus::Retarget()
{
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    // Without a usable figure the target becomes null, and OnInterval then skips its pulse.
    TargetStats = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
}

void PulsedDamageStatus::OnApply()
{
    Remaining = Duration;
    NextPulse = Interval;
    // The share is worked out once, after Duration and Interval are set; changing the budget later
    // does not alter running pulses.
    PulseDamage = SharePerPulse();
    Battler->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &PulsedDamageStatus::Retarget));
    // The event reports later changes only, so the figure already on the field is picked up here.
    Retarget();
}

void PulsedDamageStatus::StepTimers()
{
    // Remaining goes along with NextPulse because a refused online pulse has to put back both
    // timers; otherwise the effect could expire without its pulses.
    if (HasUsableInterval())
        CountInterval(NextPulse, Interval, PulseRun, TimerScope::Shared, &Remaining, Remaining);
    // Without an expiry Remaining simply keeps falling, and nothing here ends the effect.
    if (Expires())
        CountDown(Remaining, ExpiryRun);
    else
        Remaining -= DeltaTime();
}

void PulsedDamageStatus::OnInterval()
{
    if (TargetStats == nullptr)
        return;
    FigureBattleTerms::ApplyDamage(*TargetStats.Get(), BuildHit());
}

const Ref<HitResult>& PulsedDamageStatus::BuildHit()
{
    // The last pulse's record is made afresh once nothing else holds it: a long effect
    // pulses many times. The record is read through the field, which holds it, so the
    // pulse counts it once, where the figure takes it.
    if (SpareHit != nullptr && SpareHit->RefCount() == 1)
    {
        // Renew clears what the last pulse rolled, so the amount, kind and flag are set again to
        // match the constructor arguments in the other branch.
        SpareHit->Renew(Attacker, TargetStats, nullptr);
        SpareHit->amount = PulseDamage;
        SpareHit->sourceKind = 1;
        SpareHit->sourceFlag = true;
    }
    else
    {
        SpareHit = ScriptRuntime::New<HitResult>(PulseDamage, 1, true);
        SpareHit->attacker = Attacker;
        SpareHit->target = TargetStats;
    }
    HitResult* hit = SpareHit.Get();
    hit->directHit = false;
    Game::Battle::BattleTuning& tuning = Game::Battle::BattleTuning::Current();
    if (Attacker != nullptr)
    {
        const Stats& attacker = *Attacker.Get();
        // The number is drawn whatever the chance, which keeps the count of draws equal on both
        // devices. A chance equal to the roll succeeds, and a chance of 0 cannot, as rolls start
        // at 1.
        const int32_t roll = NuvroEngine::Random::Range(1, 100);
        if (FigureBattleTerms::CriticalChance(attacker) >= roll)
            hit->criticalBonus = NuvroEngine::Mathf::CeilToInt(tuning.CriticalBonusFactor() * static_cast<float>(PulseDamage));
        // The element bonus takes no draw. It is cut to a whole number but is at least 1, even
        // when PulseDamage is 0.
        const int32_t element = FigureBattleTerms::Element(attacker);
        int32_t beaten = 0;
        if (TargetStats != nullptr && AbilityBehaviour::NextElement(element, beaten) && beaten == FigureBattleTerms::Element(*TargetStats.Get()))
            hit->typeBonus = static_cast<int32_t>(std::max(1.0f, tuning.AdvantageBonusFactor() * static_cast<float>(PulseDamage)));
        hit->attackerType = element;
    }
    // A missing or dead target skips this draw altogether, so both devices must agree on whether
    // it lives.
    if (TargetStats != nullptr && FigureBattleTerms::IsAlive(*TargetStats.Get()))
    {
        const int32_t roll = NuvroEngine::Random::Range(1, 100);
        if (FigureBattleTerms::DodgeChance(*TargetStats.Get()) >= roll)
            hit->dodged = true;
    }
    return SpareHit;
}

void PulsedDamageStatus::OnDeactivate()
{
    // Both routines stop before the handler goes, so no pending pulse or expiry runs for an
    // inactive effect. The handler must name the same object and method as in OnApply to be found.
    StopRoutine(PulseRun);
    StopRoutine(ExpiryRun);
    Battler->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &PulsedDamageStatus::Retarget));
}

void PulsedDamageStatus::OnEnded()
{
    // An effect may be made without a visual, so there may be nothing to release.
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
        Game::Core::ObjectPool::Release(Visual);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PulsedDamageStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "PulsedDamageStatus")
{
    using Game::AbilityEffects::PulsedDamageStatus;
    c.Field("Visual", &PulsedDamageStatus::Visual);
    c.Field("Battler", &PulsedDamageStatus::Battler);
    c.Field("Attacker", &PulsedDamageStatus::Attacker);
    c.Field("Duration", &PulsedDamageStatus::Duration);
    c.Field("DamageBudget", &PulsedDamageStatus::DamageBudget);
    c.Field("Interval", &PulsedDamageStatus::Interval);
    c.Field("TargetStats", &PulsedDamageStatus::TargetStats);
    c.Field("Remaining", &PulsedDamageStatus::Remaining);
    c.Field("NextPulse", &PulsedDamageStatus::NextPulse);
    c.Field("PulseDamage", &PulsedDamageStatus::PulseDamage);
    c.Field("PulseRun", &PulsedDamageStatus::PulseRun);
    c.Field("ExpiryRun", &PulsedDamageStatus::ExpiryRun);
    // SpareHit is only a scratch record: when it is null, BuildHit makes a new one, so it needs no
    // serializing.
    c.Field("SpareHit", &PulsedDamageStatus::SpareHit, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Retarget", &PulsedDamageStatus::Retarget);
}
