#include "ScriptApi/TerrainModule/Terrain.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptRuntime::Object*;
InternalCall<void(Self)> s_TerrainDataCreate("NuvroEngine.TerrainData::Internal_Create(NuvroEngine.TerrainData)");
InternalCall<int32_t(int32_t)> s_TerrainDataBoundaryValue("NuvroEngine.TerrainData::GetBoundaryValue(NuvroEngine.TerrainData/BoundaryValueType)");
InternalCall<void(Self, Vector3f*)> s_TerrainDataSize("NuvroEngine.TerrainData::get_size_Injected(NuvroEngine.Vector3&)");
InternalCall<float(Self)> s_TerrainDataAlphamapResolution("NuvroEngine.TerrainData::GetAlphamapResolutionInternal()");
InternalCall<Self()> s_TerrainActiveTerrains("NuvroEngine.Terrain::get_activeTerrains()");
InternalCall<Self(Self)> s_TerrainGetData("NuvroEngine.Terrain::get_terrainData()");
InternalCall<bool(Self)> s_TerrainAllowAutoConnect("NuvroEngine.Terrain::get_allowAutoConnect()");
InternalCall<int32_t(Self)> s_TerrainGroupingID("NuvroEngine.Terrain::get_groupingID()");
InternalCall<void(Self, Self, Self, Self, Self)> s_TerrainSetNeighbors(
    "NuvroEngine.Terrain::SetNeighbors(NuvroEngine.Terrain,NuvroEngine.Terrain,NuvroEngine.Terrain,NuvroEngine.Terrain)");

// The class's static limits, read again after each start of the script runtime (a class
// is first used anew in each run).
struct TerrainBoundaryLimits
{
    uint64_t generation = 0;
    bool read = false;
    int32_t values[TerrainData::kBoundaryValueCount] = {};
} s_TerrainBoundaryLimits;
} // namespace

const int32_t* TerrainData::BoundaryLimits()
{
    TerrainBoundaryLimits& limits = s_TerrainBoundaryLimits;
    if (!limits.read || limits.generation != ScriptRuntime::RuntimeGeneration())
    {
        for (int32_t i = 0; i < kBoundaryValueCount; ++i)
            limits.values[i] = GetBoundaryValue(BoundaryValueType(i));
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
