/*
 * Sets matrices and viewports on a device, converts points between world and screen, and derives
 * the clipping planes of a matrix. The conversions and plane functions depend on their arguments
 * alone; the loaders and scopes write to the device they are given. RefreshCameraClipPlanes joins
 * the two sides by turning the device's matrices into planes stored in its built-in shader
 * parameters. The matrix scopes call it after restoring, but the Load functions here do not.
 */
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCullingData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/ScreenManager.h"

namespace
{
const Matrix4x4f kIdentity = Matrix4x4f(Matrix4x4f::IdentityTag());

// floor(v), clamped to the int range; NaN gives 0.
int32_t FloorToInt32(float v)
{
    // NaN is the one value unequal to itself; it would pass both range checks below and reach a
    // cast that is undefined for it.
    if (!(v == v))
        return 0;
    const double floored = std::floor(static_cast<double>(v));
    // The range is checked before the cast because converting an out-of-range double to int32_t is
    // undefined.
    if (floored <= -2147483648.0)
        return INT32_MIN;
    if (floored >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(floored);
}

Vector4f Row(const Matrix4x4f& m, int row)
{
    return Vector4f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3));
}

float Dot4(const Vector4f& a, float x, float y, float z, float w)
{
    return a.x * x + a.y * y + a.z * z + a.w * w;
}

Plane NormalizedPlane(float a, float b, float c, float d)
{
    const float inverseLength = 1.0f / std::sqrt(a * a + b * b + c * c);
    return Plane(Vector3f(a * inverseLength, b * inverseLength, c * inverseLength), d * inverseLength);
}

// The length is taken after dividing by the largest component, in double precision,
// so that tiny or huge components neither underflow nor overflow.
Plane RobustNormalizedPlane(float a, float b, float c, float d)
{
    float n[3] = {a, b, c};
    float largest = 0.0f;
    for (float& v : n)
    {
        // Components this small count as zero, so rounding leftovers from subtracting two nearly
        // equal rows do not become a direction.
        if (std::fabs(v) <= 1e-16f)
            v = 0.0f;
        largest = std::fmax(largest, std::fabs(v));
    }
    if (largest == 0.0f)
        return Plane(Vector3f(0, 1, 0), 0.0f);
    const double x = n[0] / largest, y = n[1] / largest, z = n[2] / largest;
    const double scaled = std::sqrt(x * x + y * y + z * z);
    // For (0, 3, 4) largest is 4, scaled 1.25 and length 5, which gives the normal (0, 0.6, 0.8)
    // and d / 5.
    const double length = scaled * largest;
    return Plane(Vector3f(static_cast<float>(x / scaled), static_cast<float>(y / scaled), static_cast<float>(z / scaled)),
                 static_cast<float>(d / length));
}

void ComputeClipPlanesWith(const Matrix4x4f& m, Plane planes[6], bool robustFar)
{
    const Vector4f r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2), r3 = Row(m, 3);
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Row 3 plus row 0
    // is therefore the left plane and row 3 minus row 0 the right one. Depth is taken to run from
    // -w to w as well.
    const Vector4f sums[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& p = sums[i];
        planes[i] = robustFar && i == 5 ? RobustNormalizedPlane(p.x, p.y, p.z, p.w) : NormalizedPlane(p.x, p.y, p.z, p.w);
    }
}

int CameraClipPlanesIndex()
{
    static const int s_Index = [] {
        int index = -1;
        FindBuiltinVectorParam("nuvro_CameraWorldClipPlanes0", &index);
        return index;
    }();
    return s_Index;
}
} // namespace

void LoadOrthoMatrices(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, zNear, zFar);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(kIdentity);
}

void LoadOrthoMatricesStereo(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, zNear, zFar);
    device.SetProjectionMatrix(ortho);
    device.SetWorldMatrix(kIdentity);
    for (int eye = 0; eye < 2; ++eye)
    {
        device.SetStereoMatrix(eye, 0, ortho);
        device.SetStereoMatrix(eye, 1, kIdentity);
    }
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    if (setView)
        device.SetViewMatrix(kIdentity);
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RectIntFromRectFloat(rect));
}

void SetupDisplayPixelViewport(GfxDevice& device, int display)
{
    (void)display;
    ScreenManager* screen = GetScreenManagerPtr();
    const Rectf rect = screen != nullptr ? Rectf(0, 0, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())) : Rectf();
    device.SetViewport(RectIntFromRectFloat(rect));
    LoadPixelMatrix(rect, device, true);
}

RectInt RectIntFromRectFloat(const Rectf& rect)
{
    // Both edges round the same way, so a rectangle keeps its size wherever it sits;
    // truncating the far edge would stretch rectangles that lie left of or below zero.
    RectInt result;
    result.x = FloorToInt32(rect.x + 0.5f);
    result.y = FloorToInt32(rect.y + 0.5f);
    // The edges are subtracted in 64 bits because they can lie at opposite ends of the int range.
    // With x = -3e9 and width = 6e9 the difference is 4294967295, which is then clamped to
    // 2147483647.
    const int64_t right = FloorToInt32(rect.x + rect.width + 0.5f);
    const int64_t top = FloorToInt32(rect.y + rect.height + 0.5f);
    result.width = static_cast<int32_t>(std::clamp<int64_t>(right - result.x, INT32_MIN, INT32_MAX));
    result.height = static_cast<int32_t>(std::clamp<int64_t>(top - result.y, INT32_MIN, INT32_MAX));
    return result;
}

