// Putting the device into a camera's state: the target and viewport, the view and
// projection, the built-in camera constants and the HDR and sRGB state; clearing by the
// clear flags; the skybox step; the device state saved around a standalone render; and
// the native callbacks of camera events.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BillboardCameraParams.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kKeywordHDR = 23;
constexpr int kKeywordStereoCubemap = 31;

// Camera-matrix slots of the built-in block, in the table's order.
constexpr int kCameraMatrixWorldToCamera = 4;
constexpr int kCameraMatrixCameraToWorld = 5;
constexpr int kCameraMatrixCameraProjection = 16;
constexpr int kCameraMatrixCameraInvProjection = 17;

// The order must match kCameraVectorNames, as the value indexes both that table and the cache in
// CameraVectorIndex. A new entry also needs another -1 there: a missing initialiser would be 0,
// which counts as already found.
enum CameraVector
{
    kVectorWorldSpaceCameraPos,
    kVectorProjectionParams,
    kVectorScreenParams,
    kVectorZBufferParams,
    kVectorOrthoParams,
    kVectorHalfStereoSeparation,
    kCameraVectorCount
};

const char* const kCameraVectorNames[kCameraVectorCount] = {"_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "nuvro_OrthoParams",
                                                             "nuvro_HalfStereoSeparation"};

// Looked up again until the name tables are ready.
int CameraVectorIndex(CameraVector vector)
{
    static int s_Indices[kCameraVectorCount] = {-1, -1, -1, -1, -1, -1};
    if (s_Indices[vector] < 0)
        FindBuiltinVectorParam(kCameraVectorNames[vector], &s_Indices[vector]);
    return s_Indices[vector];
}

void SetBuiltinVector(BuiltinShaderParams& params, CameraVector vector, float x, float y, float z, float w)
{
    const int index = CameraVectorIndex(vector);
    // A name that was not found skips the write, so early calls, before the tables exist, do no
    // harm.
    if (index < 0)
        return;
    float* v = params.vectors[index];
    v[0] = x, v[1] = y, v[2] = z, v[3] = w;
}

// Tells Clear whether its colour must be converted. On Metal and OpenGL ES 3 the project's colour
// space decides; elsewhere it is the device's current sRGB write state, so SetupRender, which sets
// that state, has to run before Clear.
bool OutputIsLinear(GfxDevice& device)
{
    const GfxDeviceRenderer renderer = device.GetRenderer();
    if (renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLES3x)
        return IsShaderColorSpaceLinear();
    return device.GetSRGBWrite();
}

} // namespace

CameraRenderState Camera::ExtractRenderState()
{
    CameraRenderState state;
    state.view = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.position = GetPosition();
    state.stereoSeparation = m_StereoSeparation;
    return state;
}

// Binds the target first, then the matrices, then the shader constants, because the constants are
// partly read back from the device. Without a device it does nothing.
void Camera::SetupRender(ShaderPassContext& passContext, const CameraRenderState& state, uint32_t flags)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    // HDR follows the texture rendered into now, which may be a camera stack's and not the
    // camera's own. The back buffer, a null target, counts as not HDR.
    m_HDRActive = m_CurrentTargetTexture != nullptr && hooks.isHDRTexture != nullptr && hooks.isHDRTexture(m_CurrentTargetTexture);
    if (m_HDRActive)
        passContext.keywords.Enable(kKeywordHDR);
    else
        passContext.keywords.Disable(kKeywordHDR);
    device->SetSRGBWrite(IsShaderColorSpaceLinear());
    // Without the flag the bound target and viewport stay as they are. RestoreRenderState relies
    // on this when it sets up the previous camera with flags 0.
    if ((flags & kRenderFlagSetupTarget) != 0)
        SetupRenderTargetAndViewport();
    device->SetProjectionMatrix(state.projection);
    device->SetViewMatrix(state.view);
    SetCameraShaderProps(passContext, state);
    const QualitySettings* quality = GetQualitySettingsPtr();
    SetupBillboardCameraParams(*device, passContext.keywords, state.view, state.position,
                               quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition);
}

