#pragma once
// A camera's image effects: script behaviours that read a source render texture and
// write a destination. A chain runs one of the camera's two lists in order through
// temporary render textures named "ImageEffects Temp": each effect reads the previous
// result and writes a fresh temporary, the last one writes the destination (through one
// more temporary and a copy when the destination is also the source). The opaque list
// runs after opaque geometry inside the camera's target; the other list at the end of
// the camera's rendering, from its target to its output. Main thread only.

#include <vector>

#include "Runtime/Camera/Camera.h"

class RenderTexture;

// Runs `filters` from source to destination (null: the back buffer). lastCameraOfStack:
// the camera is the last one drawing into its target, so a plain copy into a given
// destination keeps to the camera's pixel rectangle. Nothing happens while the device
// cannot render into textures.
void RenderImageFilterChain(Camera& camera, RenderTexture* source, RenderTexture* destination, const std::vector<Camera::ImageFilter>& filters,
                            bool lastCameraOfStack);

// The camera's opaque list, in and into its current target (the current camera stack's,
// when one renders); the target rendering goes on in.
RenderTexture* RenderOpaqueImageEffects(Camera& camera);
// The camera's second list, from its current target to its output target (the stack's
// when one renders); the target rendering goes on in: the camera's own target texture
// (null for the back buffer) after the last camera of a stack, else the stack's target.
RenderTexture* RenderImageEffects(Camera& camera);
