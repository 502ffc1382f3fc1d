#pragma once
// The boost pickup: flies to its side's action meter frame and gives the side's action
// manager a boost status of no time limit, whose level is the pickup's own or, when that
// is negative, the settings' level table's at the battle's average level.

#include <cstdint>
#include <vector>

#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/Tuning/BattleTuning.h"

namespace Game::Abilities
{
class StatusEffect;
}

namespace Game::Battle
{
class ActionManager;

class BoostPickup : public BattlePickup
{
public:
    static constexpr int32_t kKind = 0;
    static constexpr const char* kBoostSound = "PickupBoost";

    // Makes the boost status for a side's action manager: its count, level and duration
    // (-1 for no limit). The status effects' library installs it; without one a boost
    // grants nothing.
    using BoostFactory = ScriptRuntime::Ref<Game::Abilities::StatusEffect> (*)(const ScriptRuntime::Ref<ActionManager>& manager, int32_t count,
                                                                               int32_t level, float duration);
    static void InstallBoostFactory(BoostFactory factory);
    static BoostFactory InstalledBoostFactory();

    // The value of the last step whose threshold is at most the average level; 1 when none is.
    static int32_t LevelFromTable(const std::vector<BattleTuning::PickupLevelStep>& table, int32_t averageLevel);

    void ctor();
    void LoadSettings() override;
    NuvroEngine::Vector3 FlyTarget() override;
    void GrantReward() override;
    // An ability's pickup boosts at the whole level it gives.
    void SetValue(float value) override;
    int32_t SyncId() override { return kKind; }
    const char* KindName() override { return "boost"; }

    int32_t boostLevel;
    BattleTuning::PickupSettings settings;
};
} // namespace Game::Battle
