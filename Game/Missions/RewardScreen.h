#pragma once
// The screen that presents rewards to the player, as the rest of the game reaches it:
// whether it is busy presenting, whether it keeps the game camera off, and the presentation of a list of reward records. The
// missions subsystem installs its screen; while none is installed Instance is null.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Missions
{
class RewardScreen
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    virtual ~RewardScreen() = default;
    virtual bool IsBusy() const = 0;
    // Whether the game camera stays off after a conversation on the map while the screen
    // is open. False unless the screen says so.
    virtual bool KeepsCameraOff() const { return false; }
    // The records are the screen's to keep; presenting also grants them.
    virtual void Present(ScriptRuntime::Ref<RewardList> rewards) = 0;
    // Presents and grants the rewards of the mission of the id; closing the screen claims
    // the mission.
    virtual void ShowMissionRewards(int32_t missionId) { (void)missionId; }
    // Presents and grants the reward of the id, an amount of coins, or a figure of the
    // definition at the value. Nothing unless the screen offers it.
    virtual void ShowRewardById(int32_t rewardId) { (void)rewardId; }
    virtual void ShowRewardAmount(int32_t amount) { (void)amount; }
    virtual void ShowRewardPair(int32_t figureId, int32_t value) { (void)figureId, (void)value; }

    // The installed screen, or null.
    static RewardScreen* Instance();
    // Installs the screen (null removes it); the caller keeps ownership.
    static void Install(RewardScreen* screen);
};
} // namespace Game::Missions
