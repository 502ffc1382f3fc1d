// The VR device's stereo camera operations: each eye's view and projection, the culling
// matrices that cover both eyes, the stereo aspect, the eye viewport rectangle, and the
// cameras the device tracks or renders as stereo targets.

#include "Modules/XR/VR/VRDevice.h"

#include <cmath>
#include <cstring>

#include "Modules/XR/XRInputTrackingQueries.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/StereoRenderTarget.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Modules/XR/VR/VREyeTextureSet.h"
#include "Runtime/Transform/Transform.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Zoom factors this close to 1 leave the projection untouched, which avoids rounding from taking
// it apart and rebuilding it.
constexpr float kZoomEpsilon = 0.000001f;
constexpr float kViewportEpsilon = 0.000001f;
constexpr int32_t kCenterEyeNode = 2;

// Each eye sits half the separation to its side of the camera (left negative).
float EyeSide(int32_t eye, bool inverted)
{
    // Any index other than 0 counts as the right eye, so callers check for 0 or 1 first. With a
    // separation of 0.064 the eyes sit at -0.032 and 0.032, or the other way round when inverted.
    const float side = eye == 0 ? -0.5f : 0.5f;
    return inverted ? -side : side;
}

Transform* CameraTransform(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// While this is null, DrawOcclusionMesh draws nothing.
VROcclusionMeshPassFunction s_OcclusionMeshPass = nullptr;

// Both eyes share one texture side by side in the current frame's eye textures.
bool IsDoubleWide(const VREyeTextures* eyeTextures)
{
    return eyeTextures != nullptr && eyeTextures->GetCurrentLayout() == kVREyeTextureLayoutDoubleWide;
}

intptr_t EyeFloatBits(float value)
{
    // Copies the bit pattern instead of converting the number: 1.0 becomes 0x3F800000. Going
    // through an unsigned type keeps the upper half zero where intptr_t has 64 bits.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return intptr_t(bits);
}

Matrix4x4f ApplyZoom(const Matrix4x4f& projection, float zoom)
{
    if (std::fabs(zoom - 1.0f) <= kZoomEpsilon)
        return projection;
    const FrustumExtents frustum = projection.DecomposeProjection();
    // Divides the angle of a frustum edge by the zoom, not its distance. With a near plane of 0.1,
    // an edge at 0.1 lies at 45 degrees; a zoom of 2 makes that 22.5 degrees and moves the edge to
    // about 0.041. Each edge is handled alone, so an off-centre frustum stays off-centre.
    const auto narrow = [&](float value) { return frustum.zNear * std::tan(std::atan2(value, frustum.zNear) / zoom); };
    Matrix4x4f zoomed;
    zoomed.SetFrustum(narrow(frustum.left), narrow(frustum.right), narrow(frustum.bottom), narrow(frustum.top), frustum.zNear, frustum.zFar);
    return zoomed;
}
} // namespace

void SetVROcclusionMeshPassFunction(VROcclusionMeshPassFunction function)
{
    s_OcclusionMeshPass = function;
}

// Takes the eye's pose from input tracking when that is configured, and otherwise shifts the
// camera's own view sideways. A null camera gives the identity matrix.
Matrix4x4f VRDevice::GetStereoViewMatrix(Camera* camera, int32_t eye)
{
    if (camera == nullptr)
        return Matrix4x4f::identity;
    if (m_InputState != nullptr && m_Configuration.eyePosesFromInputTracking != 0)
    {
        const Transform* transform = CameraTransform(*camera);
        // A camera without a transform is looked up under id 0.
        return m_InputState->GetEyeViewMatrix(eye, transform != nullptr ? transform->GetInstanceID() : 0);
    }
    Matrix4x4f view = camera->GetWorldToCameraMatrix();
    // For the left eye and a separation of 0.064 this adds 0.032 to the x translation: the world
    // moves right, which puts the eye to the left. Other indices, such as the 2 used for culling,
    // keep the camera's centre view.
    if (eye == 0 || eye == 1)
        view.Get(0, 3) -= camera->GetStereoSeparation() * EyeSide(eye, m_Configuration.invertFallbackEyeOffset != 0);
    return view;
}

