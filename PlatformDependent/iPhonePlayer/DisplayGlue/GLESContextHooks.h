#pragma once
// The hooks the OpenGL ES device calls instead of making contexts itself: the contexts
// belong to the shell's displays, so the hooks fetch them from there, make them current
// and hand finished frames to the application controller. They run on the thread that
// drives the device.

#include <cstdint>

class EAGLContext;
class GfxDevice;

// The engine's description of the default framebuffer.
struct WindowFramebufferGLES
{
    uint32_t framebuffer = 0;
    uint32_t colorAttachment = 0;
    uint32_t depthAttachment = 0;
    uint32_t stencilAttachment = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool srgbWrite = false;
};

// Routes the stand-in's main-context calls (GLContext.h) to the hooks below; the
// display manager installs them when it starts on OpenGL ES.
void InstallGLESContextHooks();
void UninstallGLESContextHooks();

// At device creation: caches the master context, has the main display set up its
// rendering, makes the main display's context current, lets the cameras that follow
// the screen's aspect recompute it and zeroes the window framebuffer record. False, with
// the reason logged, when there is no main context or it is of another API.
bool GLESContextInit(int api);
// Makes the main context current, fetching it (up to twice) while it is not cached.
bool GLESAcquireContext();
void GLESReleaseContext();
EAGLContext* GLESCurrentContext();
EAGLContext* GLESMasterContext();
// The record with sRGB writing on when the colour space is linear and the caps allow
// sRGB framebuffers.
WindowFramebufferGLES& GLESWindowFramebuffer();
// At device destruction: releases the attachments the record names and zeroes it.
void GLESReleaseWindowFramebuffer();
// At the end of a frame: the device's counters to the controller's present callback.
void GLESPresentFrame(GfxDevice& device, double frameSeconds);
// The context may be flushed before release, and the device keeps the render target it
// was given (the flag is set to false).
bool GLESContextReadyForFlush();
bool GLESQueryFrameTarget(bool* replaceTarget);
// Forgets the cached contexts (tests, and engine shut-down).
void ResetGLESContextHooks();
