/*
 * Creates, releases and presents the OpenGL ES objects of one display surface. The surface struct
 * carries the state between calls: a GL name of 0 means the object does not exist, and later steps
 * choose their path by testing those names. Building therefore goes back buffer first, then
 * target, then depth, then the engine wrappers, because each step looks at what the earlier ones
 * made. A frame ends with PreparePresentGLES, which resolves and blits into the back buffer,
 * followed by PresentGLES, which shows it. Three file-wide feature flags, filled by
 * InitRenderingGLES, decide which formats and calls are used for every surface.
 */
#include "Classes/Nuvro/Display/GlesHelper.h"

#include <algorithm>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// These flags belong to the process, not to a context. They stay false until InitRenderingGLES or
// one of the setters runs, so a surface built before that gets no multisampling and no stencil.
bool s_DiscardSupported = false;
bool s_MultisamplingSupported = false;
bool s_PackedDepthStencilSupported = false;

constexpr GLenum kColorFormatRGBA8 = 0x8058;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthComponent24 = 0x81A6;

bool IsES3(const NuvroDisplaySurfaceGLES& surface)
{
    // A surface without a context counts as not OpenGL ES 3, which sends callers down the
    // extension path instead of through a null pointer.
    return surface.context != nullptr && surface.context->API() > 2;
}

// The OpenGL ES 2 extension entry points, looked up once.
typedef void (*DiscardFramebufferProc)(GLenum target, GLsizei count, const GLenum* attachments);
typedef void (*RenderbufferStorageMultisampleProc)(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height);
// It takes no arguments: the framebuffers bound for reading and drawing are the source and
// destination, so both must be bound before the call.
typedef void (*ResolveMultisampleFramebufferProc)();
struct ExtensionEntryPoints
{
    // Null means the entry point was not found, and callers test each pointer before using it.
    DiscardFramebufferProc discardFramebuffer = nullptr;
    RenderbufferStorageMultisampleProc renderbufferStorageMultisample = nullptr;
    ResolveMultisampleFramebufferProc resolveMultisampleFramebuffer = nullptr;
};
const ExtensionEntryPoints& Extensions()
{
    // A local static is initialised on the first call, and the language guarantees a single
    // initialisation even when two threads arrive together.
    static const ExtensionEntryPoints s_EntryPoints = [] {
        ExtensionEntryPoints entryPoints;
        entryPoints.discardFramebuffer = reinterpret_cast<DiscardFramebufferProc>(eglGetProcAddress("glDiscardFramebufferEXT"));
        entryPoints.renderbufferStorageMultisample =
            reinterpret_cast<RenderbufferStorageMultisampleProc>(eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
        entryPoints.resolveMultisampleFramebuffer =
            reinterpret_cast<ResolveMultisampleFramebufferProc>(eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
        return entryPoints;
    }();
    return s_EntryPoints;
}

// Multisampled storage of the bound renderbuffer. OpenGL ES 2 gets it whether or not the
// discard extension is there: a renderbuffer without storage leaves its framebuffer
// incomplete.
void MultisampledStorage(const NuvroDisplaySurfaceGLES& surface, GLenum format)
{
    // The storage goes to whichever renderbuffer is bound, so the caller binds first. Colour and
    // depth both pass through here with the same msaaSamples and target size, which keeps their
    // sample counts equal; a framebuffer with differing counts is incomplete.
    if (IsES3(surface))
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, format, GLsizei(surface.targetW), GLsizei(surface.targetH));
    else if (Extensions().renderbufferStorageMultisample != nullptr)
        Extensions().renderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, format, GLsizei(surface.targetW), GLsizei(surface.targetH));
}

// Invalidates (OpenGL ES 3) or discards (OpenGL ES 2) attachments of a framebuffer target.
void DiscardAttachments(const NuvroDisplaySurfaceGLES& surface, GLenum target, const GLenum* attachments, GLsizei count)
{
    // Afterwards the contents of the attachments are undefined, so call this only once nothing
    // will read them. It merely saves memory traffic: when neither branch applies the contents
    // stay and the picture is the same. The flag is tested besides the pointer because
    // eglGetProcAddress may return an address for a function the context does not support.
    if (IsES3(surface))
        glInvalidateFramebuffer(target, count, attachments);
    else if (s_DiscardSupported && Extensions().discardFramebuffer != nullptr)
        Extensions().discardFramebuffer(target, count, attachments);
}

