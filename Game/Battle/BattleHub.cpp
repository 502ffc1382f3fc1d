/*
 * The accessors read and write one shared state that is private to this file; the running flag and
 * the stage kind are set apart, so neither setter touches the other.
 */
#include "Game/Battle/BattleHub.h"

namespace Game::Battle
{
namespace
{
struct StageBattleState
{
    bool running = false;
    std::optional<int32_t> stageKind;
};
StageBattleState s_StageBattleState;
} // namespace

bool BattleHub::IsStageBattleRunning()
{
    return s_StageBattleState.running;
}

void BattleHub::SetStageBattleRunning(bool running)
{
    s_StageBattleState.running = running;
}

std::optional<int32_t> BattleHub::CurrentStageKind()
{
    return s_StageBattleState.stageKind;
}

void BattleHub::SetCurrentStageKind(std::optional<int32_t> kind)
{
    s_StageBattleState.stageKind = kind;
}

void BattleHub::ResetStatics()
{
    // Back to not running and no kind.
    s_StageBattleState = {};
}
} // namespace Game::Battle
