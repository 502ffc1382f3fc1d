/*
 * Fills a new preset record with its starting values and registers the type and its fields by name
 * with the script runtime.
 */
#include "Game/Map/Objects/EntryPresetRecord.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void EntryPresetRecord::ctor()
{
    Label = System::String::New("");
    MarkerA = kNoMarker;
    MarkerB = kNoMarker;
    MarkerC = kNoMarker;
    ValueA = kDefaultValue;
    ValueB = kDefaultValue;
    // The lists are made here, one per field and per record, so code can count or add to them
    // without a null check and no two new records share entries.
    Entries = ScriptRuntime::New<RecordList>();
    ValueC = kDefaultValue;
    ValueD = kDefaultValue;
    ValueE = kDefaultValue;
    MarkerD = kNoMarker;
    SlotListA = ScriptRuntime::New<SlotList>();
    SlotListB = ScriptRuntime::New<SlotList>();
    SlotListC = ScriptRuntime::New<SlotList>();
    ExtraList = ScriptRuntime::New<RecordList>();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::EntryPresetRecord, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "EntryPresetRecord")
{
    using Game::Map::EntryPresetRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &EntryPresetRecord::ctor);
    // The string is the name the runtime knows: renaming the C++ member alone leaves it unchanged,
    // and a field added to the class is registered only once it has a line here.
    c.Field("Label", &EntryPresetRecord::Label);
    c.Field("MarkerA", &EntryPresetRecord::MarkerA);
    c.Field("MarkerB", &EntryPresetRecord::MarkerB);
    c.Field("MarkerC", &EntryPresetRecord::MarkerC);
    c.Field("ValueA", &EntryPresetRecord::ValueA);
    c.Field("ValueB", &EntryPresetRecord::ValueB);
    c.Field("Entries", &EntryPresetRecord::Entries);
    c.Field("ValueC", &EntryPresetRecord::ValueC);
    c.Field("ValueD", &EntryPresetRecord::ValueD);
    c.Field("ValueE", &EntryPresetRecord::ValueE);
    c.Field("MarkerD", &EntryPresetRecord::MarkerD);
    c.Field("SlotListA", &EntryPresetRecord::SlotListA);
    c.Field("SlotListB", &EntryPresetRecord::SlotListB);
    c.Field("SlotListC", &EntryPresetRecord::SlotListC);
    c.Field("ExtraList", &EntryPresetRecord::ExtraList);
}
