// Render targets, viewport and scissor, render surfaces and their GL objects, resolves,
// pixel readback and grabs of the OpenGL ES device.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Linear and sRGB graphics formats of the render texture formats 0-28 (0: no sRGB form).
struct RenderTextureFormatRow
{
    // A row without an sRGB form holds 0 in srgb, and the lookup then falls back to linear.
    GraphicsFormat linear;
    GraphicsFormat srgb;
};
// The row index is the render texture format itself, so the order must not change: format 0 maps
// to 8, or 4 for sRGB, and format 20 to 59 or 57.
constexpr RenderTextureFormatRow kRenderTextureFormats[29] = {
    {8, 4}, {144, 0}, {48, 0}, {145, 0}, {69, 0}, {67, 0}, {71, 0}, {142, 0}, {75, 0}, {143, 0},
    {24, 0}, {52, 0}, {50, 0}, {46, 0}, {49, 0}, {45, 0}, {5, 0}, {44, 0}, {42, 0}, {41, 0},
    {59, 57}, {146, 0}, {74, 0}, {22, 0}, {32, 0}, {6, 0}, {86, 85}, {84, 83}, {21, 0}};

constexpr uint32_t kSurfaceSRGBFlag = 0x4;
constexpr uint32_t kSurfaceDummyFlag = 0x40;
constexpr uint32_t kTargetImmediateBind = 0x10;

// Reaches the GL part behind a base surface. The cast needs a record of the size
// GetRenderSurfaceRecordSize reports, because the GL fields follow the base fields in that larger
// type. Null passes through.
RenderSurfaceGLES* GLPart(RenderSurfaceBase* surface)
{
    return surface != nullptr ? &static_cast<RenderSurfaceRecordGLES*>(surface)->gl : nullptr;
}

// More than one sample changes the target for plain 2D surfaces; other dimensions keep their usual
// target whatever the sample count.
GLenum TargetOfSurface(const RenderSurfaceBase& surface)
{
    if (surface.dim == kTexDim2D && surface.samples > 1)
        return GL_TEXTURE_2D_MULTISAMPLE;
    return GetGLTextureTargetOfDimension(surface.dim);
}

// A format chosen by the installed service wins. Without the service, or when it answers 0, format
// 0 gives 0, 1 gives 90 and anything else 92.
GraphicsFormat DepthGraphicsFormat(DepthBufferFormat format)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.getDepthFormatDefault != nullptr)
        if (const GraphicsFormat chosen = services.getDepthFormatDefault(format); chosen != 0)
            return chosen;
    return format == 0 ? 0 : format == 1 ? 90 : 92;
}

// The summary that decides whether a setup is bound already.
bool SameTargets(const RenderTargetDescGLES& a, const RenderTargetDescGLES& b)
{
    // A single colour surface without data counts as no colour at all, so such a setup equals a
    // depth-only one with the same depth.
    auto colorCount = [](const RenderTargetDescGLES& d) {
        return d.colorCount == 1 && d.colors[0] != nullptr && (d.colors[0]->flags0 & kGLESSurfaceNoColorData) != 0 ? 0 : d.colorCount;
    };
    // A depth surface without data is treated as missing for the same reason.
    auto realDepth = [](const RenderTargetDescGLES& d) {
        return d.depth != nullptr && (d.depth->flags0 & kGLESSurfaceNoColorData) == 0 ? d.depth : nullptr;
    };
    const int count = colorCount(a);
    if (count != colorCount(b) || a.mipLevel != b.mipLevel || a.face != b.face || a.slice != b.slice)
        return false;
    for (int i = 0; i < count; ++i)
    {
        // Surfaces are compared by texture id and renderbuffer name, not by address, so two
        // records that share one texture count as the same target.
        const RenderSurfaceGLES* x = a.colors[i];
        const RenderSurfaceGLES* y = b.colors[i];
        if ((x == nullptr) != (y == nullptr) || (x != nullptr && (x->textureId != y->textureId || x->renderbuffer != y->renderbuffer)))
            return false;
    }
    const RenderSurfaceGLES* da = realDepth(a);
    const RenderSurfaceGLES* db = realDepth(b);
    if ((da == nullptr) != (db == nullptr))
        return false;
    return da == nullptr || (da->textureId == db->textureId && da->renderbuffer == db->renderbuffer && da->stencilRenderbuffer == db->stencilRenderbuffer);
}
}

