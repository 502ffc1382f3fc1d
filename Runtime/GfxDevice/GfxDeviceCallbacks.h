#pragma once
// Callback lists renderer classes join to keep device objects (stencil states, GPU
// buffers) in step with the device: the start-up list runs once a device has been
// created, the clean-up list just before it goes, while it can still release things.

#include "Runtime/Misc/CallbackList.h"

CallbackList<>& GfxDeviceStartupCallbacks();
CallbackList<>& GfxDeviceCleanupCallbacks();
