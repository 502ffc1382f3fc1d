#pragma once
// The batch builder the engine runs: a chain of worker jobs per canvas that collects one
// element per drawn sub-mesh (in parallel blocks), combines the blocks, gives the
// elements depths and sorts them, merges them into batches and draw items, and then, as
// a device geometry job, writes every vertex and 16-bit index of the canvas into the
// canvas's own vertex and index buffers. The main thread only schedules; it waits on the
// batch job fence before it reads the batches and on the geometry job fence before the
// buffers are drawn or reused, and on both before the entries or their meshes change. A
// canvas too small to split into several collection blocks is built on the scheduling
// thread at once, with no fences to wait on.

#include "Modules/UI/CanvasBatchJobs.h"

namespace UI
{
struct CanvasBatchData;

class CanvasJobBatchBuilder : public CanvasBatchBuilder
{
public:
    void ScheduleBatchJobs(Canvas& canvas, const CanvasRenderEntry* entries, const CanvasDrawRecord* records, uint32_t entryCount, uint32_t totalVertexCount,
                           uint32_t totalIndexCount, const CanvasBatchSettings& settings, float groupAlpha) override;
    bool HasPendingBatchJob(const Canvas& canvas) const override;
    void WaitForBatchJob(Canvas& canvas) override;
    void ReleaseBatchData(Canvas& canvas) override;
};

// The builder the UI module installs while its canvas class is initialised.
CanvasJobBatchBuilder& GetCanvasJobBatchBuilder();

// Waits for both job fences of the batch data: after this the batches may be read and
// the buffers drawn.
void WaitForCanvasBatchJobs(CanvasBatchData& data);

// The blocks the element collection is split into for this many entries.
int CanvasCollectBlockCount(uint32_t entryCount, uint32_t workerCount);
} // namespace UI
