#pragma once
// Frame timings on Metal: three rotating entries of frame start, present and end times
// (ticks of 100 ns), the GPU time of the frame's command buffers (seconds, added from
// Metal's completion threads) and the per-frame data pointer the engine hands in. A
// capture copies the two previous entries, newest first, stopping at the first entry
// without per-frame data.

#include <cstdint>
#include <functional>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"

struct MetalFrameTiming
{
    uint64_t presentTime = 0;
    double cpuFrameTimeMs = 0.0;
    uint64_t frameEndTime = 0;
    double gpuFrameTimeMs = 0.0;
    // The per-frame data's second, first and third word.
    uint32_t frameData[3] = {};
};

class FrameTimingManagerMetal : public FrameTimingManager
{
public:
    // `now` gives ticks of 100 ns since 1970; `refreshRate` the main display's rate.
    FrameTimingManagerMetal(std::function<uint64_t()> now, std::function<float()> refreshRate);

    void CaptureFrameTimings() override;
    // Copies up to `count` captured records into `outTimings` (MetalFrameTiming each).
    uint32_t GetLatestTimings(uint32_t count, void* outTimings) override;
    float GetVSyncsPerSecond() override;

    void RecordFrameStart();
    // Ends the frame; a non-zero accumulated GPU time becomes the frame's GPU time.
    void RecordFrameEnd();
    // Moves to the next entry and stamps its present time.
    void RotateAtPresent();
    void SetFrameData(const void* data);
    // From any thread: adds a command buffer's GPU seconds to the current entry.
    void AddGpuTime(double seconds);

    uint32_t GetCapturedCount() const { return m_CapturedCount; }
    const MetalFrameTiming& GetCaptured(uint32_t index) const { return m_Captured[index]; }

private:
    struct Entry
    {
        uint64_t frameStart = 0, presentTime = 0, frameEnd = 0;
        double gpuTime = 0.0, gpuAccumulator = 0.0;
        const void* frameData = nullptr;
    };
    std::function<uint64_t()> m_Now;
    std::function<float()> m_RefreshRate;
    Entry m_Entries[3];
    int m_Index = 0;
    MetalFrameTiming m_Captured[2];
    uint32_t m_CapturedCount = 0;
    Mutex m_Mutex;
};
