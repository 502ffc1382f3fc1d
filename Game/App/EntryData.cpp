/*
 * Gives a new entry the number 1, a text object and its own map state, then registers the three
 * fields and the ctor by name on a class flagged serializable.
 */
#include "Game/App/EntryData.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void EntryData::ctor()
{
    Number = 1;
    Text = System::String::New("");
    State = ScriptRuntime::New<Map::MapEntryState>();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::EntryData, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "EntryData")
{
    using Game::Core::EntryData;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Number", &EntryData::Number);
    c.Field("Text", &EntryData::Text);
    c.Field("State", &EntryData::State);
    c.Method("ctor", &EntryData::ctor);
}
