/*
 * Registers MapEntryState with the script runtime as a serializable class with its empty
 * constructor.
 */
#include "Game/Map/EntryState/MapEntryState.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapEntryState, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapEntryState")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &Game::Map::MapEntryState::ctor);
}
