/*
 * Keeps the cameras as instance ids in an on-screen and an off-screen list and draws them through
 * the scripted pipeline's hook or, when none is active, stack by stack through the m_RenderCamera
 * callback. Ids are resolved again where a camera is needed, so a destroyed camera shows up as
 * null rather than as a dangling pointer. While RenderList runs, m_Rendering makes additions and
 * removals wait in pending lists, which are applied once the flag is cleared. The same manager
 * holds the projectors and the render-object behaviours, and steps the cameras' previous
 * view-projections for motion vectors.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// Null for id 0, for an id that no longer names an object and for an object that is not a Camera,
// so callers must test the result.
Camera* Resolve(int32_t id)
{
    return id != 0 ? dynamic_cast<Camera*>(Object::IDToPointer(id)) : nullptr;
}

// Hands the cameras to the scripted pipeline, the renderer scene brought up to date
// before and its pending changes applied after.
void RenderWithCustomPipeline(const std::vector<Camera*>& cameras)
{
    EngineRendererScene* scene = FindEngineRendererScene();
    if (scene != nullptr)
        scene->PrepareForCulling();
    GetCameraRenderHooks().renderWithCustomRenderPipeline(cameras.data(), int(cameras.size()), nullptr, nullptr);
    if (scene != nullptr)
        scene->ApplyPendingChanges();
}

bool IsActiveAndEnabled(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    return camera.GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
}

// Clears queued requests as well as list entries, so adding a camera again cannot leave it listed
// twice. m_CurrentCamera is left alone: a current camera that is re-added stays current.
void RenderManager::RemoveEverywhere(int32_t id)
{
    m_PendingAdditions.remove(id);
    m_PendingRemovals.remove(id);
    m_OnscreenCameras.remove(id);
    m_OffscreenCameras.remove(id);
}

void RenderManager::AddCamera(Camera* camera)
{
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    // The latest request wins: an addition cancels a queued removal here, and RemoveCamera cancels
    // a queued addition. The camera may still be listed meanwhile; the replayed call takes it out
    // and inserts it afresh.
    if (m_Rendering)
    {
        m_PendingRemovals.remove(id);
        m_PendingAdditions.push_back(id);
        return;
    }
    RemoveEverywhere(id);
    if (camera == nullptr)
        return;
    // Target texture and depth are read at this moment, so the position reflects their values when
    // the camera was added.
    std::list<int32_t>& cameras = camera->GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    const float depth = camera->GetDepth();
    for (auto it = cameras.begin(); it != cameras.end(); ++it)
    {
        Camera* other = Resolve(*it);
        // Inserting before the first strictly deeper camera keeps ascending depth, with equal
        // depths in order of addition: a new depth 1 among 0, 1, 2 lands after the existing 1. Ids
        // that do not resolve are stepped over.
        if (other != nullptr && other->GetDepth() > depth)
        {
            cameras.insert(it, id);
            return;
        }
    }
    cameras.push_back(id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    m_PendingAdditions.remove(id);
    m_PendingRemovals.remove(id);
    if (m_Rendering)
    {
        m_PendingRemovals.push_back(id);
        return;
    }
    m_OnscreenCameras.remove(id);
    m_OffscreenCameras.remove(id);
    // The current camera must not name a removed one, so it falls back to the front of the
    // on-screen list, or to 0 when that list is empty.
    if (id == m_CurrentCamera)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
}

// Must run with m_Rendering false, otherwise the calls below would queue their requests again.
// Removals go before additions.
void RenderManager::ApplyPendingCameraChanges()
{
    std::list<int32_t> removals;
    // Swapped into a local list because RemoveCamera erases ids from m_PendingRemovals, which
    // would invalidate a walk over the member itself. The additions are swapped for the same
    // reason.
    removals.swap(m_PendingRemovals);
    for (int32_t id : removals)
    {
        // A camera destroyed meanwhile no longer resolves but still leaves the lists.
        m_OnscreenCameras.remove(id);
        m_OffscreenCameras.remove(id);
        if (Camera* camera = Resolve(id))
            RemoveCamera(camera);
        else if (id == m_CurrentCamera)
            m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
    }
    std::list<int32_t> additions;
    additions.swap(m_PendingAdditions);
    for (int32_t id : additions)
    {
        if (Camera* camera = Resolve(id))
            AddCamera(camera);
    }
}

Camera* RenderManager::GetCurrentCamera() const { return Resolve(m_CurrentCamera); }

void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }

void RenderManager::RenderList(const std::list<int32_t>& cameras, bool onscreen, int displayIndex)
{
    // Scene loads of this frame marked the static occlusion part for rebuilding: one
    // rebuild serves them all, before any camera culls.
    if (!m_Rendering)
        if (EngineRendererScene* scene = FindEngineRendererScene())
            scene->PrepareForCulling();
    // From here on, camera changes made by callbacks are queued, so both camera lists stay as they
    // are until the end of this function.
    m_Rendering = true;
    // The cameras render stack by stack: each stack's state is current while its cameras
    // render and hands its targets back when they are done.
    std::vector<int32_t> enabled;
    for (int32_t id : cameras)
    {
        Camera* camera = Resolve(id);
        // On-screen cameras are skipped for any display but 0; off-screen ones ignore the display
        // index.
        if (camera != nullptr && IsActiveAndEnabled(*camera) && !(onscreen && displayIndex != 0))
            enabled.push_back(id);
    }
    std::vector<CameraStack> stacks;
    BuildCameraStacks(enabled, stacks);
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        CameraStackRenderingState state;
        state.InitForStack(stacks[s], s == 0);
        CameraStackRenderingState* previous = m_CurrentStackState;
        // Points at a local of this loop pass, so the previous pointer has to be put back before
        // the state goes out of scope.
        m_CurrentStackState = &state;
        for (int32_t id : stacks[s].cameras)
        {
            // An earlier camera's callbacks may have disabled or destroyed this one.
            Camera* camera = Resolve(id);
            if (camera == nullptr || !IsActiveAndEnabled(*camera))
                continue;
            m_CurrentCamera = id;
            state.SetCurrentCamera(camera);
            if (m_RenderCamera != nullptr)
                m_RenderCamera(*camera, m_RenderCameraUserData);
        }
        state.FinishStereoStack();
        state.ReleaseStackTargets();
        m_CurrentStackState = previous;
    }
    // The reflection probes due this frame refresh after the off-screen cameras, before
    // any on-screen camera reads them.
    if (!onscreen)
        TickScriptReflectionSystem();
    // Cleared before the queued changes are applied, so that they edit the lists directly.
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

// Keeps list order and drops ids that do not resolve. Unlike RenderList, it does not test whether
// a camera is enabled or active.
void RenderManager::CollectCameras(const std::list<int32_t>& ids, std::vector<Camera*>& cameras) const
{
    for (int32_t id : ids)
        if (Camera* camera = Resolve(id))
            cameras.push_back(camera);
}

void RenderManager::RenderOffscreenCameras()
{
    if (IsCustomRenderPipelineActive())
    {
        std::vector<Camera*> cameras;
        CollectCameras(m_OffscreenCameras, cameras);
        // Here the reflection probes tick before the cameras, and also when there are none to
        // draw.
        TickScriptReflectionSystem();
        if (!cameras.empty())
            RenderWithCustomPipeline(cameras);
        return;
    }
    RenderList(m_OffscreenCameras, false, 0);
}

bool RenderManager::RenderCamerasWithScriptablePipeline(int displayIndex)
{
    if (!IsCustomRenderPipelineActive())
        return false;
    // Only display 0 is the platform's active display; -1 stands for it too.
    std::vector<Camera*> cameras;
    if (displayIndex == 0 || displayIndex == -1)
        CollectCameras(m_OnscreenCameras, cameras);
    // Called even with no cameras, as for display 1, and true is still returned, so RenderCameras
    // does not fall back to the built-in path.
    RenderWithCustomPipeline(cameras);
    return true;
}

void RenderManager::RenderCameras(int displayIndex)
{
    if (RenderCamerasWithScriptablePipeline(displayIndex))
        return;
    RenderList(m_OnscreenCameras, true, displayIndex);
}

bool RenderManager::AnyCameraNeedsMotionVectors() const
{
    for (const std::list<int32_t>* cameras : {&m_OnscreenCameras, &m_OffscreenCameras})
    {
        for (int32_t id : *cameras)
        {
            Camera* camera = Resolve(id);
            if (camera != nullptr && camera->GetEnabled() && (camera->GetDepthTextureMode() & kDepthTextureMotionVectors))
                return true;
        }
    }
    return false;
}

void RenderManager::StorePreviousViewProjections()
{
    for (const std::list<int32_t>* cameras : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *cameras)
            if (Camera* camera = Resolve(id))
                camera->UpdatePreviousViewProjection();
}

void RenderManager::ResetImplicitCameraAspects()
{
    for (int32_t id : m_OnscreenCameras)
    {
        Camera* camera = Resolve(id);
        if (camera != nullptr && camera->GetImplicitAspect())
            camera->ResetAspect();
    }
}

// The caller provides room for the ids of both lists; the returned count can be smaller, since
// unresolved ids are skipped.
int RenderManager::GetAllCameras(Camera** out) const
{
    int count = 0;
    for (const std::list<int32_t>* cameras : {&m_OnscreenCameras, &m_OffscreenCameras})
        for (int32_t id : *cameras)
            if (Camera* camera = Resolve(id))
                out[count++] = camera;
    return count;
}

void RenderManager::RemoveProjector(Projector* projector)
{
    // Drops every entry holding this projector, whatever its key; erase returns the next valid
    // iterator.
    for (auto it = m_Projectors.begin(); it != m_Projectors.end();)
        it = it->second == projector ? m_Projectors.erase(it) : std::next(it);
}

void RenderManager::InvokeOnRenderObjectCallbacks(OnRenderObjectFunction call)
{
    if (m_OnRenderObjectBehaviours.empty())
        return;
    // Each node moves back before its call, so a behaviour removed meanwhile simply
    // unlinks and one added meanwhile lands behind the walk.
    List<Behaviour> pending;
    // Leaves the member list empty while it is refilled. With A and B listed and A's call adding
    // C, the list ends as A, C, B, and C is first called on the next invocation.
    pending.append(m_OnRenderObjectBehaviours);
    while (ListNode<Behaviour>* node = pending.first())
    {
        m_OnRenderObjectBehaviours.push_back(*node);
        if (call != nullptr && node->GetData() != nullptr)
            call(*node->GetData());
    }
}

void InitializeRenderManager()
{
    if (GetRenderManager() == nullptr)
        SetRenderManager(new RenderManager());
}

RenderManager::~RenderManager()
{
    // Nodes belong to their behaviours; the list only lets go of them.
    m_OnRenderObjectBehaviours.clear();
}

void CleanupRenderManager()
{
    RenderManager* manager = GetRenderManager();
    // Unset before the delete, so a lookup made during destruction gets null instead of a
    // half-destroyed manager.
    SetRenderManager(nullptr);
    delete manager;
}

// Camera matrices and renderer frame data advance together or not at all, which keeps both halves
// of a motion vector on the same previous frame.
void UpdateMotionVectorFrame()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr || !manager->AnyCameraNeedsMotionVectors())
        return;
    manager->StorePreviousViewProjections();
    GetRendererTypeDispatch().AdvanceFrame();
}
