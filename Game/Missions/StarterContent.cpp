/*
 * Holds one process-wide flag, false at start; reading it does not clear it.
 */
#include "Game/Missions/StarterContent.h"

namespace Game::Missions
{
namespace
{
bool s_SkipOpening = false;
}

bool StarterContent::SkipOpening()
{
    return s_SkipOpening;
}

void StarterContent::SetSkipOpening(bool skip)
{
    s_SkipOpening = skip;
}
} // namespace Game::Missions
