/*
 * Tracks which render targets are requested and which are bound in GL, and puts off the work of
 * starting a pass until it is needed. SetRenderTargets ends the open pass and records a pending
 * setup; ApplyPendingPass binds it and carries out the load actions by invalidating or clearing;
 * EndPass carries out the store actions by invalidating what may be discarded. Pending and bound
 * setups each have a validity flag, which is cleared when one of their surfaces goes away, and
 * Reapply then falls back to a setup that is still valid. Viewport and scissor are kept as
 * requested and applied pairs so that unchanged values are not sent again. Calls depend on this
 * order, since invalidation acts on the framebuffer GL has bound.
 */
#include "Runtime/GfxDevice/opengles/RenderPassGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

// Taken afresh from the global record at each use, so a new detection takes effect without telling
// the manager.
RenderPassCapsGLES GetRenderPassCapsGLES()
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    RenderPassCapsGLES caps;
    caps.invalidate = gles.hasInvalidateFramebuffer;
    caps.invalidateOnLoad = gles.invalidateOnLoad;
    caps.clearOnLoad = gles.clearOnLoad;
    caps.stencilSeparately = gles.invalidateStencilSeparately;
    caps.multisampledRenderToTexture = gles.hasMultisampledRenderToTexture;
    return caps;
}

// Translates the three clear flags to GL bits and ignores any others. The unnamed last parameter
// receives the colour count, which this implementation does not need.
void RenderPassDeviceGLES::ClearTargets(ApiLayerGLES& api, uint32_t clearFlags, const float color[4], int stencil, float depth, int)
{
    GLbitfield mask = 0;
    mask |= (clearFlags & kGLESClearColor) ? GLbitfield(GL_COLOR_BUFFER_BIT) : 0;
    mask |= (clearFlags & kGLESClearDepth) ? GLbitfield(GL_DEPTH_BUFFER_BIT) : 0;
    mask |= (clearFlags & kGLESClearStencil) ? GLbitfield(GL_STENCIL_BUFFER_BIT) : 0;
    api.Clear(mask, color, false, stencil, depth);
}

