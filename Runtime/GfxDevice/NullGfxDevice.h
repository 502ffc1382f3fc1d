#pragma once
// The device of the null renderer, for a player on a machine without a graphics driver:
// every operation keeps the state callers read back (viewport, targets, buffers in
// memory) and draws nothing.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"

class NullGfxDevice : public RecordingGfxDevice
{
public:
    NullGfxDevice();
};

// Lets InitializeGfxDevice create the null device when the selected rendering API is none.
void InstallNullGfxDevice();
