#pragma once
// A list of renderers injected for one frame (terrain patches, canvas batches, mesh draws
// from scripts): scene nodes and world bounds in parallel, read by camera culling like the
// renderer scene's own arrays. The list owns its renderers and destroys them when it is
// cleared. While the lock count is not zero additions are refused: culling results that
// index the list are in use.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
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

// The per-camera lists, by camera instance ID. A camera's list is created on first use
// with lock 0 and freed when the camera goes away.
class CameraIntermediateRenderers
{
public:
    virtual ~CameraIntermediateRenderers() = default;
    virtual IntermediateRendererList& GetOrCreate(int32_t cameraID) = 0;
    // Null when the camera has no list.
    virtual IntermediateRendererList* Find(int32_t cameraID) = 0;
    // Clears the camera's list and forgets it.
    virtual void Remove(int32_t cameraID) = 0;
};

// The lists of every camera: the installed ones, else a process-wide map.
CameraIntermediateRenderers* GetPerCameraIntermediateRenderers();
void SetPerCameraIntermediateRenderers(CameraIntermediateRenderers* lists);

// A map of lists for tests and tools.
class TestCameraIntermediateRenderers : public CameraIntermediateRenderers
{
public:
    ~TestCameraIntermediateRenderers() override;
    IntermediateRendererList& GetOrCreate(int32_t cameraID) override;
    IntermediateRendererList* Find(int32_t cameraID) override;
    void Remove(int32_t cameraID) override;
    size_t GetCameraCount() const { return m_Lists.size(); }

private:
    struct Entry
    {
        int32_t cameraID;
        IntermediateRendererList* list;
    };
    dynamic_array<Entry> m_Lists;
};
