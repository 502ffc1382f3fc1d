#pragma once
// The coin pickup of a hit's drop roll: it flies to the battle's coin counter and credits
// its coins to the player through it, so the counter shows them. A second side's coin
// credits nobody.

#include <cstdint>

#include "Game/Battle/BattlePickup.h"

namespace Game::Battle
{
class CoinPickup : public BattlePickup
{
public:
    static constexpr int32_t kKind = 3;

    void ctor();
    NuvroEngine::Vector3 FlyTarget() override;
    void GrantReward() override;
    int32_t SyncId() override { return kKind; }
    const char* KindName() override { return "coin"; }

    // The coins one pickup is worth.
    int32_t coinValue;
};
} // namespace Game::Battle
