#pragma once
// The one EGL display of the process (surfaceless platform), shared by the main context
// and the shell's contexts and layers. Internal to the EGL stand-in.

// Opens the display on first use; null when the machine has none.
void* GetSurfacelessEGLDisplay();