// Format 0 with sRGB gives 4, format 1 with sRGB gives 144 because its row has no sRGB form, and a
// value outside 0 to 28 gives 0.
GraphicsFormat GraphicsFormatOfRenderTextureFormatGLES(int renderTextureFormat, bool srgb)
{
    if (renderTextureFormat < 0 || renderTextureFormat >= 29)
        return 0;
    const RenderTextureFormatRow& row = kRenderTextureFormats[renderTextureFormat];
    return srgb && row.srgb != 0 ? row.srgb : row.linear;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // The rectangle is stored in every mode so that GetViewport returns what the caller set. In
    // side-by-side stereo it stops here, as the eye viewports reach the manager through
    // StereoImplGLES::SetViewport.
    m_State.viewport = rect;
    if (m_SinglePassStereo == kSinglePassStereoSideBySide)
        return;
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->SetViewport(RectT<int>(rect.x, rect.y, rect.width, rect.height));
}

RectInt GfxDeviceGLES::GetViewport() const { return m_State.viewport; }

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // Setting a rectangle also turns the test on. The cached flag saves the driver call when it is
    // on already, and DisableScissor relies on the same flag.
    if (!m_State.scissorEnabled)
    {
        m_Api.Enable(kGLESCapScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissorRect = rect;
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->SetScissor(RectT<int>(rect.x, rect.y, rect.width, rect.height));
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    m_Api.Disable(kGLESCapScissorTest);
    m_State.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() const { return m_State.scissorEnabled; }
RectInt GfxDeviceGLES::GetScissorRect() const { return m_State.scissorRect; }

// Translates the device's setup into GL surface records without touching GL. Slots past the
// clamped colour count keep their defaults.
RenderTargetDescGLES GfxDeviceGLES::MakeTargetDesc(const RenderTargetSetup& setup) const
{
    RenderTargetDescGLES desc;
    // A negative count becomes 0 and one above the attachment limit is cut to it, which keeps the
    // loop inside the description's arrays.
    desc.colorCount = std::clamp(setup.colorCount, 0, kGLESMaxColorAttachments);
    for (int i = 0; i < desc.colorCount; ++i)
    {
        desc.colors[i] = GLPart(setup.color[i]);
        desc.colorLoadAction[i] = setup.colorLoadAction[i];
        desc.colorStoreAction[i] = setup.colorStoreAction[i];
    }
    desc.depth = GLPart(setup.depth);
    desc.depthLoadAction = setup.depthLoadAction;
    desc.depthStoreAction = setup.depthStoreAction;
    desc.mipLevel = setup.mipLevel;
    desc.face = setup.cubemapFace;
    desc.slice = setup.depthSlice;
    return desc;
}

// Hands a new setup to the framebuffer manager and brings the state that depends on it up to date:
// the stored viewport, the active targets and the sRGB write switch. The manager keeps the setup
// pending until ApplyPendingPass, unless an immediate bind is asked for.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    FramebufferManagerGLES* manager = GetFramebufferManager();
    if (manager == nullptr)
        return;
    const RenderTargetDescGLES desc = MakeTargetDesc(setup);
    const bool immediate = (setup.flags & kTargetImmediateBind) != 0;
    // A setup equal to the pending one costs nothing and is not counted as a change. An immediate
    // bind goes on regardless, since its caller needs the pass applied now.
    if (manager->IsPendingSetupValid() && SameTargets(desc, manager->GetPendingSetup()) && !immediate)
        return;
    m_FrameStats.SetDrawCounter(kGfxStatRenderTargetChanges, m_FrameStats.GetDrawCounter(kGfxStatRenderTargetChanges) + 1);
    m_ActiveTargets = setup;
    m_HasActiveTargets = true;
    manager->SetRenderTargets(desc);
    // The stored viewport is reset to the size of the new target with its origin at 0, so a
    // viewport set for the earlier target does not carry over.
    m_State.viewport = RectInt{0, 0, manager->GetAppliedViewport().width, manager->GetAppliedViewport().height};
    if (immediate)
        manager->ApplyPendingPass();

    bool anySRGB = false;
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        anySRGB |= setup.color[i] != nullptr && (setup.color[i]->flags & kSurfaceSRGBFlag) != 0;
    const bool backBuffer = setup.colorCount > 0 && setup.color[0] != nullptr && setup.color[0]->backBuffer;
    // The target counts as linear when no colour surface has the sRGB flag and colour 0 is not the
    // back buffer. A setup with no colour surfaces is therefore linear too.
    m_State.targetIsLinear = !anySRGB && !backBuffer ? 1 : 0;
    // This must follow the assignment of targetIsLinear, which has just changed with the targets.
    UpdateSRGBWrite();
}

// Index 0 falls back to the back buffer whenever the active setup has no such slot; any other
// index outside the setup gives an empty handle.
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    if (!m_HasActiveTargets || index < 0 || index >= m_ActiveTargets.colorCount || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle(index == 0 ? m_BackBufferColor : nullptr);
    return RenderSurfaceHandle(m_ActiveTargets.color[index]);
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_HasActiveTargets ? m_ActiveTargets.depth : m_BackBufferDepth);
}

