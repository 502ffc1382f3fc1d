#pragma once
// The cameras' part of the player's frame: the render manager renders the cameras into
// textures, then those of the display, and cameras without a target draw at the size of
// the screen the screen manager reports. Main thread.

// Installs the camera hooks of the player's frame and the cameras' screen size; once
// graphics are up, before the first frame.
void InstallPlayerCameraRendering();
// Takes them out again (shut-down, tests).
void UninstallPlayerCameraRendering();
