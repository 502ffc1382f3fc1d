#pragma once
// The detail and tree renderers of one terrain for one camera. The tree renderer's
// drawing comes with the tree renderer work; for now it keeps what the terrain hands it.

#include <cstdint>

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class TerrainData;
class TreeDatabase;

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
