/*
 * Current returns a reference in either case: with nothing installed it falls back to a static
 * MissionServices whose base methods do nothing.
 */
#include "Game/Missions/MissionServices.h"

namespace Game::Missions
{
namespace
{
MissionServices* s_InstalledMissionServices = nullptr;
MissionServices s_NoMissionServices;
} // namespace

MissionServices& MissionServices::Current()
{
    return s_InstalledMissionServices != nullptr ? *s_InstalledMissionServices : s_NoMissionServices;
}

void MissionServices::Install(MissionServices* services)
{
    s_InstalledMissionServices = services;
}
} // namespace Game::Missions