bool UsesMultisampling(const NuvroDisplaySurfaceGLES& surface)
{
    // The flag holds for the process and the sample count for the surface. Counts of 0 and 1 both
    // mean plain rendering.
    return s_MultisamplingSupported && surface.msaaSamples > 1;
}

// The engine is told first, so that no framebuffer it cached keeps the object (and its
// storage) alive or is found again for a new object of the same name.
void DeleteFramebuffer(uint32_t& name)
{
    // Zero stands for no object, so releasing twice does nothing the second time. The name is
    // taken by reference to clear the surface's own field, which other functions test to learn
    // whether the object exists.
    if (name != 0)
    {
        NuvroFramebufferDeletedGLES(name);
        glDeleteFramebuffers(1, &name);
    }
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
    {
        // The engine hears of it before the name is freed, for the same reason as in
        // DeleteFramebuffer.
        NuvroRenderbufferDeletedGLES(name);
        glDeleteRenderbuffers(1, &name);
    }
    name = 0;
}

DisplayBufferDesc TargetDescription(const NuvroDisplaySurfaceGLES& surface)
{
    return DisplayBufferDesc{surface.targetW, surface.targetH, 1, surface.msaaSamples, 1};
}

DisplayBufferDesc SystemDescription(const NuvroDisplaySurfaceGLES& surface)
{
    // The back buffer has one sample whatever the surface asks for. A 375x667 target with 4
    // samples on a 750x1334 screen gives {375, 667, 1, 4, 1} for the target and {750, 1334, 1, 1,
    // 1} here.
    return DisplayBufferDesc{surface.systemW, surface.systemH, 1, 1, 1};
}
}

void InitRenderingGLES()
{
    int32_t api = NuvroSelectedRenderingAPI();
    AssertMsg(api == apiOpenGLES2 || api == apiOpenGLES3, "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES3)
    {
        // OpenGL ES 3 has all three in its core, so no extension is looked up.
        s_DiscardSupported = s_MultisamplingSupported = s_PackedDepthStencilSupported = true;
        return;
    }
    // The answers come from the current context, so one of the selected API must be current. Each
    // call overwrites all three flags, including values set by SetMultisamplingSupported or the
    // test setter.
    s_DiscardSupported = NuvroHasGLExtension("GL_EXT_discard_framebuffer");
    s_MultisamplingSupported = NuvroHasGLExtension("GL_APPLE_framebuffer_multisample");
    s_PackedDepthStencilSupported = NuvroHasGLExtension("GL_OES_packed_depth_stencil");
}

bool IsDiscardSupportedGLES()
{
    return s_DiscardSupported;
}

bool IsPackedDepthStencilSupportedGLES()
{
    return s_PackedDepthStencilSupported;
}

bool IsMultisamplingSupported()
{
    return s_MultisamplingSupported;
}

void SetMultisamplingSupported(bool supported)
{
    s_MultisamplingSupported = supported;
}

void SetGLESSurfaceFeaturesForTests(bool discard, bool multisampling, bool packedDepthStencil)
{
    s_DiscardSupported = discard;
    s_MultisamplingSupported = multisampling;
    s_PackedDepthStencilSupported = packedDepthStencil;
}

ScopedCurrentContextGLES::ScopedCurrentContextGLES(EAGLContext* wanted) : m_Previous(EAGLContext::currentContext())
{
    // With no wanted context, or one that is already current, m_Changed stays false and the
    // destructor leaves everything alone.
    if (wanted == nullptr || wanted == m_Previous)
        return;
    // Only a switch that succeeded is reported to the engine and undone later.
    m_Changed = EAGLContext::setCurrentContext(wanted);
    if (m_Changed)
        NuvroContextChangedGLES();
}

// A Metal surface is not a NuvroDisplaySurfaceGLES, so the cast is made only after the API check.
// For Metal the null pointer turns the whole scope into a no-op.
ScopedCurrentContextGLES::ScopedCurrentContextGLES(const NuvroDisplaySurfaceBase& surface)
    : ScopedCurrentContextGLES(surface.api != apiMetal ? static_cast<const NuvroDisplaySurfaceGLES&>(surface).context.get() : nullptr)
{
}

ScopedCurrentContextGLES::~ScopedCurrentContextGLES()
{
    if (!m_Changed)
        return;
    // The previous context may be null, in which case the thread ends up with no current context,
    // as it began. The pointer is not owned, so that context must outlive the scope.
    EAGLContext::setCurrentContext(m_Previous);
    NuvroContextChangedGLES();
}

bool NuvroRenderbufferStorageFromLayer(NuvroDisplaySurfaceGLES* surface)
{
    // The layer supplies storage for the renderbuffer bound at the time, so the caller binds it
    // first. The result is false when the surface has no context.
    return surface->context != nullptr && surface->context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer);
}

