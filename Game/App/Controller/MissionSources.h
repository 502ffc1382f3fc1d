#pragma once
// The missions' answers the game's entry library installs when it loads: the registry's
// mission list and story paths, with progress reports and the start of tracking handed to
// the mission tracker.

#include "Game/Missions/Model/MissionListServices.h"

namespace Game::Core
{
// The game's mission services (the ones installed when the library loads).
Missions::MissionListServices& GameMissionServices();
} // namespace Game::Core
