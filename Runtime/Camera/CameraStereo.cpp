// The camera's stereo geometry: which cameras a VR device renders and the per-eye
// matrices it supplies.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// Camera type 8 previews render in stereo into their texture outside play mode.
constexpr int kCameraTypeStereoPreview = 8;

// Every value but 1 becomes 0, so 2 or -1 still gives an index of 0 or 1.
int ClampEye(int eye) { return eye == 1 ? 1 : 0; }
}

void Camera::SetTargetEye(int eye)
{
    // Repeating the current value must not reach the device. A change between two nonzero values,
    // such as 1 to 2, does call AddCamera again, with no removal in between.
    if (eye == m_TargetEye)
        return;
    m_TargetEye = eye;
    if (IVRDevice* device = GetIVRDevice())
    {
        if (eye != 0)
            device->AddCamera(*this);
        else
            device->RemoveCamera(*this);
    }
}

bool Camera::GetStereoEnabled() const
{
    const IVRDevice* device = GetIVRDevice();
    if (device == nullptr || !device->IsActive() || m_TargetEye == 0)
        return false;
    // With a target texture the camera stays mono unless it is set to render stereo into it, or is
    // a type 8 preview outside play mode.
    return m_TargetTexture.IsNull() || m_StereoIntoTargetTexture || (!IsPlayModeActive() && m_CameraType == kCameraTypeStereoPreview);
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int eye)
{
    eye = ClampEye(eye);
    // Only mode 0 refreshes the matrix from the device; other modes return what is stored.
    // GetStereoEnabled also proves the device is not null before it is used here.
    if (m_StereoViewMatrixMode == 0 && GetStereoEnabled())
        GetIVRDevice()->GetEyeViewMatrix(*this, eye, m_StereoViewMatrices[eye]);
    return m_StereoViewMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int eye)
{
    eye = ClampEye(eye);
    if (m_ImplicitStereoProjectionMatrices && GetStereoEnabled())
        GetIVRDevice()->GetEyeProjectionMatrix(*this, eye, m_StereoProjectionMatrices[eye]);
    return m_StereoProjectionMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoWorldToClipMatrix(int eye)
{
    eye = ClampEye(eye);
    const Matrix4x4f view = GetStereoViewMatrix(eye);
    MultiplyMatrices4x4(GetStereoProjectionMatrix(eye), view, m_StereoWorldToClipMatrices[eye]);
    return m_StereoWorldToClipMatrices[eye];
}

float Camera::GetStereoSeparation() const
{
    // The device writes into a copy, so the camera's own value remains the fallback.
    float separation = m_StereoSeparation;
    if (GetStereoEnabled() && m_StereoViewMatrixMode != 1 && GetIVRDevice()->GetStereoSeparation(separation))
        return separation;
    return m_StereoSeparation;
}
