#pragma once
// Changes one stat of a figure by a whole amount for a time: the stat is the mode, the change
// is handed to the figure when the effect starts and taken back when it goes. A negative
// duration keeps it until it is ended otherwise. With an amount of 0 it changes nothing
// and only marks the figure for its time (the advantage lock's status).

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class StatusKind18Effect : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> stats, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t mode,
              int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return Amount < 0 ? 2 : 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Figures::FigureStats> Stats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    int32_t Mode;
    int32_t Amount;
    float TimeLeft;
    bool Unlimited;
    // Whether the figure holds the change now, so that it is taken back once only.
    bool Applied;
    RoutineHandle SeedRoutine;

private:
    void Hand(int32_t amount);
};
} // namespace Game::AbilityEffects
