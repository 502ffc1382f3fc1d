/*
 * Creates the textures a VR device's eyes are rendered into, rotates through the device's buffers,
 * and copies finished eyes to the device and to the mirror view. CreateTextures decides whether
 * rendering goes directly into the device's textures or into an intermediate entry in the
 * requested layout. SelectBuffer then sets the current entry for a frame, ResolveFrame copies the
 * intermediate into the chosen device buffer, and BlitToScreen shows the current entry. The
 * current pointers refer to entries owned by this object, so they are valid only until the
 * textures are released or created anew.
 */
#include "Modules/XR/VR/VREyeTextureSet.h"

#include <cmath>
#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Modules/XR/VR/VRDeviceRecords.h"

namespace
{
constexpr uint32_t kEyeTextureHideFlags = 61;
// The usage recorded in a texture: separate for one that holds a single eye, shared for a
// double-wide texture or an array that holds both.
constexpr int32_t kEyeUsageSeparate = 1;
constexpr int32_t kEyeUsageShared = 2;
// A render scale this close to 1 counts as unscaled, so float noise alone does not force the
// intermediate texture.
constexpr float kEyeScaleEpsilon = 0.000001f;

// x + 0.5 towards minus infinity; sizes stay within the int range.
int32_t NearestEyeSize(float value)
{
    const float rounded = std::floor(value + 0.5f);
    // Written as a negated comparison so that NaN also ends up as 0. For example 2.5 gives 3,
    // while 0.4 and negative values give 0.
    if (!(rounded > 0.0f))
        return 0;
    // As a float the limit is 2 to the 31st, the first value that no longer fits; converting it or
    // anything larger to int32_t would be undefined.
    return rounded >= 2147483647.0f ? INT32_MAX : int32_t(rounded);
}

// Keeps the scale in 0.01..10. The negated comparison sends NaN to the lower bound too, so 0 and
// NaN give 0.01 and 12 gives 10.
float ClampEyeScale(float scale)
{
    if (!(scale >= 0.01f))
        return 0.01f;
    return scale > 10.0f ? 10.0f : scale;
}
} // namespace

// Makes the shown part of the source match the shape of its destination by shrinking one side of
// one rectangle. With fit the destination shrinks, so the whole source is seen and part of the
// target stays uncovered; without it the source shrinks, so the target is filled and the source
// cropped. Sizes are in pixels, rectangles in fractions of them.
void FitVRMirrorRects(float sourceWidth, float sourceHeight, float targetWidth, float targetHeight, bool fit, Rectf& source, Rectf& destination)
{
    const float sourceAspect = sourceWidth * source.width / (sourceHeight * source.height);
    const float targetAspect = targetWidth * destination.width / (targetHeight * destination.height);
    const float m = sourceAspect / targetAspect;
    // A size of zero makes the ratio zero, infinite or NaN; the rectangles are then left as they
    // came.
    if (!(m > 0.0f) || !std::isfinite(m))
        return;
    // Half of the removed width goes to each side, so the rectangle keeps its centre: width 1 at x
    // 0 with factor 0.5 becomes width 0.5 at x 0.25.
    const auto shrinkWidth = [](Rectf& rect, float factor) {
        const float width = rect.width * factor;
        rect.x += (rect.width - width) * 0.5f;
        rect.width = width;
    };
    const auto shrinkHeight = [](Rectf& rect, float factor) {
        const float height = rect.height * factor;
        rect.y += (rect.height - height) * 0.5f;
        rect.height = height;
    };
    // The source is narrower than the destination, or of equal shape. A 1000 by 1000 source on a
    // 2000 by 1000 target gives m = 0.5: fit takes the middle half of the target's width,
    // otherwise the middle half of the source's height is used.
    if (m <= 1.0f)
    {
        if (fit)
            shrinkWidth(destination, m);
        else
            shrinkHeight(source, m);
    }
    else if (fit)
        shrinkHeight(destination, 1.0f / m);
    else
        shrinkWidth(source, 1.0f / m);
}

const char* GetVREyeTextureLayoutName(int32_t layout)
{
    switch (layout)
    {
        case kVREyeTextureLayoutFrameBuffer: return "frame buffer";
        case kVREyeTextureLayoutSeparate: return "separate";
        case kVREyeTextureLayoutDoubleWide: return "double wide";
        case kVREyeTextureLayoutTextureArray: return "texture array";
        default: return "unknown";
    }
}

