#pragma once
// The registry of enabled cameras and the driver that renders them every frame.
// Cameras are kept by instance ID in two lists ordered by depth (equal depths in the
// order they were added): cameras that had a target texture when added render off
// screen, first; the others render once per display. While a list is walked, additions
// and removals wait in pending lists and apply when the walk ends, so camera callbacks
// may enable, disable or destroy cameras safely.

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"

class Camera;
class CameraStackRenderingState;
class Projector;
class StereoRenderTargetState;

class RenderManager
{
public:
    // Culls and renders one camera; filled by the render loop.
    using RenderCameraFunction = void (*)(Camera& camera, void* userData);

    RenderManager() = default;
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void ApplyPendingCameraChanges();

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    // The rendering state of the camera stack rendering now (not owned), or null.
    CameraStackRenderingState* GetCurrentStackState() const { return m_CurrentStackState; }
    void SetCurrentStackState(CameraStackRenderingState* state) { m_CurrentStackState = state; }

    // With a scripted render pipeline active, the resolved off-screen cameras go to it in
    // one call (none: no call) and pending changes wait.
    void RenderOffscreenCameras();
    // Only display 0 is the platform's active display: other displays draw nothing.
    void RenderCameras(int displayIndex);
    // With a scripted render pipeline active: hands it the resolved on-screen cameras
    // (none for a display other than 0 or -1) and answers true; false otherwise.
    bool RenderCamerasWithScriptablePipeline(int displayIndex);
    void SetRenderCameraFunction(RenderCameraFunction function, void* userData)
    {
        m_RenderCamera = function;
        m_RenderCameraUserData = userData;
    }
    bool IsRendering() const { return m_Rendering; }

    // The stereo target the eyes render into now (not owned), or null: set and cleared by
    // whoever renders stereo into a texture of its own.
    StereoRenderTargetState* GetStereoRenderTargetState() const { return m_StereoRenderTarget; }
    void SetStereoRenderTargetState(StereoRenderTargetState* state) { m_StereoRenderTarget = state; }

    bool AnyCameraNeedsMotionVectors() const;
    void StorePreviousViewProjections();
    void ResetImplicitCameraAspects();

    int GetAllCamerasCount() const { return int(m_OnscreenCameras.size() + m_OffscreenCameras.size()); }
    // Resolved cameras, on-screen first, each list in order; out has room for
    // GetAllCamerasCount entries. Returns the number written.
    int GetAllCameras(Camera** out) const;

    // Projectors by render queue; equal keys keep their insertion order. The light set-up
    // walks them in ascending key order.
    void AddProjector(Projector* projector, int key) { m_Projectors.emplace(key, projector); }
    void RemoveProjector(Projector* projector);
    const std::multimap<int, Projector*>& GetProjectors() const { return m_Projectors; }

    // Behaviours whose script answers "OnRenderObject": the script host links their node
    // in, and a node unlinks itself when its behaviour goes.
    void AddOnRenderObject(ListNode<Behaviour>& node) { m_OnRenderObjectBehaviours.push_back(node); }
    // Calls the message on every listed behaviour in order. A behaviour removed during a
    // call is not called; one added during the walk waits for the next one.
    using OnRenderObjectFunction = void (*)(Behaviour& behaviour);
    void InvokeOnRenderObjectCallbacks(OnRenderObjectFunction call);

    const std::list<int32_t>& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const std::list<int32_t>& GetOffscreenCameras() const { return m_OffscreenCameras; }

private:
    void RenderList(const std::list<int32_t>& cameras, bool onscreen, int displayIndex);
    void CollectCameras(const std::list<int32_t>& ids, std::vector<Camera*>& cameras) const;
    void RemoveEverywhere(int32_t id);

    int32_t m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentStackState = nullptr;
    StereoRenderTargetState* m_StereoRenderTarget = nullptr;
    std::list<int32_t> m_OnscreenCameras;
    std::list<int32_t> m_OffscreenCameras;
    std::list<int32_t> m_PendingAdditions;
    std::list<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
    std::multimap<int, Projector*> m_Projectors;
    List<Behaviour> m_OnRenderObjectBehaviours;
    RenderCameraFunction m_RenderCamera = nullptr;
    void* m_RenderCameraUserData = nullptr;
};

// The per-camera step of the walk that the render loops install: culls the camera,
// updates its velocity and renders it with the default perform-render function.
void CullAndRenderCamera(Camera& camera, void* userData);

// Creates the one render manager and stores it in the engine's slot
// (GetRenderManager); cleanup destroys it and clears the slot.
void InitializeRenderManager();
void CleanupRenderManager();

// The time step's hook: in a frame where an enabled camera asks for motion vectors,
// every camera keeps its view-projection as the previous one and the renderers' update
// dispatch starts a new frame, so that renderers keep their previous world matrices.
void UpdateMotionVectorFrame();
