#pragma once
// One terrain's heightmap as seen by one camera: the patch quad tree with, per patch, what
// the level-of-detail selection made of it this frame and the last. Each frame the
// terrain manager runs, for every terrain the camera sees, SelectLOD, links the
// neighbouring renderers, then EnforceNeighbourLevels and Render, so that drawn patches
// across any edge (also into a neighbouring terrain) differ by at most one level and each
// drawn patch knows which edges to stitch.
//
// Patches of all levels sit in one array, level 0 first and the root last, in the order
// of Heightmap::GetPatchIndex. Stitch mask bits: 1 left (x − 1), 2 right (x + 1), 4 top
// (z + 1), 8 bottom (z − 1); a set bit means that edge is at full resolution.
//
// Drawn one patch at a time, a patch has a vertex buffer of its own (289 vertices of 32
// bytes: position, normal, texture coordinate) and the renderer's index buffer of its
// stitch mask. Vertex buffers a patch gives back are reused by later patches, never in
// the frame they were given back in (a draw queued earlier in that frame may still read
// them).

#include <cstdint>
#include <vector>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/PatchIndexList.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

enum TerrainPatchState : int32_t
{
    kPatchUntouched = 0,
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

enum TerrainPatchFlags : uint32_t
{
    kPatchNear = 1u << 0,          // within the splat distance
    kPatchRebuildVertices = 1u << 1,
    kPatchChooseIndices = 1u << 2,
};

class GfxBuffer;
class Mesh;
class MeshVertexFormat;

inline constexpr uint32_t kTerrainPatchVertexStride = 32;

struct TerrainPatchVertex
{
    Vector3f position; // in the terrain's space
    Vector3f normal;
    Vector2f uv;       // over the whole heightmap
};
static_assert(sizeof(TerrainPatchVertex) == kTerrainPatchVertexStride);

// One finest patch at full resolution: its 289 vertices and the index list of mask 15.
struct TerrainPatchGeometry
{
    dynamic_array<TerrainPatchVertex> vertices{kMemTempAlloc};
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

struct TerrainPatch
{
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    int32_t stitchMask = -1;
    float maxError = 0.0f;
    int32_t state = kPatchUntouched;
    int32_t lastState = kPatchUntouched;
    int32_t x = 0, z = 0, level = 0;
    AABB bounds; // world space
    uint32_t flags = 0;
};

// What the selection reads of the camera.
struct TerrainLODCamera
{
    Vector3f position = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float pixelHeight = 0.0f;  // of the camera's pixel rectangle
};

// The drawn patches of one frame by half (0: near or without a base map, 1: far) and
// stitch mask, as patch indices.
struct TerrainPatchBatches
{
    dynamic_array<int32_t> patches[2][16];
    void Clear();
    uint32_t Count() const;
    uint32_t CountHalf(int half) const;
};

// The instance vectors of one half, grouped by mask in mask order 0..15: (16·x, 16·z,
// 2^level, level) per patch, with the count of each mask, the bounds of all of them
// relative to the terrain position, and in world space the bounds of those inside the
// shadow culling volume (zero for none).
struct QuadTreeInstanceBatch
{
    dynamic_array<Vector4f> instances;
    int32_t instanceCounts[16] = {};
    AABB relativeBounds;
    AABB shadowBounds;
};

class TerrainRenderer
{
public:
    TerrainRenderer(const Heightmap& heightmap, const Vector3f& terrainPosition);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighborRenderers(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // Picks the coarsest patches whose error is invisible at their distance; a negative
    // clamp refines down to level 0.
    void SelectLOD(const TerrainLODCamera& camera, int lodClamp, float pixelError, float splatDistance);
    void EnforceNeighbourLevels();
    // Computes the stitch masks of the drawn patches, queues them into `batches` and
    // makes this frame's states last frame's; patches no longer drawn give their buffers
    // back, tagged with `frame`.
    void Render(TerrainPatchBatches& batches, bool hasBaseMapMaterial, int32_t frame);

    // Before a patch is drawn alone: a filled vertex buffer (refilled when its vertices
    // must be rebuilt) and the index buffer of its mask. False, with the patch left
    // without buffers, when the heightmap does not hold the samples its size states.
    bool PreparePatchBuffers(TerrainPatch& patch);
    void ReleasePatch(TerrainPatch& patch);
    // Gives back every device buffer; patches are refilled when drawn next.
    void UnloadGpuResources();
    // The 289 vertices of a patch (normals also across linked neighbours; null vertices
    // only check); false, with nothing written, when the heightmap does not hold the
    // samples its size states or the patch is not one of this tree.
    bool FillPatchVertices(const TerrainPatch& patch, TerrainPatchVertex* vertices) const;
    // For every finest patch (x, z) a hidden mesh named "<name>[x][z]" at full resolution.
    void CreatePatchMeshes(const char* name, dynamic_array<Mesh*>& meshes) const;
    // The finest patches whose world bounds meet the box, at full resolution.
    void CollectPatchGeometry(const AABB& box, std::vector<TerrainPatchGeometry>& geometry) const;
    // The layout of the patch vertices, made on first request.
    MeshVertexFormat* GetVertexFormat();
    uint32_t GetVertexStride() const { return kTerrainPatchVertexStride; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }

    // The patch at (x, z) of the level, stepping into a neighbour renderer for x or z of
    // −1 or the patch count of the level; null when there is none.
    TerrainPatch* FindPatch(int x, int z, int level);
    TerrainRenderer* GetRendererOfLastFind() const { return m_LastFindRenderer; }

    int GetLevelCount() const { return m_Levels; }
    int GetLODClamp() const { return m_LODClamp; }
    float GetLODFactor() const { return m_LODFactor; }
    const Vector3f& GetTerrainPosition() const { return m_TerrainPosition; }
    const dynamic_array<TerrainPatch>& GetPatches() const { return m_Patches; }
    dynamic_array<TerrainPatch>& GetPatches() { return m_Patches; }
    TerrainPatch& GetPatch(int x, int z, int level) { return m_Patches[size_t(PatchIndex(x, z, level))]; }
    int PatchIndex(int x, int z, int level) const;
    // Reloads every patch's error from the heightmap and marks its vertices for rebuild.
    void RefreshPatchErrors();
    // After a resolution change: the patch tree again for the heightmap's level count.
    void RebuildPatchTree();

    // The terrain's lightmap indices (static low 16 bits, dynamic high) and scale-offsets.
    void SetLightmap(uint32_t packedIndices, const Vector4f& staticScaleOffset, const Vector4f& dynamicScaleOffset);
    uint32_t GetLightmapIndices() const { return m_LightmapIndices; }
    const Vector4f& GetLightmapScaleOffset(int which) const { return which == 0 ? m_LightmapScaleOffset : m_LightmapScaleOffsetDynamic; }

    // One half of the queued patches as instance vectors. `visible` holds one flag per
    // queued patch of the half in mask order (null: all are visible); the shadow bounds
    // take the patches inside every one of the planes (none without planes).
    void CollectInstances(const TerrainPatchBatches& batches, int half, QuadTreeInstanceBatch& out, const uint8_t* visible = nullptr,
                          const Plane* shadowPlanes = nullptr, int shadowPlaneCount = 0) const;

private:
    void BuildPatchTree();
    void SelectPatch(int index);
    void ResetDescendants(const TerrainPatch& patch);
    void MarkDrawn(TerrainPatch& patch);
    void EnforcePatch(TerrainPatch& patch);
    void EnforceDrawnPatch(TerrainPatch& patch);
    void ForceSplit(TerrainPatch& patch);
    TerrainPatch* Parent(const TerrainPatch& patch);
    uint32_t ComputeStitchMask(const TerrainPatch& patch);
    void RenderPatch(TerrainPatch& patch, TerrainPatchBatches& batches, bool hasBaseMapMaterial);
    void FillPatchVertexBuffer(TerrainPatch& patch);
    GfxBuffer* GetIndexBuffer(uint32_t mask);
    void FinishPatchState(TerrainPatch& patch);
    float SqrDistanceToCamera(const AABB& bounds) const;

    struct FreeVertexBuffer
    {
        int32_t frame;
        GfxBuffer* buffer;
    };

    const Heightmap& m_Heightmap;
    // The heightmap with the neighbours' records, for normals across terrain edges.
    TerrainRendererRecord m_Record;
    TerrainRenderer* m_Left = nullptr;
    TerrainRenderer* m_Right = nullptr;
    TerrainRenderer* m_Top = nullptr;
    TerrainRenderer* m_Bottom = nullptr;
    TerrainRenderer* m_LastFindRenderer = nullptr;
    dynamic_array<TerrainPatch> m_Patches;
    int32_t m_Levels = 0;
    Vector3f m_TerrainPosition;
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    int32_t m_LODClamp = 0;
    float m_LODFactor = 0.0f;
    float m_SqrSplatDistance = 0.0f;
    uint32_t m_LightmapIndices = 0xFFFFFFFFu;
    Vector4f m_LightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapScaleOffsetDynamic = Vector4f(1, 1, 0, 0);
    int32_t m_CurrentFrame = 0;
    dynamic_array<FreeVertexBuffer> m_FreeVertexBuffers;
    GfxBuffer* m_IndexBuffers[16] = {};
    MeshVertexFormat* m_VertexFormat = nullptr;
};