bool NuvroRenderbufferStorageRelease(NuvroDisplaySurfaceGLES* surface)
{
    // A null drawable detaches the layer's storage from the bound renderbuffer.
    return surface->context != nullptr && surface->context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
}

void BuildSystemSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    // Releasing first lets a rebuild call this directly: the names generated below would otherwise
    // overwrite live ones and leak them.
    ReleaseSystemSurfaceGLES(surface);
    ScopedCurrentContextGLES scope(*surface);
    if (surface->layer != nullptr)
    {
        // The layer's properties have to be set before it is asked for storage below, since the
        // storage is made from them.
        surface->layer->setOpaque(true);
        surface->layer->setDrawableProperties(false, kEAGLColorFormatRGBA8);
    }
    // Kept on the surface because the multisampled colour buffer and the engine wrappers take
    // their format from here.
    surface->colorFormat = kColorFormatRGBA8;
    glGenRenderbuffers(1, &surface->systemColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    NuvroRenderbufferStorageFromLayer(surface);
    glGenFramebuffers(1, &surface->systemFramebuffer);
    NuvroBindFramebufferGLES(0, surface->systemFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRenderbuffer);
}

void ReleaseSystemSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    // If the target was released before this, both names tested below are 0 and the depth buffer
    // goes here too; ReleaseDepthSurfaceGLES then finds 0 and returns early. If a target or
    // multisampled framebuffer still exists, the depth buffer belongs to that one and is kept.
    ScopedCurrentContextGLES scope(*surface);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    NuvroBindFramebufferGLES(0, 0);
    if (surface->systemColorRenderbuffer != 0)
    {
        // Detaching the layer works on the bound renderbuffer, so it is bound once more, and the
        // layer lets go before the name is deleted.
        glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
        NuvroRenderbufferStorageRelease(surface);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRenderbuffer);
    }
    // Without a target or multisampled framebuffer the depth buffer hung on this one.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->systemFramebuffer);
}

uint32_t MaxSurfaceSizeGLES(const NuvroDisplaySurfaceGLES& surface)
{
    ScopedCurrentContextGLES scope(surface);
    // Starting from zero means that a query which writes nothing yields a limit of 0 rather than
    // garbage.
    GLint texture = 0, renderbuffer = 0, viewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    // This query writes two values, width and height, hence the array.
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // Limits of 4096, 4096, 8192 and 8192 give 4096. The outer max keeps a negative value from
    // turning into a huge unsigned one.
    return uint32_t(std::max(0, std::min({texture, renderbuffer, viewport[0], viewport[1]})));
}