// Counts the colour surfaces of the pending setup, which may not be applied to GL yet.
// SetBlendState uses it as the number of targets to update.
int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    const FramebufferManagerGLES* manager = GetFramebufferManager();
    return manager != nullptr ? manager->GetPendingSetup().colorCount : 0;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The manager needs both surfaces, because it receives them by reference; if one is null only
    // the base device is told.
    if (FramebufferManagerGLES* manager = GetFramebufferManager(); manager != nullptr && color != nullptr && depth != nullptr)
        manager->SetDefaultSurfacesCreating(*GLPart(color), *GLPart(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Surfaces have to be allocated with this size, or GLPart would reach past the end of the record.
size_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool) const { return sizeof(RenderSurfaceRecordGLES); }

TextureID GfxDeviceGLES::EnsureSurfaceTextureID(RenderSurfaceBase* surface)
{
    // An id is created on demand only for a surface with at least two slices and two samples; any
    // other surface keeps the id it has, even an invalid one.
    if (surface != nullptr && !surface->textureID.IsValid() && surface->depth >= 2 && surface->samples >= 2)
        surface->textureID = CreateTextureID();
    return surface != nullptr ? surface->textureID : TextureID();
}

// The GL objects of a colour or depth surface: a texture of its id, or renderbuffers.
static bool CreateSurfaceResourcesGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, GraphicsFormat format, bool color)
{
    // Fills the GL record first and then makes the storage: a texture if the surface has a texture
    // id, otherwise a renderbuffer. A dummy surface ends after the record, with no GL object
    // behind it.
    ApiLayerGLES& api = device.GetApi();
    RenderSurfaceGLES& gl = *GLPart(surface);
    gl = RenderSurfaceGLES();
    gl.textureId = surface->textureID.m_ID;
    gl.width = surface->width;
    gl.height = surface->height;
    // The sample count is limited to what the device supports and written back to the surface, so
    // a request for 8 with a maximum of 4 becomes 4 in both places, and 0 becomes 1.
    gl.sampleCount = uint8_t(std::clamp(int(surface->samples), 1, std::max(GetGraphicsCapsGLES().maxSamples, 1)));
    surface->samples = gl.sampleCount;
    gl.viewCount = surface->dim == kTexDim2DArray ? uint8_t(std::max<int>(surface->depth, 1)) : 1;
    gl.flags0 = uint8_t(surface->flags & 0xC2);
    gl.dimension = surface->dim;
    gl.isColor = color;
    gl.format = format;
    gl.loadAction = surface->loadAction;
    gl.storeAction = surface->storeAction;
    // The counter starts at 1 for this surface. Records that share the texture point to the same
    // counter, and DestroyRenderSurfacePlatform reads it to find the last user.
    gl.sharedCount = NuvroNew<int>(kMemGfxDevice, 1);
    if ((surface->flags & kSurfaceDummyFlag) != 0)
        return true;

    GLESTextureRecord* record = gl.textureId != 0 ? device.GetOrCreateTextureRecord(surface->textureID) : nullptr;
    if (record != nullptr)
    {
        // A record that already has a GL name keeps it, along with its target.
        if (record->name == 0)
        {
            record->name = api.GenTexture();
            record->target = TargetOfSurface(*surface);
        }
        // A multisampled texture is attached to framebuffers as one.
        if (record->target == GL_TEXTURE_2D_MULTISAMPLE && GetGraphicsCapsGLES().hasMultisampleTextures)
            gl.flags1 |= kGLESSurfaceMultisampleTexture;
        record->format = format;
        record->internalFormat = api.GetTables().Format(format).internalFormat;
        // The VR device may make a texture it owns; a name of its own replaces the one made here.
        bool madeByVR = false;
        if (IVRDevice* vr = (surface->flags & kSurfaceCreateVRTexture) != 0 ? GetIVRDevice() : nullptr)
        {
            GLuint name = record->name;
            madeByVR = vr->CreateSurfaceTexture(name, *surface);
            // The name generated above is deleted once another replaces it, since nothing else
            // would refer to it any more.
            if (name != record->name)
            {
                api.DeleteTexture(record->name);
                record->name = name;
            }
        }
        if (!madeByVR)
        {
            // Without the mip flag the texture gets a single level, whatever mipCount says.
            const int mips = (surface->flags & 0x2) != 0 ? std::max<int>(surface->mipCount, 1) : 1;
            const int depth = surface->dim == kTexDim2D ? 1 : std::max<int>(surface->depth, 1);
            api.CreateTextureStorage(record->name, record->target, format, mips, gl.sampleCount, surface->width, surface->height, depth);
            record->width = surface->width;
            record->height = surface->height;
            // A cube is recorded with its six faces as depth, while the storage call received the
            // surface's own depth.
            record->depth = surface->dim == kTexDimCUBE ? 6 : depth;
            record->mipCount = mips;
        }
        // Multisampled textures have no sampler state in GL, so the defaults are set for
        // one-sample 2D surfaces alone. The texture must be bound while they are applied, because
        // the call names a target and not a texture.
        if (surface->dim == kTexDim2D && gl.sampleCount < 2)
        {
            GLESSamplerDesc sampler;
            sampler.filter = 1;
            sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
            ApiLayerGLESTextureBindingScope scope(api, record->name, record->target);
            api.ApplySamplerState(record->target, sampler, 0);
        }
        return true;
    }
    gl.renderbuffer = api.CreateRenderbuffer(gl.sampleCount, format, surface->width, surface->height);
    // A renderbuffer name of 0 reports the failure to the caller.
    return gl.renderbuffer != 0;
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    return surface != nullptr && CreateSurfaceResourcesGLES(*this, surface, format, true);
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    return surface != nullptr && CreateSurfaceResourcesGLES(*this, surface, DepthGraphicsFormat(format), false);
}

