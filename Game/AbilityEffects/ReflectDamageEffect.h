#pragma once
// Sends half of each direct hit on a figure back to the figure that dealt it, once a frame
// (a later hit in the same frame takes the place of an earlier one). The damage sent back
// names no one who dealt it, so two such effects do not bounce a hit between them.

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"

namespace Game::AbilityEffects
{
class ReflectDamageEffect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { TimeLeft = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnFigureChanged();

    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    float Duration;
    float TimeLeft;
    ScriptRuntime::Ref<Game::Battle::DamageInfo> PendingHit;
    RoutineHandle SeedRoutine;
};
} // namespace Game::AbilityEffects
