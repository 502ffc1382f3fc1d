#pragma once
// Test support: a terrain manager that answers the terrain collider's questions from
// terrain data records a test fills in, records which colliders use which data, gives the
// realtime lightmap scale-offsets and GI drawings a test names, and turns the heightmap
// patches a shadow pass asks for into render nodes.
// Install it with SetITerrainManager and remove it with SetITerrainManager(nullptr).

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

class TestTerrainManager : public ITerrainManager
{
public:
    struct TerrainDataRecord
    {
        PhysicsHeightField* heightField = nullptr;
        Vector3f scale{1.0f, 1.0f, 1.0f};
        int32_t width = 2;
        int32_t height = 2;
        std::vector<int32_t> prototypePrefabs;
        std::vector<TerrainTreePlacement> trees;
        // Answers GetInterpolatedHeight; without it the terrain has no height anywhere.
        std::function<bool(const Vector3f& terrainPosition, const Vector3f& position, float& height)> interpolatedHeight;
    };

    // The record of a terrain data asset, made on first use.
    TerrainDataRecord& Data(int32_t terrainDataInstanceID) { return m_Data[terrainDataInstanceID]; }
    void SetKeepsPrototypeLayers(int32_t gameObjectInstanceID, bool keeps) { m_KeepsLayers[gameObjectInstanceID] = keeps; }

    PhysicsHeightField* GetPhysicsHeightField(int32_t terrainDataInstanceID) override
    {
        const auto found = m_Data.find(terrainDataInstanceID);
        return found != m_Data.end() ? found->second.heightField : nullptr;
    }
    bool GetHeightmapScaleAndSize(int32_t terrainDataInstanceID, Vector3f& scale, Vector3f& size) override
    {
        const auto found = m_Data.find(terrainDataInstanceID);
        if (found == m_Data.end())
            return false;
        const TerrainDataRecord& data = found->second;
        scale = data.scale;
        size = Vector3f(data.scale.x * float(data.width - 1), data.scale.y, data.scale.z * float(data.height - 1));
        return true;
    }
    bool GetInterpolatedHeight(int32_t terrainDataInstanceID, const Vector3f& terrainPosition, const Vector3f& position, float& height) override
    {
        const auto found = m_Data.find(terrainDataInstanceID);
        return found != m_Data.end() && found->second.interpolatedHeight && found->second.interpolatedHeight(terrainPosition, position, height);
    }
    bool KeepsTreePrototypeLayers(int32_t gameObjectInstanceID) override
    {
        const auto found = m_KeepsLayers.find(gameObjectInstanceID);
        return found != m_KeepsLayers.end() && found->second;
    }
    void GetTreePrototypePrefabs(int32_t terrainDataInstanceID, dynamic_array<int32_t>& prefabInstanceIDs) override
    {
        prefabInstanceIDs.clear();
        for (int32_t prefab : Data(terrainDataInstanceID).prototypePrefabs)
            prefabInstanceIDs.push_back(prefab);
    }
    void GetTreeInstances(int32_t terrainDataInstanceID, dynamic_array<TerrainTreePlacement>& instances) override
    {
        instances.clear();
        for (const TerrainTreePlacement& tree : Data(terrainDataInstanceID).trees)
            instances.push_back(tree);
    }
    void AddTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID) override
    {
        const std::pair<int32_t, int32_t> user{terrainDataInstanceID, colliderInstanceID};
        if (std::find(users.begin(), users.end(), user) == users.end())
            users.push_back(user);
    }
    void RemoveTerrainColliderUser(int32_t terrainDataInstanceID, int32_t colliderInstanceID) override
    {
        users.erase(std::remove(users.begin(), users.end(), std::make_pair(terrainDataInstanceID, colliderInstanceID)), users.end());
    }

    // A light's shadow pass asks for its heightmap patch casters: each index appends one node
    // (drawn with shadowPatchMaterial, at the patch's entry of shadowPatchBounds when there
    // is one); every request is kept.
    uint32_t AppendShadowCasterPatchNodes(TerrainCullRecords&, const int32_t* patchIndices, int32_t count, RenderNodeQueue& queue) override
    {
        shadowPatchRequests.emplace_back(patchIndices, patchIndices + count);
        for (int32_t i = 0; i < count; ++i)
        {
            RenderNode& node = queue.nodes.emplace_back();
            const size_t patch = size_t(patchIndices[i]);
            node.worldAABB = patch < shadowPatchBounds.size() ? shadowPatchBounds[patch] : AABB();
            node.materialCount = 1;
            node.materials = AcquireSharedMaterialData(shadowPatchMaterial);
            node.data.flags = 1u << 6;
        }
        return uint32_t(count);
    }
    // The realtime and baked lightmap scale-offsets of the terrains a test names.
    bool GetRealtimeLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4]) override
    {
        const auto found = realtimeScaleOffsets.find(terrainInstanceID);
        if (found == realtimeScaleOffsets.end())
            return false;
        std::copy(found->second.begin(), found->second.end(), scaleOffset);
        return true;
    }
    std::map<int32_t, std::array<float, 4>> realtimeScaleOffsets;
    bool GetBakedLightmapScaleOffset(int32_t terrainInstanceID, float scaleOffset[4]) override
    {
        const auto found = bakedScaleOffsets.find(terrainInstanceID);
        if (found == bakedScaleOffsets.end())
            return false;
        std::copy(found->second.begin(), found->second.end(), scaleOffset);
        return true;
    }
    std::map<int32_t, std::array<float, 4>> bakedScaleOffsets;

    // How the realtime GI draws the terrains a test names.
    struct GIDrawing
    {
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        ShaderPropertySheet* customProperties = nullptr;
    };
    Material* GetTerrainMaterial(int32_t terrainInstanceID) override
    {
        const auto found = giDrawings.find(terrainInstanceID);
        return found != giDrawings.end() ? found->second.material : nullptr;
    }
    Mesh* GetTerrainGIMesh(int32_t terrainInstanceID) override
    {
        const auto found = giDrawings.find(terrainInstanceID);
        return found != giDrawings.end() ? found->second.mesh : nullptr;
    }
    ShaderPropertySheet* GetTerrainCustomPropertySheet(int32_t terrainInstanceID) override
    {
        const auto found = giDrawings.find(terrainInstanceID);
        return found != giDrawings.end() ? found->second.customProperties : nullptr;
    }
    std::map<int32_t, GIDrawing> giDrawings;

    SharedMaterialData* shadowPatchMaterial = nullptr;
    std::vector<AABB> shadowPatchBounds;
    std::vector<std::vector<int32_t>> shadowPatchRequests;

    // (terrain data, collider) pairs of the colliders that use a terrain data asset.
    std::vector<std::pair<int32_t, int32_t>> users;

private:
    std::map<int32_t, TerrainDataRecord> m_Data;
    std::map<int32_t, bool> m_KeepsLayers;
};