// Returns true only when the first colour surface is the device's back buffer. A target texture
// takes precedence over the surface handles, and that path always returns false.
bool Camera::SetupRenderTarget()
{
    GfxDevice& device = GetGfxDevice();
    if (m_CurrentTargetTexture != nullptr)
    {
        // Buffers set from script keep their depth under the current target's colour.
        if (m_TargetBuffersFromScript && GetCameraRenderHooks().activateColorWithDepth != nullptr)
        {
            GetCameraRenderHooks().activateColorWithDepth(m_CurrentTargetTexture, m_TargetDepthBuffer.object, device);
            return false;
        }
        if (GetCameraRenderHooks().activateRenderTexture != nullptr)
            GetCameraRenderHooks().activateRenderTexture(m_CurrentTargetTexture, device);
        return false;
    }
    const RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    RenderTargetSetup setup;
    // At least one colour surface is bound, even for a camera whose buffer count is 0.
    setup.colorCount = std::max(1, m_TargetColorBufferCount);
    setup.color[0] = m_TargetColorBuffer.IsValid() ? m_TargetColorBuffer.object : backColor.object;
    // The condition groups as (valid or from script). Once a script has set the buffers its depth
    // handle is used even if invalid, so the back buffer's depth is never paired with a script's
    // colour surface.
    setup.depth = m_TargetDepthBuffer.IsValid() || m_TargetBuffersFromScript ? m_TargetDepthBuffer.object : device.GetBackBufferDepthSurface().object;
    device.SetRenderTargets(setup);
    // Compares surfaces, so a script that passes the back buffer's own colour surface also gets
    // true.
    return setup.color[0] == backColor.object;
}

Rectf Camera::GetRenderRect() const
{
    Texture* own = GetTargetTexture();
    // A target that is not the camera's own, such as a stack's, is covered whole: a 1024 x 512
    // texture gives (0, 0, 1024, 512), whatever the camera's viewport rectangle says.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != own)
        return Rectf(0, 0, float(m_CurrentTargetTexture->GetDataWidth()), float(m_CurrentTargetTexture->GetDataHeight()));
    return GetPixelRect();
}

void Camera::SetupRenderTargetAndViewport()
{
    const bool backBuffer = SetupRenderTarget();
    const Rectf rect = backBuffer ? GetPixelRect() : GetRenderRect();
    GetGfxDevice().SetViewport(RectIntFromRectFloat(rect));
}

// Fills the built-in block for one camera. The device's matrices and target must already be set,
// since the clip planes and the projection's flip sign are taken from the device.
void Camera::SetCameraShaderProps(ShaderPassContext& passContext, const CameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParams& params = device.GetBuiltinParams();
    SetShaderTimeValues(-1.0f);
    SetBuiltinVector(params, kVectorWorldSpaceCameraPos, state.position.x, state.position.y, state.position.z, 0.0f);

    Matrix4x4f flipZ(Matrix4x4f::IdentityTag{});
    // Shaders get a view matrix with z negated, so a point at view z = -5 reads as 5. The device
    // keeps the unflipped state.view that SetupRender gave it; the two must not be swapped.
    flipZ.Get(2, 2) = -1.0f;
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(flipZ, state.view, worldToCamera);
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    params.GetMatrix(kCameraMatrixWorldToCamera) = worldToCamera;
    params.GetMatrix(kCameraMatrixCameraToWorld) = cameraToWorld;

    // Reflections look up the environment along the camera's rotation, y flipped.
    Matrix4x4f rotation = worldToCamera;
    // Elements 12 to 14 hold the translation. A reflection lookup depends on direction alone, so
    // moving the camera must not change this matrix.
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    Matrix4x4f flipY(Matrix4x4f::IdentityTag{});
    flipY.Get(1, 1) = -1.0f;
    Matrix4x4f reflection;
    MultiplyMatrices4x4(rotation, flipY, reflection);
    passContext.properties.SetMatrix(GetPropertyNameID("_Reflection"), reflection.GetPtr());

    RefreshCameraClipPlanes(device);

    // An implicit projection is built from the clip planes themselves; reading them back
    // out of the matrix would only add rounding.
    const bool implicit = m_ProjectionMatrixMode != kProjectionExplicit;
    const float nearPlane = implicit ? m_NearClip : GetProjectionNear();
    const float farPlane = implicit ? m_FarClip : GetProjectionFar();
    // x is -1 when the device flips the projection, then come near, far and 1 / far. Planes at 0.5
    // and 100 without a flip give (1, 0.5, 100, 0.01). A far plane of 0 stores 1 in w instead of
    // dividing by zero.
    SetBuiltinVector(params, kVectorProjectionParams, device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
                     farPlane != 0.0f ? 1.0f / farPlane : 1.0f);
    const Rectf pixels = GetPixelRect();
    // The last two components are 1 plus the size of a texel: 1000 x 500 pixels give (1000, 500,
    // 1.001, 1.002).
    SetBuiltinVector(params, kVectorScreenParams, pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height);

    // The ratio far / near drives the depth constants; a near plane of 0 is replaced by 1 to avoid
    // the division by zero.
    const float q = farPlane / (nearPlane != 0.0f ? nearPlane : 1.0f);
    // Shaders turn a depth d into a distance with 1 / (z * d + w). For planes at 0.5 and 100, q is
    // 200. Reversed depth gives (199, 1, 1.99, 0.01): the near plane, d = 1, yields 1 / 2 = 0.5
    // and the far plane, d = 0, yields 100. Normal depth gives (-199, 200, -1.99, 2), with the
    // same distances at d = 0 and d = 1.
    if (GetGraphicsCaps().usesReverseZ)
        SetBuiltinVector(params, kVectorZBufferParams, q - 1.0f, 1.0f, (q - 1.0f) / farPlane, 1.0f / farPlane);
    else
        SetBuiltinVector(params, kVectorZBufferParams, 1.0f - q, q, (1.0f - q) / farPlane, q / farPlane);

    const Matrix4x4f& projection = state.projection;
    // Judged from the matrix's bottom row and not from the camera's orthographic setting, so a
    // projection set explicitly is classed correctly too. A perspective matrix fails the test
    // because its w depends on z.
    const bool affine = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    // Half width, half height and the flag in w: size 5 with aspect 1.6 gives (8, 5, 0, 1) for an
    // orthographic matrix. The sizes are filled in for perspective cameras too, so a shader has to
    // look at w first.
    SetBuiltinVector(params, kVectorOrthoParams, m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, affine ? 1.0f : 0.0f);

    Matrix4x4f inverseProjection;
    // The general inverse is needed because a perspective matrix is not affine, unlike the view
    // above.
    Matrix4x4f::InvertGeneral(projection, inverseProjection);
    params.GetMatrix(kCameraMatrixCameraProjection) = projection;
    params.GetMatrix(kCameraMatrixCameraInvProjection) = inverseProjection;
    // The mono eye's slots repeat the matrices of the block, so code that reads them by eye sees
    // the same camera.
    device.SetStereoMatrix(kStereoscopicEyeMono, kStereoMatrixInverseCameraProjection, inverseProjection);
    device.SetStereoMatrix(kStereoscopicEyeMono, kStereoMatrixWorldToCamera, worldToCamera);
    device.SetStereoMatrix(kStereoscopicEyeMono, kStereoMatrixCameraToWorld, cameraToWorld);

    // Written only for the cubemap capture, as half the eye distance: 0.064 gives 0.032. In other
    // renders the slot keeps its last value.
    if (passContext.keywords.IsEnabled(kKeywordStereoCubemap))
        SetBuiltinVector(params, kVectorHalfStereoSeparation, state.stereoSeparation * 0.5f, 0.0f, 0.0f, 0.0f);
    // The values above went straight into the block's memory, so this flag is what records that
    // they changed.
    params.changed = true;
}

