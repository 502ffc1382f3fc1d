/*
 * Holds one process-wide host pointer; a later Install replaces the earlier host without
 * remembering it.
 */
#include "Game/Missions/Rewards/RewardScreenHost.h"

namespace Game::Missions
{
namespace
{
RewardScreenHost* s_InstalledHost = nullptr;
}

RewardScreenHost* RewardScreenHost::Current()
{
    return s_InstalledHost;
}

void RewardScreenHost::Install(RewardScreenHost* host)
{
    s_InstalledHost = host;
}
} // namespace Game::Missions
