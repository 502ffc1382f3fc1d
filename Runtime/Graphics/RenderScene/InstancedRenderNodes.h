#pragma once
// Instanced drawing of a batch of render nodes the render loop found compatible: the
// instances are split into runs of one mesh and sub-mesh within chunks of the layout's
// maximum; each chunk's per-instance values are filled once, and every run of the chunk
// is drawn with its base instance within the chunk.

#include <cstdint>

class GfxDevice;
class InstancingLayout;
struct RenderNode;
struct RenderNodeSet;

struct InstancedNodeRun
{
    uint32_t first = 0;      // first instance of the run
    uint32_t count = 0;
    uint32_t base = 0;       // instance of the run within its chunk
    bool needsSetUp = true;  // a run that only continues a full chunk's mesh does not
};

// Prepares the draw of a run's mesh (its draw range and buffers) from its first node;
// false when the run, and the runs after it that need no set-up, cannot be drawn.
typedef bool (*InstancedNodeSetUp)(const RenderNode& node, uint32_t subMesh, void* userData);
// Issues the instanced draw of a run (base instance within the chunk, instance count).
typedef void (*InstancedNodeDraw)(const InstancedNodeRun& run, GfxDevice& device, void* userData);

// The runs of `instanceCount` instances whose slots start with (node index, sub-mesh).
void SplitInstancedNodeRuns(const RenderNodeSet& nodes, const uint8_t* slots, uint32_t slotsPerInstance, uint32_t instanceCount, uint32_t maxInstances,
    void (*emit)(const InstancedNodeRun& run, void* userData), void* userData);

void DrawRenderNodesInstanced(const InstancingLayout& layout, GfxDevice& device, RenderNodeSet& nodes, const uint8_t* slots, uint32_t slotCount,
    InstancedNodeSetUp setUp, InstancedNodeDraw draw, void* userData);
