#pragma once
// The battery pickup: flies to its side's accessory gauge and charges it by the settings'
// battery charge (their charge while active when the accessory runs). Only the first
// side's battery is heard.

#include <cstdint>

#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Battle
{
class BatteryPickup : public BattlePickup
{
public:
    static constexpr int32_t kKind = 2;
    static constexpr const char* kBatterySound = "PickupBattery";

    void ctor();
    void LoadSettings() override;
    NuvroEngine::Vector3 FlyTarget() override;
    void GrantReward() override;
    int32_t SyncId() override { return kKind; }
    const char* KindName() override { return "battery"; }

    int32_t batteryValue;
    BattleTuning::PickupSettings settings;
};
} // namespace Game::Battle