// Takes the surface out of everything that refers to it before its GL objects go: the framebuffer
// manager, the update list and the active targets. Another surface that shares the texture keeps
// the GL objects alive.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES& gl = *GLPart(surface);
    // The last surface of a texture deletes its GL objects; the manager drops the count.
    const bool last = gl.sharedCount == nullptr || *gl.sharedCount <= 1;
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->OnSurfaceDestroyed(gl, *m_Contexts);
    else if (gl.sharedCount != nullptr)
    {
        if (--*gl.sharedCount <= 0)
            NuvroDelete(gl.sharedCount, kMemGfxDevice);
        gl.sharedCount = nullptr;
    }
    RemoveSurfaceAwaitingUpdate(&gl);
    // All slots are searched, not just those below colorCount. A match drops the whole active
    // setup, so later queries return the back buffer and not a pointer to the destroyed surface.
    if (m_HasActiveTargets)
    {
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            if (m_ActiveTargets.color[i] == surface)
                m_HasActiveTargets = false;
        if (m_ActiveTargets.depth == surface)
            m_HasActiveTargets = false;
    }
    if (last)
    {
        // A texture the VR device releases itself is only forgotten here.
        IVRDevice* vr = (surface->flags & kSurfaceCreateVRTexture) != 0 ? GetIVRDevice() : nullptr;
        // When the VR device releases the texture, the record is dropped without deleting the GL
        // object; if it declines, the normal deletion in the next branch runs.
        if (gl.textureId != 0 && vr != nullptr && vr->ReleaseSurfaceTexture(*surface))
            ReleaseTextureRecord(gl.textureId, FindTextureRecord(TextureID(gl.textureId)), false);
        else if (gl.textureId != 0)
            DeleteTexture(TextureID(gl.textureId));
        m_Api.DeleteRenderbuffer(gl.renderbuffer);
        m_Api.DeleteRenderbuffer(gl.stencilRenderbuffer);
    }
    else if (gl.textureId != 0)
        ReleaseTextureRecord(gl.textureId, FindTextureRecord(TextureID(gl.textureId)), false);
    // With the id at 0, the record no longer leads to a texture that may be gone.
    gl.textureId = 0;
}

// Copies the whole record, including the pointer to the shared counter, without raising the count.
// AttachSurfaceToTextureID adds the new user.
void GfxDeviceGLES::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    *static_cast<RenderSurfaceRecordGLES*>(destination) = *static_cast<const RenderSurfaceRecordGLES*>(source);
}

