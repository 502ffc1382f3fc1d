#pragma once
// Test support: a batch builder that records what each canvas handed over and builds
// nothing, for tests of the canvas update around the batch jobs.

#include <cstdint>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchJobs.h"

namespace UI
{
class RecordingCanvasBatchBuilder : public CanvasBatchBuilder
{
public:
    struct Call
    {
        Canvas* canvas;
        uint32_t entryCount;
        uint32_t totalVertexCount;
        uint32_t totalIndexCount;
        CanvasBatchSettings settings;
        float groupAlpha;
        std::vector<CanvasRenderEntry> entries;
    };

    void ScheduleBatchJobs(Canvas& canvas, const CanvasRenderEntry* entries, const CanvasDrawRecord*, uint32_t entryCount, uint32_t totalVertexCount,
                           uint32_t totalIndexCount, const CanvasBatchSettings& settings, float groupAlpha) override
    {
        calls.push_back(Call{&canvas, entryCount, totalVertexCount, totalIndexCount, settings, groupAlpha,
                             std::vector<CanvasRenderEntry>(entries, entries + entryCount)});
    }
    bool HasPendingBatchJob(const Canvas&) const override { return false; }
    void WaitForBatchJob(Canvas&) override { ++waits; }
    void ReleaseBatchData(Canvas&) override { ++releases; }

    // The calls made for one canvas, in order.
    std::vector<const Call*> CallsFor(const Canvas* canvas) const
    {
        std::vector<const Call*> found;
        for (const Call& call : calls)
            if (call.canvas == canvas)
                found.push_back(&call);
        return found;
    }

    std::vector<Call> calls;
    int waits = 0;
    int releases = 0;
};
} // namespace UI
