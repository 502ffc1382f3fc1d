#pragma once
// The events of the district map's classes: the game's script events
// (Game/Core/Helpers/ScriptEvent.h).

#include "Game/Core/Helpers/ScriptEvent.h"

namespace Game::Map
{
template<typename... A>
using MapEvent = Game::Core::ScriptEvent<A...>;
} // namespace Game::Map
