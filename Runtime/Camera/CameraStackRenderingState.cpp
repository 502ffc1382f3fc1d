/*
 * Groups consecutive cameras that draw to the same place into stacks, picks where each stack
 * renders, and hands out that texture. BuildCameraStacks merges the cameras' wishes into flags,
 * InitForStack or InitForCamera copies those flags and settles the target type, and the query
 * methods then answer from that type, the current camera and the current eye. The stack's own
 * texture is allocated on the first GetOrCreateStackTarget call and kept, like the builtin
 * temporaries, until ReleaseStackTargets. Cameras rendered alone go through CameraRenderingScope,
 * which makes its state the render manager's current one and puts the previous one back at the
 * end.
 */
#include "Runtime/Camera/CameraStackRenderingState.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kStackRenderingPathDeferred = 2;
constexpr int kStackRenderingPathLegacyDeferred = 3;
constexpr uint32_t kStackClearSolidOrSkyboxless = 3;
constexpr uint32_t kStackClearNothing = 4;
constexpr uint32_t kStackTargetFlags = kRTFlagFlip | kRTFlagSRGB | kRTFlagAutoGenerateMips;
// Tolerance within which a stereo viewport still counts as covering the whole eye; CameraStackKey
// compares viewports exactly instead.
constexpr float kViewportEpsilon = 0.000001f;

// Stacks hold instance IDs, not pointers, so a lookup may give null at any time and callers have
// to check. ID 0 stands for no camera, and an object of another type also gives null.
Camera* ResolveStackCamera(int32_t id) { return id != 0 ? dynamic_cast<Camera*>(Object::IDToPointer(id)) : nullptr; }

bool CameraHasImageEffects(const Camera& camera) { return !camera.GetOpaqueImageFilters().empty() || !camera.GetImageFilters().empty(); }

bool IsDeferredPath(Camera& camera)
{
    const int path = camera.CalculateRenderingPath();
    return path == kStackRenderingPathDeferred || path == kStackRenderingPathLegacyDeferred;
}

// HDR needs the active graphics tier to allow it as well as the camera; without graphics settings
// the answer is no.
bool TierWantsHDR()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).useHDR;
}

bool DeviceSupportsDynamicResolution() { return GetGraphicsCaps().hasDynamicResolution; }

RenderTextureFormat StackColorFormat(bool hdr) { return hdr ? kRTFormatDefaultHDR : kRTFormatDefault; }

// The Is check guards the static_cast. A target that is some other kind of texture gives null,
// just like having no target.
RenderTexture* AsStackRenderTexture(Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}

// The VR device's eye texture of an eye (one texture may serve both), null without one.
RenderTexture* VREyeTexture(int eye)
{
    IVRDevice* vr = GetIVRDevice();
    return vr != nullptr ? static_cast<RenderTexture*>(vr->GetEyeTexture(eye)) : nullptr;
}

// An eye-texture size scaled by the viewport's share, rounded half up.
int32_t ScaledEyeSize(int32_t size, float share) { return int32_t(std::floor(float(size) * share + 0.5f)); }
} // namespace

// Fills only the first color buffer slot; the others keep their defaults. The device's back buffer
// is not counted as explicit, so a camera drawing to the screen has a count of 0, while one given
// its own buffer has 1. With no device there is nothing to exclude and a non-null buffer counts.
CameraStackKey CameraStackKey::FromCamera(Camera& camera)
{
    CameraStackKey key;
    key.viewport = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTexture();
    key.colorBuffers[0] = camera.GetTargetColorBuffer().object;
    key.depthBuffer = camera.GetTargetDepthBuffer().object;
    key.targetDisplay = camera.GetTargetDisplay();
    RenderSurfaceBase* backBuffer = HasGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface().object : nullptr;
    for (RenderSurfaceBase* buffer : key.colorBuffers)
        if (buffer != nullptr && buffer != backBuffer)
            ++key.explicitColorBufferCount;
    key.stereoEnabled = camera.GetStereoEnabled();
    return key;
}

// Viewports are compared without tolerance, so widths of 0.5 and 0.5000001 split cameras into
// separate stacks. explicitColorBufferCount is left out of the comparison because it is derived
// from the buffers, which are compared.
bool CameraStackKey::operator==(const CameraStackKey& other) const
{
    if (targetDisplay != other.targetDisplay || stereoEnabled != other.stereoEnabled || viewport.x != other.viewport.x || viewport.y != other.viewport.y ||
        viewport.width != other.viewport.width || viewport.height != other.viewport.height || targetTexture != other.targetTexture ||
        depthBuffer != other.depthBuffer)
        return false;
    return std::equal(std::begin(colorBuffers), std::end(colorBuffers), std::begin(other.colorBuffers));
}

