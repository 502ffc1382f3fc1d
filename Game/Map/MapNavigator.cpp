/*
 * Registers the navigator with the script runtime, marking TravelTo virtual as in its C++
 * declaration.
 */
#include "Game/Map/MapNavigator.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapNavigator, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapNavigator")
{
    c.Method("TravelTo", &Game::Map::MapNavigator::TravelTo).Virtual();
}
