#pragma once
// The cameras' part of the player's frame: the render manager renders the cameras into
// textures, then those of the display, and cameras without a target draw at the size of
// the screen the screen manager reports; cameras rendering into the surfaces of a screen
// that went away render to the back buffer again; clears that draw a quad draw it with the
// built-in clear shader. Main thread.

struct RenderSurfaceBase;

// Installs the camera hooks of the player's frame, the cameras' screen size and the
// clear shader; once
// graphics are up, before the first frame.
void InstallPlayerCameraRendering();
// Takes them out again (shut-down, tests).
void UninstallPlayerCameraRendering();
// Every camera whose target colour buffer is `color` or whose target depth buffer is
// `depth` loses its target buffers and texture (null matches nothing).
void DetachPlayerCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
