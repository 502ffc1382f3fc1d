/*
 * Builds EAGL contexts and their drawable layers on EGL. renderbufferStorageFromDrawable sizes the
 * bound renderbuffer from a layer and notes it there; presentRenderbuffer finds the layer again
 * through that note and copies the frame to the layer's surface, or to memory under OpenGL ES 2;
 * ReadPresentedPixels fetches the last frame. Contexts and layers refer to each other by raw
 * pointers, so both are entered in live sets under one mutex, and a context pointer held by a
 * layer is looked up there before it is used.
 */
#include "Platform/EGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>

#include <mutex>
#include <unordered_set>

#include "Platform/EGL/EGLDisplayAccess.h"
#include "Platform/EGL/EGLMessage.h"
#include "Platform/EGL/EGLReporter.h"

// A share group is a hidden context that every member shares with, so the group lives as
// long as any member does, whichever was made first.
struct EAGLSharegroup
{
    EGLContext root = EGL_NO_CONTEXT;
    int api = 0;
    // Runs when the last member lets go of its shared pointer. The root is also EGL_NO_CONTEXT
    // when its creation failed, and then there is nothing to destroy.
    ~EAGLSharegroup()
    {
        if (root != EGL_NO_CONTEXT)
            eglDestroyContext(GetSurfacelessEGLDisplay(), root);
    }
};

namespace
{
// Guards both sets below. Code that holds it must not create or destroy a context or layer, since
// their registration takes the same lock.
std::mutex s_LiveContextsMutex;
std::unordered_set<const EAGLContext*> s_LiveContexts;
std::unordered_set<CAEAGLLayer*> s_LiveLayers;

// Compares the address without following it, so it can be asked about a context that has already
// been destroyed.
bool IsLiveContext(const EAGLContext* context)
{
    std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
    return s_LiveContexts.count(context) != 0;
}

EGLContext CreateEGLContext(EGLDisplay display, int api, EGLContext shareWith)
{
    // The bound API is a per-thread setting that eglCreateContext reads, so it is set before each
    // creation.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return EGL_NO_CONTEXT;
    // OpenGL ES 3 asks for 3.1 first, as the main context does, so the shell's contexts
    // and the device's run the same level.
    if (api == kEAGLRenderingAPIOpenGLES3)
    {
        const EGLint es31[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
        // Created without a config, so that the context can later be made current both with no
        // surface and with a presentation surface whose config is chosen afterwards.
        EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, es31);
        if (context != EGL_NO_CONTEXT)
            return context;
    }
    // The API number serves as the major version. This is the only attempt for OpenGL ES 2 and the
    // second one for OpenGL ES 3, when 3.1 was refused.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
}

// The config of presentation surfaces: RGBA8, renderable by the context's API.
EGLConfig PresentationConfig(EGLDisplay display, int api)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE, UsesWindowPresentation() ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, api >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be checked too.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count == 0)
        return nullptr;
    return config;
}

// Restores the calling thread's EGL binding and the framebuffer bindings and scissor
// test of the context when a present or read-back is done with them.
struct SavedBindings
{
    // The EGL binding is captured when the object is made, so it must be made before any
    // eglMakeCurrent. The GL values are filled only by SaveGLState, which needs a current context.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    GLboolean scissor = GL_FALSE;

    void SaveGLState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    void RestoreGLState() const
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        // Only turned on again, never off: presenting disables the test itself, so a context that
        // had it off is already as it was.
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
    }
    void RestoreCurrent() const
    {
        // A thread with nothing current has no display either, but eglMakeCurrent needs one even
        // to release a context.
        EGLDisplay target = display != EGL_NO_DISPLAY ? display : EGLDisplay(GetSurfacelessEGLDisplay());
        eglMakeCurrent(target, draw, read, context);
    }
};
}

