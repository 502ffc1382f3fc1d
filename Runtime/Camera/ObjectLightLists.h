#pragma once
// The lights that touch each visible renderer of a camera, most important first: one
// array of (light index, importance) entries for the whole camera and one offset per
// renderer plus an end value. Built by jobs after light culling: the light-renderer pairs
// ask for a job per 500 of them, up to 16, and the job system runs at most 2 x workers + 2;
// the jobs take the renderers in chunks until none is left, and without a job system (or
// on one processor) the calling thread builds them all. Readers sync the fence first.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ActiveLight;
struct ActiveLights;
struct AABB;
struct RenderNode;
struct RenderNodeQueue;

struct LightEntry
{
    int32_t lightIndex;
    float importance;
};

inline constexpr uint32_t kObjectLightListsOffScreenBit = 0x80000000u;
inline constexpr int kLightPairsPerJob = 500;

struct ObjectLightLists
{
    JobFence fence;
    dynamic_array<LightEntry> entries{kMemTempJobAlloc};
    // Renderer r's entries run from offsets[r] to offsets[r + 1] (bit 31 masked off); bit
    // 31 of offsets[r] tells that they include an off-screen light.
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc};

    void Sync();
    uint32_t GetRendererCount() const { return offsets.empty() ? 0 : uint32_t(offsets.size() - 1); }
    // The range of renderer r; empty for one out of range.
    void GetRange(uint32_t renderer, uint32_t& begin, uint32_t& end, bool& offScreen) const;
};

// (lights x renderers + 499) / 500, at least 1, at most 16.
int CalculateObjectLightJobCount(size_t lightCount, size_t rendererCount);
// Appends (index, importance) of the light for a renderer centred at `center`.
void CalculateObjectLightImportance(const ActiveLights& lights, const Vector3f& center, int32_t lightIndex, dynamic_array<LightEntry>& entries);
bool IsSpotLightCulledForObject(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const AABB& worldBounds, const AABB& localBounds,
                                const RenderNode& node);
// Schedules the build (inline without a job system); nothing for no renderers or lights.
void ScheduleObjectLightLists(int renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights, ObjectLightLists& out);
