#pragma once
// The roll of a chest floor: a reward kind drawn by weight among the floor's options (the
// revive left out while no team figure is defeated) and the amount drawn from the chosen
// option's range, both ends included. Both draw from the script API's random state.

#include <cstdint>

#include "Game/Tower/TowerChestOption.h"
#include "Game/Tower/TowerFloor.h"

namespace Game::Tower
{
class TowerChestRoll
{
public:
    static constexpr int32_t kNoReward = -1;
    static constexpr const char* kNoOptionLog = "TowerChestRoll: no reward option with a weight to roll";

    // The kind (the option's position) rolled, or kNoReward, logged, when no option that
    // may be rolled has any weight.
    static int32_t RollKind(const ScriptRuntime::Ref<TowerFloor::ChestOptionList>& options, bool anyFigureDefeated);
    static int32_t DrawAmount(const TowerChestOption& option);
};
} // namespace Game::Tower
