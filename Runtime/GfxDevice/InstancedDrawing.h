#pragma once
// Instanced draws in chunks: each chunk carries at most the layout's maximum instances;
// its per-instance values are written into freshly allocated upload memory (by the fill
// callback, directly or through a job whose fence it reports), uploaded once the device
// has waited for that job, then drawn.

#include <cstddef>
#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"

class GfxDevice;
class InstancingLayout;

typedef void (*InstanceChunkFill)(uint32_t first, uint32_t count, JobFence& fence, void* const* uploads, const InstancingLayout& layout, void* userData);
typedef void (*InstanceChunkDraw)(uint32_t first, uint32_t count, GfxDevice& device, void* userData);

// Instances per chunk, per buffer upload sizes and the buffers' keys for one chunk of
// `count` instances. The draw count is the instance count, or for runtime-sized layouts
// on fixed-array-size devices the count rounded up to 32 (at most the maximum), and the
// keys then carry the buffer size the draws need (in 2048-byte steps, or exact).
struct InstancingChunkSizes
{
    uint32_t drawCount = 0;
    uint32_t bytesNeeded[255] = {};
    uint64_t keys[255] = {};
};
// False when the sizes do not fit (counts or strides beyond what a buffer can hold).
bool ComputeInstancingChunkSizes(const InstancingLayout& layout, uint32_t count, InstancingChunkSizes& sizes);

// Allocates one upload block per buffer of the layout into `uploads`; false (and nothing
// allocated) when the sizes do not fit.
bool PrepareInstancingBuffers(const InstancingLayout& layout, GfxDevice& device, void** uploads, InstancingChunkSizes& sizes, uint32_t count);

// The generic chunk loop: `total` instances, fill then upload then draw per chunk.
void DrawInstancedChunks(const InstancingLayout& layout, GfxDevice& device, uint32_t total, InstanceChunkFill fill, InstanceChunkDraw draw, void* userData);

class GpuPropertyValues;
struct InstanceSource;

// Schedule a job that fills one chunk (`count` instances from `first`) into `uploads`
// from a copy of `source`, reporting its fence. The layout and the values the source
// points to must stay alive until the chunk's SubmitConstantBufferData has waited for it.
void ScheduleInstanceFillFromSource(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count, const InstanceSource& source);

// The same for a source of another kind (the render scene's nodes): `fill` writes a chunk
// from the record, of which the job holds a byte copy (the record is trivially copyable).
typedef void (*InstanceRecordFill)(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count, const void* record);
void ScheduleInstanceFillFromRecord(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const void* record, size_t recordBytes, InstanceRecordFill fill);

// Draws one mesh as many times as `source.sheet` holds elements of its matrix array
// "nuvro_ObjectToWorldArray" (nothing without it): each chunk is filled from the source
// and drawn by `draw`. The caller has set the mesh's draw range up and applied the
// per-draw values; `draw` sets the chunk's instance count on its range.
void DrawMeshInstancedWithSheet(const InstancingLayout& layout, GfxDevice& device, const InstanceSource& source, InstanceChunkDraw draw, void* userData);

// Slots of 16 bytes per instance of a render-node batch: slot 0 holds the node and
// sub-mesh indices; probe, occlusion and lightmap slots follow when the layout uses them.
struct InstanceSlotLayout
{
    uint32_t slotsPerInstance = 1;
    uint32_t probeSlot = 0;
    uint32_t occlusionSlot = 0;
    uint32_t lightmapSlot = 0;
};
// Returns the instance count of `slotCount` slots.
uint32_t ComputeInstanceSlotLayout(const InstancingLayout& layout, uint32_t slotCount, InstanceSlotLayout& out);

// For the shader warm-up: uploads one default instance into buffers sized for the
// layout's maximum; false for layouts that are not runtime-sized.
bool PrimeInstancingBuffersForWarmup(const InstancingLayout& layout, GfxDevice& device);