// Builds one eye's projection before zoom. The offsets move the near and far planes for
// GetCullingMatrices, which steps the view back; the ordinary eye path passes 0 for both.
Matrix4x4f VRDevice::EyeProjection(Camera& camera, int32_t eye, float nearOffset, float farOffset)
{
    const float nearPlane = camera.GetNear() + nearOffset;
    const float farPlane = camera.GetFar() + farOffset;
    Matrix4x4f projection = Matrix4x4f::identity;
    // The device's hook has the first say. If it declines, whatever it wrote is replaced by the
    // frustum set below.
    if (m_Configuration.overrideEyeProjection != nullptr && m_Configuration.overrideEyeProjection(eye, projection.GetPtr(), nearPlane, farPlane))
        return projection;
    const float fieldOfView = HasDeviceFieldOfView() ? GetFieldOfView() : camera.GetFov();
    const float aspect = GetStereoAspect(camera.GetNormalizedViewportRect());
    // Half the height of the near plane: a field of view of 90 degrees and a near plane of 0.1
    // give 0.1.
    const float halfHeight = nearPlane * std::tan(fieldOfView * 0.5f * kDegreesToRadians);
    float left = -aspect * halfHeight;
    float right = aspect * halfHeight;
    // A convergence of 0 would put the eyes' frusta at infinity: the eyes then look ahead.
    const float convergence = camera.GetStereoConvergence();
    if ((eye == 0 || eye == 1) && convergence != 0.0f)
    {
        // Slides the frustum so that both eyes' views meet at the convergence distance. With near
        // 0.1, separation 0.064 and convergence 10, the right eye's shift is 0.00032, and both its
        // edges move left by that much.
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
    // Zoom comes last, so it also applies to a projection supplied by the device's hook.
    return ApplyZoom(EyeProjection(*camera, eye, 0.0f, 0.0f), m_ProjectionZoom);
}

bool VRDevice::GetEyeViewMatrix(const Camera& camera, int eye, Matrix4x4f& out)
{
    // The cast is needed because the stereo operation takes a non-const camera.
    out = GetStereoViewMatrix(const_cast<Camera*>(&camera), eye);
    return true;
}

bool VRDevice::GetEyeProjectionMatrix(const Camera& camera, int eye, Matrix4x4f& out)
{
    out = GetStereoProjectionMatrix(const_cast<Camera*>(&camera), eye);
    return true;
}

// Finds one view and projection for culling both eyes at once: the centre view, stepped back until
// the two eyes' views fit, with the clip planes moved to match. The device's hook can supply the
// result instead.
bool VRDevice::GetCullingMatrices(const Camera& constCamera, Matrix4x4f& view, Matrix4x4f& projection, float& separation)
{
    Camera& camera = const_cast<Camera&>(constCamera);
    // Index 2 is neither eye, so the fallback path returns the view without a sideways offset.
    view = GetStereoViewMatrix(&camera, 2);
    separation = m_InputState != nullptr && m_Configuration.eyePosesFromInputTracking != 0 ? m_InputState->GetEyeSeparation() : camera.GetStereoSeparation();
    if (m_Configuration.overrideCullingMatrices != nullptr && m_Configuration.overrideCullingMatrices(view.GetPtr(), projection.GetPtr(), &separation))
        return true;
    // Step back until one frustum holds both eyes' views.
    const float distance = separation * 0.5f / std::tan(camera.GetFov() * 0.5f * camera.GetAspect() * kDegreesToRadians);
    const Transform* transform = CameraTransform(camera);
    // Without a transform the step back is taken at unit scale.
    const Vector3f scale = transform != nullptr ? const_cast<Transform*>(transform)->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f offset(distance * scale.x, distance * scale.y, distance * scale.z);
    const float* m = view.GetPtr();
    // Steps along the view's own depth axis. In an unrotated view m[2], m[6] and m[10] are 0, 0
    // and 1, so a distance of 0.05 at unit scale gives -0.05 along z and pushes the scene that
    // much further away.
    const Vector3f back(-m[2] * offset.x, -m[6] * offset.y, -m[10] * offset.z);
    view.Translate(back);
    // The planes move out by as much as the view stepped back.
    const float reach = Magnitude(back);
    projection = ApplyZoom(EyeProjection(camera, 2, reach, reach), m_ProjectionZoom);
    return true;
}

bool VRDevice::GetStereoCullingParameters(Camera* camera, void* parameters)
{
    // The pointer is untyped in the interface; the caller must pass a VRStereoCullingParameters.
    VRStereoCullingParameters* out = static_cast<VRStereoCullingParameters*>(parameters);
    if (camera == nullptr || out == nullptr)
        return false;
    return GetCullingMatrices(*camera, out->view, out->projection, out->separation);
}

bool VRDevice::GetStereoSeparation(float& separation) const
{
    // Without input tracking the device has no separation of its own; the output is left
    // untouched.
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
        // With sizeOnly the position is forced to 0 whatever the hook returned.
        return Rectf(sizeOnly ? 0.0f : rect.x, sizeOnly ? 0.0f : rect.y, rect.width, rect.height);
    }
    const float scale = GetEyeViewportScale();
    return Rectf(0.0f, 0.0f, scale, scale);
}

