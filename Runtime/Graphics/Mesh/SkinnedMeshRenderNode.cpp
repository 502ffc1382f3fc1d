// The render node of a skinned mesh renderer: the mesh's references as a mesh renderer's
// node holds them, plus this frame's and the previous frame's skinned vertex buffers,
// which replace the mesh's skin stream (stream 0) when the node is drawn.

#include <algorithm>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Memory/PageAllocator.h"

namespace
{
// Lives in the scratch memory of the node preparation and is not deleted on its own. The mesh part
// holds references that must be released, while the two buffers are borrowed from the renderer and
// are not released with the node.
struct SkinnedMeshRenderingData
{
    MeshRenderingData mesh;
    GfxBuffer* skinned = nullptr;
    GfxBuffer* previous = nullptr;
};

// Drops the mesh references and clears the node's pointers. The cleared rendererData makes a
// second call on the same node return early.
void ReleaseSkinnedMeshRenderingData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    SkinnedMeshRenderingData* data = static_cast<SkinnedMeshRenderingData*>(const_cast<void*>(node.rendererData));
    if (data == nullptr)
        return;
    ReleaseMeshRenderingReferences(data->mesh);
    node.rendererData = nullptr;
    node.mesh = nullptr;
}

void DrawSkinnedMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    if (nodeIndex >= queue.nodes.size())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    const SkinnedMeshRenderingData* data = static_cast<const SkinnedMeshRenderingData*>(node.rendererData);
    PreparedMeshBuffers buffers;
    // The order of the tests matters: sharedData is checked before its sub-meshes are read, and
    // streamCount means something only after PrepareMeshRenderingBuffers has filled buffers.
    if (data == nullptr || data->skinned == nullptr || data->mesh.sharedData == nullptr || data->mesh.sharedData->subMeshes.empty() ||
        !PrepareMeshRenderingBuffers(data->mesh, channelMask, buffers) || buffers.streamCount == 0)
        return;
    // Must come after the preparation, which fills in the mesh's own stream 0 with the undeformed
    // vertices.
    buffers.streams[0].buffer = data->skinned;
    const std::vector<SharedMeshSubMesh>& subMeshes = data->mesh.sharedData->subMeshes;
    // Clamps the sub-mesh into range: with three sub-meshes, -1 draws 0 and 7 draws 2. An empty
    // list was turned away above, so size() - 1 cannot wrap around.
    const SharedMeshSubMesh& sub = subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)];
    const DrawBuffersRange range = GetSubMeshDrawRange(sub, false);
    if (range.indexCount == 0 || buffers.indexBuffer == nullptr)
        return;
    GetGfxDevice().DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
}

// Skinning on demand and mesh uploads happen on the main thread: the job step hands every
// node there.
void DeferSkinnedMeshNodes(RenderNodeJobContext& context)
{
    // The loop moves the context's own read position, so on return it stands at the end of the
    // run.
    const uint32_t end = GetRenderNodeRunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
        DeferRenderNodeToMainThread(context);
}
} // namespace

void InstallSkinnedMeshRenderNodes()
{
    RegisterRenderNodeCallbacks(kRendererSkinnedMesh, &RenderNodeDefaultMainThreadStep, &DeferSkinnedMeshNodes, nullptr, nullptr);
}

void UninstallSkinnedMeshRenderNodes()
{
    RegisterRenderNodeCallbacks(kRendererSkinnedMesh, nullptr, nullptr, nullptr, nullptr);
}

bool IsSkinnedMeshRenderNode(const RenderNode& node)
{
    // The draw function identifies the node kind. AddAsRenderNode sets it, so a node filled there
    // is recognised without looking at its data.
    return node.draw == &DrawSkinnedMeshNode;
}

// Adds the renderer as the node at context.nodeIndex and returns that index, or -1 when there is
// nothing to draw. It may upload the mesh and skin on the spot, hence the demand for the main
// thread.
int32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_CachedMesh == nullptr || context.scratch == nullptr || !context.mainThread)
        return -1;
    if (m_CachedMesh->HasFlag(Mesh::kVerticesDirty) || m_CachedMesh->HasFlag(Mesh::kIndicesDirty))
        m_CachedMesh->CreateMeshBuffers();
    // Skins only when the renderer has become visible since the last time or has no current
    // buffer. The second case also arises when the motion vector swap has moved an empty slot into
    // the current place.
    if (m_SkinNeeded != 0 || m_SkinnedVertexBuffer == nullptr)
    {
        m_SkinNeeded = 0;
        if (!SkinNow(*this))
            return -1;
    }
    // A geometry job may still be writing the vertices, whether SkinNow or an earlier manager
    // update started it.
    WaitForGeometryJob();
    SkinnedMeshRenderingData* data = static_cast<SkinnedMeshRenderingData*>(context.scratch->Reserve(sizeof(SkinnedMeshRenderingData)));
    if (data == nullptr)
        return -1;
    // The scratch memory is raw, so the members have to be constructed before anything is attached
    // to them.
    new (data) SkinnedMeshRenderingData();
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    AttachMeshToRenderNode(*m_CachedMesh, data->mesh, node);
    // Read only after SkinNow, which may have replaced the buffer.
    data->skinned = m_SkinnedVertexBuffer;
    data->previous = m_PreviousSkinnedVertexBuffer;
    node.rendererData = data;
    node.draw = &DrawSkinnedMeshNode;
    node.cleanupCallback = &ReleaseSkinnedMeshRenderingData;
    return static_cast<int32_t>(context.nodeIndex);
}