const char* GetVRStereoRenderingModeName(int32_t mode)
{
    switch (mode)
    {
        case 0: return "multi-pass";
        case 1: return "single-pass";
        case 2: return "single-pass instancing";
        case 3: return "multiview";
        default: return "unknown";
    }
}

// Prefers what was requested, then separate textures. The result can differ from the request,
// which is what makes CreateTextures render indirectly.
int32_t GetEffectiveVREyeTextureLayout(int32_t accepted, int32_t requested)
{
    if ((accepted & requested) != 0)
        return accepted & requested;
    if ((accepted & kVREyeTextureLayoutSeparate) != 0)
        return kVREyeTextureLayoutSeparate;
    // The whole accepted mask is returned here and may hold several bits; CreateEntry picks one by
    // the order of its tests.
    return accepted;
}

// Maps the configuration's index to the depth format used in the texture descriptors: 0 and 1 give
// 2, 2 gives 1 and 3 gives 0. Any other index logs an error and gives 2.
int32_t GetVREyeTextureDepthFormat(int32_t index)
{
    static const int32_t kDepthFormats[] = {2, 2, 1, 0};
    if (index >= 0 && index < 4)
        return kDepthFormats[index];
    ErrorString("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.");
    return 2;
}

// Only copies the settings; no texture exists until CreateTextures is called. An anti-aliasing
// value below 1 becomes 1, and an invalid depth format index is reported here, through the mapping
// function.
VREyeTextureSet::VREyeTextureSet(const VRDeviceConfiguration& configuration, const VREyeTextureSetSettings& settings)
    : m_RequestedLayout(settings.requestedLayout)
    , m_LinearColorSpace(settings.linearColorSpace)
    , m_AntiAliasing(settings.antiAliasing < 1 ? 1 : settings.antiAliasing)
    , m_DeviceAllocatesDepth(settings.deviceAllocatesDepth)
    , m_AcceptedLayouts(int32_t(configuration.eyeTextureLayoutMask))
    , m_EyeWidth(int32_t(configuration.eyeTextureWidth))
    , m_EyeHeight(int32_t(configuration.eyeTextureHeight))
    , m_BufferCountWanted(configuration.eyeTextureBufferCount)
    , m_ColorFormat(configuration.eyeTextureColorFormat)
    , m_DepthFormat(GetVREyeTextureDepthFormat(configuration.eyeTextureDepthFormat))
    , m_Flags(configuration.eyeTextureFlags)
{
    // The callbacks are kept as plain pointers and called from BlitToScreen, so they must stay
    // valid as long as mirror views are drawn.
    m_DistortionSource.columns = configuration.distortionColumns;
    m_DistortionSource.rows = configuration.distortionRows;
    m_DistortionSource.fillGrid = configuration.distortionMesh;
    m_DistortionSource.prepareMaterial = configuration.distortionMaterial;
}

VREyeTextureSet::~VREyeTextureSet()
{
    ReleaseTextures();
}

// Visits the intermediate only while m_RendersIndirectly is set. That flag must therefore keep its
// value from creation to release, or the intermediate's textures would be skipped.
template <typename Visit>
void VREyeTextureSet::ForEachEntry(Visit visit)
{
    if (m_RendersIndirectly)
        visit(m_Intermediate);
    for (VREyeTextureEntry& entry : m_DeviceBuffers)
        visit(entry);
}

