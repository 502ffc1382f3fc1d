#pragma once
// Per-instance values of an instanced draw of render nodes: the device layer's chunk fill
// (InstanceBufferFill.h) with the values read from each instance's render node, its
// custom property sheet and the probe, occlusion and lightmap slots the batch carries.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"

class GpuPropertyValues;
class InstancingLayout;
struct RenderNodeQueue;

// The values of a batch of render nodes drawn with one mesh and material: slot 0 of each
// instance holds its render node index and sub-mesh index (two 32-bit words); the probe,
// occlusion and lightmap slots (four floats each) follow where the layout uses them.
struct RenderNodeInstanceSource
{
    uint32_t mergeSuppression = 0;
    const uint8_t* slots = nullptr;     // 16 bytes each
    uint32_t slotsPerInstance = 1;
    uint32_t probeSlot = 0;             // SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC from here
    uint32_t occlusionSlot = 0;
    uint32_t lightmapSlot = 0;          // LightmapST, then DynamicLightmapST
    const RenderNodeQueue* nodes = nullptr;
};

// `uploads` holds one pointer per layout buffer, at the memory of the chunk's first
// instance; `first` is that instance's index within the source.
void FillInstanceBufferFromRenderNodes(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const RenderNodeInstanceSource& source);

// Schedule a job that fills one chunk from a copy of `source`, reporting its fence. The
// layout, the slots and the nodes must stay alive until the chunk's submission has waited.
void ScheduleInstanceFillFromRenderNodes(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const RenderNodeInstanceSource& source);
