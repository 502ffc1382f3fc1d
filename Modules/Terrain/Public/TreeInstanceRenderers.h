#pragma once
// The per-frame-free renderers of terrain tree instances: trees have no game objects, so
// each instance a tree renderer draws as a mesh gets an intermediate renderer of its own,
// made when the tree renderer builds its instances and kept until it rebuilds them.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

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
    // Set when the renderer uses the terrain's baked tree light probes.
    kTreeInstanceUsesLightProbes = 1u << 2,
};

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    TreeIntermediateRenderer(const TreeRenderer& owner, int32_t treeIndex, uint32_t rendererKind, uint32_t ownLayer);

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

    const TreeRenderer& m_Owner;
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
    LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t treeIndex, const Renderer& prefabRenderer, Mesh* mesh,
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
