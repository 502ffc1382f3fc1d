#pragma once
// Status kind 5: for its duration, hits the side's current figure every interval with an
// equal share of the damage budget, truncated, so a budget smaller than the pulse count
// deals hits of 0. A duration of 0 neither pulses nor expires: the effect stays until
// something else ends it. Any number run side by side on one side.

#include "Game/AbilityEffects/DamageStatuses/PulsedDamageStatus.h"

namespace Game::AbilityEffects
{
class TimedDamageStatus : public PulsedDamageStatus
{
public:
    // Nothing without a target or while paused, and nothing once the time is used up
    // (online the effect then waits for the agreed expiry).
    void OnTick() override;

protected:
    int32_t SharePerPulse() const override;
    bool Expires() const override { return true; }
};
} // namespace Game::AbilityEffects