// Expects a set without textures: the buffer list is overwritten without destroying what it held,
// so ReleaseTextures has to come first when sizes or scale change. On failure it returns false,
// and the textures made so far stay in their slots for ReleaseTextures.
bool VREyeTextureSet::CreateTextures(float renderScale)
{
    m_RenderScale = ClampEyeScale(renderScale);
    m_NativeDepthSurfaces[0] = m_NativeDepthSurfaces[1] = nullptr;
    m_Current = m_CurrentDeviceBuffer = nullptr;
    const int32_t effective = GetEffectiveLayout();
    const bool scaled = std::fabs(m_RenderScale - 1.0f) > kEyeScaleEpsilon;
    // Direct rendering needs the device to take the requested layout, no flag demanding the
    // intermediate, and a scale the device textures can follow. At scale 1.5 with unscaled device
    // textures, for instance, the scene is rendered at 1.5 into the intermediate and resized by
    // the copy in ResolveFrame.
    const bool direct = m_RequestedLayout == effective && (m_Flags & kVREyeFlagRenderIndirectly) == 0 &&
                        (!scaled || (m_Flags & kVREyeFlagUnscaledDeviceTextures) == 0);
    // Set before the entries are created, because CreateEyeTexture and FindEyeTexture read it.
    m_RendersIndirectly = !direct;

    // The list gets its full size at once and does not grow afterwards, so pointers to its entries
    // stay good while textures are created and used.
    m_DeviceBuffers.assign(size_t(m_BufferCountWanted > 0 ? m_BufferCountWanted : 0), VREyeTextureEntry());
    bool created = true;
    // Device textures that only receive the finished image take one sample; the anti-aliasing then
    // belongs to the intermediate. The loop stops at the first failure.
    for (size_t i = 0; i < m_DeviceBuffers.size() && created; ++i)
        created = CreateEntry(m_DeviceBuffers[i], effective, int32_t(i), true, direct ? m_AntiAliasing : 1);
    if (created && m_RendersIndirectly)
        created = CreateEntry(m_Intermediate, m_RequestedLayout, 0, false, m_AntiAliasing);
    // Makes the set usable before the first SelectBuffer. m_CurrentDeviceBuffer stays null until
    // then, so an early ResolveFrame does nothing.
    if (!m_DeviceBuffers.empty())
        m_Current = m_RendersIndirectly ? &m_Intermediate : &m_DeviceBuffers[0];
    UpdateDescriptor();
    // New textures have undefined content, so they are cleared before anything can be shown from
    // them.
    ClearTextures(kGfxClearAll);
    return created;
}

// Creates the textures of one entry, one per eye or one for both, and records the single layout
// chosen. The device flag tells buffers the device reads from the intermediate, which follows the
// render scale in any case.
bool VREyeTextureSet::CreateEntry(VREyeTextureEntry& entry, int32_t layout, int32_t index, bool device, int32_t antiAliasing)
{
    const bool unscaled = device && (m_Flags & kVREyeFlagUnscaledDeviceTextures) != 0;
    const float scale = unscaled ? 1.0f : m_RenderScale;
    const int32_t width = NearestEyeSize(float(m_EyeWidth) * scale);
    const int32_t height = NearestEyeSize(float(m_EyeHeight) * scale);
    const char* prefix = device ? "Device" : "Nuvro";
    char name[128];
    // The layout may be a mask, so the order of these tests sets the preference: separate, then
    // double-wide, then array.
    if ((layout & kVREyeTextureLayoutSeparate) != 0)
    {
        // The layout is set before the textures are made, since FindEyeTexture already reports it
        // to callbacks that run during creation.
        entry.layout = kVREyeTextureLayoutSeparate;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            std::snprintf(name, sizeof(name), "RT%sEyeTexture%s%d", prefix, eye == 0 ? "Left" : "Right", index);
            // If the right eye fails, the left eye's texture stays in its slot and is destroyed
            // with the rest by ReleaseTextures.
            if (!CreateEyeTexture(entry.textures[eye], eye, name, width, height, device, antiAliasing, kEyeUsageSeparate, false))
                return false;
        }
        return true;
    }
    if ((layout & kVREyeTextureLayoutDoubleWide) != 0)
    {
        entry.layout = kVREyeTextureLayoutDoubleWide;
        std::snprintf(name, sizeof(name), "RT%sEyeTextureDoubleWide%d", prefix, index);
        // Doubling comes after rounding, so both halves are exactly one eye wide: 103 at scale
        // 0.75 is 77.25, rounded to 77 and doubled to 154, where rounding last would give an odd
        // 155.
        return CreateEyeTexture(entry.textures[0], 0, name, width * 2, height, device, antiAliasing, kEyeUsageShared, false);
    }
    if ((layout & kVREyeTextureLayoutTextureArray) != 0)
    {
        entry.layout = kVREyeTextureLayoutTextureArray;
        std::snprintf(name, sizeof(name), "RT%sEyeTextureArray%d", prefix, index);
        return CreateEyeTexture(entry.textures[0], 0, name, width, height, device, antiAliasing, kEyeUsageShared, true);
    }
    // The frame buffer layout needs no textures, so the entry's slots stay null and the creation
    // counts as a success.
    entry.layout = kVREyeTextureLayoutFrameBuffer;
    return true;
}

