#pragma once
// Status kind 3: hits the side's current figure every interval. With a positive duration the
// budget is shared over the whole intervals (at least 1 a pulse, 1 when none fits); with a
// duration of 0 or below each pulse deals the whole budget, and below 0 it never expires.
// A hit without an attacker rolls no critical or element bonus. Any number run side by side.

#include "Game/AbilityEffects/DamageStatuses/PulsedDamageStatus.h"

namespace Game::AbilityEffects
{
class DamageOverTimeStatus : public PulsedDamageStatus
{
public:
    // Nothing without a target or while paused; with a duration of 0 or more, nothing once
    // the time is used up (online the effect then waits for the agreed expiry).
    void OnTick() override;

protected:
    int32_t SharePerPulse() const override;
    bool Expires() const override { return Duration >= 0.0f; }
};
} // namespace Game::AbilityEffects
