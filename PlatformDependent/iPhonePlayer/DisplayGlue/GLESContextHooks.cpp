/*
 * Connects the OpenGL ES device to contexts that the shell creates and owns. Installing the hooks
 * routes context creation, acquire, release and present here; creation asks the shell to set up
 * its main display, then caches the resulting context for later acquires. A present collects the
 * device's frame counters and the elapsed time and passes them to the shell's callback. The cached
 * contexts, the framebuffer record and the present clock are file-level state without locking, so
 * the calls belong on one thread.
 */
#include "PlatformDependent/iPhonePlayer/DisplayGlue/GLESContextHooks.h"

#include <GLES3/gl3.h>

#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/GLContext.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Both pointers are borrowed. They must be forgotten through ResetGLESContextHooks before the
// shell destroys its contexts, because an acquire uses a cached pointer without asking the shell
// again.
EAGLContext* s_MasterContext = nullptr;
EAGLContext* s_MainContext = nullptr;
WindowFramebufferGLES s_WindowFramebuffer;

// Negative means nothing has been presented yet.
double s_LastPresentSeconds = -1.0;

EAGLContext* FetchMainContext()
{
    auto mainScreenContext = GetRenderingShellBridge().mainScreenContext;
    return mainScreenContext != nullptr ? mainScreenContext() : nullptr;
}

// The device's present: the frame's counters and the time since the last present (0 for
// the first) go to the controller.
void PresentThroughShell()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        return;
    const double now = GetElapsedSeconds();
    // Presents at 10.000 and 10.016 seconds report 0 and then about 0.016. Without the sign test
    // the first frame would report the whole clock value plus one.
    const double frameSeconds = s_LastPresentSeconds >= 0.0 ? now - s_LastPresentSeconds : 0.0;
    s_LastPresentSeconds = now;
    GLESPresentFrame(*device, frameSeconds);
}
}

void InstallGLESContextHooks()
{
    ShellGLContextHooks hooks;
    hooks.initContext = GLESContextInit;
    hooks.acquireContext = GLESAcquireContext;
    hooks.releaseContext = GLESReleaseContext;
    hooks.presentContext = PresentThroughShell;
    SetShellGLContextHooks(hooks);
}

void UninstallGLESContextHooks()
{
    SetShellGLContextHooks(ShellGLContextHooks());
}

bool GLESContextInit(int api)
{
    const RenderingShellBridge& bridge = GetRenderingShellBridge();
    s_MasterContext = bridge.sharedContext != nullptr ? bridge.sharedContext() : nullptr;
    // The main context is fetched only after this call, since the shell may create it during the
    // set-up.
    if (bridge.initMainScreenRendering != nullptr)
        bridge.initMainScreenRendering();
    s_MainContext = FetchMainContext();
    s_WindowFramebuffer = WindowFramebufferGLES();
    if (s_MainContext == nullptr)
    {
        ErrorString("The main display has no OpenGL ES context");
        return false;
    }
    // The version must match exactly: a context of API 3 is refused when 2 is asked for, even
    // though it is newer.
    if (s_MainContext->API() != api)
    {
        ErrorString(FormatString("The main display's context is an OpenGL ES %d context; OpenGL ES %d was asked for", s_MainContext->API(), api).c_str());
        return false;
    }
    if (!EAGLContext::setCurrentContext(s_MainContext))
    {
        ErrorString("The main display's OpenGL ES context could not be made current");
        return false;
    }
    // Cameras that follow the screen's aspect take it from the surface just set up.
    const IosScreenState& screen = GetIosScreenState();
    SetScreenSizeFromBackBuffer(screen.screenWidth, screen.screenHeight);
    return true;
}

bool GLESAcquireContext()
{
    // A cached context skips the loop, so the usual acquire costs no call to the shell. A null
    // result is not remembered as final, so a later acquire asks again.
    for (int attempt = 0; attempt < 2 && s_MainContext == nullptr; ++attempt)
        s_MainContext = FetchMainContext();
    return s_MainContext != nullptr && EAGLContext::setCurrentContext(s_MainContext);
}

void GLESReleaseContext()
{
    // Only the current binding is cleared; the cached main context stays for the next acquire.
    EAGLContext::setCurrentContext(nullptr);
}

EAGLContext* GLESCurrentContext()
{
    return EAGLContext::currentContext();
}

EAGLContext* GLESMasterContext()
{
    return s_MasterContext;
}

WindowFramebufferGLES& GLESWindowFramebuffer()
{
    bool srgb = GetActiveColorSpace() == 1 && GetGraphicsCaps().hasSRGBReadWrite;
    // The shared record is rebuilt on each call, so sRGB writing follows the present colour space,
    // and values stored through an earlier reference are lost.
    s_WindowFramebuffer = WindowFramebufferGLES();
    s_WindowFramebuffer.srgbWrite = srgb;
    return s_WindowFramebuffer;
}

void GLESReleaseWindowFramebuffer()
{
    // GL deletes names in the current context, so the context that owns these must be current.
    // Zero means no object and is skipped.
    GLuint renderbuffers[] = {s_WindowFramebuffer.colorAttachment, s_WindowFramebuffer.depthAttachment, s_WindowFramebuffer.stencilAttachment};
    for (GLuint& renderbuffer : renderbuffers)
        if (renderbuffer != 0)
            glDeleteRenderbuffers(1, &renderbuffer);
    if (s_WindowFramebuffer.framebuffer != 0)
        glDeleteFramebuffers(1, &s_WindowFramebuffer.framebuffer);
    s_WindowFramebuffer = WindowFramebufferGLES();
}

void GLESPresentFrame(GfxDevice& device, double frameSeconds)
{
    const GfxFrameStats& counters = device.GetFrameStats();
    GfxFrameStatsRecord stats;
    stats.drawCalls = int32_t(counters.GetDrawCounter(kGfxStatDrawCalls));
    stats.batches = int32_t(counters.GetDrawCounter(kGfxStatBatches));
    stats.triangles = int32_t(counters.GetDrawCounter(kGfxStatTriangles));
    stats.vertices = int32_t(counters.GetDrawCounter(kGfxStatVertices));
    stats.setPassCalls = int32_t(counters.GetDrawCounter(kGfxStatSetPassCalls));
    stats.frameSeconds = frameSeconds;
    // The record lives on this stack frame. A callback that needs it after returning must copy it.
    if (auto present = GetRenderingShellBridge().presentContext)
        present(&stats);
}

bool GLESContextReadyForFlush()
{
    return true;
}

bool GLESQueryFrameTarget(bool* replaceTarget)
{
    // Null is accepted from callers that don't need the flag.
    if (replaceTarget != nullptr)
        *replaceTarget = false;
    return true;
}

void ResetGLESContextHooks()
{
    s_MasterContext = nullptr;
    s_MainContext = nullptr;
    s_WindowFramebuffer = WindowFramebufferGLES();
    // The next present counts as a first one again and reports 0 seconds.
    s_LastPresentSeconds = -1.0;
}