// Gives a sample count from 1 to 8, where 1 means no anti-aliasing: a setting of 0 becomes 1 and
// 16 becomes 8. Devices without multisampling and a missing quality object also give 1.
int GetQualityAntiAliasing()
{
    if (!GetGraphicsCaps().hasMultiSample)
        return 1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? std::clamp(int(quality->GetCurrent().antiAliasing), 1, 8) : 1;
}

// Merges only neighbours in the given order: cameras with keys A, A, B, A make three stacks, since
// joining the last A to the first would draw it before B. Missing and disabled cameras are skipped
// and do not break a run. Previous contents of out are discarded.
void BuildCameraStacks(const std::vector<int32_t>& cameraIDs, std::vector<CameraStack>& out)
{
    out.clear();
    bool hasPrevious = false;
    CameraStackKey previous;
    for (int32_t id : cameraIDs)
    {
        Camera* camera = ResolveStackCamera(id);
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        const CameraStackKey key = CameraStackKey::FromCamera(*camera);
        // The first camera must open a stack even if its key equals a default-constructed one;
        // without hasPrevious, out.back() below would be called on an empty vector.
        if (!hasPrevious || !(key == previous))
            out.emplace_back();
        hasPrevious = true;
        previous = key;
        CameraStack& stack = out.back();
        stack.cameras.push_back(id);
        stack.key = key;
        // The flags are ORed because the cameras of a stack share one target: a single camera with
        // image effects sends the whole stack through an intermediate.
        stack.needsIntermediate |= CameraHasImageEffects(*camera) || camera->GetForceIntoRenderTexture();
        stack.hdr |= camera->GetHDR();
        stack.msaa |= camera->GetAllowMSAA();
        stack.dynamicResolution |= camera->GetAllowDynamicResolution() && DeviceSupportsDynamicResolution();
        stack.deferred |= IsDeferredPath(*camera);
    }
    // These limits wait until the stacks are complete, because a later camera can still turn a
    // stack deferred.
    const int antiAliasing = GetQualityAntiAliasing();
    const bool tierHDR = TierWantsHDR();
    for (CameraStack& stack : out)
    {
        // One deferred camera switches MSAA off for all: if the first camera allows it and the
        // second is deferred, msaa ends up false.
        if (stack.deferred || antiAliasing <= 1)
            stack.msaa = false;
        if (!tierHDR)
            stack.hdr = false;
    }
}

CameraStackRenderingState::~CameraStackRenderingState() { ReleaseStackTargets(); }

// Forgets the builtin slots without returning them to the pool and leaves m_StackTarget alone, so
// ReleaseStackTargets has to run first if buffers are still held.
void CameraStackRenderingState::Reset()
{
    for (RenderTexture*& slot : m_Builtin)
        slot = nullptr;
    m_TargetType = kStackTargetBackBuffer;
    m_CurrentCamera = m_FirstCamera = m_LastCamera = m_LeftEyeCamera = m_RightEyeCamera = 0;
    m_OverrideTarget = nullptr;
    m_Key = CameraStackKey();
    m_CurrentEye = 0;
    m_NeedsIntermediate = m_HDR = m_Deferred = m_MSAA = m_DynamicResolution = m_HasCommandBuffers = false;
    m_IsFirstStack = true;
}

