#pragma once
// Drawing a run of mesh render nodes that share a material pass: instanced when the pass
// is set up for it, nodes of one static batch as one multi-range draw, small meshes
// combined into dynamically batched draws whose vertices geometry jobs transform into
// the device's shared dynamic chunks, and every other node on its own.
//
// The mesh code prepares a node's GPU buffers (it owns them); it installs that step, and
// the one that applies a node's custom properties, through SetMeshRenderNodeHooks.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4.h"

class GfxBuffer;
class GfxDevice;
class InstancingLayout;
struct RenderNode;
struct RenderNodeQueue;
struct RenderNodeSet;
struct SharedMeshSubMesh;

// A node's mesh buffers ready for a draw with a channel mask.
struct PreparedMeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams];
    int streamCount = 0;
    VertexDeclaration* declaration = nullptr;
    uint32_t channels = 0; // the channels of the mask the buffers hold
};

struct MeshRenderNodeHooks
{
    // False when the node's mesh cannot be drawn with the mask.
    bool (*prepareBuffers)(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& out) = nullptr;
    void (*applyCustomProperties)(const RenderNode& node, GfxDevice& device) = nullptr;
};
void SetMeshRenderNodeHooks(const MeshRenderNodeHooks& hooks);
const MeshRenderNodeHooks& GetMeshRenderNodeHooks();

// One entry of a run (16 bytes: the instance slot form of the instanced path).
struct RenderNodeRunEntry
{
    uint32_t node = 0;
    uint32_t subMesh = 0;
    uint32_t reserved[2] = {};
};
static_assert(sizeof(RenderNodeRunEntry) == 16, "run entries are instance slots");

struct MeshBatchSettings
{
    bool dynamicBatching = true;
    // With a layout the run is handed to the instanced path whole (laid out as its slots).
    const InstancingLayout* instancing = nullptr;
};

void DrawMeshRenderNodes(GfxDevice& device, RenderNodeSet& nodes, const RenderNodeRunEntry* run, uint32_t count, const MeshBatchSettings& settings, uint32_t channelMask);

// Draws the sub-meshes of one static batch with one multi-range draw on its buffers.
void DrawStaticBatchRanges(GfxDevice& device, const Matrix4x4f& localToWorld, const SharedMeshSubMesh* const* subMeshes, uint32_t count, const PreparedMeshBuffers& buffers);

// Transforms the nodes' meshes into the shared dynamic chunks by geometry jobs and draws
// them in slices of at most 88 nodes; `channelSet` is the channels the meshes hold within
// the widened batch mask. A slice the device has no dynamic room for is drawn node by node
// with the pass's `channelMask`.
void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* run, uint32_t count, uint32_t channelMask, uint32_t channelSet,
    int32_t topology);