// Makes one texture and puts it into the slot, or returns false with the slot null. The sequence
// matters: the descriptor and the device allocation choice are set before the surfaces are created
// from them.
bool VREyeTextureSet::CreateEyeTexture(RenderTexture*& slot, int32_t eye, const char* name, int32_t width, int32_t height, bool device, int32_t antiAliasing,
                                       int32_t vrUsage, bool array)
{
    const float maximum = float(GetGraphicsCaps().maxRenderTextureSize);
    // Refuses an eye larger than the device's limit before an object exists, so there is nothing
    // to undo.
    if (float(m_EyeWidth) * m_RenderScale > maximum || float(m_EyeHeight) * m_RenderScale > maximum)
        return false;
    RenderTexture* texture = NewObject<RenderTexture>();
    if (texture == nullptr)
        return false;
    // sRGB needs both a linear colour space and a device that has not opted out.
    const bool sRGB = m_LinearColorSpace && (m_Flags & kVREyeFlagNoSRGB) == 0;
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    // One slice per eye in an array.
    desc.volumeDepth = array ? 2 : 1;
    desc.colorFormat = m_ColorFormat;
    // When rendering goes into the intermediate, the device's own textures get depth format 0,
    // unless the device allocates the depth itself.
    desc.depthFormat = device && m_RendersIndirectly && !m_DeviceAllocatesDepth ? 0 : m_DepthFormat;
    desc.dimension = array ? kTexDim2DArray : kTexDim2D;
    desc.vrUsage = vrUsage;
    desc.flags = kRTFlagEyeTexture | (sRGB ? kRTFlagSRGB : 0u) | ((m_Flags & kVREyeFlagNoFlip) != 0 ? 0u : kRTFlagFlip);
    texture->SetRenderTextureDescriptor(desc);
    texture->SetAllocateWithVRDevice(device, device && m_DeviceAllocatesDepth);
    texture->SetHideFlags(kEyeTextureHideFlags);
    texture->SetName(name);
    // In its slot before it is made, so that the device's surface callbacks find it.
    slot = texture;
    // A device that asks for it has one depth surface per eye: the first device texture
    // of the eye makes it, the eye's textures of the other buffers share it.
    const bool shareDepth = device && (m_Flags & kVREyeFlagShareNativeDepth) != 0;
    if (!texture->CreateWithSurfaces(nullptr, shareDepth ? m_NativeDepthSurfaces[eye] : nullptr, false))
    {
        // The slot is emptied before the texture is destroyed, so nothing can find the dying
        // texture through the entry.
        slot = nullptr;
        DestroyObjectImmediate(texture, true);
        return false;
    }
    // For a double-wide texture or an array the eye is 0, so the buffers share the first surface
    // only. CreateTextures and ReleaseTextures clear both, because the surface belongs to a
    // texture that may be gone.
    if (shareDepth && m_NativeDepthSurfaces[eye] == nullptr)
        m_NativeDepthSurfaces[eye] = texture->GetDepthSurface();
    return true;
}

// Describes the textures the scene is rendered into, so it follows the requested layout and the
// scaled size, not what the device accepted. PlanMirrorBlits takes its source size from here.
void VREyeTextureSet::UpdateDescriptor()
{
    VREyeTextureDesc& d = m_Descriptor;
    d = kDefaultVREyeTextureDesc;
    d.width = NearestEyeSize(float(m_EyeWidth) * m_RenderScale);
    d.height = NearestEyeSize(float(m_EyeHeight) * m_RenderScale);
    d.antiAliasing = m_AntiAliasing;
    d.volumeDepth = 1;
    RenderTextureDesc words;
    words.colorFormat = m_ColorFormat;
    words.depthFormat = m_DepthFormat;
    words.dimension = kTexDim2D;
    words.vrUsage = kEyeUsageSeparate;
    // Separate textures keep the values set above. An array has two slices of one eye's size, and
    // a double-wide texture has twice the width: an eye of 1000 by 1100 is described as 2000 by
    // 1100.
    switch (m_RequestedLayout)
    {
        case kVREyeTextureLayoutTextureArray:
            words.dimension = kTexDim2DArray;
            words.vrUsage = kEyeUsageShared;
            d.volumeDepth = 2;
            break;
        case kVREyeTextureLayoutDoubleWide:
            d.width *= 2;
            words.vrUsage = kEyeUsageShared;
            break;
        default:
            break;
    }
    // The flip flag is on unless the device asks for no flip, as in the textures themselves.
    words.flags = (kRTFlagEyeTexture | kRTFlagFlip) & ~((m_Flags & kVREyeFlagNoFlip) != 0 ? uint32_t(kRTFlagFlip) : 0u);
    if (m_LinearColorSpace)
        words.flags |= kRTFlagSRGB;
    words.memoryless = 0;
    // Readers find these values by position, so the order must not change.
    d.words[0] = words.colorFormat;
    d.words[1] = words.depthFormat;
    d.words[2] = words.dimension;
    d.words[3] = words.shadowSamplingMode;
    d.words[4] = words.vrUsage;
    d.words[5] = int32_t(words.flags);
    d.words[6] = int32_t(words.memoryless);
}

