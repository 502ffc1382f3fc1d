// Rendering one culled camera: the re-entrancy guard, "OnPreRender" and "OnPostRender",
// the set-up, the perform-render function (the render loop), post effects, the legacy
// GUI layer and the clean-up; the standalone render that culls and renders at once; and
// the per-camera step of the render manager's walk.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraFrameCounts.h"
#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Stays null until a render loop installs itself through the setter. Render then skips the drawing
// step but still does the set-up, the messages and the clean-up.
Camera::PerformRenderFunction* s_DefaultPerformRender = nullptr;

constexpr uint32_t kHideFlagDuringPreRender = 0x40;
// CameraRenderSetup.cpp tests the same keyword index under its own constant; the two must stay
// equal.
constexpr int kKeywordStereoCubemapRender = 31;

bool IsEnabledForRendering(const Camera& camera, uint32_t flags)
{
    // A standalone render counts as enabled whatever the component says. A disabled camera drawn
    // through RenderStandalone therefore still gets post effects and the GUI layer, while through
    // CullAndRenderCamera, which passes no standalone flag, it gets neither.
    return (flags & kRenderFlagStandalone) != 0 || camera.GetEnabled();
}

// The renderer scene keeps additions and removals pending while scripts run inside a
// render.
struct RendererSceneDeferral
{
    // Looked up once, so the constructor and the destructor act on the same scene. Being
    // scope-bound, the deferral also ends on the early return that Render takes when a script
    // destroys the camera.
    EngineRendererScene* scene = FindEngineRendererScene();
    RendererSceneDeferral()
    {
        if (scene != nullptr)
            scene->PreventAddRemove(true);
    }
    ~RendererSceneDeferral()
    {
        if (scene != nullptr)
            scene->PreventAddRemove(false);
    }
};

} // namespace

// Callers fetch the context anew each time instead of keeping the reference: the answer switches
// from the local static to the global context once that one exists.
ShaderPassContext& GetCameraPassContext()
{
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
        return *context;
    // Before graphics start (tests, tools) cameras share one context of their own.
    static ShaderPassContext s_Context;
    return s_Context;
}

Camera::PerformRenderFunction* Camera::GetDefaultPerformRenderFunction() { return s_DefaultPerformRender; }

void Camera::SetDefaultPerformRenderFunction(PerformRenderFunction* function) { s_DefaultPerformRender = function; }

// Answers only between BeginRender and the point where the render clears m_IsRendering, and only
// for the render manager's current camera. On false the data is left as the caller passed it.
bool GetRenderingCameraData(RendererCallbackCameraData& data)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || !camera->IsRendering())
        return false;
    data.worldToCamera = camera->GetWorldToCameraMatrix();
    data.projection = camera->GetProjectionMatrix();
    data.position = camera->GetPosition();
    // The planes come from the combined world-to-clip matrix, so they are in world space and can
    // be tested against world bounds directly.
    ComputeClipPlanes(camera->GetWorldToClipMatrix(), data.clipPlanes);
    data.orthographic = camera->GetOrthographic();
    data.nearClip = camera->GetNear();
    return true;
}

void UpdateAllRenderers()
{
    if (GetCameraRenderHooks().updateAllRenderers != nullptr)
        GetCameraRenderHooks().updateAllRenderers();
}

bool IsCustomRenderPipelineActive()
{
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    // Both entries must be present before the pipeline is asked, so RenderStandalone never picks
    // the scripted path without something to render it.
    return hooks.isCustomRenderPipelineActive != nullptr && hooks.renderWithCustomRenderPipeline != nullptr && hooks.isCustomRenderPipelineActive();
}

// Claims the camera for one render. On true the caller owns m_IsRendering and must clear it on
// each way out, or every later render of this camera ends in the warning. The format must take
// exactly one string, the camera's name.
bool Camera::BeginRender(const char* busyWarningFormat)
{
    if (m_IsRendering)
    {
        const core::string message = FormatString(busyWarningFormat, GetName());
        WarningStringObject(message.c_str(), GetInstanceID());
        return false;
    }
    // The frame begun here stays open for the frame's other cameras.
    if (GfxDevice* device = GetUncheckedGfxDevice(); device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    // Set before the hooks and callbacks below run, so one that tries to render this same camera
    // is turned away with the warning.
    m_IsRendering = true;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.preRender != nullptr)
        hooks.preRender(*this);
    // The systems that prepare per camera (effects, trees) learn of every camera that starts.
    GetGlobalCallbacks().cameraWillRender.Invoke(this);
    return true;
}

