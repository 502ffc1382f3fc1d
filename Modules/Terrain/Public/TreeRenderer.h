#pragma once
// The trees of one terrain for one camera. Trees of plain mesh prototypes that are farther
// than the fade end are drawn as camera-facing billboards cut from the imposter atlas: the
// instances are split by a binary space partition whose leaves keep one cached billboard
// mesh each, drawn while the whole leaf is beyond the fade end and in view. Trees of a
// straddling leaf are sorted one by one into a near billboard batch (rebuilt every frame,
// drawn back to front) or the mesh list of trees close enough to be drawn as meshes.

#include <cstdint>
#include <memory>

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/TreeInstancePool.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class ImposterRenderTexture;
class LegacyTreeInstanceRenderer;
class Material;
class Mesh;
class Object;
class ShaderPropertySheet;
class SpeedTreeWindAsset;
class TreeDatabase;
class TreeIntermediateRenderer;
class TreeLODGroupRegistry;
struct SpeedTreeLocalWindBlock;

inline constexpr int32_t kTreeBillboardLeafSize = 500;
// Billboards one mesh can address with 16-bit indices (4 vertices each).
inline constexpr size_t kTreeBillboardsPerMesh = 16384;

// What the tree renderer reads of the camera it draws for.
struct TreeRenderCamera
{
    int32_t cameraInstanceID = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, 1);
    // The camera's rotation about x and y (radians).
    Vector2f angles = Vector2f(0, 0);
    const Plane* cullingPlanes = nullptr;
    int32_t cullingPlaneCount = 0;
};

// A directional light as the tree shaders see it: its world forward axis and final colour.
struct TreeLight
{
    Vector3f forward = Vector3f(0, 0, 1);
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
};

// Min/max box of world positions.
struct TreeBounds
{
    Vector3f min = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f max = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void Encapsulate(const Vector3f& low, const Vector3f& high);
};

enum TreeBillboardNodeState : int32_t
{
    kTreeNodeNoMesh = 0,
    kTreeNodeDrawn = 1,
    kTreeNodeDrawnLastFrame = -1,
};

struct TreeBillboardNode
{
    dynamic_array<uint64_t> instances{kMemTerrain}; // leaves only
    TreeBounds bounds;
    Mesh* mesh = nullptr;
    int32_t sortDirection = 0;
    int32_t cameraDirection = 0;
    int32_t state = kTreeNodeNoMesh;
    Plane plane = Plane(Vector3f(0, 0, 0), 0.0f);
    // The left child holds the trees on the positive side of the plane.
    std::unique_ptr<TreeBillboardNode> left, right;

    bool IsLeaf() const { return left == nullptr; }
};

enum TreeLODRendererFlags : uint8_t
{
    kTreeLODDynamicOccludee = 1,
    kTreeLODBillboardRenderer = 2,
    // A mesh renderer alone in the last LOD of a group whose last LOD is a billboard.
    kTreeLODBillboardMesh = 4,
};

// One distinct renderer of an LOD prototype's group.
struct TreeLODRendererEntry
{
    int32_t rendererID = 0;
    uint8_t lodMask = 0; // bit n: listed in LOD n
    uint8_t flags = 0;
    // The mesh (mesh renderer) or billboard asset (billboard renderer), resolved each frame.
    int32_t assetID = 0;
    Object* asset = nullptr;
    Matrix4x4f localMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    dynamic_array<int32_t> materials{kMemTerrain};
};

// What the tree renderer draws one prototype with.
struct TreePrototypeRenderData
{
    Mesh* legacyMesh = nullptr;
    dynamic_array<TreeLODRendererEntry> lodRenderers{kMemTerrain};
    // The first wind asset named by a Tree on a renderer of the group, LOD by LOD.
    int32_t windAssetID = 0;
    SpeedTreeWindAsset* windAsset = nullptr;
    bool isLOD = false;
    bool needsMeshWindSheet = false;
    bool needsBillboardWindSheet = false;
};

enum TreeWindFrameFlags : uint8_t
{
    kTreeWindUpdated = 1,
    kTreeWindFound = 2,
};

// The wind of one LOD instance whose prototype has a wind asset: evaluated at most once
// per frame, into a full sheet for its mesh renderers and a reduced one for its billboard.
struct TreeWindEntry
{
    uint8_t frameFlags = 0;
    uint8_t lastFrameFlags = 0;
    uint16_t prototypeIndex = 0;
    AABB bounds;
    SpeedTreeWindAsset* windAsset = nullptr;
    SpeedTreeLocalWindBlock* localWind = nullptr;
    SpeedTreeWindPhases phases;
    ShaderPropertySheet* meshSheet = nullptr;
    ShaderPropertySheet* billboardSheet = nullptr;
};

