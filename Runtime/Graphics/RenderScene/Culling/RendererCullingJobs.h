#pragma once
// The renderer culling of one camera as jobs. Each of the six renderer sources with nodes
// (static and dynamic part of the renderer scene, scene-wide and camera intermediate
// renderers, two terrain sources) is cut into blocks of at least 256 nodes; a job per
// block writes its survivors into its own slice of the source's visible list, and the
// source's combine job moves the slices together in block order. With occlusion culling
// the static source is one block whose list the occlusion query already filled.

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Concurrency/JobQueue.h"

class CullResults;

inline constexpr int kMinNodesPerRendererCullingBlock = 256;
// Below this many entries the dynamic source's non-occludees are set aside on the stack.
inline constexpr int kMaxStackCullingEntries = 500;

// How many of the six sources have nodes.
int32_t CountUsedCullingSources(const RendererCullList sources[kRendererListCount]);

// How many blocks a source of `nodes` nodes is cut into with `workers` job workers (one
// without workers, at most 16, each of at least 256 nodes).
int32_t GetRendererCullingBlockCount(int32_t nodes, int32_t workers);

// Schedules the culling of every source with nodes after dependsOn (the occlusion query)
// and combines their fences into cullingFence. The visible lists must be allocated to
// their sources' node counts (list 0 is the query's result while occlusion culling is
// on). Without a job system the work runs at once.
void ScheduleRendererCulling(JobFence& cullingFence, const JobFence& dependsOn, CullResults& results);
