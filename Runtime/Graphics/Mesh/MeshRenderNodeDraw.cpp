/*
 * Connects meshes to render nodes and draws them. AttachMeshToRenderNode takes references on the
 * mesh's shared data and buffers and sets the node's draw and cleanup callbacks. The draw callback
 * turns the buffers into vertex streams and a declaration for the requested channels, then issues
 * one sub-mesh; the cleanup callback gives the references back. The address of the draw function
 * doubles as the mark that a node's rendererData is a MeshRenderingData. Buffer preparation is
 * also installed as a hook, so it can be reached without drawing.
 */
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
// Drops the references but does not free the record, which the node merely points to. Clearing
// rendererData makes a second call return early.
void ReleaseMeshRenderingData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    MeshRenderingData* data = static_cast<MeshRenderingData*>(const_cast<void*>(node.rendererData));
    if (data == nullptr)
        return;
    ReleaseMeshRenderingReferences(*data);
    node.rendererData = nullptr;
    node.mesh = nullptr;
}

// rendererData is untyped, so the cast is made only when the draw callback is the one
// AttachMeshToRenderNode sets; other nodes give null.
const MeshRenderingData* MeshDataOf(const RenderNode& node)
{
    return node.draw == &DrawMeshRenderNode ? static_cast<const MeshRenderingData*>(node.rendererData) : nullptr;
}

} // namespace

// Accepts a half-filled record, and nulling both pointers keeps a repeated call from releasing
// twice.
void ReleaseMeshRenderingReferences(MeshRenderingData& data)
{
    if (data.sharedData != nullptr)
        Mesh::ReleaseSharedMeshData(data.sharedData);
    if (data.buffers != nullptr)
        data.buffers->Release();
    data.sharedData = nullptr;
    data.buffers = nullptr;
}

DrawBuffersRange GetSubMeshDrawRange(const SharedMeshSubMesh& subMesh, bool tessellationActive)
{
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType(subMesh.topology);
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    // Without tessellation, quads are replaced by their triangle list and strips go unchanged;
    // with it, strips are replaced and quads stay quads. Base vertex and vertex range are kept,
    // since just the index range moves.
    const int converted = tessellationActive ? kMeshTopologyTriangleStrip : kMeshTopologyQuads;
    if (subMesh.topology == converted)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.triangleFirstByte;
        range.indexCount = subMesh.triangleIndexCount;
    }
    return range;
}

// The node stores the address of data, so data must outlive the node's use of it. It must also
// arrive without references, because its pointers are overwritten, not released.
void AttachMeshToRenderNode(Mesh& mesh, MeshRenderingData& data, RenderNode& node)
{
    data.sharedData = mesh.AcquireSharedMeshData();
    data.buffers = mesh.AcquireMeshBuffers();
    node.rendererData = &data;
    node.mesh = data.sharedData;
    node.meshKey = mesh.GetMeshID();
    node.draw = &DrawMeshRenderNode;
    node.cleanupCallback = &ReleaseMeshRenderingData;
}

bool PrepareMeshRenderNodeBuffers(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& out)
{
    const MeshRenderingData* data = MeshDataOf(node);
    return data != nullptr && PrepareMeshRenderingBuffers(*data, channelMask, out);
}

bool PrepareMeshRenderingBuffers(const MeshRenderingData& rendering, uint32_t channelMask, PreparedMeshBuffers& out, const MeshBuffers* additional)
{
    const MeshRenderingData* data = &rendering;
    // out is not written when this returns false.
    if (data->buffers == nullptr || data->buffers->m_VertexFormat == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    MeshVertexFormat& format = *const_cast<MeshVertexFormat*>(data->buffers->m_VertexFormat);
    const MeshVertexFormat* second = additional != nullptr ? additional->m_VertexFormat : nullptr;
    out.indexBuffer = data->buffers->m_IndexBuffer;
    uint32_t available = format.GetAvailableChannels();
    if (second == nullptr)
    {
        out.streamCount = std::min(format.GetStreamCount(), int(kMaxVertexStreams));
        for (int s = 0; s < out.streamCount; ++s)
            out.streams[s] = VertexStreamSource{data->buffers->m_Streams[s].buffer, data->buffers->m_Streams[s].stride};
    }
    else
    {
        // The declaration places the second layout's streams right after the ones of the
        // mesh that the channels use; channels pushed past the last stream are left out.
        const int first = std::min(CountStreamsForMask(format, channelMask), int(kMaxVertexStreams));
        // If the channels use two of the mesh's streams, those fill slots 0 and 1, and the second
        // layout's stream 0 goes to slot 2.
        out.streamCount = first;
        for (int s = 0; s < first; ++s)
            out.streams[s] = VertexStreamSource{data->buffers->m_Streams[s].buffer, data->buffers->m_Streams[s].stride};
        for (int s = 0; s < second->GetStreamCount() && out.streamCount < int(kMaxVertexStreams); ++s)
            out.streams[out.streamCount++] = VertexStreamSource{additional->m_Streams[s].buffer, additional->m_Streams[s].stride};
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& entry = second->GetChannels().channels[c];
            // Same slot arithmetic as the copy above: with first at 2, a channel in stream 1
            // belongs to slot 3 and counts as available if that slot exists.
            if (entry.IsValid() && entry.stream + first < int(kMaxVertexStreams))
                available |= 1u << c;
        }
    }
    // Position and normal requested from a mesh with position and UV leave position here. The
    // declaration still gets the full request.
    out.channels = available & channelMask;
    out.declaration = format.GetVertexDeclaration(device, channelMask, second);
    // Channels the mesh lacks are read from the device's one-element default stream.
    if (NeedsDefaultStream(channelMask, available) && out.streamCount < int(kMaxVertexStreams))
    {
        uint32_t stride = 0;
        const uint32_t vertices = data->sharedData != nullptr ? data->sharedData->vertexCount : 0;
        GfxBuffer* defaults = device.GetScratchGfxBuffer(0, vertices, stride);
        out.streams[out.streamCount++] = VertexStreamSource{defaults, stride};
    }
    return true;
}

void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    if (nodeIndex >= queue.nodes.size())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    const MeshRenderingData* data = MeshDataOf(node);
    PreparedMeshBuffers buffers;
    // The check for an empty list must precede the clamp below, where size() - 1 would wrap
    // around.
    if (data == nullptr || data->sharedData == nullptr || data->sharedData->subMeshes.empty() || !PrepareMeshRenderNodeBuffers(node, channelMask, buffers))
        return;
    const std::vector<SharedMeshSubMesh>& subMeshes = data->sharedData->subMeshes;
    // With three sub-meshes, -1 draws the first and 7 the last.
    const SharedMeshSubMesh& sub = subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)];
    // The device binds no hull or domain programs: quads go as their triangle list.
    const DrawBuffersRange range = GetSubMeshDrawRange(sub, false);
    if (range.indexCount == 0 || buffers.indexBuffer == nullptr)
        return;
    GetGfxDevice().DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
}

void InstallMeshRenderNodeDrawing()
{
    // Starts from the current hooks, so that setting one leaves the others as they were.
    MeshRenderNodeHooks hooks = GetMeshRenderNodeHooks();
    hooks.prepareBuffers = &PrepareMeshRenderNodeBuffers;
    SetMeshRenderNodeHooks(hooks);
}