// An instance's wind for a draw: the sheet to draw with (null without wind), whether a
// wind state was found and the instance's first phase.
struct TreeInstanceWind
{
    ShaderPropertySheet* sheet = nullptr;
    bool active = false;
    float phase = 0.0f;
};

// The direction from a node towards a camera at `position`: 0-8, column (x) + 3 × row (z).
int32_t ComputeTreeCameraDirection(const TreeBounds& bounds, const Vector3f& position);

class TreeRenderer
{
public:
    // terrainSize: the heightmap's size; without a prototype the tree database can draw the
    // renderer stays empty (no imposter, no material) and draws nothing.
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& position, bool createMaterial = true);
    virtual ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // Draws the trees for the camera: tree distance D, billboard start Db, cross-fade length C.
    virtual void Render(const TreeRenderCamera& camera, const dynamic_array<TreeLight>& lights, uint32_t layer, bool preservePrototypeLayers,
                        uint64_t sceneCullingMask, float treeDistance, float billboardDistance, float crossFadeLength);
    // Puts the instance into the near billboard batch when it is at least at the fade end
    // and in view, else into the mesh list.
    virtual void ClassifyNearInstance(uint64_t instance, const Vector3f& center, const Vector3f& extent, const Plane* planes, int32_t planeCount,
                                      float sqrDistance, float sqrFadeEnd);
    virtual ImposterRenderTexture* GetImposterTexture() const { return m_Imposter.get(); }
    virtual void CreateBillboardMaterial();

    void SetLODBiasMultiplier(float multiplier) { m_LODBiasMultiplier = multiplier; }
    float GetLODBiasMultiplier() const { return m_LODBiasMultiplier; }
    // A new billboard partition of the current instances (the trees or the heightmap
    // changed); the next Render rebuilds what it draws the trees with.
    void RebuildTrees();
    bool IsRebuildPending() const { return m_RebuildPending; }
    TreeDatabase& GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }
    bool IsEmpty() const { return m_Trees == nullptr; }

    std::unique_ptr<TreeBillboardNode> BuildBillboardTree(int32_t maxLeafSize) const;
    void CullBillboardTree(float sqrFadeEnd, float sqrTreeDistance, const TreeRenderCamera& camera);
    void SortNodeTriangles(TreeBillboardNode& node, int32_t direction) const;
    void BuildBillboardMesh(Mesh& mesh, const dynamic_array<uint64_t>& instances, bool withTriangles) const;
    // A new sheet (one reference, the caller's) with the billboard camera values.
    ShaderPropertySheet* MakeBillboardProperties(const Vector3f& cameraPosition, float sqrTreeDistance) const;
    void SetTreeLights(const dynamic_array<TreeLight>& lights) const;
    void ReleaseBillboardMeshes();

    // The cull entries and world boxes of this frame's mesh trees and of every LOD
    // instance renderer, for the camera's cull; the wind entries start a new frame.
    void CollectRenderNodes(dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes);
    // The wind of wind entry `index` for this frame (evaluated on the first call of the
    // frame), in the reduced set for billboards; nothing for -1.
    TreeInstanceWind GetInstanceWind(int32_t index, bool reduced);
    // Prepares each visible LOD and billboard renderer of `nodes` once for the view; a
    // renderer's flag in `prepared` is set once it is.
    static void PrepareVisibleRenderers(const int32_t* visible, size_t visibleCount, const SceneNode* nodes, size_t nodeCount,
                                        dynamic_array<uint8_t>& prepared);
    // Writes every listed mesh tree's bend, colour, scale, squash and wind for the frame and
    // drops the trees that have no renderer or lie at or past the fade end.
    void UpdateMeshTrees(const Vector3f& squashDirection, float fadeLength, float meshDistance, float sqrFadeEnd);
    void UpdateFrameSettings(int32_t layer, bool preservePrototypeLayers, uint64_t sceneCullingMask);
    // The terrain's baked probes for trees: instance i of a probe-using renderer samples
    // probe base + i when base ≥ 0 and i < count, else it blends the scene's probes.
    void SetLightProbeRange(int32_t base, int32_t count);
    int32_t GetLayer() const { return m_Layer; }
    bool GetPreservePrototypeLayers() const { return m_PreservePrototypeLayers; }
    // The legacy renderer of an instance, or null.
    LegacyTreeInstanceRenderer* GetLegacyRenderer(uint64_t instance) const;
    const dynamic_array<SceneNode>& GetLegacyCullEntries() const { return m_LegacyCullEntries; }
    const dynamic_array<SceneNode>& GetLODCullEntries() const { return m_LODCullEntries; }
    const dynamic_array<AABB>& GetLODBounds() const { return m_LODBounds; }
    const dynamic_array<TreeIntermediateRenderer*>& GetLODRenderers() const { return m_LODRenderers; }
    const dynamic_array<TreeWindEntry>& GetWindEntries() const { return m_WindEntries; }
    const dynamic_array<TreePrototypeRenderData>& GetPrototypeRenderData() const { return m_PrototypeData; }
    // Index of an instance's first cull entry in its list, -1 without a renderer.
    int32_t GetInstanceRenderIndex(uint64_t instance) const
    {
        return instance < m_InstanceRenderIndex.size() ? m_InstanceRenderIndex[instance] : -1;
    }
    const TreeInstancePool& GetInstancePool() const { return m_InstancePool; }
    // The LOD groups of the instances of LOD prototypes; null for an empty renderer.
    TreeLODGroupRegistry* GetLODGroupRegistry() const { return m_LODGroups.get(); }

    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const TreeBillboardNode* GetBillboardTree() const { return m_BillboardTree.get(); }
    const dynamic_array<TreeBillboardNode*>& GetUsedNodes() const { return m_UsedNodes; }
    const dynamic_array<uint64_t>& GetMeshList() const { return m_MeshList; }
    const dynamic_array<uint64_t>& GetNearBillboards() const { return m_NearBillboards; }
    Mesh* GetNearBatchMesh() const { return m_NearBatchMeshes.empty() ? nullptr : m_NearBatchMeshes[0]; }
    // The near batch in meshes of at most kTreeBillboardsPerMesh billboards.
    const dynamic_array<Mesh*>& GetNearBatchMeshes() const { return m_NearBatchMeshes; }