std::unique_ptr<EAGLContext> EAGLContext::initWithAPI(int api, const EAGLContext* shareWith)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
    {
        ReportEGLError(FormatEGLMessage("No OpenGL ES context of API %d can be made", api).c_str());
        return nullptr;
    }
    EGLDisplay display = GetSurfacelessEGLDisplay();
    if (display == nullptr)
    {
        ReportEGLError("No EGL display for an OpenGL ES context");
        return nullptr;
    }
    std::shared_ptr<EAGLSharegroup> group;
    if (shareWith != nullptr)
        group = shareWith->m_Sharegroup;
    else
    {
        group = std::make_shared<EAGLSharegroup>();
        group->api = api;
        // The root shares with nothing and is never made current here; it only keeps the group's
        // objects together.
        group->root = CreateEGLContext(display, api, EGL_NO_CONTEXT);
        if (group->root == EGL_NO_CONTEXT)
        {
            ReportEGLError(FormatEGLMessage("EGL could not make an OpenGL ES %d context (error 0x%x)", api, unsigned(eglGetError())).c_str());
            return nullptr;
        }
    }
    // Shares with the root and not with shareWith's own context, so either of the two can be
    // destroyed first.
    EGLContext context = CreateEGLContext(display, api, group->root);
    if (context == EGL_NO_CONTEXT)
    {
        ReportEGLError(FormatEGLMessage("EGL could not make an OpenGL ES %d context (error 0x%x)", api, unsigned(eglGetError())).c_str());
        return nullptr;
    }
    std::unique_ptr<EAGLContext> result(new EAGLContext());
    result->m_Context = context;
    result->m_Api = api;
    result->m_Sharegroup = std::move(group);
    // Registered last, when all fields are set, because currentContext and presentRenderbuffer
    // read those fields from other contexts' threads.
    std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
    s_LiveContexts.insert(result.get());
    return result;
}

EAGLContext::~EAGLContext()
{
    {
        // Removed before anything is torn down, so no lookup finds a context that is half
        // destroyed. The share group is a member and is released after this body, so the root
        // outlives this EGL context.
        std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
        s_LiveContexts.erase(this);
    }
    EGLDisplay display = GetSurfacelessEGLDisplay();
    // EGL only marks a current context for deletion, so it is released from this thread first to
    // be freed at once.
    if (eglGetCurrentContext() == EGLContext(m_Context))
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Names made in a context die with its share group; the present framebuffer is the
    // context's own, and EGL frees it with the context.
    eglDestroyContext(display, EGLContext(m_Context));
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    EGLDisplay display = GetSurfacelessEGLDisplay();
    // Without a display nothing can be current, so only clearing the context counts as success.
    if (display == nullptr)
        return context == nullptr;
    EGLContext target = context != nullptr ? EGLContext(context->m_Context) : EGL_NO_CONTEXT;
    // Besides saving a switch, this leaves a context on the presentation surface that its last
    // present bound; the call below would take the surface away.
    if (eglGetCurrentContext() == target)
        return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, target) == EGL_TRUE;
}

// Finds the wrapper by its EGL handle. A context that was current but not made by initWithAPI
// gives null.
EAGLContext* EAGLContext::currentContext()
{
    EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
    for (const EAGLContext* context : s_LiveContexts)
        if (context->m_Context == current)
            return const_cast<EAGLContext*>(context);
    return nullptr;
}

bool EAGLContext::renderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer)
{
    // The GL calls below act on the thread's current context, so this one must be current.
    if (target != GL_RENDERBUFFER || eglGetCurrentContext() != EGLContext(m_Context))
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (bound == 0)
        return false;
    if (layer == nullptr)
    {
        // The drawable goes: the renderbuffer keeps its name but loses its storage.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
        return true;
    }
    uint32_t width = layer->PixelWidth(), height = layer->PixelHeight();
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    if (glGetError() != GL_NO_ERROR)
        return false;
    // This note is how presentRenderbuffer gets from a renderbuffer to its layer. The size is a
    // snapshot: later changes of the layer's bounds or scale count only after storage is asked for
    // again.
    layer->m_StorageRenderbuffer = uint32_t(bound);
    layer->m_StorageWidth = width;
    layer->m_StorageHeight = height;
    layer->m_StorageContext = this;
    return true;
}