// False for the frame buffer layout too, where buffers exist but hold no textures.
bool VREyeTextureSet::HasFirstTexture() const
{
    return !m_DeviceBuffers.empty() && m_DeviceBuffers[0].textures[0] != nullptr;
}

void VREyeTextureSet::ClearTextures(uint32_t flags)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Clearing binds each texture in turn, so the active target is remembered and put back at the
    // end.
    RenderTexture* previous = RenderTexture::GetActive();
    ForEachEntry([&](VREyeTextureEntry& entry) {
        for (RenderTexture* texture : entry.textures)
        {
            if (texture == nullptr)
                continue;
            // Slice -1 binds the whole array, so one clear reaches both eyes; other textures use
            // slice 0.
            RenderTexture::SetActive(texture, 0, -1, texture->GetDimension() == kTexDim2DArray ? -1 : 0);
            device->Clear(flags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        }
    });
    RenderTexture::SetActive(previous);
}

// Destroys the textures of each entry and returns how many there were. A second call finds only
// empty entries and returns 0.
int32_t VREyeTextureSet::ReleaseTextures()
{
    int32_t released = 0;
    ForEachEntry([&](VREyeTextureEntry& entry) {
        for (RenderTexture*& texture : entry.textures)
        {
            if (texture == nullptr)
                continue;
            // A texture may still be the active target, so the target is reset before the texture
            // goes.
            RenderTexture::SetActive(nullptr);
            DestroyObjectImmediate(texture, true);
            texture = nullptr;
            ++released;
        }
        // Resets the recorded surfaces and the layout as well, which would otherwise outlive their
        // textures.
        entry = VREyeTextureEntry();
    });
    m_DeviceBuffers.clear();
    // Both pointers lead into the entries just emptied, or into the cleared list.
    m_Current = m_CurrentDeviceBuffer = nullptr;
    m_NativeDepthSurfaces[0] = m_NativeDepthSurfaces[1] = nullptr;
    return released;
}

// Takes the buffers in turn by frame number: with three buffers, frame 7 uses buffer 7 % 3 = 1.
// Nothing changes when there are no buffers, which also keeps the modulo from dividing by zero.
void VREyeTextureSet::SelectBuffer(uint32_t frame)
{
    if (m_DeviceBuffers.empty())
        return;
    VREyeTextureEntry& buffer = m_DeviceBuffers[frame % uint32_t(m_DeviceBuffers.size())];
    if (m_RendersIndirectly)
    {
        // The scene keeps going to the intermediate, and only the destination of ResolveFrame
        // rotates. In direct rendering m_CurrentDeviceBuffer stays null, which turns ResolveFrame
        // into a no-op.
        m_Current = &m_Intermediate;
        m_CurrentDeviceBuffer = &buffer;
    }
    else
        m_Current = &buffer;
}

// Tells a plug-in about the device's buffer, not the intermediate. Returns false without an event
// if no buffer is selected or nobody claimed it. The event is issued with a pointer to params,
// which the callers keep in members rather than on the stack.
bool VREyeTextureSet::IssueMirrorPluginEvent(VRPluginMirrorEventParams& params, const int32_t (&values)[4])
{
    const VREyeTextureEntry* buffer = m_RendersIndirectly ? m_CurrentDeviceBuffer : m_Current;
    if (buffer == nullptr || !IsPluginRenderEventClaimed(kPluginRenderEventMirrorBlit))
        return false;
    // With separate textures this is the right eye's; in the shared layouts slot 1 is empty and
    // the one texture is taken. An entry without textures sends ID 0.
    const RenderTexture* texture = buffer->textures[1] != nullptr ? buffer->textures[1] : buffer->textures[0];
    params = {};
    params.eventId = kPluginRenderEventMirrorBlit;
    params.textureId = texture != nullptr ? texture->GetTextureID().m_ID : 0;
    for (int i = 0; i < 4; ++i)
        params.values[i] = values[i];
    IssuePluginRenderEvent(&params);
    return true;
}