private:
    void BuildNode(TreeBillboardNode& node, int32_t maxLeafSize) const;
    void VisitNode(TreeBillboardNode& node, float sqrFadeEnd, float sqrTreeDistance, const TreeRenderCamera& camera);
    void DrawBillboardMesh(Mesh& mesh, uint32_t layer, ShaderPropertySheet* properties, const TreeRenderCamera& camera) const;
    Vector3f WorldPosition(uint64_t instance) const;
    void BuildInstanceRenderers();
    void BuildPrototypeRenderData();
    void AddLegacyInstance(size_t index);
    void AddLODInstance(size_t index);
    void ReleaseInstanceRenderers();
    // Resolves the prototypes' wind assets, LOD assets and meshes again; the renderers of
    // what changed (or went) take their prototype's objects anew.
    void RefreshPrototypeObjects();

    TreeDatabase& m_Database;
    TreeDatabase* m_Trees = nullptr; // set only with a drawable prototype
    Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize;
    Vector3f m_Position;
    std::unique_ptr<TreeBillboardNode> m_BillboardTree;
    dynamic_array<Mesh*> m_NearBatchMeshes{kMemTerrain};
    dynamic_array<uint64_t> m_MeshList{kMemTerrain};
    dynamic_array<uint64_t> m_NearBillboards{kMemTerrain};
    dynamic_array<TreeBillboardNode*> m_UsedNodes{kMemTerrain};
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    std::unique_ptr<TreeLODGroupRegistry> m_LODGroups;
    int32_t m_ColorSpace = 0;
    float m_LODBiasMultiplier = 1.0f;
    bool m_RebuildPending = false;
    int32_t m_Layer = -1;
    int32_t m_LightProbeBase = -1;
    int32_t m_LightProbeCount = 0;
    uint64_t m_SceneCullingMask = 0x8000000000000000ull;
    bool m_PreservePrototypeLayers = false;
    dynamic_array<int32_t> m_InstanceRenderIndex{kMemTerrain};
    TreeInstancePool m_InstancePool;
    dynamic_array<LegacyTreeInstanceRenderer*> m_LegacyRenderers{kMemTerrain};
    dynamic_array<TreePrototypeRenderData> m_PrototypeData{kMemTerrain};
    dynamic_array<SceneNode> m_LegacyCullEntries{kMemTerrain};
    dynamic_array<AABB> m_LegacyBounds{kMemTerrain};
    dynamic_array<TreeIntermediateRenderer*> m_LODRenderers{kMemTerrain};
    dynamic_array<SceneNode> m_LODCullEntries{kMemTerrain};
    dynamic_array<AABB> m_LODBounds{kMemTerrain};
    dynamic_array<TreeWindEntry> m_WindEntries{kMemTerrain};
};

// The bend of a tree swaying in the wind at its box: a rotation about the horizontal axis
// across the wind by the wind's strength, with a noise of the turbulence on top; the
// identity without wind. `wind` receives the wind force (xyz) and turbulence (w).
Matrix4x4f ComputeTreeBend(const Vector3f& center, const Vector3f& extent, float bendAmount, float time, Vector4f& wind);
