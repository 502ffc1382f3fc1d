/*
 * Registers the test character with the script runtime as a LayoutCharacter subclass.
 */
#include "Game/Map/Layouts/TestLayoutCharacter.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TestLayoutCharacter, Game::Map::LayoutCharacter, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestLayoutCharacter") {}
