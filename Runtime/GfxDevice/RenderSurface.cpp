// Render surfaces in the base device, render-target validation and render passes
// (validation, and the emulation for devices without native passes).

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Counts the halvings of the largest side down to 1, plus the base level: 256x64 gives 9 levels,
// and 100 goes 50, 25, 12, 6, 3, 1 and gives 7.
int MipLevelCount(int width, int height, int depth)
{
    int largest = std::max(width, std::max(height, depth));
    int levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Creation, duplication and destruction all ask this to decide on the scale registry, so the flags
// it reads must not change while a surface lives, or Register and Unregister no longer pair up.
// Depth surfaces can opt out by their own flag; colour surfaces cannot.
bool IsScaleRegistered(const RenderSurfaceBase& surface)
{
    if ((surface.flags & kSurfaceCreateDynamicScale) == 0 || (surface.flags & kSurfaceCreateNeverUsed) != 0)
        return false;
    return surface.colorSurface || (surface.flags & kSurfaceCreateNoDynamicScaleDepth) == 0;
}
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    // A device may ask for a record larger than the base one to keep its own fields behind it. The
    // constructor covers only the base part, so the memset is what zeroes that tail.
    const size_t size = std::max(GetRenderSurfaceRecordSize(colorSurface), sizeof(RenderSurfaceBase));
    void* memory = AllocateLabeled(size, kMemGfxDevice, 16, __FILE__, __LINE__);
    std::memset(memory, 0, size);
    RenderSurfaceBase* surface = new (memory) RenderSurfaceBase();
    surface->samples = 1;
    surface->colorSurface = colorSurface;
    return surface;
}

// Frees the memory without running a destructor, so a record must not own anything that a
// destructor would have to release. The label has to match the one used in AllocRenderSurface.
void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        FreeLabeled(surface, kMemGfxDevice);
}