// Leaves the current camera, current eye and override target as they were; the caller sets the
// current camera before asking for targets. A stack target still allocated from an earlier stack
// would be reused with its old size and format, so release it before starting another stack.
void CameraStackRenderingState::InitForStack(const CameraStack& stack, bool isFirstStack)
{
    m_Key = stack.key;
    m_NeedsIntermediate = stack.needsIntermediate;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_DynamicResolution = stack.dynamicResolution;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_IsFirstStack = isFirstStack;
    m_FirstCamera = stack.cameras.empty() ? 0 : stack.cameras.front();
    m_LastCamera = stack.cameras.empty() ? 0 : stack.cameras.back();
    m_LeftEyeCamera = m_RightEyeCamera = 0;
    if (Camera* last = ResolveStackCamera(m_LastCamera))
    {
        // Target eye 1 is the left eye and 2 the right; other values leave both eye cameras at 0.
        const int eye = last->GetTargetEye();
        if (eye == 1)
            m_LeftEyeCamera = m_LastCamera;
        else if (eye == 2)
            m_RightEyeCamera = m_LastCamera;
        // A stereo camera just before an eye camera renders the other eye.
        if (stack.cameras.size() >= 2 && (eye == 1 || eye == 2))
        {
            // With cameras 5 (stereo) and 9 (target eye 2), the right eye camera becomes 9 and the
            // left becomes 5.
            const int32_t otherID = stack.cameras[stack.cameras.size() - 2];
            if (Camera* other = ResolveStackCamera(otherID); other != nullptr && other->GetStereoEnabled())
                (eye == 1 ? m_RightEyeCamera : m_LeftEyeCamera) = otherID;
        }
    }
    // Comes last because the choice reads the key and flags copied above.
    ComputeTargetType(stack.cameras);
}

// Treats the camera as a stack of one, so it is first, current and last at once. The flags follow
// the same limits as BuildCameraStacks: no HDR without the tier, no MSAA when deferred or at a
// quality of 1.
void CameraStackRenderingState::InitForCamera(Camera& camera)
{
    m_IsFirstStack = true;
    m_NeedsIntermediate = CameraHasImageEffects(camera) || camera.GetForceIntoRenderTexture();
    m_HDR = camera.GetHDR() && TierWantsHDR();
    m_Deferred = IsDeferredPath(camera);
    m_MSAA = !m_Deferred && camera.GetAllowMSAA() && GetQualityAntiAliasing() > 1;
    m_DynamicResolution = camera.GetAllowDynamicResolution() && DeviceSupportsDynamicResolution();
    m_HasCommandBuffers = false;
    m_Key = CameraStackKey::FromCamera(camera);
    m_CurrentCamera = m_FirstCamera = m_LastCamera = camera.GetInstanceID();
    ComputeTargetType({camera.GetInstanceID()});
    // Needs the target type from the line above. The camera is handed null when the type is the
    // back buffer, or its own target with no override set.
    camera.SetCurrentTargetTexture(GetOrCreateStackTarget());
}

void CameraStackRenderingState::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }
Camera* CameraStackRenderingState::GetCurrentCamera() const { return ResolveStackCamera(m_CurrentCamera); }
Camera* CameraStackRenderingState::GetFirstCamera() const { return ResolveStackCamera(m_FirstCamera); }
Camera* CameraStackRenderingState::GetLastCamera() const { return ResolveStackCamera(m_LastCamera); }
// The test against 0 keeps an empty stack with no current camera, where both IDs are 0, from
// counting as being at its last camera.
bool CameraStackRenderingState::IsLastCamera() const { return m_CurrentCamera != 0 && m_CurrentCamera == m_LastCamera; }

// An override target hides the target texture the cameras were set up with.
Texture* CameraStackRenderingState::KeyTargetTexture() const { return m_OverrideTarget != nullptr ? m_OverrideTarget : m_Key.targetTexture; }

void CameraStackRenderingState::ComputeTargetType(const std::vector<int32_t>& cameras)
{
    m_TargetType = m_Key.stereoEnabled ? ComputeStereoTargetType(cameras) : ComputeMonoTargetType();
}

// The order of the tests is the priority. A target texture is examined first, and with one set the
// image effect, dynamic resolution and quality tests further down are not reached.
CameraStackTargetType CameraStackRenderingState::ComputeMonoTargetType() const
{
    if (Texture* target = KeyTargetTexture())
    {
        const RenderTexture* texture = AsStackRenderTexture(target);
        if (texture != nullptr)
        {
            const RenderTextureFormat format = texture->GetColorFormat();
            const bool keepsHDR = IsHDRRenderTextureFormat(format) || format == kRTFormatDefaultHDR || texture->IsDepthFormat();
            // HDR color would be lost in a target of a lower range, and deferred stacks do not
            // draw straight into a multisampled one. So an HDR stack aimed at a non-HDR color
            // texture, or a deferred one aimed at a 4x texture, gets an intermediate.
            if ((m_HDR && !keepsHDR) || (m_Deferred && texture->GetAntiAliasing() > 1))
                return kStackTargetIntermediate;
        }
        return kStackTargetCameraTarget;
    }
    // Explicit buffers are drawn into directly even when the stack has image effects or HDR;
    // deferred stacks go on to the intermediate.
    if (!m_Deferred && m_Key.explicitColorBufferCount > 0)
        return kStackTargetCameraTarget;
    if (m_NeedsIntermediate || m_HDR || m_Deferred || m_DynamicResolution)
        return kStackTargetIntermediate;
    // The back buffer is used when the stack's MSAA wish agrees with the quality level. At a
    // quality of 4 with MSAA refused by the cameras, the stack gets an intermediate instead, which
    // MonoStackTargetDesc gives 1 sample.
    if (m_MSAA || GetQualityAntiAliasing() == 1)
        return kStackTargetBackBuffer;
    return kStackTargetIntermediate;
}

