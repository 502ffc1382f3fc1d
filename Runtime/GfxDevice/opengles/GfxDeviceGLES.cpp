// Creation, initialisation and destruction of the OpenGL ES device, its native contexts,
// plug-in hooks, frames and lost-state handling.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstdio>

#include "Platform/EGL/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
// The renderer ids of the device and the context level each asks for.
struct RendererLevel
{
    int renderer;
    GLContextLevel level;
};
// A renderer id without an entry yields kGLContextLevelNone, which Init refuses.
constexpr RendererLevel kRendererLevels[] = {
    {kGfxRendererOpenGLES20, kGLContextLevelES20},
    {kGfxRendererOpenGLES3x, kGLContextLevelES31AEP},
    {kGfxRendererOpenGLCore, kGLContextLevelGL45},
};

// The shell's selected API and the level it stands for (API v is level v - 1).
struct SelectedApiLevel
{
    int api;
    GLContextLevel level;
};
constexpr SelectedApiLevel kSelectedApiLevels[] = {
    {2, kGLContextLevelES20},
    {3, kGLContextLevelES30},
    {4, kGLContextLevelES31},
    {5, kGLContextLevelES31AEP},
};

// Indexed by the numeric value of GLContextLevel, so the order must follow that enumeration in
// this table and in the next. Entry 0 also serves levels that are out of range.
constexpr const char* kLevelNames[kGLContextLevelCount] = {
    " <OpenGL>", " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>", " <OpenGL 3.2>", " <OpenGL 3.3>",
    " <OpenGL 4.0>", " <OpenGL 4.1>", " <OpenGL 4.2>", " <OpenGL 4.3>", " <OpenGL 4.4>", " <OpenGL 4.5>"};
constexpr const char* kClampedLevelNames[kGLContextLevelCount] = {" <OpenGL (no extensions)>", " <OpenGL ES 2.0 (no extensions)>",
    " <OpenGL ES 3.0 (no extensions)>", " <OpenGL ES 3.1 (no extensions)>", " <OpenGL ES 3.1 AEP (no extensions)>",
    " <OpenGL 3.2 (no extensions)>", " <OpenGL 3.3 (no extensions)>", " <OpenGL 4.0 (no extensions)>", " <OpenGL 4.1 (no extensions)>",
    " <OpenGL 4.2 (no extensions)>", " <OpenGL 4.3 (no extensions)>", " <OpenGL 4.4 (no extensions)>", " <OpenGL 4.5 (no extensions)>"};

NativeContextHandle ShellCurrentContext() { return NativeContextHandle(GetCurrentNativeGLContext()); }

// Plug-in queries can arrive when no layer is current; the answer is then 0, meaning no texture.
uint32_t ColorTextureOfFramebuffer(uint32_t framebuffer)
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    return api != nullptr ? api->GetForeignFramebufferColorTexture(framebuffer) : 0;
}

// The context the device was made with; the video texture caches make their textures in it.
void* MainContextOfDevice()
{
    ApiLayerGLES* api = GetCurrentApiLayerGLES();
    const NativeContextHandle context = api != nullptr ? api->GetContextHandle() : kNoNativeContext;
    return context != kNoNativeContext ? reinterpret_cast<void*>(context) : nullptr;
}

// Ids above the GLES limit are turned away before the lookup. Other ids may still give null when
// nothing is registered.
const GLESTextureRecord* LookupTextureRecord(uint32_t id)
{
    return id <= kGLESMaxTextureId ? static_cast<const GLESTextureRecord*>(GetNativeResource(id)) : nullptr;
}

GfxDevice* CreateDeviceForRenderer(GfxDeviceRenderer renderer) { return CreateGfxDeviceGLES(renderer); }
}

GLContextLevel RequestedContextLevelOfRenderer(int renderer)
{
    for (const RendererLevel& entry : kRendererLevels)
        if (entry.renderer == renderer)
            return entry.level;
    return kGLContextLevelNone;
}

// Only a request for ES 3.1 AEP is refined by the shell's choice. Selected API 3 lowers it to ES
// 3.0, while an unlisted value such as 0 leaves the request as it is.
GLContextLevel ContextLevelOfSelectedAPI(int api, GLContextLevel requested)
{
    if (requested != kGLContextLevelES31AEP)
        return requested;
    for (const SelectedApiLevel& entry : kSelectedApiLevels)
        if (entry.api == api)
            return entry.level;
    return requested;
}

