#pragma once
// The tower run as it lasts across the tower and battle scenes: the tower, how many of its
// floors are cleared (minus one: -1 on the bottom floor), whether the run has begun, and
// the items the player took into the run's battles. The tower screen sets, begins and
// advances it; the battle and its screens ask whether a run is on or end it.

#include <cstdint>

#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/TowerFloor.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Tower
{
class TowerRun
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;

    static constexpr const char* kStartWithoutTowerLog = "TowerRun: no tower to start a run of";
    static constexpr const char* kStartAgainLog = "TowerRun: the run has already begun";
    static constexpr const char* kSameTowerLog = "TowerRun: this tower is already set";
    static constexpr const char* kResetLog = "TowerRun: run reset";

    static const ScriptRuntime::Ref<TowerDefinition>& CurrentTower();
    static int32_t CurrentFloor();
    static bool InRun();
    // Created empty on first use.
    static const ScriptRuntime::Ref<IdList>& UsedItemIds();

    // The index, in the top-first floor list, of the floor the player stands on: the last
    // one before any floor is cleared, 0 once all but the top one are. Needs a tower.
    static int32_t FloorIndexFromTop();
    // The floor the player stands on; needs a tower and a run that is not complete.
    static ScriptRuntime::Ref<TowerFloor> CurrentFloorEntry();
    // Whether the top floor is cleared; needs a tower.
    static bool IsComplete();
    static bool HasActiveRun();

    static void AdvanceFloor();
    // Begins the run of the set tower; without a tower, or once begun, logs and changes nothing.
    static void StartRun();
    // Sets the tower, not yet begun; the tower already set logs and changes nothing. The
    // cleared floors are left as they are.
    static void SetTower(ScriptRuntime::Ref<TowerDefinition> tower);
    // Forgets the tower and the run, forgets the items taken in and heals the player's team.
    static void Reset();

    // Back to the state before any use (the script runtime's restart): no tower, no run,
    // floor -1, no item list.
    static void ResetStatics();
};
} // namespace Game::Tower
