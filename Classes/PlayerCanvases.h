#pragma once
// The canvases' part of the player's frame: "PostLateUpdate/PlayerUpdateCanvases" first
// places the camera canvases in front of their cameras, then lets scripts rebuild their
// graphics and brings every canvas up to date; overlay canvases on an extra display are
// sized from the platform's display list. Main thread.

// Installs the canvas hooks of the player's frame, the canvases' display query and the
// installed fonts of the texts and the text cache's frame clean-up; once graphics are up,
// before the first frame.
void InstallPlayerCanvasRendering();
// Takes them out again (shut-down, tests).
void UninstallPlayerCanvasRendering();
