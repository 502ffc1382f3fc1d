/*
 * Registers the ground behaviour and its Kind field with the script runtime.
 */
#include "Game/Map/Navigation/GroundSurface.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::GroundSurface, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "GroundSurface")
{
    c.Field("Kind", &Game::Map::GroundSurface::Kind);
}