// Drawing straight into the eye textures is the exception: it takes the first stack, a full
// viewport, an existing eye texture and none of the features that need an intermediate. Only then
// does the MSAA support of the device matter.
CameraStackTargetType CameraStackRenderingState::ComputeStereoTargetType(const std::vector<int32_t>& cameras) const
{
    bool flaggedCommandBuffer = false;
    bool (*hasFlagged)(Camera&) = GetCameraRenderHooks().hasFlaggedCommandBuffers;
    // The hook may be unset, and its answer matters only with MSAA; one flagged camera is enough,
    // so the search stops there.
    if (m_MSAA && hasFlagged != nullptr)
        for (int32_t id : cameras)
            if (Camera* camera = ResolveStackCamera(id); camera != nullptr && hasFlagged(*camera))
            {
                flaggedCommandBuffer = true;
                break;
            }
    const Rectf& v = m_Key.viewport;
    const bool fullViewport = std::fabs(v.x) <= kViewportEpsilon && std::fabs(v.y) <= kViewportEpsilon && std::fabs(v.width - 1.0f) <= kViewportEpsilon &&
                              std::fabs(v.height - 1.0f) <= kViewportEpsilon;
    const bool hasEyeTexture = VREyeTexture(0) != nullptr;
    if (!fullViewport || !hasEyeTexture || m_NeedsIntermediate || m_HDR || m_Deferred || flaggedCommandBuffer || !m_IsFirstStack)
        return kStackTargetStereoIntermediate;
    if (!m_MSAA)
        return kStackTargetStereoEyeTextures;
    // Anti-aliased eyes render straight into the eye textures only where the device can
    // bind multisampled textures of their dimension; elsewhere into a copy laid out like them.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device pointer needs no check here: hasEyeTexture was true, and VREyeTexture gives a
    // texture only when there is a device.
    switch (GetIVRDevice()->GetEyeTextureDesc().words[kVREyeWordDimension])
    {
    case kTexDim2DArray:
        return caps.hasBindMultisampledTexture2DArray ? kStackTargetStereoEyeTextures : kStackTargetStereoEyeCopy;
    case kTexDim2D:
        return caps.hasBindMultisampledTexture ? kStackTargetStereoEyeTextures : kStackTargetStereoEyeCopy;
    default:
        return kStackTargetStereoEyeTextures;
    }
}

// Looks up a target without allocating one; that is left to GetOrCreateStackTarget. A null result
// covers the back buffer as well as a camera whose target is no render texture.
RenderTexture* CameraStackRenderingState::QueryTarget(bool wantIntermediate) const
{
    switch (m_TargetType)
    {
    case kStackTargetBackBuffer:
        return nullptr;
    case kStackTargetCameraTarget:
        if (m_OverrideTarget != nullptr)
            return m_OverrideTarget;
        if (!IsLastCamera())
            if (Camera* camera = GetCurrentCamera())
                return AsStackRenderTexture(camera->GetTargetTexture());
        return nullptr;
    case kStackTargetIntermediate:
        // wantIntermediate matters only for the last camera, which can leave the intermediate and
        // write to its own destination. In a stack of A, B and C, A and B get the shared texture
        // either way, and C gets it only when asking for it.
        if (!wantIntermediate && IsLastCamera())
        {
            Camera* camera = GetCurrentCamera();
            return camera != nullptr ? AsStackRenderTexture(camera->GetTargetTexture()) : nullptr;
        }
        return m_StackTarget.GetTexture(m_CurrentEye);
    default:
        return QueryStereoTarget(wantIntermediate);
    }
}

