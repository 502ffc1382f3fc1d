#pragma once
// The reward screen's answers of the scene around it that the game's entry library
// installs when it loads: the district map's camera, head-up display and return point.

#include "Game/Missions/Rewards/RewardScreenHost.h"

namespace Game::Core
{
// The game's reward screen host (the one installed when the library loads).
Missions::RewardScreenHost& GameRewardScreenHost();
} // namespace Game::Core
