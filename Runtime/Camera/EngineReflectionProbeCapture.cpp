#include "Runtime/Camera/EngineReflectionProbeCapture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
int32_t s_ReflectionCubemapRenderDepth = 0;

Transform* TransformOf(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

// Raises the capture depth and puts the quality level's shadow distance back when the
// capture ends.
class ProbeCaptureScope
{
public:
    explicit ProbeCaptureScope(float shadowDistance)
    {
        ++s_ReflectionCubemapRenderDepth;
        m_Quality = GetQualitySettingsPtr();
        if (m_Quality != nullptr)
        {
            m_SavedShadowDistance = m_Quality->GetShadowDistance();
            m_Quality->SetShadowDistance(shadowDistance);
        }
    }
    ~ProbeCaptureScope()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(m_SavedShadowDistance);
        --s_ReflectionCubemapRenderDepth;
    }
    ProbeCaptureScope(const ProbeCaptureScope&) = delete;
    ProbeCaptureScope& operator=(const ProbeCaptureScope&) = delete;

private:
    QualitySettings* m_Quality = nullptr;
    float m_SavedShadowDistance = 0.0f;
};
} // namespace

int32_t GetReflectionCubemapRenderDepth() { return s_ReflectionCubemapRenderDepth; }

EngineReflectionProbeCapture& GetEngineReflectionProbeCapture()
{
    static EngineReflectionProbeCapture capture;
    return capture;
}

void EngineReflectionProbeCapture::RenderFaces(ReflectionProbe& probe, Camera& captureCamera, RenderTexture& target, uint32_t faceMask, bool occlusionCulling)
{
    if (probe.GetProbeType() == kReflectionProbeFlat)
    {
        RenderFlat(probe, captureCamera, target, occlusionCulling);
        return;
    }
    if (probe.GetProbeType() != kReflectionProbeCube)
        return;
    target.DiscardContents(faceMask == kReflectionProbeAllFaces, true);
    Transform* cameraTransform = TransformOf(captureCamera);
    Transform* probeTransform = TransformOf(probe);
    if (cameraTransform == nullptr)
        return;
    cameraTransform->SetRotation(Quaternionf::identity());
    captureCamera.SetOrthographic(false);
    captureCamera.SetOcclusionCulling(occlusionCulling);
    captureCamera.SetHDR(IsHDRRenderTextureFormat(target.GetColorFormat()));

    ProbeCaptureScope scope(probe.GetShadowDistance());
    // The camera sits at the probe itself; the box offset moves only the box.
    cameraTransform->SetPosition(probeTransform != nullptr ? probeTransform->GetPosition() : Vector3f(0, 0, 0));
    ApplyProbeSettings(probe, captureCamera);
    captureCamera.RenderToCubemap(&target, int(faceMask));
}

void EngineReflectionProbeCapture::ApplyProbeSettings(ReflectionProbe& probe, Camera& captureCamera)
{
    captureCamera.SetNear(probe.GetNearClip());
    captureCamera.SetFar(probe.GetFarClip());
    captureCamera.SetClearFlags(probe.GetClearFlags());
    ColorRGBAf background = ColorRGBA32::FromColorRGBAf(probe.GetBackgroundColor()).ToColorRGBAf();
    background.a = 1.0f;
    captureCamera.SetBackgroundColor(background);
    captureCamera.SetCullingMask(probe.GetCullingMask());
}

void EngineReflectionProbeCapture::RenderFlat(ReflectionProbe& probe, Camera& captureCamera, RenderTexture& target, bool occlusionCulling)
{
    Transform* cameraTransform = TransformOf(captureCamera);
    Transform* probeTransform = TransformOf(probe);
    if (cameraTransform == nullptr || probeTransform == nullptr)
        return;
    // Just beyond the near plane along the probe's forward axis, looking back along it over
    // the probe's scaled rectangle: its height (half of it the orthographic size) and its
    // width over height, neither below 0.01.
    const Vector3f forward = probeTransform->TransformDirection(Vector3f(0, 0, 1));
    const Vector3f scale = probeTransform->GetLossyScale();
    constexpr float kMinimumExtent = 0.01f;
    constexpr float kHalfTurn = 3.14159265f;
    const float height = std::max(std::fabs(scale.y), kMinimumExtent);
    cameraTransform->SetPosition(probeTransform->GetPosition() + forward * probe.GetNearClip());
    cameraTransform->SetRotation(probeTransform->GetRotation() * AxisAngleToQuaternion(Vector3f(0, 1, 0), kHalfTurn));
    captureCamera.SetOrthographic(true);
    captureCamera.SetOrthographicSize(std::max(0.5f * height, kMinimumExtent));
    captureCamera.SetAspect(std::max(std::fabs(scale.x) / height, kMinimumExtent));
    captureCamera.SetOcclusionCulling(occlusionCulling);
    captureCamera.SetHDR(IsHDRRenderTextureFormat(target.GetColorFormat()));
    ProbeCaptureScope scope(probe.GetShadowDistance());
    ApplyProbeSettings(probe, captureCamera);
    captureCamera.SetTargetTexture(&target);
    captureCamera.RenderStandalone(kRenderFlagSetupTarget);
    captureCamera.SetTargetTexture(nullptr);
}

void EngineReflectionProbeCapture::RenderSkyboxFaces(Camera& captureCamera, RenderTexture& target, uint32_t faceMask)
{
    Transform* cameraTransform = TransformOf(captureCamera);
    if (cameraTransform == nullptr)
        return;
    target.DiscardContents(faceMask == kReflectionProbeAllFaces, true);
    // The sky alone, seen from the origin: the camera clears to the skybox and culls nothing.
    cameraTransform->SetPosition(Vector3f(0, 0, 0));
    cameraTransform->SetRotation(Quaternionf::identity());
    captureCamera.SetOrthographic(false);
    captureCamera.SetHDR(IsHDRRenderTextureFormat(target.GetColorFormat()));
    captureCamera.SetClearFlags(kCameraClearSkybox);
    captureCamera.SetCullingMask(0);
    ProbeCaptureScope scope(GetQualitySettingsPtr() != nullptr ? GetQualitySettingsPtr()->GetShadowDistance() : 0.0f);
    captureCamera.RenderToCubemap(&target, int(faceMask));
}

void EngineReflectionProbeCapture::Convolve(RenderTexture& cube, RenderTexture& scratch, uint32_t firstMip, uint32_t lastMip, bool glossyChain)
{
    // A flat probe's capture is a 2D texture, which the cube blur cannot read or draw into:
    // it is taken as it was rendered.
    if (cube.GetDimension() != kTexDimCUBE || scratch.GetDimension() != kTexDimCUBE)
        return;
    CubemapConvolve(&cube, &scratch, kCubemapConvolveSkipLowerMipCopy, kReflectionProbeAllFaces, firstMip, lastMip, glossyChain);
}

void EngineReflectionProbeCapture::CopyCube(RenderTexture& source, RenderTexture& destination)
{
    // A flat probe's result goes into its 2D texture as a plain texture copy (both are made
    // alike by the probe); the cube blend draws cube faces.
    if (source.GetDimension() != kTexDimCUBE || destination.GetDimension() != kTexDimCUBE)
    {
        if (source.GetDimension() == kTexDim2D && destination.GetDimension() == kTexDim2D && HasGfxDevice())
        {
            source.CreateIfNeeded();
            destination.CreateIfNeeded();
            GetGfxDevice().CopyTexture(source.GetTextureID(), destination.GetTextureID());
        }
        return;
    }
    CubemapBlend(&source, &source, &destination, 1.0f);
}
