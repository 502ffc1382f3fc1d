// The VR device's stereo camera operations: each eye's view and projection, the culling
// matrices that cover both eyes, the stereo aspect, the eye viewport rectangle, and the
// cameras the device tracks or renders as stereo targets.

#include "Runtime/VR/VRDevice.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VR/VRInputState.h"

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kZoomEpsilon = 0.000001f;
constexpr float kViewportEpsilon = 0.000001f;

// Each eye sits half the separation to its side of the camera (left negative).
float EyeSide(int32_t eye, bool inverted)
{
    const float side = eye == 0 ? -0.5f : 0.5f;
    return inverted ? -side : side;
}

// Null when the camera has no game object or that object has no Transform. Callers cope in their
// own way: the view passes ID 0, culling assumes a scale of 1, and tracking does nothing.
Transform* CameraTransform(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

Matrix4x4f ApplyZoom(const Matrix4x4f& projection, float zoom)
{
    if (std::fabs(zoom - 1.0f) <= kZoomEpsilon)
        return projection;
    const FrustumExtents frustum = projection.DecomposeProjection();
    // Zoom divides angles, not extents: a side's distance on the near plane becomes an angle, is
    // divided, and becomes a distance again. With near 0.3, an extent of 0.3 is 45 degrees; a zoom
    // of 2 makes it 22.5 degrees, or about 0.124. Handling each side alone keeps an off-centre
    // frustum off-centre.
    const auto narrow = [&](float value) { return frustum.zNear * std::tan(std::atan2(value, frustum.zNear) / zoom); };
    Matrix4x4f zoomed;
    zoomed.SetFrustum(narrow(frustum.left), narrow(frustum.right), narrow(frustum.bottom), narrow(frustum.top), frustum.zNear, frustum.zFar);
    return zoomed;
}
} // namespace

// Eye 0 is the left, 1 the right, and 2 is used for the centre between them. Tracked poses win
// when the configuration asks for them and an input state exists; otherwise the camera's own view
// is shifted sideways.
Matrix4x4f VRDevice::GetStereoViewMatrix(Camera* camera, int32_t eye)
{
    if (camera == nullptr)
        return Matrix4x4f::identity;
    if (m_InputState != nullptr && m_Configuration.eyePosesFromInputTracking != 0)
    {
        const Transform* transform = CameraTransform(*camera);
        return m_InputState->GetEyeViewMatrix(eye, transform != nullptr ? transform->GetInstanceID() : 0);
    }
    Matrix4x4f view = camera->GetWorldToCameraMatrix();
    // The view moves the world opposite to the eye, hence the subtraction. A separation of 0.022
    // puts the left eye at -0.011, which adds 0.011 to the view's x translation.
    if (eye == 0 || eye == 1)
        view.Get(0, 3) -= camera->GetStereoSeparation() * EyeSide(eye, m_Configuration.invertFallbackEyeOffset != 0);
    return view;
}

// The offsets push the near and far planes out for the culling frustum; the eyes themselves pass
// 0. The configuration's callback is asked first, and whatever it wrote before returning false is
// replaced by the frustum built below.
Matrix4x4f VRDevice::EyeProjection(Camera& camera, int32_t eye, float nearOffset, float farOffset)
{
    const float nearPlane = camera.GetNear() + nearOffset;
    const float farPlane = camera.GetFar() + farOffset;
    Matrix4x4f projection = Matrix4x4f::identity;
    if (m_Configuration.overrideEyeProjection != nullptr && m_Configuration.overrideEyeProjection(eye, projection.GetPtr(), nearPlane, farPlane))
        return projection;
    const float fieldOfView = HasDeviceFieldOfView() ? GetFieldOfView() : camera.GetFov();
    const float aspect = GetStereoAspect(camera.GetNormalizedViewportRect());
    const float halfHeight = nearPlane * std::tan(fieldOfView * 0.5f * kDegreesToRadians);
    float left = -aspect * halfHeight;
    float right = aspect * halfHeight;
    // A convergence of 0 would put the eyes' frusta at infinity: the eyes then look ahead.
    const float convergence = camera.GetStereoConvergence();
    if ((eye == 0 || eye == 1) && convergence != 0.0f)
    {
        // By similar triangles, this shift makes both eyes' frusta cover the same rectangle at the
        // convergence distance. With near 0.3, separation 0.064 and convergence 10, the right
        // eye's shift is 0.3 x 0.032 / 10 = 0.00096, subtracted from both sides.
        const float shift = nearPlane * (EyeSide(eye, false) * camera.GetStereoSeparation()) / convergence;
        left -= shift;
        right -= shift;
    }
    projection.SetFrustum(left, right, -halfHeight, halfHeight, nearPlane, farPlane);
    return projection;
}

