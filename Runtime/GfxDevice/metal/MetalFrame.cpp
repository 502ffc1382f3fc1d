/*
 * Holds one process-wide set of frame counters and resets it to its starting values.
 */
#include "Runtime/GfxDevice/metal/MetalFrame.h"

MetalFrameCounters& GetMetalFrameCounters()
{
    // Constructed on the first call, which C++ makes thread-safe, and shared by every caller
    // afterwards.
    static MetalFrameCounters counters;
    return counters;
}

void ResetMetalFrameCounters()
{
    MetalFrameCounters& counters = GetMetalFrameCounters();
    counters.frame.store(1);
    counters.lastCompleted.store(0);
}
