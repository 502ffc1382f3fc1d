#pragma once
// The script faces of the terrain and its data. Every member forwards to one engine call;
// terrain data made from script gets its native asset in its constructor.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class TerrainData : public Object
{
public:
    enum class BoundaryValueType : int32_t
    {
        MaxHeightmapRes = 0,
        MinDetailResPerPatch = 1,
        MaxDetailResPerPatch = 2,
        MaxDetailPatchCount = 3,
        MinAlphamapRes = 4,
        MaxAlphamapRes = 5,
        MinBaseMapRes = 6,
        MaxBaseMapRes = 7,
    };
    static constexpr int32_t kBoundaryValueCount = 8;

    // Sets the class's limits first (once), then makes the native asset.
    void ctor();
    static int32_t GetBoundaryValue(BoundaryValueType type);
    // The engine's limits by type, read when the class is first used.
    static const int32_t* BoundaryLimits();
    Vector3 size();
    int32_t alphamapResolution();
    // The engine's call as a method of the class: native code finds it by this name.
    float GetAlphamapResolutionInternal();
};

class Terrain : public Behaviour
{
public:
    // Null when the terrain has none (or it is gone); null while no terrain class is tied
    // to the native terrains.
    static Ref<ScriptRuntime::Array<Ref<Terrain>>> activeTerrains();
    Ref<TerrainData> terrainData();
    bool allowAutoConnect();
    int32_t groupingID();
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
};
} // namespace NuvroEngine