// Makes the surface another user of an existing GL texture under its own texture id. After the
// call both ids lead to records with the same GL name.
void GfxDeviceGLES::AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES& gl = *GLPart(surface);
    if (gl.sharedCount != nullptr)
        ++*gl.sharedCount;
    gl.textureId = surface->textureID.m_ID;
    const GLESTextureRecord* previous = previousTexture.m_ID != 0 ? FindTextureRecord(previousTexture) : nullptr;
    if (previous == nullptr || surface->textureID.m_ID == 0 || surface->textureID == previousTexture)
        return;
    // The old record is copied before the new one is requested, so the pointer into the table does
    // not have to survive an insertion.
    const GLESTextureRecord copy = *previous;
    if (GLESTextureRecord* record = GetOrCreateTextureRecord(surface->textureID))
        *record = copy;
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& handle)
{
    if (handle.object == nullptr)
        return;
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->DiscardSurfaceContents(*GLPart(handle.object));
}

// Shared first step of the resolves: it issues the barrier, applies the pending pass and returns
// the manager. A null result means that no blit is possible, and the callers then leave without
// copying; the pass has been applied even when only blit support is lacking.
FramebufferManagerGLES* GfxDeviceGLES::PrepareSurfaceBlit(const GLESTextureRecord* destination)
{
    // A destination a shader wrote as an image is blitted into only after the barrier.
    if (destination != nullptr)
        IssueBarrierIfNeeded(destination->lastWrite, kGLESBarrierFramebuffer);
    FramebufferManagerGLES* manager = GetFramebufferManager();
    if (manager == nullptr)
        return nullptr;
    manager->ApplyPendingPass();
    return GetGraphicsCapsGLES().hasBlitFramebuffer ? manager : nullptr;
}

// Copies the common area of two colour surfaces through their framebuffers. The destination must
// be backed by an existing GL texture, so one that has just a renderbuffer is rejected with an
// error.
void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceBase* from = source.object;
    RenderSurfaceBase* to = destination.object;
    if (from == nullptr || to == nullptr || !from->colorSurface || !to->colorSurface)
    {
        DebugStringToFile("RenderTexture: Resolving non-color surfaces.", __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        return;
    }
    const GLESTextureRecord* record = FindTextureRecord(to->textureID);
    if (record == nullptr || record->name == 0)
    {
        DebugStringToFile("RenderTexture: Resolving NULL buffers.", __FILE__, __LINE__, kLogModeError | kLogModeFatal);
        return;
    }
    FramebufferManagerGLES* manager = PrepareSurfaceBlit(record);
    if (manager == nullptr)
        return;
    const GLESContextObject read = manager->FramebufferForColor(GLPart(from));
    const GLESContextObject draw = manager->FramebufferForColor(GLPart(to));
    // The smaller width and height are used, so a 512 by 512 source and a 256 by 1024 destination
    // copy 256 by 512 pixels.
    m_Api.CopyFramebuffer(read, 3, draw, std::min(from->width, to->width), std::min(from->height, to->height), 0);
    // The copy works with framebuffers of its own choice, so the manager sets the current target
    // again.
    manager->Reapply();
}

// The source handle is ignored: depth comes from whatever framebuffer is bound, so the caller must
// have the source set as render target.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle destination)
{
    RenderSurfaceBase* to = destination.object;
    if (to == nullptr || to->colorSurface)
        return;
    FramebufferManagerGLES* manager = PrepareSurfaceBlit(FindTextureRecord(to->textureID));
    if (manager == nullptr)
        return;
    // The bound target's depth goes into a framebuffer that holds only the destination.
    const GLESContextObject draw = manager->GetOrCreateFramebuffer(MakeRenderTargetDescription(nullptr, GLPart(to)));
    m_Api.CopyFramebuffer(manager->GetBoundFramebuffer(), 1, draw, to->width, to->height, 1);
    manager->Reapply();
}

bool GfxDeviceGLES::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    return ReadbackImage(image, left, bottom, width, height, 0, 0);
}