void Camera::RenderWithScriptableRenderPipeline(ShaderPassContext& passContext, uint32_t flags, void (*callback)(void* userData), void* userData)
{
    (void)passContext;
    // The validity test comes first, so an invalid camera returns silently without starting a
    // frame or touching m_IsRendering.
    if (!IsValidToRender() ||
        !BeginRender("Attempting to render from camera '%s' that is current being used for rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this."))
        return;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    // BeginRender has just run outside callbacks, which may have left the camera unusable, so
    // validity is tested a second time. The flag it set has to be undone here.
    if (!IsValidToRender())
    {
        m_IsRendering = false;
        const core::string message = FormatString("After executing OnPreRender callback, camera '%s' is no longer valid to use for rendering.", GetName());
        WarningStringObject(message.c_str(), GetInstanceID());
        return;
    }
    UpdateAllRenderers();
    if (hooks.renderWithCustomRenderPipeline != nullptr)
    {
        Camera* const cameras[1] = {this};
        hooks.renderWithCustomRenderPipeline(cameras, 1, callback, userData);
    }
    if (!m_StereoIntoTargetTexture)
        m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    RenderGUILayer(flags);
    if (hooks.runCommandBuffers != nullptr)
        hooks.runCommandBuffers(*this, 20);
}

// Runs in a fixed order: pre-render scripts, waiting for culling, depth textures, device set-up,
// the render loop, post effects, then the GUI layer. Script code runs at several points, so
// validity, target and enabled state are read again after it and not carried over from the start.
void Camera::Render(CullResults& results, ShaderPassContext& passContext, const CameraRenderState* renderState, uint32_t flags,
                    PerformRenderFunction* performRender, PostRenderCallback postRender)
{
    (void)renderState;
    if (!IsValidToRender() || !results.isValid ||
        !BeginRender("Attempting to render from camera '%s' that is currently being used to render. Create a copy of the camera (Camera.CopyFrom) if you wish to do this."))
        return;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();

    // A replacement-shader render sends no script messages, neither here nor in FireOnPostRender.
    if ((flags & kRenderFlagReplacement) == 0)
    {
        RendererSceneDeferral deferral;
        const uint32_t hideFlags = GetHideFlags();
        // The bit marks the camera while its pre-render scripts run. With flags 0x01 it becomes
        // 0x41; if a script adds 0x02 the value is 0x43, and the removal below leaves 0x03.
        SetHideFlags(hideFlags | kHideFlagDuringPreRender);
        Texture* target = m_CurrentTargetTexture;
        if (GameObject* gameObject = GetGameObject())
            gameObject->SendMessageToComponents(GetCameraMessages().onPreRender, nullptr);
        // The message may have destroyed the camera.
        if (Object::IDToPointer(GetInstanceID()) != this)
            return;
        // A script may have given the camera another target during the message. The new one is
        // bound at once, so the script-side callback that follows sees it.
        if (m_CurrentTargetTexture != target)
            SetupRenderTargetAndViewport();
        if (hooks.scriptPreRender != nullptr)
            hooks.scriptPreRender(*this);
        // Removed only if it was not set on entry, and from the current flags, not the saved ones,
        // so that changes made by scripts survive.
        if ((hideFlags & kHideFlagDuringPreRender) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagDuringPreRender);
    }

    if (!IsValidToRender())
    {
        const core::string message = FormatString("After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.", GetName());
        WarningStringObject(message.c_str(), GetInstanceID());
        m_IsRendering = false;
        return;
    }

    // The culling jobs fill the per-type arrays; they are read once those are done.
    results.sceneCullingFence.Sync();
    // Both calls read the visible lists, so they must stay behind the fence. They may run renderer
    // code that alters renderers, which is why UpdateAllRenderers follows them.
    DispatchVisibleRendererCallbacks(results.visibleRenderers, CameraRenderInfo::FromCamera(*this, GetWorldToCameraMatrix()));
    InvokeRendererTypeCallbacks(results.visibleRenderers);
    UpdateAllRenderers();
    // Taken again from the camera's own setting, since the scripts above may have changed it. A
    // camera stack's target, if there is one, replaces it only after the depth textures are done.
    m_CurrentTargetTexture = GetTargetTexture();
    RenderDepthTextures(results, results.GetOrCreateSharedRenderData(), flags);
    // An omni-directional stereo capture also needs the world position of every pixel.
    if (passContext.keywords.IsEnabled(kKeywordStereoCubemapRender))
        RenderODSWorldTexture(results.GetOrCreateSharedRenderData());
    if (hooks.cameraStackTarget != nullptr)
        if (Texture* stackTarget = hooks.cameraStackTarget(*this))
            m_CurrentTargetTexture = stackTarget;

    // The state is extracted here and not earlier, so that a camera moved or reconfigured by its
    // pre-render scripts is drawn from its new position.
    SetupRender(passContext, ExtractRenderState(), flags);
    if (IsValidToRender())
    {
        if (hooks.prepareRenderLoop != nullptr)
            hooks.prepareRenderLoop(*this, results);
        // A null function draws nothing, yet the frame counts and the post-render messages still
        // follow.
        if (performRender != nullptr)
            (*performRender)(*this, results.renderingPath, results);
        AddCameraFrameCounts(results);
        FireOnPostRender(flags);
    }

    if (IsEnabledForRendering(*this, flags))
    {
        // Post effects are left out when the cull used a replacement shader; the image-effect hook
        // runs either way.
        if (results.replacementShader == nullptr)
            RenderPostEffects(flags, postRender);
        if (hooks.renderImageEffects != nullptr)
            hooks.renderImageEffects(*this, false);
    }
    // A stereo render into a texture keeps the camera's target; the stereo path sets it.
    if (!m_StereoIntoTargetTexture)
        m_CurrentTargetTexture = GetTargetTexture();
    // Cleared before the GUI layer and event 20, so those steps run with the camera no longer
    // counted as rendering, and GetRenderingCameraData returns false for them.
    m_IsRendering = false;

    // Asked again because the effects and callbacks above may have disabled the camera.
    if (IsEnabledForRendering(*this, flags))
    {
        RenderGUILayer(flags);
        if (hooks.runCommandBuffers != nullptr)
            hooks.runCommandBuffers(*this, 20);
    }
    // Jobs may still be using the results, which the caller destroys after this returns, so they
    // are finished before anything they could read is released.
    results.SyncAllJobs();
    ReleaseTemporaryRenderTextures();
}

