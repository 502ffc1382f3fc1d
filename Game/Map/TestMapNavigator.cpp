/*
 * Registers the recording navigator with the script runtime under its base class.
 */
#include "Game/Map/TestMapNavigator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TestMapNavigator, Game::Map::MapNavigator, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapNavigator") {}
