#pragma once
// The heal pickup: flies to its side's team roster and heals the side's active figure by
// its share of the figure's maximum health, at least the settings' minimum amount. A
// defeated figure gets nothing.

#include <cstdint>

#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Battle
{
class HealPickup : public BattlePickup
{
public:
    static constexpr int32_t kKind = 1;

    void ctor();
    void LoadSettings() override;
    NuvroEngine::Vector3 FlyTarget() override;
    void GrantReward() override;
    // An ability's pickup heals the share it gives.
    void SetValue(float value) override { healShare = value; }
    int32_t SyncId() override { return kKind; }
    const char* KindName() override { return "heal"; }

    float healShare;
    BattleTuning::PickupSettings settings;
};
} // namespace Game::Battle