// In a stereo intermediate stack, a camera that is neither an eye camera nor the last keeps
// drawing into the shared texture. The eye cameras and the last one write to the VR eye texture
// unless the caller wants the intermediate.
RenderTexture* CameraStackRenderingState::QueryStereoTarget(bool wantIntermediate) const
{
    const bool intermediateCamera = m_CurrentCamera != m_LeftEyeCamera && m_CurrentCamera != m_RightEyeCamera && !IsLastCamera();
    switch (m_TargetType)
    {
    case kStackTargetStereoEyeCopy:
        return m_StackTarget.GetTexture(m_CurrentEye);
    case kStackTargetStereoEyeTextures:
        return VREyeTexture(m_CurrentEye);
    case kStackTargetStereoIntermediate:
        return wantIntermediate || intermediateCamera ? m_StackTarget.GetTexture(m_CurrentEye) : VREyeTexture(m_CurrentEye);
    default:
        ErrorString(FormatString("Unknown camera stack stereo target type: %d.", int(m_TargetType)).c_str());
        return nullptr;
    }
}

// Tells where the picture ends up and skips any intermediate or eye copy on the way. Null means
// the back buffer, no current camera, or a target that is not a render texture.
RenderTexture* CameraStackRenderingState::GetFinalTarget() const
{
    switch (m_TargetType)
    {
    case kStackTargetBackBuffer:
        return nullptr;
    case kStackTargetStereoIntermediate:
    case kStackTargetStereoEyeTextures:
    case kStackTargetStereoEyeCopy:
        return VREyeTexture(m_CurrentEye);
    default:
    {
        Camera* camera = GetCurrentCamera();
        return camera != nullptr ? AsStackRenderTexture(camera->GetTargetTexture()) : nullptr;
    }
    }
}

// With an override, its own creation flag decides and the stack's dynamic resolution setting is
// ignored.
bool CameraStackRenderingState::UsesDynamicScaling() const
{
    if (m_OverrideTarget != nullptr)
        return (m_OverrideTarget->GetDesc().flags & kRTFlagDynamicScale) != 0;
    return m_DynamicResolution;
}

// Every camera of the stack gets the same texture for an eye, so each draws on top of the ones
// before it. The types that draw to an existing destination return early and allocate nothing.
RenderTexture* CameraStackRenderingState::GetOrCreateStackTarget()
{
    switch (m_TargetType)
    {
    case kStackTargetCameraTarget:
        return m_OverrideTarget;
    case kStackTargetBackBuffer:
        return nullptr;
    case kStackTargetStereoEyeTextures:
        return VREyeTexture(m_CurrentEye);
    default:
        break;
    }
    // The description is read only on this first allocation; later changes to the flags or target
    // type have no effect on the texture until it is released.
    if (!m_StackTarget.IsAllocated())
        m_StackTarget.Allocate(m_TargetType == kStackTargetIntermediate ? MonoStackTargetDesc() : StereoStackTargetDesc());
    RenderTexture* texture = m_StackTarget.GetTexture(m_CurrentEye);
    // The cameras draw into it upside down unless the device's textures start at the top:
    // the blit to the screen reads it flipped.
    if (texture != nullptr && RenderTexture::NeedsProjectionFlip(texture))
        texture->CorrectVerticalTexelSize(false);
    return texture;
}

RenderTextureDesc CameraStackRenderingState::MonoStackTargetDesc() const
{
    RenderTextureDesc desc;
    desc.width = desc.height = -1;
    // The quality level applies only if the stack kept MSAA: at a quality of 8 with m_MSAA false,
    // the target has 1 sample.
    desc.antiAliasing = m_MSAA ? GetQualityAntiAliasing() : 1;
    desc.colorFormat = StackColorFormat(m_HDR);
    desc.depthFormat = 2;
    desc.flags = kStackTargetFlags | (UsesDynamicScaling() ? kRTFlagDynamicScale : 0u);
    return desc;
}