namespace
{
// Used by ClearOnDevice when the manager was given no device, so clears work in that case too.
RenderPassDeviceGLES s_LayerClearDevice;

// Clamps to the range 0 to kGLESMaxColorAttachments, so loops over the result stay inside the
// fixed arrays: -1 gives 0.
int ColorCountOf(const RenderTargetDescGLES& desc)
{
    return std::min(std::max(desc.colorCount, 0), kGLESMaxColorAttachments);
}

// Can be null in two ways: no colours at all, or an empty first slot. Callers have to check.
const RenderSurfaceGLES* FirstColor(const RenderTargetDescGLES& desc)
{
    return ColorCountOf(desc) > 0 ? desc.colors[0] : nullptr;
}

// The surface whose size the setup's full-target viewport takes: the first colour, or the
// depth surface of a depth-only setup.
const RenderSurfaceGLES* SizingSurface(const RenderTargetDescGLES& desc)
{
    const RenderSurfaceGLES* first = FirstColor(desc);
    return first != nullptr ? first : desc.depth;
}

// False for a setup without colour and for a surface flagged as having no colour data. Clear then
// drops the colour flag, and counts colour as covered.
bool HasColorData(const RenderTargetDescGLES& desc)
{
    const RenderSurfaceGLES* first = FirstColor(desc);
    return first != nullptr && !(first->flags0 & kGLESSurfaceNoColorData);
}

// The platform's depth surface always counts as having stencil; others by their format.
bool SurfaceHasStencil(const RenderSurfaceGLES& surface)
{
    return surface.isDefault || HasStencilGLESFormat(surface.format);
}

bool FormatHasDepth(int format)
{
    return (format >= 90 && format <= 94) || format == 144;
}

// Compares addresses, so a copy of a surface does not match.
bool UsesSurface(const RenderTargetDescGLES& desc, const RenderSurfaceGLES* surface)
{
    for (int i = 0; i < ColorCountOf(desc); ++i)
        if (desc.colors[i] == surface)
            return true;
    return desc.depth == surface;
}

// Takes the surface out of a setup, keeping the other colours in order; true when it was in.
bool RemoveSurface(RenderTargetDescGLES& desc, const RenderSurfaceGLES* surface)
{
    bool changed = false;
    // Next free slot while the remaining colours move down. Removing slot 1 of 3 moves slot 2 into
    // slot 1 together with its load and store actions, clears slot 2 and leaves a count of 2.
    int kept = 0;
    const int count = ColorCountOf(desc);
    for (int i = 0; i < count; ++i)
    {
        if (desc.colors[i] == surface)
        {
            changed = true;
            continue;
        }
        desc.colors[kept] = desc.colors[i];
        desc.colorLoadAction[kept] = desc.colorLoadAction[i];
        desc.colorStoreAction[kept] = desc.colorStoreAction[i];
        ++kept;
    }
    // Clears the slots left over at the end, so that no pointer to a moved or removed surface
    // stays behind.
    for (int i = kept; i < count; ++i)
        desc.colors[i] = nullptr;
    desc.colorCount = kept;
    if (desc.depth == surface)
    {
        desc.depth = nullptr;
        changed = true;
    }
    return changed;
}

// A multisampled surface resolved on store by the driver's render-to-texture path has no
// separate attachment to discard.
bool ResolvedByDriver(const RenderSurfaceGLES& surface, const RenderPassCapsGLES& caps)
{
    return surface.sampleCount > 1 && (surface.flags1 & kGLESSurfaceResolveOnStore) && caps.multisampledRenderToTexture;
}

// Drops this surface's share of the counter, and the last holder frees it. Setting the pointer to
// null makes a second call for the same surface harmless.
void ReleaseSharedCount(RenderSurfaceGLES& surface)
{
    if (surface.sharedCount == nullptr)
        return;
    if (--*surface.sharedCount <= 0)
        NuvroDelete(surface.sharedCount, kMemGfxDevice);
    surface.sharedCount = nullptr;
}
}

FramebufferManagerGLES::FramebufferManagerGLES(ApiLayerGLES& api, GLESTextureLookup lookup, RenderPassDeviceGLES* device)
    : m_Api(api), m_Lookup(lookup), m_Device(device)
{
    ResetDefaultSurfaces();
    // The setup holds the addresses of the two member surfaces. Later changes to those members are
    // seen through it without rebuilding, which also means the manager must stay at one address.
    m_DefaultSetup = MakeRenderTargetDescription(&m_DefaultColor, &m_DefaultDepth);
    m_BoundSetup = m_DefaultSetup;
    m_PendingSetup = m_DefaultSetup;
}

// Overwrites the surfaces in place, so pointers handed out earlier and those in m_DefaultSetup
// remain valid.
void FramebufferManagerGLES::ResetDefaultSurfaces()
{
    m_DefaultColor = RenderSurfaceGLES();
    m_DefaultColor.isDefault = true;
    m_DefaultColor.isColor = true;
    m_DefaultDepth = RenderSurfaceGLES();
    m_DefaultDepth.isDefault = true;
    m_DefaultDepth.isColor = false;
}

// Ties the framebuffer to the default setup before remembering it, so both routes to the default
// targets lead to the same object. The returned pointers refer to members and live as long as the
// manager.
GLESDefaultSurfaces FramebufferManagerGLES::RegisterDefault(GLESContextObject framebuffer)
{
    RegisterFramebuffer(m_DefaultSetup, framebuffer);
    m_Default = framebuffer;
    return GLESDefaultSurfaces{&m_DefaultColor, &m_DefaultDepth};
}

GLESDefaultSurfaces FramebufferManagerGLES::SetDefaultFramebuffer(GLESContextObject framebuffer)
{
    ResetDefaultSurfaces();
    return RegisterDefault(framebuffer);
}

