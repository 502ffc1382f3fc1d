// The screen-sized textures of a camera's own view that a render may need before its
// scene is drawn: the depth texture (the opaque objects' shadow caster passes) and the
// depth-normals texture (the replacement pass of the depth-normals built-in shader).
// Both are render-pool temporaries published as global shader textures and handed back
// at the end of the render.

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
constexpr int kKeywordSoftParticlesOn = 22;
constexpr int kDepthNormalsFormat = 0;
constexpr DepthBufferFormat kDepthTexturesDepthBuffer = 2;
constexpr int kPointFilter = 0;
constexpr RenderTextureFormat kODSWorldFormat = 11;

// Null without quality settings, which the callers read as no shadows and no soft particles.
const QualitySetting* CurrentQualityLevel()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}

void PublishTexture(ShaderPassContext& passContext, const char* name, const Texture& texture)
{
    const TextureShaderSource source(texture);
    passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID(name)), &source);
}

constexpr GraphicsFormat kGraphicsFormatHalfRGBA = 48;
constexpr GraphicsFormat kGraphicsFormatB10G11R11 = 74;
constexpr GraphicsFormat kGraphicsFormatA2R10G10B10 = 75;
constexpr RenderTextureFormat kRTFormatARGBHalf = 2;
constexpr RenderTextureFormat kRTFormatARGB2101010 = 8;
constexpr RenderTextureFormat kRTFormatRGB111110Float = 22;
constexpr int kHDRModeR11G11B10 = 2;

bool RendersFormat(GraphicsFormat format) { return GetGraphicsCaps().IsFormatSupported(format, kUsageRender, 0); }

// A device that exists but is not active is reported as null, so one null check covers both cases
// for the callers.
IVRDevice* ActiveVRDevice()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->IsActive() ? device : nullptr;
}

// Rounds half up, so that -0.5 goes to 0 and -1.5 to -1.
int RoundHalfUp(float value) { return int(std::floor(value + 0.5f)); }

// The size and slices of the screen-sized textures: relative to the camera (-1, -1)
// in mono, the viewport's share of the eye texture in stereo, two slices where the
// device renders its eyes into an array.
struct DepthTexturesLayout
{
    int width = -1, height = -1;
    bool array = false;
    uint32_t flags = 0;
    DepthBufferFormat depthFormat = kDepthTexturesDepthBuffer;
};

// Depth-normals and ODS world textures pass true for depthFromDevice, the plain depth texture
// passes false and keeps the fixed depth format.
DepthTexturesLayout LayoutForCamera(const Camera& camera, bool depthFromDevice)
{
    DepthTexturesLayout layout;
    IVRDevice* device = ActiveVRDevice();
    if (camera.GetStereoEnabled() && device != nullptr)
    {
        const VREyeTextureDesc eyes = device->GetEyeTextureDesc();
        const Rectf& viewport = camera.GetNormalizedViewportRect();
        // Half of an eye texture 1441 pixels wide is 720.5 and becomes 721.
        layout.width = RoundHalfUp(viewport.width * float(eyes.width));
        layout.height = RoundHalfUp(viewport.height * float(eyes.height));
        layout.array = device->GetEyeTextureDimension() == kTexDim2DArray;
    }
    // Depends on the device alone, not on the camera being stereo: a mono camera rendered while a
    // device is active takes the device's depth format too.
    if (depthFromDevice && device != nullptr)
        layout.depthFormat = device->GetEyeTextureDepthFormat();
    if (camera.GetUsesDynamicResolution())
        layout.flags |= kTempBufferDynamicScale;
    if (layout.array)
        layout.flags |= kTempBufferArray;
    return layout;
}

// Gets a temporary from the pool and makes it the active target, so the callers can clear and draw
// right away. On null the active target is unchanged, and they have to return before their clear
// would hit it.
RenderTexture* RequestDepthTexturesTemporary(const DepthTexturesLayout& layout, RenderTextureFormat format, const char* name)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = nullptr;
    // An array texture goes through a full description, the only one of the two requests here that
    // sets a dimension and a slice count. The dynamic scale bit is translated from the pool's flag
    // to the texture's own.
    if (layout.array)
    {
        RenderTextureDesc desc;
        desc.width = layout.width;
        desc.height = layout.height;
        desc.antiAliasing = 1;
        desc.volumeDepth = 2;
        desc.colorFormat = format;
        desc.depthFormat = layout.depthFormat;
        desc.dimension = kTexDim2DArray;
        desc.shadowSamplingMode = 2;
        desc.flags = kRTFlagSRGB | kRTFlagFlip | ((layout.flags & kTempBufferDynamicScale) != 0 ? uint32_t(kRTFlagDynamicScale) : 0u);
        texture = pool->GetTempBuffer(desc);
    }
    else
        texture = pool->GetTempBuffer(layout.width, layout.height, layout.depthFormat, format, 0, layout.flags, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kPointFilter);
    RenderTexture::SetActive(texture, 0, -1, layout.array ? -1 : 0);
    return texture;
}

