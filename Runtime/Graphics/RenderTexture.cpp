/*
 * Implements a texture that can be rendered into: it keeps a descriptor of size, formats and
 * flags, and turns that into device colour, resolve and depth surfaces on demand. Setters edit the
 * descriptor while no surfaces exist; creation validates it, picks sample count, mips and texture
 * IDs, makes the surfaces, then registers them and applies sampler settings. Release unbinds the
 * surfaces if they are active and destroys them, leaving the descriptor ready for another
 * creation. Loaded textures are linked into one global list, which the release of all textures
 * walks. A global byte total rises on creation and falls on destruction.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsFormatUtility.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTextureRegistry.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

TypeRecord RenderTexture::s_Type;

namespace
{
// Surface flags the texture hands to the device beyond those RenderSurface.h names.
enum : uint32_t
{
    kSurfaceSRGB = 0x4,
    kSurfaceShadowMap = 0x8,
    kSurfaceRandomWrite = 0x10,
    kSurfaceDepthCallerBit = 0x20,
    kSurfaceAutoMips = 0x80,
    kSurfaceVRUsage = 0x200,
    kSurfaceAllocateWithVR = 0x400,
    kSurfaceBoundMultisampled = 0x4000,
    kSurfaceNoFlip = 0x8000,
};

// Descriptor clean-up on load and surface creation both clamp the sample count to this, while the
// setter accepts larger values.
constexpr int kMaxAntiAliasing = 32;
constexpr int kUsageRandomWrite = 8;

// Device-wide figures: bytes of every created texture's surfaces, and grabs made.
uint64_t s_RenderTextureBytes = 0;
uint32_t s_GrabCount = 0;

// Head and tail of an intrusive doubly linked list of loaded textures. Both are null when the list
// is empty, and m_InList in each texture tells whether its links are in use.
RenderTexture* s_FirstRenderTexture = nullptr;
RenderTexture* s_LastRenderTexture = nullptr;

// value & (value - 1) clears the lowest set bit, so one-bit numbers give 0: 64 & 63 is 0, but 96 &
// 95 is 64. The test for a positive value is needed because 0 would pass the bit test too.
bool IsPowerOfTwoSize(int value) { return value > 0 && (value & (value - 1)) == 0; }

// A sample count is supported for a format only through its own multisample usage.
bool SupportsSampleCount(const GraphicsCaps& caps, GraphicsFormat format, int samples)
{
    // The looked-up entry may describe another count than the one asked for, so its own count is
    // compared first; otherwise the format would be tested against the wrong usage.
    const MSAAUsageEntry entry = GetMSAAUsageEntry(GetMSAAUsageIndex(samples));
    return entry.sampleCount == samples && caps.IsFormatSupported(format, entry.usage, 0);
}

// The create flag is just a request. It counts as memoryless when the device also has the matching
// capability, which differs for single-sampled and multisampled surfaces. ComputeMemorySize uses
// this to leave such surfaces out of the total.
bool IsSurfaceMemoryless(const RenderSurfaceBase* surface, bool multisampled)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = multisampled ? caps.hasMemorylessMultisampledSurfaces : caps.hasMemorylessSurfaces;
    return surface != nullptr && (surface->flags & kSurfaceCreateMemoryless) != 0 && supported;
}
}

// Returns 0 for a value outside the enum, so a bad format adds nothing to a size computed from it.
int GetRenderTextureFormatBytes(RenderTextureFormat format)
{
    // Indexed directly by the enum value, so a format inserted or moved in the enum needs the same
    // change here. An entry left off the end would silently read as 0.
    static constexpr uint8_t kBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2, 8, 4, 2};
    return format >= 0 && format < kRTFormatCount ? kBytes[format] : 0;
}

// Repairs a descriptor in place and reports nothing, unlike ValidateDesc. A width of 0, a height
// of -5 and 64 samples become 1, 1 and 32. Format and dimension values are left as they are, so
// ValidateDesc still has to check those.
void SanitizeRenderTextureDesc(RenderTextureDesc& desc)
{
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.antiAliasing = std::clamp(desc.antiAliasing, 1, kMaxAntiAliasing);
    if (desc.colorFormat == kRTFormatDepth || desc.colorFormat == kRTFormatShadowMap)
        desc.flags &= ~kRTFlagMipMap;
    // Cube faces are square and the width wins: 256x128 becomes 256x256. This runs after the
    // clamps, so the copied width is already at least 1.
    if (desc.dimension == kTexDimCUBE)
        desc.height = desc.width;
}

// Reserves the second texture ID up front, whether or not a later creation makes depth sampleable.
// Without a device the ID keeps its initial value, which the destructor tests for.
RenderTexture::RenderTexture(MemLabelId label, int creationMode) : Texture(label, creationMode)
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    if (HasGfxDevice())
        m_DepthTextureID = GetGfxDevice().CreateTextureID();
}

// Gives back just the depth texture ID. Surfaces, the list link and the ID mapping are undone in
// CleanupBeforeDestroy, which therefore has to run first.
RenderTexture::~RenderTexture()
{
    if (m_DepthTextureID.IsValid() && HasGfxDevice())
        GetGfxDevice().FreeTextureID(m_DepthTextureID);
}

void RenderTexture::CleanupBeforeDestroy()
{
    // A temporary destroyed by a script leaves the pool, which would otherwise hand out
    // or keep its dead record.
    RenderBufferManager::ForgetDestroyedTexture(*this);
    // Surfaces go while the object is still whole, since the release path can log with the
    // instance ID, change the active target and call the camera's dropSurface hook with this
    // texture.
    Release();
    if (const auto drop = GetRenderTargetCameraFunctions().dropTexture)
        drop(*this);
    UnlinkFromList();
    // Creation adds this mapping when depth can be sampled, and DestroySurfaces leaves it in
    // place. Without this line the mapping would still point at the dead object.
    RemoveTextureIDMapping(m_DepthTextureID);
    Super::CleanupBeforeDestroy();
}

void RenderTexture::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loaded data may hold any numbers, so it is repaired before the format, the texel size and
    // the mip count are derived from it. No surfaces are made here; that waits for a Create call.
    SanitizeRenderTextureDesc(m_Desc);
    UpdateResolvedColorFormat();
    LinkIntoList();
    UpdateTexelSize(GetMipMap());
}

// Appends at the tail, so the list keeps the order in which textures were loaded. The m_InList
// test makes a repeated call harmless; linking twice would corrupt the neighbours' pointers.
void RenderTexture::LinkIntoList()
{
    if (m_InList)
        return;
    m_InList = true;
    m_PreviousInList = s_LastRenderTexture;
    m_NextInList = nullptr;
    if (s_LastRenderTexture != nullptr)
        s_LastRenderTexture->m_NextInList = this;
    else
        s_FirstRenderTexture = this;
    s_LastRenderTexture = this;
}

void RenderTexture::UnlinkFromList()
{
    // Each assignment below picks its target with a conditional: the neighbour's link if there is
    // a neighbour, otherwise the global head or tail. Removing the sole entry thus sets both head
    // and tail to null.
    if (!m_InList)
        return;
    (m_PreviousInList != nullptr ? m_PreviousInList->m_NextInList : s_FirstRenderTexture) = m_NextInList;
    (m_NextInList != nullptr ? m_NextInList->m_PreviousInList : s_LastRenderTexture) = m_PreviousInList;
    m_PreviousInList = m_NextInList = nullptr;
    m_InList = false;
}

RenderTexture* RenderTexture::GetFirstInList() { return s_FirstRenderTexture; }

uint64_t GetRenderTextureMemoryBytes() { return s_RenderTextureBytes; }
uint32_t GetRenderTextureGrabCount() { return s_GrabCount; }

// Clears the surface registry and the counters but leaves the texture list and the textures' own
// surfaces alone. A texture created earlier can therefore still be destroyed afterwards, which is
// why DestroySurfaces limits its subtraction.
void ResetRenderTextureRegistries()
{
    ClearRenderSurfaceRegistry();
    s_RenderTextureBytes = 0;
    s_GrabCount = 0;
}

// Replaces the two placeholder formats with what the device prefers, and copies other formats
// unchanged. Without a device the placeholder itself is stored. It has to run again after each
// change of m_Desc.colorFormat, since format lookups and size figures read the resolved value.
void RenderTexture::UpdateResolvedColorFormat()
{
    if (m_Desc.colorFormat == kRTFormatDefault && HasGfxDevice())
        m_ResolvedColorFormat = GetGfxDevice().GetDefaultRenderTextureFormat();
    else if (m_Desc.colorFormat == kRTFormatDefaultHDR && HasGfxDevice())
        m_ResolvedColorFormat = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    else
        m_ResolvedColorFormat = m_Desc.colorFormat;
}

GraphicsFormat RenderTexture::GetColorGraphicsFormat(bool sRGB) const
{
    // A format without an sRGB variant gives 0 here; the next line then falls back to the linear
    // variant, so asking for sRGB does not turn a usable format into none.
    const GraphicsFormat format = GetGraphicsFormatForRenderTextureFormat(m_ResolvedColorFormat, sRGB);
    return (sRGB && format == 0) ? GetGraphicsFormatForRenderTextureFormat(m_ResolvedColorFormat, false) : format;
}

// Tests a single bit, chosen by whether the texture's main content is depth or colour. The
// multisample memoryless bit has no influence here.
bool RenderTexture::IsMemoryless() const
{
    return (m_Desc.memoryless & (IsDepthFormat() ? kRTMemorylessDepth : kRTMemorylessColor)) != 0;
}

// For a cube array the volume depth is returned as it stands, with no factor of six: a depth of 12
// gives 12 images. A single cube gives 6 whatever its volume depth says.
int RenderTexture::GetImageCount() const
{
    switch (m_Desc.dimension)
    {
        case kTexDim3D:
        case kTexDim2DArray:
        case kTexDimCubeArray: return m_Desc.volumeDepth;
        case kTexDimCUBE: return 6;
        default: return 1;
    }
}

// The sRGB flag takes effect only while the active colour space is 1, and not for a descriptor
// format equal to the device's default HDR format. Without a device the format test is skipped and
// the flag decides.
bool RenderTexture::GetEffectiveSRGB() const
{
    if ((m_Desc.flags & kRTFlagSRGB) == 0 || GetGfxDeviceServices().getActiveColorSpace() != 1)
        return false;
    return !HasGfxDevice() || m_Desc.colorFormat != GetGfxDevice().GetDefaultHDRRenderTextureFormat();
}

int RenderTexture::GetScaledWidth() const
{
    if (!UsesDynamicScale(this))
        return m_Desc.width;
    // Rounds up, so a positive size with a positive scale stays at least 1. A width of 1001 at
    // scale 0.5 gives 500.5 and returns 501.
    return int(std::ceil(float(m_Desc.width) * GetRenderSurfaceScaleRegistry().GetWidthScale()));
}

int RenderTexture::GetScaledHeight() const
{
    if (!UsesDynamicScale(this))
        return m_Desc.height;
    return int(std::ceil(float(m_Desc.height) * GetRenderSurfaceScaleRegistry().GetHeightScale()));
}

// --- Descriptor setters ----------------------------------------------------------------------

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // True means the caller must stop, and the error is already logged. Many setters first test
    // for an unchanged value, so setting the same value on a created texture is silent there;
    // width, height, colour format and mipmap mode refuse even then.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Desc.width = width;
    // The reciprocal size and the mip count are cached, so they have to follow each size change.
    // The value itself is not checked here; ValidateDesc rejects sizes below 1 at creation.
    UpdateTexelSize(GetMipMap());
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Desc.height = height;
    UpdateTexelSize(GetMipMap());
}

void RenderTexture::SetFormat(RenderTextureFormat format)
{
    // The unsigned cast turns negative values into huge ones, so one comparison catches both ends
    // of the range.
    if (uint32_t(format) >= uint32_t(kRTFormatCount))
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_Desc.colorFormat = format;
    UpdateResolvedColorFormat();
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (format == m_Desc.depthFormat)
        return;
    // Valid values are 0, 1 and 2, where 0 means no depth buffer. The cast makes negatives fail as
    // well.
    if (uint32_t(format) >= 3u)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_Desc.depthFormat = format;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // On a device without mipmapped render textures the request is dropped without a message and
    // the flag cleared, so GetMipMap reports what can really be had.
    const bool enabled = mipMap && GetGraphicsCaps().hasMipmappedRenderTextures;
    m_Desc.flags = enabled ? (m_Desc.flags | kRTFlagMipMap) : (m_Desc.flags & ~kRTFlagMipMap);
    UpdateTexelSize(enabled);
}

// Edits the bits with no check for existing surfaces. Callers have to refuse first, because
// changing a bit here does not alter surfaces that were already made.
void RenderTexture::SetFlags(uint32_t flags, bool enabled)
{
    m_Desc.flags = enabled ? (m_Desc.flags | flags) : (m_Desc.flags & ~flags);
}

void RenderTexture::SetAutoGenerateMips(bool autoGenerate)
{
    if (autoGenerate == GetAutoGenerateMips() || RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagAutoGenerateMips, autoGenerate);
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (sRGB == ((m_Desc.flags & kRTFlagSRGB) != 0) || RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagSRGB, sRGB);
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_Desc.volumeDepth || RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_Desc.antiAliasing)
        return;
    // Checks the lower bound alone. Creation clamps to kMaxAntiAliasing and may reduce the count
    // further to suit the formats, without writing the result back to the descriptor.
    if (samples <= 0)
    {
        ErrorStringObject("Invalid antiAliasing value (must be at least 1)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetBindTextureMS(bool bind)
{
    if (bind == IsBoundMultisampled())
        return;
    // Multisampled binding is limited to 2D textures and 2D arrays. Switching it off passes for
    // any dimension, so a stale bit can be cleared.
    if (bind && m_Desc.dimension != kTexDim2D && m_Desc.dimension != kTexDim2DArray)
    {
        ErrorStringObject("Invalid operation for this texture type", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting bind as Texture2DMS of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagBindMS, bind);
}

void RenderTexture::SetVRUsage(int usage)
{
    if (usage == m_Desc.vrUsage || RefuseWhenCreated("Setting XR usage of already created render texture is not supported!"))
        return;
    m_Desc.vrUsage = usage;
}

void RenderTexture::SetEyeTexture(bool eyeTexture)
{
    if (eyeTexture == ((m_Desc.flags & kRTFlagEyeTexture) != 0) || RefuseWhenCreated("Setting eye texture of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagEyeTexture, eyeTexture);
}

// The two settings are handled independently, so a refused colour change does not stop the depth
// one from being tried. On a created texture one call can therefore log two errors.
void RenderTexture::SetAllocateWithVRDevice(bool color, bool depth)
{
    if (color != m_AllocateColorWithVRDevice && !RefuseWhenCreated("Setting allocate color with VR device of already created render texture is not supported!"))
        m_AllocateColorWithVRDevice = color;
    if (depth != m_AllocateDepthWithVRDevice && !RefuseWhenCreated("Setting allocate depth with VR device of already created render texture is not supported!"))
        m_AllocateDepthWithVRDevice = depth;
}

void RenderTexture::SetUseDynamicScale(bool dynamicScale)
{
    if (dynamicScale == ((m_Desc.flags & kRTFlagDynamicScale) != 0) || RefuseWhenCreated("Setting dynamic scaling of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagDynamicScale, dynamicScale);
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Desc.dimension)
        return;
    // A range test, so it relies on the supported dimensions lying next to each other in the enum
    // from 2D to CubeArray.
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        ErrorStringObject(FormatString("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", dimension).c_str(),
                          GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Desc.dimension = dimension;
}

// Unlike the other descriptor setters, this one works on a created texture: the mode is sampler
// state, so ApplySettings can send it without new surfaces. For formats other than the shadow map
// the call is ignored without a message.
void RenderTexture::SetShadowSamplingMode(int mode)
{
    if (mode == m_Desc.shadowSamplingMode || m_Desc.colorFormat != kRTFormatShadowMap)
        return;
    m_Desc.shadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRandomWrite(bool randomWrite)
{
    if (randomWrite == HasRandomWrite() || RefuseWhenCreated("Setting random write of already created render texture is not supported!"))
        return;
    SetFlags(kRTFlagRandomWrite, randomWrite);
}

void RenderTexture::SetMemoryless(uint32_t memoryless)
{
    if (memoryless == m_Desc.memoryless || RefuseWhenCreated("Setting memoryless mode of already created render texture is not supported!"))
        return;
    m_Desc.memoryless = memoryless;
}

void RenderTexture::SetRenderTextureDescriptor(const RenderTextureDesc& desc)
{
    // Refusing once here stops each setter below from logging its own error for the same call.
    if (RefuseWhenCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    m_Desc.memoryless = desc.memoryless;
    m_Desc.vrUsage = desc.vrUsage;
    // Takes the whole flag word first, so bits without a setter call below are carried over too.
    // The later calls then correct bits that depend on the device or on other fields.
    m_Desc.flags = desc.flags;
    SetWidth(desc.width);
    SetHeight(desc.height);
    // An invalid format is logged and the previous one stays, while the remaining fields are still
    // copied. The format has to come before the shadow sampling mode, whose setter ignores
    // anything that is not a shadow map.
    SetFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    SetFlags(kRTFlagSRGB, (desc.flags & kRTFlagSRGB) != 0);
    SetFlags(kRTFlagKeepDepthTextureID, (desc.flags & kRTFlagKeepDepthTextureID) != 0);
    SetAntiAliasing(desc.antiAliasing);
    // The bind bit came with the flag word; the setter decides whether it may stay.
    SetFlags(kRTFlagBindMS, false);
    SetBindTextureMS((desc.flags & kRTFlagBindMS) != 0);
    SetShadowSamplingMode(desc.shadowSamplingMode);
    SetDimension(desc.dimension);
    SetVolumeDepth(desc.volumeDepth);
}

// --- Validation and creation ---------------------------------------------------------------

bool RenderTexture::ValidateDesc()
{
    // Logs and returns false for a descriptor that cannot be created; a missing device is the one
    // failure without a message. Some problems are repaired instead, and since d refers to m_Desc
    // the repairs last: a smaller size, a dropped memoryless bit or an added depth buffer stays
    // after the call.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int instanceID = GetInstanceID();
    RenderTextureDesc& d = m_Desc;
    // Stored descriptors reach this point without their setters' checks.
    if (uint32_t(d.colorFormat) >= uint32_t(kRTFormatCount))
    {
        ErrorString("Invalid RenderTextureFormat!");
        return false;
    }
    if (uint32_t(d.depthFormat) >= 3u)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return false;
    }
    if (d.dimension < kTexDim2D || d.dimension > kTexDimCubeArray)
    {
        ErrorStringObject(FormatString("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", d.dimension).c_str(),
                          instanceID);
        return false;
    }
    if (d.width < 1 || d.height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    // Volume depth has an upper limit just for layered dimensions. 3D textures are limited by the
    // render texture size and arrays by the slice count, while for a plain 2D texture or a cube
    // any depth of 1 or more passes.
    const bool layered = d.dimension == kTexDim3D || d.dimension == kTexDim2DArray || d.dimension == kTexDimCubeArray;
    const int maxLayers = d.dimension == kTexDim3D ? caps.maxRenderTextureSize : caps.maxTextureArraySlices;
    if (d.volumeDepth < 1 || (layered && d.volumeDepth > maxLayers))
    {
        ErrorStringObject(FormatString("RenderTexture.Create failed: volume depth %d is out of range (1 to %d).", d.volumeDepth, layered ? maxLayers : 1).c_str(),
                          instanceID);
        return false;
    }
    if (d.dimension == kTexDimCUBE && (!IsPowerOfTwoSize(d.width) || !IsPowerOfTwoSize(d.height) || d.width != d.height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", instanceID);
        return false;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return false;
    if (!device->IsRenderTextureSizeSupported(d.width, d.height))
    {
        // Only power-of-two sizes are shrunk to fit. Any other size that the device refuses is an
        // error.
        if (!IsPowerOfTwoSize(d.width) || !IsPowerOfTwoSize(d.height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        // The loop below does not go under 4, so a device limited to 3 or less could not be
        // satisfied and fails here with a clearer message.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject(FormatString("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderTextureSize).c_str(), instanceID);
            return false;
        }
        // Halve both sides together; a device that refuses even the smallest size ends
        // the loop with the size error instead of spinning.
        while (!device->IsRenderTextureSizeSupported(d.width, d.height))
        {
            if (d.width <= 4 && d.height <= 4)
            {
                ErrorStringObject("RenderTexture.Create failed: requested size is too large.", instanceID);
                return false;
            }
            // With a limit of 4096 per side, 8192x1024 becomes 4096x512. The floor of 4 can change
            // the proportions: 16384x2 becomes 8192x4 after one step and 4096x4 after two.
            d.width = std::max(d.width / 2, 4);
            d.height = std::max(d.height / 2, 4);
        }
    }
    // The linear variant is tested, so support for the sRGB variant is not established here.
    const GraphicsFormat format = GetColorGraphicsFormat(false);
    if (!caps.IsFormatSupported(format, kUsageRender, 0))
    {
        ErrorStringObject(FormatString("RenderTexture.Create failed: format unsupported - %s (%d).", GetFormatName(format).c_str(), int(d.colorFormat)).c_str(), instanceID);
        return false;
    }
    const bool randomWrite = (d.flags & kRTFlagRandomWrite) != 0;
    if (randomWrite && !caps.IsFormatSupported(format, kUsageRandomWrite, 0))
    {
        ErrorStringObject(FormatString("RenderTexture.Create failed: format unsupported for random writes - %s (%d).", GetFormatName(format).c_str(), int(d.colorFormat)).c_str(),
                          instanceID);
        return false;
    }
    // Level 0 means no support for such sizes at all. Creation additionally wants level 2 before
    // it gives them mips.
    if ((!IsPowerOfTwoSize(d.width) || !IsPowerOfTwoSize(d.height)) && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    const bool depthFormat = IsDepthFormat();
    const char* dimensionError = nullptr;
    switch (d.dimension)
    {
        case kTexDimCUBE:
            if (!caps.hasRenderToCubemap || (depthFormat && !caps.hasDepthCubemaps))
                dimensionError = "RenderTexture.Create failed: cubemap not supported.";
            break;
        case kTexDimCubeArray:
            if (!caps.hasCubemapArrayTextures)
                dimensionError = "RenderTexture.Create failed: CubeArray textures are not supported.";
            break;
        case kTexDim2DArray:
            if (!caps.has2DArrayTextures)
                dimensionError = "RenderTexture.Create failed: 2DArray textures are not supported.";
            break;
        case kTexDim3D:
            // Random write is accepted in place of 3D render target support, since a volume can be
            // filled by writes without being bound as a target.
            if (!caps.has3DTextures || !(caps.has3DRenderTextures || randomWrite))
                dimensionError = "RenderTexture.Create failed: volume texture not supported.";
            break;
        default: break;
    }
    if (dimensionError != nullptr)
    {
        ErrorStringObject(dimensionError, instanceID);
        return false;
    }
    // Random writes need real memory behind the surface, so the memoryless bit is dropped with a
    // warning instead of failing. Creation builds its surface flags from the changed field
    // afterwards.
    if (randomWrite && (d.memoryless & kRTMemorylessColor) != 0)
    {
        WarningStringObject("RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, excluding RenderTextureMemoryles.Color.",
                            instanceID);
        d.memoryless &= ~kRTMemorylessColor;
    }
    // Depth and shadow map formats count as depth requests only where the device supports them;
    // otherwise the texture is treated as a colour one. CreateWithSurfaces repeats this test for
    // depthOnly, and the two have to agree.
    const bool depthRequest = (d.colorFormat == kRTFormatDepth && caps.hasDepthRenderTextures) || (d.colorFormat == kRTFormatShadowMap && caps.hasShadowMaps);
    if (d.dimension == kTexDim3D && (d.depthFormat != 0 || depthRequest))
    {
        ErrorStringObject("RenderTexture.Create failed: 3D textures with depth are not supported.", instanceID);
        return false;
    }
    if (depthRequest && d.depthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", instanceID);
        // The value 1 stands for the 16-bit buffer, counted as 2 bytes per pixel in
        // ComputeMemorySize. A depth-only texture without it would have no depth storage to render
        // into.
        d.depthFormat = 1;
    }
    if (d.colorFormat == kRTFormatShadowMap)
        d.shadowSamplingMode = 0;
    return true;
}

bool RenderTexture::Create(bool skipValidation) { return CreateWithSurfaces(nullptr, nullptr, skipValidation); }

// Returns the texture itself on success and null on failure, so a caller can test and use the
// result in one step.
RenderTexture* RenderTexture::CreateIfNeeded()
{
    if (!IsCreated())
        CreateWithSurfaces(nullptr, nullptr, false);
    return IsCreated() ? this : nullptr;
}

bool RenderTexture::CreateWithSurfaces(RenderSurfaceBase* colorToShare, RenderSurfaceBase* depthToShare, bool skipValidation)
{
    // An existing texture reports success at once, and surfaces passed in for sharing are then
    // ignored. When validation is skipped, the repairs made by ValidateDesc are skipped with it.
    if (IsCreated())
        return true;
    DestroySurfaces();
    if (!skipValidation && !ValidateDesc())
        return false;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RenderTextureDesc& d = m_Desc;
    const int dimension = d.dimension;
    const bool depthOnly = (d.colorFormat == kRTFormatDepth && caps.hasDepthRenderTextures) || (d.colorFormat == kRTFormatShadowMap && caps.hasShadowMaps);
    const bool npot = !IsPowerOfTwoSize(d.width) || !IsPowerOfTwoSize(d.height);
    // A size such as 300x200 gets mips only at support level 2 or higher; below that the texture
    // is made without them and no error is logged.
    bool mips = GetMipMap() && caps.hasMipmappedRenderTextures && (!npot || caps.npotRenderTextureSupport >= 2);
    int samples = std::clamp(d.antiAliasing, 1, kMaxAntiAliasing);
    const bool sRGB = GetEffectiveSRGB();
    const bool bindMS = IsBoundMultisampled();

    // Multisampling: without depth as requested, with depth the largest count both
    // formats support.
    bool multisampled = false;
    if (d.depthFormat == 0)
        multisampled = samples >= 2;
    else if (!caps.hasMultiSample || (dimension != kTexDim2D && dimension != kTexDim2DArray) || (dimension == kTexDim2DArray && !caps.hasMultiSample2DArray))
        samples = 1;
    else
    {
        const GraphicsFormat depthGraphicsFormat = GetDepthFormatForRenderSurface(d.depthFormat);
        const GraphicsFormat colorGraphicsFormat = GetColorGraphicsFormat(sRGB);
        // Halves until both formats accept the count or 1 is reached. If depth supports 8 and 4
        // but colour only 4, a request for 8 ends at 4. Depth and colour surfaces are created with
        // the same count, so one format's support is not enough.
        while (samples > 1 && !(SupportsSampleCount(caps, depthGraphicsFormat, samples) && SupportsSampleCount(caps, colorGraphicsFormat, samples)))
            samples /= 2;
        multisampled = samples > 1;
    }
    bool bindDirect = false;
    if (multisampled)
    {
        // A multisampled texture is made without mips. bindDirect means the multisampled surface
        // itself carries the texture ID, so no separate resolve surface is needed.
        mips = false;
        bindDirect = bindMS || (dimension == kTexDim2DArray ? caps.hasBindMultisampledTexture2DArray : caps.hasBindMultisampledTexture);
    }

    // m_TextureID goes to at most one surface, the one to be sampled as this texture. IDs left at
    // their initial value tell the device calls below that the surface has no texture of its own.
    TextureID colorID, resolveID, depthID;
    m_DepthHasTexture = false;
    if (depthOnly)
    {
        // A multisampled depth-only texture gets no ID unless it is bound as multisampled or the
        // keep flag asks for one.
        if (!(multisampled && !bindMS && (d.flags & kRTFlagKeepDepthTextureID) == 0))
            depthID = m_TextureID;
    }
    else
    {
        // With a resolve step, the single-sampled resolve surface takes the texture ID and the
        // multisampled colour surface goes without.
        if (multisampled && !bindDirect)
            resolveID = m_TextureID;
        else
            colorID = m_TextureID;
        // The flag forces depth sampling. Otherwise it needs a depth buffer, device support and a
        // 2D texture without multisampling, or a 2D array, which may be multisampled if it is
        // bound directly and has a VR usage.
        const bool sampleableDepth = (d.flags & kRTFlagSampleableDepth) != 0 ||
            (d.depthFormat != 0 && caps.hasDepthTextures &&
             ((dimension == kTexDim2D && !multisampled) || (dimension == kTexDim2DArray && (!multisampled || (bindDirect && d.vrUsage != 0)))));
        if (sampleableDepth)
        {
            depthID = m_DepthTextureID;
            // Remembered for later: it decides whether the depth ID is mapped, gets sampler
            // settings and is preferred as the native pointer.
            m_DepthHasTexture = true;
        }
    }

    const bool dynamicScale = (d.flags & kRTFlagDynamicScale) != 0 && caps.hasDynamicResolution;
    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= kSurfaceCreateMipmap;
    if (sRGB)
        colorFlags |= kSurfaceSRGB;
    if ((d.flags & kRTFlagRandomWrite) != 0)
        colorFlags |= kSurfaceRandomWrite;
    if (GetAutoGenerateMips())
        colorFlags |= kSurfaceAutoMips;
    if ((d.flags & kRTFlagFlip) == 0)
        colorFlags |= kSurfaceNoFlip;
    // The colour bit applies to a request for one sample and the MSAA bit to a request for more.
    // With 4 samples requested and just the colour bit set, the colour surface is not memoryless.
    if (((d.memoryless & kRTMemorylessColor) != 0 && d.antiAliasing == 1) || ((d.memoryless & kRTMemorylessMSAA) != 0 && d.antiAliasing > 1))
        colorFlags |= kSurfaceCreateMemoryless;
    if (dynamicScale)
        colorFlags |= kSurfaceCreateDynamicScale;
    // Marks a colour surface that exists merely as a placeholder, as in a depth-only texture. The
    // failure test further down relies on this mark to tell an expected placeholder from a failed
    // creation.
    if (depthOnly || (!colorID.IsValid() && !multisampled))
        colorFlags |= kSurfaceCreateNeverUsed;
    if (m_AllocateColorWithVRDevice)
        colorFlags |= kSurfaceAllocateWithVR;
    if (d.vrUsage != 0)
        colorFlags |= kSurfaceVRUsage;
    if (bindMS)
        colorFlags |= kSurfaceBoundMultisampled;

    const GraphicsFormat colorFormat = GetColorGraphicsFormat(sRGB);
    // A placeholder is not worth sharing, so a surface marked never used is passed over and a new
    // one is created instead.
    if (colorToShare != nullptr && (colorToShare->flags & kSurfaceCreateNeverUsed) == 0)
        m_ColorHandle = DuplicateRenderSurface(*device, colorID, colorToShare);
    else
        m_ColorHandle = device->CreateRenderColorSurface(colorID, d.width, d.height, samples, d.volumeDepth, TextureDimension(dimension), colorFormat, colorFlags);
    // The resolve surface matches the colour surface in size, format and flags but has one sample.
    // The no-resolve flag suppresses it even when the multisampled surface cannot be bound
    // directly.
    if (multisampled && !bindDirect && (d.flags & kRTFlagNoResolve) == 0)
        m_ResolveHandle = device->CreateRenderColorSurface(resolveID, d.width, d.height, 1, d.volumeDepth, TextureDimension(dimension), colorFormat, colorFlags);

    uint32_t depthFlags = 0;
    if (d.colorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowMap;
    if ((d.flags & kRTFlagDepthCallerBit) != 0)
        depthFlags |= kSurfaceDepthCallerBit;
    if ((d.flags & kRTFlagFlip) == 0)
        depthFlags |= kSurfaceNoFlip;
    if ((d.memoryless & kRTMemorylessDepth) != 0)
        depthFlags |= kSurfaceCreateMemoryless;
    if (dynamicScale)
        depthFlags |= kSurfaceCreateDynamicScale;
    if (d.depthFormat == 0)
    {
        depthFlags |= kSurfaceCreateNoDynamicScaleDepth;
        // Depth can have a texture ID without a depth format, for example when the sampleable flag
        // is set. Such a surface is not marked as a placeholder.
        if (!depthID.IsValid())
            depthFlags |= kSurfaceCreateNeverUsed;
    }
    if (d.vrUsage != 0)
    {
        depthFlags |= kSurfaceVRUsage;
        // Depth asks for VR device allocation only together with a VR usage, whereas the colour
        // surface takes its own setting regardless.
        if (m_AllocateDepthWithVRDevice)
            depthFlags |= kSurfaceAllocateWithVR;
    }
    m_DepthBoundMultisampled = bindMS || (multisampled && (d.flags & kRTFlagSampleableDepth) != 0);
    if (m_DepthBoundMultisampled)
        depthFlags |= kSurfaceBoundMultisampled;
    if (depthToShare != nullptr && (depthToShare->flags & kSurfaceCreateNeverUsed) == 0)
        m_DepthHandle = DuplicateRenderSurface(*device, depthID, depthToShare);
    else
        m_DepthHandle = device->CreateRenderDepthSurface(depthID, d.width, d.height, samples, d.volumeDepth, TextureDimension(dimension), d.depthFormat, depthFlags);

    // A surface that comes back marked never used although that was not requested counts as a
    // failure, just like an invalid handle. A missing resolve surface is not an error, since many
    // textures have none.
    const bool colorFailed = !m_ColorHandle.IsValid() || ((m_ColorHandle.object->flags & kSurfaceCreateNeverUsed) != 0 && (colorFlags & kSurfaceCreateNeverUsed) == 0);
    const bool depthFailed = !m_DepthHandle.IsValid() || ((m_DepthHandle.object->flags & kSurfaceCreateNeverUsed) != 0 && (depthFlags & kSurfaceCreateNeverUsed) == 0);
    const bool resolveFailed = m_ResolveHandle.IsValid() && (m_ResolveHandle.object->flags & kSurfaceCreateNeverUsed) != 0 && (colorFlags & kSurfaceCreateNeverUsed) == 0;
    if (colorFailed || depthFailed || resolveFailed)
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        // Frees whatever was made before the failure, so a later attempt does not start with a
        // partial set.
        DestroySurfaces();
        return false;
    }

    // The figure is stored so that destruction subtracts exactly what was added, even if
    // descriptor flags have changed in between. It has to be computed after the handles are
    // filled.
    m_MemorySize = ComputeMemorySize();
    s_RenderTextureBytes += m_MemorySize;
    AddTextureIDMapping(m_TextureID, this);
    if (m_DepthHasTexture)
        AddTextureIDMapping(m_DepthTextureID, this);
    device->SetRenderSurfaceName(m_ColorHandle.object, GetName());
    device->SetRenderSurfaceName(m_DepthHandle.object, GetName());
    // Colour and depth are registered with their owner, and DestroySurfaces removes the same two.
    // The resolve surface is not registered.
    RegisterRenderSurface(m_ColorHandle.object, this);
    RegisterRenderSurface(m_DepthHandle.object, this);
    SetColorSpaceNoApply(sRGB ? 1 : 0);
    // Uses the mips actually chosen rather than the descriptor flag, so a multisampled texture
    // ends with a mip count of 1 even if mips were requested.
    UpdateTexelSize(mips);
    ApplySettings();
    return true;
}

// An estimate from the descriptor, not a device query. For a 1024x1024 texture with a 4-byte
// colour format, depth format 2, 4 samples and a resolve surface, colour and depth are 4 MiB each;
// times 4 gives 32 MiB, and the resolve surface brings it to 36 MiB.
uint64_t RenderTexture::ComputeMemorySize() const
{
    if (!IsCreated())
        return 0;
    const RenderTextureDesc& d = m_Desc;
    // Both sides are widened before multiplying, so large sizes do not overflow a 32-bit int.
    const uint64_t pixels = uint64_t(d.width) * uint64_t(d.height);
    const uint64_t pixelBytes = uint64_t(GetRenderTextureFormatBytes(m_ResolvedColorFormat));
    uint64_t color = 0;
    if (m_ColorHandle.IsValid() && !IsSurfaceMemoryless(m_ColorHandle.object, d.antiAliasing > 1))
        color = pixels * pixelBytes;
    if (d.dimension == kTexDim3D || d.dimension == kTexDim2DArray || d.dimension == kTexDimCubeArray)
        color *= uint64_t(d.volumeDepth);
    else if (d.dimension == kTexDimCUBE)
        color *= 6;
    // Each mip level has a quarter of the pixels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (GetMipMap())
        color += color / 3;
    uint64_t depth = 0;
    if (m_DepthHandle.IsValid() && !IsSurfaceMemoryless(m_DepthHandle.object, d.antiAliasing > 1))
        depth = pixels * uint64_t(d.depthFormat == 0 ? 0 : d.depthFormat == 1 ? 2 : 4);
    uint64_t total = (color + depth) * uint64_t(std::max(d.antiAliasing, 1));
    if (m_ResolveHandle.IsValid())
        total += pixels * pixelBytes;
    return total;
}

// --- Release ----------------------------------------------------------------------------------

void RenderTexture::Release()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && IsCreated())
    {
        bool boundAsColor = false;
        // Looks through all colour slots, since the texture may be bound beside others. The depth
        // surface is compared too, as a depth-only texture may occupy a colour slot.
        for (int i = 0; i < kMaxSupportedRenderTargets && !boundAsColor; ++i)
        {
            const RenderSurfaceBase* bound = device->GetActiveRenderColorSurface(i).object;
            boundAsColor = bound != nullptr && (bound == m_ColorHandle.object || bound == m_ResolveHandle.object || bound == m_DepthHandle.object);
        }
        // The chain gives at most one warning and one reset of the active target. Unbinding comes
        // before DestroySurfaces so that the device is not left with a destroyed surface bound.
        if (GetActive(0) == this)
        {
            WarningStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
            SetActive(nullptr, 0, -1, 0, 0);
        }
        else if (boundAsColor)
        {
            WarningStringObject("Releasing render texture that has a target bound as an active color surface!", GetInstanceID());
            SetActive(nullptr, 0, -1, 0, 0);
        }
        else if (m_DepthHandle.IsValid() && device->GetActiveRenderDepthSurface().object == m_DepthHandle.object)
        {
            WarningStringObject("Releasing render texture that has a target bound as an active depth surface!", GetInstanceID());
            SetActive(nullptr, 0, -1, 0, 0);
        }
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (IsCreated())
    {
        UnregisterRenderSurface(m_ColorHandle.object);
        UnregisterRenderSurface(m_DepthHandle.object);
        // The total may have been zeroed by ResetRenderTextureRegistries since this texture was
        // created. Limiting the subtraction keeps the unsigned counter from wrapping round to a
        // huge value.
        s_RenderTextureBytes -= std::min(s_RenderTextureBytes, m_MemorySize);
        m_MemorySize = 0;
    }
    const auto dropSurface = GetRenderTargetCameraFunctions().dropSurface;
    for (RenderSurfaceHandle* handle : {&m_ColorHandle, &m_ResolveHandle, &m_DepthHandle})
    {
        if (!handle->IsValid())
            continue;
        // The hook has to run before the device destroys the surface, because it receives a
        // reference to the surface object.
        if (dropSurface != nullptr)
            dropSurface(*handle->object, *this);
        // Once the device is gone there is nothing to destroy through, but the handle is still
        // reset so that the texture no longer counts as created.
        if (device != nullptr)
            device->DestroyRenderSurface(*handle);
        handle->Reset();
    }
}

void RenderTexture::ReleaseAll()
{
    // Clears the active target first, so the loop does not warn about a texture that is still
    // active. Released textures stay in the list, which keeps the walk valid and lets them be
    // created again.
    SetActive(nullptr, 0, -1, 0, 0);
    for (RenderTexture* texture = s_FirstRenderTexture; texture != nullptr; texture = texture->m_NextInList)
        texture->Release();
}

// --- Settings, mips and copies ---------------------------------------------------------------

void RenderTexture::ApplySettings()
{
    if (!IsCreated())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Works on a copy, so the limits below do not overwrite the stored filter, wrap and anisotropy
    // choices.
    GLTextureSettings settings = m_TextureSettings;
    const GraphicsFormat renderable = caps.FindFallbackFormatWithUsage(GetColorGraphicsFormat(false), kUsageRender);
    // Linear filtering is replaced when the format that would really be rendered to cannot be
    // filtered that way.
    if (!caps.IsFormatSupported(renderable, kUsageLinear, 0))
        settings.m_FilterMode = kTexFilterNearest;
    // The same settings go to the colour and depth IDs, so a colour texture with sampleable depth
    // is also forced to clamp and loses anisotropy.
    if (IsDepthFormat() || m_DepthHasTexture)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
        settings.m_Aniso = 0;
    }
    if ((m_Desc.flags & kRTFlagEyeTexture) != 0)
        settings.m_Aniso = 0;
    const bool npot = !IsPowerOfTwoSize(m_Desc.width) || !IsPowerOfTwoSize(m_Desc.height);
    ApplyTextureSettings(settings, m_TextureID, GetDimension(), HasMipMap(), npot, nullptr, GetSamplerColorSpace(), GetShadowSamplingMode());
    // The depth texture is passed as having no mips, whatever the colour texture has.
    if (m_DepthHasTexture)
        ApplyTextureSettings(settings, m_DepthTextureID, GetDimension(), false, npot, nullptr, GetSamplerColorSpace(), GetShadowSamplingMode());
}

// The mip count drops to 1 even when a zero size ends the call early, while the old texel sizes
// stay because dividing by zero would give infinity. The sizes written are positive for valid
// dimensions, which undoes a sign set by CorrectVerticalTexelSize. Volume depth does not enter the
// count.
void RenderTexture::UpdateTexelSize(bool mips)
{
    m_MipCount = 1;
    if (m_Desc.width == 0 || m_Desc.height == 0)
        return;
    m_TexelSizeX = 1.0f / float(m_Desc.width);
    m_TexelSizeY = 1.0f / float(m_Desc.height);
    if (mips)
        m_MipCount = CalculateMipMapCount3D(m_Desc.width, m_Desc.height, 1);
}

void RenderTexture::GenerateMips()
{
    if (!m_ColorHandle.IsValid())
    {
        ErrorStringObject("RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface.", GetInstanceID());
        return;
    }
    if (!GetMipMap())
    {
        ErrorStringObject("RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true).", GetInstanceID());
        return;
    }
    // Manual generation is refused while the automatic mode is on, so callers have to switch that
    // off before the texture is created.
    if (GetAutoGenerateMips())
    {
        ErrorStringObject(
            "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior).",
            GetInstanceID());
        return;
    }
    GetGfxDevice().GenerateMips(m_ColorHandle.object->textureID);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        if (m_ColorHandle.IsValid())
            device.DiscardContents(m_ColorHandle);
        // The resolve surface holds the same image as the colour surface, so both are discarded
        // together.
        if (m_ResolveHandle.IsValid())
            device.DiscardContents(m_ResolveHandle);
    }
    if (depth && m_DepthHandle.IsValid())
        device.DiscardContents(m_DepthHandle);
}

// Does nothing when no resolve surface exists, so it can be called on single-sampled and directly
// bound textures as well.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolveHandle.IsValid() && HasGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolveHandle);
}

// Writes to the target's colour surface, not to its resolve surface, and does nothing unless both
// colour surfaces exist.
void RenderTexture::ResolveInto(RenderTexture& target)
{
    if (m_ColorHandle.IsValid() && target.m_ColorHandle.IsValid() && HasGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, target.m_ColorHandle);
}

void RenderTexture::ClipRect(int& x, int& y, int& width, int& height) const
{
    // A negative origin moves to 0 and the extent shrinks by the same amount: x = -10 with width
    // 100 becomes x = 0 with width 90, so the right edge stays put.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Desc.width);
    height = std::min(height, m_Desc.height);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    // Creates the surfaces on first use, with validation, which may also shrink the size in the
    // descriptor that ClipRect reads next.
    if (!IsCreated() && !Create(false))
        return;
    // A multisampled texture receives the pixels in its single-sampled resolve surface. If it has
    // none, the grab ends without a message.
    RenderSurfaceHandle surface = m_Desc.antiAliasing > 1 ? m_ResolveHandle : m_ColorHandle;
    if (!surface.IsValid())
        return;
    ClipRect(x, y, width, height);
    if ((surface.object->flags & kSurfaceCreateMemoryless) != 0)
    {
        ErrorStringObject("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderSurface(surface, x, y, width, height);
    ++s_GrabCount;
}

// The sign of the vertical texel size carries the orientation. Taking the absolute value first
// makes repeated calls give the same result, and devices with the origin at the top are left
// unchanged.
void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (GetGraphicsCaps().textureOriginIsTop)
        return;
    m_TexelSizeY = positive ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
}

void* RenderTexture::GetNativeTexturePointerPreferDepth() const
{
    if (!HasGfxDevice())
        return nullptr;
    // Falls back to the main texture ID when depth has no texture of its own. In a depth-only
    // texture that main ID is the one offered to the depth surface.
    return GetGfxDevice().GetNativeTexturePointer(m_DepthHasTexture ? m_DepthTextureID : m_TextureID);
}

void RenderTexture::SetSurfaceHint(uint8_t)
{
    // The devices of this system keep no surface hints.
}

void RegisterRenderTextureClass()
{
    // Passes the base class's type along with this one, plus the object size and a factory
    // function, so instances can be created through the type system.
    RegisterObjectClass({&RenderTexture::s_Type, Texture::GetTypeStatic(), "RenderTexture", "", "Core", 84, sizeof(RenderTexture), &ProduceObjectOfType<RenderTexture>});
}
