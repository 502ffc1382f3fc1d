/*
 * Keeps one daily-mission manager and one set of reward pop-ups as plain pointers that it neither
 * owns nor frees; installing null clears one, and Instance returns null until something is
 * installed.
 */
#include "Game/Missions/DailyMissionEvents.h"

namespace Game::Missions
{
namespace
{
DailyMissionManager* s_InstalledDailyMissionManager = nullptr;
RewardPopups* s_InstalledRewardPopups = nullptr;
} // namespace

DailyMissionManager* DailyMissionManager::Instance()
{
    return s_InstalledDailyMissionManager;
}

void DailyMissionManager::Install(DailyMissionManager* manager)
{
    s_InstalledDailyMissionManager = manager;
}

RewardPopups* RewardPopups::Instance()
{
    return s_InstalledRewardPopups;
}

void RewardPopups::Install(RewardPopups* popups)
{
    s_InstalledRewardPopups = popups;
}
} // namespace Game::Missions