Rectf VRDevice::GetEyeViewport(const Rectf& rect, int32_t eye, int32_t mode)
{
    const Rectf r = GetEyeViewportRect(false);
    // Places the camera's rectangle inside the eye's. An eye area of 0.8 by 0.8 at the origin and
    // a camera rectangle of (0.5, 0, 0.5, 1) give (0.4, 0, 0.4, 0.8).
    Rectf result(r.x + rect.x * r.width, r.y + rect.y * r.height, r.width * rect.width, r.height * rect.height);
    // Both eyes side by side in one texture or on the screen: each takes its half.
    const bool sideBySide = IsDoubleWide(m_EyeTextures.get()) || (m_Definition.rendersToStereoBackBuffer == 0 && m_Configuration.eyeTextureBufferCount == 0);
    // Mode 1 asks for the rectangle without the side-by-side split.
    if (sideBySide && mode != 1)
    {
        // Continuing that example for eye 1, x becomes 0.5 + 0.2 = 0.7 and the width 0.2.
        result.x = float(eye) * 0.5f + 0.5f * result.x;
        result.width *= 0.5f;
    }
    return result;
}

float VRDevice::GetStereoAspect(const Rectf& viewport)
{
    if (m_Active && m_Configuration.stereoAspectIsAspectRatio != 0)
        return m_Configuration.aspectRatio;
    // Eye 0 can speak for both eyes because just the width and height are used. With eye textures
    // of 1000 by 1200 and full rectangles, a double-wide layout gives 0.5 * 1000 * 2 / 1200, the
    // same 0.83 as separate textures.
    const Rectf eyeViewport = GetEyeViewport(viewport, 0, 0);
    const float denominator = eyeViewport.height * float(GetEyeTextureHeight());
    // Without eye textures there is no aspect to give: a square one.
    if (denominator == 0.0f)
        return 1.0f;
    // A double-wide texture's eye viewport is a half of a texture two eyes wide.
    return eyeViewport.width * float(GetEyeTextureWidth()) * (IsDoubleWide(m_EyeTextures.get()) ? 2.0f : 1.0f) / denominator;
}

void VRDevice::AddTrackedCamera(Camera* camera)
{
    if (camera == nullptr || m_InputState == nullptr)
        return;
    // Tracking is keyed by the transform's instance id, not the camera's; RemoveTrackedCamera must
    // use the same key. A camera without a transform is not tracked.
    if (const Transform* transform = CameraTransform(*camera))
        m_InputState->TrackCamera(transform->GetInstanceID());
}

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
    // Keyed by the camera's own instance id, unlike the tracking calls above. Switching off
    // removes the entry, so the map does not keep cameras that were switched off.
    if (on)
        m_CameraStereoTargets[camera->GetInstanceID()] = 1;
    else
        m_CameraStereoTargets.erase(camera->GetInstanceID());
}

