#pragma once
// A list of renderers injected for one frame (terrain patches, canvas batches, mesh draws
// from scripts): scene nodes and world bounds in parallel, read by camera culling like the
// renderer scene's own arrays. The list owns its renderers and destroys them when it is
// cleared. While the lock count is not zero additions are refused: culling results that
// index the list are in use.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;

struct IntermediateRendererList
{
    dynamic_array<SceneNode> nodes;
    dynamic_array<AABB> bounds;
    int32_t lock = 0;

    IntermediateRendererList() = default;
    ~IntermediateRendererList() { Clear(0); }
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    // Destroys the renderers from `first` on and shrinks both arrays to `first`.
    void Clear(size_t first);
    const SceneNode* GetNodes() const { return nodes.data(); }
    const AABB* GetBounds() const { return bounds.data(); }
    size_t GetCount() const { return nodes.size(); }
};

// Appends the renderer; the list takes ownership. While the list is locked nothing is
// added: the error is logged, the renderer destroyed (no list would ever free it) and
// false returned. userValue is the owner game object's scene handle (kNoOwnerSceneHandle
// without one).
bool AddIntermediateRenderer(IntermediateRendererList& list, BaseRenderer* renderer, uint64_t userValue);

// The per-camera lists: meshes, canvas and tree batches queued for one camera wait in
// that camera's list, keyed by its instance ID. A list is made on first use, emptied after
// each render of its camera and freed with the camera; the registry owns every list and
// each list its renderers. Main thread only.
class CameraIntermediateRenderers
{
public:
    CameraIntermediateRenderers() = default;
    ~CameraIntermediateRenderers();
    CameraIntermediateRenderers(const CameraIntermediateRenderers&) = delete;
    CameraIntermediateRenderers& operator=(const CameraIntermediateRenderers&) = delete;

    // A missing list is made empty, with lock 0.
    IntermediateRendererList& GetOrCreate(int32_t cameraID);
    // Null when the camera has no list.
    IntermediateRendererList* Find(int32_t cameraID);
    // Destroys the camera's queued renderers; nothing (no list is made) for an unknown camera.
    void Clear(int32_t cameraID);
    void ClearAll();
    // Clears the camera's list and frees it.
    void Remove(int32_t cameraID);
    void RemoveAll();
    size_t GetCameraCount() const { return m_Lists.size(); }

private:
    hash_map<int32_t, IntermediateRendererList*> m_Lists{kMemRenderer};
};

// The installed registry, else the process-wide one (made on first use, freed by the
// engine's static clean-up).
CameraIntermediateRenderers& GetCameraIntermediateRenderers();
// Tests install a registry of their own; null returns to the process-wide one.
void SetCameraIntermediateRenderers(CameraIntermediateRenderers* lists);