// Reads a rectangle of the current target into part of an image. It works in four steps: apply the
// pending pass, resolve a multisampled source, read into a temporary buffer, then convert into the
// image's format.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    FramebufferManagerGLES* manager = GetFramebufferManager();
    if (manager == nullptr || image.GetImageData() == nullptr || width <= 0 || height <= 0)
        return false;
    // The destination rectangle must lie inside the image.
    if (destinationX < 0 || destinationY < 0 || destinationX + width > image.GetWidth() || destinationY + height > image.GetHeight())
    {
        ErrorString("Trying to read pixels out of the bounds of the destination image");
        return false;
    }
    // Targets are bound lazily, so without this the read could still see the previous framebuffer.
    manager->ApplyPendingPass();
    // Null means that no colour target is active; the bound framebuffer is then read as bytes,
    // since the source format stays 0.
    RenderSurfaceBase* source = m_HasActiveTargets && m_ActiveTargets.colorCount > 0 ? m_ActiveTargets.color[0] : nullptr;
    // A target a shader wrote as an image is read only after the framebuffer barrier.
    if (source != nullptr)
        if (const GLESTextureRecord* record = FindTextureRecord(source->textureID))
            IssueBarrierIfNeeded(record->lastWrite, kGLESBarrierFramebuffer);
    const TextureFormat format = image.GetFormat();
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // A format without a positive size per pixel cannot be addressed by the offset computed below,
    // so it is refused.
    if (bytesPerPixel <= 0)
        return false;
    const int sourceFormat = source != nullptr ? GLPart(source)->format : 0;
    GLESContextObject readFrom = manager->GetBoundFramebuffer();
    // A multisampled target cannot be read as it is: its pixels are resolved into a
    // one-sample copy of the target first.
    RenderSurfaceHandle resolved;
    if (source != nullptr && source->samples > 1)
    {
        resolved = ResolveIntoTemporarySurface(source);
        if (resolved.IsValid())
            readFrom = manager->FramebufferForColor(GLPart(resolved.object));
    }
    // Pixels are read as RGBA bytes, or RGBA floats from a float target, and converted
    // into the image's format.
    const bool floatRead = sourceFormat != 0 && IsFloatFormat(sourceFormat);
    // Four floats take 16 bytes and four byte channels take 4, so a 4 by 2 rectangle needs 128 or
    // 32 bytes.
    const int readBytes = floatRead ? 16 : 4;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(readBytes));
    const GLESContextObject previousRead = m_Api.GetFramebufferBinding(1);
    m_Api.BindFramebuffer(1, readFrom);
    // Rows are packed without padding, which matches the pitch of width * readBytes given to the
    // image below.
    m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api.glReadPixels(left, bottom, width, height, GL_RGBA, floatRead ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.data());
    // The caller's read binding is put back before the temporary surface goes, so GL is not left
    // reading from a framebuffer of that surface.
    m_Api.BindFramebuffer(1, previousRead);
    ReleaseTemporarySurface(resolved);
    const ImageReference read(width, height, width * readBytes, floatRead ? kTexFormatRGBAFloat : kTexFormatRGBA32, pixels.data());
    // This view covers just the target rectangle but keeps the full image's row pitch, so each row
    // lands under the one before. With 4 bytes per pixel and destinationX 2, it starts 8 bytes
    // into the row.
    const ImageReference destination(width, height, image.GetRowBytes(), format, image.GetRowPtr(destinationY) + size_t(destinationX) * size_t(bytesPerPixel));
    BlitImage(destination, read, kImageBlitCopy);
    return true;
}

namespace
{
// Whether the destination's colour and alpha channels all come from the source's.
bool SourceChannelsCover(GraphicsFormat source, GraphicsFormat destination)
{
    // Unknown, depth and stencil formats are refused first, because comparing their channel counts
    // would say nothing about colour.
    if (source == 0 || destination == 0 || IsDepthFormat(source) || IsStencilFormat(source) || IsDepthFormat(destination) || IsStencilFormat(destination))
        return false;
    // The source needs at least as many colour and alpha channels as the destination: a
    // one-channel source does not cover a two-channel destination, nor does a source without alpha
    // cover one that has it.
    return GetColorComponentCount(source) > 0 && GetColorComponentCount(destination) > 0 &&
        GetColorComponentCount(source) >= GetColorComponentCount(destination) && GetAlphaComponentCount(source) >= GetAlphaComponentCount(destination);
}
}

// Null stands for the back buffer here and in the two functions below. A surface with no recorded
// format is taken as RGBA8.
GraphicsFormat GfxDeviceGLES::ColorSurfaceFormat(RenderSurfaceBase* surface) const
{
    if (surface == nullptr || surface->backBuffer)
        return GetGraphicsCapsGLES().defaultColorFormat;
    const int format = GLPart(surface)->format;
    return format != 0 ? format : kFormatR8G8B8A8_UNorm;
}

