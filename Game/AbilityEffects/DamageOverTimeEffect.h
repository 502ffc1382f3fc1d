#pragma once
// Damage over time on a side: the whole damage is dealt to the side's current figure in
// equal ticks, one per interval, for the duration; the remainder of the division is never
// dealt. Each tick is a hit of its own with its own critical, element and evasion rolls,
// and online each tick and the expiry are agreed with the peer and run under the agreed
// seed, so both devices roll the same. The ticks follow the side's figure changes; without
// a figure both timers stand still. Any number run side by side on one side.
//
// An interval of 0 or below is refused with an error: the effect then ticks at most once a
// frame and deals ticks of 0 (no count of ticks can be taken from such an interval).

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/DamageOverTimeVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class DamageOverTimeEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kBadIntervalError = "DamageOverTimeEffect: an interval of 0 or below ticks at most once a frame, given ";

    void ctor(ScriptRuntime::Ref<DamageOverTimeVisual> visual, ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> sourceStats,
              int32_t totalDamage, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float interval);

    // The whole ticks in the duration: 0 when the division gives no finite count.
    static int32_t TickCount(float duration, float interval);

    void OnApply() override;
    void OnTick() override;
    // One tick on the side's current figure.
    void OnInterval() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override;
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return true; }

    void OnFigureChanged();
    // The hit of one tick, with its two draws from the global generator (the critical roll,
    // then the evasion roll of a living receiver).
    ScriptRuntime::Ref<Game::Battle::DamageInfo> BuildTickDamage();

    ScriptRuntime::Ref<DamageOverTimeVisual> Visual;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Stats> SourceStats;
    float Duration;
    int32_t TotalDamage;
    float Interval;
    ScriptRuntime::Ref<Stats> TargetStats;
    float TimeLeft;
    float IntervalLeft;
    int32_t DamagePerTick;
    RoutineHandle TriggerRoutine;
    RoutineHandle SeedRoutine;
    // The last tick's record, made afresh for the next tick when nothing else holds it.
    ScriptRuntime::Ref<Game::Battle::DamageInfo> SpareDamage;
};
} // namespace Game::AbilityEffects
