/*
 * Owns one EGL display and one main OpenGL ES context for the process, and makes that context
 * current without any surface. The display is opened on first need, on the surfaceless platform or
 * on X11 when window presentation was enabled before, and it stays open from then on. Creating,
 * acquiring, releasing and presenting first look for a shell hook and hand the work over when one
 * is set; otherwise the file's own context is used. The state is in plain statics without a lock.
 */
#include "Platform/EGL/EGLContext.h"

#include "Platform/EGL/EGLDisplayAccess.h"
#include "Platform/EGL/EGLMessage.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstring>

#include "Platform/EGL/EGLReporter.h"

namespace
{
// Set only once eglInitialize has succeeded, and kept when the main context is destroyed, so the
// platform cannot change afterwards.
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLContext s_Context = EGL_NO_CONTEXT;
int s_ContextApi = 0;

// Matches whole names in the space-separated list: a search for EGL_KHR_platform must not succeed
// on EGL_KHR_platform_x11, where the character after the match is '_'. The query returns null
// where EGL has no client extensions.
bool HasClientExtension(const char* name)
{
    const char* text = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (text == nullptr)
        return false;
    size_t length = std::strlen(name);
    for (const char* found = std::strstr(text, name); found != nullptr; found = std::strstr(found + 1, name))
        if ((found == text || found[-1] == ' ') && (found[length] == ' ' || found[length] == '\0'))
            return true;
    return false;
}

// With window presentation the contexts live on the X server's display, so layers can
// present into windows; otherwise on the surfaceless one.
Display* s_XDisplay = nullptr;
// Becomes true only after the X connection and the EGL extension are both there, so OpenDisplay
// can use s_XDisplay without checking it.
bool s_WindowPresentation = false;

// Opens the display once; a failure leaves s_Display unset, so the next call tries again.
bool OpenDisplay()
{
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    const char* platformExtension = s_WindowPresentation ? "EGL_KHR_platform_x11" : "EGL_MESA_platform_surfaceless";
    if (!HasClientExtension(platformExtension))
        return false;
    // An extension function, so it is looked up at run time instead of linked.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return false;
    EGLDisplay display = s_WindowPresentation ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, s_XDisplay, nullptr)
                                              : getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return false;
    s_Display = display;
    return true;
}

ShellGLContextHooks s_ShellHooks;

// Makes the context without binding it; the statics are written only on success, so a failed
// attempt leaves no half-set state.
bool CreateContext(int api)
{
    if (!OpenDisplay() || !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, api >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Surfaceless contexts need no config; one is still passed where the driver has it.
    if (!eglChooseConfig(s_Display, configAttributes, &config, 1, &count) || count == 0)
        config = EGL_NO_CONFIG_KHR;
    // OpenGL ES 3 asks for 3.1 first, the level that runs compute programs, and takes
    // 3.0 where the driver has no more.
    EGLContext context = EGL_NO_CONTEXT;
    if (api >= 3)
    {
        const EGLint es31Attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
        context = eglCreateContext(s_Display, config, EGL_NO_CONTEXT, es31Attributes);
    }
    // Reached by OpenGL ES 2 directly and by OpenGL ES 3 when 3.1 was refused. With no minor
    // version given, EGL takes 0.
    if (context == EGL_NO_CONTEXT)
    {
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, api >= 3 ? 3 : 2, EGL_NONE};
        context = eglCreateContext(s_Display, config, EGL_NO_CONTEXT, contextAttributes);
    }
    if (context == EGL_NO_CONTEXT)
        return false;
    s_Context = context;
    s_ContextApi = api;
    return true;
}

// A context can be current on only one thread at a time, so this fails while another thread holds
// it.
bool MakeCurrent()
{
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, s_Context) == EGL_TRUE)
        return true;
    ReportEGLError(FormatEGLMessage("EGL could not make the main OpenGL ES context current (error 0x%x)", unsigned(eglGetError())).c_str());
    return false;
}
}

// Not a plain getter: the first call opens the display, which settles the platform as creating a
// context would.
void* GetSurfacelessEGLDisplay()
{
    return OpenDisplay() ? s_Display : nullptr;
}