bool VRDevice::IsCameraStereoTarget(int32_t cameraInstanceID) const
{
    // Uses find because indexing would add an entry for an unknown camera, which a const method
    // cannot do.
    const auto found = m_CameraStereoTargets.find(cameraInstanceID);
    return found != m_CameraStereoTargets.end() && (found->second & 1) != 0;
}

bool VRDevice::IsEyeViewportFullSize()
{
    // Without a viewport hook the rectangle is built from the same scale it is compared with, so
    // the answer is true; a hook's size has to match that scale within the tolerance.
    const Rectf rect = GetEyeViewportRect(true);
    const float scale = GetEyeViewportScale();
    return std::fabs(rect.x) <= kViewportEpsilon && std::fabs(rect.y) <= kViewportEpsilon && std::fabs(rect.width - scale) <= kViewportEpsilon &&
           std::fabs(rect.height - scale) <= kViewportEpsilon;
}

// Prepares the device, the render target and the camera for drawing one eye. EndEye undoes the eye
// selection and gives the camera its rectangle back, so the two belong in pairs.
void VRDevice::SetupEye(Camera* camera, int32_t eye, int32_t mode)
{
    if (!m_Active)
        return;
    if (m_ViewportScaleMayChange)
    {
        // The first eye of the frame: the viewport scale stays as it is until frame end.
        const intptr_t scale = EyeFloatBits(m_RenderViewportScale);
        const intptr_t frame = intptr_t(m_Configuration.frameCounter);
        // The scale travels as its bit pattern because events carry integers. Both values go to
        // the device event and to the render thread event.
        SendEvent(kVRDeviceEventViewportScale, scale);
        SendEvent(kVRDeviceEventFirstEye, frame);
        IssueRenderThreadEvent(7, scale);
        IssueRenderThreadEvent(8, frame);
        m_ViewportScaleMayChange = false;
    }
    // RenderOcclusionMesh draws for this eye and does nothing while the value is negative, so it
    // has to run between SetupEye and EndEye.
    m_CurrentEye = eye;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
        device->SetStereoEyeIndex(eye);
    // The eye is selected on the stereo target the render manager renders into, else on
    // the device's native stereo back buffer when it shows one.
    if (camera != nullptr && m_Configuration.eyeTextureBufferCount >= 1)
    {
        RenderManager* renderManager = GetRenderManager();
        StereoRenderTargetState* target = renderManager != nullptr ? renderManager->GetStereoRenderTargetState() : nullptr;
        if (target != nullptr)
            target->SelectEye(eye);
        else if (m_Definition.rendersToStereoBackBuffer != 0 && device != nullptr)
            device->BeginStereoBackBufferEye(eye);
    }
    if (camera == nullptr)
        return;
    // Each eye takes its part of the camera's own rectangle, not of the previous eye's.
    if (m_EyeCameraID != camera->GetInstanceID())
    {
        // Saved once per camera. Take a full rectangle in a double-wide texture: the left eye
        // leaves the camera at (0, 0, 0.5, 1), and starting from that, the right eye would get a
        // width of 0.25 instead of 0.5.
        m_EyeCameraID = camera->GetInstanceID();
        m_EyeCameraRect = camera->GetNormalizedViewportRect();
    }
    camera->SetNormalizedViewportRect(GetEyeViewport(m_EyeCameraRect, eye, mode));
}

void VRDevice::EndEye(Camera* camera, int32_t eye)
{
    if (!m_Active)
        return;
    // No eye is current from here on.
    m_CurrentEye = -1;
    IssueRenderThreadEvent(1, eye);
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        device->EndStereoBackBufferEye();
        device->SetStereoEyeIndex(0);
    }
    // Restores the rectangle just for the camera it was saved from. Clearing the id makes the next
    // SetupEye read the camera's rectangle afresh, so changes made between frames are picked up.
    if (camera != nullptr && camera->GetInstanceID() == m_EyeCameraID)
    {
        camera->SetNormalizedViewportRect(m_EyeCameraRect);
        m_EyeCameraID = 0;
    }
}

