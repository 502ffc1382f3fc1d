#pragma once
// Screen rectangles drawn for the full-screen passes of the render loops (camera motion
// vectors, deferred lights that cannot use their volume): four immediate-mode vertices at
// the rectangle's viewport corners, each carrying the camera-space ray to that corner at
// the given depth in its normal.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"

class Camera;
class GfxDevice;
class Matrix4x4f;
class RenderTexture;
struct ActiveLight;
struct Vector3f;

// The built-in meshes a light's volume is drawn with.
inline constexpr const char* kLightVolumeCoarseSphere = "icosahedron.fbx";
inline constexpr const char* kLightVolumeFineSphere = "icosphere.fbx";
inline constexpr const char* kLightVolumePyramid = "pyramid.fbx";

// The mesh of the light's volume: a sphere around a point light (the finer one once its
// screen rectangle is taller than a quarter of the viewport), a pyramid for a spot light;
// null when the light is drawn as its screen rectangle instead (other types, or forced).
const char* ChooseLightVolumeMesh(const ActiveLight& light, bool forceQuad);
// Draws the light's volume mesh scaled to its range (a spot light's pyramid through the
// light's matrix, its width over the spot factor), or its screen rectangle of each eye
// just beyond the near plane. A volume mesh missing from the built-in resources draws
// nothing; the lookup is tried again next time.
void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& light, const Vector3f& lightPosition, const Matrix4x4f& lightMatrix, float spotFactor,
                     bool forceQuad, uint32_t channels);

// Once in mono; once per eye, eye 0 first, when the device renders single-pass stereo.
void DrawLightQuad(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, float depth);
// Eye 2 is mono: the caller has loaded a 0..1 orthographic projection. An eye of a stereo
// device is selected, drawn with its own identity view and 0..1 projection, and the
// device's stereo matrices and active eye are restored.
void DrawLightQuadForEye(GfxDevice& device, Camera& camera, uint32_t channels, const Rectf& rect, int eye, float depth);

// OpenGL ES 3 devices (renderers 11 and 17) cannot sample the depth buffer they render
// with: the bound depth is copied into the camera stack's "Deferred Depth" temporary
// (built-in type 5, the camera's size). False, with texture null, on other devices or when
// no texture could be had.
bool CreateDeferredDepthTexture(GfxDevice& device, DepthBufferFormat depthFormat, RenderTexture*& texture);
