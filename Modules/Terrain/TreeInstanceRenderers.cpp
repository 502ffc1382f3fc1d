/*
 * Turns single tree instances into render nodes, as a plain mesh, a mesh of an LOD group or a
 * billboard. The renderers are allocated from the current tree pool, so creating one needs a
 * published pool. For the two LOD kinds PrepareForView fetches the instance's wind from the owning
 * TreeRenderer, and AddAsRenderNode then writes the node with that wind; the legacy kind carries a
 * property sheet that the owner fills. Property sheets are reference counted, and the references
 * are dropped in the destructors or in a node's cleanup callback.
 */
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Modules/Terrain/Public/TreeInstancePool.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Modules/Terrain/TerrainMeshNodes.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardDrawing.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Bits 6 and 7 hold the shadow casting mode and bit 8 the receive flag: 7 << 6 is 0x1C0.
constexpr uint32_t kTreeShadowBits = 7u << 6;

int32_t TreeInstancePropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// A tree billboard's node: the billboard's data, then the instance's wind block (one
// reference), applied before the billboard draws.
struct TreeBillboardNodeData
{
    BillboardNodeData billboard;
    ShaderPropertySheet* wind = nullptr;
};
// The billboard draws read the node's data as their own.
static_assert(offsetof(TreeBillboardNodeData, billboard) == 0);

void DrawWindBillboardNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    // An index past the end of the queue leaves data null, so no wind is set and the call falls
    // through to DrawBillboardNode.
    const auto* data = nodeIndex < queue.nodes.size() ? static_cast<const TreeBillboardNodeData*>(queue.nodes[nodeIndex].rendererData) : nullptr;
    if (data != nullptr && data->wind != nullptr && HasGfxDevice())
        GetGfxDevice().SetShaderPropertiesShared(*data->wind);
    DrawBillboardNode(queue, nodeIndex, channelMask, subMesh);
}

void ReleaseWindBillboardNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // Drops the reference taken in AddAsRenderNode before the billboard's own cleanup runs on the
    // same payload.
    if (auto* data = const_cast<TreeBillboardNodeData*>(static_cast<const TreeBillboardNodeData*>(queue.nodes[nodeIndex].rendererData)))
        HoldPropertySheet(data->wind, nullptr);
    ReleaseBillboardNode(queue, nodeIndex);
}

// A changed mesh uploads its geometry before a node borrows it.
void UploadPendingMeshChanges(Mesh& mesh)
{
    if (mesh.HasFlag(Mesh::kVerticesDirty) || mesh.HasFlag(Mesh::kIndicesDirty))
        mesh.CreateMeshBuffers();
}
} // namespace

// Decides whether wind applies to a material: ID 0, a material that cannot be resolved, and a
// missing or zero saved _WindQuality all give false.
bool MaterialHasWindQuality(int32_t materialID)
{
    const Material* material = materialID != 0 ? PPtr<Material>(materialID).Get() : nullptr;
    if (material == nullptr)
        return false;
    const NuvroPropertySheet::FloatMap& floats = material->GetSavedProperties().m_Floats;
    const auto found = floats.find(TreeInstancePropertyID("_WindQuality"));
    return found != floats.end() && found->second != 0.0f;
}

TreeIntermediateRenderer::TreeIntermediateRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t rendererKind, uint32_t ownLayer)
    : m_Owner(owner), m_RendererKind(rendererKind), m_TreeIndex(treeIndex), m_OwnLayer(ownLayer)
{
}

// Because this is noexcept, a null result makes the new expression yield null without running the
// constructor, so code that creates renderers has to test the pointer. That happens with no pool
// published and when the pool cannot get a block.
void* TreeIntermediateRenderer::operator new(size_t bytes) noexcept
{
    TreeInstancePool* pool = GetCurrentTreeInstancePool();
    return pool != nullptr ? pool->Allocate(bytes) : nullptr;
}

uint32_t TreeIntermediateRenderer::GetLayer() const
{
    // With prototype layers preserved a tree keeps the layer given at construction; otherwise the
    // owner's layer applies, with negative values raised to 0.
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

// Adds the base node first, since the probe bits and probe data are written into the node it
// returns. Without probe bits in the renderer's flags the node stays as the base class made it.
int32_t TreeIntermediateRenderer::AddTreeRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    RenderNode& node = nodes[index];
    if ((m_RendererData.flags & kRendererProbeBits) != 0)
    {
        node.data.flags = (node.data.flags & ~kRendererProbeBits) | (m_RendererData.flags & kRendererProbeBits);
        // The index is local and starts at -1 for each node, so no lookup result is carried from
        // one call to the next.
        int32_t cachedTetrahedron = -1;
        FillRenderNodeProbes(0, &cachedTetrahedron, int16_t(-1), context.lightProbes, context.ExtrasScratch(), node);
    }
    return index;
}

