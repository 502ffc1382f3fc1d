/*
 * Keeps one unowned pointer: Install overwrites it, so the last call wins, and Instance returns
 * it.
 */
#include "Game/Missions/MissionRewardPopup.h"

namespace Game::Missions
{
namespace
{
MissionRewardPopup* s_InstalledRewardPopup = nullptr;
}

MissionRewardPopup* MissionRewardPopup::Instance()
{
    return s_InstalledRewardPopup;
}

void MissionRewardPopup::Install(MissionRewardPopup* popup)
{
    s_InstalledRewardPopup = popup;
}
} // namespace Game::Missions