// Copies the frame from the intermediate into the selected device buffer, eye by eye and
// converting between layouts where they differ. Depth follows on request.
void VREyeTextureSet::ResolveFrame(bool depth)
{
    if (m_CurrentDeviceBuffer == nullptr)
        return;
    // Issued ahead of the copies, and also for the frame buffer layout, which has no textures to
    // copy into and returns just below.
    IssueMirrorPluginEvent(m_ResolveEventParams, {0, 0, m_CurrentDeviceBuffer->layout, 0});
    if (!m_RendersIndirectly || m_CurrentDeviceBuffer->layout == kVREyeTextureLayoutFrameBuffer)
        return;
    // One eye's region of an entry: its texture, the slice, and the horizontal span in
    // 0..1 of the texture.
    struct Region
    {
        RenderTexture* texture;
        float slice;
        float x;
        float width;
    };
    // Reduces the layouts to one form, so any layout can be copied to any other. From a
    // double-wide intermediate to separate textures, eye 1 reads u from 0.5 to 1 and fills the
    // whole of textures[1].
    const auto regionOf = [](const VREyeTextureEntry& entry, int32_t eye) -> Region {
        switch (entry.layout)
        {
            case kVREyeTextureLayoutDoubleWide: return {entry.textures[0], 0.0f, eye == 0 ? 0.0f : 0.5f, 0.5f};
            case kVREyeTextureLayoutTextureArray: return {entry.textures[0], float(eye), 0.0f, 1.0f};
            default: return {entry.textures[eye], 0.0f, 0.0f, 1.0f};
        }
    };
    RenderTexture* previous = RenderTexture::GetActive();
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const Region from = regionOf(m_Intermediate, eye);
        const Region to = regionOf(*m_CurrentDeviceBuffer, eye);
        // A failed creation can leave slots empty; that eye is skipped and the other still copied.
        if (from.texture == nullptr || to.texture == nullptr)
            continue;
        // The material depends on the source alone, since reading an array needs a slice; the
        // destination slice is passed as an argument in either case.
        const bool fromArray = m_Intermediate.layout == kVREyeTextureLayoutTextureArray;
        const Vector2f uvMin(from.x, 0.0f), uvMax(from.x + from.width, 1.0f);
        const Vector2f posMin(to.x, 0.0f), posMax(to.x + to.width, 1.0f);
        BlitTextureWithBuiltinMaterial(from.texture, uvMin, uvMax, to.texture, posMin, posMax, false,
                                       fromArray ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, from.slice, to.slice);
        // Depth uses the same regions and slices as colour, only with the materials that write
        // depth.
        if (depth)
            BlitTextureWithBuiltinMaterial(from.texture, uvMin, uvMax, to.texture, posMin, posMax, false,
                                           fromArray ? kBlitMaterialTexArraySliceToDepth : kBlitMaterialToDepth, from.slice, to.slice);
    }
    RenderTexture::SetActive(previous);
}

RenderTexture* VREyeTextureSet::GetEyeTexture(int32_t eye) const
{
    if (m_Current == nullptr || eye < 0 || eye > 1)
        return nullptr;
    // In the shared layouts slot 1 is empty, so both eyes get the texture in slot 0. The result is
    // null when the entry has no textures.
    return m_Current->textures[eye] != nullptr ? m_Current->textures[eye] : m_Current->textures[0];
}

