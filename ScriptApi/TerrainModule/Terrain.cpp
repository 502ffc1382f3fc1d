/*
 * Lets script code read and link terrains by passing each request through a static call object to
 * the engine. Values come back directly or through an out pointer, and object results are wrapped
 * in a Ref. The engine's limits are the one thing kept here: BoundaryLimits fills a shared array
 * and refills it after the runtime restarts, and the terrain data constructor asks for it before
 * creating the native asset. The registrations at the end tie the C++ types to their script names.
 */
#include "ScriptApi/TerrainModule/Terrain.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TerrainModule/TerrainCalls.h"
#include "ScriptApi/Calls/TerrainModule/TerrainDataCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;
ScriptCall<TerrainDataCalls::Internal_Create> s_TerrainDataCreate;
ScriptCall<TerrainDataCalls::GetBoundaryValue> s_TerrainDataBoundaryValue;
ScriptCall<TerrainDataCalls::get_size_Injected> s_TerrainDataSize;
ScriptCall<TerrainDataCalls::GetAlphamapResolutionInternal> s_TerrainDataAlphamapResolution;
ScriptCall<TerrainCalls::get_activeTerrains> s_TerrainActiveTerrains;
ScriptCall<TerrainCalls::get_terrainData> s_TerrainGetData;
ScriptCall<TerrainCalls::get_allowAutoConnect> s_TerrainAllowAutoConnect;
ScriptCall<TerrainCalls::get_groupingID> s_TerrainGroupingID;
ScriptCall<TerrainCalls::SetNeighbors> s_TerrainSetNeighbors;

// The class's static limits, read again after each start of the script runtime (a class
// is first used anew in each run).
struct TerrainBoundaryLimits
{
    uint64_t generation = 0;
    // Tells an unfilled cache from one filled in generation 0, the value the generation field
    // starts with.
    bool read = false;
    int32_t values[TerrainData::kBoundaryValueCount] = {};
} s_TerrainBoundaryLimits;
} // namespace

const int32_t* TerrainData::BoundaryLimits()
{
    TerrainBoundaryLimits& limits = s_TerrainBoundaryLimits;
    if (!limits.read || limits.generation != ScriptRuntime::RuntimeGeneration())
    {
        // The enumerators run from 0 to 7 without a gap, so the counter serves as both type and
        // index; a new one needs a higher kBoundaryValueCount.
        for (int32_t i = 0; i < kBoundaryValueCount; ++i)
            limits.values[i] = GetBoundaryValue(BoundaryValueType(i));
        // Stamped only after the loop, so a fill cut short by an exception is done again on the
        // next call.
        limits.generation = ScriptRuntime::RuntimeGeneration();
        limits.read = true;
    }
    return limits.values;
}

void TerrainData::ctor()
{
    BoundaryLimits();
    s_TerrainDataCreate(this);
}

int32_t TerrainData::GetBoundaryValue(BoundaryValueType type)
{
    return s_TerrainDataBoundaryValue(int32_t(type));
}

Vector3 TerrainData::size()
{
    Vector3 value{};
    s_TerrainDataSize(this, AsEngine<Vector3f>(&value));
    return value;
}

int32_t TerrainData::alphamapResolution()
{
    // The engine answers in float; the cast drops any fraction, so 512.0 gives 512.
    return int32_t(GetAlphamapResolutionInternal());
}

float TerrainData::GetAlphamapResolutionInternal()
{
    return s_TerrainDataAlphamapResolution(this);
}

Ref<ScriptRuntime::Array<Ref<Terrain>>> Terrain::activeTerrains()
{
    return Ref<ScriptRuntime::Array<Ref<Terrain>>>(static_cast<ScriptRuntime::Array<Ref<Terrain>>*>(s_TerrainActiveTerrains()));
}

Ref<TerrainData> Terrain::terrainData()
{
    return Ref<TerrainData>(static_cast<TerrainData*>(s_TerrainGetData(this)));
}

bool Terrain::allowAutoConnect() { return s_TerrainAllowAutoConnect(this); }
int32_t Terrain::groupingID() { return s_TerrainGroupingID(this); }

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    // All four sides have the same type, so the compiler would not catch a swap in their order.
    s_TerrainSetNeighbors(this, left, top, right, bottom);
}
} // namespace NuvroEngine

using NuvroEngine::TerrainData;
NUVRO_SCRIPT_STRUCT(TerrainData::BoundaryValueType, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "TerrainData/BoundaryValueType") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::TerrainData, NuvroEngine::Object, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "TerrainData")
{
    c.Method("GetAlphamapResolutionInternal", &NuvroEngine::TerrainData::GetAlphamapResolutionInternal);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Terrain, NuvroEngine::Behaviour, "NuvroEngine.TerrainModule.dll", "NuvroEngine", "Terrain") {}