static RenderSurfaceHandle CreateRenderSurface(GfxDevice& device, bool color, TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, int32_t format, uint32_t flags)
{
    RenderSurfaceBase* surface = device.AllocRenderSurface(color);
    surface->textureID = texture;
    // Sizes and depth are kept in 16 bits and the sample count in 8, so callers must pass values
    // that fit. The scaled size starts out equal to the full size.
    surface->width = surface->scaledWidth = uint16_t(width);
    surface->height = surface->scaledHeight = uint16_t(height);
    surface->depth = uint16_t(depth);
    surface->samples = uint8_t(samples);
    surface->flags = flags;
    surface->dim = dimension;
    surface->backBuffer = false;
    // Both this and the mip count are filled in before the platform call, which receives the
    // record and can read them there.
    if ((flags & kSurfaceCreateMemoryless) != 0)
        surface->storeAction = kGfxRTStoreActionDontCare;
    // Depth takes part only for 3D textures, whose slices shrink with each level; for other
    // dimensions it is passed as 1 and does not add levels.
    if ((flags & kSurfaceCreateMipmap) != 0)
        surface->mipCount = uint8_t(MipLevelCount(width, height, dimension == kTexDim3D ? depth : 1));
    const bool created = color ? device.CreateColorSurfacePlatform(surface, format) : device.CreateDepthSurfacePlatform(surface, format);
    // A failed creation still returns a valid handle. The flag is the only sign of the failure,
    // and it has to be set before the registry check below so that the surface is not registered
    // for scaling.
    if (!created)
        surface->flags |= kSurfaceCreateNeverUsed;
    if (IsScaleRegistered(*surface))
        GetRenderSurfaceScaleRegistry().Register(device, surface);
    surface->loadAction = kGfxRTLoadActionDontCare;
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags)
{
    return CreateRenderSurface(*this, true, texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags)
{
    return CreateRenderSurface(*this, false, texture, width, height, samples, depth, dimension, format, flags);
}

// Makes a second record for the same surface under another texture ID, without running platform
// creation. The copy is a separate allocation and gets its own registry entry when the source's
// flags call for one.
RenderSurfaceHandle DuplicateRenderSurface(GfxDevice& device, TextureID newTexture, RenderSurfaceBase* surface)
{
    RenderSurfaceBase* copy = device.AllocRenderSurface(surface->colorSurface);
    device.CopyRenderSurfaceRecord(copy, surface);
    // The old ID has to be read before it is overwritten, since the attach call receives it to
    // tell which texture the record came from.
    const TextureID previous = copy->textureID;
    copy->textureID = newTexture;
    device.AttachSurfaceToTextureID(copy, previous);
    if (IsScaleRegistered(*copy))
        GetRenderSurfaceScaleRegistry().Register(device, copy);
    return RenderSurfaceHandle(copy);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    // Back buffer records belong to the device, so a request to destroy one is ignored and the
    // handle keeps its value.
    if (surface == nullptr || surface->backBuffer)
        return;
    // The wait comes before anything is torn down, so that jobs still pending on the main device
    // finish while the surface exists.
    if (GfxDevice* main = GetUncheckedGfxDevice())
        main->WaitOnPendingJobFences();
    // The registry was given the bare pointer, so the entry must go before the record is freed.
    // The platform part also goes first, because it still needs the record.
    if (IsScaleRegistered(*surface))
        GetRenderSurfaceScaleRegistry().Unregister(*this, surface, false);
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    handle.Reset();
}

// With this empty body, the depth resolves that EndRenderPass asks for have no effect.
void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::MarkActiveTargetsClean() {}
void GfxDevice::MarkSurfaceClean(RenderSurfaceHandle) {}

// The caller's array must have room for GetActiveRenderTargetCount entries, as no size is passed
// in. Colours go to the array and depth is the return value.
RenderSurfaceHandle GfxDevice::GetActiveRenderTargets(RenderSurfaceHandle* outColor) const
{
    const int count = GetActiveRenderTargetCount();
    for (int i = 0; i < count; ++i)
        outColor[i] = GetActiveRenderColorSurface(i);
    return GetActiveRenderDepthSurface();
}

// Reads the full width of colour target 0, not the scaled one, and gives 0 when no valid colour
// surface is bound there, whatever the depth target is.
int GfxDevice::GetCurrentTargetWidth() const
{
    RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->height : 0;
}

bool GfxDevice::IsCurrentTargetBackBuffer() const
{
    RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() && color.object->backBuffer;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() const { return RenderSurfaceHandle(m_BackBufferColor); }
RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() const { return RenderSurfaceHandle(m_BackBufferDepth); }

// Each back buffer record is allocated once and then overwritten in place, so handles given out
// earlier keep pointing at the current data. A null argument leaves that record as it was.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceRecord(m_BackBufferColor, color);
        // The copy overwrites this field with the source's value, so it has to be set again each
        // time; DestroyRenderSurface relies on it to leave the record alone.
        m_BackBufferColor->backBuffer = true;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceRecord(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

// Only the pointer is kept, so the parameters must outlive their use by the device.
void GfxDevice::SetCurrentFrameData(const GfxFrameParameters* parameters) { m_CurrentFrameData = parameters; }
void GfxDevice::SetColorSurfaceOption(RenderSurfaceBase*, int, int) {}
void GfxDevice::SetDepthSurfaceOption(RenderSurfaceBase*, int, int) {}
void GfxDevice::SetColorSurfaceClearParams(RenderSurfaceBase*, const ColorRGBAf&) {}
void GfxDevice::SetDepthSurfaceClearParams(RenderSurfaceBase*, float, uint32_t) {}
void GfxDevice::ScaleRenderSurface(RenderSurfaceBase*, float, float) {}

// Copies the base fields only. Whatever a device keeps behind them in a larger record is not
// carried over here.
void GfxDevice::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    *destination = *source;
}

void GfxDevice::AttachSurfaceToTextureID(RenderSurfaceBase*, TextureID) {}
// The limit itself is allowed, and each side is checked alone. There is no lower bound, so zero
// passes.
bool GfxDevice::IsRenderTextureSizeSupported(int width, int height) const
{
    const int largest = GetGraphicsCaps().maxRenderTextureSize;
    return width <= largest && height <= largest;
}
void GfxDevice::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t) {}

// Replaces just the bits in the mask: flags 0110 with mask 0011 and new value 0001 become 0101.
// New bits outside the mask are dropped.
void GfxDevice::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask)
{
    if (surface != nullptr)
        surface->flags = (surface->flags & ~mask) | (flags & mask);
}

// --- Render targets ------------------------------------------------------------------------

void ApplyRenderTargets(GfxDevice& device, const RenderTargetSetup& setup)
{
    // All checks run before the device is touched, so a rejected setup leaves the earlier targets
    // bound. Null entries are accepted, for colour and depth alike.
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    // Set ahead of the bind, so the address is already the new one while SetRenderTargets runs.
    device.SetCurrentTargetAddress(setup.mipLevel, setup.cubemapFace, setup.depthSlice);
    device.SetRenderTargets(setup);
}