bool ProjectWorldToScreen(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out)
{
    const float w = Dot4(Row(worldToClip, 3), world.x, world.y, world.z, 1.0f);
    // x and y are divided by w, so a w near zero is refused. Only its magnitude is tested: a point
    // behind a perspective camera still returns true, with a negative out.z.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const float x = Dot4(Row(worldToClip, 0), world.x, world.y, world.z, 1.0f);
    const float y = Dot4(Row(worldToClip, 1), world.x, world.y, world.z, 1.0f);
    const Vector3f toPoint = world - cameraToWorld.GetPosition();
    out.x = viewport.x + (x / w + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (y / w + 1.0f) * viewport.height * 0.5f;
    out.z = -Dot(toPoint, cameraToWorld.GetAxis(2));
    return true;
}

bool UnprojectScreenToWorld(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out)
{
    // Cleared first so that both failure returns leave zeros. screen is read after this, so out
    // must be a different vector.
    out = Vector3f(0, 0, 0);
    const float nx = (screen.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    const float ny = (screen.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    // The depth 0.95 only picks some point on the pixel's ray; that point is moved to the
    // requested depth below.
    const float w = Dot4(Row(clipToWorld, 3), nx, ny, 0.95f, 1.0f);
    // The negated comparison also rejects NaN, which a viewport of zero size can produce.
    if (!(std::fabs(w) > 1e-7f))
        return false;
    const Vector3f q(Dot4(Row(clipToWorld, 0), nx, ny, 0.95f, 1.0f) / w, Dot4(Row(clipToWorld, 1), nx, ny, 0.95f, 1.0f) / w,
                     Dot4(Row(clipToWorld, 2), nx, ny, 0.95f, 1.0f) / w);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f axis = cameraToWorld.GetAxis(2);
    const Vector3f d = q - position;
    const float along = -Dot(d, axis);
    if (!(std::fabs(along) >= 1e-6f))
        return false;
    const bool orthographic = clipToWorld.Get(3, 0) == 0 && clipToWorld.Get(3, 1) == 0 && clipToWorld.Get(3, 2) == 0 && clipToWorld.Get(3, 3) == 1;
    // Orthographic rays are parallel, so the point slides along the view axis until its depth is
    // screen.z. Perspective rays meet at the camera, so the offset is scaled instead: with along
    // at 40 and a wanted depth of 20, d is halved.
    out = orthographic ? q + axis * (along - screen.z) : position + d * (screen.z / along);
    return true;
}

void ComputeClipPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    ComputeClipPlanesWith(matrix, planes, false);
}

void ComputeClipPlanesRobustFar(const Matrix4x4f& matrix, Plane planes[6])
{
    ComputeClipPlanesWith(matrix, planes, true);
}

void RefreshCameraClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[6];
    ComputeClipPlanes(viewProjection, planes);
    BuiltinShaderParams& params = device.GetBuiltinParams();
    const int first = CameraClipPlanesIndex();
    // The planes fill six consecutive vector slots; with a negative index nothing is written.
    for (int i = 0; first >= 0 && i < 6; ++i)
    {
        float* v = params.vectors[first + i];
        v[0] = planes[i].normal.x;
        v[1] = planes[i].normal.y;
        v[2] = planes[i].normal.z;
        v[3] = planes[i].distance;
    }
    params.changed = true;
}

GfxDeviceMatricesScope::GfxDeviceMatricesScope(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

GfxDeviceMatricesScope::~GfxDeviceMatricesScope()
{
    // World goes back last because setting the view matrix resets it to identity. The planes
    // follow, since they are computed from the restored projection and view.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    RefreshCameraClipPlanes(m_Device);
}

GfxDeviceViewProjectionScope::GfxDeviceViewProjectionScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

GfxDeviceViewProjectionScope::~GfxDeviceViewProjectionScope()
{
    // World is not saved by this scope, and setting the view resets it; code that needs its world
    // matrix kept uses GfxDeviceMatricesScope.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    RefreshCameraClipPlanes(m_Device);
}

// The mode is read once, here, so that save and restore stay paired even if it changes while the
// scope lives.
GfxDeviceStereoMatricesScope::GfxDeviceStereoMatricesScope(GfxDevice& device) : m_Device(device), m_Saved(device.GetSinglePassStereo() != 0)
{
    if (m_Saved)
        m_Device.SaveStereoMatrices();
}

GfxDeviceStereoMatricesScope::~GfxDeviceStereoMatricesScope()
{
    if (m_Saved)
        m_Device.RestoreStereoMatrices();
}

void CopyReflectionProbeSnapshot(ReflectionProbeCullingData& destination, const ReflectionProbeCullingData& source) { destination.CopyFrom(source); }
