#pragma once
// The dodge counter on a side: the side's current figure dodges more often while it lasts
// (the bonus follows the figure a swap brings in), the first hit it dodges strikes the
// attacker back with a fixed damage and ends the effect, and any loss of health ends it
// too. A dodge while the battle is paused ends it at once; its counter is dealt when the
// battle resumes.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/StatusVisual.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"

namespace Game::AbilityEffects
{
class DodgeCounterEffect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<StatusVisual> visual, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t dodgeBonus, int32_t counterDamage,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override { CountDown(TimeLeft, SeedRoutine); }
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override;
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return true; }

    void OnFigureChanged() { Bind(); }
    void OnEvaded(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnHealthLost() { End(); }
    void OnResumed();

    ScriptRuntime::Ref<StatusVisual> Visual;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    float Duration;
    int32_t DodgeBonus;
    int32_t CounterDamage;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Figures::FigureStats> BoundStats;
    float TimeLeft;
    ScriptRuntime::Ref<Game::Figures::FigureStats> PendingAttacker;
    RoutineHandle SeedRoutine;

private:
    // Takes the bonus and the handlers off the bound figure and puts them on the side's
    // current one.
    void Bind();
    void Unbind();
    void DealCounter(const ScriptRuntime::Ref<Game::Figures::FigureStats>& attacker) const;
};
} // namespace Game::AbilityEffects
