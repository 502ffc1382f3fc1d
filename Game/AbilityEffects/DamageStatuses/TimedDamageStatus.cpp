/*
 * Shares a damage budget evenly among pulses and advances the timers on each tick that has a
 * target, time left and no pause.
 */
#include "Game/AbilityEffects/DamageStatuses/TimedDamageStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
int32_t TimedDamageStatus::SharePerPulse() const
{
    const int32_t pulses = PulseCount();
    // Whole division drops the remainder: 10 over 3 pulses gives 3 each.
    return pulses > 0 ? DamageBudget / pulses : 0;
}

void TimedDamageStatus::OnTick()
{
    if (TargetStats == nullptr || IsBattlePaused() || !(Remaining > 0.0f))
        return;
    StepTimers();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TimedDamageStatus, Game::AbilityEffects::PulsedDamageStatus, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TimedDamageStatus")
{
}
