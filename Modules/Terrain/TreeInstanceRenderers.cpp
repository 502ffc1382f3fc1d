#include "Modules/Terrain/Public/TreeInstanceRenderers.h"

#include <algorithm>
#include <vector>

#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Modules/Terrain/TerrainMeshNodes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kTreeShadowBits = 7u << 6;
constexpr uint32_t kTreeMeshNodeType = 3;
} // namespace

TreeIntermediateRenderer::TreeIntermediateRenderer(const TreeRenderer& owner, int32_t treeIndex, uint32_t rendererKind, uint32_t ownLayer)
    : m_Owner(owner), m_RendererKind(rendererKind), m_TreeIndex(treeIndex), m_OwnLayer(ownLayer)
{
}

uint32_t TreeIntermediateRenderer::GetLayer() const
{
    if (m_Owner.GetPreservePrototypeLayers())
        return m_OwnLayer;
    return uint32_t(std::max(m_Owner.GetLayer(), 0));
}

uint32_t TreeIntermediateRenderer::GetLightProbeUsage() const
{
    return (m_RendererData.flags >> kRendererLightProbeShift) & 7;
}

uint32_t TreeIntermediateRenderer::GetReflectionProbeUsage() const
{
    return (m_RendererData.flags >> kRendererReflectionProbeShift) & 3;
}

int32_t TreeIntermediateRenderer::AddTreeRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    RenderNode& node = nodes[index];
    if ((m_RendererData.flags & kRendererProbeBits) != 0)
    {
        node.data.flags = (node.data.flags & ~kRendererProbeBits) | (m_RendererData.flags & kRendererProbeBits);
        int32_t cachedTetrahedron = -1;
        FillRenderNodeProbes(0, &cachedTetrahedron, int16_t(-1), context.lightProbes, node);
    }
    return index;
}

void ApplyLightProbeRange(TreeIntermediateRenderer& renderer, int32_t base, int32_t count)
{
    if ((renderer.GetRendererKind() & kTreeInstanceUsesLightProbes) == 0)
        return;
    const bool baked = base >= 0 && renderer.GetTreeIndex() < count;
    renderer.SetProbeUsage(baked ? 3u : 1u, renderer.GetReflectionProbeUsage());
    renderer.SetLightProbeIndex(baked ? base + renderer.GetTreeIndex() : -1);
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const TreeRenderer& owner, int32_t treeIndex, const Renderer& prefabRenderer, Mesh* mesh,
                                                       const dynamic_array<Material*>* materials, const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(owner, treeIndex, kTreeInstanceLegacy | kTreeInstanceUsesLightProbes, prefabRenderer.GetLayer()), m_Materials(materials),
      m_Mesh(mesh), m_ShadowCastingMode(int32_t(prefabRenderer.GetShadowCastingMode())), m_ReceiveShadows(prefabRenderer.GetReceiveShadows())
{
    Initialize(matrix, localBounds, 0, prefabRenderer.GetLayer(), uint32_t(m_ShadowCastingMode), m_ReceiveShadows);
    SetProbeUsage(1, 1);
    m_Properties = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
}

LegacyTreeInstanceRenderer::~LegacyTreeInstanceRenderer()
{
    if (m_Properties != nullptr)
        m_Properties->Release();
    m_Properties = nullptr;
}

uint32_t LegacyTreeInstanceRenderer::GetMaterialCount() const
{
    return m_Materials != nullptr ? uint32_t(m_Materials->size()) : 0u;
}

int32_t LegacyTreeInstanceRenderer::GetMaterialID(uint32_t index) const
{
    if (m_Materials == nullptr || index >= m_Materials->size() || (*m_Materials)[index] == nullptr)
        return 0;
    return (*m_Materials)[index]->GetInstanceID();
}

void LegacyTreeInstanceRenderer::ReapplyShadows()
{
    m_RendererData.flags = (m_RendererData.flags & ~kTreeShadowBits) | ((uint32_t(m_ShadowCastingMode) & 3) << 6) | (m_ReceiveShadows ? 1u << 8 : 0u);
}

void LegacyTreeInstanceRenderer::DisableShadows()
{
    m_RendererData.flags &= ~kTreeShadowBits;
}

int32_t LegacyTreeInstanceRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_Mesh == nullptr)
        return -1;
    if (m_Mesh->HasFlag(Mesh::kVerticesDirty) || m_Mesh->HasFlag(Mesh::kIndicesDirty))
        m_Mesh->CreateMeshBuffers();
    SheetMeshNodeData* data = ReserveSheetMeshNode(context);
    if (data == nullptr)
        return -1;
    const int32_t index = AddTreeRenderNode(nodes, context);
    AttachSheetMeshNode(nodes[index], *data, *m_Mesh, m_Properties);
    nodes[index].reserved0 = kTreeMeshNodeType;
    return index;
}