// Asks the device for one eye's mesh and draws it as triangles with the matrices already loaded.
// The caller must have checked that the occlusionMesh hook is set.
void VRDevice::DrawOcclusionMesh(GfxDevice& device, int32_t eye)
{
    VROcclusionMesh mesh = {nullptr, 0, nullptr};
    int32_t count = 0;
    m_Configuration.occlusionMesh(eye, &mesh, &count);
    if (mesh.positions == nullptr || mesh.positionCount <= 0 || count <= 0)
        return;
    // The pass function has to report success before drawing starts.
    if (s_OcclusionMeshPass == nullptr || !s_OcclusionMeshPass())
        return;
    const float scale = m_OcclusionMaskScale;
    // Keeps the scaling centred on 0.5. At a scale of 1.2 the shift is 0.1, so 0 goes to -0.1, 0.5
    // stays, and 1 goes to 1.1.
    const float shift = (scale - 1.0f) * 0.5f;
    device.ImmediateBegin(kPrimitiveTriangles, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        // The plug-in's indices are checked against its own position count.
        const int32_t index = mesh.indices != nullptr ? int32_t(mesh.indices[i]) : i;
        if (index >= mesh.positionCount)
            continue;
        device.ImmediateVertex(mesh.positions[2 * index] * scale - shift, mesh.positions[2 * index + 1] * scale - shift, 0.0f);
    }
    device.ImmediateEnd();
}

void VRDevice::RenderOcclusionMesh(Camera* camera)
{
    (void)camera;
    // The mesh applies to a whole eye, so it is skipped when the viewport is not full size. It is
    // also skipped when a plug-in has claimed the event.
    if (!m_Active || m_CurrentEye < 0 || !m_OcclusionMeshEnabled || IsPluginRenderEventClaimed(kPluginRenderEventOcclusionMesh) || !IsEyeViewportFullSize())
        return;
    // Called even when the device supplies no mesh of its own, since that is checked afterwards.
    if (m_Configuration.beforeOcclusionMesh != nullptr)
        m_Configuration.beforeOcclusionMesh(m_CurrentEye);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (m_Configuration.occlusionMesh == nullptr || device == nullptr)
        return;
    const int singlePass = device->GetSinglePassStereo();
    if (singlePass == kSinglePassStereoNone)
    {
        // The scope object puts the device's matrices back when this branch returns.
        GfxDeviceMatricesScope matrices(*device);
        LoadOrthoMatrices(*device, -1.0f, 100.0f);
        DrawOcclusionMesh(*device, m_CurrentEye);
        return;
    }
    // One pass draws both eyes: each eye's mesh with that eye's matrices (and, side by
    // side, in that eye's half of the target).
    device->SaveStereoMatrices();
    // The active eye and viewport are read before the loop changes them, so that they can be put
    // back after it.
    const int activeEye = device->GetStereoActiveEye();
    const RectInt viewport = device->GetViewport();
    const int32_t doubleWide = singlePass == kSinglePassStereoSideBySide ? 1 : 0;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        Rectf half;
        if (AdjustViewportForEye(eye, doubleWide, Rectf(0.0f, 0.0f, 1.0f, 1.0f), half))
        {
            const float width = float(device->GetCurrentTargetWidth());
            const float height = float(device->GetCurrentTargetHeight());
            // The rectangle is in fractions of the current target: (0.5, 0, 0.5, 1) on a target of
            // 2000 by 1000 becomes (1000, 0, 1000, 1000).
            device->SetViewport(RectInt{int(half.x * width), int(half.y * height), int(half.width * width), int(half.height * height)});
        }
        // Takes a bit mask, not an index: 1 for the left eye and 2 for the right. The matrices
        // loaded next depend on this choice, so it comes first.
        device->SetStereoActiveEye(1 << eye);
        LoadOrthoMatrices(*device, -1.0f, 100.0f);
        DrawOcclusionMesh(*device, eye);
    }
    if (doubleWide != 0)
        device->SetViewport(viewport);
    device->SetStereoActiveEye(activeEye);
    device->RestoreStereoMatrices();
}

