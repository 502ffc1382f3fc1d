#pragma once
// The detail and tree renderers of one terrain for one camera. Their drawing comes with
// the detail and tree renderer work; for now they keep what the terrain hands them.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class TerrainData;
class TreeDatabase;

class DetailRenderer
{
public:
    DetailRenderer(TerrainData& terrainData, const Vector3f& position) : m_TerrainData(terrainData), m_Position(position) {}

    void SetLightmapIndices(uint32_t packed) { m_LightmapIndices = packed; }
    uint32_t GetLightmapIndices() const { return m_LightmapIndices; }
    void SetLightmapTilingOffsets(const Vector4f& staticOffset, const Vector4f& dynamicOffset)
    {
        m_LightmapTilingOffset = staticOffset;
        m_LightmapTilingOffsetDynamic = dynamicOffset;
    }
    const Vector4f& GetLightmapTilingOffset(int which) const { return which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic; }
    // Forgets the meshes of every patch, or of the patches the detail database marks dirty.
    void ReleaseAllPatches() { ++m_ReleaseAllCount; }
    void ReleaseDirtyPatches() { ++m_ReleaseDirtyCount; }
    int GetReleaseAllCount() const { return m_ReleaseAllCount; }
    int GetReleaseDirtyCount() const { return m_ReleaseDirtyCount; }
    TerrainData& GetTerrainData() const { return m_TerrainData; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TerrainData& m_TerrainData;
    Vector3f m_Position;
    uint32_t m_LightmapIndices = 0xFFFFFFFFu;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    int m_ReleaseAllCount = 0;
    int m_ReleaseDirtyCount = 0;
};

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position) : m_Database(database), m_Position(position) {}

    void SetLODBiasMultiplier(float multiplier) { m_LODBiasMultiplier = multiplier; }
    float GetLODBiasMultiplier() const { return m_LODBiasMultiplier; }
    // Remakes the instance renderers from the tree database.
    void ReloadTrees() { ++m_ReloadCount; }
    int GetReloadCount() const { return m_ReloadCount; }
    TreeDatabase& GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TreeDatabase& m_Database;
    Vector3f m_Position;
    float m_LODBiasMultiplier = 1.0f;
    int m_ReloadCount = 0;
};
