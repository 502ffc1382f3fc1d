#pragma once
// Screen rectangles drawn for the full-screen passes of the render loops (camera motion
// vectors, deferred lights that cannot use their volume): four immediate-mode vertices at
// the rectangle's viewport corners, each carrying the camera-space ray to that corner at
// the given depth in its normal.

#include <cstdint>

#include "Runtime/Math/Rect.h"

class Camera;
class GfxDevice;

// Once in mono; once per eye, eye 0 first, when the device renders single-pass stereo.
void DrawLightQuad(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, float depth);
// Eye 2 is mono: the caller has loaded a 0..1 orthographic projection. An eye of a stereo
// device is selected, drawn with its own identity view and 0..1 projection, and the
// device's stereo matrices and active eye are restored.
void DrawLightQuadForEye(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, int eye, float depth);