// Scales the source to the largest centred rect inside the target. A 1920x1080 source in a
// 1000x1000 target takes the else branch: width 1000, height 562 after truncation, y 219. An empty
// source returns the default rect, which also avoids dividing by zero.
RectInt FitRectPreservingAspect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    RectInt rect;
    if (sourceWidth == 0 || sourceHeight == 0)
        return rect;
    // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sizes do not
    // overflow. True means the source is narrower than the target, so the height is filled and the
    // bars are at the sides.
    if (int64_t(sourceWidth) * targetHeight < int64_t(sourceHeight) * targetWidth)
    {
        rect.height = targetHeight;
        rect.width = int(int64_t(sourceWidth) * targetHeight / sourceHeight);
        rect.x = (targetWidth - rect.width) / 2;
    }
    else
    {
        rect.width = targetWidth;
        rect.height = int(int64_t(sourceHeight) * targetWidth / sourceWidth);
        rect.y = (targetHeight - rect.height) / 2;
    }
    return rect;
}

// Turns a bottom-based rect into a top-based one for the surfaces that need it and returns it
// unchanged for others and for null. On a height of 100, y 10 with height 30 becomes y 60 with
// height 30.
RectInt FlipRectToTopLeft(const RenderSurfaceBase* surface, const RectInt& rect)
{
    if (surface == nullptr || !(surface->backBuffer || (surface->flags & 0x8000) != 0))
        return rect;
    const int surfaceHeight = surface->height;
    RectInt flipped = rect;
    flipped.y = std::max(0, surfaceHeight - rect.y - rect.height);
    // The height is worked out again from the clamped y, which cuts off what sticks out past the
    // surface: on a height of 100, y 80 with height 30 becomes y 0 with height 20.
    flipped.height = std::max(0, surfaceHeight - rect.y - flipped.y);
    return flipped;
}

// --- Render passes ---------------------------------------------------------------------------

