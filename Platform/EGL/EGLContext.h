#pragma once
// Test helpers of the EGL stand-in beside the shell's context calls.

#include "Platform/EGL/GLContext.h"

// True when an EGL display with an OpenGL ES context can be had on this machine
// (probed once); the reason is logged when it cannot.
bool HasGLDevice();
// The API of the main context (2 or 3), 0 when there is none.
int GetMainGLContextApi();
// Releases the main context and the display.
void DestroyMainGLContext();