// Copies the layout of the eye textures so that the result can be copied into them, and uses the
// default eye description without a VR device. The size shrinks with the viewport: an eye 1001
// wide at a share of 0.5 gives floor(501.0), or 501.
RenderTextureDesc CameraStackRenderingState::StereoStackTargetDesc() const
{
    RenderTextureDesc desc;
    desc.antiAliasing = m_MSAA ? GetQualityAntiAliasing() : 1;
    desc.colorFormat = StackColorFormat(m_HDR);
    desc.depthFormat = 2;
    IVRDevice* vr = GetIVRDevice();
    const VREyeTextureDesc eyes = vr != nullptr ? vr->GetEyeTextureDesc() : kDefaultVREyeTextureDesc;
    desc.width = ScaledEyeSize(eyes.width, m_Key.viewport.width);
    desc.height = ScaledEyeSize(eyes.height, m_Key.viewport.height);
    desc.volumeDepth = eyes.volumeDepth;
    desc.dimension = eyes.words[kVREyeWordDimension];
    desc.vrUsage = eyes.words[kVREyeWordVRUsage];
    const uint32_t eyeFlags = uint32_t(eyes.words[kVREyeWordFlags]);
    uint32_t flags = kStackTargetFlags;
    if (m_TargetType == kStackTargetStereoEyeCopy)
    {
        // The copy resolves into the eye textures later; it is flipped like them.
        const bool flipped = GetGraphicsCaps().textureOriginIsTop || (eyeFlags & kRTFlagFlip) != 0;
        flags = (flipped ? kRTFlagFlip : 0u) | kRTFlagNoResolve | kRTFlagSRGB | kRTFlagAutoGenerateMips;
    }
    // Of the eye textures' other flags only sampleable depth is taken over, for intermediates and
    // copies alike.
    flags |= eyeFlags & kRTFlagSampleableDepth;
    if (UsesDynamicScaling())
        flags |= kRTFlagDynamicScale;
    else
        flags &= ~kRTFlagDynamicScale;
    desc.flags = flags;
    return desc;
}

// Must run before ReleaseStackTargets, since the copy reads the stack target. Mono stacks and runs
// without a VR device do nothing.
void CameraStackRenderingState::FinishStereoStack()
{
    IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr || (m_TargetType != kStackTargetStereoIntermediate && m_TargetType != kStackTargetStereoEyeTextures &&
                          m_TargetType != kStackTargetStereoEyeCopy))
        return;
    // Stacks that drew straight into the eye textures have no stack target, so there is nothing to
    // copy. The copy has to precede the blit, or the screen would show the eyes without this
    // stack.
    if (m_StackTarget.IsAllocated() && !m_StackTarget.IsNull())
    {
        VREyeTexturePair pair = {m_StackTarget.GetTexture(0), m_StackTarget.GetTexture(1)};
        vr->CopyEyeTextures(&pair, m_TargetType == kStackTargetStereoEyeCopy ? 1 : 0);
    }
    vr->OnCameraTargetChanged(GetCurrentCamera());
    vr->BlitEyeTexturesToScreen();
}

// True only while the first camera is current, the stack draws to neither the back buffer nor a
// camera's own target, and the clear flags are 3 or 4.
bool CameraStackRenderingState::IsFirstCameraNotClearingColor() const
{
    if (m_TargetType == kStackTargetCameraTarget || m_TargetType == kStackTargetBackBuffer)
        return false;
    const Camera* camera = GetCurrentCamera();
    return camera != nullptr && m_CurrentCamera == m_FirstCamera &&
           (camera->GetClearFlags() == kStackClearSolidOrSkyboxless || camera->GetClearFlags() == kStackClearNothing);
}

// Creates one buffer per type and hands it out until ReleaseStackTargets. The first request fixes
// size and format: after 512x512, a request of the same type for 256x256 still gets the 512x512
// buffer. The pool owns the memory, so callers must not release the result themselves.
RenderTexture* CameraStackRenderingState::GetTemporaryBuiltinRenderTexture(int type, int width, int height, DepthBufferFormat depthFormat,
                                                                          RenderTextureFormat colorFormat, int readWrite, uint32_t requestFlags,
                                                                          int antiAliasing)
{
    // Tested before the range check because this type means whatever is active now and has no
    // slot.
    if (type == kBuiltinRenderTextureCurrentActive)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return nullptr;
    if (m_Builtin[type] != nullptr)
        return m_Builtin[type];
    if (UsesDynamicScaling())
        requestFlags |= kTempBufferDynamicScale;
    int volumeDepth = 1;
    // Kept for the warning, which reports what the caller asked for and not the eye sizes put in
    // below.
    const int requestedWidth = width, requestedHeight = height;
    if (m_TargetType == kStackTargetStereoIntermediate)
        if (IVRDevice* vr = GetIVRDevice())
        {
            const VREyeTextureDesc eyes = vr->GetEyeTextureDesc();
            // A size of -1 becomes the eye size scaled by the viewport, so 2000 at a share of 0.5
            // gives 1000. Outside stereo intermediates, -1 goes to the pool unchanged.
            if (width == -1)
                width = ScaledEyeSize(eyes.width, m_Key.viewport.width);
            if (height == -1)
                height = ScaledEyeSize(eyes.height, m_Key.viewport.height);
            if (eyes.words[kVREyeWordDimension] == kTexDim2DArray)
            {
                // Two slices, one for each eye, to match eye textures that are arrays.
                volumeDepth = 2;
                requestFlags |= kTempBufferArray;
            }
        }
    RenderBufferManager* pool = GetRenderBufferManager();
    m_Builtin[type] =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, readWrite, requestFlags, antiAliasing, 0, volumeDepth) : nullptr;
    // A failed slot stays null, so the next request for the type tries again and warns again if it
    // fails.
    if (m_Builtin[type] == nullptr)
        WarningString(FormatString("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)", type,
                                   requestedWidth, requestedHeight, int(colorFormat), int(depthFormat))
                          .c_str());
    return m_Builtin[type];
}