bool EAGLContext::presentRenderbuffer(uint32_t target)
{
    if (target != GL_RENDERBUFFER || eglGetCurrentContext() != EGLContext(m_Context))
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    CAEAGLLayer* layer = nullptr;
    {
        // Renderbuffer names are unique only within a share group, so the name alone could match a
        // layer of another group. The liveness test comes before the group test because the latter
        // follows the context pointer.
        std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
        for (CAEAGLLayer* candidate : s_LiveLayers)
            if (bound != 0 && candidate->m_StorageRenderbuffer == uint32_t(bound) && s_LiveContexts.count(candidate->m_StorageContext) != 0 &&
                candidate->m_StorageContext->m_Sharegroup == m_Sharegroup)
                layer = candidate;
    }
    if (layer == nullptr || layer->m_StorageWidth == 0 || layer->m_StorageHeight == 0)
        return false;

    SavedBindings saved;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // Framebuffer objects are not shared between contexts, so each context makes its own at its
    // first present and keeps it.
    if (m_PresentFramebuffer == 0)
        glGenFramebuffers(1, &m_PresentFramebuffer);
    GLsizei width = GLsizei(layer->m_StorageWidth), height = GLsizei(layer->m_StorageHeight);
    if (m_Api < kEAGLRenderingAPIOpenGLES3)
    {
        // OpenGL ES 2 has no framebuffer blit: the frame is read back into the layer.
        glBindFramebuffer(GL_FRAMEBUFFER, m_PresentFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(bound));
        // Four bytes per pixel: 1125x2436 takes 10962000 bytes. Such rows need no padding at GL's
        // default pack alignment of 4.
        layer->m_PresentedCopy.resize(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, layer->m_PresentedCopy.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    }
    else
    {
        EGLDisplay display = GetSurfacelessEGLDisplay();
        // The surface is kept from present to present and made anew only when the storage size has
        // changed.
        if (layer->m_PresentSurface == nullptr || layer->m_PresentWidth != uint32_t(width) || layer->m_PresentHeight != uint32_t(height))
        {
            layer->ReleasePresentationSurface();
            EGLConfig config = PresentationConfig(display, m_Api);
            EGLSurface surface = EGL_NO_SURFACE;
            if (config != nullptr && UsesWindowPresentation())
            {
                ::Display* x = static_cast<::Display*>(GetPresentationXDisplay());
                Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
                XStoreName(x, window, "Nuvro");
                XMapWindow(x, window);
                // Xlib buffers its requests; the flush sends the window's creation to the server
                // before EGL is given the window.
                XFlush(x);
                // Noted before the surface is made, so that if this fails, the next present or the
                // layer's destructor still destroys the window.
                layer->m_PresentWindow = window;
                surface = eglCreateWindowSurface(display, config, EGLNativeWindowType(window), nullptr);
            }
            else if (config != nullptr)
            {
                const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
                surface = eglCreatePbufferSurface(display, config, attributes);
            }
            if (surface == EGL_NO_SURFACE)
            {
                ReportEGLError(FormatEGLMessage("EGL could not make a %dx%d presentation surface (error 0x%x)", width, height, unsigned(eglGetError())).c_str());
                return false;
            }
            layer->m_PresentSurface = surface;
            layer->m_PresentWidth = uint32_t(width);
            layer->m_PresentHeight = uint32_t(height);
        }
        // Saved before the first binding changes. These bindings belong to the context and survive
        // the switch of surface below, so one restore at the end is enough.
        saved.SaveGLState();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_PresentFramebuffer);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(bound));
        // The context stays current on the presentation surface afterwards: rendering
        // goes to framebuffer objects either way, and the next present of the layer
        // needs no switch of surfaces.
        EGLSurface surface = EGLSurface(layer->m_PresentSurface);
        if (eglGetCurrentSurface(EGL_DRAW) != surface && eglMakeCurrent(display, surface, surface, EGLContext(m_Context)) != EGL_TRUE)
        {
            saved.RestoreGLState();
            return false;
        }
        // Framebuffer 0 is the surface that is current, so it can be the blit's target only after
        // eglMakeCurrent.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor test also clips blits, and the application's rectangle would cut the frame.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // A pbuffer has no buffers to swap; there the blit is the whole present.
        if (layer->m_PresentWindow != 0)
            eglSwapBuffers(display, surface);
        saved.RestoreGLState();
    }
    // ReadPresentedPixels needs this context to reach the frame, and its API tells whether the
    // frame is in the copy or in the surface.
    layer->m_PresentContext = this;
    ++layer->m_PresentedFrames;
    return true;
}