void Camera::FireOnPostRender(uint32_t flags)
{
    if ((flags & kRenderFlagReplacement) == 0)
    {
        if (GameObject* gameObject = GetGameObject())
            gameObject->SendMessageToComponents(GetCameraMessages().onPostRender, nullptr);
        if (GetCameraRenderHooks().scriptPostRender != nullptr)
            GetCameraRenderHooks().scriptPostRender(*this);
    }
    // Runs for replacement renders too: drawing can leave the winding flipped, and the next user
    // of the device expects it normal.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetObjectFlipWinding(false);
}

// The order is event 23, lens flares, the caller's callback, event 24, and last the
// "OnRenderObject" behaviours, which thus draw on top of the flares.
void Camera::RenderPostEffects(uint32_t flags, PostRenderCallback postRender)
{
    (void)flags;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.runCommandBuffers != nullptr)
        hooks.runCommandBuffers(*this, 23);
    if (hooks.renderLensFlares != nullptr)
        hooks.renderLensFlares(*this, GetWorldToCameraMatrix());
    if (postRender != nullptr)
        postRender(*this);
    if (hooks.runCommandBuffers != nullptr)
        hooks.runCommandBuffers(*this, 24);
    if (RenderManager* manager = GetRenderManager())
        manager->InvokeOnRenderObjectCallbacks(hooks.sendOnRenderObject);
}

void Camera::RenderGUILayer(uint32_t flags)
{
    if ((flags & kRenderFlagReplacement) != 0 || GetCameraRenderHooks().renderGUILayer == nullptr)
        return;
    GetCameraRenderHooks().renderGUILayer(*this, m_CullingMask, RectIntFromRectFloat(GetPixelRect()));
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    float inverseDeltaTime = 0.0f;
    if (GetCameraRenderHooks().getInverseDeltaTime != nullptr)
        inverseDeltaTime = GetCameraRenderHooks().getInverseDeltaTime();
    else if (const TimeManager* time = GetTimeManagerPtr(); time != nullptr && time->GetDeltaTime() > 0.0f)
        inverseDeltaTime = 1.0f / time->GetDeltaTime();
    // Velocity is the move since the last call over the frame time: 0.5 units in 0.02 s gives 0.5
    // * 50 = 25 units per second. With no usable delta time the factor stays 0 and so does the
    // velocity. Each call moves the reference position, so a second one in the same frame measures
    // only from the first.
    m_Velocity = (position - m_LastPosition) * inverseDeltaTime;
    m_LastPosition = position;
}

