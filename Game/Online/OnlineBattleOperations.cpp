/*
 * Holds the process-wide pointer to the installed battle operations; it is not owned and starts
 * out null.
 */
#include "Game/Online/OnlineBattleOperations.h"

namespace Game::Online
{
namespace
{
OnlineBattleOperations* s_Installed = nullptr;
} // namespace

OnlineBattleOperations* OnlineBattleOperations::Instance()
{
    return s_Installed;
}

void OnlineBattleOperations::Install(OnlineBattleOperations* operations)
{
    s_Installed = operations;
}
} // namespace Game::Online