bool GfxDeviceGLES::NeedsResolve(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // With multisampled render to texture, the driver resolves implicitly and the texture can be
    // read directly.
    if (!caps.hasMultisample || caps.hasMultisampledRenderToTexture)
        return false;
    // A float and a non-float format also ask for the extra surface, even with a one-sample
    // source.
    if (caps.hasBlitFramebuffer && destination != nullptr &&
        IsFloatFormat(ColorSurfaceFormat(source)) != IsFloatFormat(ColorSurfaceFormat(destination)))
        return true;
    if (source == nullptr || source->backBuffer)
    {
        GLint samples = 0;
        // The back buffer's sample count is asked from GL, which answers for the bound
        // framebuffer, so the pending pass must be applied beforehand.
        m_Api.glGetIntegerv(GL_SAMPLES, &samples);
        return samples > 0;
    }
    return source->samples > 1;
}

// Makes a one-sample copy with the source's size and format. The caller owns the result and has to
// pass it to ReleaseTemporarySurface; the handle is empty when blits are not supported.
RenderSurfaceHandle GfxDeviceGLES::ResolveIntoTemporarySurface(RenderSurfaceBase* source)
{
    if (!GetGraphicsCapsGLES().hasBlitFramebuffer)
        return RenderSurfaceHandle();
    const int width = source != nullptr ? source->width : m_BackBufferColor != nullptr ? m_BackBufferColor->width : 0;
    const int height = source != nullptr ? source->height : m_BackBufferColor != nullptr ? m_BackBufferColor->height : 0;
    RenderSurfaceHandle resolved = CreateRenderColorSurface(CreateTextureID(), width, height, 1, 1, kTexDim2D, ColorSurfaceFormat(source), 0);
    if (resolved.IsValid())
        ResolveColorSurface(RenderSurfaceHandle(source != nullptr ? source : m_BackBufferColor), resolved);
    return resolved;
}

void GfxDeviceGLES::ReleaseTemporarySurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    // The id is taken out first, since the surface object cannot be read after it is destroyed.
    const TextureID texture = surface.object->textureID;
    DestroyRenderSurface(surface);
    DeleteTexture(texture);
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->Reapply();
}

