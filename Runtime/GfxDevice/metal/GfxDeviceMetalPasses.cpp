// Render targets and passes of the Metal device. Binding a setup only records it; the
// pass opens at the first clear or draw, so a clear before any draw costs nothing: it
// becomes the load actions and clear values of the pass. A pass ends when the targets
// change, a blit or compute step needs it, or the frame ends. The depth buffer is
// reversed, so every depth clear value sent to Metal is 1 minus the engine's.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalStoreActions.h"

namespace
{
// Separate bits, so one clear can ask for several parts: colour and depth together are 1 | 2 = 3.
constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;
// Flags-word bits of a surface: mip generation after rendering wants both.
constexpr uint32_t kSurfaceFlagMipmaps = 0x2 | 0x80;
// Compared with the store actions of the targets: DiscardContents writes it, and SetRenderTargets
// carries it over.
constexpr uint8_t kEngineStoreDiscard = 3;
// The depth format of a surface that names none: 24 bits with stencil.
constexpr DepthBufferFormat kDefaultDepthFormat = 2;

// Load and store actions are left out on purpose of the comparison: a setup that differs in
// nothing else keeps the open pass. All eight colour slots are compared, including those past
// colorCount.
bool SameSurfaces(const RenderTargetSetup& a, const RenderTargetSetup& b)
{
    for (int i = 0; i < 8; ++i)
        if (a.color[i] != b.color[i])
            return false;
    return a.depth == b.depth && a.colorCount == b.colorCount && a.mipLevel == b.mipLevel && a.cubemapFace == b.cubemapFace && a.depthSlice == b.depthSlice;
}

// Any action not named here loads, which keeps the old contents.
MTLLoadAction MetalLoadAction(uint8_t engineLoadAction)
{
    switch (engineLoadAction)
    {
        case kGfxRTLoadActionClear: return MTLLoadActionClear;
        case kGfxRTLoadActionDontCare: return MTLLoadActionDontCare;
        default: return MTLLoadActionLoad;
    }
}

// The surface is passed through ResolveBackBuffer before the cast, so callers work on what that
// returns. Null stays null, and callers must check for it.
RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface->ResolveBackBuffer()) : nullptr;
}

// The texture must be set on the attachment beforehand, because its level count limits the mip:
// with 5 levels, mip 7 becomes level 4, and a negative mip becomes 0. The surface's dimension then
// decides whether slice or face is used; a plain 2D surface ignores both.
void SetAttachmentLevelAndSlice(MTLRenderPassAttachmentDescriptor& attachment, const RenderSurfaceBase& surface, int mip, int face, int slice)
{
    const uint32_t levels = attachment.texture != nullptr ? attachment.texture->mipmapLevelCount() : 0;
    attachment.level = (levels == 0 || mip < 0) ? 0 : uint32_t(std::min<int64_t>(mip, int64_t(levels) - 1));
    attachment.slice = 0;
    attachment.depthPlane = 0;
    switch (surface.dim)
    {
        case kTexDim2DArray:
        case kTexDimCubeArray: attachment.slice = uint32_t(std::max(slice, 0)); break;
        case kTexDim3D: attachment.depthPlane = uint32_t(std::max(slice, 0)); break;
        case kTexDimCUBE: attachment.slice = uint32_t(std::clamp(face, 0, 5)); break;
        default: break;
    }
}

MTLStorageMode StorageOf(const MTLTextureRef& texture)
{
    return texture != nullptr ? texture->storageMode() : MTLStorageModePrivate;
}
}

// Binding the same surfaces again leaves the open pass alone and just takes over the new actions.
// Other surfaces end the pass, and their clear values start at zero.
void GfxDeviceMetalBase::SetRenderTargets(const RenderTargetSetup& setup)
{
    if (SameSurfaces(setup, m_Targets))
    {
        // A discard recorded since the last binding must survive a repeated binding, so it wins
        // over the store action in the new setup.
        RenderTargetSetup kept = setup;
        for (int i = 0; i < setup.colorCount && i < 8; ++i)
            if (m_Targets.colorStoreAction[i] == kEngineStoreDiscard)
                kept.colorStoreAction[i] = kEngineStoreDiscard;
        if (m_Targets.depthStoreAction == kEngineStoreDiscard)
            kept.depthStoreAction = kEngineStoreDiscard;
        m_Targets = kept;
        return;
    }
    ++m_RenderTargetChanges;
    BindRenderTargetSetup(setup, nullptr, nullptr, nullptr);
    SplitCommandBuffer();
}