// Creates nothing: null means the type is out of range or has not been requested since the last
// release.
RenderTexture* CameraStackRenderingState::GetBuiltinRenderTexture(int type) const
{
    if (type == kBuiltinRenderTextureCurrentActive)
        return RenderTexture::GetActive();
    return type >= 0 && type < kBuiltinRenderTextureTypeCount ? m_Builtin[type] : nullptr;
}

// Can be called repeatedly, because the slots are cleared and the stack target is released only
// while allocated. That matters for CameraRenderingScope, whose destructor calls it before the
// state's own destructor does so again.
void CameraStackRenderingState::ReleaseStackTargets()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    for (RenderTexture*& slot : m_Builtin)
    {
        if (slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    if (m_StackTarget.IsAllocated())
        m_StackTarget.Release();
}

// Remembers the manager's camera and state before replacing them, so scopes can nest. The manager
// keeps a raw pointer to m_State, so the scope must stay at one address for as long as it lives.
CameraRenderingScope::CameraRenderingScope(Camera& camera)
{
    RenderManager* manager = GetRenderManager();
    if (manager != nullptr)
    {
        m_PreviousCamera = manager->GetCurrentCamera();
        m_PreviousState = manager->GetCurrentStackState();
        manager->SetCurrentCamera(&camera);
        manager->SetCurrentStackState(&m_State);
    }
    m_State.InitForCamera(camera);
}

// Nested scopes have to end in reverse order of creation, otherwise the manager would be handed
// back a state that no longer exists.
CameraRenderingScope::~CameraRenderingScope()
{
    m_State.ReleaseStackTargets();
    if (RenderManager* manager = GetRenderManager())
    {
        manager->SetCurrentCamera(m_PreviousCamera);
        manager->SetCurrentStackState(m_PreviousState);
    }
}

namespace
{
// Holds the scopes by unique_ptr because growing the vector would otherwise move them and break
// the manager's pointer to their state.
std::vector<std::unique_ptr<CameraRenderingScope>>& StandaloneScopes()
{
    static std::vector<std::unique_ptr<CameraRenderingScope>> s_Scopes;
    return s_Scopes;
}

void BeginStandaloneCameraStack(Camera& camera) { StandaloneScopes().push_back(std::make_unique<CameraRenderingScope>(camera)); }

// Ignores which camera is passed and ends the newest scope, so begin and end calls must be paired
// like brackets. An end with no open scope does nothing.
void EndStandaloneCameraStack(Camera&)
{
    if (!StandaloneScopes().empty())
        StandaloneScopes().pop_back();
}

Texture* CurrentCameraStackTarget(Camera& camera)
{
    RenderManager* manager = GetRenderManager();
    CameraStackRenderingState* state = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (state == nullptr)
        return nullptr;
    // Set first so that later queries on the state, such as IsLastCamera, refer to the camera now
    // drawing.
    state->SetCurrentCamera(&camera);
    return state->GetOrCreateStackTarget();
}
} // namespace

// Fills three entries of the hook table. hasFlaggedCommandBuffers, which ComputeStereoTargetType
// reads, is not set here and may stay null.
void InstallCameraStackHooks()
{
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.beginCameraStack = &BeginStandaloneCameraStack;
    hooks.endCameraStack = &EndStandaloneCameraStack;
    hooks.cameraStackTarget = &CurrentCameraStackTarget;
}