// An enabled Skybox component with a material wins. One that is disabled or has no material falls
// through to the scene's sky. Null means no sky at all, and Clear then fills with the background
// colour instead.
Material* Camera::GetSkyboxMaterial() const
{
    if (GameObject* gameObject = GetGameObject())
        if (Skybox* skybox = gameObject->QueryComponent<Skybox>(); skybox != nullptr && skybox->GetEnabled())
            if (Material* material = skybox->GetMaterial())
                return material;
    return GetCameraRenderHooks().getSceneSkybox != nullptr ? GetCameraRenderHooks().getSceneSkybox() : nullptr;
}

void Camera::Clear(bool colorOnly)
{
    GfxDevice& device = GetGfxDevice();
    const bool skybox = GetSkyboxMaterial() != nullptr;
    // The sky will cover every pixel, so the colour passed on is irrelevant and only depth and
    // stencil need clearing. With the skybox flag but no material, control goes on below and the
    // target is cleared completely.
    if (skybox && m_ClearFlags == kCameraClearSkybox)
    {
        ClearTarget(kCameraClearSkybox, ColorRGBAf(0, 0, 0, 0), true, colorOnly, GetRenderRect());
        return;
    }
    ColorRGBAf color = m_BackGroundColor;
    // The background colour is kept in gamma space. A linear output needs it converted, or it
    // would come out too bright; alpha is not a colour value and stays as it is.
    if (OutputIsLinear(device))
        color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    ClearTarget(m_ClearFlags, color, skybox, colorOnly, GetRenderRect());
}

