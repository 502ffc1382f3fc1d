/*
 * Registers the tracker slot and its five object references with the script runtime by name; the
 * slot has no logic of its own.
 */
#include "Game/Map/TrackerSlot.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TrackerSlot, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "TrackerSlot")
{
    using Game::Map::TrackerSlot;
    c.Field("Icon", &TrackerSlot::Icon);
    c.Field("Tick", &TrackerSlot::Tick);
    c.Field("Name", &TrackerSlot::Name);
    c.Field("Count", &TrackerSlot::Count);
    c.Field("RendererHolder", &TrackerSlot::RendererHolder);
}
