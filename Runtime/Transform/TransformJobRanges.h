#pragma once
// Splitting lists of transform handles into job ranges so that no storage is shared
// between two jobs, and collecting the job fences of the storages a job depends on.

#include <cstdint>

#include "Runtime/Concurrency/JobSystem.h"

struct TransformHierarchy;

// Range fields: begin, count, number of ranges (JobRange's start, count, total).
typedef JobRange TransformAccessRange;

// `storages` has one entry per handle, equal storages adjacent and null entries first.
// Returns the number of ranges written to `ranges` (room for maxRanges).
uint32_t SplitTransformBatches(TransformHierarchy* const* storages, uint32_t count, uint32_t maxRanges, TransformAccessRange* ranges);

// Appends each storage's fence unless it is empty or equal to the one appended last,
// then clears every storage's fence. `fences` has room for `count`.
uint32_t CollectUniqueFences(TransformHierarchy* const* storages, uint32_t count, JobFence* fences);
