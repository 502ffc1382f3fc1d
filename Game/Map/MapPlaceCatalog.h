#pragma once
// The places of the district map that a building's marker opens, as the game's place
// catalogue gives them: the task that unlocks a place, the timed tasks run there, the
// content the shop scene opens with and the variants that replace it while their task's
// record is held. The layer above installs the catalogue; without one no place is known.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
class MapPlaceVariant : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::Object> Content;
    bool Enabled;
    int32_t TaskId;
    int32_t Priority;
};

class MapPlace : public ScriptRuntime::Object
{
public:
    using IdList = System::Collections::Generic::List<int32_t>;
    using VariantList = System::Collections::Generic::List<ScriptRuntime::Ref<MapPlaceVariant>>;

    void ctor();

    int32_t Id;
    bool RequiresTask;
    int32_t UnlockTaskId;
    ScriptRuntime::Ref<IdList> TaskIds;
    ScriptRuntime::Ref<NuvroEngine::Object> PlaceContent;
    ScriptRuntime::Ref<VariantList> Variants;
};

class MapPlaceCatalog
{
public:
    virtual ~MapPlaceCatalog() = default;
    // The place of the id; null for an id the catalogue does not know.
    virtual ScriptRuntime::Ref<MapPlace> GetPlace(int32_t id) = 0;

    static MapPlaceCatalog* Installed();
    // Installs the catalogue (null removes it); the caller keeps ownership.
    static void Install(MapPlaceCatalog* catalog);
};
} // namespace Game::Map
