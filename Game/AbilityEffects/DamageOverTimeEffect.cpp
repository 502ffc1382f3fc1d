/*
 * Spreads a fixed total over hits on whichever figure the side has at the time. OnApply starts the
 * two timers, works out the share per tick and subscribes to figure changes; OnTick runs the
 * timers down, and OnInterval builds one hit and applies it. TargetStats links the parts:
 * OnFigureChanged sets it, and while it is null no time passes and no hit is dealt. The
 * constructor values, Side above all, must be in place before OnApply, and OnDeactivate undoes the
 * subscription and stops both routines.
 */
#include "Game/AbilityEffects/DamageOverTimeEffect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::DamageInfo;

void DamageOverTimeEffect::ctor(Ref<DamageOverTimeVisual> visual, Ref<Game::Battle::ActionManager> side, Ref<Stats> sourceStats, int32_t totalDamage,
                                Ref<ScriptRuntime::Object> owner, float duration, float interval)
{
    StatusEffect::ctor(std::move(owner));
    Visual = std::move(visual);
    Side = std::move(side);
    SourceStats = std::move(sourceStats);
    TotalDamage = totalDamage;
    Duration = duration;
    Interval = interval;
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // reported too. The effect is still set up.
    if (!(interval > 0.0f))
        NuvroEngine::Debug::LogError(System::String::New(std::string(kBadIntervalError) + std::to_string(interval)));
}

int32_t DamageOverTimeEffect::TickCount(float duration, float interval)
{
    if (!(interval > 0.0f))
        return 0;
    const float ticks = duration / interval;
    // An endless duration gives infinity, for which there is no share to work out.
    if (!std::isfinite(ticks))
        return 0;
    // The cast drops the fraction, so 10 / 3 gives 3 ticks. Casting a float outside the range of
    // int32_t is undefined, and 2147483520 is the largest float below 2^31.
    return static_cast<int32_t>(std::clamp(ticks, -2147483520.0f, 2147483520.0f));
}

void DamageOverTimeEffect::OnApply()
{
    TimeLeft = Duration;
    IntervalLeft = Interval;
    const int32_t ticks = TickCount(Duration, Interval);
    // 100 over 3 ticks gives 33 each. A duration shorter than the interval has 0 ticks, and the
    // test keeps that from being a division by zero.
    DamagePerTick = ticks == 0 ? 0 : TotalDamage / ticks;
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DamageOverTimeEffect::OnFigureChanged));
    // The event reports only later changes, so the figure already standing there is picked up by
    // hand.
    OnFigureChanged();
}

void DamageOverTimeEffect::OnFigureChanged()
{
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    TargetStats = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
}

void DamageOverTimeEffect::OnTick()
{
    // The pause is read once a frame: the two timers stand still together.
    if (TargetStats == nullptr || IsBattlePaused())
        return;
    const float before = TimeLeft;
    // Once the time has run out, later frames neither tick nor expire again unless the timer is
    // put back.
    if (!(before > 0.0f))
        return;
    // A refused tick puts the expiry timer back too, so the two stay in step.
    CountInterval(IntervalLeft, Interval, TriggerRoutine, TimerScope::Shared, &TimeLeft, before);
    // Read again after the interval, because the tick may have ended the effect. Counting the tick
    // before the expiry also means that a tick due in the last frame is still dealt.
    if (IsEnded || !(TimeLeft > 0.0f))
        return;
    const float expiryBefore = TimeLeft;
    TimeLeft -= DeltaTime();
    if (TimeLeft > 0.0f)
        return;
    ExpireFrom(TimeLeft, expiryBefore, SeedRoutine);
}

void DamageOverTimeEffect::OnInterval()
{
    // A tick run from a peer's request doesn't pass through the check in OnTick, so the target is
    // tested here as well.
    if (TargetStats == nullptr)
        return;
    FigureBattleTerms::ApplyDamage(*TargetStats.Get(), BuildTickDamage());
}

