#pragma once
// The lock of one of a side's ability slots for a while, as the jam and the ability table
// (status kind 11) apply it: a status of the side with its look's style and its duration,
// counting down unless the battle is paused and ending by its own timer (a duration of 0 or
// less never ends by time). Several locks may be held at once. Which slot it holds and how
// the slot shows it are the slot's own business and not made here.
// Online, the side hosting the battle's shared state agrees the end with the other side.
// When no agreement can be asked any more (the connection or its shared state is gone), a
// lock the host started ends on the host as it would offline, so that no lock outlives the
// connection; the other side keeps waiting for the host.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class AbilityLockStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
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
    // Whether this side hosted the shared state when the lock started.
    bool StartedOnHost;
};
} // namespace Game::AbilityEffects
