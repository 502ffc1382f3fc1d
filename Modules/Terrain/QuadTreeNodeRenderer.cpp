/*
 * Turns a terrain patch into a render node and draws that node later from data copied for it.
 * AddAsRenderNode has the terrain prepare the patch's buffers, copies what the draw needs into
 * per-frame scratch memory and hangs two callbacks on the node: DrawTerrainPatch, which reads that
 * copy, and a clean-up, which gives up the reference the copy holds on the property sheet. The
 * renderer objects themselves come from a shared pool that is created and destroyed separately
 * from them.
 */
#include "Modules/Terrain/Public/QuadTreeNodeRenderer.h"

#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
TerrainRendererPool s_NodeRendererPool;

// What a patch node's draw reads, from the queue's per-frame pages.
struct PatchDrawData
{
    MeshVertexFormat* vertexFormat;
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t vertexStride;
    uint32_t indexCount;
    ShaderPropertySheet* customProperties; // one reference, dropped by the node's clean-up
};

void ReleasePatchDrawData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    // The record is scratch memory and is not freed here; the sheet reference is the one thing it
    // owns.
    RenderNode& node = queue.nodes[nodeIndex];
    if (PatchDrawData* data = static_cast<PatchDrawData*>(const_cast<void*>(node.rendererData)))
        HoldPropertySheet(data->customProperties, nullptr);
    // With the pointer cleared, a second clean-up finds nothing to release and DrawTerrainPatch
    // returns early.
    node.rendererData = nullptr;
}
} // namespace

void CreateQuadTreeNodeRendererPool()
{
    s_NodeRendererPool.Create("QuadTreeNodeRenderer", uint32_t(sizeof(QuadTreeNodeRenderer)), kQuadTreeNodeRendererPageBytes);
}

void DestroyQuadTreeNodeRendererPool()
{
    s_NodeRendererPool.Destroy();
}

FixedSizePool* GetQuadTreeNodeRendererPool()
{
    return s_NodeRendererPool.Get();
}

void* QuadTreeNodeRenderer::operator new(size_t size) noexcept
{
    // As this operator is noexcept, a null result makes the new expression skip the constructor
    // and yield null, so whoever creates a renderer has to check for it.
    return s_NodeRendererPool.Allocate(size);
}

void QuadTreeNodeRenderer::operator delete(void* memory)
{
    s_NodeRendererPool.Free(memory);
}

QuadTreeNodeRenderer::QuadTreeNodeRenderer(TerrainRenderer* terrainRenderer, TerrainPatch* patch, uint32_t reflectionProbeUsage, int32_t anchorInstanceID)
    : m_TerrainRenderer(terrainRenderer), m_Patch(patch), m_ProbeAnchor(anchorInstanceID)
{
    // Clears the two-bit usage field before writing it, leaving the other flags alone. The mask
    // keeps a larger value from spilling into neighbouring bits: 5 is stored as 1.
    m_RendererData.flags = (m_RendererData.flags & ~(3u << kRendererReflectionProbeShift)) | ((reflectionProbeUsage & 3) << kRendererReflectionProbeShift);
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->AddRef(m_ProbeAnchor);
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer()
{
    // Balances the reference the constructor took on the same anchor ID.
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->RemoveRef(m_ProbeAnchor);
    HoldPropertySheet(m_CustomProperties, nullptr);
}

// Any value of which other than 0 selects the dynamic lightmap. The same value goes on to the
// tiling call, so index and scale/offset stay paired.
void QuadTreeNodeRenderer::SetLightmapData(int which, uint16_t index, const float scaleOffset[4])
{
    (which == 0 ? m_RendererData.lightmapIndex : m_RendererData.lightmapIndexDynamic) = index;
    SetLightmapTilingOffset(scaleOffset, which);
}

void QuadTreeNodeRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    HoldPropertySheet(m_CustomProperties, sheet);
}

int32_t QuadTreeNodeRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    // Preparation has to come first, because the patch's buffer pointers are read further down. A
    // result of -1 means no node was added.
    if (m_TerrainRenderer == nullptr || m_Patch == nullptr || !m_TerrainRenderer->PreparePatchBuffers(*m_Patch))
        return -1;
    // Reserved before the base class fills a node, so running out of scratch memory cannot leave a
    // node without draw data.
    PatchDrawData* data = static_cast<PatchDrawData*>(context.scratch->Reserve(sizeof(PatchDrawData)));
    if (data == nullptr)
        return -1;
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    RenderNode& node = nodes[index];
    const uint32_t usage = m_RendererData.GetReflectionProbeUsage();
    // With usage 0 the flags stay as the base class wrote them and no probes are looked up.
    if (usage != 0)
    {
        node.data.flags = (node.data.flags & ~(3u << kRendererReflectionProbeShift)) | (usage << kRendererReflectionProbeShift);
        FillRenderNodeProbes(m_ProbeAnchor, nullptr, -1, context.lightProbes, context.ExtrasScratch(), node);
    }
    data->vertexFormat = m_TerrainRenderer->GetVertexFormat();
    data->vertexBuffer = m_Patch->vertexBuffer;
    data->indexBuffer = m_Patch->indexBuffer;
    data->vertexStride = m_TerrainRenderer->GetVertexStride();
    // The count comes from the buffer's size, so the buffer must hold nothing but 16-bit indices:
    // 3072 bytes give 1536.
    data->indexCount = uint32_t(m_Patch->indexBuffer->GetBufferSize() / sizeof(uint16_t));
    // The slot must be null before HoldPropertySheet sees it, or leftover scratch bytes would be
    // taken for a sheet already held.
    data->customProperties = nullptr;
    HoldPropertySheet(data->customProperties, m_CustomProperties);
    node.rendererData = data;
    node.draw = &DrawTerrainPatch;
    node.cleanupCallback = &ReleasePatchDrawData;
    return index;
}

void DrawTerrainPatch(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int /*subMesh*/)
{
    const PatchDrawData* data = static_cast<const PatchDrawData*>(queue.nodes[nodeIndex].rendererData);
    if (data == nullptr || data->vertexFormat == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (data->customProperties != nullptr)
        device.SetShaderPropertiesShared(*data->customProperties);
    VertexStreamSource streams[2];
    streams[0] = VertexStreamSource{data->vertexBuffer, data->vertexStride};
    int streamCount = 1;
    // Channels the patch vertices lack are read from the device's default stream.
    if (NeedsDefaultStream(channelMask, data->vertexFormat->GetAvailableChannels()))
    {
        uint32_t stride = 0;
        // Braced initialisers are evaluated left to right, so the call has filled in stride by the
        // time it is copied into the second member.
        streams[streamCount++] = VertexStreamSource{device.GetScratchGfxBuffer(0, kPatchVertexCount, stride), stride};
    }
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = data->indexCount;
    range.vertexCount = kPatchVertexCount;
    device.DrawBuffers(data->indexBuffer, sizeof(uint16_t), streams, streamCount, &range, 1, data->vertexFormat->GetVertexDeclaration(device, channelMask));
}
