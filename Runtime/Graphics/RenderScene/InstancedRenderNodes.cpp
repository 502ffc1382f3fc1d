/*
 * Turns a batch's packed slots into instanced draws. DrawRenderNodesInstanced takes the object
 * state from the first node, collects the runs from SplitInstancedNodeRuns, then walks them in
 * order. A run with base 0 opens a chunk, and the chunk's buffers are prepared, filled and
 * submitted before its runs are drawn. Whether the last set-up succeeded carries over to runs that
 * need none, so the runs must be handled in the order they were emitted.
 */
#include "Runtime/Graphics/RenderScene/InstancedRenderNodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodeInstanceFill.h"

namespace
{
// The first 8 bytes of an instance's first slot.
struct SlotHead
{
    uint32_t node;
    uint32_t subMesh;
};

SlotHead HeadOf(const uint8_t* slots, uint32_t slotsPerInstance, uint32_t instance)
{
    SlotHead head;
    // Slots are 16 bytes, so instance 3 with two slots each starts at byte 96. The copy needs no
    // alignment of the byte array, and size_t keeps the product from wrapping at 32 bits.
    std::memcpy(&head, slots + size_t(instance) * slotsPerInstance * 16, 8);
    return head;
}

// Nodes out of range share one key, so they can fall into one run; the draw checks the index again
// before using it.
uint32_t MeshKeyOf(const RenderNodeSet& nodes, uint32_t node)
{
    return nodes.queue != nullptr && node < nodes.queue->nodes.size() ? nodes.queue->nodes[node].meshKey : 0xFFFFFFFFu;
}
}

void SplitInstancedNodeRuns(const RenderNodeSet& nodes, const uint8_t* slots, uint32_t slotsPerInstance, uint32_t instanceCount, uint32_t maxInstances,
    void (*emit)(const InstancedNodeRun& run, void* userData), void* userData)
{
    if (instanceCount == 0 || maxInstances == 0)
        return;
    InstancedNodeRun run;
    run.count = 1;
    SlotHead runHead = HeadOf(slots, slotsPerInstance, 0);
    uint32_t chunkFilled = 1; // instances of the current chunk so far
    for (uint32_t i = 1; i < instanceCount; ++i)
    {
        const SlotHead head = HeadOf(slots, slotsPerInstance, i);
        const bool sameMesh = MeshKeyOf(nodes, head.node) == MeshKeyOf(nodes, runHead.node) && head.subMesh == runHead.subMesh;
        // Tested apart from the mesh, because a chunk may fill up exactly where the mesh changes;
        // that run then needs both a new base and a set-up.
        const bool chunkFull = chunkFilled >= maxInstances;
        if (sameMesh && !chunkFull)
        {
            ++run.count;
            ++chunkFilled;
            continue;
        }
        emit(run, userData);
        InstancedNodeRun next;
        next.first = i;
        next.count = 1;
        // Mesh keys 7 7 8 8 8 with at most 3 instances give the runs 0-1 at base 0, 2 at base 2,
        // and 3-4 at base 0. The last continues mesh 8 and needs no set-up.
        if (chunkFull)
        {
            next.base = 0;
            chunkFilled = 1;
            next.needsSetUp = !sameMesh;
        }
        else
        {
            next.base = run.base + run.count;
            ++chunkFilled;
        }
        run = next;
        runHead = head;
    }
    // The loop emits a run only when the next one starts, so the last is still open here.
    emit(run, userData);
}

void DrawRenderNodesInstanced(const InstancingLayout& layout, GfxDevice& device, RenderNodeSet& nodes, const uint8_t* slots, uint32_t slotCount,
    InstancedNodeSetUp setUp, InstancedNodeDraw draw, void* userData)
{
    if (!layout.IsUsable() || layout.maxInstances == 0 || nodes.queue == nullptr || slots == nullptr)
        return;
    InstanceSlotLayout slotLayout;
    const uint32_t total = ComputeInstanceSlotLayout(layout, slotCount, slotLayout);
    if (total == 0)
        return;
    const SlotHead firstHead = HeadOf(slots, slotLayout.slotsPerInstance, 0);
    if (firstHead.node >= nodes.queue->nodes.size())
        return;
    const RenderNode& firstNode = nodes.queue->nodes[firstHead.node];
    const uint32_t objectMatrices = (1u << kInstancedObjectToWorld) | (1u << kInstancedWorldToObject);
    // With neither matrix supplied per instance, the first node's matrix serves the whole batch.
    // Otherwise only the winding is taken from that node.
    if ((layout.builtinMask & objectMatrices) == 0)
        device.SetWorldMatrixAndType(firstNode.localToWorld, int(firstNode.transformFlags));
    else
        device.SetObjectFlipWinding((firstNode.transformFlags & kRenderNodeNegativeScale) != 0);

    std::vector<InstancedNodeRun> runs;
    SplitInstancedNodeRuns(nodes, slots, slotLayout.slotsPerInstance, total, layout.maxInstances,
        [](const InstancedNodeRun& run, void* list) { static_cast<std::vector<InstancedNodeRun>*>(list)->push_back(run); }, &runs);

    RenderNodeInstanceSource source;
    source.slots = slots;
    source.slotsPerInstance = slotLayout.slotsPerInstance;
    source.probeSlot = slotLayout.probeSlot;
    source.occlusionSlot = slotLayout.occlusionSlot;
    source.lightmapSlot = slotLayout.lightmapSlot;
    source.nodes = nodes.queue;
    void* uploads[255] = {};
    InstancingChunkSizes sizes;
    bool drawable = false;
    for (const InstancedNodeRun& run : runs)
    {
        // Later runs of a chunk have a base of at least 1, so 0 marks exactly the chunk's first
        // run.
        if (run.base == 0)
        {
            // Covers the whole chunk, not just this run: with 7 instances and a maximum of 3 the
            // chunks hold 3, 3 and 1.
            const uint32_t chunk = std::min(layout.maxInstances, total - run.first);
            // A failure ends the batch here; chunks already drawn stay drawn.
            if (!PrepareInstancingBuffers(layout, device, uploads, sizes, chunk))
                return;
            JobFence fence;
            ScheduleInstanceFillFromRenderNodes(fence, layout, uploads, run.first, chunk, source);
            // The render loop keeps the nodes until the jobs that read them are done.
            if (!fence.IsEmpty())
                nodes.pendingFences.push_back(fence);
            // The fill may still be running, so the device gets its fence along with the buffers.
            device.SubmitConstantBufferData(fence, uploads, sizes.keys, sizes.bytesNeeded, int(layout.bufferKeys.size()));
        }
        if (run.needsSetUp)
        {
            const SlotHead head = HeadOf(slots, slotLayout.slotsPerInstance, run.first);
            // An index out of range makes the run undrawable without calling setUp, and so do the
            // following runs that need no set-up.
            drawable = head.node < nodes.queue->nodes.size() && setUp(nodes.queue->nodes[head.node], head.subMesh, userData);
        }
        if (drawable)
            draw(run, device, userData);
    }
}
