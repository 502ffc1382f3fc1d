#pragma once
// What the reward screen asks of the scene around it while it presents rewards: to take
// the map's camera and interface away and give them back (with the interface refreshed),
// to keep the avatar's place for the return, to tell the loadout hub it is returned to,
// and to load the return scene. The map and the front end install it; with none installed
// the screen presents on its own.

namespace Game::Missions
{
class RewardScreenHost
{
public:
    virtual ~RewardScreenHost() = default;
    // Hides the map's camera and interface and parks the head-up display's bottom panel.
    virtual void HideMap() = 0;
    // Shows them again, restores the bottom panel and refreshes the map's panels, its
    // mission list and the main mission's focus, and checks for missions to start.
    virtual void RestoreMap() = 0;
    // Keeps the map avatar's place and number for the return and stores the map state.
    virtual void StoreReturnPoint() = 0;
    virtual void SetLoadoutReturnFlag() = 0;
    virtual void LoadReturnScene() = 0;

    // The installed host, or null.
    static RewardScreenHost* Current();
    // Installs the host (null removes it); the caller keeps ownership.
    static void Install(RewardScreenHost* host);
};
} // namespace Game::Missions
