#pragma once
// The one EGL display of the process (surfaceless platform, or the X server's with
// window presentation), shared by the main context and the shell's contexts and layers.
// Internal to the EGL stand-in.

// Opens the display on first use; null when the machine has none.
void* GetSurfacelessEGLDisplay();

// Whether layers present into X11 windows, and the X display they open them on.
bool UsesWindowPresentation();
void* GetPresentationXDisplay();
