/*
 * Settles two things for a damage status that works in pulses: how much of the budget one pulse
 * deals, and whether a tick may move the timers on.
 */
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
int32_t DamageOverTimeStatus::SharePerPulse() const
{
    if (!(Duration > 0.0f))
        return DamageBudget;
    const int32_t pulses = PulseCount();
    // The division drops the remainder: a budget of 10 over 4 pulses deals 2 each, 8 in all.
    return pulses > 0 ? std::max(1, DamageBudget / pulses) : 1;
}

void DamageOverTimeStatus::OnTick()
{
    if (TargetStats.Get() == nullptr || IsBattlePaused())
        return;
    if (!(Remaining > 0.0f) && Expires())
        return;
    StepTimers();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DamageOverTimeStatus, Game::AbilityEffects::PulsedDamageStatus, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DamageOverTimeStatus")
{
}
