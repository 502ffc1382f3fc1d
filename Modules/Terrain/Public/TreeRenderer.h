#pragma once
// The trees of one terrain for one camera. Trees of plain mesh prototypes that are farther
// than the fade end are drawn as camera-facing billboards cut from the imposter atlas: the
// instances are split by a binary space partition whose leaves keep one cached billboard
// mesh each, drawn while the whole leaf is beyond the fade end and in view. Trees of a
// straddling leaf are sorted one by one into a near billboard batch (rebuilt every frame,
// drawn back to front) or the mesh list of trees close enough to be drawn as meshes.

#include <cstdint>
#include <memory>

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
class ShaderPropertySheet;
class TreeDatabase;
class TreeLODGroupRegistry;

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

    // The cull entries and world boxes of this frame's mesh trees, for the camera's cull.
    void CollectRenderNodes(dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes) const;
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
    void ReleaseInstanceRenderers();
    // Resolves the prototypes' meshes again; when one changed (or went), every mesh tree
    // takes its prototype's mesh anew.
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
    dynamic_array<Mesh*> m_PrototypeMeshes{kMemTerrain};
    dynamic_array<SceneNode> m_LegacyCullEntries{kMemTerrain};
    dynamic_array<AABB> m_LegacyBounds{kMemTerrain};
};

// The bend of a tree swaying in the wind at its box: a rotation about the horizontal axis
// across the wind by the wind's strength, with a noise of the turbulence on top; the
// identity without wind. `wind` receives the wind force (xyz) and turbulence (w).
Matrix4x4f ComputeTreeBend(const Vector3f& center, const Vector3f& extent, float bendAmount, float time, Vector4f& wind);