Ref<DamageInfo> DamageOverTimeEffect::BuildTickDamage()
{
    // The last tick's record is made afresh once nothing else holds it: a long effect deals
    // many ticks.
    Ref<DamageInfo> damage;
    // A count of 1 means that SpareDamage is the only holder. Renewing a record that something
    // else still holds would change a hit under its reader.
    if (SpareDamage != nullptr && SpareDamage->RefCount() == 1)
    {
        damage = SpareDamage;
        damage->Renew(SourceStats, TargetStats, nullptr);
    }
    else
    {
        damage = ScriptRuntime::New<DamageInfo>(SourceStats, TargetStats);
        SpareDamage = damage;
    }
    damage->amount = DamagePerTick;
    damage->sourceKind = 1;
    damage->sourceFlag = true;
    damage->directHit = false;
    Game::Battle::BattleTuning& tuning = Game::Battle::BattleTuning::Current();
    // Drawn even when there are no source stats, so that under one seed the evasion roll is always
    // the second draw. Rolls start at 1, so a chance of 0 never succeeds.
    const int32_t criticalRoll = NuvroEngine::Random::Range(1, 100);
    const int32_t element = SourceStats != nullptr ? FigureBattleTerms::Element(*SourceStats.Get()) : FigureBattleTerms::kNoElement;
    if (SourceStats != nullptr && FigureBattleTerms::CriticalChance(*SourceStats.Get()) >= criticalRoll)
        damage->criticalBonus = NuvroEngine::Mathf::CeilToInt(tuning.CriticalBonusFactor() * static_cast<float>(DamagePerTick));
    int32_t beaten = 0;
    // NextElement fills in beaten, so it has to run before the comparison.
    if (TargetStats != nullptr && AbilityBehaviour::NextElement(element, beaten) && beaten == FigureBattleTerms::Element(*TargetStats.Get()))
        damage->typeBonus = static_cast<int32_t>(std::max(1.0f, tuning.AdvantageBonusFactor() * static_cast<float>(DamagePerTick)));
    damage->attackerType = element;
    if (TargetStats != nullptr && FigureBattleTerms::IsAlive(*TargetStats.Get()))
    {
        const int32_t evasionRoll = NuvroEngine::Random::Range(1, 100);
        if (FigureBattleTerms::DodgeChance(*TargetStats.Get()) >= evasionRoll)
            damage->dodged = true;
    }
    return damage;
}

void DamageOverTimeEffect::OnDeactivate()
{
    StopRoutine(TriggerRoutine);
    StopRoutine(SeedRoutine);
    // The handler is built anew from the same object and method as in OnApply; removal relies on
    // the two comparing equal. Left in place, it would still be called on later figure changes.
    Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DamageOverTimeEffect::OnFigureChanged));
}

void DamageOverTimeEffect::OnEnded()
{
    // The visual is optional, and it may be gone before the effect ends.
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
        Visual->Finish();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DamageOverTimeEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DamageOverTimeEffect")
{
    using Game::AbilityEffects::DamageOverTimeEffect;
    c.Field("Visual", &DamageOverTimeEffect::Visual);
    c.Field("Side", &DamageOverTimeEffect::Side);
    c.Field("SourceStats", &DamageOverTimeEffect::SourceStats);
    c.Field("Duration", &DamageOverTimeEffect::Duration);
    c.Field("TotalDamage", &DamageOverTimeEffect::TotalDamage);
    c.Field("Interval", &DamageOverTimeEffect::Interval);
    c.Field("TargetStats", &DamageOverTimeEffect::TargetStats);
    c.Field("TimeLeft", &DamageOverTimeEffect::TimeLeft);
    c.Field("IntervalLeft", &DamageOverTimeEffect::IntervalLeft);
    c.Field("DamagePerTick", &DamageOverTimeEffect::DamagePerTick);
    c.Field("TriggerRoutine", &DamageOverTimeEffect::TriggerRoutine);
    c.Field("SeedRoutine", &DamageOverTimeEffect::SeedRoutine);
    c.Field("SpareDamage", &DamageOverTimeEffect::SpareDamage);
    c.Method("OnFigureChanged", &DamageOverTimeEffect::OnFigureChanged);
    c.Method("BuildTickDamage", &DamageOverTimeEffect::BuildTickDamage);
}
