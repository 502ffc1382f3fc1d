/*
 * Builds render nodes that apply up to two property sheets and then draw one sub-mesh. A caller
 * first reserves the node's data from the prepare context's scratch, then attaches the mesh and
 * sheets, which also stores the draw and clean-up callbacks in the node. Both callbacks take a
 * queue and a node index and reach the data through the node's rendererData. The data must
 * therefore outlive the node's last draw, and the clean-up gives back what the attach took.
 */
#include "Modules/Terrain/TerrainMeshNodes.h"

#include <algorithm>
#include <vector>

#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
void ReleaseSheetMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    // The node keeps its data as a const pointer, but releasing changes it, hence the cast. Null
    // means nothing is held, so cleaning the same node twice releases once.
    if (SheetMeshNodeData* data = static_cast<SheetMeshNodeData*>(const_cast<void*>(node.rendererData)))
    {
        ReleaseMeshRenderingReferences(data->mesh);
        HoldPropertySheet(data->properties, nullptr);
        HoldPropertySheet(data->nodeProperties, nullptr);
    }
    node.rendererData = nullptr;
}

void DrawSheetMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    if (nodeIndex >= queue.nodes.size())
        return;
    const SheetMeshNodeData* data = static_cast<const SheetMeshNodeData*>(queue.nodes[nodeIndex].rendererData);
    if (data == nullptr || data->mesh.sharedData == nullptr || data->mesh.sharedData->subMeshes.empty())
        return;
    PreparedMeshBuffers buffers;
    if (!PrepareMeshRenderingBuffers(data->mesh, channelMask, buffers))
        return;
    const std::vector<SharedMeshSubMesh>& subMeshes = data->mesh.sharedData->subMeshes;
    // With 3 sub-meshes, -1 picks 0 and 7 picks 2. The empty check above keeps size() - 1 from
    // wrapping around.
    const DrawBuffersRange range = GetSubMeshDrawRange(subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)], false);
    if (range.indexCount == 0 || buffers.indexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (data->nodeProperties != nullptr)
        device.SetShaderPropertiesShared(*data->nodeProperties);
    if (data->properties != nullptr)
        device.SetShaderPropertiesShared(*data->properties);
    device.DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
}
} // namespace

SheetMeshNodeData* ReserveSheetMeshNode(const RenderNodePrepareContext& context)
{
    return static_cast<SheetMeshNodeData*>(context.scratch->Reserve(sizeof(SheetMeshNodeData)));
}

void AttachSheetMeshNode(RenderNode& node, SheetMeshNodeData& data, Mesh& mesh, ShaderPropertySheet* properties, ShaderPropertySheet* nodeProperties)
{
    // The reserved bytes were never constructed, and HoldPropertySheet lets go of whatever the
    // field held before, so both pointers must be null before the first hold.
    data.mesh = MeshRenderingData();
    data.properties = nullptr;
    data.nodeProperties = nullptr;
    AttachMeshToRenderNode(mesh, data.mesh, node);
    HoldPropertySheet(data.properties, properties);
    HoldPropertySheet(data.nodeProperties, nodeProperties);
    node.rendererData = &data;
    node.draw = &DrawSheetMeshNode;
    node.cleanupCallback = &ReleaseSheetMeshNode;
    // The sheets are applied by the node's own draw: merged into a batch, dynamic or
    // instanced, it would draw without them.
    node.transformFlags |= kRenderNodeNoBatching;
}