void GfxDeviceMetalBase::BindRenderTargetSetup(const RenderTargetSetup& setup, const ColorRGBAf* colors, const float* depth, const uint32_t* stencil)
{
    // This compares the old targets with the new ones, so it has to run while m_Targets still
    // holds the old setup.
    if (m_Caps.dropMultisampleFlagsWhenUnbound)
        UnbindMultisampledSurfaces(m_Targets, setup);
    // Ending the pass reads m_Targets to find surfaces that want mips and then binds the back
    // buffer, so the new setup must be stored after it, or it would be overwritten.
    EndOpenRenderPass(false);
    m_Targets = setup;
    ResetViewportToTarget();
    for (int i = 0; i < 8; ++i)
        m_ClearColors[i] = colors != nullptr && i < setup.colorCount ? colors[i] : ColorRGBAf(0, 0, 0, 0);
    // A missing depth gives 0, which the pass sends to Metal as 1.0 - 0 = 1.0.
    m_ClearDepth = depth != nullptr ? *depth : 0.0f;
    m_ClearStencil = stencil != nullptr ? *stencil : 0;
}

// The size comes from the first colour target, or from depth when that is missing; with neither,
// the viewport and scissor stay as they are.
void GfxDeviceMetalBase::ResetViewportToTarget()
{
    const RenderSurfaceBase* target = m_Targets.colorCount > 0 && m_Targets.color[0] != nullptr ? m_Targets.color[0] : m_Targets.depth;
    if (target == nullptr)
        return;
    // Each mip halves the size but not below 1: a width of 256 is 64 at mip 2, and 1 instead of 0
    // at mip 9.
    const int shift = std::clamp(m_Targets.mipLevel, 0, 15);
    m_Viewport = RectInt{0, 0, std::max(1, target->scaledWidth >> shift), std::max(1, target->scaledHeight >> shift)};
    m_ScissorEnabled = false;
}

// The rectangle is recorded even with no pass open; OpenRenderPass sends it again to the encoder
// it starts.
void GfxDeviceMetalBase::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder())
        encoder->setViewport(MTLViewport{double(rect.x), double(rect.y), double(rect.width), double(rect.height), 0.0, 1.0});
}

void GfxDeviceMetalBase::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
    // Metal's scissor fields are unsigned, so negative values become 0 here instead of wrapping to
    // huge ones. m_Scissor keeps the rectangle as given.
    if (const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder())
        encoder->setScissorRect(MTLScissorRect{uint32_t(std::max(rect.x, 0)), uint32_t(std::max(rect.y, 0)), uint32_t(std::max(rect.width, 0)), uint32_t(std::max(rect.height, 0))});
}

// With keepTargets false the back buffer is bound even if no pass was open. Callers that still
// need the current targets pass true.
void GfxDeviceMetalBase::EndOpenRenderPass(bool keepTargets)
{
    if (m_Commands->IsRenderEncoderOpen())
    {
        // Metal allows one open encoder per command buffer, so the render encoder must end before
        // the mip blits begin. For the same reason each blit encoder is ended before the next
        // surface's turn.
        m_Commands->EndRenderEncoder();
        for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
        {
            const RenderSurfaceMetal* surface = AsMetal(m_Targets.color[i]);
            if (surface == nullptr || surface->texture == nullptr || (surface->flagsWord & kSurfaceFlagMipmaps) != kSurfaceFlagMipmaps)
                continue;
            if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder())
            {
                blit->generateMipmapsForTexture(surface->texture);
                blit->endEncoding();
            }
        }
    }
    if (!keepTargets)
        BindBackBuffer();
}