void ApplyLightProbeRange(TreeIntermediateRenderer& renderer, int32_t base, int32_t count)
{
    if ((renderer.GetRendererKind() & kTreeInstanceUsesLightProbes) == 0)
        return;
    // Each tree owns the probe at base plus its instance index: with base 100 and count 50, tree 7
    // reads probe 107, while tree 60 lies past the count and falls back to usage 1 with index -1.
    // A negative base gives that fallback to every tree.
    const bool baked = base >= 0 && renderer.GetTreeIndex() < count;
    renderer.SetProbeUsage(baked ? 3u : 1u, renderer.GetReflectionProbeUsage());
    renderer.SetLightProbeIndex(baked ? base + renderer.GetTreeIndex() : -1);
}

// The materials array is borrowed, not copied, so it must outlive the renderer. The shadow
// settings are remembered because DisableShadows clears them from the flags and ReapplyShadows
// restores them from here.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, const Renderer& prefabRenderer, Mesh* mesh,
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
    // Casting mode 1 with receiving on gives 0x40 | 0x100 = 0x140; bits outside the shadow field
    // are kept.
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
    UploadPendingMeshChanges(*m_Mesh);
    // The node's data is reserved before the node is added, so a failed reservation returns -1
    // without leaving a half-filled node in the array.
    SheetMeshNodeData* data = ReserveSheetMeshNode(context);
    if (data == nullptr)
        return -1;
    const int32_t index = AddTreeRenderNode(nodes, context);
    AttachSheetMeshNode(nodes[index], *data, *m_Mesh, m_Properties);
    nodes[index].reserved0 = kTreeNodeMesh;
    return index;
}

// The renderer kind packs the class, the probe bit and, above kTreeInstanceLODIndexShift, the
// index of the prototype's LOD renderer entry; RefreshPrototypeObjects reads that index back to
// find the asset.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t lodRendererIndex, const Renderer& lodRenderer,
                                                 const dynamic_array<int32_t>* materials, const Matrix4x4f& matrix, int32_t windIndex, bool windTime)
    : TreeIntermediateRenderer(owner, treeIndex,
                               kTreeInstanceLODMesh | (lodRenderer.GetLightProbeUsage() != 0 ? kTreeInstanceUsesLightProbes : 0u) |
                                   (lodRendererIndex << kTreeInstanceLODIndexShift),
                               lodRenderer.GetLayer()),
      m_Materials(materials), m_WindIndex(windIndex),
      m_WindDisabled(!MaterialHasWindQuality(lodRenderer.GetMaterialCount() != 0 ? lodRenderer.GetMaterialID(0) : 0))
{
    // The bounds passed here are placeholders until BindMesh sets them from the mesh.
    Initialize(matrix, AABB(), 0, lodRenderer.GetLayer(), lodRenderer.GetShadowCastingMode(), lodRenderer.GetReceiveShadows());
    SetProbeUsage(lodRenderer.GetLightProbeUsage() != 0 ? 1u : 0u, (lodRenderer.GetRendererData().flags >> kRendererReflectionProbeShift) & 3);
    m_RendererData.lightmapIndex = lodRenderer.GetLightmapIndex(0);
    if (windTime)
    {
        m_WindTimeSheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
        // Setting the time to 0 here gives the sheet its property and a hash even if
        // PrepareForView never updates it, as with a material without wind quality.
        m_WindTimeSheet->SetFloat(TreeInstancePropertyID("_GlobalWindTime"), 0.0f);
        m_WindTimeSheet->ComputeHash();
    }
}

LODTreeInstanceRenderer::~LODTreeInstanceRenderer()
{
    HoldPropertySheet(m_WindBlock, nullptr);
    HoldPropertySheet(m_WindTimeSheet, nullptr);
}

uint32_t LODTreeInstanceRenderer::GetMaterialCount() const
{
    return m_Materials != nullptr ? uint32_t(m_Materials->size()) : 0u;
}

int32_t LODTreeInstanceRenderer::GetMaterialID(uint32_t index) const
{
    return m_Materials != nullptr && index < m_Materials->size() ? (*m_Materials)[index] : 0;
}

// The mesh is borrowed. Null resets the bounds and makes AddAsRenderNode return -1 until another
// mesh is bound.
void LODTreeInstanceRenderer::BindMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    if (mesh == nullptr)
    {
        m_LocalAABB = AABB();
        m_WorldAABB = AABB();
        return;
    }
    m_LocalAABB = mesh->GetLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

void LODTreeInstanceRenderer::PrepareForView()
{
    // Disabled wind asks for index -1, which returns a default result, and its sheet then replaces
    // the one held from before. Renderers with a time sheet ask for the reduced sheet, the one
    // filled for billboards.
    const TreeInstanceWind wind = m_Owner.GetInstanceWind(m_WindDisabled ? -1 : m_WindIndex, m_WindTimeSheet != nullptr);
    HoldPropertySheet(m_WindBlock, wind.sheet);
    if (!m_WindDisabled && m_WindTimeSheet != nullptr)
    {
        m_WindTimeSheet->SetFloat(TreeInstancePropertyID("_GlobalWindTime"), wind.phase);
        m_WindTimeSheet->ComputeHash();
    }
    m_WindActive = wind.active;
}

