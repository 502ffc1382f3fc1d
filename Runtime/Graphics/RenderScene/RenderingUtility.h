#pragma once
// Small rendering operations shared across the engine: orthographic and pixel matrices,
// float rectangles rounded to whole pixels, world/screen projection, the six clipping
// planes of a matrix, and scopes that put the device's matrices back when they end.
// Callers everywhere depend on the exact numbers.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
struct ReflectionProbeCullingData;

// Projection ortho(0, 1, 0, 1, near, far), identity view.
void LoadOrthoMatrices(GfxDevice& device, float zNear, float zFar);
// The same ortho, identity world, and both eyes' stereo projection and view; the plain
// view matrix is left alone.
void LoadOrthoMatricesStereo(GfxDevice& device, float zNear, float zFar);
// Projection ortho over the rectangle with depth -1..100; identity view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);
// The display's rectangle (0, 0, width, height) becomes the viewport, with a pixel matrix
// and identity view over it. This player drives one display, the screen; without a
// screen manager the rectangle is empty.
void SetupDisplayPixelViewport(GfxDevice& device, int display);

// Edges rounded to the nearest pixel, halves upward: x' = floor(x + 0.5),
// right' = floor(x + width + 0.5), width' = right' - x' (likewise y). Values beyond the
// int range clamp to it; NaN gives 0.
RectInt RectIntFromRectFloat(const Rectf& rect);

// False, with (0, 0, 0), for a point on the camera plane. z is the distance in front of
// the camera along its view axis.
bool ProjectWorldToScreen(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out);
// screen = (x, y, depth along the view axis); false, with (0, 0, 0), when the point
// cannot be placed.
bool UnprojectScreenToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out);

// left, right, bottom, top, near, far, each with a unit normal pointing inside.
void ComputeClipPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The same, with the far plane normalized so that an infinite far plane gives
// (0, 1, 0, 0) instead of a division by zero.
void ComputeClipPlanesRobustFar(const Matrix4x4f& matrix, Plane planes[6]);
// The planes of device projection x view become the device's camera clip planes.
void RefreshCameraClipPlanes(GfxDevice& device);

// Saves view, world and projection; puts back projection, view, world, then the planes.
class GfxDeviceMatricesScope
{
public:
    explicit GfxDeviceMatricesScope(GfxDevice& device);
    ~GfxDeviceMatricesScope();
    GfxDeviceMatricesScope(const GfxDeviceMatricesScope&) = delete;
    GfxDeviceMatricesScope& operator=(const GfxDeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Saves view and projection; puts back projection, view, then the planes.
class GfxDeviceViewProjectionScope
{
public:
    explicit GfxDeviceViewProjectionScope(GfxDevice& device);
    ~GfxDeviceViewProjectionScope();
    GfxDeviceViewProjectionScope(const GfxDeviceViewProjectionScope&) = delete;
    GfxDeviceViewProjectionScope& operator=(const GfxDeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Saves and restores the stereo matrices when the device renders single-pass stereo;
// otherwise does nothing.
class GfxDeviceStereoMatricesScope
{
public:
    explicit GfxDeviceStereoMatricesScope(GfxDevice& device);
    ~GfxDeviceStereoMatricesScope();
    GfxDeviceStereoMatricesScope(const GfxDeviceStereoMatricesScope&) = delete;
    GfxDeviceStereoMatricesScope& operator=(const GfxDeviceStereoMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved;
};

// A camera's copy of the reflection-probe manager's per-frame data: both arrays sized
// exactly to the source's and copied, then the default reflection.
void CopyReflectionProbeSnapshot(ReflectionProbeCullingData& destination, const ReflectionProbeCullingData& source);
