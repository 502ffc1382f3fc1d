#pragma once
// The open mission reward screen as the map reaches it: whether it is busy showing its
// rewards, which keeps the map's taps and swipes away. The missions subsystem installs
// the screen while it is open; while none is open Current is null.

namespace Game::Missions
{
class MissionRewardScreen
{
public:
    virtual ~MissionRewardScreen() = default;
    virtual bool IsBusy() const = 0;

    // The open screen, or null.
    static MissionRewardScreen* Current();
    // Installs the open screen (null: none is open); the caller keeps ownership.
    static void SetCurrent(MissionRewardScreen* screen);
    // Whether a screen is open and busy.
    static bool IsShowing();
};
} // namespace Game::Missions
