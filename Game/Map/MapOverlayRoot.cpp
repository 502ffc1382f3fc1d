/*
 * Keeps the map's overlay root in one static slot: Awake fills it, OnDestroy empties it and
 * Instance reads it, giving null before the first Awake.
 */
#include "Game/Map/MapOverlayRoot.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
ScriptRuntime::RunObject<MapOverlayRoot> s_OverlayRootInstance;
} // namespace

ScriptRuntime::Ref<MapOverlayRoot> MapOverlayRoot::Instance()
{
    return ScriptRuntime::Ref<MapOverlayRoot>(s_OverlayRootInstance.Get());
}

void MapOverlayRoot::ResetStatics()
{
    s_OverlayRootInstance.Clear();
}

void MapOverlayRoot::Awake()
{
    s_OverlayRootInstance.Set(ScriptRuntime::Ref<MapOverlayRoot>(this));
}

// Clears without comparing against this object. If A wakes, then B, and A is destroyed, Instance()
// is null while B lives on, so callers must handle null.
void MapOverlayRoot::OnDestroy()
{
    s_OverlayRootInstance.Clear();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapOverlayRoot, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapOverlayRoot")
{
    c.Method("get_Instance", &Game::Map::MapOverlayRoot::Instance);
    c.Method("Awake", &Game::Map::MapOverlayRoot::Awake);
    c.Method("OnDestroy", &Game::Map::MapOverlayRoot::OnDestroy);
}
