#pragma once
// The running battle as status effects read it, installed when this library loads: paused
// while the battle manager is, online when the current set-up's connection mode is 2 (a
// remote player), and the battle manager as the host of the effects' coroutines.

#include "Game/Abilities/Status/StatusBattleContext.h"

namespace Game::AbilityEffects
{
class BattleStatusContext : public Game::Abilities::StatusBattleContext
{
public:
    // The set-up's mode of a battle against a remote player.
    static constexpr int32_t kOnlineConnectionMode = 2;

    bool IsPaused() const override;
    bool IsOnline() const override;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> CoroutineHost() const override;
};
} // namespace Game::AbilityEffects