// Several levels share one renderer: ES 3.0, 3.1 and 3.1 AEP all give kGfxRendererOpenGLES3x. A
// level outside the three ranges keeps the current renderer.
int RendererOfContextLevel(GLContextLevel level, int current)
{
    if (level == kGLContextLevelES20)
        return kGfxRendererOpenGLES20;
    if (level >= kGLContextLevelES30 && level <= kGLContextLevelES31AEP)
        return kGfxRendererOpenGLES3x;
    if (level >= kGLContextLevelGL32 && level <= kGLContextLevelGL45)
        return kGfxRendererOpenGLCore;
    return current;
}

const char* GetContextLevelName(int level, bool clamped)
{
    if (level < 0 || level >= kGLContextLevelCount)
        level = 0;
    return clamped ? kClampedLevelNames[level] : kLevelNames[level];
}

GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer)
{
    GLContextLevel level = RequestedContextLevelOfRenderer(renderer);
    if (level == kGLContextLevelES31AEP)
    {
        GfxDeviceServices& services = GetGfxDeviceServices();
        level = ContextLevelOfSelectedAPI(services.getSelectedRenderingAPI != nullptr ? services.getSelectedRenderingAPI() : 0, level);
    }
    // The device layer destroys devices with delete.
    GfxDeviceGLES* device = new GfxDeviceGLES();
    // Init fails only before it makes the context map, so the destructor run by this delete
    // returns at once and touches no GL object.
    if (!device->Init(level))
    {
        delete device;
        return nullptr;
    }
    return device;
}

// Registers the factory for devices and the one for GLSL programs together, as a device created
// here needs both.
void InstallGfxDeviceGLES()
{
    GetGfxDeviceServices().createGLESDevice = CreateDeviceForRenderer;
    InstallGlslGpuProgramFactory();
}

GfxDeviceGLES::GfxDeviceGLES() : GfxThreadableDevice(kMemGfxDevice)
{
    SetPresentAfterDraw(true);
    m_State.ResetTextureUnits();
}

// Brings the device up in dependent steps: native context, context map, layer, activated context,
// default states, and last the plug-in event. A false return comes before the context map exists,
// which is how the destructor knows there is nothing to release.
bool GfxDeviceGLES::Init(GLContextLevel level)
{
    if (level == kGLContextLevelNone)
        return false;
    // Only the ES 2.0 level asks for a version 2 context; the other levels, desktop ones included,
    // ask for version 3.
    if (!CreateMainGLContext(level == kGLContextLevelES20 ? 2 : 3))
        return false;
    // From here on the device owns GL objects and releases them when destroyed.
    SetCurrentNativeContextFunc(ShellCurrentContext);
    // The selected API may have lowered the level, so the renderer is derived again. A request for
    // GLES3x with selected API 2 ends as kGfxRendererOpenGLES20.
    m_Renderer = GfxDeviceRenderer(RendererOfContextLevel(level, m_Renderer));

    // Must exist before the next steps: it is the user pointer of the deletion callback, and
    // ActivateContext calls it without a null check.
    m_Contexts = new ContextMapGLES(LookupTextureRecord, this);
    m_Api.Init(level);
    m_Api.SetObjectDeletedCallback(
        [](void* user, GLESDeletedObjectKind kind, GLuint name) { static_cast<ContextMapGLES*>(user)->OnObjectDeleted(kind, name); }, m_Contexts);
    m_Api.SetDeviceState(&m_State);
    SetCurrentApiLayerGLES(&m_Api);
    // Needs an initialised layer with its device state attached, because activation resets GL
    // state through both. The marker stands for the context already current on this thread.
    ActivateContext(reinterpret_cast<void*>(kGLESCurrentContextMarker));
    GfxNativeQueries queries;
    queries.framebufferColorTexture = &ColorTextureOfFramebuffer;
    queries.mainContext = &MainContextOfDevice;
    SetGfxNativeQueries(queries);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // The handle is the native context's address: printed whole and unsigned.
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %llu\n", IsGLESLevel(level) ? " ES " : " ",
        caps.glMajorVersion, caps.glMinorVersion, GetContextLevelName(level, HasArgument("force-clamped")),
        static_cast<unsigned long long>(m_Api.GetContextHandle()));

    InitDeviceState();
    InvalidateState();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_UserFlipWinding = false;
    m_StateChanged = true;
    GetStereoSupport().Init(&m_StereoImpl, this);
    CreateDefaultChannelBuffers();
    // Sent last, so plug-ins that react to the event find a complete device.
    DispatchGfxDeviceEvent(nullptr, m_Renderer, kGfxDeviceEventCreated);
    return true;
}

