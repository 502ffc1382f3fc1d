#pragma once
// The mark a battle rule gives a figure that has just used an ability: it names the ability
// and lasts its seconds of play, or until it is ended otherwise with a negative duration.
// It counts as harmful, so a debuff ward keeps it off.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class RuleAbilityStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> stats, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
              ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override {}
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Figures::FigureStats> Stats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> Ability;
    float TimeLeft;
    bool Unlimited;
    RoutineHandle SeedRoutine;
};
} // namespace Game::AbilityEffects