Matrix4x4f VRDevice::GetStereoProjectionMatrix(Camera* camera, int32_t eye)
{
    if (camera == nullptr)
        return Matrix4x4f::identity;
    // The zoom is applied last, so it also narrows a projection that came from the configuration's
    // callback.
    return ApplyZoom(EyeProjection(*camera, eye, 0.0f, 0.0f), m_ProjectionZoom);
}

bool VRDevice::GetEyeViewMatrix(const Camera& camera, int eye, Matrix4x4f& out)
{
    out = GetStereoViewMatrix(const_cast<Camera*>(&camera), eye);
    return true;
}

bool VRDevice::GetEyeProjectionMatrix(const Camera& camera, int eye, Matrix4x4f& out)
{
    out = GetStereoProjectionMatrix(const_cast<Camera*>(&camera), eye);
    return true;
}

bool VRDevice::GetCullingMatrices(const Camera& constCamera, Matrix4x4f& view, Matrix4x4f& projection, float& separation)
{
    Camera& camera = const_cast<Camera&>(constCamera);
    view = GetStereoViewMatrix(&camera, 2);
    separation = m_InputState != nullptr && m_Configuration.eyePosesFromInputTracking != 0 ? m_InputState->GetEyeSeparation() : camera.GetStereoSeparation();
    // View and separation are filled in before the call, so the callback can start from them. When
    // it returns true, its results go out as they are, without the step back or the zoom.
    if (m_Configuration.overrideCullingMatrices != nullptr && m_Configuration.overrideCullingMatrices(view.GetPtr(), projection.GetPtr(), &separation))
        return true;
    // Step back until one frustum holds both eyes' views.
    const float distance = separation * 0.5f / std::tan(camera.GetFov() * 0.5f * camera.GetAspect() * kDegreesToRadians);
    const Transform* transform = CameraTransform(camera);
    // The step is stretched by the Transform's world scale, axis by axis.
    const Vector3f scale = transform != nullptr ? const_cast<Transform*>(transform)->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f offset(distance * scale.x, distance * scale.y, distance * scale.z);
    const float* m = view.GetPtr();
    // Elements 2, 6 and 10 are the view's third row, the negated forward axis, so the minus sign
    // makes this vector point forward. Moving the world forward equals moving the camera back.
    // With separation 0.064, a 60 degree field of view and aspect 1, the step is 0.032 / tan(30) =
    // 0.0554.
    const Vector3f back(-m[2] * offset.x, -m[6] * offset.y, -m[10] * offset.z);
    view.Translate(back);
    // The planes move out by as much as the view stepped back.
    const float reach = Magnitude(back);
    projection = ApplyZoom(EyeProjection(camera, 2, reach, reach), m_ProjectionZoom);
    return true;
}

// On false the argument is left untouched, so a caller must check the result before using it.
bool VRDevice::GetStereoSeparation(float& separation) const
{
    if (m_InputState == nullptr || m_Configuration.eyePosesFromInputTracking == 0)
        return false;
    separation = m_InputState->GetEyeSeparation();
    return true;
}