void VRDevice::OnCameraTargetChanged(Camera* camera)
{
    if (!m_Active || camera == nullptr || !camera->GetStereoEnabled())
        return;
    // The current camera renders into the eye textures when it renders in stereo
    // without a target of its own.
    RenderManager* renderManager = GetRenderManager();
    Camera* current = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    // Judges the camera being rendered now, which need not be the one whose target changed.
    if (current != nullptr && current->GetStereoEnabled() && current->GetTargetTexture() == nullptr)
        CheckAntiAliasingChange();
}

void VRDevice::ReportClipPlanes(Camera& camera)
{
    if (m_Configuration.trackedCameraClipPlanes != nullptr)
        m_Configuration.trackedCameraClipPlanes(GetGraphicsCaps().usesReverseZ, camera.GetNear(), camera.GetFar());
}

// Moves the camera's transform with the head, relative to the pose it had when tracking began.
// Cameras with a stereo view matrix mode other than 0 are left alone.
void VRDevice::ApplyHeadPose(Camera& camera)
{
    Transform* transform = CameraTransform(camera);
    if (camera.GetStereoViewMatrixMode() != 0 || m_InputState == nullptr || transform == nullptr)
        return;
    const int32_t transformId = transform->GetInstanceID();
    // Must come before the pose is read, so that the camera has a record to read.
    m_InputState->TrackCamera(transformId);
    // The pose the camera had when tracking began is the space the head moves in.
    const TrackedCameraPose& pose = m_InputState->GetTrackedCameraPose(transformId);
    // The centre eye's pose from XR input tracking where it tracks that node, else from
    // the device's own record.
    const XRInputTrackingQueries* tracking = GetXRInputTrackingQueries();
    if (m_PositionalTracking)
    {
        Vector3f eye;
        if (tracking == nullptr || !tracking->GetNodePosition(kCenterEyeNode, eye))
            eye = m_InputState->GetNodeLocalPosition(kCenterEyeNode, 0);
        // The eye position is measured in the starting pose's space, so it is rotated before being
        // added. Starting at (0, 1, 0) turned 90 degrees about y, an eye at (0, 0, 1) puts the
        // camera at (1, 1, 0).
        transform->SetLocalPosition(pose.position + RotateVectorByQuat(pose.rotation, eye));
    }
    Quaternionf rotation;
    if (tracking == nullptr || !tracking->GetNodeRotation(kCenterEyeNode, rotation))
        rotation = m_InputState->GetNodeLocalRotation(kCenterEyeNode, 0);
    // The starting rotation stands on the left so that the head turns within that space. Rotation
    // is applied even when positional tracking is off.
    transform->SetLocalRotation(pose.rotation * rotation);
    ReportClipPlanes(camera);
}

void VRDevice::UpdateTrackedCameras()
{
    RenderManager* renderManager = GetRenderManager();
    if (m_Configuration.eyePosesFromInputTracking == 0 || renderManager == nullptr)
        return;
    m_TrackedCameraScratch.resize(size_t(renderManager->GetAllCamerasCount()));
    // The scratch vector is sized just before because the call writes into its storage; the
    // returned count then bounds the loop.
    const int count = renderManager->GetAllCameras(m_TrackedCameraScratch.data());
    for (int i = 0; i < count; ++i)
    {
        Camera* camera = m_TrackedCameraScratch[size_t(i)];
        if (camera == nullptr || camera->GetTargetEye() == 0)
            continue;
        // Stereo targets are tracked without moving their transforms. Other cameras follow the
        // head by having their transforms changed, and just while play mode is active.
        if (IsCameraStereoTarget(camera->GetInstanceID()))
        {
            AddTrackedCamera(camera);
            ReportClipPlanes(*camera);
        }
        else if (IsPlayModeActiveThisFrame())
            ApplyHeadPose(*camera);
    }
}