bool ValidateRenderPass(const RenderPassSetup& pass)
{
    if (pass.attachmentCount <= 0)
    {
        ErrorString("BeginRenderPass: No attachments specified");
        return false;
    }
    if (pass.subPassCount <= 0)
    {
        ErrorString("BeginRenderPass: No subpasses specified");
        return false;
    }
    // These limits and the index checks below matter later: BeginRenderPass uses fixed arrays of
    // these sizes and indexes them without checking.
    if (pass.attachmentCount > kMaxRenderPassAttachments || pass.subPassCount > kMaxRenderPassSubPasses)
    {
        ErrorString("BeginRenderPass: Too many attachments or subpasses specified");
        return false;
    }
    int referenceWidth = 0, referenceHeight = 0, referenceSamples = 0;
    for (int i = 0; i < pass.attachmentCount; ++i)
    {
        const RenderSurfaceBase* surface = pass.attachments[i].surface;
        if (surface == nullptr)
        {
            ErrorString("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        // The first attachment with a real size sets the reference. With sizes 0x0, 512x512 and
        // 512x512, the second replaces the empty reference and the third is compared with it.
        if (i == 0 || referenceWidth == 0 || referenceHeight == 0)
        {
            referenceWidth = surface->width;
            referenceHeight = surface->height;
            referenceSamples = surface->samples;
            continue;
        }
        // An attachment with an empty side is left out of both the size and the sample comparison.
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != referenceWidth || surface->height != referenceHeight)
        {
            ErrorString(FormatString("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d", referenceWidth, referenceHeight, surface->width, surface->height, i).c_str());
            return false;
        }
        if (surface->samples != referenceSamples)
        {
            ErrorString("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    // A negative index means the pass has no depth attachment, so only the upper bound is an
    // error.
    if (pass.depthAttachment >= pass.attachmentCount)
    {
        ErrorString("BeginRenderPass: Depth attachment index out of range");
        return false;
    }
    if (pass.depthAttachment >= 0 && pass.attachments[pass.depthAttachment].surface->colorSurface)
    {
        ErrorString("BeginRenderPass: Cannot use color surface as depth attachment");
        return false;
    }
    for (int s = 0; s < pass.subPassCount; ++s)
    {
        const RenderPassSubPass& sub = pass.subPasses[s];
        if (sub.colorCount < 0 || sub.colorCount > kMaxRenderPassAttachments || sub.inputCount < 0 || sub.inputCount > kMaxRenderPassAttachments)
        {
            ErrorString("BeginRenderPass: Too many attachments in a subpass");
            return false;
        }
        for (int c = 0; c < sub.colorCount; ++c)
        {
            const int index = sub.colors[c];
            if (index < 0 || index >= pass.attachmentCount)
            {
                ErrorString("BeginRenderPass: Attachment index out of range");
                return false;
            }
            if (!pass.attachments[index].surface->colorSurface)
            {
                ErrorString("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
        for (int c = 0; c < sub.inputCount; ++c)
        {
            if (sub.inputs[c] < 0 || sub.inputs[c] >= pass.attachmentCount)
            {
                ErrorString("BeginRenderPass: Attachment index out of range");
                return false;
            }
        }
    }
    return true;
}

// A pass that fails validation leaves the stored state and the subpass index untouched. Otherwise
// the setup is copied into the device, unless the caller filled the device's own state in place.
void StartRenderPass(GfxDevice& device, const RenderPassSetup& pass)
{
    if (!ValidateRenderPass(pass))
        return;
    RenderPassSetup& state = device.GetRenderPassState();
    if (&pass != &state)
        state = pass;
    device.SetCurrentSubPass(0);
    device.BeginRenderPass(state);
}

void AdvanceSubPass(GfxDevice& device)
{
    if (device.GetCurrentSubPass() < 0)
    {
        ErrorString("NextSubPass: Not inside a renderpass");
        return;
    }
    const int next = device.GetCurrentSubPass() + 1;
    // NextSubPass binds the current index and does not advance it, so the new index has to be
    // stored first. After a call past the last subpass the index stays non-negative, so
    // FinishRenderPass can still end the pass.
    device.SetCurrentSubPass(next);
    if (next >= device.GetRenderPassState().subPassCount)
    {
        ErrorString("NextSubPass: Already at the last subpass");
        return;
    }
    device.NextSubPass();
}

void FinishRenderPass(GfxDevice& device)
{
    if (device.GetCurrentSubPass() < 0)
    {
        ErrorString("EndRenderPass: Not inside a renderpass");
        return;
    }
    device.EndRenderPass();
    // The value -1 marks being outside a pass, which is what AdvanceSubPass and this function test
    // for. It is set only after EndRenderPass has done its resolves.
    device.SetCurrentSubPass(-1);
}

// Emulates a pass with plain target binds. It finds the first and last subpass that uses each
// attachment, derives load and store actions for every subpass from that, and then binds subpass 0
// through NextSubPass.
void GfxDevice::BeginRenderPass(const RenderPassSetup& pass)
{
    if (&pass != &m_RenderPass)
        m_RenderPass = pass;
    const int attachmentCount = m_RenderPass.attachmentCount;
    int firstUse[kMaxRenderPassAttachments], lastUse[kMaxRenderPassAttachments];
    bool readAsInput[kMaxRenderPassAttachments] = {};
    for (int a = 0; a < kMaxRenderPassAttachments; ++a)
        firstUse[a] = lastUse[a] = -1;
    for (int s = 0; s < m_RenderPass.subPassCount; ++s)
    {
        const RenderPassSubPass& sub = m_RenderPass.subPasses[s];
        for (int c = 0; c < sub.colorCount; ++c)
        {
            const int a = sub.colors[c];
            if (firstUse[a] < 0)
                firstUse[a] = s;
            lastUse[a] = s;
        }
        for (int c = 0; c < sub.inputCount; ++c)
            readAsInput[sub.inputs[c]] = true;
    }
    const int depth = m_RenderPass.depthAttachment;
    if (depth >= 0 && depth < attachmentCount)
    {
        // Depth is bound in every subpass, so its use spans the whole pass, whatever the colour
        // lists say.
        firstUse[depth] = 0;
        lastUse[depth] = m_RenderPass.subPassCount - 1;
    }
    // The requested load action counts only at the first use. Later subpasses must load, or they
    // would lose what earlier ones drew: a cleared colour used in subpasses 0 and 2 gets Clear and
    // then Load.
    auto loadFor = [&](int a, int s) -> uint8_t {
        const uint8_t requested = m_RenderPass.attachments[a].loadAction;
        return s == firstUse[a] ? requested : uint8_t(kGfxRTLoadActionLoad);
    };
    // Contents may be dropped only after the last use, and only if no subpass reads the attachment
    // as input. Resolve requests become a plain store here, because EndRenderPass does the
    // resolving itself.
    auto storeFor = [&](int a, int s) -> uint8_t {
        const uint8_t requested = m_RenderPass.attachments[a].storeAction;
        if (requested == kGfxRTStoreActionDontCare && s == lastUse[a] && !readAsInput[a])
            return kGfxRTStoreActionDontCare;
        return kGfxRTStoreActionStore;
    };
    for (int s = 0; s < m_RenderPass.subPassCount; ++s)
    {
        RenderPassSubPassActions& actions = m_SubPassActions[s];
        const RenderPassSubPass& sub = m_RenderPass.subPasses[s];
        for (int c = 0; c < sub.colorCount; ++c)
        {
            actions.colorLoad[c] = loadFor(sub.colors[c], s);
            actions.colorStore[c] = storeFor(sub.colors[c], s);
        }
        if (depth >= 0)
        {
            actions.depthLoad = loadFor(depth, s);
            actions.depthStore = storeFor(depth, s);
        }
    }
    m_CurrentSubPass = 0;
    NextSubPass();
}

void GfxDevice::NextSubPass()
{
    const int s = m_CurrentSubPass;
    if (s < 0 || s >= m_RenderPass.subPassCount)
        return;
    const RenderPassSubPass& sub = m_RenderPass.subPasses[s];
    const RenderPassSubPassActions& actions = m_SubPassActions[s];
    RenderTargetSetup setup;
    setup.colorCount = sub.colorCount;
    bool clearColor = false;
    ColorRGBAf color(0, 0, 0, 0);
    for (int c = 0; c < sub.colorCount; ++c)
    {
        const RenderPassAttachment& attachment = m_RenderPass.attachments[sub.colors[c]];
        setup.color[c] = attachment.surface;
        setup.colorLoadAction[c] = actions.colorLoad[c];
        setup.colorStoreAction[c] = actions.colorStore[c];
        if (actions.colorLoad[c] == kGfxRTLoadActionClear)
        {
            clearColor = true;
            color = ColorRGBAf(attachment.clearColor[0], attachment.clearColor[1], attachment.clearColor[2], attachment.clearColor[3]);
        }
    }
    if (sub.colorCount > 0)
    {
        // The first colour attachment gives the address for the whole subpass, packed as 4 bits of
        // mip level, 8 of face and 20 of slice: 0x20300005 is mip 2, face 3, slice 5.
        const uint32_t target = m_RenderPass.attachments[sub.colors[0]].target;
        setup.mipLevel = int(target >> 28);
        setup.cubemapFace = int((target >> 20) & 0xFF);
        setup.depthSlice = int(target & 0xFFFFF);
    }
    bool clearDepth = false;
    float depthValue = 1.0f;
    uint32_t stencilValue = 0;
    const int depth = m_RenderPass.depthAttachment;
    if (depth >= 0)
    {
        const RenderPassAttachment& attachment = m_RenderPass.attachments[depth];
        setup.depth = attachment.surface;
        setup.depthLoadAction = actions.depthLoad;
        setup.depthStoreAction = actions.depthStore;
        if (sub.readOnlyDepth)
            setup.flags |= kRenderTargetFlagReadOnlyDepth;
        if (actions.depthLoad == kGfxRTLoadActionClear)
        {
            clearDepth = true;
            depthValue = attachment.clearDepth;
            stencilValue = attachment.clearStencil;
        }
    }
    ApplyRenderTargets(*this, setup);
    // Clear acts on the bound targets, so it has to follow the bind. Depth and stencil are cleared
    // together, with the values of the depth attachment.
    if (clearColor || clearDepth)
        Clear((clearColor ? uint32_t(kGfxClearColor) : 0u) | (clearDepth ? uint32_t(kGfxClearDepthStencil) : 0u), color, depthValue, stencilValue);
    GfxDeviceServices& services = GetGfxDeviceServices();
    // Inputs are published as global textures through an optional hook; without it nothing is
    // bound, and inputs after the eighth are skipped.
    for (int i = 0; i < sub.inputCount && i < 8; ++i)
    {
        if (services.setGlobalTextureFromSurface != nullptr)
            services.setGlobalTextureFromSurface(m_FramebufferInputNames[i], m_RenderPass.attachments[sub.inputs[i]].surface);
    }
}

// Resolves the attachments that asked for it, once all subpasses have drawn. An attachment that
// cannot be resolved logs an error and is skipped, so the remaining ones are still handled.
void GfxDevice::EndRenderPass()
{
    for (int a = 0; a < m_RenderPass.attachmentCount; ++a)
    {
        const RenderPassAttachment& attachment = m_RenderPass.attachments[a];
        if (attachment.storeAction != kGfxRTStoreActionResolve && attachment.storeAction != kGfxRTStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface == nullptr || surface->resolveSurface == nullptr)
        {
            ErrorString("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        // A surface with one sample has nothing to resolve, even when a resolve target is set.
        if (surface->samples <= 1)
        {
            ErrorString("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        if (surface->colorSurface)
            ResolveColorSurface(RenderSurfaceHandle(surface), RenderSurfaceHandle(surface->resolveSurface));
        else
            ResolveDepthIntoTexture(RenderSurfaceHandle(surface), RenderSurfaceHandle(surface->resolveSurface));
    }
}