// Copies a rectangle of the current colour target to the origin of a surface. A multisampled
// source is resolved first; then a sampled texture is drawn with the blit program, and any other
// source goes through a GL copy, a framebuffer blit or memory.
void GfxDeviceGLES::GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height)
{
    RenderSurfaceBase* destination = surface.object;
    if (destination == nullptr || destination->backBuffer)
        return;
    FramebufferManagerGLES* manager = GetFramebufferManager();
    GLESTextureRecord* record = FindTextureRecord(destination->textureID);
    if (manager == nullptr || record == nullptr || record->name == 0 || width <= 0 || height <= 0)
        return;
    manager->ApplyPendingPass();
    RenderSurfaceBase* source = GetActiveRenderColorSurface(0).object;
    const GraphicsFormat sourceFormat = ColorSurfaceFormat(source), destinationFormat = ColorSurfaceFormat(destination);
    GLESContextObject readFrom = manager->GetBoundFramebuffer();
    RenderSurfaceHandle resolved;
    if (NeedsResolve(source, destination))
    {
        IssueBarrierIfNeeded(record->lastWrite, kGLESBarrierFramebuffer);
        // A resolve copies from the origin, so it can replace the grab only if the rectangle is
        // the complete source. A 100 by 100 piece of a larger target takes the temporary surface
        // instead.
        const bool wholeSource = source != nullptr && x == 0 && y == 0 && width == source->width && height == source->height;
        // OpenGL ES blits no fixed-point pixels into float ones nor back: such a resolve
        // goes through the temporary surface and a draw.
        const bool blitsBetween = GetGraphicsCapsGLES().isDesktopContext || IsFloatFormat(sourceFormat) == IsFloatFormat(destinationFormat);
        if (wholeSource && (sourceFormat == destinationFormat || (blitsBetween && SourceChannelsCover(sourceFormat, destinationFormat))))
        {
            ResolveColorSurface(RenderSurfaceHandle(source), surface);
            return;
        }
        resolved = ResolveIntoTemporarySurface(source);
        if (resolved.IsValid())
        {
            // From here on the one-sample copy is the source. It was created with the same format,
            // so sourceFormat still holds.
            source = resolved.object;
            readFrom = manager->FramebufferForColor(GLPart(source));
        }
    }
    const GLESContextObject previousRead = m_Api.GetFramebufferBinding(1);
    const GLESContextObject previousDraw = m_Api.GetFramebufferBinding(0);
    m_Api.BindFramebuffer(1, readFrom);
    IssueBarrierIfNeeded(record->lastWrite, kGLESBarrierTextureUpdate);
    // A back buffer or renderbuffer cannot be sampled, so both leave this null and take the copy
    // path.
    const GLESTextureRecord* sourceTexture = source != nullptr && !source->backBuffer && GLPart(source)->renderbuffer == 0 ? FindTextureRecord(source->textureID) : nullptr;
    const bool sampledSource = sourceTexture != nullptr && sourceTexture->name != 0 && !IsIntegerFormat(sourceFormat);
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    if (!sampledSource)
    {
        const bool sameIntegerKind = IsIntegerFormat(sourceFormat) == IsIntegerFormat(destinationFormat);
        // Equal formats copy directly. Desktop contexts also convert between formats as long as
        // both or neither are integer, while OpenGL ES needs a non-float source whose channels
        // cover the destination's.
        const bool copies = sourceFormat == destinationFormat || (sameIntegerKind && caps.isDesktopContext) ||
            (!caps.isDesktopContext && !IsFloatFormat(sourceFormat) && SourceChannelsCover(sourceFormat, destinationFormat));
        if (copies)
        {
            // The copy writes to the texture bound to the target, so the destination has to stay
            // bound for the duration of the call.
            ApiLayerGLESTextureBindingScope scope(m_Api, record->name, record->target);
            m_Api.glCopyTexSubImage2D(record->target, 0, 0, 0, x, y, width, height);
        }
        else if (caps.hasBlitFramebuffer && sameIntegerKind)
        {
            m_Api.BlitFramebuffer(readFrom, 0, manager->FramebufferForColor(GLPart(destination)), GLESContextObject(),
                x, y, width, height, 0, 0, width, height, 0);
        }
        else
        {
            // The rectangle goes through memory as RGBA bytes, uploaded as the destination's level 0.
            IssueBarrierIfNeeded(record->lastWrite, kGLESBarrierPixelBuffer);
            // Four bytes per pixel: a 256 by 128 rectangle takes 131072 bytes.
            std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
            m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            SetTextureGLES(m_Api, m_State, record->name, record->target, 0, -1);
            m_Api.UploadTextureLevel(record->name, record->target, 0, kFormatR8G8B8A8_UNorm, 0, width, height, 1, int(pixels.size()), pixels.data());
        }
    }
    else
    {
        // A sampled source is drawn into the destination's framebuffer with the blit program;
        // the rectangle lands at the destination's origin, as the copies place it.
        TextureBlitterGLES& blitter = manager->GetBlitProgram();
        if (blitter.Prepare(m_Api, *this, true, 0))
        {
            const GLESContextObject target = manager->FramebufferForColor(GLPart(destination));
            m_Api.BindFramebuffer(0, target);
            m_Api.BindFramebuffer(1, target);
            // The blit draws with state objects of its own; the caller's are set again after it.
            const DeviceBlendState* blend = m_State.currentBlend;
            const DeviceDepthState* depth = m_State.currentDepth;
            const DeviceStencilState* stencil = m_State.currentStencil;
            // The requested raster state is kept, not the applied one, which may already contain
            // the global bias; setting that one again would add the bias twice.
            const DeviceRasterState* raster = m_State.requestedRaster;
            const int stencilRef = m_State.stencilRef;
            blitter.BlitRect(m_Api, *this, m_State, source->width, source->height, source->textureID, x, y, width, height, RectInt{0, 0, width, height});
            // The draw framebuffer goes back before the state objects are set again.
            m_Api.BindFramebuffer(0, previousDraw);
            SetBlendState(blend);
            SetDepthState(depth);
            SetStencilState(stencil, stencilRef);
            SetRasterState(raster);
        }
    }
    m_Api.BindFramebuffer(1, previousRead);
    if (resolved.IsValid())
    {
        // The draw binding is restored before the temporary surface is released, and the release
        // then has the manager apply the current target again.
        m_Api.BindFramebuffer(0, previousDraw);
        ReleaseTemporarySurface(resolved);
    }
}
