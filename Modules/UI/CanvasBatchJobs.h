#pragma once
// The seam between a canvas's update and the jobs that build its batches and geometry.
// A canvas whose content changed hands its render entries here; the canvas waits here
// before it touches its render list or batch data again. The jobs read the entries and
// their mesh data without references of their own, so the entries, the references they
// hold and so the mesh data stay as handed over until WaitForBatchJob (or
// ReleaseBatchData) has returned. Without an installed builder nothing is built and
// nothing needs waiting for.

#include <cstdint>

namespace UI
{
class Canvas;
struct CanvasRenderEntry;
struct CanvasDrawRecord;

struct CanvasBatchSettings
{
    bool screenSpace = false;           // the canvas's effective render mode is not world space
    float normalizedBucketSize = 0.1f;  // the root's bucket size, 0.1 for 0
    int32_t rectBucketSize = 120;
    int32_t channelFlags = 0;           // AdditionalCanvasShaderChannels
};

class CanvasBatchBuilder
{
public:
    virtual ~CanvasBatchBuilder() = default;
    // entryCount is 0 for a canvas whose group alpha is not above 0: it builds no batches.
    // records, where given, holds the entries' draw records as MakeCanvasDrawRecord makes
    // them; without them the builder makes its own.
    virtual void ScheduleBatchJobs(Canvas& canvas, const CanvasRenderEntry* entries, const CanvasDrawRecord* records, uint32_t entryCount,
                                   uint32_t totalVertexCount, uint32_t totalIndexCount, const CanvasBatchSettings& settings, float groupAlpha) = 0;
    // True while a job of the canvas's last schedule may still read what it was handed.
    virtual bool HasPendingBatchJob(const Canvas& canvas) const = 0;
    // Waits for every job of the canvas's last schedule, the geometry too.
    virtual void WaitForBatchJob(Canvas& canvas) = 0;
    // The batch data of the canvas is being released.
    virtual void ReleaseBatchData(Canvas& canvas) = 0;
};

// Null until a builder is installed.
CanvasBatchBuilder* GetCanvasBatchBuilder();
void SetCanvasBatchBuilder(CanvasBatchBuilder* builder);
} // namespace UI
