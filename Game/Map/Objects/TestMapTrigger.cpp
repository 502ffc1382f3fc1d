/*
 * Registers the test trigger with the script runtime as a MapTrigger.
 */
#include "Game/Map/Objects/TestMapTrigger.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TestMapTrigger, Game::Map::MapTrigger, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapTrigger") {}
