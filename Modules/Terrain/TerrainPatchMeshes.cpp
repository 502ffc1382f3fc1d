// The finest patches at full resolution as meshes and as geometry records, for those who
// want the terrain's surface rather than its draws (baking, for one).

#include "Modules/Terrain/Public/TerrainRenderer.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kPatchMeshHideFlags = 61;
} // namespace

// Appends one mesh for each finest patch, row by row along z, and leaves meshes already in the
// array alone. It stops at the first patch that fails the checks and keeps what it has appended
// until then. Nothing here destroys the meshes, so that falls to the caller.
void TerrainRenderer::CreatePatchMeshes(const char* name, dynamic_array<Mesh*>& meshes) const
{
    uint32_t indexCount = 0;
    // Mask 15 selects the full grid without stitching to coarser neighbours. One list serves every
    // mesh because all patches order their vertices alike.
    const uint16_t* indices = GetPatchIndexList(15, indexCount);
    dynamic_array<TerrainPatchVertex> vertices(kMemTempAlloc);
    vertices.resize_uninitialized(kPatchVertexCount);
    // One level gives 2 × 2 meshes, two levels give 4 × 4.
    const int side = 1 << m_Levels;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            const TerrainPatch& patch = m_Patches[size_t(PatchIndex(x, z, 0))];
            if (!FillPatchVertices(patch, vertices.data()))
                return;
            Mesh* mesh = NewObject<Mesh>(kMemTerrain);
            mesh->SetHideFlags(kPatchMeshHideFlags);
            // Column before row: for the name "Hills", the patch at x 1 and z 0 becomes
            // "Hills[1][0]".
            mesh->SetName(FormatString("%s[%i][%i]", name != nullptr ? name : "", x, z).c_str());
            const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
            mesh->ResizeVertices(kPatchVertexCount, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
            VertexData& data = mesh->GetSharedMeshData().m_VertexData;
            // The iterators point into the vertex storage, so they are taken after ResizeVertices
            // has laid it out.
            const StrideIterator position = data.GetChannelIterator(kShaderChannelVertex);
            const StrideIterator normal = data.GetChannelIterator(kShaderChannelNormal);
            const StrideIterator uv = data.GetChannelIterator(kShaderChannelTexCoord0);
            for (uint32_t v = 0; v < uint32_t(kPatchVertexCount); ++v)
            {
                *position.As<Vector3f>(v) = vertices[v].position;
                *normal.As<Vector3f>(v) = vertices[v].normal;
                *uv.As<Vector2f>(v) = vertices[v].uv;
            }
            SubMesh subMesh;
            subMesh.indexCount = indexCount;
            subMesh.topology = kMeshTopologyTriangles;
            mesh->SetIndexData(kMeshIndexFormat16, indices, indexCount, &subMesh, 1);
            // The bounds come from the positions and are computed once those are written.
            mesh->RecalculateBounds();
            meshes.push_back(mesh);
        }
}

void TerrainRenderer::CollectPatchGeometry(const AABB& box, std::vector<TerrainPatchGeometry>& geometry) const
{
    const int side = 1 << m_Levels;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            const TerrainPatch& patch = m_Patches[size_t(PatchIndex(x, z, 0))];
            // Testing the bounds first spares patches outside the box the vertex fill.
            if (!IntersectAABBAABB(patch.bounds, box))
                continue;
            TerrainPatchGeometry& record = geometry.emplace_back();
            record.vertices.resize_uninitialized(kPatchVertexCount);
            if (!FillPatchVertices(patch, record.vertices.data()))
            {
                // The record was added before its fill, so a failed one is removed again;
                // otherwise the caller would get uninitialised vertices. Earlier records stay.
                geometry.pop_back();
                return;
            }
            record.indices = GetPatchIndexList(15, record.indexCount);
        }
}

bool TerrainManager::CreatePatchMeshes(Object* object, const Vector3f& position, dynamic_array<Mesh*>& meshes)
{
    // Null or an object of another type ends in false, with the array unchanged.
    TerrainData* data = object != nullptr && object->Is<TerrainData>() ? static_cast<TerrainData*>(object) : nullptr;
    if (data == nullptr)
        return false;
    // A temporary renderer is enough: it builds its patch tree from the heightmap, and filling
    // vertices in memory needs no device buffers.
    TerrainRenderer(data->GetHeightmap(), position).CreatePatchMeshes(data->GetName(), meshes);
    // True means the object was terrain data, even if no mesh was appended.
    return true;
}

bool TerrainManager::CollectPatchGeometry(Object* object, const Vector3f& position, std::vector<TerrainPatchGeometry>& geometry, const AABB& bounds)
{
    TerrainData* data = object != nullptr && object->Is<TerrainData>() ? static_cast<TerrainData*>(object) : nullptr;
    if (data == nullptr)
        return false;
    TerrainRenderer(data->GetHeightmap(), position).CollectPatchGeometry(bounds, geometry);
    // A box that touches no patch still returns true and adds no record.
    return true;
}