// Takes the pointer by reference and clears it, so releasing twice is harmless. The pointer is
// dropped even when the pool is already gone.
void ReleaseToPool(RenderTexture*& texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}
} // namespace

bool AreShadowsEnabled()
{
    // Without build settings the build counts as having shadows, as for the soft and
    // local-light checks.
    const BuildSettings* build = GetBuildSettings();
    if (build != nullptr && !build->HasShadows())
        return false;
    const QualitySetting* quality = CurrentQualityLevel();
    // Unlike missing build settings, missing quality settings mean no shadows.
    if (!GetGraphicsCaps().hasShadowMaps || quality == nullptr || quality->shadows == 0)
        return false;
    return quality->shadowDistance > 0.0f;
}

// The surface that is rendered to decides: first the target texture, then a color surface, then a
// depth surface. The camera's own setting counts only when none of them applies.
bool Camera::GetUsesDynamicResolution() const
{
    if (const Texture* target = GetTargetTexture(); target != nullptr && target->Is<RenderTexture>())
        return (static_cast<const RenderTexture*>(target)->GetDesc().flags & kRTFlagDynamicScale) != 0;
    // Back buffers are passed over here and below, so a camera drawing to the screen ends at its
    // own setting.
    if (const RenderSurfaceBase* color = m_TargetColorBuffer.object; color != nullptr && !color->backBuffer)
        return (color->flags & kSurfaceCreateDynamicScale) != 0;
    // The depth surface is asked only when there is no color surface object, as a color surface
    // that is not a back buffer has already answered above.
    if (const RenderSurfaceBase* depth = m_TargetDepthBuffer.object; depth != nullptr && !depth->backBuffer && m_TargetColorBuffer.object == nullptr)
        return (depth->flags & kSurfaceCreateDynamicScale) != 0;
    return m_AllowDynamicResolution && GetGraphicsCaps().hasDynamicResolution;
}

// Tries the HDR formats first, then the 10-bit one, then the active device's eye format, and ends
// at the default. Each format tried by capability must be renderable on this device, otherwise the
// next candidate gets its turn.
RenderTextureFormat Camera::GetTargetTextureFormat(bool hdrRequested, int pathFlag, uint32_t wideColorFlag)
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    const bool tierHDR = settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).useHDR;
    GfxDevice* device = GetUncheckedGfxDevice();
    // On OpenGL ES 2.0 a pathFlag of 1 rules HDR out, whatever the tier and the caller ask for.
    const bool gles2Path = device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20 && pathFlag == 1;
    if (tierHDR && hdrRequested && !gles2Path)
    {
        // The settings pointer is not tested again because tierHDR is true only when it is not
        // null. If the small float format is not wanted or not renderable, the half float format
        // is tried next.
        if (settings->GetTierSettings(GetGraphicsCaps().activeTier).hdrMode == kHDRModeR11G11B10 && RendersFormat(kGraphicsFormatB10G11R11))
            return kRTFormatRGB111110Float;
        if (RendersFormat(kGraphicsFormatHalfRGBA))
            return kRTFormatARGBHalf;
    }
    if ((wideColorFlag & 1u) == 0 && RendersFormat(kGraphicsFormatA2R10G10B10))
        return kRTFormatARGB2101010;
    IVRDevice* vr = ActiveVRDevice();
    // The eye format is read only from an active device that already has an eye texture.
    if (vr == nullptr || vr->GetEyeTexture(0) == nullptr)
        return kRTFormatDefault;
    return RenderTextureFormat(vr->GetEyeTextureDesc().words[0]);
}

