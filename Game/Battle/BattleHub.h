#pragma once
// What is known of the stage battles while one is prepared or runs: whether a stage battle
// is running and the kind of its current stage record, when there is one.

#include <cstdint>
#include <optional>

namespace Game::Battle
{
class BattleHub
{
public:
    static bool IsStageBattleRunning();
    static void SetStageBattleRunning(bool running);
    // None while no stage record is current.
    static std::optional<int32_t> CurrentStageKind();
    static void SetCurrentStageKind(std::optional<int32_t> kind);
    // Forgets both (the script runtime's restart).
    static void ResetStatics();
};
} // namespace Game::Battle