int32_t LODTreeInstanceRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_Mesh == nullptr)
        return -1;
    UploadPendingMeshChanges(*m_Mesh);
    SheetMeshNodeData* data = ReserveSheetMeshNode(context);
    if (data == nullptr)
        return -1;
    const int32_t index = AddTreeRenderNode(nodes, context);
    // A wind-timed renderer draws with its time sheet first, then the instance's wind.
    const bool timed = !m_WindDisabled && m_WindTimeSheet != nullptr;
    AttachSheetMeshNode(nodes[index], *data, *m_Mesh, m_WindBlock, timed ? m_WindTimeSheet : nullptr);
    // The node's values hash is the wind block's: nodes of unequal blocks never share them.
    nodes[index].customProperties.hash = timed && m_WindBlock != nullptr ? m_WindBlock->GetHash() : 0u;
    nodes[index].reserved0 = m_WindActive ? kTreeNodeWindMesh : kTreeNodeMesh;
    return index;
}

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t treeIndex, uint32_t lodRendererIndex,
                                                             const Renderer& billboardRenderer, const Matrix4x4f& matrix, const AABB& worldBounds,
                                                             int32_t windIndex)
    : TreeIntermediateRenderer(owner, treeIndex,
                               kTreeInstanceBillboard | (billboardRenderer.GetLightProbeUsage() != 0 ? kTreeInstanceUsesLightProbes : 0u) |
                                   (lodRendererIndex << kTreeInstanceLODIndexShift),
                               billboardRenderer.GetLayer()),
      m_WindIndex(windIndex)
{
    Initialize(matrix, AABB(), 0, billboardRenderer.GetLayer(), billboardRenderer.GetShadowCastingMode(), billboardRenderer.GetReceiveShadows());
    if (billboardRenderer.GetLightProbeUsage() != 0)
        SetProbeUsage(1, GetReflectionProbeUsage());
    m_WorldAABB = worldBounds;
    // The local bounds are the world box moved back by the instance's position, without undoing
    // the scale: centre (10, 4, 5) at position (10, 0, 5) becomes (0, 4, 0) with the same extent.
    m_LocalAABB = AABB(worldBounds.m_Center - matrix.GetPosition(), worldBounds.m_Extent);
}

BillboardTreeInstanceRenderer::~BillboardTreeInstanceRenderer()
{
    HoldPropertySheet(m_WindBlock, nullptr);
}

void BillboardTreeInstanceRenderer::BindAsset(BillboardAsset* asset)
{
    m_Asset = asset;
    m_MaterialID = asset != nullptr ? asset->GetMaterialID() : 0;
}

void BillboardTreeInstanceRenderer::PrepareForView()
{
    // The material is asked again at every call, so a changed _WindQuality takes effect without
    // recreating the renderer.
    m_WindDisabled = !MaterialHasWindQuality(m_MaterialID);
    const TreeInstanceWind wind = m_Owner.GetInstanceWind(m_WindDisabled ? -1 : m_WindIndex, true);
    HoldPropertySheet(m_WindBlock, wind.sheet);
    m_WindPhase = wind.phase;
}

int32_t BillboardTreeInstanceRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_Asset == nullptr || context.scratch == nullptr)
        return -1;
    TreeBillboardNodeData* payload = static_cast<TreeBillboardNodeData*>(context.scratch->Reserve(sizeof(TreeBillboardNodeData)));
    if (payload == nullptr)
        return -1;
    // The reserved memory holds no object yet, so the payload is constructed in place; wind must
    // be null before HoldPropertySheet replaces it.
    new (payload) TreeBillboardNodeData();
    const int32_t index = AddTreeRenderNode(nodes, context);
    payload->billboard.data = m_Asset->AcquireData();
    payload->billboard.instance[0] = m_Width;
    payload->billboard.instance[1] = m_Height;
    payload->billboard.instance[2] = m_Rotation;
    payload->billboard.instance[3] = m_WindPhase;
    RenderNode& node = nodes[index];
    AttachBillboardNode(node, payload->billboard);
    if (m_WindBlock != nullptr)
    {
        // A billboard with its own wind draws alone: the batch draw has no sheet per node.
        HoldPropertySheet(payload->wind, m_WindBlock);
        // These fields are set after AttachBillboardNode, so that it cannot overwrite them. The
        // cleanup callback has to match the reference held here, or the sheet would never be
        // released.
        node.draw = &DrawWindBillboardNode;
        node.customCallback = nullptr;
        node.reservedWords[1] = 0;
        node.cleanupCallback = &ReleaseWindBillboardNode;
    }
    node.reserved0 = kTreeNodeBillboard;
    return index;
}
