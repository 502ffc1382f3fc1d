/*
 * Registers the timed event record with the script runtime as a serializable class, exposing its
 * fields under their own names.
 */
#include "Game/Map/MapTimedEvent.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapTimedEvent, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapTimedEvent")
{
    using Game::Map::MapTimedEvent;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &MapTimedEvent::Id);
    c.Field("Duration", &MapTimedEvent::Duration);
    c.Field("ShowsCountdown", &MapTimedEvent::ShowsCountdown);
}