bool VRDevice::GetDeviceEyeViewports(Rectf& left, Rectf& right)
{
    // On false the outputs are not filled in, and the callers here compute the rectangles with
    // GetEyeViewport instead.
    if (m_Configuration.hasEyeViewportRects == 0)
        return false;
    Rectf area(0.0f, 0.0f, GetEyeViewportScale(), GetEyeViewportScale());
    if (m_Configuration.eyeViewportRect != nullptr)
    {
        const VRDeviceRect rect = m_Configuration.eyeViewportRect(this, false);
        area = Rectf(rect.x, rect.y, rect.width, rect.height);
    }
    // Eight values, four for each eye: x, y, width and height as fractions of the eye area.
    const float* l = &m_Configuration.eyeViewports[0];
    const float* r = &m_Configuration.eyeViewports[4];
    left = Rectf(area.x + area.width * l[0], area.y + area.height * l[1], area.width * l[2], area.height * l[3]);
    right = Rectf(area.x + area.width * r[0], area.y + area.height * r[1], area.width * r[2], area.height * r[3]);
    if (IsDoubleWide(m_EyeTextures.get()))
    {
        // Squeezes each eye into its half of the shared texture: a full right-eye rectangle (0, 0,
        // 1, 1) becomes (0.5, 0, 0.5, 1).
        left.x *= 0.5f;
        left.width *= 0.5f;
        right.width *= 0.5f;
        right.x = right.x * 0.5f + 0.5f;
    }
    return true;
}

void VRDevice::BlitEyeTexturesToScreen()
{
    if (!m_MirrorMode || m_Configuration.mirrorBlitMode == 0 || m_EyeTextures == nullptr)
        return;
    RenderManager* renderManager = GetRenderManager();
    StereoRenderTargetState* stereoTarget = renderManager != nullptr ? renderManager->GetStereoRenderTargetState() : nullptr;
    // The mirror is drawn just for the final target, so earlier targets of the frame do not
    // receive it.
    if (stereoTarget != nullptr && !stereoTarget->IsFinalTarget())
        return;
    const int32_t mode = m_Configuration.mirrorBlitMode;
    Rectf left, right;
    // Mode 4 skips the device's own rectangles. In both cases the two rectangles are filled in
    // here before the blit reads them.
    if (mode == 4 || !GetDeviceEyeViewports(left, right))
    {
        const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
        left = GetEyeViewport(whole, 0, 0);
        right = GetEyeViewport(whole, 1, 0);
    }
    // An explicit mirror target gets mode 1 without fitting, whatever the configured mode; the
    // screen gets both settings.
    if (m_MirrorTarget != nullptr)
        m_EyeTextures->BlitToScreen(1, false, left, right, static_cast<RenderTexture*>(m_MirrorTarget));
    else
        m_EyeTextures->BlitToScreen(mode, m_Configuration.mirrorFit != 0, left, right, nullptr);
}

void VRDevice::CopyEyeTextures(void* source, int32_t flags)
{
    const VREyeTexturePair* pair = static_cast<const VREyeTexturePair*>(source);
    if (m_EyeTextures == nullptr || pair == nullptr)
        return;
    RenderTexture* left = static_cast<RenderTexture*>(pair->left);
    // With a single texture in the pair, both eyes copy from the left one.
    RenderTexture* right = pair->right != nullptr ? static_cast<RenderTexture*>(pair->right) : left;
    m_EyeTextures->CopyFrom(left, right, flags != 0, GetConfigurationFlagBit5());
}

namespace
{
RenderTexture* ResolveCaptureTexture(int32_t id)
{
    // Holding an id instead of a pointer means a texture destroyed elsewhere resolves to null. Id
    // 0 stands for no capture.
    return id != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(id)) : nullptr;
}
constexpr TextureFormat kCaptureReadbackFormat = 4;
} // namespace

void VRDevice::DestroyCaptureTexture()
{
    if (RenderTexture* capture = ResolveCaptureTexture(m_CaptureTextureID))
        DestroyObjectImmediate(capture, true);
    m_CaptureTextureID = 0;
}

