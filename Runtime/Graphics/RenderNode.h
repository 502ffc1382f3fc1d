#pragma once
// What the render loop hands the graphics device for each object it draws: one render
// node per renderer, queued per frame. The device's batching reads the fields below; the
// render loop owns the queue and the nodes.

#include <cstdint>
#include <vector>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

struct SharedMeshData;
class GpuPropertyValues;

enum RenderNodeTransformFlags : uint32_t
{
    kRenderNodeNegativeScale = 1u << 1, // flips the winding
    kRenderNodeNoBatching = 1u << 2,    // never dynamically batched
};

struct RenderNodeCustomProperties
{
    const GpuPropertyValues* sheet = nullptr;
    uint32_t layoutHash = 0; // of the sheet's names and layout only, not its values; 0 for none
};

struct RenderNodeQueue;
typedef void (*RenderNodeDraw)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);

struct RenderNode
{
    Matrix4x4f localToWorld;
    uint32_t transformFlags = 0;
    bool staticBatched = false;
    uint32_t staticBatchId = 0;
    int32_t rendererType = 1;                    // 1 mesh renderer; 12 and above other mesh-based types
    SharedMeshData* mesh = nullptr;
    SharedMeshData* additionalStreams = nullptr; // mesh renderers only
    RenderNodeDraw draw = nullptr;
    uint32_t renderingLayerMask = 0;
    float lodFade = 0.0f;
    uint32_t meshKey = 0;                        // equal for nodes drawing the same mesh
    // The per-renderer properties, or with per-material entries one per sub-mesh from
    // firstSubMesh on.
    RenderNodeCustomProperties customProperties;
    const RenderNodeCustomProperties* perMaterial = nullptr;
    uint32_t perMaterialCount = 0;
    uint32_t firstSubMesh = 0;
    const void* rendererData = nullptr;          // the renderer's own (sprites: SpriteRendererNodeData)
    int32_t instanceID = 0;
};

struct RenderNodeQueue
{
    std::vector<RenderNode> nodes;
};

// The render loop's set of nodes being drawn, with the fences of jobs that read them.
struct RenderNodeSet
{
    const RenderNodeQueue* queue = nullptr;
    std::vector<JobFence> pendingFences;
};