// With no clear flags the targets' own load actions decide what happens; the colour, stencil and
// depth passed here are not used.
void GfxDeviceMetalBase::EnsureRenderPass()
{
    if (!m_Commands->IsRenderEncoderOpen())
        OpenRenderPass(0, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
}

void GfxDeviceMetalBase::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (!m_Commands->IsRenderEncoderOpen())
    {
        OpenRenderPass(clearFlags, color, stencil, depth);
        return;
    }
    // A pass that has drawn nothing yet is opened again with the clears merged into its
    // load actions: the same result as drawing the clear, without a draw. One that has
    // drawn keeps its contents, and the clear is drawn over them.
    const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder();
    if (encoder == nullptr)
        return;
    // Contents already drawn would be lost by opening the pass again, since its attachments would
    // be cleared on load.
    if (!encoder->Draws().empty())
    {
        ClearWithShader(clearFlags, color);
        return;
    }
    // The values of the earlier clear are the starting point, so a colour clear followed by a
    // depth clear gives flags 1 | 2 = 3 with the first colour and the second depth.
    PassClear merged = m_OpenPassClear;
    merged.flags |= clearFlags;
    if ((clearFlags & kClearColor) != 0)
        merged.color = color;
    if ((clearFlags & kClearDepth) != 0)
        merged.depth = depth;
    if ((clearFlags & kClearStencil) != 0)
        merged.stencil = stencil;
    // The encoder is ended directly and not through EndOpenRenderPass, which would generate mips
    // for a pass without draws and could bind the back buffer in place of the targets being
    // reopened.
    m_Commands->EndRenderEncoder();
    OpenRenderPass(merged.flags, merged.color, merged.stencil, merged.depth);
}

// The surface's own load action changes even if it is not bound. Where it is bound, its store
// action becomes a discard, which the next pass opened on these targets picks up.
void GfxDeviceMetalBase::DiscardContents(RenderSurfaceHandle& handle)
{
    if (!handle.IsValid())
        return;
    handle.object->loadAction = kGfxRTLoadActionDontCare;
    for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
        if (m_Targets.color[i] == handle.object)
            m_Targets.colorStoreAction[i] = kEngineStoreDiscard;
    if (m_Targets.depth == handle.object)
        m_Targets.depthStoreAction = kEngineStoreDiscard;
}

// Signatures are told apart by their raw bytes. The map's size is taken before the insertion, so
// the first signature gets 0 and the second 1, while a known one keeps the index it already has.
uint16_t GfxDeviceMetalBase::GetPassSignatureIndex(const MetalPassSignature& signature)
{
    std::array<uint8_t, sizeof(MetalPassSignature)> key;
    std::memcpy(key.data(), &signature, sizeof(signature));
    auto found = m_PassSignatures.try_emplace(key, uint16_t(m_PassSignatures.size()));
    return found.first->second;
}

