// The camera description a culling job hands the occlusion kit: the planes the camera
// adds beyond its frustum's six, then its world-to-clip matrix and eye. The kit keeps
// both; the frustum planes themselves come with the camera's view.

#include "Runtime/Camera/OcclusionKitGlue.h"

namespace
{
// A camera fills planes 0..5 with its frustum; any further ones are its own.
constexpr int32_t kFrustumPlanes = 6;
} // namespace

void SetupOcclusionCameraTransform(const CullingParameters& parameters, OcclusionKit::CameraView& view)
{
    const int32_t planeCount = parameters.cullingPlaneCount < kMaxCullingPlanes ? parameters.cullingPlaneCount : kMaxCullingPlanes;
    if (planeCount > kFrustumPlanes)
    {
        float userPlanes[kMaxCullingPlanes - kFrustumPlanes][4];
        for (int32_t i = kFrustumPlanes; i < planeCount; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[i];
            float* out = userPlanes[i - kFrustumPlanes];
            out[0] = plane.normal.x;
            out[1] = plane.normal.y;
            out[2] = plane.normal.z;
            out[3] = plane.distance;
        }
        OcclusionKit::SetupUserClipPlanes(view, userPlanes, planeCount - kFrustumPlanes);
    }
    const float eye[3] = {parameters.cullingPosition.x, parameters.cullingPosition.y, parameters.cullingPosition.z};
    OcclusionKit::SetupCameraTransform(view, parameters.cullingMatrix.m_Data, eye, 1, 0);
}
