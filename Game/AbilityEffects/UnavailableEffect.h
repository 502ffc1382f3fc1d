#pragma once
// Marks a figure unavailable to the team pickers for a time; a negative duration marks it
// until the effect is ended otherwise.

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class UnavailableEffect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> targetStats, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetStats;
    float TimeLeft;
    bool Unlimited;
    RoutineHandle SeedRoutine;
};
} // namespace Game::AbilityEffects