// Builds the pass descriptor from m_Targets and the given clears, starts the encoder, and then
// restores the state a fresh encoder lacks. The attachments' formats and sample count are gathered
// on the way as the pass signature.
void GfxDeviceMetalBase::OpenRenderPass(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth)
{
    // Kept so that a later Clear can merge with these values while nothing has been drawn.
    m_OpenPassClear = PassClear{clearFlags, color, depth, stencil};
    const bool memoryless = m_Caps.hasMemorylessRenderTargets;
    MTLRenderPassDescriptor pass;
    MetalPassSignature signature;
    uint8_t colorStore[8] = {};
    uint32_t colorFlags[8] = {};
    bool resolves[8] = {};
    const int colorCount = std::clamp(m_Targets.colorCount, 0, 8);
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceMetal* surface = AsMetal(m_Targets.color[i]);
        colorStore[i] = m_Targets.colorStoreAction[i];
        if (surface == nullptr)
            continue;
        colorFlags[i] = surface->flagsWord;
        // A surface without a texture may still go on if it waits for a drawable, which is fetched
        // further down.
        if (surface->texture == nullptr && !surface->awaitsDrawable)
            continue;
        // The id's own texture is the single-sample one that a multisampled pass resolves to.
        const MetalTextureRecord* record = m_Textures->GetRecord(surface->textureID);
        const MTLTextureRef mapped = record != nullptr ? record->secondary : nullptr;
        MTLTextureRef render = surface->texture;
        MTLTextureRef resolve;
        if (surface->samples >= 2)
            resolve = mapped != nullptr ? mapped : ((surface->flags & kMetalSurfaceNoDepthResolve) == 0 ? surface->resolveOrStencil : nullptr);
        // On devices without memoryless targets a surface with this flag is drawn straight into
        // its single-sample texture, so nothing is left to resolve.
        const bool singleSample = (surface->flagsWord & kMetalSurfaceFlagSingleSample) != 0 && !memoryless;
        if (singleSample)
        {
            render = resolve;
            resolve = nullptr;
        }
        // The drawable is taken when the pass opens, not when the target is bound. It replaces the
        // resolve texture if the surface has one, otherwise the texture itself, and clearing the
        // flag keeps later passes from taking another.
        if (surface->awaitsDrawable && m_Shell.takeDrawable)
        {
            if (const MTLTextureRef drawable = m_Shell.takeDrawable(surface))
            {
                if (surface->resolveOrStencil != nullptr)
                    surface->resolveOrStencil = drawable;
                else
                    surface->texture = drawable;
                if (resolve != nullptr)
                    resolve = drawable;
                else
                    render = drawable;
                surface->awaitsDrawable = false;
            }
        }
        if (render == nullptr)
            continue;
        MTLRenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[i];
        attachment.texture = render;
        SetAttachmentLevelAndSlice(attachment, *surface, m_Targets.mipLevel, m_Targets.cubemapFace, m_Targets.depthSlice);
        // A requested clear uses one colour for all attachments. Otherwise the per-slot colours
        // from the binding are set, which matter when the slot's own load action is a clear.
        const ColorRGBAf& clear = (clearFlags & kClearColor) != 0 ? color : m_ClearColors[i];
        attachment.clearColor = MTLClearColor{clear.r, clear.g, clear.b, clear.a};
        attachment.loadAction = (clearFlags & kClearColor) != 0 ? MTLLoadActionClear : MetalLoadAction(m_Targets.colorLoadAction[i]);
        // With deferred store actions Metal accepts Unknown here, but the real action must be set
        // before the encoder ends; SetPassStoreActions below hands over what that choice needs.
        attachment.storeAction = m_Caps.hasDeferredStoreActions
            ? MTLStoreActionUnknown
            : ChooseStoreAction(colorStore[i], surface->flagsWord, StorageOf(render), resolve != nullptr, false, memoryless);
        attachment.resolveTexture = resolve != nullptr ? resolve : (mapped != nullptr ? mapped : surface->resolveOrStencil);
        resolves[i] = resolve != nullptr;
        signature.colorFormats[i] = uint16_t(render->pixelFormat());
        // The last attachment with a texture decides the sample count, and depth comes after the
        // colours.
        signature.sampleCount = uint8_t(std::max<uint32_t>(1, render->sampleCount()));
    }
    signature.colorCount = uint8_t(colorCount);

    if (RenderSurfaceMetal* surface = AsMetal(m_Targets.depth))
    {
        // True when the surface is flagged single-sample and the device has no memoryless targets;
        // depth and stencil then go to the resolve textures where those exist.
        const bool depthMemoryless = (surface->flagsWord & kMetalSurfaceFlagSingleSample) != 0 && !memoryless;
        if (surface->samples > 1 && depthMemoryless && surface->depthResolve == nullptr && surface->stencilResolve == nullptr)
        {
            MetalSurfaceContext context{*m_Shell.device, m_Caps, *m_Textures, GetGraphicsCaps().hasDynamicResolution};
            CreateDepthFallbackTextures(context, *surface, surface->depthFormat != 0 ? surface->depthFormat : kDefaultDepthFormat);
        }
        const bool discard = m_Targets.depthStoreAction == kEngineStoreDiscard;
        const MTLStoreAction store = discard ? MTLStoreActionDontCare : MTLStoreActionStore;
        const MTLTextureRef depthTexture = depthMemoryless && surface->depthResolve != nullptr ? surface->depthResolve : surface->texture;
        if (depthTexture != nullptr)
        {
            MTLRenderPassDepthAttachmentDescriptor& attachment = pass.depthAttachment;
            attachment.texture = depthTexture;
            SetAttachmentLevelAndSlice(attachment, *surface, m_Targets.mipLevel, m_Targets.cubemapFace, m_Targets.depthSlice);
            const bool clear = (clearFlags & kClearDepth) != 0;
            // An engine depth of 1, the far plane, becomes 0 in the reversed buffer, and 0.25
            // becomes 0.75.
            attachment.clearDepth = 1.0 - double(clear ? depth : m_ClearDepth);
            attachment.loadAction = clear ? MTLLoadActionClear : MetalLoadAction(m_Targets.depthLoadAction);
            attachment.storeAction = store;
            if (surface->depthResolve != nullptr && !depthMemoryless && m_Caps.hasDepthResolve && !memoryless)
            {
                attachment.storeAction = MTLStoreActionMultisampleResolve;
                attachment.resolveTexture = surface->depthResolve;
            }
            if (m_Caps.hasDeferredStoreActions)
                attachment.storeAction = MTLStoreActionUnknown;
            signature.depthFormat = uint16_t(depthTexture->pixelFormat());
            signature.sampleCount = uint8_t(std::max<uint32_t>(1, depthTexture->sampleCount()));
        }
        // On a depth surface resolveOrStencil holds the stencil texture, while on a colour surface
        // it is the resolve target.
        const MTLTextureRef stencilTexture = depthMemoryless && surface->stencilResolve != nullptr ? surface->stencilResolve : surface->resolveOrStencil;
        if (stencilTexture != nullptr)
        {
            MTLRenderPassStencilAttachmentDescriptor& attachment = pass.stencilAttachment;
            attachment.texture = stencilTexture;
            SetAttachmentLevelAndSlice(attachment, *surface, m_Targets.mipLevel, m_Targets.cubemapFace, m_Targets.depthSlice);
            const bool clear = (clearFlags & kClearStencil) != 0;
            attachment.clearStencil = clear ? stencil : m_ClearStencil;
            // Stencil has no actions of its own in the setup: it shares the load and store action
            // of depth.
            attachment.loadAction = clear ? MTLLoadActionClear : MetalLoadAction(m_Targets.depthLoadAction);
            attachment.storeAction = store;
            if (surface->stencilResolve != nullptr && depthMemoryless && m_Caps.hasDepthResolve)
                attachment.loadAction = MTLLoadActionClear;
            if (m_Caps.hasDeferredStoreActions)
                attachment.storeAction = MTLStoreActionUnknown;
            signature.stencilFormat = uint16_t(stencilTexture->pixelFormat());
        }
    }

    // A compute encoder that is still open must end before the render encoder starts on the same
    // command buffer.
    m_Commands->EnsureCommandBuffer();
    m_Commands->EndComputeEncoder();
    m_Commands->SetPassStoreActions(colorStore, m_Targets.depthStoreAction, colorFlags, colorCount);
    m_Commands->BeginRenderEncoder(pass, false);
    for (int i = 0; i < colorCount; ++i)
        m_Commands->SetResolvePending(i, resolves[i]);
    if (const std::shared_ptr<MTLRenderCommandEncoder>& encoder = m_Commands->GetRenderEncoder())
        m_Textures->ApplyRenderStages(*encoder);
    // A new Metal encoder starts with default state, so cached state must not suppress the next
    // settings. The viewport, and the scissor if enabled, are sent again for the same reason.
    InvalidateState();
    m_CurrentPassSignature = signature;
    m_CurrentPassIndex = GetPassSignatureIndex(signature);
    SetViewport(m_Viewport);
    if (m_ScissorEnabled)
        SetScissorRect(m_Scissor);
}