void Camera::ReleaseTemporaryRenderTextures()
{
    ReleaseDepthTextures();
    SetMotionVectorTexture(nullptr);
    ReleaseODSWorldTexture();
    // Only the loop's per-render context goes; the loop itself is kept for the camera's next
    // render.
    if (m_RenderLoop != nullptr && GetCameraRenderHooks().releaseRenderLoopContext != nullptr)
        GetCameraRenderHooks().releaseRenderLoopContext(m_RenderLoop);
    // With stereo the second eye reuses the shadow maps; the stereo path empties the cache.
    if (m_ShadowMapCache != nullptr && !GetStereoEnabled())
        m_ShadowMapCache->ReleaseAll();
}

RenderLoop* Camera::GetRenderLoop()
{
    // Created on first use. Without the hook the result is null and the next call tries again.
    if (m_RenderLoop == nullptr && GetCameraRenderHooks().createRenderLoop != nullptr)
        m_RenderLoop = GetCameraRenderHooks().createRenderLoop(*this);
    return m_RenderLoop;
}

// Culls and renders at once, outside the render manager's walk. Everything it opens (saved state,
// stack scope, frame) is closed on both exits, so a new early return must do the same.
void Camera::RenderStandalone(uint32_t flags, Shader* replacementShader, int32_t replacementTag)
{
    // Wider than the m_IsRendering guard, which starts only in BeginRender. A nested call during
    // culling would otherwise overwrite the camera's single saved state.
    if (m_IsRenderingStandalone)
        return;
    m_IsRenderingStandalone = true;
    UpdateAllRenderers();
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (m_CameraType != 4 && hooks.standaloneRender != nullptr)
        hooks.standaloneRender(*this);
    const bool saveState = (flags & kRenderFlagNoStateSave) == 0;
    if (saveState)
        SaveRenderState();
    if (hooks.beginCameraStack != nullptr)
        hooks.beginCameraStack(*this);
    // The target may have changed size since the last render, so an aspect that was not set
    // explicitly is worked out again before culling uses it.
    if (m_ImplicitAspect)
        ResetAspect();

    GfxDevice* device = GetUncheckedGfxDevice();
    // A frame begun here is ended when the render finishes; every exit restores what was
    // saved and closes the stack scope.
    const bool beganFrame = device != nullptr && !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    if (device != nullptr && !device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        if (saveState)
            RestoreRenderState();
        if (hooks.endCameraStack != nullptr)
            hooks.endCameraStack(*this);
        m_IsRenderingStandalone = false;
        return;
    }

    UpdateVelocity();
    // The standalone flag lets a disabled camera render, as IsEnabledForRendering shows.
    uint32_t renderFlags = flags | kRenderFlagStandalone;
    if (IsCustomRenderPipelineActive())
        RenderWithScriptableRenderPipeline(GetCameraPassContext(), renderFlags, nullptr, nullptr);
    else
    {
        {
            // The inner scope destroys the cull results before this camera's intermediate
            // renderers are cleared, so no visible list outlives the renderers it may refer to.
            CullResults results;
            StandaloneCull(replacementShader, replacementTag, results);
            // The replacement flag follows from what culling settled on, not from the argument: a
            // shader passed in that did not end up in the results gives an ordinary render with
            // its messages.
            if (results.replacementShader != nullptr)
                renderFlags |= kRenderFlagStandalone | kRenderFlagReplacement;
            Render(results, GetCameraPassContext(), nullptr, renderFlags, GetDefaultPerformRenderFunction(), nullptr);
        }
        GetCameraIntermediateRenderers().Clear(GetInstanceID());
    }

    if (saveState)
        RestoreRenderState();
    if (beganFrame)
        device->EndFrame();
    if (hooks.endCameraStack != nullptr)
        hooks.endCameraStack(*this);
    m_IsRenderingStandalone = false;
}

// The second parameter is there for the callback signature and is not used. The camera's saved
// state is not touched, and the target flag makes SetupRender bind the camera's own target and
// viewport, since the previous camera may have left another one.
void CullAndRenderCamera(Camera& camera, void*)
{
    CullResults results;
    camera.Cull(results, 0);
    camera.UpdateVelocity();
    camera.Render(results, GetCameraPassContext(), nullptr, kRenderFlagSetupTarget,
                  Camera::GetDefaultPerformRenderFunction(), nullptr);
}