void GfxDeviceGLES::InitDeviceState()
{
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = 0;
    m_State.defaultDepthState = CreateDepthState(depth);
    GfxBlendState noColor;
    // With the write mask of every target at 0, a draw using this state leaves the colour buffers
    // unchanged.
    for (GfxBlendTargetState& target : noColor.renderTarget)
        target.writeMask = 0;
    m_State.noColorBlendState = CreateBlendState(noColor);
    // Random-write targets and the barrier tracker start from their member initialisers.
}

// Releases in order of dependence: plug-ins are told while everything still works, users of pooled
// buffers let go before the pool is destroyed, and the context map goes near the end.
GfxDeviceGLES::~GfxDeviceGLES()
{
    // A device whose Init failed made no GL objects; the process-wide buffer pool and the
    // shell's context may belong to another device.
    if (m_Contexts == nullptr)
        return;
    // Every context's framebuffers are forgotten at the end; deletions need not reach them.
    m_Api.SetObjectDeletedCallback(nullptr, nullptr);
    // GL deletions act on the current context, so the main one has to be current before the event
    // and the releases below.
    MakeMainContextCurrent();
    DispatchGfxDeviceEvent(nullptr, m_Renderer, kGfxDeviceEventDestroyed);
    // Cleared only while they are still this device type's queries, so a set installed by someone
    // else stays in place.
    if (GetGfxNativeQueries().framebufferColorTexture == &ColorTextureOfFramebuffer)
        SetGfxNativeQueries(GfxNativeQueries());
    delete m_Skinning;
    m_Skinning = nullptr;
    ReleaseSharedGeometryResources();
    m_ConstantBuffers.Clear();
    for (auto& entry : m_ComputeConstantBuffers)
        entry.second->Release();
    m_ComputeConstantBuffers.clear();
    if (m_AtomicCounterBuffer != nullptr)
        m_AtomicCounterBuffer->Release();
    m_AtomicCounterBuffer = nullptr;
    for (auto& entry : m_TextureRecords)
    {
        // The id may have been given to another record since; the slot is emptied only if it still
        // points at this one.
        if (GetNativeResource(entry.first) == entry.second.get())
            UpdateNativeResource(entry.first, nullptr);
        m_Api.DeleteTexture(entry.second->name);
        m_Api.DeleteTexture(entry.second->linearView);
    }
    m_TextureRecords.clear();
    // Comes after the constant, compute and atomic counter buffers were released, since those
    // calls use objects the pool manages.
    DataBufferPoolGLES::Destroy();
    m_VertexDeclarations.ReleaseAll();
    // A zero entry marks a sampler word that was never used. Without sampler objects the whole
    // table is passed over.
    if (GetGraphicsCapsGLES().hasSamplerObjects)
        for (GLuint& sampler : m_State.samplers)
            if (sampler != 0)
                m_Api.DeleteSampler(sampler);
    delete m_Contexts;
    m_Contexts = nullptr;
    // Another device may have installed its layer in the meantime, and that one must remain
    // current.
    if (GetCurrentApiLayerGLES() == &m_Api)
        SetCurrentApiLayerGLES(nullptr);
}

FramebufferManagerGLES* GfxDeviceGLES::GetFramebufferManager() const
{
    return m_Contexts != nullptr ? m_Contexts->CurrentFramebufferManager() : nullptr;
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Two flips cancel out: with both flags equal the front face is clockwise, with just one set
    // it is counter-clockwise.
    m_Api.glFrontFace(m_State.objectFlipWinding == m_UserFlipWinding ? GL_CW : GL_CCW);
}

