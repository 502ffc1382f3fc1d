// The video player's output: the texture frames are written into (the user's render
// texture when it has the video's size, else a temporary one from the pool), the camera
// hook of the camera-plane modes, the material-property override, and the frame fitted
// into a viewport.

#include "Modules/Video/VideoPlayerRendering.h"

#include <cmath>

#include "Modules/Video/VideoClip.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoPlayback.h"
#include "Modules/Video/VideoPlayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Cube layouts, chosen by the frame's width / height.
constexpr float kCubeTallRatio = 11.0f / 24.0f;
constexpr float kCubeWideRatio = 11.0f / 3.0f;

const VideoCubeLayout kCubeLayouts[4] = {
    {3, 4, {{2, 2}, {0, 2}, {1, 3}, {1, 1}, {1, 2}, {1, 0}}},
    {4, 3, {{2, 1}, {0, 1}, {1, 2}, {1, 0}, {1, 1}, {3, 1}}},
    {1, 6, {{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}},
    {6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
};

template<typename T>
T* LiveObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

bool IsActiveAndEnabled(const VideoPlayer& player)
{
    GameObject* gameObject = player.GetGameObject();
    return player.GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

VideoFrameRect ComputeVideoFrameRect(int32_t aspectRatio, float viewportWidth, float viewportHeight, float videoWidth, float videoHeight, float eyeOffset)
{
    const float W = viewportWidth;
    const float H = viewportHeight;
    const float c = eyeOffset;
    const float spread = std::fabs(c) + 1.0f;
    if (aspectRatio == kVideoAspectFitInside || aspectRatio == kVideoAspectFitOutside)
    {
        const float target = W / (H != 0.0f ? H : 1.0f) * spread;
        const float video = videoWidth / (videoHeight != 0.0f ? videoHeight : 1.0f);
        const bool horizontal = aspectRatio == kVideoAspectFitInside ? video > target : video < target;
        aspectRatio = horizontal ? kVideoAspectFitHorizontally : kVideoAspectFitVertically;
    }
    VideoFrameRect rect{0.0f, 0.0f, 1.0f, 1.0f};
    switch (aspectRatio)
    {
        case kVideoAspectNoScaling:
            rect.width = videoWidth / W;
            rect.x = (W / 2 - videoWidth / 2) / W + c / 2;
            rect.height = videoHeight / H;
            rect.y = (H / 2 - videoHeight / 2) / H;
            break;
        case kVideoAspectFitVertically:
        {
            const float scaledWidth = videoWidth * H / (videoHeight != 0.0f ? videoHeight : 1.0f);
            rect.width = scaledWidth / W;
            rect.x = c / 2 + (W / 2 - scaledWidth / 2) / W;
            rect.y = 0.0f;
            rect.height = 1.0f;
            break;
        }
        case kVideoAspectFitHorizontally:
        {
            const float scaledHeight = W / (videoWidth != 0.0f ? videoWidth : 1.0f) * spread * videoHeight;
            rect.height = scaledHeight / H;
            rect.y = (H / 2 - scaledHeight / 2) / H;
            rect.width = spread;
            rect.x = c < 0.0f ? c : 0.0f;
            break;
        }
        case kVideoAspectStretch:
        default:
            rect.width = spread;
            rect.x = c < 0.0f ? c : 0.0f;
            rect.y = 0.0f;
            rect.height = 1.0f;
            break;
    }
    return rect;
}

int32_t ChooseVideoCubeLayout(float ratio)
{
    if (ratio <= kCubeTallRatio)
        return 2;
    if (ratio >= kCubeWideRatio)
        return 3;
    return ratio < 1.0f ? 0 : 1;
}

const VideoCubeLayout& GetVideoCubeLayout(int32_t layout)
{
    return kCubeLayouts[layout >= 0 && layout < 4 ? layout : 1];
}

void GetVideoCubeFaceCorners(int32_t layout, int32_t face, float corners[4])
{
    const bool rotated = layout == 0 && face == 5;
    corners[0] = rotated ? 1.0f : 0.0f;
    corners[1] = rotated ? 0.0f : 1.0f;
    corners[2] = rotated ? 0.0f : 1.0f;
    corners[3] = rotated ? 1.0f : 0.0f;
}

RenderTexture* VideoPlayer::GetOutputTexture() const
{
    // A pooled or user texture destroyed elsewhere is noticed through its instance ID.
    return m_OutputTextureID != 0 && Object::IDToPointer(m_OutputTextureID) == m_OutputTexture ? m_OutputTexture : nullptr;
}

void VideoPlayer::SetupOutputTexture()
{
    if (!IsActiveAndEnabled(*this) || !HasValidSource() || m_Playback == nullptr)
        return;
    const uint32_t width = m_Playback->GetWidth();
    const uint32_t height = m_Playback->GetHeight();
    if (width == 0 || height == 0)
        return;
    RenderTexture* target = nullptr;
    if (m_RenderMode == kVideoRenderRenderTexture)
        if (RenderTexture* texture = m_TargetTexture.Get())
            if (static_cast<uint32_t>(texture->GetDataWidth()) == width && static_cast<uint32_t>(texture->GetDataHeight()) == height)
                target = texture;
    if (!m_OutputIsTargetTexture)
        if (RenderTexture* previous = GetOutputTexture())
            if (RenderBufferManager* pool = GetRenderBufferManager())
                pool->ReleaseTempBuffer(previous);
    m_OutputIsTargetTexture = target != nullptr;
    if (target != nullptr)
        m_OutputTexture = target;
    else
    {
        RenderBufferManager* pool = GetRenderBufferManager();
        m_OutputTexture = pool != nullptr ? pool->GetTempBuffer(static_cast<int>(width), static_cast<int>(height), DepthBufferFormat(0), RenderTextureFormat(0), 2, 0, 1) : nullptr;
    }
    m_OutputTextureID = m_OutputTexture != nullptr ? m_OutputTexture->GetInstanceID() : 0;
}

void VideoPlayer::ReleaseOutputTexture()
{
    if (!m_OutputIsTargetTexture)
        if (RenderTexture* output = GetOutputTexture())
            if (RenderBufferManager* pool = GetRenderBufferManager())
                pool->ReleaseTempBuffer(output);
    m_OutputTexture = nullptr;
    m_OutputTextureID = 0;
    m_OutputIsTargetTexture = false;
}

Texture* VideoPlayer::GetFrameTexture() const
{
    if (m_Playback == nullptr || !m_Prepared || m_Preparing)
        return nullptr;
    return GetOutputTexture();
}

void VideoPlayer::UpdateCameraHook(int renderMode)
{
    if (m_HookedCameraStage != 3)
        if (Camera* hooked = LiveObject<Camera>(m_HookedCamera))
            hooked->RemoveRenderCallback(&OnCameraRender, this, m_HookedCameraStage);
    m_HookedCamera = 0;
    m_HookedCameraStage = 3;
    if (renderMode != kVideoRenderCameraFarPlane && renderMode != kVideoRenderCameraNearPlane)
        return;
    Camera* camera = m_TargetCamera.Get();
    if (camera == nullptr)
        return;
    int32_t stage = 0;
    if (renderMode == kVideoRenderCameraNearPlane)
    {
        const int32_t format = m_Playback != nullptr ? m_Playback->GetPixelFormat() : 0;
        const int path = camera->GetRenderingPath();
        stage = m_TargetCameraAlpha < 1.0f || format == 1 || format == 3 || path == 2 || path == 3 ? 2 : 1;
    }
    camera->AddRenderCallback(&OnCameraRender, this, stage);
    m_HookedCamera = camera->GetInstanceID();
    m_HookedCameraStage = stage;
}

void VideoPlayer::OnCameraRender(Camera& camera, void* userData)
{
    VideoPlayer& player = *static_cast<VideoPlayer*>(userData);
    if (!IsActiveAndEnabled(player))
        return;
    if (Texture* target = camera.GetTargetTexture())
        player.RenderFrame(0.0f, 0.0f, static_cast<float>(target->GetDataWidth()), static_cast<float>(target->GetDataHeight()));
    else
    {
        const Rectf rect = camera.GetPixelRect();
        player.RenderFrame(rect.x, rect.y, rect.width, rect.height);
    }
}

void VideoPlayer::UpdateMaterialOverride(int renderMode)
{
    if (m_OverriddenProperty != -1)
        if (Renderer* overridden = LiveObject<Renderer>(m_OverriddenRenderer))
        {
            ShaderPropertySheet& sheet = overridden->GetWritablePropertySheet();
            sheet.SetTexture(TexturePropertyName(m_OverriddenProperty), nullptr);
            sheet.ComputeHash();
        }
    m_OverriddenRenderer = 0;
    m_OverriddenProperty = -1;
    if (renderMode != kVideoRenderMaterialOverride)
        return;
    RenderTexture* output = GetOutputTexture();
    if (output == nullptr)
        return;
    Renderer* renderer = m_TargetMaterialRenderer.Get();
    if (renderer == nullptr && GetGameObject() != nullptr)
        renderer = GetGameObject()->QueryComponent<Renderer>();
    if (renderer == nullptr)
        return;
    const int32_t property = GetPropertyNameID(m_TargetMaterialProperty.c_str());
    float texelX = 0.0f;
    float texelY = 0.0f;
    output->GetTexelSize(texelX, texelY);
    ShaderPropertySheet& sheet = renderer->GetWritablePropertySheet();
    sheet.SetTextureIDWithSize(TexturePropertyName(property), output->GetTextureID().m_ID, output->GetDataWidth(), output->GetDataHeight(), texelX, texelY);
    sheet.ComputeHash();
    m_OverriddenRenderer = renderer->GetInstanceID();
    m_OverriddenProperty = property;
}

namespace
{
constexpr float kVideoOrthoNear = -1.0f;
constexpr float kVideoOrthoFar = 100.0f;
constexpr float kFarPlaneDepth = -100.0f;
// Just in front of the far end of the depth range (float bits 0x3f7fffef).
constexpr float kNearPlaneDepth = 0.99999899f;
constexpr float kTextureDepth = 0.0f;
constexpr float kSmallestEyeW = 1e-7f;

// The eye's horizontal offset: where the projection puts the point straight ahead.
float EyeOffset(Camera* camera, int eye)
{
    if (camera == nullptr)
        return 0.0f;
    const Matrix4x4f& projection = camera->GetStereoProjectionMatrix(eye);
    const Vector3f ahead(0.0f, 0.0f, 1.0f);
    const float x = projection.Get(0, 0) * ahead.x + projection.Get(0, 1) * ahead.y + projection.Get(0, 2) * ahead.z + projection.Get(0, 3);
    const float w = projection.Get(3, 0) * ahead.x + projection.Get(3, 1) * ahead.y + projection.Get(3, 2) * ahead.z + projection.Get(3, 3);
    return std::fabs(w) > kSmallestEyeW ? x / w : 0.0f;
}
} // namespace

void VideoPlayer::RenderFrame(float, float, float width, float height)
{
    if (m_Playback == nullptr || !m_Playback->IsClockRunning() || !m_FirstFrameShown || !HasGfxDevice())
        return;
    RenderTexture* previous = RenderTexture::GetActive();
    const bool textureMode = m_RenderMode == kVideoRenderRenderTexture;
    RenderTexture* target = textureMode ? m_TargetTexture.Get() : nullptr;
    if (target != nullptr)
    {
        RenderTexture::SetActive(target, 0, -1);
        width = static_cast<float>(target->GetDataWidth());
        height = static_cast<float>(target->GetDataHeight());
    }
    float videoWidth = static_cast<float>(m_Playback->GetWidth());
    if (!textureMode && m_Playback->GetPixelAspectRatioDenominator() != 0)
        videoWidth *= static_cast<float>(m_Playback->GetPixelAspectRatioNumerator()) / static_cast<float>(m_Playback->GetPixelAspectRatioDenominator());
    const float videoHeight = static_cast<float>(m_Playback->GetHeight());

    GfxDevice& device = GetGfxDevice();
    GfxDeviceMatricesScope matrices(device);
    const bool deviceStereo = device.GetSinglePassStereo() != 0;
    if (deviceStereo)
        device.SaveStereoMatrices();
    const bool stereo = !textureMode && deviceStereo;
    Camera* camera = textureMode ? nullptr : LiveObject<Camera>(m_HookedCamera);
    const int firstEye = stereo ? 0 : device.GetStereoActiveEye();
    const int lastEye = stereo ? 1 : firstEye;
    for (int eye = firstEye; eye <= lastEye; ++eye)
    {
        const float eyeOffset = textureMode ? 0.0f : EyeOffset(camera, eye);
        const VideoFrameRect rect = ComputeVideoFrameRect(m_AspectRatio, width, height, videoWidth, videoHeight, eyeOffset);
        Matrix4x4f projection;
        projection.SetOrtho(-rect.x / rect.width, (1.0f - rect.x) / rect.width, -rect.y / rect.height, (1.0f - rect.y) / rect.height, kVideoOrthoNear,
                            kVideoOrthoFar);
        if (stereo)
        {
            const Matrix4x4f identity{Matrix4x4f::IdentityTag()};
            device.SetStereoMatrix(eye, 0, projection);
            device.SetStereoMatrix(eye, 1, identity);
            device.SetStereoMatrix(eye, 4, identity);
        }
        else
        {
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(Matrix4x4f{Matrix4x4f::IdentityTag()});
        }
        if (Texture* frame = GetFrameTexture())
        {
            if (target != nullptr)
                device.Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            const float depth = textureMode ? kTextureDepth : m_RenderMode == kVideoRenderCameraFarPlane ? kFarPlaneDepth : kNearPlaneDepth;
            DrawVideoComposite(frame, textureMode ? kVideoStereoNone : m_TargetCamera3DLayout, 0.0f, 0.0f, 1.0f, 1.0f, depth, 0.0f, 0.0f, 1.0f, 1.0f,
                               textureMode ? 1.0f : m_TargetCameraAlpha);
        }
    }
    if (deviceStereo)
        device.RestoreStereoMatrices();
    if (target != nullptr)
        RenderTexture::SetActive(previous, 0, -1);
}

void VideoPlayer::RenderToTargetTexture()
{
    if (m_RenderMode != kVideoRenderRenderTexture || m_OutputIsTargetTexture)
        return;
    RenderTexture* target = m_TargetTexture.Get();
    if (target == nullptr)
        return;
    if (target->GetDimension() != kTexDimCUBE)
    {
        RenderFrame(0.0f, 0.0f, static_cast<float>(target->GetDataWidth()), static_cast<float>(target->GetDataHeight()));
        return;
    }
    Texture* frame = GetFrameTexture();
    if (frame == nullptr || !HasGfxDevice())
        return;
    const float frameHeight = static_cast<float>(frame->GetDataHeight());
    const float ratio = frameHeight != 0.0f ? static_cast<float>(frame->GetDataWidth()) / frameHeight : 0.0f;
    const int32_t layoutIndex = ChooseVideoCubeLayout(ratio);
    const VideoCubeLayout& layout = GetVideoCubeLayout(layoutIndex);
    RenderTexture* previous = RenderTexture::GetActive();
    GfxDevice& device = GetGfxDevice();
    GfxDeviceMatricesScope matrices(device);
    LoadOrthoMatrices(device, kVideoOrthoNear, kVideoOrthoFar);
    const float columns = static_cast<float>(layout.columns);
    const float rows = static_cast<float>(layout.rows);
    for (int32_t face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(target, 0, face);
        float corners[4];
        GetVideoCubeFaceCorners(layoutIndex, face, corners);
        const float column = static_cast<float>(layout.cells[face][0]);
        const float row = static_cast<float>(layout.cells[face][1]);
        DrawVideoComposite(frame, kVideoStereoNone, corners[0], corners[1], corners[2], corners[3], kTextureDepth, column / columns, row / rows,
                           (column + 1.0f) / columns, (row + 1.0f) / rows, 1.0f);
    }
    RenderTexture::SetActive(previous, 0, -1);
}
