/*
 * Keeps the one installed place catalogue in a file-local pointer and registers the place and
 * variant classes with the script runtime. Install overwrites the pointer and Installed hands it
 * back unchecked, so a caller has to test for null before asking it for a place.
 */
#include "Game/Map/MapPlaceCatalog.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
MapPlaceCatalog* s_PlaceCatalog = nullptr;
} // namespace

// Gives a new place its own two empty lists, so they can be filled or walked without a null check;
// the other fields are not touched here.
void MapPlace::ctor()
{
    TaskIds = ScriptRuntime::New<IdList>();
    Variants = ScriptRuntime::New<VariantList>();
}

MapPlaceCatalog* MapPlaceCatalog::Installed()
{
    return s_PlaceCatalog;
}

void MapPlaceCatalog::Install(MapPlaceCatalog* catalog)
{
    s_PlaceCatalog = catalog;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapPlaceVariant, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapPlaceVariant")
{
    using Game::Map::MapPlaceVariant;
    c.Field("Content", &MapPlaceVariant::Content);
    c.Field("Enabled", &MapPlaceVariant::Enabled);
    c.Field("TaskId", &MapPlaceVariant::TaskId);
    c.Field("Priority", &MapPlaceVariant::Priority);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapPlace, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapPlace")
{
    using Game::Map::MapPlace;
    c.Method("ctor", &MapPlace::ctor);
    c.Field("Id", &MapPlace::Id);
    c.Field("RequiresTask", &MapPlace::RequiresTask);
    c.Field("UnlockTaskId", &MapPlace::UnlockTaskId);
    c.Field("TaskIds", &MapPlace::TaskIds);
    c.Field("PlaceContent", &MapPlace::PlaceContent);
    c.Field("Variants", &MapPlace::Variants);
}
