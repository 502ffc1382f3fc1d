#pragma once
// Test helpers of the EGL stand-in beside the shell's context calls.

#include "PlatformDependent/iPhonePlayer/GLContext.h"

// True when an EGL display with an OpenGL ES context can be had on this machine
// (probed once); the reason is logged when it cannot.
bool HasGLDevice();
// Releases the main context and the display.
void DestroyMainGLContext();
