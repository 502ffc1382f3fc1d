#pragma once
// The Metal backend's frame numbers: the frame counter, advanced once per frame, and the
// last frame the GPU is known to have completed, written by command-buffer completion
// handlers on Metal's threads. Resources stamped with frame F may be reused or freed once
// the last completed frame has passed F.

#include <atomic>
#include <cstdint>

struct MetalFrameCounters
{
    std::atomic<int32_t> frame{1};
    std::atomic<int32_t> lastCompleted{0};
};

MetalFrameCounters& GetMetalFrameCounters();
inline int32_t GetMetalCurrentFrame() { return GetMetalFrameCounters().frame.load(std::memory_order_relaxed); }
inline int32_t GetMetalLastCompletedFrame() { return GetMetalFrameCounters().lastCompleted.load(std::memory_order_acquire); }
// Back to frame 1 with nothing completed (device creation and tests).
void ResetMetalFrameCounters();