// Creates the texture that EndEyeCapture later draws into and reads back, and returns it, or null
// on failure. Nothing is copied yet; the eye is just remembered.
void* VRDevice::BeginEyeCapture(int32_t width, int32_t height, int32_t eye)
{
    if (m_EyeTextures == nullptr)
        return nullptr;
    // Drops a capture that was begun but not ended, so at most one exists at a time.
    DestroyCaptureTexture();
    const VREyeTextureDesc& eyes = m_EyeTextures->GetDescriptor();
    // A double-wide texture of 4000 holds two eyes of 2000; other layouts already give one eye's
    // width.
    const int32_t eyeWidth = m_EyeTextures->GetRequestedLayout() == kVREyeTextureLayoutDoubleWide ? eyes.width / 2 : eyes.width;
    RenderTextureDesc desc;
    // The requested size counts just when both numbers are positive: 800 by 0 falls back to two
    // eyes side by side, 4000 wide for eyes of 2000.
    desc.width = width > 0 && height > 0 ? width : eyeWidth * 2;
    desc.height = width > 0 && height > 0 ? height : eyes.height;
    desc.colorFormat = eyes.words[0];
    desc.depthFormat = 0;
    desc.flags = kRTFlagFlip;
    RenderTexture* capture = NewObject<RenderTexture>();
    if (capture == nullptr)
        return nullptr;
    capture->SetRenderTextureDescriptor(desc);
    capture->SetHideFlags(61);
    if (!capture->Create())
    {
        DestroyObjectImmediate(capture, true);
        return nullptr;
    }
    // Set after creation has succeeded, so a failed attempt leaves the id at 0.
    m_CaptureTextureID = capture->GetInstanceID();
    m_CaptureEye = eye;
    return capture;
}

// Blits the eye textures into the capture, reads it back into a new image and destroys the
// temporary objects. The caller owns the returned image; null means there was no capture or the
// readback failed.
void* VRDevice::EndEyeCapture()
{
    RenderTexture* capture = ResolveCaptureTexture(m_CaptureTextureID);
    if (capture == nullptr)
    {
        m_CaptureTextureID = 0;
        return nullptr;
    }
    const int32_t width = capture->GetDesc().width;
    const int32_t height = capture->GetDesc().height;
    if (m_EyeTextures != nullptr)
    {
        Rectf left, right;
        if (!GetDeviceEyeViewports(left, right))
        {
            const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
            left = GetEyeViewport(whole, 0, 0);
            right = GetEyeViewport(whole, 1, 0);
        }
        // Eye 0 uses mode 1, eye 1 mode 2, and other values mode 3.
        const int32_t mode = m_CaptureEye == 0 ? 1 : m_CaptureEye == 1 ? 2 : 3;
        m_EyeTextures->BlitToScreen(mode, false, left, right, capture);
    }
    Image* image = nullptr;
    Texture2D* readback = NewObject<Texture2D>();
    if (readback != nullptr && readback->InitializeStorage(width, height, kCaptureReadbackFormat, 0))
    {
        // The read works on the active render texture, so the capture is made active for it and
        // the previous one restored straight after.
        RenderTexture* previous = RenderTexture::GetActive();
        RenderTexture::SetActive(capture);
        // The read turns the image upright unless the eye textures are stored unflipped.
        readback->ReadPixels(0, 0, 0, width, height, 0, 0, (m_Configuration.eyeTextureFlags & kVREyeFlagNoFlip) == 0 ? 1u : 0u);
        RenderTexture::SetActive(previous);
        ImageReference pixels;
        if (readback->ExtractImage(pixels, 0, 0))
        {
            image = new Image(kMemVR);
            // The pixels must be copied because the texture they come from is destroyed below.
            image->CopyFrom(pixels, true);
        }
    }
    // Also reached when storage or extraction failed, so the temporary texture does not outlive
    // the call.
    if (readback != nullptr)
        DestroyObjectImmediate(readback, true);
    DestroyCaptureTexture();
    return image;
}
