#pragma once
// The music of each zone of the district map: a track for the first and one for the
// second half of the day per zone, a default track for zones without an entry, and the
// resources folder every track's path is read under.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
class ZoneMusicEntry : public ScriptRuntime::Object
{
public:
    int32_t ZoneId;
    ScriptRuntime::Ref<System::String> FirstHalfPath;
    ScriptRuntime::Ref<System::String> SecondHalfPath;
};

class ZoneMusicTable : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<ZoneMusicEntry>>;

    void ctor();
    // The first entry of the zone's path for the half of the day; the default path when
    // no entry has the zone.
    ScriptRuntime::Ref<System::String> GetPath(int32_t zone, bool firstHalf) const;
    // The clip at the prefix followed by that path, or none when the resources hold none.
    ScriptRuntime::Ref<NuvroEngine::AudioClip> Load(int32_t zone, bool firstHalf) const;

    ScriptRuntime::Ref<EntryList> Entries;
    ScriptRuntime::Ref<System::String> DefaultPath;
    ScriptRuntime::Ref<System::String> PathPrefix;
};
} // namespace Game::Map
