/*
 * Holds the battle mode and the pending reward in file-level slots and offers two depths of
 * clearing. ClearBattle drops what belongs to one battle, and ResetStatics builds on it to return
 * the whole state to its starting values.
 */
#include "Game/Figures/Versus/VersusBattleState.h"

#include "Platform/ScriptRuntime/RunObject.h"

namespace Game::Figures
{
namespace
{
ScriptRuntime::RunObject<BattleMode> s_Mode;
ScriptRuntime::RunObject<BattleReward> s_PendingReward;

template<typename T>
void Keep(ScriptRuntime::RunObject<T>& slot, ScriptRuntime::Ref<T> value)
{
    // Both setters come through here, so passing null to either one empties its slot.
    if (value == nullptr)
        slot.Clear();
    else
        slot.Set(std::move(value));
}
} // namespace

ScriptRuntime::Ref<BattleMode> VersusBattleState::Mode()
{
    return ScriptRuntime::Ref<BattleMode>(s_Mode.Get());
}

void VersusBattleState::SetMode(ScriptRuntime::Ref<BattleMode> mode)
{
    Keep(s_Mode, std::move(mode));
}

ScriptRuntime::Ref<BattleReward> VersusBattleState::PendingReward()
{
    return ScriptRuntime::Ref<BattleReward>(s_PendingReward.Get());
}

void VersusBattleState::SetPendingReward(ScriptRuntime::Ref<BattleReward> reward)
{
    Keep(s_PendingReward, std::move(reward));
}

void VersusBattleState::ClearBattle()
{
    // ResultPending, CpuBattle and the other flags are left alone, so they outlive a call made on
    // leaving the hub.
    s_Mode.Clear();
    s_PendingReward.Clear();
    InBattle = 0;
}

void VersusBattleState::ResetStatics()
{
    ClearBattle();
    SourceFlag = false;
    ModeKey = 0;
    InBattleStarted = 0;
    ResultPending = 0;
    CpuBattle = 0;
    GrantBonusXp = 0;
}
} // namespace Game::Figures