GLESDefaultSurfaces FramebufferManagerGLES::SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLESContextObject framebuffer)
{
    // Copies the values, so the caller's surfaces need not outlive the call.
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    return RegisterDefault(framebuffer);
}

GLESDefaultSurfaces FramebufferManagerGLES::SetDefaultSurfacesCreating(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    // Has to follow the two assignments, because the default setup points at the surfaces they
    // fill.
    return RegisterDefault(GetOrCreateFramebuffer(m_DefaultSetup));
}

void FramebufferManagerGLES::SetRenderTargets(const RenderTargetDescGLES& desc)
{
    // Comes first because the discards of the old pass belong to the framebuffer that is still
    // bound.
    EndPass();

    m_PendingSetup = desc;
    // Stores the clamped count, so later loops can use it without checking again.
    m_PendingSetup.colorCount = ColorCountOf(desc);
    m_PendingValid = true;
    m_PassPending = true;

    const RenderSurfaceGLES* sizing = SizingSurface(m_PendingSetup);
    const RectT<int> full(0, 0, sizing != nullptr ? sizing->width : 0, sizing != nullptr ? sizing->height : 0);
    // New targets reset both rectangles to the full size, so a caller wanting a smaller one has to
    // set it after this call. GL hears of them when the setup is bound; without a sizing surface
    // they are empty.
    m_RequestedViewport = full;
    m_RequestedScissor = full;

    // The framebuffer is looked up or created now, but binding it waits for ApplyPendingPass.
    m_PendingFramebuffer = GetOrCreateFramebuffer(m_PendingSetup);

    for (int i = 0; i < m_PendingSetup.colorCount; ++i)
        m_LoadActions[i] = m_PendingSetup.colorLoadAction[i];
    // Depth uses the slot behind the last colour, in the load as well as the store actions.
    m_LoadActions[kGLESMaxColorAttachments] = m_PendingSetup.depthLoadAction;

    const RenderSurfaceGLES* first = FirstColor(m_PendingSetup);
    // Needed just for a first colour with several views and several samples. It is generated once
    // and kept, as the unknown name marks that none exists yet.
    if (first != nullptr && first->viewCount > 1 && first->sampleCount > 1 && m_Intermediate.name == kGLESUnknownName)
        m_Intermediate = m_Api.GenFramebuffer();
}

void FramebufferManagerGLES::UseDefaultTargets()
{
    SetRenderTargets(m_DefaultSetup);
    // Has to follow SetRenderTargets, which fills these actions from the setup. The default setup
    // itself is not changed.
    for (uint8_t& action : m_LoadActions)
        action = kGLESLoadActionDontCare;
}

// The value 1 binds the pending setup and any other value the default one. Setup, framebuffer and
// validity flag change together, so that EndPass finds matching values.
void FramebufferManagerGLES::BindSetup(int which)
{
    if (which == 1)
    {
        m_BoundSetup = m_PendingSetup;
        m_BoundFramebuffer = m_PendingFramebuffer;
        m_BoundValid = m_PendingValid;
    }
    else
    {
        m_BoundSetup = m_DefaultSetup;
        m_BoundFramebuffer = m_Default;
        m_BoundValid = true;
    }
    // The store actions always belong to the setup that is bound, so that ending a pass
    // never discards another setup's attachments.
    for (int i = 0; i < kGLESMaxColorAttachments; ++i)
        m_StoreActions[i] = i < m_BoundSetup.colorCount ? m_BoundSetup.colorStoreAction[i] : kGLESStoreActionStore;
    m_StoreActions[kGLESMaxColorAttachments] = m_BoundSetup.depthStoreAction;

    m_Api.BindFramebuffer(0, m_BoundFramebuffer);
    ApplyViewportAndScissor();
}

