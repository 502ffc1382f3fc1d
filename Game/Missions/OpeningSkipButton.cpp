#include "Game/Missions/OpeningSkipButton.h"

namespace Game::Missions
{
namespace
{
bool s_SkipRequested = false;
}

bool OpeningSkipButton::get_skipRequested()
{
    return s_SkipRequested;
}

void OpeningSkipButton::set_skipRequested(bool requested)
{
    s_SkipRequested = requested;
}
} // namespace Game::Missions