// May run before any context is active. The base state and the matrices are marked even then,
// while the GL part waits for a current context record.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.matricesDirty = true;
    if (m_Contexts == nullptr || m_Contexts->GetCurrentRecord() == nullptr)
        return;
    ResetDeviceStateGLES(m_Api, *this, m_State, m_Contexts->GetCurrentRecord()->GetStateRecord());
    // Winding depends on the device's flip flags, which the reset does not take into account, so
    // it is applied again afterwards.
    ApplyFrontFace();
    UpdateSRGBWrite();
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->ResetPass();
}

void GfxDeviceGLES::UpdateSRGBWrite()
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // Desktop levels switch sRGB writing on the framebuffer; on ES it follows the target.
    const bool switchable = IsDesktopGLLevel(m_Api.GetLevel());
    // Only a switchable framebuffer reports sRGB writing as on.
    m_SRGBWrite = gles.hasFramebufferSRGB && switchable && m_State.srgbWriteRequested;
    if (!gles.hasFramebufferSRGB)
        return;
    // On ES a request takes effect only for a target that is not linear: requested with
    // targetIsLinear 0 gives 1, with targetIsLinear 1 gives 0. Desktop levels follow the request
    // alone.
    const int effective = m_State.srgbWriteRequested && (switchable || m_State.targetIsLinear < 1) ? 1 : 0;
    if (effective == m_State.srgbWriteActive)
        return;
    // On ES there is no switch to throw, so only the recorded value changes.
    if (switchable)
    {
        if (effective != 0)
            m_Api.Enable(kGLESCapFramebufferSRGB);
        else
            m_Api.Disable(kGLESCapFramebufferSRGB);
    }
    m_State.srgbWriteActive = effective;
}

void GfxDeviceGLES::BeforePluginRendering()
{
    // Framebuffer changes are held back until needed. The plug-in draws with its own GL calls, so
    // the pending pass has to be in effect before it starts.
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->ApplyPendingPass();
    // Collects errors that are already pending, so those found by AfterPluginRendering arose while
    // the plug-in was drawing.
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 340);
}

void GfxDeviceGLES::AfterPluginRendering()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 345);
    // Plug-ins change GL state behind the cache.
    InvalidateState();
}

int GfxDeviceGLES::GetGLESLevel() const { return GetGraphicsCaps().glesLevel; }

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // The barrier is needed between overlapping advanced blends only when the driver does not
    // order them itself. The entry point is tested as well, since it can be null.
    if (gles.hasAdvancedBlend && !gles.hasAdvancedBlendCoherent && m_Api.glBlendBarrier != nullptr)
        m_Api.glBlendBarrier();
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->UseDefaultTargets();
}

void GfxDeviceGLES::EndFrame()
{
    // Depth and stencil are not needed past the frame, and dropping them spares tile-based GPUs
    // from writing them to memory. This precedes the frame advance because it still belongs to the
    // current targets.
    if (FramebufferManagerGLES* manager = GetFramebufferManager())
        manager->DiscardDepthStencil(true, GetGraphicsCapsGLES().invalidateStencilSeparately);
    DataBufferPoolGLES::Get().AdvanceFrame();
    m_FlushedThisFrame = false;
    m_InsideFrame = false;
    m_StateChanged = true;
}

void GfxDeviceGLES::PresentFrame()
{
    m_Api.Submit(0);
    // The shell shows the frame (its displays present into their layers).
    PresentMainContext();
}

namespace
{
// Shared by all devices of the process. Without a query hook the context counts as not lost.
GLESContextLossHooks s_ContextLossHooks;
}

void SetGLESContextLossHooks(const GLESContextLossHooks& hooks)
{
    s_ContextLossHooks = hooks;
}

