#pragma once
// A figure's status that asks its side's battle camera for the figure's alternate framing
// while its flag is set. It changes nothing else: the camera re-frames as the status comes
// and goes, because the figure's record reports both.

#include <cstdint>
#include <utility>

#include "Game/Abilities/Status/StatusEffect.h"

namespace Game::AbilityEffects
{
class AlternateFramingStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> owner, bool alternateFraming)
    {
        StatusEffect::ctor(std::move(owner));
        AlternateFraming = alternateFraming;
    }

    void OnApply() override {}
    void OnTick() override {}
    void OnReapply() override {}
    void OnDeactivate() override {}
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    // The action framing is another matter: this status does not ask for it.
    bool NeedsAltFraming() override { return false; }

    // The test the figures' records ask of each status they hold.
    static bool AsksAlternateFraming(Game::Abilities::StatusEffect& effect);

    bool AlternateFraming;
};
} // namespace Game::AbilityEffects
