#pragma once
// What rendering a camera asks of systems that sit above or beside this module: the
// script side's camera callbacks, the canvas and legacy GUI layer, lens flares, camera
// stacks, command buffers, render textures, the scene's sky and the frame time. Each
// owner installs its entry when it starts; an empty entry does nothing, so a camera
// renders without them. ResetCameraRenderHooks restores the empty set (tests).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class Behaviour;
class Camera;
class CullResults;
class GfxDevice;
class RenderLoop;
class Shader;
struct ShaderPassContext;
struct SharedCameraRenderData;
class Material;
class Texture;
struct RenderSurfaceBase;

struct CameraRenderHooks
{
    // Script-side camera callbacks (Camera.onPreCull, onPreRender, onPostRender).
    void (*scriptPreCull)(Camera& camera) = nullptr;
    void (*scriptPreRender)(Camera& camera) = nullptr;
    void (*scriptPostRender)(Camera& camera) = nullptr;
    // The global lists of camera pre-render and standalone-render callbacks, and the
    // canvas system's camera-will-render hooks.
    void (*preRender)(Camera& camera) = nullptr;
    void (*standaloneRender)(Camera& camera) = nullptr;
    // Sends "OnRenderObject" to a behaviour of the render manager's list.
    void (*sendOnRenderObject)(Behaviour& behaviour) = nullptr;
    // A camera registering itself: the enabled script behaviours of its game object add
    // their image effects to it.
    void (*addGameObjectImageEffects)(Camera& camera) = nullptr;
    // Renderer, light and probe updates before a render (UpdateAllRenderers).
    void (*updateAllRenderers)() = nullptr;
    // The legacy GUI layer: true when the camera's game object has an enabled one,
    // which it then drew.
    bool (*renderGUILayer)(Camera& camera, uint32_t cullingMask, const RectInt& rect) = nullptr;
    // Lens flares of the camera's enabled flare layer.
    void (*renderLensFlares)(Camera& camera, const Matrix4x4f& view) = nullptr;
    // The current camera stack: its scope around a standalone render and the target
    // texture it renders into (null: the camera's own).
    void (*beginCameraStack)(Camera& camera) = nullptr;
    void (*endCameraStack)(Camera& camera) = nullptr;
    Texture* (*cameraStackTarget)(Camera& camera) = nullptr;
    // The command buffers of a camera event.
    void (*runCommandBuffers)(Camera& camera, int event) = nullptr;
    // Whether one of the camera's command buffers carries the flag that keeps a stereo
    // stack off the eye textures (none installed: no).
    bool (*hasFlaggedCommandBuffers)(Camera& camera) = nullptr;
    // Binds a render texture's colour and depth surfaces; false when it has none.
    bool (*activateRenderTexture)(Texture* texture, GfxDevice& device) = nullptr;
    // Binds a render texture's colour surface with another depth surface; false when it
    // has no colour.
    bool (*activateColorWithDepth)(Texture* texture, RenderSurfaceBase* depth, GfxDevice& device) = nullptr;
    bool (*isHDRTexture)(const Texture* texture) = nullptr;
    // The scene's sky material (render settings), or null.
    Material* (*getSceneSkybox)() = nullptr;
    // 1 / the frame's delta time; without it the time manager's.
    float (*getInverseDeltaTime)() = nullptr;
    // The render loop module: a camera's loop, made on its first render and destroyed
    // with it; the per-render context and its release; the image-effect chains.
    RenderLoop* (*createRenderLoop)(Camera& camera) = nullptr;
    void (*destroyRenderLoop)(RenderLoop* loop) = nullptr;
    void (*prepareRenderLoop)(Camera& camera, CullResults& results) = nullptr;
    void (*releaseRenderLoopContext)(RenderLoop* loop) = nullptr;
    void (*renderImageEffects)(Camera& camera, bool opaqueOnly) = nullptr;
    // The render loop module's depth pass (the shadow caster passes of the opaque objects,
    // or those of a replacement shader's subshaders) and replacement pass over every node
    // of a render's snapshot.
    void (*renderDepthPass)(SharedCameraRenderData& shared, const Shader* replacement, int32_t tag, const ShaderPassContext& keywords) = nullptr;
    void (*renderReplacementPass)(SharedCameraRenderData& shared, const Shader* shader, int32_t tag, const ShaderPassContext& keywords) = nullptr;
    // The scripted render pipeline: whether one is active, and rendering cameras through
    // it (a render context made for the call, the callback handed to it).
    bool (*isCustomRenderPipelineActive)() = nullptr;
    void (*renderWithCustomRenderPipeline)(Camera* const* cameras, int count, void (*callback)(void* userData), void* userData) = nullptr;
    // The shadow projection and distance while no quality settings are loaded.
    int shadowProjection = 1;
    float shadowDistance = 150.0f;
};

CameraRenderHooks& GetCameraRenderHooks();
// The global pass context camera rendering sets keywords and properties on; before
// graphics start, one of the camera module's own.
struct ShaderPassContext;
ShaderPassContext& GetCameraPassContext();
// Brings renderers, lights and probes up to date (through updateAllRenderers).
void UpdateAllRenderers();
// True when the scripted render pipeline's hooks are installed and one is active.
bool IsCustomRenderPipelineActive();
void ResetCameraRenderHooks();