bool IsSurfaceCompleteGLES(const NuvroDisplaySurfaceGLES& surface)
{
    ScopedCurrentContextGLES scope(surface);
    // The order multisampled, target, back buffer is the one BuildDepthSurfaceGLES and
    // BuildEngineBuffersGLES use; change all three together.
    const uint32_t rendered = surface.msaaFramebuffer != 0 ? surface.msaaFramebuffer : surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.systemFramebuffer;
    GLint previous = 0;
    // The draw binding is saved after the switch of context and restored before the switch back,
    // so it is the surface's own context that gets its binding returned.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    bool complete = true;
    for (uint32_t framebuffer : {rendered, surface.targetFramebuffer})
    {
        // With multisampled 7 and target 5 the loop checks 7 and 5. With only back buffer 3 it
        // sees 3 and 0, and the 0 is skipped because it means there is no target.
        if (framebuffer == 0)
            continue;
        NuvroBindFramebufferGLES(0, framebuffer);
        complete = complete && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    NuvroBindFramebufferGLES(0, uint32_t(previous));
    // Each call returns one recorded error; a context records a few at most.
    for (int i = 0; !complete && i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    return complete;
}

void BuildTargetSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    // Must come before the first glGen call, which would overwrite the old names.
    ReleaseTargetSurfaceGLES(surface);
    ScopedCurrentContextGLES scope(*surface);
    // No video texture cache exists on this platform: a cache target is a plain texture.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache != 0)
    {
        // A 375x667 target on a 750x1334 screen gets a texture and framebuffer of its own. At
        // 750x1334 without the cache flag this block is skipped, targetFramebuffer stays 0, and
        // the later steps read that as drawing straight into the back buffer.
        glGenTextures(1, &surface->targetColorTexture);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface->targetColorTexture);
        // The default minifying filter wants mipmaps, and this texture has a single level, so it
        // could not be sampled without a change of filter. OpenGL ES 2 also demands clamping for
        // sizes that are not powers of two, such as 375x667.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without filling it, so the contents are undefined
        // until something is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetW), GLsizei(surface->targetH), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &surface->targetFramebuffer);
        NuvroBindFramebufferGLES(0, surface->targetFramebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorTexture, 0);
        // Puts back the texture binding found on entry, so that building a surface does not
        // disturb it.
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    if (UsesMultisampling(*surface))
    {
        glGenRenderbuffers(1, &surface->msaaColorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
        glGenFramebuffers(1, &surface->msaaFramebuffer);
        NuvroBindFramebufferGLES(0, surface->msaaFramebuffer);
        // colorFormat is 0 until BuildSystemSurfaceGLES has run, hence the fallback.
        MultisampledStorage(*surface, surface->colorFormat != 0 ? surface->colorFormat : kColorFormatRGBA8);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRenderbuffer);
    }
}

void ReleaseTargetSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    ScopedCurrentContextGLES scope(*surface);
    if (surface->targetColorTexture != 0)
    {
        // The engine is told while the name is still valid, as with framebuffers and
        // renderbuffers.
        NuvroTextureDeletedGLES(surface->targetColorTexture);
        glDeleteTextures(1, &surface->targetColorTexture);
    }
    surface->targetColorTexture = 0;
    // Both the draw and the read binding are cleared before the framebuffers are deleted. The
    // depth buffer is not touched here, so after a new target BuildDepthSurfaceGLES has to run
    // again to attach one.
    NuvroBindFramebufferGLES(0, 0);
    NuvroBindFramebufferGLES(1, 0);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

void BuildDepthSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    ReleaseDepthSurfaceGLES(surface);
    // The old buffer is already gone at this point, so depthRenderbuffer is 0 and
    // BuildEngineBuffersGLES creates a dummy depth buffer instead.
    if (surface->disableDepthAndStencil != 0)
        return;
    ScopedCurrentContextGLES scope(*surface);
    surface->depthFormat = s_PackedDepthStencilSupported ? kDepth24Stencil8 : kDepthComponent24;
    glGenRenderbuffers(1, &surface->depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer);
    // The same test as for the colour buffer, so that both have the same number of samples.
    if (UsesMultisampling(*surface))
        MultisampledStorage(*surface, surface->depthFormat);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetW), GLsizei(surface->targetH));
    // Depth goes on the framebuffer the engine draws into, which is why the back buffer and target
    // must be built beforehand.
    uint32_t framebuffer = surface->msaaFramebuffer != 0 ? surface->msaaFramebuffer : surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
    NuvroBindFramebufferGLES(0, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer);
    // One packed renderbuffer serves both attachment points. They are set separately because
    // OpenGL ES 2 has no combined depth-stencil attachment point. Without the packed format there
    // is no stencil at all.
    if (s_PackedDepthStencilSupported)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer);
}