void Camera::ClearTarget(uint32_t kind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly, const Rectf& rect)
{
    uint32_t flags;
    switch (kind)
    {
    case kCameraClearSkybox:
        flags = skyboxPresent ? kGfxClearDepthStencil : kGfxClearAll;
        break;
    case kCameraClearNothing:
        flags = 0;
        break;
    case kCameraClearDepthOnly:
        flags = kGfxClearDepthStencil;
        break;
    default:
        flags = kGfxClearAll;
        break;
    }
    // Reduces the clear to its colour part. For a depth-only camera, or one whose sky is present,
    // nothing is left, and the function returns before it touches the scissor.
    if (colorOnly)
        flags &= kGfxClearColor;
    if (flags == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt previousScissor = device.GetScissorRect();
    // A clear ignores the viewport on some devices, so the scissor confines it to the camera's
    // rectangle; otherwise one half of a split screen would wipe the other.
    device.SetScissorRect(RectIntFromRectFloat(rect));
    device.Clear(flags, color, 1.0f, 0);
    // Puts back the exact scissor state found on entry, including its being off, so later draws
    // are not cut to this camera's rectangle.
    if (scissorWasOn)
        device.SetScissorRect(previousScissor);
    else
        device.DisableScissor();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    Material* material = GetSkyboxMaterial();
    if (material == nullptr)
        return;
    ShaderPassContext& passContext = GetCameraPassContext();
    // Events 14 and 15 enclose the draw and are not raised when no sky is drawn. Neither has a
    // native callback kind, so only command buffers react to them. The draw is written with ::
    // because this member hides the free function of the same name.
    InvokeRenderEvent(14, passContext);
    ::RenderSkybox(material, *this);
    InvokeRenderEvent(15, passContext);
}

namespace
{
// Copies the whole texture record as bytes out of the sheet's value buffer. False means the
// property was not there, in which case the saved record is reset to its defaults.
bool SaveGlobalTexture(const ShaderPropertySheet& globals, int32_t name, TexturePropertyValue& saved)
{
    const int offset = globals.FindTextureValueOffset(name);
    saved = TexturePropertyValue{};
    if (offset < 0)
        return false;
    std::memcpy(&saved, globals.GetValueBuffer() + offset, sizeof(saved));
    return true;
}

// A property unset at the save but set since is cleared to no texture, keeping its
// declared dimension and companions.
void RestoreGlobalTexture(ShaderPropertySheet& globals, int32_t name, bool present, const TexturePropertyValue& saved)
{
    if (present)
    {
        globals.SetTextureRecord(name, saved);
        return;
    }
    // Absent at the save and still absent now: there is nothing to clear, and no property is
    // created.
    const int offset = globals.FindTextureValueOffset(name);
    if (offset < 0)
        return;
    TexturePropertyValue cleared;
    std::memcpy(&cleared, globals.GetValueBuffer() + offset, sizeof(cleared));
    cleared.textureID = 0;
    cleared.dimension = kShaderTexDimNone;
    cleared.value = 0;
    cleared.flag = 0;
    globals.SetTextureRecord(name, cleared);
}
} // namespace

// Each camera has one slot for this, so saves do not nest; RenderStandalone's guard keeps a second
// save from replacing the first.
void Camera::SaveRenderState()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    SavedRenderState& saved = m_SavedRenderState;
    saved.viewport = device->GetViewport();
    saved.scissor = device->GetScissorRect();
    saved.scissorEnabled = device->IsScissorEnabled();
    saved.sRGBWrite = device->GetSRGBWrite();
    RenderManager* manager = GetRenderManager();
    Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Camera and render texture are kept as instance IDs, with 0 for none, because either may be
    // destroyed before the restore and a pointer would then dangle.
    saved.cameraID = current != nullptr ? current->GetInstanceID() : 0;
    RenderTexture* active = RenderTexture::GetActive();
    saved.renderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    saved.world = device->GetWorldMatrix();
    saved.view = device->GetViewMatrix();
    saved.projection = device->GetProjectionMatrix();
    const ShaderPropertySheet& globals = GetCameraPassContext().properties;
    saved.depthTexture.present = SaveGlobalTexture(globals, GetPropertyNameID("_CameraDepthTexture"), saved.depthTexture.value);
    saved.depthNormalsTexture.present = SaveGlobalTexture(globals, GetPropertyNameID("_CameraDepthNormalsTexture"), saved.depthNormalsTexture.value);
}

