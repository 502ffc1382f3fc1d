/*
 * Draws a whole batch of terrain patches through one render node, with an instanced draw entry for
 * each of 16 mask values that has instances. AddRenderNode copies what the draw needs from the
 * renderer and its grid buffers into a scratch record and takes references on the instance data
 * and the property sheet. DrawQuadTreeBatchNode reads that record, and
 * ReleaseQuadTreeBatchNodeData gives the references back, so cleanup has to follow the node's last
 * draw. The renderers themselves are allocated from one pool shared by the file.
 */
#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"

#include "Modules/Terrain/Public/QuadTreePatchDraw.h"
#include "Modules/Terrain/Public/TerrainSharedPatchBuffers.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
TerrainRendererPool s_BatchedRendererPool;

// What a batch node's draw reads, from the queue's per-frame pages.
struct BatchNodeData
{
    AABB shadowBounds;
    QuadTreePatchDrawData draw;
    MeshVertexFormat* vertexFormat = nullptr;
    // Keeps the array behind `draw.instances` alive until the node's cleanup.
    SharedQuadTreeNodeInstanceData* instances = nullptr; // one reference
    ShaderPropertySheet* customProperties = nullptr;     // one reference
};

// Replaces only the type bits; the other flags stay, and bits of `type` outside the mask are
// dropped.
void SetRendererType(RendererData& data, uint32_t type)
{
    data.flags = (data.flags & ~kRendererTypeMask) | (type & kRendererTypeMask);
}
} // namespace

void CreateQuadTreeBatchedNodeRendererPool()
{
    s_BatchedRendererPool.Create("QuadTreeBatchedNodeRenderer", uint32_t(sizeof(QuadTreeBatchedNodeRenderer)), uint32_t(sizeof(QuadTreeBatchedNodeRenderer) * kQuadTreeBatchedRenderersPerBlock));
}

void DestroyQuadTreeBatchedNodeRendererPool()
{
    s_BatchedRendererPool.Destroy();
}

FixedSizePool* GetQuadTreeBatchedNodeRendererPool()
{
    return s_BatchedRendererPool.Get();
}

// Being noexcept, a null from the pool makes the `new` expression yield null without running the
// constructor, so callers must check the result.
void* QuadTreeBatchedNodeRenderer::operator new(size_t size) noexcept
{
    return s_BatchedRendererPool.Allocate(size);
}

void QuadTreeBatchedNodeRenderer::operator delete(void* memory)
{
    s_BatchedRendererPool.Free(memory);
}

QuadTreeBatchedNodeRenderer::QuadTreeBatchedNodeRenderer(TerrainSharedPatchBuffers* gridResources, const Vector4f& heightmapRecipSize,
                                                         const Vector4f& heightmapScale, const int32_t* materialIDs, size_t materialCount)
    : m_Materials(materialIDs, materialIDs + materialCount, kMemTerrain), m_HeightmapRecipSize(heightmapRecipSize), m_HeightmapScale(heightmapScale),
      m_GridResources(gridResources)
{
    SetRendererType(m_RendererData, kQuadTreeBatchedNodeRendererType);
}

QuadTreeBatchedNodeRenderer::~QuadTreeBatchedNodeRenderer()
{
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->RemoveRef(m_ProbeAnchor);
    HoldPropertySheet(m_CustomProperties, nullptr);
}

void QuadTreeBatchedNodeRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    HoldPropertySheet(m_CustomProperties, sheet);
}

// `lightmapIndices` packs two 16-bit indices, the dynamic one in the high half: 0x00020005 gives
// lightmapIndex 5 and lightmapIndexDynamic 2.
void QuadTreeBatchedNodeRenderer::SetLightmapAndProbes(uint32_t lightmapIndices, const Vector4f scaleOffsets[2], uint32_t reflectionProbeUsage,
                                                       int32_t anchorInstanceID)
{
    m_RendererData.lightmapIndex = uint16_t(lightmapIndices & 0xFFFF);
    m_RendererData.lightmapIndexDynamic = uint16_t(lightmapIndices >> 16);
    SetLightmapTilingOffset(&scaleOffsets[0].x, 0);
    SetLightmapTilingOffset(&scaleOffsets[1].x, 1);
    m_RendererData.flags = (m_RendererData.flags & ~(3u << kRendererReflectionProbeShift)) | ((reflectionProbeUsage & 3) << kRendererReflectionProbeShift);
    ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get();
    if (anchors != nullptr)
    {
        // The new anchor is referenced before the old one is let go, so setting the same anchor
        // again never drops its last reference.
        anchors->AddRef(anchorInstanceID);
        anchors->RemoveRef(m_ProbeAnchor);
    }
    m_ProbeAnchor = anchorInstanceID;
}

SharedQuadTreeNodeInstanceData* SharedQuadTreeNodeInstanceData::Create(MemLabelId label)
{
    // The label is passed twice: to allocate the object, and to its constructor, so that Release
    // can free it under the same label.
    return NuvroNew<SharedQuadTreeNodeInstanceData>(label, label);
}

