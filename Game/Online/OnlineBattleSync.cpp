/*
 * Holds the online battle flag for the whole process; it starts out false.
 */
#include "Game/Online/OnlineBattleSync.h"

namespace Game::Online
{
namespace
{
bool s_IsOnlineBattle = false;
}

bool OnlineBattleSync::IsOnlineBattle()
{
    return s_IsOnlineBattle;
}

void OnlineBattleSync::SetOnlineBattle(bool online)
{
    s_IsOnlineBattle = online;
}
} // namespace Game::Online