void GfxDeviceMetalBase::BeginRenderPass(const RenderPassSetup& pass)
{
    RenderPassSetup& state = GetRenderPassState();
    // The caller may pass the device's own state, which then needs no copy.
    if (&pass != &state)
        state = pass;
    // Must precede the call below, which ends by building the remap of the current subpass.
    SetCurrentSubPass(0);
    BeginPassWithAttachments(state);
}

// No new pass is opened: the attachments stay bound and just the remap changes. It reads the
// current subpass index, which is not advanced here.
void GfxDeviceMetalBase::NextSubPass()
{
    SetSubPassRemap();
}

void GfxDeviceMetalBase::EndRenderPass()
{
    ResetSubPassRemap();
    GfxDevice::EndRenderPass();
}

// Colour attachments are packed into consecutive slots with depth taken out: for colour, depth,
// colour the last one, at index 2, lands in slot 1. Colours beyond the supported number of targets
// are skipped.
void GfxDeviceMetalBase::BeginPassWithAttachments(const RenderPassSetup& pass)
{
    const int attachmentCount = std::clamp(pass.attachmentCount, 0, kMaxRenderPassAttachments);
    // An index outside the attachments counts as having no depth attachment.
    const int depthIndex = pass.depthAttachment >= 0 && pass.depthAttachment < attachmentCount ? pass.depthAttachment : -1;
    RenderTargetSetup setup;
    ColorRGBAf colors[kMaxSupportedRenderTargets];
    float depth = 1.0f;
    uint32_t stencil = 0;
    for (int i = 0; i < attachmentCount; ++i)
    {
        const RenderPassAttachment& attachment = pass.attachments[i];
        if (i == depthIndex)
        {
            setup.depth = attachment.surface;
            setup.depthLoadAction = attachment.loadAction;
            setup.depthStoreAction = attachment.storeAction;
            depth = attachment.clearDepth;
            stencil = attachment.clearStencil;
            continue;
        }
        if (setup.colorCount >= kMaxSupportedRenderTargets)
            continue;
        const int slot = setup.colorCount++;
        setup.color[slot] = attachment.surface;
        setup.colorLoadAction[slot] = attachment.loadAction;
        setup.colorStoreAction[slot] = attachment.storeAction;
        colors[slot] = ColorRGBAf(attachment.clearColor[0], attachment.clearColor[1], attachment.clearColor[2], attachment.clearColor[3]);
    }
    // The first attachment's address: mip in bits 28-31, face in 20-27 (0xFF none), slice
    // in 0-19 (signed).
    if (attachmentCount > 0)
    {
        // 0x2FF00003 gives mip 2, no face (-1) and slice 3. Shifting left and back right by 12
        // extends the sign, so slice bits of 0xFFFFF give -1.
        const uint32_t target = pass.attachments[0].target;
        setup.mipLevel = int(target >> 28);
        const int face = int((target >> 20) & 0xFF);
        setup.cubemapFace = face == 0xFF ? -1 : face;
        setup.depthSlice = int32_t(target << 12) >> 12;
    }
    // Must be stored before SetSubPassRemap runs, which uses it to turn attachment indices into
    // colour slots.
    m_DepthAttachmentIndex = depthIndex;
    ++m_RenderTargetChanges;
    BindRenderTargetSetup(setup, colors, &depth, &stencil);
    SplitCommandBuffer();
    SetSubPassRemap();
}