void SharedQuadTreeNodeInstanceData::Release()
{
    // fetch_sub returns the count before the decrement, so only the caller that saw 1 held the
    // last reference and goes on to delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Copied out first, since the label is a member of the object being destroyed.
    const MemLabelId label = m_Label;
    NuvroDelete(this, label);
}

// Returns the next free node index: `nodeIndex` + 1 when a node was written, `nodeIndex` itself
// when not. Every refusal comes before the node is touched or a reference is taken, so the caller
// can reuse the slot.
uint32_t SharedQuadTreeNodeInstanceData::AddRenderNode(RenderNode* nodes, uint32_t nodeIndex, const LightProbeContext* probes, PagedScratchBuffer& scratch)
{
    if (instances.empty() || renderer == nullptr)
        return nodeIndex;
    // The counts say where each mask's instances lie: they must add up to what is held.
    size_t counted = 0;
    for (int32_t count : instanceCounts)
    {
        // Checked before the cast, which would turn a negative count into a huge size. Counts of 3
        // for mask 0 and 2 for mask 5 need exactly 5 instances.
        if (count < 0)
            return nodeIndex;
        counted += size_t(count);
    }
    if (counted != instances.size())
        return nodeIndex;
    BatchNodeData* data = static_cast<BatchNodeData*>(scratch.Reserve(sizeof(BatchNodeData)));
    if (data == nullptr)
        return nodeIndex;

    RenderNode& node = nodes[nodeIndex];
    // The base fill comes first so that the batch's own bounds and cleared mesh and callbacks
    // replace whatever it wrote.
    BaseRenderer::FillRenderNode(*renderer, node, 0.0f);
    node.rendererData = nullptr;
    node.customCallback = nullptr;
    node.boundsCallback = nullptr;
    node.mesh = nullptr;
    node.worldAABB = bounds;
    node.localAABB = relativeBounds;
    // Nothing of the batch lies where shadows are cast: it receives none.
    if (shadowBounds.m_Extent == Vector3f(0, 0, 0))
        node.data.flags &= ~(1u << 8);
    if (probes != nullptr && node.data.GetReflectionProbeUsage() != 0)
        BaseRenderer::FillRenderNodeProbes(renderer->GetProbeAnchor(), nullptr, -1, probes, &scratch, node);
    BaseRenderer::FillRenderNodeMaterialEntries(*renderer, scratch, node);

    TerrainSharedPatchBuffers& grid = *renderer->GetGridResources();
    // Scratch memory is raw: construction nulls the sheet pointer that HoldPropertySheet replaces
    // below and gives masks without instances their default entries.
    new (data) BatchNodeData();
    data->shadowBounds = shadowBounds;
    data->draw.heightmapRecipSize = renderer->GetHeightmapRecipSize();
    data->draw.heightmapScale = renderer->GetHeightmapScale();
    data->vertexFormat = grid.GetVertexFormat();
    data->draw.vertexBuffer = grid.GetVertexBuffer();
    data->draw.vertexStride = grid.GetStreamValue();
    data->draw.vertexCount = kPatchVertexCount;
    // Points into the shared array without copying it, so the array must not be resized while a
    // node still uses it.
    data->draw.instances = instances.data();
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        QuadTreePatchDrawEntry& entry = data->draw.entries[mask];
        if (instanceCounts[mask] == 0)
            continue;
        // Called for the index count it writes to the entry; the indices drawn come from the
        // grid's buffer for the same mask.
        GetPatchIndexList(mask, entry.indexCount);
        entry.indexBuffer = grid.GetIndexBuffer(mask);
        entry.instanceCount = uint32_t(instanceCounts[mask]);
    }
    HoldPropertySheet(data->customProperties, renderer->GetCustomProperties());
    AddRef();
    data->instances = this;
    node.rendererData = data;
    node.draw = &DrawQuadTreeBatchNode;
    node.cleanupCallback = &ReleaseQuadTreeBatchNodeData;
    return nodeIndex + 1;
}

void DrawQuadTreeBatchNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int /*subMesh*/)
{
    const BatchNodeData* data = static_cast<const BatchNodeData*>(queue.nodes[nodeIndex].rendererData);
    if (data == nullptr || data->vertexFormat == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (data->customProperties != nullptr)
        device.SetShaderPropertiesShared(*data->customProperties);
    // A local copy, because the record is const here and the vertex declaration depends on this
    // draw's channel mask.
    QuadTreePatchDrawData draw = data->draw;
    draw.vertexDeclaration = data->vertexFormat->GetVertexDeclaration(device, channelMask);
    // As many instance vectors as one instancing buffer holds.
    DrawPatchBatch(device, draw, GetInstancingCaps().maxBufferBytes / uint32_t(sizeof(Vector4f)));
}

// Drops the references only; the record's memory stays with the scratch pages. Clearing
// `rendererData` makes a repeated cleanup or a later draw of the node do nothing.
void ReleaseQuadTreeBatchNodeData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    BatchNodeData* data = static_cast<BatchNodeData*>(const_cast<void*>(node.rendererData));
    if (data != nullptr && data->instances != nullptr)
    {
        data->instances->Release();
        data->instances = nullptr;
        HoldPropertySheet(data->customProperties, nullptr);
    }
    node.rendererData = nullptr;
}