// The applied rectangle changes only when GL was really called, so a missing entry point leaves
// the difference standing.
void FramebufferManagerGLES::ApplyViewportAndScissor()
{
    if (m_AppliedViewport != m_RequestedViewport && m_Api.glViewport != nullptr)
    {
        m_Api.glViewport(m_RequestedViewport.x, m_RequestedViewport.y, m_RequestedViewport.width, m_RequestedViewport.height);
        m_AppliedViewport = m_RequestedViewport;
    }
    if (m_AppliedScissor != m_RequestedScissor && m_Api.glScissor != nullptr)
    {
        m_Api.glScissor(m_RequestedScissor.x, m_RequestedScissor.y, m_RequestedScissor.width, m_RequestedScissor.height);
        m_AppliedScissor = m_RequestedScissor;
    }
}

void FramebufferManagerGLES::ApplyPendingPass(bool fullClearFollows)
{
    // Returns at once when nothing is pending, so repeated calls cost little.
    if (!m_PassPending)
        return;
    const RenderPassCapsGLES caps = GetRenderPassCapsGLES();

    const int colorCount = m_PendingSetup.colorCount;
    // One bit per colour slot: slots 0 and 2 give 5.
    uint32_t dontCareColors = 0;
    for (int i = 0; i < colorCount; ++i)
        if (m_LoadActions[i] == kGLESLoadActionDontCare)
            dontCareColors |= 1u << i;
    const bool dontCareDepth = m_LoadActions[kGLESMaxColorAttachments] == kGLESLoadActionDontCare;

    // Has to come before the load actions, because both the clear and the invalidation act on the
    // bound framebuffer.
    BindSetup(1);

    if (m_Device != nullptr)
    {
        // Handles surfaces queued earlier before this pass adds its own, so those added below wait
        // for a later call.
        m_Device->ProcessSurfacesAwaitingUpdate();
        for (int i = 0; i < m_BoundSetup.colorCount; ++i)
        {
            RenderSurfaceGLES* surface = m_BoundSetup.colors[i];
            // Both flags have to be set; a surface with just one of them is not queued.
            const uint8_t wanted = kGLESSurfaceUpdateMips | kGLESSurfaceUpdateAfterPass;
            if (surface != nullptr && (surface->flags0 & wanted) == wanted)
                m_Device->AddSurfaceAwaitingUpdate(surface);
        }
    }

    // Invalidation is preferred where the driver wants it on load. Otherwise a clear may serve,
    // unless the caller is about to clear everything anyway. With neither capability the load
    // actions cause no GL work.
    if (caps.invalidateOnLoad)
        InvalidateAttachments(dontCareColors, dontCareDepth, caps.stencilSeparately);
    else if (caps.clearOnLoad && !fullClearFollows)
    {
        // Two colours give a mask of 3 and none give 0. A depth-only setup therefore passes the
        // comparison as well, and the colour flag is left out below.
        const uint32_t allColors = (1u << colorCount) - 1u;
        if (dontCareColors == allColors)
        {
            uint32_t flags = colorCount > 0 ? kGLESClearColor : 0;
            if (dontCareDepth)
                flags |= kGLESClearDepth | kGLESClearStencil;
            // The old contents were declared unneeded, so the values are free to choose; these are
            // opaque black, depth 1 and stencil 0.
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            ClearOnDevice(flags, black, 0, 1.0f, colorCount);
        }
        else
            InvalidateAttachments(dontCareColors, dontCareDepth, caps.stencilSeparately);
    }

    // The pass moves from pending to open, which is what allows EndPass to act on its store
    // actions.
    m_PassPending = false;
    m_PassOpen = true;
}

void FramebufferManagerGLES::ClearOnDevice(uint32_t clearFlags, const float color[4], int stencil, float depth, int colorCount)
{
    if (clearFlags == 0)
        return;
    RenderPassDeviceGLES& device = m_Device != nullptr ? *m_Device : s_LayerClearDevice;
    device.ClearTargets(m_Api, clearFlags, color, stencil, depth, colorCount);
}

