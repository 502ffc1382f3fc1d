#include "Game/Map/MapRide.h"

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
// Not held: the ride clears it when it goes, and a restart of the script runtime
// forgets it with the runtime's objects.
MapRide* s_RideInstance = nullptr;
uint64_t s_RideGeneration = 0;
} // namespace

ScriptRuntime::Ref<MapRide> MapRide::Instance()
{
    if (s_RideGeneration != ScriptRuntime::RuntimeGeneration())
        s_RideInstance = nullptr;
    return ScriptRuntime::Ref<MapRide>(s_RideInstance);
}

void MapRide::ResetStatics()
{
    s_RideInstance = nullptr;
}

void MapRide::Awake()
{
    s_RideInstance = this;
    s_RideGeneration = ScriptRuntime::RuntimeGeneration();
}

void MapRide::OnDestroy()
{
    if (s_RideInstance == this)
        s_RideInstance = nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapRide, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapRide")
{
    using Game::Map::MapRide;
    c.Field("IsStarting", &MapRide::IsStarting);
    c.Field("IsRiding", &MapRide::IsRiding);
    c.Method("get_Instance", &MapRide::Instance);
    c.Method("get_IsStarting", &MapRide::get_IsStarting);
    c.Method("get_IsRiding", &MapRide::get_IsRiding);
    c.Method("Awake", &MapRide::Awake);
    c.Method("OnDestroy", &MapRide::OnDestroy);
}
