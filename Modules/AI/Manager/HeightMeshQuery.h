#pragma once
// HeightMeshQuery: the ground height under an agent, from the detailed height meshes baked
// with each loaded surface and from the terrains the surface was baked on. The navigation
// mesh is a simplified surface; this puts agents on the real ground. Surfaces register
// their height data on load; the crowd's jobs read it concurrently, never while it changes.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct HeightMeshData;
struct HeightmapData;

class HeightMeshQuery
{
public:
    virtual ~HeightMeshQuery() = default;

    // Keeps pointers into the lists (owned by the surface's data, which removes them before
    // it goes away); nothing when both lists are empty.
    void AddSurface(int32_t surfaceID, const std::vector<HeightMeshData>* heightMeshes, const std::vector<HeightmapData>* heightmaps, float cellSize,
                    float agentClimb);
    void RemoveSurface(int32_t surfaceID);
    bool HasSurface(int32_t surfaceID) const { return m_Surfaces.count(surfaceID) != 0; }

    // Moves position.y to the ground nearer to it, the mesh's or the terrain's (a tie takes
    // the terrain); false, position unchanged, when neither is below the point.
    bool GetTerrainHeight(Vector3f& position) const;

private:
    struct HeightDataEntry
    {
        const std::vector<HeightMeshData>* heightMeshes = nullptr;
        const std::vector<HeightmapData>* heightmaps = nullptr;
        float sampleExtent = 0.001f;
        float maxClimb = 0.0f;
    };
    bool SampleHeightMeshes(const Vector3f& p, float& height) const;
    bool SampleTerrains(const Vector3f& p, float& height) const;

    std::map<int32_t, HeightDataEntry> m_Surfaces;
};