void ReleaseDepthSurfaceGLES(NuvroDisplaySurfaceGLES* surface)
{
    ScopedCurrentContextGLES scope(*surface);
    if (surface->depthRenderbuffer == 0)
        return;
    // A deleted renderbuffer lives on in framebuffers that are not bound: detach it from
    // every framebuffer of the surface, so its storage goes now.
    for (uint32_t framebuffer : {surface->systemFramebuffer, surface->targetFramebuffer, surface->msaaFramebuffer})
    {
        if (framebuffer == 0)
            continue;
        // Clearing an attachment point that is already empty is harmless, so there is no need to
        // know which framebuffer holds the buffer.
        NuvroBindFramebufferGLES(0, framebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    NuvroBindFramebufferGLES(0, 0);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

void BuildEngineBuffersGLES(NuvroDisplaySurfaceGLES* surface)
{
    ScopedCurrentContextGLES scope(*surface);
    // The engine renders into the multisampled framebuffer, else the target, else the
    // back buffer itself.
    uint32_t framebuffer = surface->systemFramebuffer, texture = 0, renderbuffer = surface->systemColorRenderbuffer;
    // Exactly one of texture and renderbuffer ends up non-zero for the colour wrapper: a
    // multisampled or back buffer is a renderbuffer, a plain target is a texture.
    if (surface->msaaFramebuffer != 0)
        framebuffer = surface->msaaFramebuffer, renderbuffer = surface->msaaColorRenderbuffer;
    else if (surface->targetFramebuffer != 0)
        framebuffer = surface->targetFramebuffer, texture = surface->targetColorTexture, renderbuffer = 0;
    const DisplayBufferDesc target = TargetDescription(*surface);
    surface->renderColorBuffer = NuvroCreateBufferGLES(surface->renderColorBuffer, true, texture, renderbuffer, surface->colorFormat, target);
    if (surface->depthRenderbuffer != 0)
        surface->renderDepthBuffer = NuvroCreateBufferGLES(surface->renderDepthBuffer, false, 0, surface->depthRenderbuffer, surface->depthFormat, target);
    else
        surface->renderDepthBuffer = NuvroCreateDummyDepthBuffer(surface->renderDepthBuffer, false, target);
    // Links the colour and depth pair to the GL framebuffer built earlier, so the engine draws
    // into that one.
    NuvroRegisterFramebufferGLES(surface->renderColorBuffer, surface->renderDepthBuffer, framebuffer);

    // A rebuild replaces the system pair and the resolve buffer: the old ones go first.
    NuvroDestroyEngineBuffer(surface->systemColorBuffer);
    NuvroDestroyEngineBuffer(surface->systemDepthBuffer);
    NuvroDestroyEngineBuffer(surface->resolvedTargetBuffer);
    surface->systemColorBuffer = surface->systemDepthBuffer = surface->resolvedTargetBuffer = nullptr;
    // When the engine draws straight into the back buffer, the render pair already wraps it and
    // the system pair stays null.
    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0)
    {
        const DisplayBufferDesc system = SystemDescription(*surface);
        surface->systemColorBuffer = NuvroCreateBufferGLES(nullptr, true, 0, surface->systemColorRenderbuffer, surface->colorFormat, system);
        surface->systemDepthBuffer = NuvroCreateDummyDepthBuffer(nullptr, false, system);
        NuvroRegisterFramebufferGLES(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFramebuffer);
        // Only with both multisampling and a separate target is a third colour wrapper needed: the
        // render buffer is then the multisampled one, and nothing else wraps the target texture
        // that PreparePresentGLES blits from.
        if (surface->msaaFramebuffer != 0 && surface->targetFramebuffer != 0)
        {
            surface->resolvedTargetBuffer = NuvroCreateBufferGLES(nullptr, true, surface->targetColorTexture, 0, surface->colorFormat, target);
            NuvroRegisterFramebufferGLES(surface->resolvedTargetBuffer, nullptr, surface->targetFramebuffer);
        }
    }
}

void ReleaseEngineBuffersGLES(NuvroDisplaySurfaceGLES* surface)
{
    // Addresses of the fields are collected, not their values, so the loop can null each one in
    // the surface. The GL objects themselves are left to the other release functions.
    RenderSurfaceBase** buffers[] = {&surface->renderColorBuffer, &surface->systemColorBuffer, &surface->renderDepthBuffer, &surface->systemDepthBuffer,
        &surface->resolvedTargetBuffer};
    for (RenderSurfaceBase** buffer : buffers)
    {
        NuvroDestroyEngineBuffer(*buffer);
        *buffer = nullptr;
    }
}

void PreparePresentGLES(NuvroDisplaySurfaceGLES* surface)
{
    const bool es3 = IsES3(*surface);
    {
        // This inner block ends the scope before the delegate is called, so the delegate runs with
        // the caller's context current again.
        ScopedCurrentContextGLES scope(*surface);
        if (UsesMultisampling(*surface) && surface->msaaFramebuffer != 0)
        {
            uint32_t destination = surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer;
            // Source on the read binding, destination on the draw binding: both ways of resolving
            // below take them from there.
            NuvroBindFramebufferGLES(1, surface->msaaFramebuffer);
            NuvroBindFramebufferGLES(0, destination);
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so depth and stencil can be dropped before the copy.
            DiscardAttachments(*surface, GL_READ_FRAMEBUFFER, depthStencil, 2);
            // A multisampled blit needs equal source and destination rectangles. The target size
            // also fits when the destination is the back buffer, since a missing target
            // framebuffer means the two sizes are the same.
            if (es3)
                glBlitFramebuffer(0, 0, GLint(surface->targetW), GLint(surface->targetH), 0, 0, GLint(surface->targetW), GLint(surface->targetH),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else if (Extensions().resolveMultisampleFramebuffer != nullptr)
                Extensions().resolveMultisampleFramebuffer();
        }
        if (surface->allowScreenshot != 0 && NuvroScreenshotRequested())
        {
            // Reads the resolved image, as pixels cannot be read from a multisampled framebuffer.
            // With a separate target the picture has the target's size, not the screen's.
            NuvroBindFramebufferGLES(1, surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer);
            NuvroCaptureScreenshot();
        }
    }
    // The delegate is called after the resolve and before the blit, while the frame is still in
    // the target.
    if (RenderPluginDelegate* delegate = NuvroGetRenderDelegate(); delegate != nullptr && delegate->respondsToRenderSelector(kSelectorOnFrameResolved))
        delegate->onFrameResolved();

    // A new scope reads the current context afresh, so a switch made during the delegate call is
    // taken into account.
    ScopedCurrentContextGLES scope(*surface);
    if (surface->targetColorTexture != 0)
    {
        // The surface's own context blits: its framebuffers are names of that context,
        // whichever display it belongs to.
        AssertMsg(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr, "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // With multisampling the resolved wrapper holds the finished image; without it the engine
        // drew directly into the target.
        RenderSurfaceBase* source = surface->resolvedTargetBuffer != nullptr ? surface->resolvedTargetBuffer : surface->renderColorBuffer;
        if (surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr)
            NuvroBlitToBackBuffer(source, surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    // This has to follow the blit, which still reads the target.
    if (s_DiscardSupported)
    {
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0)
        {
            NuvroBindFramebufferGLES(1, surface->msaaFramebuffer);
            DiscardAttachments(*surface, GL_READ_FRAMEBUFFER, all, 3);
        }
        if (surface->targetFramebuffer != 0)
        {
            NuvroBindFramebufferGLES(0, surface->targetFramebuffer);
            DiscardAttachments(*surface, GL_DRAW_FRAMEBUFFER, all, 3);
        }
        NuvroBindFramebufferGLES(0, surface->systemFramebuffer);
        // Starting at the second entry with a count of 2 drops depth and stencil but keeps colour,
        // which PresentGLES is about to show.
        DiscardAttachments(*surface, GL_DRAW_FRAMEBUFFER, all + 1, 2);
    }
}

void PresentGLES(NuvroDisplaySurfaceGLES* surface)
{
    // Without a context or a back buffer there is nothing to show.
    if (surface->context == nullptr || surface->systemColorRenderbuffer == 0)
        return;
    ScopedCurrentContextGLES scope(*surface);
    // The context presents the renderbuffer that is bound, so the back buffer is bound right
    // before.
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer);
    surface->context->presentRenderbuffer(GL_RENDERBUFFER);
}

void StartFrameRenderingGLES(NuvroDisplaySurfaceGLES*) {}
void EndFrameRenderingGLES(NuvroDisplaySurfaceGLES*) {}

std::unique_ptr<EAGLContext> CreateSharedContextGLES(const EAGLContext* context, int api)
{
    // Contexts can share objects only within a compatible API, so the given context's API is used
    // and the api argument counts only when there is no context.
    return context != nullptr ? EAGLContext::initWithAPI(context->API(), context) : EAGLContext::initWithAPI(api);
}

void NuvroSetCurrentContextGLES(EAGLContext* context)
{
    // Unlike ScopedCurrentContextGLES, this neither calls NuvroContextChangedGLES nor remembers
    // the previous context.
    EAGLContext::setCurrentContext(context);
}

EAGLContext* NuvroGetCurrentContextGLES()
{
    return EAGLContext::currentContext();
}
