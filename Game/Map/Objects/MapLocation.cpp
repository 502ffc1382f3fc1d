/*
 * Registers the place component with the script runtime, so its two opening flags and their
 * getters can be reached by the names given here.
 */
#include "Game/Map/Objects/MapLocation.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapLocation, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapLocation")
{
    using Game::Map::MapLocation;
    c.Field("AvailableByDay", &MapLocation::AvailableByDay);
    c.Field("AvailableAtNight", &MapLocation::AvailableAtNight);
    c.Method("get_AvailableByDay", &MapLocation::get_AvailableByDay);
    c.Method("get_AvailableAtNight", &MapLocation::get_AvailableAtNight);
}
