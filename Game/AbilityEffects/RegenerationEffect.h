#pragma once
// Regeneration of one figure: a fixed heal at every interval for the duration, or without
// end for a negative duration, for as long as the figure stays its side's current figure
// (a swap ends it). A second regeneration on the figure only sets its time back; the heal
// rhythm goes on. Online each heal and the expiry are agreed with the peer.
//
// An interval of 0 or below is refused with an error: such a regeneration heals at most
// once a frame.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class RegenerationEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kBadIntervalError = "RegenerationEffect: an interval of 0 or below heals at most once a frame, given ";

    void ctor(ScriptRuntime::Ref<Stats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t healAmount,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float interval, float duration);

    void OnApply() override;
    void OnTick() override;
    // One heal.
    void OnInterval() override;
    void OnReapply() override { TimeLeft = Duration; }
    void OnDeactivate() override;
    void OnEnded() override;
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    // Ends the regeneration once the side's current figure is another.
    void OnFigureChanged();

    ScriptRuntime::Ref<Stats> TargetStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    int32_t HealAmount;
    float Interval;
    float Duration;
    float IntervalLeft;
    float TimeLeft;
    RoutineHandle TriggerRoutine;
    RoutineHandle SeedRoutine;
};
} // namespace Game::AbilityEffects
