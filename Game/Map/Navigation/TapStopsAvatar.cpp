/*
 * Registers the component, which adds no fields or methods.
 */
#include "Game/Map/Navigation/TapStopsAvatar.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TapStopsAvatar, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TapStopsAvatar")
{
}
