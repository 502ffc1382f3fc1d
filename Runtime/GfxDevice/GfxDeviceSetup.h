#pragma once
// Device creation, the threading mode and the process-wide device globals.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Concurrency/Thread.h"

class GfxDevice;

GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingModeFromOptions();
GfxThreadingMode AdjustThreadingModeForRenderer(GfxThreadingMode mode, int renderer);
// Maps the shell's rendering API (2, 3, 4) to a renderer id (8, 11, 16; else 4).
GfxDeviceRenderer RendererFromRenderingAPI(int api);

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer);
GfxDevice* CreateGfxDeviceForThreadingMode(GfxDeviceRenderer renderer, GfxThreadingMode mode);
// The main device, or null when none could be created.
GfxDevice* InitializeGfxDevice();
void DestroyGfxDevice();
void DestroyRealGfxDevice();

// The main device is read in place: every frame's callbacks ask for it many times.
namespace gfx_device_detail
{
inline constinit GfxDevice* s_MainDevice = nullptr;
}
inline GfxDevice& GetGfxDevice() { return *gfx_device_detail::s_MainDevice; }
inline GfxDevice* GetUncheckedGfxDevice() { return gfx_device_detail::s_MainDevice; }
inline bool HasGfxDevice() { return gfx_device_detail::s_MainDevice != nullptr; }
inline void SetGfxDevice(GfxDevice* device) { gfx_device_detail::s_MainDevice = device; }
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetGfxDeviceRenderThread(ThreadId thread);
bool IsRenderThread();

// Reads "gfx-jobs-sync" over the device's default sync point.
int ReadGraphicsJobsSyncPoint(const GfxDevice& device);
void EndGraphicsJobsAtSyncPoint(int point);
void FlushGraphicsJobs(GfxDevice& device);

// The geometry-job fence counter and end-of-jobs CPU fence (the geometry-job table).
uint32_t ExchangeGeometryJobFenceCount(uint32_t value);
uint32_t GetGeometryJobsEndFence();

// Clears every global of this unit (tests).
void ResetGfxDeviceGlobals();
