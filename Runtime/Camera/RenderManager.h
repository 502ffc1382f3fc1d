#pragma once
// The registry of enabled cameras and the driver that renders them every frame.
// Cameras are kept by instance ID in two lists ordered by depth (equal depths in the
// order they were added): cameras that had a target texture when added render off
// screen, first; the others render once per display. While a list is walked, additions
// and removals wait in pending lists and apply when the walk ends, so camera callbacks
// may enable, disable or destroy cameras safely.

#include <cstdint>
#include <list>

class Camera;

class RenderManager
{
public:
    // Culls and renders one camera; filled by the render loop.
    using RenderCameraFunction = void (*)(Camera& camera, void* userData);

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void ApplyPendingCameraChanges();

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void RenderOffscreenCameras();
    // Only display 0 is the platform's active display: other displays draw nothing.
    void RenderCameras(int displayIndex);
    void SetRenderCameraFunction(RenderCameraFunction function, void* userData)
    {
        m_RenderCamera = function;
        m_RenderCameraUserData = userData;
    }
    bool IsRendering() const { return m_Rendering; }

    bool AnyCameraNeedsMotionVectors() const;
    void StorePreviousViewProjections();
    void ResetImplicitCameraAspects();

    int GetAllCamerasCount() const { return int(m_OnscreenCameras.size() + m_OffscreenCameras.size()); }
    // Resolved cameras, on-screen first, each list in order; out has room for
    // GetAllCamerasCount entries. Returns the number written.
    int GetAllCameras(Camera** out) const;

    const std::list<int32_t>& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const std::list<int32_t>& GetOffscreenCameras() const { return m_OffscreenCameras; }

private:
    void RenderList(const std::list<int32_t>& cameras, bool onscreen, int displayIndex);
    void RemoveEverywhere(int32_t id);

    int32_t m_CurrentCamera = 0;
    std::list<int32_t> m_OnscreenCameras;
    std::list<int32_t> m_OffscreenCameras;
    std::list<int32_t> m_PendingAdditions;
    std::list<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
    RenderCameraFunction m_RenderCamera = nullptr;
    void* m_RenderCameraUserData = nullptr;
};

// Creates the one render manager and stores it in the engine's slot
// (GetRenderManager); cleanup destroys it and clears the slot.
void InitializeRenderManager();
void CleanupRenderManager();
