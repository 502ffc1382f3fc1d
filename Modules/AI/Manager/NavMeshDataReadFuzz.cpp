// Feeds arbitrary bytes to the navigation data asset's stream read and to its checked read
// against its own type tree, then integrates a rebuild into what was read and hands every
// tile and height mesh to the tile store and the height query. Any input must give an
// error or a refusal, never a crash or an unbounded allocation. The first byte is the read
// mode: bit 0 swaps the byte order, bit 1 reads through the type tree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/AI/Manager/HeightMeshQuery.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
void RegisterNavMeshDataFuzzClasses()
{
    SetProcessExitHook([](int) {});
    RegisterNavMeshDataClass();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterNavMeshDataFuzzClasses);
    if (size == 0)
        return 0;
    NavMeshData* asset = NewObject<NavMeshData>();
    ReadFuzzInputIntoObject(*asset, data[0] & 3, data + 1, size - 1);

    {
        NavMesh mesh;
        const int32_t surface = mesh.CreateSurface(int(asset->m_NavMeshTiles.size()), asset->m_NavMeshBuildSettings, asset->m_Position, asset->m_Rotation);
        std::vector<NavMeshPolyRef> refs;
        for (NavMeshTileData& tile : asset->m_NavMeshTiles)
        {
            NavMeshPolyRef ref = 0;
            if (!tile.m_MeshData.empty())
                mesh.AddTile(tile.m_MeshData.data(), int32_t(tile.m_MeshData.size()), 0, surface, &ref);
            refs.push_back(ref);
        }
        HeightMeshQuery heights;
        heights.AddSurface(surface, &asset->m_HeightMeshes, &asset->m_Heightmaps, asset->m_NavMeshBuildSettings.cellSize,
                           asset->m_NavMeshBuildSettings.agentClimb);
        for (const AutoOffMeshLinkData& link : asset->m_OffMeshLinks)
        {
            Vector3f p = link.m_Start;
            heights.GetTerrainHeight(p);
        }
        Vector3f origin = asset->m_Position;
        heights.GetTerrainHeight(origin);
        for (NavMeshPolyRef ref : refs)
            if (ref != 0)
                mesh.RemoveTile(ref, surface, nullptr, nullptr);
    }

    std::vector<int32_t> removed = {0, int32_t(size % 5) - 1};
    std::vector<NavMeshTileData> added(1);
    added[0].m_MeshData.assign(data, data + (size < 16 ? size : 16));
    std::vector<int32_t> addedIndices;
    asset->UpdateTiles(removed, added, addedIndices);
    Object::DestroyPersistentAware(asset);
    return 0;
}