void FramebufferManagerGLES::Clear(uint32_t clearFlags, const float color[4], int stencil, float depth)
{
    bool fullClear = false;
    // Judged before ApplyPendingPass, which resets the pending flag and needs the answer to avoid
    // clearing twice.
    if (GetRenderPassCapsGLES().clearOnLoad && m_PassPending)
    {
        const RenderSurfaceGLES* sizing = SizingSurface(m_PendingSetup);
        // The requested viewport has to equal the whole target; a smaller one leaves the load
        // actions to be carried out.
        const bool coversTarget = sizing != nullptr && m_RequestedViewport == RectT<int>(0, 0, sizing->width, sizing->height);
        const bool colorCovered = (clearFlags & kGLESClearColor) || !HasColorData(m_PendingSetup);
        const RenderSurfaceGLES* depthSurface = m_PendingSetup.depth;
        // A depth surface with stencil counts as covered only if both are cleared. Clearing depth
        // alone would leave the old stencil contents undealt with.
        const bool depthCovered = depthSurface == nullptr ||
            ((clearFlags & kGLESClearDepth) && (!SurfaceHasStencil(*depthSurface) || (clearFlags & kGLESClearStencil)));
        fullClear = coversTarget && colorCovered && depthCovered;
    }
    ApplyPendingPass(fullClear);

    // Keeps the requested flags for which the bound setup has something to clear. If none remain,
    // ClearOnDevice returns without a GL call.
    uint32_t flags = 0;
    if ((clearFlags & kGLESClearColor) && HasColorData(m_BoundSetup))
        flags |= kGLESClearColor;
    const RenderSurfaceGLES* depthSurface = m_BoundSetup.depth;
    if ((clearFlags & kGLESClearDepth) && depthSurface != nullptr)
        flags |= kGLESClearDepth;
    if ((clearFlags & kGLESClearStencil) && depthSurface != nullptr && SurfaceHasStencil(*depthSurface))
        flags |= kGLESClearStencil;
    ClearOnDevice(flags, color, stencil, depth, m_BoundSetup.colorCount);
}

// While a pass is pending the rectangle is just remembered, since GL still has the previous
// targets bound. BindSetup sends it later.
void FramebufferManagerGLES::SetViewport(const RectT<int>& rect)
{
    m_RequestedViewport = rect;
    if (!m_PassPending && m_AppliedViewport != rect && m_Api.glViewport != nullptr)
    {
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
        m_AppliedViewport = rect;
    }
}

// Follows the same rule as the viewport: stored at once, and sent now only if no pass is pending.
void FramebufferManagerGLES::SetScissor(const RectT<int>& rect)
{
    m_RequestedScissor = rect;
    if (!m_PassPending && m_AppliedScissor != rect && m_Api.glScissor != nullptr)
    {
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
        m_AppliedScissor = rect;
    }
}

void FramebufferManagerGLES::EndPass()
{
    // A pass that never started has nothing to store; one that ended stored already.
    if (!m_PassOpen)
        return;
    // Cleared before the early returns below, so a second call cannot discard again.
    m_PassOpen = false;
    // An invalid setup may name surfaces that are gone, so its store actions are not carried out.
    if (!m_BoundValid)
        return;
    const RenderPassCapsGLES caps = GetRenderPassCapsGLES();
    uint32_t discardColors = 0;
    for (int i = 0; i < m_BoundSetup.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = m_BoundSetup.colors[i];
        // Surfaces resolved by the driver are left out even when their store action is discard.
        if (surface != nullptr && !ResolvedByDriver(*surface, caps) && m_StoreActions[i] == kGLESStoreActionDiscard)
            discardColors |= 1u << i;
    }
    const RenderSurfaceGLES* depth = m_BoundSetup.depth;
    const bool discardDepth = depth != nullptr && !ResolvedByDriver(*depth, caps) && m_StoreActions[kGLESMaxColorAttachments] == kGLESStoreActionDiscard;
    if (discardColors == 0 && !discardDepth)
        return;
    // Invalidation works on what GL has bound; make sure that is this pass's framebuffer.
    m_Api.BindFramebuffer(0, m_BoundFramebuffer);
    InvalidateAttachments(discardColors, discardDepth, caps.stencilSeparately);
}