// Goes from coarse to fine: the previous camera is set up in full, which rebuilds its shader
// constants, and then the saved device values replace whatever that set-up changed. Reversing the
// two would lose the saved matrices and sRGB state.
void Camera::RestoreRenderState()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const SavedRenderState& saved = m_SavedRenderState;
    // An ID whose object is gone, or is no longer a camera, gives null. The render manager is then
    // left with no current camera.
    Camera* camera = saved.cameraID != 0 ? dynamic_cast<Camera*>(Object::IDToPointer(saved.cameraID)) : nullptr;
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->SetupRender(GetCameraPassContext(), camera->ExtractRenderState(), 0);
    // A render texture destroyed since the save leaves the back buffer bound.
    RenderTexture* target = saved.renderTextureID != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(saved.renderTextureID)) : nullptr;
    RenderTexture::SetActive(target);
    device->SetSRGBWrite(saved.sRGBWrite);
    // Viewport and scissor come after the target is bound, so anything the binding did to them is
    // overwritten.
    device->SetViewport(saved.viewport);
    if (saved.scissorEnabled)
        device->SetScissorRect(saved.scissor);
    else
        device->DisableScissor();
    device->SetProjectionMatrix(saved.projection);
    device->SetViewMatrix(saved.view);
    device->SetWorldMatrix(saved.world);
    // Has to follow the projection and the view, from which the clip planes are derived.
    RefreshCameraClipPlanes(*device);
    ShaderPropertySheet& globals = GetCameraPassContext().properties;
    RestoreGlobalTexture(globals, GetPropertyNameID("_CameraDepthTexture"), saved.depthTexture.present, saved.depthTexture.value);
    RestoreGlobalTexture(globals, GetPropertyNameID("_CameraDepthNormalsTexture"), saved.depthNormalsTexture.present, saved.depthNormalsTexture.value);
}

void Camera::MakeCurrentAndSetupRender(ShaderPassContext& passContext)
{
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(this);
    // Draws nothing; it leaves the device and the shader constants in this camera's state, with
    // its target bound, for the caller to draw with. Nothing is saved, so the former current
    // camera is not brought back.
    SetupRender(passContext, ExtractRenderState(), kRenderFlagStandalone | kRenderFlagSetupTarget);
}

void Camera::AddRenderCallback(CameraRenderCallback function, void* userData, int kind)
{
    const CameraRenderCallbackEntry entry{function, userData, kind};
    // An entry equal to one already held is dropped. Adding it twice thus calls it once per event,
    // and a single removal is enough.
    if (std::find(m_RenderCallbacks.begin(), m_RenderCallbacks.end(), entry) == m_RenderCallbacks.end())
        m_RenderCallbacks.push_back(entry);
}

void Camera::RemoveRenderCallback(CameraRenderCallback function, void* userData, int kind)
{
    const CameraRenderCallbackEntry entry{function, userData, kind};
    auto found = std::find(m_RenderCallbacks.begin(), m_RenderCallbacks.end(), entry);
    if (found != m_RenderCallbacks.end())
        m_RenderCallbacks.erase(found);
}

void Camera::InvokeRenderEvent(int event, ShaderPassContext& passContext)
{
    (void)passContext;
    // Three events reach native callbacks: 16 calls kind 0, 10 calls kind 1 and 17 calls kind 2.
    // The others give -1 and go straight to the command buffers.
    const int kind = event == 16 ? 0 : event == 10 ? 1 : event == 17 ? 2 : -1;
    if (kind >= 0)
    {
        // A copy: a callback may add or remove callbacks.
        const std::vector<CameraRenderCallbackEntry> callbacks = m_RenderCallbacks;
        // Since the list walked is the copy, a callback removed by an earlier one still runs in
        // this round, and one added now waits for the next event. User data must therefore stay
        // alive until the round is over.
        for (const CameraRenderCallbackEntry& entry : callbacks)
            if (entry.kind == kind)
                entry.function(*this, entry.userData);
    }
    // Command buffers run after the native callbacks of the same event, so they see whatever state
    // those left.
    if (GetCameraRenderHooks().runCommandBuffers != nullptr)
        GetCameraRenderHooks().runCommandBuffers(*this, event);
}

void Camera::SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    m_TargetColorBuffer = color;
    m_TargetDepthBuffer = depth;
    m_TargetColorBufferCount = 1;
    // One valid handle is enough to count as set from script. Passing two invalid handles returns
    // the camera to the back buffer's surfaces.
    m_TargetBuffersFromScript = color.IsValid() || depth.IsValid();
}

// Draws the camera's sky into whatever target is bound, whatever its clear flags are and without
// raising camera events. A null camera or a missing sky material leaves the device untouched.
void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    Material* material = camera != nullptr ? camera->GetSkyboxMaterial() : nullptr;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The sky has its own projection, built for the camera's near plane. This and the view stay
    // set on the device afterwards, so a caller that goes on drawing with other matrices must set
    // them again.
    device.SetProjectionMatrix(camera->GetSkyboxProjectionMatrix(camera->GetNear()));
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    RefreshCameraClipPlanes(device);
    if (clearDepth)
        device.Clear(kGfxClearDepthStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    RenderSkybox(material, *camera);
}
