#pragma once
// The events of the battle classes: the game's script events (Game/Core/Helpers/ScriptEvent.h).

#include "Game/Core/Helpers/ScriptEvent.h"

namespace Game::Battle
{
template<typename... A>
using BattleEvent = Game::Core::ScriptEvent<A...>;
} // namespace Game::Battle