void Camera::RenderDepthTextures(CullResults& results, SharedCameraRenderData& shared, uint32_t flags)
{
    (void)flags;
    ShaderPassContext& passContext = GetCameraPassContext();
    // Switched off first, so that the state left by the camera rendered before does not carry
    // over. It comes back on only where this camera has a depth source for it.
    passContext.keywords.Disable(kKeywordSoftParticlesOn);
    const QualitySetting* quality = CurrentQualityLevel();
    const bool softParticles = !m_Orthographic && quality != nullptr && quality->softParticles;
    const int path = CalculateRenderingPath();
    const bool deferred = path == kRenderPathLegacyDeferred || path == kRenderPathDeferred;
    // Enabled ahead of the mode tests because a deferred camera may end up drawing no depth
    // texture here at all, yet its scene depth is available from its own targets.
    if (softParticles && deferred)
        passContext.keywords.Enable(kKeywordSoftParticlesOn);

    // Works on a copy, so the textures added or dropped below for this render do not change what
    // the user set on the camera.
    int mode = m_DepthTextureMode;
    // A device that samples its depth buffer gives the deferred paths the scene's depth
    // from their own targets; on any other a deferred camera draws a depth texture.
    const bool depthFromDeferredTargets = GetGraphicsCaps().hasDepthTextures;
    if (deferred && !depthFromDeferredTargets)
        mode |= kDepthTextureDepth;
    if (!deferred)
    {
        // Screen-space shadows of a cascaded directional light sample the camera depth.
        GraphicsSettings* settings = GetGraphicsSettings();
        const bool cascades = settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
        const bool screenSpaceShadows = settings != nullptr && settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode != 0;
        // Reads the active lights, so these must already be in results. A replacement shader rules
        // this case out, and a depth texture the user asked for stays in the mode either way.
        if (results.replacementShader == nullptr && cascades && screenSpaceShadows && results.activeLights.anyDirectionalShadows != 0 && AreShadowsEnabled())
            mode |= kDepthTextureDepth;
    }
    // The request is dropped because the deferred targets already supply the depth. With the next
    // test, a deferred camera on such a device that asked for both textures draws neither and
    // returns below.
    if (deferred && depthFromDeferredTargets)
        mode &= ~kDepthTextureDepth;
    if (deferred)
        mode &= ~kDepthTextureDepthNormals;
    // Nothing to draw, a device that cannot render depth textures, or an invalid camera all end
    // here, before the keyword is enabled for a forward camera.
    if ((mode & (kDepthTextureDepth | kDepthTextureDepthNormals)) == 0 || !GetGraphicsCaps().hasDepthRenderTextures || !IsValidToRender())
        return;
    // A forward camera gets soft particles only when its depth texture is going to be drawn, as
    // the particles fade against that depth.
    if ((mode & kDepthTextureDepth) != 0 && softParticles)
        passContext.keywords.Enable(kKeywordSoftParticlesOn);

    bool rendered = false;
    if ((mode & kDepthTextureDepth) != 0)
    {
        RenderDepthTexture(results, shared);
        rendered = true;
    }
    if ((mode & kDepthTextureDepthNormals) != 0)
    {
        RenderDepthNormalsTexture(shared);
        rendered = true;
    }
    // The OpenGL ES devices leave the depth textures bound: the camera's target comes back.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (rendered && device != nullptr &&
        (device->GetRenderer() == kGfxRendererOpenGLES20 || device->GetRenderer() == kGfxRendererOpenGLES3x || int(device->GetRenderer()) == 17))
    {
        // Only a render texture can be made active again this way; any other target is passed as
        // null.
        RenderTexture* target = m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture->Is<RenderTexture>() ? static_cast<RenderTexture*>(m_CurrentTargetTexture)
                                                                                                                   : nullptr;
        RenderTexture::SetActive(target, 0, -1, 0);
    }
}

