#pragma once
// The lock of one of a side's ability slots for a while, as the jam and the ability table
// (status kind 11) apply it: a status of the side with its look's style and its duration,
// counting down unless the battle is paused and ending by its own timer (a duration of 0 or
// less never ends by time). Several locks may be held at once. Which slot it holds and how
// the slot shows it are the slot's own business and not made here.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class AbilityLockStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override { TimeLeft = Duration; }
    void OnTick() override { CountDown(TimeLeft, SeedRoutine); }
    void OnReapply() override {}
    void OnDeactivate() override { StopRoutine(SeedRoutine); }
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    int32_t Style;
    float Duration;
    float TimeLeft;
    RoutineHandle SeedRoutine;
};
} // namespace Game::AbilityEffects