// A query that fails returns false and changes nothing. Otherwise the cached state is invalidated
// even if the context survived, and GL objects are rebuilt only after a real loss.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    if (s_ContextLossHooks.queryContextLost != nullptr && !s_ContextLossHooks.queryContextLost(lost))
        return false;
    if (lost)
        ResetContextObjects();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::ResetContextObjects()
{
    // The buffers' GL names vanished with the lost context, so the pool abandons them before
    // anything asks for a new buffer.
    DataBufferPoolGLES::Get().DropAll();
    if (m_Skinning != nullptr)
        m_Skinning->ReleasePrograms();
    // Textures and meshes come back from the engine; shaders cannot be reloaded here.
    ReloadGraphicsResources(7);
    if (m_Contexts != nullptr)
    {
        // The old framebuffer names must be forgotten before the activation, which would otherwise
        // return to objects of the lost context.
        m_Contexts->ForgetGLObjects();
        // The thread's context becomes current again, its framebuffers made anew on use.
        ActivateContext(reinterpret_cast<void*>(kGLESCurrentContextMarker));
    }
    InvalidateState();
}

void GfxDeviceGLES::Flush() { m_Api.glFlush(); }
void GfxDeviceGLES::Finish() { m_Api.glFinish(); }

void GfxDeviceGLES::AcquireThreadOwnership() { MakeMainContextCurrent(); }

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Commands still queued are handed to the driver before the context leaves this thread, so
    // that the next owner does not wait for work that was never submitted.
    m_Api.glFlush();
    ClearCurrentContext();
}

// The main display's context is made current on the borrowing thread; giving it back
// leaves that thread without one.
void GfxDeviceGLES::BorrowRenderContext() { MakeMainContextCurrent(); }

void GfxDeviceGLES::ReturnRenderContext() { ClearCurrentContext(); }

// Makes the context current and brings the cached state in line with it. When MakeCurrent gives no
// record, nothing else is touched. The reset comes before the mipmaps because generating them
// binds textures through the layer, whose cache must match the new context by then.
void GfxDeviceGLES::ActivateContext(void* context)
{
    ContextRecordGLES* record = m_Contexts->MakeCurrent(m_Api, NativeContextHandle(context));
    if (record == nullptr)
        return;
    ResetDeviceStateGLES(m_Api, *this, m_State, record->GetStateRecord());
    UpdateSRGBWrite();
    ProcessPendingMipmaps();
    record->framebuffers.ResetToDefault();
}

// A surface whose texture no longer has a record is skipped, and the list is emptied in either
// case, so nothing is tried twice.
void GfxDeviceGLES::ProcessPendingMipmaps()
{
    for (RenderSurfaceGLES* surface : m_PendingMipmaps)
        if (GLESTextureRecord* record = FindTextureRecord(TextureID(surface->textureId)))
            m_Api.GenerateMipmaps(record->name, record->target);
    m_PendingMipmaps.clear();
}

// The list holds plain pointers and owns none of them, so a surface has to be removed before it is
// destroyed. Null and repeated surfaces are ignored.
void GfxDeviceGLES::AddSurfaceAwaitingUpdate(RenderSurfaceGLES* surface)
{
    if (surface != nullptr && std::find(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), surface) == m_PendingMipmaps.end())
        m_PendingMipmaps.push_back(surface);
}

// Removing a surface that is not waiting changes nothing.
void GfxDeviceGLES::RemoveSurfaceAwaitingUpdate(RenderSurfaceGLES* surface)
{
    m_PendingMipmaps.erase(std::remove(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), surface), m_PendingMipmaps.end());
}

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES() { ReleaseAll(); }

// The cache owns the new declaration through its list until DestroyVertexDeclaration or ReleaseAll
// deletes it.
VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclarationGLES* declaration = new VertexDeclarationGLES(channels);
    m_Declarations.push_back(declaration);
    return declaration;
}

// Only declarations found in the list are deleted; null or a pointer from elsewhere is left alone.
void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    for (size_t i = 0; i < m_Declarations.size(); ++i)
        if (m_Declarations[i] == declaration)
        {
            m_Declarations.erase(m_Declarations.begin() + long(i));
            delete declaration;
            return;
        }
}

// Clear runs while the declarations still exist, and the loop then deletes whatever the list still
// holds. A second call, as when the device's destructor is followed by the cache's own, finds the
// list empty.
void VertexDeclarationCacheGLES::ReleaseAll()
{
    Clear();
    for (VertexDeclarationGLES* declaration : m_Declarations)
        delete declaration;
    m_Declarations.clear();
}
