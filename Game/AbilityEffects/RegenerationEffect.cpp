/*
 * Heals the target by a fixed amount at each interval until its time runs out or another record
 * becomes active on the side. OnApply loads both timers and subscribes to figure changes; OnTick
 * then counts the interval first and the expiry second. A negative duration means the effect has
 * no expiry. OnDeactivate stops the routines, while OnEnded drops the subscription.
 */
#include "Game/AbilityEffects/RegenerationEffect.h"

#include <string>

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

void RegenerationEffect::ctor(Ref<Stats> targetStats, Ref<Game::Battle::ActionManager> side, int32_t healAmount, Ref<ScriptRuntime::Object> owner,
                              float interval, float duration)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    Side = std::move(side);
    HealAmount = healAmount;
    Interval = interval;
    Duration = duration;
    // Written as a negated comparison so that NaN is reported along with zero and negative values.
    if (!(interval > 0.0f))
        NuvroEngine::Debug::LogError(System::String::New(std::string(kBadIntervalError) + std::to_string(interval)));
}

void RegenerationEffect::OnApply()
{
    IntervalLeft = Interval;
    TimeLeft = Duration;
    if (Side != nullptr)
        Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &RegenerationEffect::OnFigureChanged));
}

// Compares records, not figures: a new model with the same record keeps the effect, while a
// missing figure counts as a change and ends it. Side needs no check, since the subscription
// exists only when it is set.
void RegenerationEffect::OnFigureChanged()
{
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    const Ref<Stats> current = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
    if (current.Get() != TargetStats.Get())
        End();
}

void RegenerationEffect::OnTick()
{
    if (IsBattlePaused())
        return;
    const float before = TimeLeft;
    const bool endless = Duration < 0.0f;
    // An endless effect starts with a negative TimeLeft, so the flag is what lets it past this
    // test.
    if (!(before > 0.0f) && !endless)
        return;
    CountInterval(IntervalLeft, Interval, TriggerRoutine, TimerScope::Shared, &TimeLeft, before);
    // The interval step can end the effect, and the expiry must not run after that.
    if (IsEnded)
        return;
    // The pause was read above for both timers.
    const float expiryBefore = TimeLeft;
    TimeLeft -= DeltaTime();
    // Only the frame that crosses zero goes on: 0.01 left and a 0.02 frame give -0.01 and expire,
    // and the next tick already returns at the top.
    if (endless || TimeLeft > 0.0f || !(expiryBefore > 0.0f))
        return;
    ExpireFrom(TimeLeft, expiryBefore, SeedRoutine);
}

void RegenerationEffect::OnInterval()
{
    if (TargetStats == nullptr)
        return;
    FigureBattleTerms::ApplyHeal(*TargetStats.Get(), ScriptRuntime::New<HealInfo>(HealAmount));
}

void RegenerationEffect::OnDeactivate()
{
    StopRoutine(TriggerRoutine);
    StopRoutine(SeedRoutine);
}

void RegenerationEffect::OnEnded()
{
    // The handler must name the same object and method as in OnApply for the removal to match.
    if (Side != nullptr)
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &RegenerationEffect::OnFigureChanged));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RegenerationEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "RegenerationEffect")
{
    using Game::AbilityEffects::RegenerationEffect;
    c.Field("TargetStats", &RegenerationEffect::TargetStats);
    c.Field("Side", &RegenerationEffect::Side);
    c.Field("HealAmount", &RegenerationEffect::HealAmount);
    c.Field("Interval", &RegenerationEffect::Interval);
    c.Field("Duration", &RegenerationEffect::Duration);
    c.Field("IntervalLeft", &RegenerationEffect::IntervalLeft);
    c.Field("TimeLeft", &RegenerationEffect::TimeLeft);
    c.Field("TriggerRoutine", &RegenerationEffect::TriggerRoutine);
    c.Field("SeedRoutine", &RegenerationEffect::SeedRoutine);
    c.Method("OnFigureChanged", &RegenerationEffect::OnFigureChanged);
}