void FramebufferManagerGLES::InvalidateAttachments(uint32_t colorMask, bool depth, bool stencilSeparately)
{
    if (!GetRenderPassCapsGLES().invalidate)
        return;
    // Framebuffer 0 takes the names GL_COLOR, GL_DEPTH and GL_STENCIL, while framebuffer objects
    // take attachment points. GL rejects one kind where the other is expected.
    const bool onDefault = m_BoundFramebuffer.name == 0;
    // Room for every colour plus depth and stencil, the largest list that can be built.
    GLenum attachments[kGLESMaxColorAttachments + 2];
    int count = 0;
    if (onDefault)
    {
        // The default framebuffer has a single colour entry, so any colour bit leads to one
        // GL_COLOR.
        if (colorMask & ((1u << kGLESMaxColorAttachments) - 1u))
            attachments[count++] = GL_COLOR;
    }
    else
    {
        for (int i = 0; i < kGLESMaxColorAttachments; ++i)
            if (colorMask & (1u << i))
                attachments[count++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    }
    if (depth && (!onDefault || FormatHasDepth(m_DefaultDepth.format)))
    {
        const GLenum stencil = onDefault ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
        attachments[count++] = onDefault ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        // Drivers that want stencil on its own get it in an extra call ahead of the main one. With
        // two colours and depth on a framebuffer object that is one entry and then three;
        // otherwise it is one list of four.
        if (stencilSeparately)
            m_Api.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencil);
        else
            attachments[count++] = stencil;
    }
    m_Api.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void FramebufferManagerGLES::DiscardDepthStencil(bool onlyDefault, bool stencilSeparately)
{
    if (!GetRenderPassCapsGLES().invalidate)
        return;
    if (onlyDefault)
    {
        // Accepts a different object as the default when both have the name 0, since the name
        // alone decides which one GL addresses.
        const bool onDefault = m_BoundFramebuffer == m_Default || (m_BoundFramebuffer.name == 0 && m_Default.name == 0);
        if (!onDefault)
            return;
    }
    InvalidateAttachments(0, true, stencilSeparately);
}

void FramebufferManagerGLES::DiscardSurfaceContents(RenderSurfaceGLES& surface)
{
    // With no pass pending the surface may belong to the bound setup. Its store action is changed
    // there and the discard itself happens in EndPass. While a pass is pending, the bound setup's
    // actions stay as they are.
    if (!m_PassPending)
    {
        if (surface.isColor)
        {
            for (int i = 0; i < m_BoundSetup.colorCount; ++i)
                if (m_BoundSetup.colors[i] == &surface)
                    m_StoreActions[i] = kGLESStoreActionDiscard;
        }
        else if (m_BoundSetup.depth == &surface)
            m_StoreActions[kGLESMaxColorAttachments] = kGLESStoreActionDiscard;
    }
    surface.loadAction = kGLESLoadActionDontCare;
}

void FramebufferManagerGLES::OnSurfaceDestroyed(RenderSurfaceGLES& surface, ContextMapGLES& contexts)
{
    if (m_Intermediate.name != kGLESUnknownName)
        m_Api.DeleteFramebuffer(m_Intermediate, m_Default);

    contexts.ForEachOtherContext(surface);
    if (m_Device != nullptr)
        m_Device->RemoveSurfaceAwaitingUpdate(&surface);

    // Remembered because the search for framebuffers may change the binding. It is restored only
    // if none was deleted, as the remembered one might otherwise be gone.
    const GLESContextObject remembered = m_Api.GetFramebufferBinding(0);
    if (!DeleteFramebuffersUsingSurface(surface))
        m_Api.BindFramebuffer(0, remembered);

    // Asks GL again, since deleting a bound framebuffer changes the binding without the manager's
    // own record following.
    m_BoundFramebuffer = m_Api.GetFramebufferBinding(0);
    const bool pendingUsed = UsesSurface(m_PendingSetup, &surface);
    if (pendingUsed)
        m_PendingValid = false;
    if (UsesSurface(m_BoundSetup, &surface))
    {
        m_BoundValid = false;
        // Closes the pass so that a later EndPass does not touch the destroyed surface.
        m_PassOpen = false;
    }
    if (pendingUsed)
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");

    // Both validity flags have to be final by now, because they alone decide what is bound next.
    Reapply();
    ReleaseSharedCount(surface);
}

// Takes the surface out of both setups at once, while its GL names wait for ProcessRemovalQueues.
// A name of 0 means there is no such object and is not queued.
void FramebufferManagerGLES::QueueSurfaceRemoval(const RenderSurfaceGLES& surface)
{
    if (RemoveSurface(m_PendingSetup, &surface))
        m_PendingValid = false;
    if (RemoveSurface(m_BoundSetup, &surface))
    {
        m_BoundValid = false;
        m_PassOpen = false;
    }
    if (surface.textureId != 0)
        m_TextureRemovals.push_back(surface.textureId);
    if (surface.renderbuffer != 0)
        m_RenderbufferRemovals.push_back(surface.renderbuffer);
    if (surface.stencilRenderbuffer != 0)
        m_RenderbufferRemovals.push_back(surface.stencilRenderbuffer);
}

void FramebufferManagerGLES::ProcessRemovalQueues()
{
    for (uint32_t textureId : m_TextureRemovals)
        DeleteFramebuffersUsingTexture(textureId);
    for (GLuint renderbuffer : m_RenderbufferRemovals)
        DeleteFramebuffersUsingRenderbuffer(renderbuffer);
    for (GLuint texture : m_TextureNameRemovals)
        OnTextureNameDeleted(texture);
    // The queues are emptied only after all three have been walked, so each entry is handled once.
    m_TextureRemovals.clear();
    m_RenderbufferRemovals.clear();
    m_TextureNameRemovals.clear();
}

// Makes the pending setup apply again from the start, with load actions that keep the contents, so
// that nothing is cleared or invalidated on the way.
void FramebufferManagerGLES::ResetPass()
{
    m_PassPending = true;
    m_PassOpen = false;
    for (int i = 0; i < kGLESMaxColorAttachments; ++i)
        m_LoadActions[i] = kGLESLoadActionLoad;
    if (m_PendingSetup.depth != nullptr)
        m_LoadActions[kGLESMaxColorAttachments] = kGLESLoadActionLoad;
    m_BoundFramebuffer = m_Api.GetFramebufferBinding(0);
    // Forgets what was sent to GL. The next request that differs from an empty rectangle is then
    // sent, even if it equals the one before the reset.
    m_AppliedViewport = RectT<int>();
    m_AppliedScissor = RectT<int>();
}

// With both setups valid nothing happens. If just the bound one is invalid, the pending one takes
// its place; if just the pending one is invalid, the default targets are requested.
void FramebufferManagerGLES::Reapply()
{
    if (!m_BoundValid)
    {
        if (m_PendingValid)
            BindSetup(1);
        else
        {
            // Binds the default framebuffer right away, so that GL is not left on an invalid
            // setup. The request after it makes the default setup pending as well and restores its
            // validity flag.
            BindSetup(0);
            SetRenderTargets(m_DefaultSetup);
        }
    }
    else if (!m_PendingValid)
        SetRenderTargets(m_DefaultSetup);
}

// Keeps the current default framebuffer but gives it fresh surfaces. The pass state is reset
// before Reapply, and the queued removals run last, once the setups have been settled.
GLESDefaultSurfaces FramebufferManagerGLES::ResetToDefault()
{
    const GLESDefaultSurfaces surfaces = SetDefaultFramebuffer(m_Default);
    ResetPass();
    Reapply();
    ProcessRemovalQueues();
    return surfaces;
}

void FramebufferManagerGLES::Destroy()
{
    Forget();
    m_Blitter.Destroy(m_Api);
}
