/*
 * Holds a single non-owning pointer to the current match state, null until one is installed.
 */
#include "Game/Online/OnlineMatchState.h"

namespace Game::Online
{
namespace
{
OnlineMatchState* s_InstalledMatchState = nullptr;
}

OnlineMatchState* OnlineMatchState::Instance()
{
    return s_InstalledMatchState;
}

void OnlineMatchState::Install(OnlineMatchState* state)
{
    s_InstalledMatchState = state;
}
} // namespace Game::Online
