#pragma once
// The per-camera culling driver of the lighting system, as the camera reaches it. After
// a camera has filled its culling parameters and visible-index lists, the driver
// schedules scene culling, light culling and the other per-camera jobs over the results
// and returns without waiting; later it fills the camera's render node queue from what
// the jobs found. The camera module installs a scene-only driver (renderers, no lights)
// until lighting installs its own.

class CullResults;
struct RenderNodeQueue;

class CameraCullingDriver
{
public:
    virtual ~CameraCullingDriver() = default;
    virtual void ScheduleCulling(CullResults& results) = 0;
    // Waits for the scene culling it needs and fills the queue with the visible
    // renderers' nodes.
    virtual void PrepareRenderNodeQueue(CullResults& results, RenderNodeQueue& queue) = 0;
};

inline CameraCullingDriver*& CameraCullingDriverSlot()
{
    static CameraCullingDriver* s_Driver = nullptr;
    return s_Driver;
}
// Null while no driver is installed.
inline CameraCullingDriver* GetCameraCullingDriver() { return CameraCullingDriverSlot(); }
inline void SetCameraCullingDriver(CameraCullingDriver* driver) { CameraCullingDriverSlot() = driver; }
