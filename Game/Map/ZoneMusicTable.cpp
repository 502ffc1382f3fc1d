/*
 * Picks a zone's music path by the half of the day and loads the clip. Load builds on GetPath and
 * puts the table's prefix before whatever path that returns, the default included.
 */
#include "Game/Map/ZoneMusicTable.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

void ZoneMusicTable::ctor()
{
    // The list and both strings start empty, not null, so a new table can take entries and be
    // asked for a path at once.
    Entries = ScriptRuntime::New<EntryList>();
    DefaultPath = System::String::New("");
    PathPrefix = System::String::New("");
}

Ref<System::String> ZoneMusicTable::GetPath(int32_t zone, bool firstHalf) const
{
    if (Entries != nullptr)
        for (int32_t i = 0; i < Entries->Count(); ++i)
        {
            const Ref<ZoneMusicEntry>& entry = (*Entries)[i];
            // The search stops at the first entry of the zone, so a later duplicate is never
            // reached; null entries are skipped. The entry's path is returned as it is, without
            // falling back to the default.
            if (entry != nullptr && entry->ZoneId == zone)
                return firstHalf ? entry->FirstHalfPath : entry->SecondHalfPath;
        }
    return DefaultPath;
}

Ref<NuvroEngine::AudioClip> ZoneMusicTable::Load(int32_t zone, bool firstHalf) const
{
    // The two parts are joined with no separator, so a folder prefix must end in its own slash:
    // "Music/" and "MarketDay" give "Music/MarketDay".
    const std::string path = System::String::Utf8Of(PathPrefix) + System::String::Utf8Of(GetPath(zone, firstHalf));
    return NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(path));
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::ZoneMusicEntry, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "ZoneMusicEntry")
{
    // Entries are stored with their table.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("ZoneId", &Game::Map::ZoneMusicEntry::ZoneId);
    c.Field("FirstHalfPath", &Game::Map::ZoneMusicEntry::FirstHalfPath);
    c.Field("SecondHalfPath", &Game::Map::ZoneMusicEntry::SecondHalfPath);
}

NUVRO_SCRIPT_CLASS(Game::Map::ZoneMusicTable, NuvroEngine::ScriptableObject, "Game.Map.dll", "Game.Map", "ZoneMusicTable")
{
    c.Field("Entries", &Game::Map::ZoneMusicTable::Entries);
    c.Field("DefaultPath", &Game::Map::ZoneMusicTable::DefaultPath);
    c.Field("PathPrefix", &Game::Map::ZoneMusicTable::PathPrefix);
    c.Method("GetPath", &Game::Map::ZoneMusicTable::GetPath);
    c.Method("Load", &Game::Map::ZoneMusicTable::Load);
}
