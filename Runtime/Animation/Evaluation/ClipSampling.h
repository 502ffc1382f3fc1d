#pragma once
// Sampling of a clip at a time into a flat float array, with a per-clip cache so
// that sampling forward only reads the streamed frames crossed since the last call.

#include <cstdint>

#include "Runtime/Animation/Evaluation/Clip.h"

namespace kolvex
{
struct StreamedCacheEntry
{
    float time;
    float coefficients[4]; // a, b, c, d
};

struct ClipMemory
{
    CountedArray<StreamedCacheEntry> m_Cache;
    float m_CachedTime;
    uint32_t m_NextFrameOffset; // in bytes
    uint32_t m_ConstantCount;
    // Frames read by the streamed cache since creation; the tests and benchmarks read it.
    uint32_t m_FramesRead;
};

struct ClipOutput
{
    CountedArray<float> m_Values;
};

Clip* CreateClip(memory::RuntimeBaseAllocator& allocator);
void DestroyClip(Clip* clip, memory::RuntimeBaseAllocator& allocator);
ClipMemory* CreateClipMemory(const Clip& clip, memory::RuntimeBaseAllocator& allocator);
// The constant count is the total minus the streamed and dense curves, never more
// than the clip holds.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::RuntimeBaseAllocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::RuntimeBaseAllocator& allocator);
ClipOutput* CreateClipOutput(const Clip& clip, memory::RuntimeBaseAllocator& allocator);
void ClearClipOutput(ClipOutput& output, uint32_t count);
void DestroyClipOutput(ClipOutput* output, memory::RuntimeBaseAllocator& allocator);

// Fills the output at the time. The clip must have passed ValidateClip.
void SampleClipCurves(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);
} // namespace kolvex
