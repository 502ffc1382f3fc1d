#pragma once
// The lighting system's culling driver: the body of a camera's cull once the camera has
// filled its culling parameters and visible lists. It schedules the renderer culling
// jobs, the post-cull job that picks out the visible renderers that need callbacks, the
// camera's light and reflection probe culling, tells the systems listening that the
// renderer results are final and sends "OnWillRenderObject" to the visible renderers
// whose game objects handle it. CullScene returns when the renderer results are final;
// the light and probe results are finished by jobs the render loops wait for.

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/Lighting/CameraCullingDriver.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class CullResults;
class EngineMessage;
struct CullIndexList;

// Post-cull jobs hold at least this many visible entries each.
inline constexpr int kMinEntriesPerPostCullJob = 500;

struct SceneCullingCallbacks
{
    // The six visible lists and the sources their indices point into, once a camera's
    // renderer culling is final (main thread).
    CallbackList<const CullIndexList*, const RendererCullList*> cullingCompleted;
};
SceneCullingCallbacks& GetSceneCullingCallbacks();

// The whole cull body over results the camera prepared.
void CullScene(CullResults& results);
// After the renderer culling fence: the visible renderers whose nodes say their game
// object handles "OnWillRenderObject" (results.willRenderObjectRenderers) and those of
// renderer types with visible-renderer callbacks (results.visibleRenderers), each list in
// visible order; results.postCullFence covers it.
void ScheduleRendererCallbackLists(CullResults& results);
// Sends "OnWillRenderObject" to each renderer's game object in list order while the
// renderer scene keeps additions and removals pending.
void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);

// The driver the lighting system installs for every camera: CullScene, and the render
// nodes of the visible renderers as the camera module builds them.
class LightingCullingDriver : public CameraCullingDriver
{
public:
    void ScheduleCulling(CullResults& results) override;
    void PrepareRenderNodeQueue(CullResults& results, RenderNodeQueue& queue) override;
};
LightingCullingDriver& GetLightingCullingDriver();
