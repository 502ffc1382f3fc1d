#pragma once
// The per-frame-free renderers of terrain tree instances: trees have no game objects, so
// each instance a tree renderer draws as a mesh gets an intermediate renderer of its own,
// made when the tree renderer builds its instances and kept until it rebuilds them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class BillboardAsset;
class Material;
class Mesh;
class Renderer;
class ShaderPropertySheet;
class TreeRenderer;

enum TreeInstanceRendererKind : uint32_t
{
    kTreeInstanceLegacy = 0,
    kTreeInstanceLODMesh = 1,
    kTreeInstanceBillboard = 2,
    kTreeInstanceClassMask = 3,
    // Set when the renderer uses the terrain's baked tree light probes.
    kTreeInstanceUsesLightProbes = 1u << 2,
    // Bits 3-18: the renderer's index in its prototype's list of LOD renderers.
    kTreeInstanceLODIndexShift = 3,
};

// Render node types of the tree instance renderers.
enum TreeInstanceNodeType : uint32_t
{
    kTreeNodeBillboard = 1,
    kTreeNodeWindMesh = 2,
    kTreeNodeMesh = 3,
};

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    TreeIntermediateRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t rendererKind, uint32_t ownLayer);

    // Instance renderers are made in the current tree-instance pool: `new` gives null while
    // no pool is published or the pool has no memory. The pool releases its memory all at
    // once, so deleting one only destroys it.
    static void* operator new(size_t bytes) noexcept;
    static void operator delete(void*) noexcept {}

    // The terrain's layer, or the prefab renderer's when the terrain preserves prototype layers.
    uint32_t GetLayer() const override;
    uint32_t GetRendererKind() const { return m_RendererKind; }
    int32_t GetTreeIndex() const { return m_TreeIndex; }
    int32_t GetLightProbeIndex() const { return m_LightProbeIndex; }
    void SetLightProbeIndex(int32_t index) { m_LightProbeIndex = index; }
    uint32_t GetLightProbeUsage() const;
    uint32_t GetReflectionProbeUsage() const;

protected:
    // The base's node, with the renderer's probe usage and probe data when it uses probes.
    int32_t AddTreeRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context);

    TreeRenderer& m_Owner;
    uint32_t m_RendererKind;
    int32_t m_TreeIndex;
    int32_t m_LightProbeIndex = -1;
    uint32_t m_OwnLayer;
};

// A tree of a plain mesh prototype near enough to be drawn as its mesh, with the
// instance's bend, colour, scale and squash in its own property sheet.
// Baked probe `base` + tree index for a probe-using renderer whose tree index is below
// `count` (light-probe usage 3), else blended probes (usage 1) and no probe index.
void ApplyLightProbeRange(TreeIntermediateRenderer& renderer, int32_t base, int32_t count);

class LegacyTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // matrix: a translation to the instance's base; localBounds: the prototype's box scaled
    // by the instance.
    LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, const Renderer& prefabRenderer, Mesh* mesh,
                               const dynamic_array<Material*>* materials, const Matrix4x4f& matrix, const AABB& localBounds);
    ~LegacyTreeInstanceRenderer() override;

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    uint32_t GetMaterialCount() const override;
    int32_t GetMaterialID(uint32_t index) const override;

    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    Mesh* GetMesh() const { return m_Mesh; }
    ShaderPropertySheet& GetProperties() { return *m_Properties; }
    // The prefab renderer's shadow settings again, or none while the tree cross-fades.
    void ReapplyShadows();
    void DisableShadows();
    bool GetReceiveShadows() const { return ((m_RendererData.flags >> 8) & 1) != 0; }

private:
    const dynamic_array<Material*>* m_Materials;
    Mesh* m_Mesh;
    int32_t m_ShadowCastingMode;
    bool m_ReceiveShadows;
    ShaderPropertySheet* m_Properties;
};

// The renderer's first material exists and keeps a non-zero "_WindQuality" among its
// saved floats: the tree is drawn with wind.
bool MaterialHasWindQuality(int32_t materialID);

// One mesh renderer of an LOD tree prefab placed as a terrain tree: the LOD culling of the
// tree renderer's registry decides whether it draws. With a wind record it draws with the
// record's wind properties; the last LOD drawn as a billboard also gets its phase in
// "_GlobalWindTime".
class LODTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // matrix: the instance's matrix times the renderer's matrix inside the prefab;
    // materials: the prefab renderer's material IDs (kept by the tree renderer).
    LODTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t lodRendererIndex, const Renderer& lodRenderer,
                            const dynamic_array<int32_t>* materials, const Matrix4x4f& matrix, int32_t windIndex, bool windTime);
    ~LODTreeInstanceRenderer() override;

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    uint32_t GetMaterialCount() const override;
    int32_t GetMaterialID(uint32_t index) const override;

    // The mesh's bounds become the renderer's; no mesh: empty bounds.
    void BindMesh(Mesh* mesh);
    Mesh* GetMesh() const { return m_Mesh; }
    void SetStaticLightmapIndex(uint16_t index) { m_RendererData.lightmapIndex = index; }
    // The instance's wind for this view, asked of the owner.
    void PrepareForView();
    bool IsWindActive() const { return m_WindActive; }
    bool IsWindDisabled() const { return m_WindDisabled; }
    int32_t GetWindIndex() const { return m_WindIndex; }
    const ShaderPropertySheet* GetWindBlock() const { return m_WindBlock; }
    const ShaderPropertySheet* GetWindTimeSheet() const { return m_WindTimeSheet; }

private:
    const dynamic_array<int32_t>* m_Materials;
    Mesh* m_Mesh = nullptr;
    ShaderPropertySheet* m_WindTimeSheet = nullptr;
    ShaderPropertySheet* m_WindBlock = nullptr;
    int32_t m_WindIndex;
    bool m_WindActive = false;
    bool m_WindDisabled;
};

// The billboard renderer of an LOD tree prefab's last LOD placed as a terrain tree.
class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // matrix: the instance's matrix without rotation; bounds: the instance's world box.
    BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t lodRendererIndex, const Renderer& billboardRenderer,
                                  const Matrix4x4f& matrix, const AABB& worldBounds, int32_t windIndex);
    ~BillboardTreeInstanceRenderer() override;

    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // The renderer draws with the asset's material; none without an asset.
    void BindAsset(BillboardAsset* asset);
    BillboardAsset* GetAsset() const { return m_Asset; }
    void SetBillboard(float width, float height, float rotation)
    {
        m_Width = width;
        m_Height = height;
        m_Rotation = rotation;
    }
    void PrepareForView();
    float GetWindPhase() const { return m_WindPhase; }
    bool IsWindDisabled() const { return m_WindDisabled; }
    const ShaderPropertySheet* GetWindBlock() const { return m_WindBlock; }

private:
    BillboardAsset* m_Asset = nullptr;
    ShaderPropertySheet* m_WindBlock = nullptr;
    int32_t m_WindIndex;
    float m_Width = 1.0f;
    float m_Height = 1.0f;
    float m_Rotation = 0.0f;
    float m_WindPhase = 0.0f;
    bool m_WindDisabled = true;
};