// Finds which slot a texture ID belongs to, as colour or as depth. Device buffers are searched
// first and reported by index; the intermediate is reported as buffer -1, which RecordSurface
// understands. In the shared layouts the eye found is 0.
bool VREyeTextureSet::FindEyeTexture(TextureID id, VREyeTextureSlot& slot) const
{
    if (!id.IsValid())
        return false;
    const auto search = [&](const VREyeTextureEntry& entry, int32_t buffer) {
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            const RenderTexture* texture = entry.textures[eye];
            if (texture == nullptr)
                continue;
            // Colour is compared first, so depth is reported only when the colour ID does not
            // match.
            const bool color = texture->GetTextureID() == id;
            if (color || texture->GetDepthTextureID() == id)
            {
                slot = {eye, buffer, !color, entry.layout};
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < m_DeviceBuffers.size(); ++i)
        if (search(m_DeviceBuffers[i], int32_t(i)))
            return true;
    return m_RendersIndirectly && search(m_Intermediate, -1);
}

// Stores a surface for a slot that FindEyeTexture returned. A buffer index or eye out of range is
// ignored, as can happen with a slot kept from before the buffers were released.
void VREyeTextureSet::RecordSurface(const VREyeTextureSlot& slot, RenderSurfaceBase* surface)
{
    VREyeTextureEntry* entry = slot.buffer < 0 ? &m_Intermediate
                                               : slot.buffer < int32_t(m_DeviceBuffers.size()) ? &m_DeviceBuffers[size_t(slot.buffer)] : nullptr;
    if (entry == nullptr || slot.eye < 0 || slot.eye > 1)
        return;
    (slot.depth ? entry->depthSurfaces : entry->colorSurfaces)[slot.eye] = surface;
}

// Works out which texture regions go where in the mirror view without drawing anything, and
// returns how many of the blits are filled in. The frame buffer layout gives 0, having no texture
// to show.
int32_t VREyeTextureSet::PlanMirrorBlits(int32_t mode, bool fit, const Rectf& left, const Rectf& right, float targetWidth, float targetHeight,
                                         VRMirrorBlit (&blits)[2]) const
{
    if (m_Current == nullptr || m_Current->layout == kVREyeTextureLayoutFrameBuffer)
        return 0;
    // In a double-wide layout this is the width of both eyes, so a rectangle of width 0.5 yields
    // one eye's shape: 2000 * 0.5 by 1000 is square.
    const float sourceWidth = float(m_Descriptor.width);
    const float sourceHeight = float(m_Descriptor.height);
    const bool array = m_Current->layout == kVREyeTextureLayoutTextureArray;
    const auto eyeBlit = [&](int32_t eye, const Rectf& rect, const Rectf& destination) {
        VRMirrorBlit blit = {GetEyeTexture(eye), array ? float(eye) : 0.0f, rect, destination};
        // The blit holds copies of the rectangles, so the fitting leaves the caller's untouched.
        FitVRMirrorRects(sourceWidth, sourceHeight, targetWidth, targetHeight, fit, blit.source, blit.destination);
        return blit;
    };
    // Both eyes side by side, each fitted into its own half. On a 2000 by 1000 target each half is
    // 1000 by 1000, so a square eye fills it without a change.
    if (mode == 3 || mode == 4)
    {
        blits[0] = eyeBlit(0, left, Rectf(0.0f, 0.0f, 0.5f, 1.0f));
        blits[1] = eyeBlit(1, right, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
        return 2;
    }
    // One eye on the whole target: the left for mode 1, the right for the remaining modes that get
    // here.
    blits[0] = mode == 1 ? eyeBlit(0, left, Rectf(0.0f, 0.0f, 1.0f, 1.0f)) : eyeBlit(1, right, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    return 1;
}

void VREyeTextureSet::BlitToScreen(int32_t mode, bool fit, const Rectf& left, const Rectf& right, RenderTexture* target)
{
    if (m_Current == nullptr || m_Current->layout == kVREyeTextureLayoutFrameBuffer)
        return;
    // Without a target or a screen the sizes stay 0; FitVRMirrorRects then finds no usable ratio
    // and leaves the rectangles alone.
    float targetWidth = 0.0f, targetHeight = 0.0f;
    if (target != nullptr)
    {
        targetWidth = float(target->GetDataWidth());
        targetHeight = float(target->GetDataHeight());
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        targetWidth = float(screen->GetWidth());
        targetHeight = float(screen->GetHeight());
    }
    // Goes out before any drawing, for the distorted mirror as well. The values carry the current
    // layout and 1 when the right eye alone is shown.
    IssueMirrorPluginEvent(m_MirrorEventParams, {m_Current->layout, mode == 2 ? 1 : 0, 0, 0});
    if (mode == 5)
    {
        // The lens-distorted mirror: the eyes through the plug-in's meshes on a black back buffer.
        RenderTexture::SetActive(nullptr);
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        if (m_Current->layout == kVREyeTextureLayoutDoubleWide)
            m_Distortion.DrawDoubleWide(m_DistortionSource, m_Current->textures[0]);
        else
            m_Distortion.DrawEyes(m_DistortionSource, GetEyeTexture(0), GetEyeTexture(1), nullptr);
        return;
    }
    VRMirrorBlit blits[2];
    const int32_t count = PlanMirrorBlits(mode, fit, left, right, targetWidth, targetHeight, blits);
    for (int32_t i = 0; i < count; ++i)
    {
        const VRMirrorBlit& blit = blits[i];
        if (blit.texture == nullptr)
            continue;
        // Chosen per texture, because an array needs the material that reads a given slice.
        const bool array = blit.texture->GetDimension() == kTexDim2DArray;
        // The blit wants corners, so each rectangle's width and height are added to its origin.
        BlitTextureWithBuiltinMaterial(blit.texture, Vector2f(blit.source.x, blit.source.y),
                                       Vector2f(blit.source.x + blit.source.width, blit.source.y + blit.source.height), target,
                                       Vector2f(blit.destination.x, blit.destination.y),
                                       Vector2f(blit.destination.x + blit.destination.width, blit.destination.y + blit.destination.height), false,
                                       array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, blit.slice, 0.0f);
    }
}

// Brings outside textures into the current entry in two independent steps: resolve copies colour
// surface to surface, and withDepth blits colour and depth into each eye's region.
void VREyeTextureSet::CopyFrom(RenderTexture* left, RenderTexture* right, bool resolve, bool withDepth)
{
    if (m_Current == nullptr)
        return;
    // A single texture stands for both eyes.
    if (right == nullptr)
        right = left;
    const bool separate = m_Current->layout == kVREyeTextureLayoutSeparate;
    // In the shared layouts both eyes write to slot 0 and are told apart by region or slice.
    RenderTexture* targets[2] = {m_Current->textures[0], separate ? m_Current->textures[1] : m_Current->textures[0]};
    GfxDevice* device = GetUncheckedGfxDevice();
    if (resolve && device != nullptr)
    {
        RenderTexture* sources[2] = {left, right};
        // Each surface is tested because a texture object can exist without its surfaces having
        // been created.
        for (int32_t eye = 0; eye < 2; ++eye)
            if (sources[eye] != nullptr && targets[eye] != nullptr && sources[eye]->GetColorSurface() != nullptr && targets[eye]->GetColorSurface() != nullptr)
                device->ResolveColorSurface(RenderSurfaceHandle(sources[eye]->GetColorSurface()), RenderSurfaceHandle(targets[eye]->GetColorSurface()));
    }
    // Without withDepth the work ends here, so colour arrives only through the resolve above.
    if (!withDepth || left == nullptr || right == nullptr)
        return;
    // One eye's copy into its region of the current entry, colour then depth.
    const auto copyEye = [&](RenderTexture* source, float sourceSlice, int32_t eye) {
        RenderTexture* target = targets[eye];
        if (target == nullptr)
            return;
        const bool doubleWide = m_Current->layout == kVREyeTextureLayoutDoubleWide;
        // Eye 1 covers x from 0.5 to 1 of a double-wide texture; in the other layouts an eye fills
        // its whole texture or slice.
        const float x = doubleWide ? 0.5f * float(eye) : 0.0f;
        const float width = doubleWide ? 0.5f : 1.0f;
        const float targetSlice = m_Current->layout == kVREyeTextureLayoutTextureArray ? float(eye) : 0.0f;
        const bool array = source->GetDimension() == kTexDim2DArray;
        const Vector2f uvMin(0.0f, 0.0f), uvMax(1.0f, 1.0f), posMin(x, 0.0f), posMax(x + width, 1.0f);
        BlitTextureWithBuiltinMaterial(source, uvMin, uvMax, target, posMin, posMax, false, array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, sourceSlice,
                                       targetSlice);
        BlitTextureWithBuiltinMaterial(source, uvMin, uvMax, target, posMin, posMax, false,
                                       array ? kBlitMaterialTexArraySliceToDepth : kBlitMaterialToDepth, sourceSlice, targetSlice);
    };
    RenderTexture* previous = RenderTexture::GetActive();
    // An array brings both eyes itself, as slices 0 and 1, and right is not read.
    if (left->GetDimension() == kTexDim2DArray)
    {
        copyEye(left, 0.0f, 0);
        copyEye(left, 1.0f, 1);
    }
    else
    {
        copyEye(left, 0.0f, 0);
        if (right != left)
            copyEye(right, 0.0f, 1);
    }
    // The blits change the active target, so the caller's is put back.
    RenderTexture::SetActive(previous);
}