// Translates the subpass's attachment indices into colour slots and packs them into one key. An
// index outside the declared subpasses leaves the previous key in place.
void GfxDeviceMetalBase::SetSubPassRemap()
{
    const RenderPassSetup& pass = GetRenderPassState();
    const int index = GetCurrentSubPass();
    if (index < 0 || index >= std::min(pass.subPassCount, kMaxRenderPassSubPasses))
        return;
    const RenderPassSubPass& sub = pass.subPasses[index];
    // Attachments after the depth one sit one colour slot lower than their index.
    const int depthIndex = m_DepthAttachmentIndex;
    auto colorSlotOf = [depthIndex](int attachment) { return depthIndex >= 0 && attachment > depthIndex ? attachment - 1 : attachment; };
    // Starting from the identity key keeps entries of the previous subpass from leaking into this
    // one. With depth at index 1, an output to attachment 2 maps to slot 1, and an input from
    // attachment 1 maps to 7.
    uint64_t key = kMetalIdentityRemapKey;
    for (int i = 0; i < std::clamp(sub.colorCount, 0, 8); ++i)
        key = WithMetalRemapEntry(key, true, i, colorSlotOf(sub.colors[i]));
    // An input read from the depth attachment takes entry 7.
    for (int i = 0; i < std::clamp(sub.inputCount, 0, 8); ++i)
        key = WithMetalRemapEntry(key, false, i, sub.inputs[i] == depthIndex && depthIndex >= 0 ? 7 : colorSlotOf(sub.inputs[i]));
    m_RemapKey = key;
}
