/*
 * Keeps one process-wide pointer to the reward screen, which Install replaces and Instance hands
 * out.
 */
#include "Game/Missions/RewardScreen.h"

namespace Game::Missions
{
namespace
{
RewardScreen* s_InstalledRewardScreen = nullptr;
}

RewardScreen* RewardScreen::Instance()
{
    return s_InstalledRewardScreen;
}

void RewardScreen::Install(RewardScreen* screen)
{
    s_InstalledRewardScreen = screen;
}
} // namespace Game::Missions
