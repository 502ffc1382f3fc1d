#include "Runtime/Camera/ScriptableCullingParameters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/ProjectivePoint.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ShadowQualityFunction s_ShadowQuality = nullptr;

Plane NormalizedPlane(float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0.0f))
        return Plane(Vector3f(0, 0, 0), 0.0f);
    return Plane(Vector3f(a / length, b / length, c / length), d / length);
}

// The projection the camera's own values give: perspective, or the orthographic box.
Matrix4x4f BuildProjection(const Camera& camera, float nearPlane, float farPlane)
{
    return camera.CalculateProjectionMatrix(nearPlane, farPlane, camera.GetFov(), camera.GetAspect());
}

// Whether the view volume of clip-to-world is a plain perspective frustum seen from the
// camera: every far corner lies where the near corner's ray through the camera ends.
bool IsPlainFrustum(const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, float farOverNear)
{
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : kCorners)
    {
        const Vector3f nearCorner = MultiplyPointProjective(clipToWorld, Vector3f(corner[0], corner[1], -1));
        const Vector3f farCorner = MultiplyPointProjective(clipToWorld, Vector3f(corner[0], corner[1], 1));
        const Vector3f expected = cameraPosition + (nearCorner - cameraPosition) * farOverNear;
        if (SqrMagnitude(expected - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return false;
    }
    return true;
}
} // namespace

void SetShadowQualityFunction(ShadowQualityFunction function) { s_ShadowQuality = function; }

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    // Row 3 plus or minus rows 0, 1 and 2.
    for (int axis = 0; axis < 3; ++axis)
    {
        planes[axis * 2] = NormalizedPlane(m.Get(3, 0) + m.Get(axis, 0), m.Get(3, 1) + m.Get(axis, 1), m.Get(3, 2) + m.Get(axis, 2),
                                           m.Get(3, 3) + m.Get(axis, 3));
        planes[axis * 2 + 1] = NormalizedPlane(m.Get(3, 0) - m.Get(axis, 0), m.Get(3, 1) - m.Get(axis, 1), m.Get(3, 2) - m.Get(axis, 2),
                                               m.Get(3, 3) - m.Get(axis, 3));
    }
}

void PrepareCameraCullingParameters(Camera& camera, CullingParameters& parameters)
{
    const Vector3f position = camera.GetPosition();
    parameters.cullingPosition = position;
    parameters.lodParameters.isOrthographic = camera.GetOrthographic();
    parameters.lodParameters.cameraPosition = position;
    parameters.lodParameters.fieldOfView = camera.GetFov();
    parameters.lodParameters.orthoSize = camera.GetOrthographicSize();
    parameters.lodParameters.cameraPixelHeight = camera.GetPixelHeight();
    parameters.cullingMask = camera.GetCullingMask();
    parameters.sceneMask = kDefaultSceneCullingMask;
    // The layer distances as the camera's own cull applies them (planar along the view
    // axis, or radii around the camera), with the camera's planes the planar distances are
    // measured from, so that whoever culls with this block limits the layers the same way.
    CullingParameters cameraCull;
    camera.CalculateCullingParameters(cameraCull);
    std::copy(std::begin(cameraCull.cullingPlanes), std::end(cameraCull.cullingPlanes), parameters.cullingPlanes);
    parameters.cullingPlaneCount = cameraCull.cullingPlaneCount;
    std::copy(std::begin(cameraCull.layerCullDistances), std::end(cameraCull.layerCullDistances), parameters.layerCullDistances);
    parameters.layerCullMode = cameraCull.layerCullMode;
}

bool CanCameraRender(Camera& camera)
{
    const Rectf rect = camera.GetPixelRect();
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f))
        return false;
    if (!(camera.GetFar() > camera.GetNear()))
        return false;
    return camera.GetOrthographic() ? camera.GetOrthographicSize() != 0.0f : camera.GetFov() != 0.0f;
}

