/*
 * Holds one unowned pointer to the open screen; IsShowing tests it for null before asking IsBusy,
 * so no open screen counts as not busy.
 */
#include "Game/Missions/MissionRewardScreen.h"

namespace Game::Missions
{
namespace
{
MissionRewardScreen* s_OpenMissionRewardScreen = nullptr;
}

MissionRewardScreen* MissionRewardScreen::Current()
{
    return s_OpenMissionRewardScreen;
}

void MissionRewardScreen::SetCurrent(MissionRewardScreen* screen)
{
    s_OpenMissionRewardScreen = screen;
}

bool MissionRewardScreen::IsShowing()
{
    return s_OpenMissionRewardScreen != nullptr && s_OpenMissionRewardScreen->IsBusy();
}
} // namespace Game::Missions