Rectf VRDevice::GetEyeViewportRect(bool sizeOnly)
{
    if (m_Configuration.eyeViewportRect != nullptr)
    {
        const VRDeviceRect rect = m_Configuration.eyeViewportRect(this, sizeOnly);
        // With sizeOnly the origin is forced to 0, even if the callback returned an offset.
        return Rectf(sizeOnly ? 0.0f : rect.x, sizeOnly ? 0.0f : rect.y, rect.width, rect.height);
    }
    const float scale = GetEyeViewportScale();
    return Rectf(0.0f, 0.0f, scale, scale);
}

Rectf VRDevice::GetEyeViewport(const Rectf& rect, int32_t eye, int32_t mode)
{
    const Rectf r = GetEyeViewportRect(false);
    // The camera's rect is relative to the eye's viewport. In an eye viewport of (0.25, 0.1, 0.5,
    // 0.8), a rect of (0.5, 0, 0.5, 1) becomes (0.5, 0.1, 0.25, 0.8).
    Rectf result(r.x + rect.x * r.width, r.y + rect.y * r.height, r.width * rect.width, r.height * rect.height);
    // Both eyes side by side on the screen: each takes its half.
    const bool sideBySide = m_Definition.rendersToStereoBackBuffer == 0 && m_Configuration.eyeTextureBufferCount == 0;
    if (sideBySide && mode != 1)
    {
        result.x = float(eye) * 0.5f + 0.5f * result.x;
        result.width *= 0.5f;
    }
    return result;
}

float VRDevice::GetStereoAspect(const Rectf& viewport)
{
    // The configured ratio counts only while the device is active; before that the aspect comes
    // from the eye texture size.
    if (m_Active && m_Configuration.stereoAspectIsAspectRatio != 0)
        return m_Configuration.aspectRatio;
    // Mode 0 includes the side-by-side halving. A full viewport on 1000 x 1000 with no texture
    // buffers is 0.5 wide and 1 high, so the aspect is 0.5.
    const Rectf eyeViewport = GetEyeViewport(viewport, 0, 0);
    const float denominator = eyeViewport.height * float(GetEyeTextureHeight());
    // Without eye textures there is no aspect to give: a square one.
    if (denominator == 0.0f)
        return 1.0f;
    return eyeViewport.width * float(GetEyeTextureWidth()) / denominator;
}

// Tracking is keyed by the Transform's instance ID, the same ID that GetStereoViewMatrix hands to
// the input state. Without an input state the request is dropped, not remembered for later.
void VRDevice::AddTrackedCamera(Camera* camera)
{
    if (camera == nullptr || m_InputState == nullptr)
        return;
    if (const Transform* transform = CameraTransform(*camera))
        m_InputState->TrackCamera(transform->GetInstanceID());
}

// The ID is looked up again here, so the camera must still have its Transform when tracking ends.
void VRDevice::RemoveTrackedCamera(Camera* camera)
{
    if (camera == nullptr || m_InputState == nullptr)
        return;
    if (const Transform* transform = CameraTransform(*camera))
        m_InputState->UntrackCamera(transform->GetInstanceID());
}

void VRDevice::SetCameraStereoTarget(Camera* camera, bool on)
{
    if (camera == nullptr)
        return;
    if (on)
        m_CameraStereoTargets[camera->GetInstanceID()] = 1;
    else
        m_CameraStereoTargets.erase(camera->GetInstanceID());
}

bool VRDevice::IsCameraStereoTarget(int32_t cameraInstanceID) const
{
    const auto found = m_CameraStereoTargets.find(cameraInstanceID);
    return found != m_CameraStereoTargets.end() && (found->second & 1) != 0;
}

// Full size is measured against the current viewport scale, not against 1: at a scale of 0.7, a
// 0.7 x 0.7 rect is full. Only the size is requested, so a callback's offset has no effect on the
// answer.
bool VRDevice::IsEyeViewportFullSize()
{
    const Rectf rect = GetEyeViewportRect(true);
    const float scale = GetEyeViewportScale();
    return std::fabs(rect.x) <= kViewportEpsilon && std::fabs(rect.y) <= kViewportEpsilon && std::fabs(rect.width - scale) <= kViewportEpsilon &&
           std::fabs(rect.height - scale) <= kViewportEpsilon;
}