bool GetScriptableCullingParameters(Camera& camera, bool stereoAware, ScriptableCullingParameters& parameters)
{
    if (!CanCameraRender(camera))
        return false;
    parameters.threshold = -1.0f;

    // Stereo: the device's combined view of both eyes stands in for the camera's own
    // matrices while the record is filled.
    bool stereo = false;
    if (stereoAware && camera.GetStereoEnabled())
        if (IVRDevice* device = GetIVRDevice())
        {
            Matrix4x4f view, projection;
            float stereoValue = 0.0f;
            if (device->GetCullingMatrices(camera, view, projection, stereoValue))
            {
                camera.SaveMatrixState();
                camera.SetWorldToCameraMatrix(view);
                camera.SetProjectionMatrix(projection);
                parameters.stereoValue = stereoValue;
                stereo = true;
            }
        }

    PrepareCameraCullingParameters(camera, parameters.base);
    parameters.farClip = camera.GetFar();
    parameters.flags = kScriptableCullingAlways;
    parameters.cameraCullingMask = int32_t(camera.GetCullingMask());
    parameters.cameraInstanceID = camera.GetInstanceID();
    if (stereo)
    {
        parameters.flags |= kScriptableCullingStereo;
        parameters.stereoView = camera.GetWorldToCameraMatrix();
        parameters.stereoProjection = camera.GetProjectionMatrix();
    }

    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    const Matrix4x4f worldToClip = camera.GetWorldToClipMatrix();
    const float projectionNear = camera.GetProjectionNear();
    const float projectionFar = camera.GetProjectionFar();
    if (stereo)
        camera.RestoreMatrixState();

    parameters.base.sceneMask = kDefaultSceneCullingMask;
    parameters.pixelRect = camera.GetPixelRect();
    parameters.projectionNear = projectionNear;
    parameters.projectionFar = projectionFar;
    parameters.cameraNear = camera.GetNear();
    parameters.cameraFar = camera.GetFar();
    parameters.aspect = camera.GetAspect();

    parameters.worldToCamera = worldToCamera;
    if (stereo)
        MultiplyMatrices4x4(parameters.stereoProjection, parameters.stereoView, parameters.worldToClip);
    else
        parameters.worldToClip = worldToClip;
    Matrix4x4f::InvertGeneral(parameters.worldToCamera, parameters.cameraToWorld);
    Matrix4x4f::InvertGeneral(parameters.worldToClip, parameters.clipToWorld);
    parameters.viewDirection = -Normalize(parameters.cameraToWorld.GetAxis(2));
    parameters.cameraRight = Normalize(parameters.cameraToWorld.GetAxis(0));
    parameters.cameraUp = Normalize(parameters.cameraToWorld.GetAxis(1));
    parameters.cameraForward = parameters.viewDirection;
    if (GameObject* gameObject = camera.GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            parameters.cameraEulerAngles = QuaternionToEuler(transform->GetRotation(), kOrderDefault) * 57.29578f;
    parameters.cameraVelocity = camera.GetVelocity();
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, parameters.layerCullDistances);
    parameters.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;

    // Oblique or otherwise bent projections cull through the camera's plain frustum.
    const Vector3f position = camera.GetPosition();
    const float farOverNear = projectionNear != 0.0f ? projectionFar / projectionNear : 0.0f;
    if (IsPlainFrustum(parameters.clipToWorld, position, farOverNear))
        parameters.cullingMatrix = parameters.worldToClip;
    else
    {
        MultiplyMatrices4x4(BuildProjection(camera, camera.GetNear(), camera.GetFar()), parameters.worldToCamera, parameters.cullingMatrix);
        Matrix4x4f::InvertGeneral(parameters.cullingMatrix, parameters.clipToWorld);
    }
    parameters.projection = BuildProjection(camera, projectionNear, projectionFar);
    parameters.hasObliqueProjection = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    parameters.orthographic = camera.GetOrthographic();

    // The shadow distance never passes the far clip; a render pipeline asset decides on
    // shadows itself, otherwise the quality level does.
    float shadowDistance = parameters.farClip;
    const GraphicsSettings* settings = GetGraphicsSettings();
    ShadowQualityValues quality;
    if (settings != nullptr && settings->GetCustomRenderPipeline() != 0)
        parameters.flags |= kScriptableCullingShadows;
    else if (s_ShadowQuality != nullptr && s_ShadowQuality(quality))
    {
        shadowDistance = std::min(shadowDistance, quality.shadowDistance);
        if (quality.shadows != 0)
            parameters.flags |= kScriptableCullingShadows;
    }
    parameters.shadowDistance = shadowDistance;

    // The culling matrix's planes with the near plane at the camera's near clip and the far
    // plane at its far clip; the shadow set moves the far plane to the shadow distance.
    ExtractProjectionPlanes(parameters.cullingMatrix, parameters.cullingPlanes);
    const Vector3f forward = Normalize(parameters.cameraToWorld.GetAxis(2)) * -1.0f;
    const float forwardOffset = Dot(forward, position);
    parameters.cullingPlanes[4] = Plane(forward, -(forwardOffset + camera.GetNear()));
    parameters.cullingPlanes[5] = Plane(-forward, forwardOffset + parameters.farClip);
    parameters.farPlaneOffset = forwardOffset;
    std::copy(std::begin(parameters.cullingPlanes), std::end(parameters.cullingPlanes), std::begin(parameters.shadowCullingPlanes));
    parameters.shadowCullingPlanes[5] = Plane(-forward, forwardOffset + shadowDistance);

    // Without stereo both eyes see the camera's own view.
    for (int eye = 0; eye < 2; ++eye)
        parameters.eyeViewProjection[eye] = camera.GetStereoEnabled() ? camera.GetStereoWorldToClipMatrix(eye) : worldToClip;
    return true;
}