bool EnableWindowPresentation()
{
    // Comes before the display check, so repeating the call after contexts exist still returns
    // true.
    if (s_WindowPresentation)
        return true;
    if (s_Display != EGL_NO_DISPLAY)
    {
        ReportEGLError("Window presentation must be chosen before the first OpenGL ES context is made");
        return false;
    }
    s_XDisplay = XOpenDisplay(nullptr);
    if (s_XDisplay == nullptr)
    {
        ReportEGLError("No X display to present windows on (is DISPLAY set?)");
        return false;
    }
    if (!HasClientExtension("EGL_KHR_platform_x11"))
    {
        // Closed and cleared again, so GetPresentationXDisplay does not return a connection that
        // the contexts do not use.
        XCloseDisplay(s_XDisplay);
        s_XDisplay = nullptr;
        ReportEGLError("EGL has no X11 platform to present windows with");
        return false;
    }
    s_WindowPresentation = true;
    return true;
}

bool UsesWindowPresentation()
{
    return s_WindowPresentation;
}

void* GetPresentationXDisplay()
{
    return s_XDisplay;
}

void SetShellGLContextHooks(const ShellGLContextHooks& hooks)
{
    s_ShellHooks = hooks;
}

void PresentMainContext()
{
    if (s_ShellHooks.presentContext != nullptr)
        s_ShellHooks.presentContext();
}

// With an initContext hook the file's own context is never touched. Without one, a second call for
// the same API just makes the existing context current again.
bool CreateMainGLContext(int api)
{
    if (s_ShellHooks.initContext != nullptr)
        return s_ShellHooks.initContext(api);
    // An existing context of another API is not what the caller asked for: the device
    // would pick tables and entry points for a level the context does not have.
    if (s_Context != EGL_NO_CONTEXT && s_ContextApi != api)
    {
        ReportEGLError(FormatEGLMessage("The main OpenGL ES context is already an OpenGL ES %d context; OpenGL ES %d was asked for", s_ContextApi, api).c_str());
        return false;
    }
    if (s_Context == EGL_NO_CONTEXT && !CreateContext(api))
        return false;
    return MakeCurrent();
}

// Creates the context if there is none yet, as OpenGL ES 3 when no API is recorded.
bool MakeMainContextCurrent()
{
    if (s_ShellHooks.acquireContext != nullptr)
        return s_ShellHooks.acquireContext();
    if (s_Context == EGL_NO_CONTEXT)
        return CreateMainGLContext(s_ContextApi != 0 ? s_ContextApi : 3);
    return MakeCurrent();
}

// Reports the file's own context only, so it stays 0 while a shell's hook supplies the contexts.
int GetMainGLContextApi()
{
    return s_Context != EGL_NO_CONTEXT ? s_ContextApi : 0;
}

void ClearCurrentContext()
{
    if (s_ShellHooks.releaseContext != nullptr)
    {
        s_ShellHooks.releaseContext();
        return;
    }
    if (s_Display != EGL_NO_DISPLAY)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Asks EGL for the calling thread's context, so it also sees contexts made elsewhere.
void* GetCurrentNativeGLContext()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

// Probes by really creating the context, once per process: -1 means not yet tried, and a failure
// is remembered as well. The first call leaves the thread with no current context, later ones do
// not touch it.
bool HasGLDevice()
{
    static int s_Probed = -1;
    if (s_Probed < 0)
    {
        s_Probed = CreateMainGLContext(3) ? 1 : 0;
        if (s_Probed == 0)
            ReportEGLNote(FormatEGLMessage("No EGL device with an OpenGL ES 3 context (surfaceless platform, error 0x%x)\n", unsigned(eglGetError())).c_str());
        ClearCurrentContext();
    }
    return s_Probed == 1;
}

void DestroyMainGLContext()
{
    if (s_Display == EGL_NO_DISPLAY)
        return;
    // EGL puts off destroying a context while it is current, so it is unbound from this thread
    // first.
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s_Context != EGL_NO_CONTEXT)
        eglDestroyContext(s_Display, s_Context);
    s_Context = EGL_NO_CONTEXT;
    // Clearing the API with the context lets the next CreateMainGLContext ask for a different one.
    s_ContextApi = 0;
}