CAEAGLLayer::CAEAGLLayer()
{
    std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
    s_LiveLayers.insert(this);
}

CAEAGLLayer::~CAEAGLLayer()
{
    {
        std::lock_guard<std::mutex> lock(s_LiveContextsMutex);
        // Taken off the list first, so that a present on another thread no longer finds the layer
        // while its surface goes.
        s_LiveLayers.erase(this);
    }
    ReleasePresentationSurface();
}

uint32_t CAEAGLLayer::PixelWidth() const
{
    // Points times scale, with the fraction cut off: 375 at scale 3 gives 1125, and 100.5 at 1.5
    // gives 150. Zero, negative and NaN products give 0, which presentRenderbuffer refuses.
    float pixels = m_BoundsWidth * m_ContentsScale;
    return pixels > 0.0f ? uint32_t(pixels) : 0u;
}

uint32_t CAEAGLLayer::PixelHeight() const
{
    float pixels = m_BoundsHeight * m_ContentsScale;
    return pixels > 0.0f ? uint32_t(pixels) : 0u;
}

void CAEAGLLayer::ReleasePresentationSurface()
{
    // A surface current on this thread goes surfaceless first; its context stays.
    if (m_PresentSurface != nullptr && eglGetCurrentSurface(EGL_DRAW) == EGLSurface(m_PresentSurface))
        eglMakeCurrent(GetSurfacelessEGLDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
    // The surface goes before the window it draws to.
    if (m_PresentSurface != nullptr)
        eglDestroySurface(GetSurfacelessEGLDisplay(), EGLSurface(m_PresentSurface));
    if (m_PresentWindow != 0)
    {
        ::Display* x = static_cast<::Display*>(GetPresentationXDisplay());
        XDestroyWindow(x, Window(m_PresentWindow));
        XFlush(x);
    }
    // Cleared so that a second call does nothing and the next present makes a new surface.
    m_PresentWindow = 0;
    m_PresentSurface = nullptr;
    m_PresentWidth = m_PresentHeight = 0;
}

bool CAEAGLLayer::ReadPresentedPixels(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    // Fails before the first present and once the presenting context is gone, since the frame is
    // read through that context.
    if (m_PresentedFrames == 0 || !IsLiveContext(m_PresentContext))
        return false;
    if (m_PresentContext->API() < kEAGLRenderingAPIOpenGLES3)
    {
        rgba = m_PresentedCopy;
        width = m_StorageWidth;
        height = m_StorageHeight;
        return true;
    }
    SavedBindings saved;
    EGLSurface surface = EGLSurface(m_PresentSurface);
    // EGL refuses a context that is current on another thread, so the read-back fails while the
    // presenter is bound elsewhere.
    if (eglMakeCurrent(GetSurfacelessEGLDisplay(), surface, surface, EGLContext(m_PresentContext->NativeHandle())) != EGL_TRUE)
        return false;
    GLint readFramebuffer = 0;
    // This binding is the presenting context's, which may not be the one the caller had current,
    // so it is kept apart from the saved EGL binding.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    width = m_PresentWidth;
    height = m_PresentHeight;
    rgba.resize(size_t(width) * size_t(height) * 4);
    // GL returns the bottom row first, and the rows are passed on in that order.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    // Comes last, because the line above must still act on the presenting context.
    saved.RestoreCurrent();
    return true;
}
