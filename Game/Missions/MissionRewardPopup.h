#pragma once
// The pop-up that hands out a mission's reward, as the rest of the game reaches it: it
// shows the reward of a finished mission, or one reward record of a conversation, and
// reports whether it is showing (it stays until the player dismisses it). The missions
// screen installs the pop-up; while none is installed nothing shows.

#include <cstdint>

namespace Game::Missions
{
class MissionRewardPopup
{
public:
    virtual ~MissionRewardPopup() = default;
    virtual bool IsShowing() const = 0;
    virtual void ShowMission(int32_t missionId) = 0;
    // A reward record of the kind, id, count and amount.
    virtual void ShowReward(int32_t kind, int32_t id, int32_t count, int32_t amount) = 0;

    // The installed pop-up, or null.
    static MissionRewardPopup* Instance();
    // Installs the pop-up (null removes it); the caller keeps ownership.
    static void Install(MissionRewardPopup* popup);
    // Whether an installed pop-up is showing.
    static bool Showing() { return Instance() != nullptr && Instance()->IsShowing(); }
};
} // namespace Game::Missions