void Camera::RenderDepthTexture(CullResults& results, SharedCameraRenderData& shared)
{
    // The old temporary goes back before the new one is requested, so the pool may hand the same
    // one out again. It also leaves the member null if the request fails.
    ReleaseToPool(m_DepthTexture);
    m_DepthTexture = RequestDepthTexturesTemporary(LayoutForCamera(*this, false), kRTFormatDepth, "Camera DepthTexture");
    if (m_DepthTexture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Clears the new texture, not the camera's target, because the request above has made it
    // active. Pixels that no shadow caster covers keep this value.
    device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    ShaderPassContext& passContext = GetCameraPassContext();
    SetupRender(passContext, ExtractRenderState(), 0);
    // Events 0 and 1 enclose the depth pass, and the second one fires after publishing, so what
    // runs there can already sample the texture.
    InvokeRenderEvent(0, passContext);
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    // Without a hook nothing is drawn, but the cleared texture is still published, so shaders find
    // a valid one under both names.
    if (hooks.renderDepthPass != nullptr)
        hooks.renderDepthPass(shared, results.replacementShader, results.replacementTag, passContext);
    // Drawing mirrored objects can leave the winding flipped, so it is reset before anything else
    // is drawn.
    device.SetObjectFlipWinding(false);
    PublishTexture(passContext, "_CameraDepthTexture", *m_DepthTexture);
    PublishTexture(passContext, "_LastCameraDepthTexture", *m_DepthTexture);
    InvokeRenderEvent(1, passContext);
}

void Camera::RenderDepthNormalsTexture(SharedCameraRenderData& shared)
{
    // Looked up before anything is released or requested: with the built-in shader disabled the
    // method leaves the textures and the active target as they were.
    const Shader* shader = GetEnabledBuiltinShader(kBuiltinShaderDepthNormals);
    if (shader == nullptr)
        return;
    ReleaseToPool(m_DepthNormalsTexture);
    m_DepthNormalsTexture = RequestDepthTexturesTemporary(LayoutForCamera(*this, true), kDepthNormalsFormat, "Camera DepthNormalsTexture");
    if (m_DepthNormalsTexture == nullptr)
        return;
    RenderIntoTextureWithReplacementShader(*m_DepthNormalsTexture, shared, shader, ColorRGBAf(0.5f, 0.5f, 1, 1), "_CameraDepthNormalsTexture",
                                           "_LastCameraDepthNormalsTexture", 2, 3);
}

// Draws into whatever target is active, so the texture passed in must already be the active one,
// as it is after RequestDepthTexturesTemporary. The parameter itself is used only for publishing
// under the two names.
void Camera::RenderIntoTextureWithReplacementShader(RenderTexture& texture, SharedCameraRenderData& shared, const Shader* shader, const ColorRGBAf& clearColor,
                                                    const char* firstProperty, const char* secondProperty, int beforeEvent, int afterEvent)
{
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    ShaderPassContext& passContext = GetCameraPassContext();
    SetupRender(passContext, ExtractRenderState(), 0);
    InvokeRenderEvent(beforeEvent, passContext);
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.renderReplacementPass != nullptr)
        hooks.renderReplacementPass(shared, shader, kShaderTagRenderType, passContext);
    device.SetObjectFlipWinding(false);
    PublishTexture(passContext, firstProperty, texture);
    PublishTexture(passContext, secondProperty, texture);
    InvokeRenderEvent(afterEvent, passContext);
}

void Camera::RenderODSWorldTexture(SharedCameraRenderData& shared)
{
    // The shader found is kept in the member, so the lookup runs once for a camera.
    if (m_ODSWorldShader == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        m_ODSWorldShader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-ODSWorldTexture") : nullptr;
        if (m_ODSWorldShader == nullptr)
        {
            ErrorStringObject("Unable to find ODSWorldTexture shader", GetInstanceID());
            // The fallback is stored as well, so after one error message later calls use it
            // without searching again. While neither shader is found the member stays null, and
            // each call searches and reports again.
            m_ODSWorldShader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
        }
    }
    ReleaseToPool(m_ODSWorldTexture);
    m_ODSWorldTexture = RequestDepthTexturesTemporary(LayoutForCamera(*this, true), kODSWorldFormat, "Camera ODSWorldTexture");
    if (m_ODSWorldTexture == nullptr)
        return;
    // Both names are the same because this texture has no "last camera" twin; the second publish
    // just repeats the first. The events are the ones the depth-normals pass uses.
    RenderIntoTextureWithReplacementShader(*m_ODSWorldTexture, shared, m_ODSWorldShader, ColorRGBAf(0, 0, 0, 1), "_CameraODSWorldTexture",
                                           "_CameraODSWorldTexture", 2, 3);
}

// Gives back only the depth and depth-normals textures. The ODS world and motion vector textures
// have their own release paths below, so they can outlive this call.
void Camera::ReleaseDepthTextures()
{
    ReleaseToPool(m_DepthTexture);
    ReleaseToPool(m_DepthNormalsTexture);
}

void Camera::SetMotionVectorTexture(RenderTexture* texture)
{
    // The camera takes over the texture it is given and returns the one it held to the pool.
    // Setting the same texture again must not release it, and passing null releases the old one
    // without a successor.
    if (texture != m_MotionVectorTexture)
        ReleaseToPool(m_MotionVectorTexture);
    m_MotionVectorTexture = texture;
}

void Camera::ReleaseODSWorldTexture() { ReleaseToPool(m_ODSWorldTexture); }
