// Rendering a camera into the six faces of a cubemap or a cube render texture: each face
// is culled and rendered from the camera's position with a 90 degree square view through
// a temporary texture (s times the face size when supersampled), then copied into the
// face. The camera's path, field of view, aspect and target come back as they were.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kCubeFaceCount = 6;
constexpr int kAllCubeFaces = (1 << kCubeFaceCount) - 1;
constexpr int kKeywordStereoCubemapRenderOn = 31;
constexpr uint32_t kCubemapRenderFlags = 5;
constexpr int kCubemapDimension = 4;
constexpr int kFaceCameraTypePreview = 4;

// The rows of each face's view rotation: right; up; the axis opposite the view direction.
const float kCubeFaceBasis[kCubeFaceCount][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

bool IsRenderableCubemapFormat(TextureFormat format)
{
    // RGB24, RGBA32, ARGB32, RGBAHalf, RGBAFloat.
    return format == 3 || format == 4 || format == 5 || format == 17 || format == 20;
}

Matrix4x4f FaceRotation(int face)
{
    Matrix4x4f rotation{Matrix4x4f::IdentityTag()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubeFaceBasis[face][row][column];
    return rotation;
}
} // namespace

Matrix4x4f GetCubemapFaceViewRotation(int face) { return FaceRotation(face); }

bool Camera::RenderToCubemap(Texture* texture, int faceMask, void (*renderCallback)(void* userData), void* userData, int supersampling, int stereoEye)
{
    Cubemap* cubemap = texture != nullptr && texture->Is<Cubemap>() ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cubeTexture = texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    RenderTextureFormat format = kRTFormatDefault;
    if (cubemap != nullptr)
    {
        if (!cubemap->GetIsReadable())
        {
            ErrorStringObject(FormatString("Unable to render to cubemap for camera with name '%s'. Make sure it's marked as 'Readable'.", GetName()).c_str(), GetInstanceID());
            return false;
        }
        if (!IsRenderableCubemapFormat(cubemap->GetTextureFormat()))
        {
            ErrorStringObject(FormatString("Unsupported texture format while rendering to cubemap for camera with name '%s'. Needs to be RGBA32, ARGB32, RGB24, "
                                           "RGBAFloat or RGBAHalf.",
                                           GetName())
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
        format = device != nullptr ? device->GetDefaultRenderTextureFormat() : kRTFormatDefault;
    }
    else if (cubeTexture != nullptr)
    {
        if (int(cubeTexture->GetDimension()) != kCubemapDimension)
        {
            ErrorStringObject(FormatString("Render texture must be a cubemap for camera with name '%s'", GetName()).c_str(), GetInstanceID());
            return false;
        }
        format = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorStringObject(FormatString("A valid cubemap texture or render texture must be provided for camera with name '%s'.", GetName()).c_str(), GetInstanceID());
        return false;
    }
    RenderBufferManager* pool = GetRenderBufferManager();
    if (device == nullptr || pool == nullptr)
        return false;
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    if (!device->IsValidState())
    {
        if (beganFrame)
            device->EndFrame();
        return false;
    }
    UpdateAllRenderers();

    const int size = texture->GetDataWidth();
    const int scale = supersampling < 1 ? 1 : supersampling;
    const int antiAliasing = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    const char* poolError = "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary render texture.";
    RenderTexture* temporary = pool->GetTempBuffer(size * scale, size * scale, 2, format, 0, 0, antiAliasing);
    if (temporary == nullptr)
    {
        ErrorStringObject(FormatString(poolError, GetName()).c_str(), GetInstanceID());
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    SaveRenderState();
    Texture* savedTarget = GetTargetTexture();
    SetTargetTexture(temporary);
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.beginCameraStack != nullptr)
        hooks.beginCameraStack(*this);
    RenderManager* manager = GetRenderManager();
    Camera* savedCurrent = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (manager != nullptr)
        manager->SetCurrentCamera(this);

    const int savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    MarkProjectionsDirty();
    const int path = CalculateRenderingPath();
    if (path != kRenderPathForward && path != kRenderPathDeferred)
        m_RenderingPath = kRenderPathForward;

    Matrix4x4f viewBase{Matrix4x4f::IdentityTag()};
    viewBase.SetTranslate(-GetPosition());
    const bool savedUserFlip = device->GetUserFlipWinding();
    device->SetUserFlipWinding(true);
    // A cube render texture is drawn over whole, so its old contents need not be kept, but
    // only when every face is drawn: the faces a mask leaves out keep theirs.
    if (cubeTexture != nullptr && (faceMask & kAllCubeFaces) == kAllCubeFaces)
        cubeTexture->DiscardContents(true, true);
    const int savedCameraType = m_CameraType;
    const bool savedStereoIntoTarget = m_StereoIntoTargetTexture;
    if (GetStereoEnabled())
    {
        m_CameraType = 1;
        m_StereoIntoTargetTexture = false;
    }
    ShaderPassContext& passContext = GetCameraPassContext();

    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        m_CurrentTargetTexture = temporary;
        const bool stereoFace = stereoEye == 0 || stereoEye == 1;
        Matrix4x4f base = viewBase;
        if (stereoFace)
        {
            passContext.keywords.Enable(kKeywordStereoCubemapRenderOn);
            // The faces follow the camera's orientation.
            Matrix4x4f::InvertGeneral(GetCameraToWorldMatrix(), base);
        }
        Matrix4x4f view;
        MultiplyMatrices4x4(FaceRotation(face), base, view);
        SetWorldToCameraMatrix(view);
        if (!IsCustomRenderPipelineActive())
        {
            CullResults results;
            StandaloneCull(nullptr, 0, results);
            UpdateVelocity();
            Render(results, passContext, nullptr, kCubemapRenderFlags, GetDefaultPerformRenderFunction(), nullptr);
            GetCameraIntermediateRenderers().Clear(GetInstanceID());
        }
        else
        {
            UpdateVelocity();
            RenderWithScriptableRenderPipeline(passContext, kCubemapRenderFlags, renderCallback, userData);
        }
        if (stereoFace)
        {
            if (m_CameraType != kFaceCameraTypePreview && hooks.standaloneRender != nullptr)
                hooks.standaloneRender(*this);
            passContext.keywords.Disable(kKeywordStereoCubemapRenderOn);
        }

        if (cubemap != nullptr)
        {
            RenderTexture* source = temporary;
            RenderTexture* downsampled = nullptr;
            if (scale >= 2)
            {
                downsampled = pool->GetTempBuffer(size, size, 0, format, 0, 0, 1);
                if (downsampled == nullptr)
                {
                    ErrorStringObject(FormatString(poolError, GetName()).c_str(), GetInstanceID());
                    continue;
                }
                // The large render is still bound: the blit binds the face-sized texture.
                if (GetGraphicsBlitFunctions().blitTexture != nullptr)
                    GetGraphicsBlitFunctions().blitTexture(temporary, downsampled, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget);
                source = downsampled;
            }
            RenderTexture::SetActive(source);
            // A device that inverts projections while this texture is bound stores its
            // rows upside down; the face is flipped back as it is read. The face-sized
            // texture of a supersampled face is stored the same way as the render.
            const uint32_t readFlags = device->GetInvertProjectionMatrix() ? 1u : 0u;
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, readFlags);
            if (downsampled != nullptr)
            {
                RenderTexture::SetActive(nullptr);
                pool->ReleaseTempBuffer(downsampled);
            }
        }
        else if (GetGraphicsBlitFunctions().blitWithMaterial != nullptr)
        {
            // An anti-aliased cube makes the blit bind it again, at the face the blit is
            // given: the copy goes through the copy material with this face, where the
            // plain copy blit would bind the cube with no face.
            const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
            RenderTexture::SetActive(cubeTexture, 0, face);
            const int32_t copyMaterial = blits.getCopyMaterial != nullptr ? blits.getCopyMaterial(temporary->IsDepthFormat()) : 0;
            if (copyMaterial != 0)
                blits.blitWithMaterial(temporary, cubeTexture, 0, copyMaterial, -1, 0, face, Vector2f(1, 1), Vector2f(0, 0), nullptr);
        }
    }

    m_CameraType = savedCameraType;
    m_StereoIntoTargetTexture = savedStereoIntoTarget;
    m_RenderingPath = savedPath;
    m_ImplicitWorldToCameraMatrix = true;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    MarkProjectionsDirty();
    SetTargetTexture(savedTarget);
    m_CurrentTargetTexture = savedTarget;
    RestoreRenderState();
    device->SetUserFlipWinding(savedUserFlip);
    RenderTexture::SetActive(nullptr);
    pool->ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetAnisoLevel(1);
        cubemap->Apply(false, false);
    }
    if (manager != nullptr)
        manager->SetCurrentCamera(savedCurrent);
    if (hooks.endCameraStack != nullptr)
        hooks.endCameraStack(*this);
    if (beganFrame)
        device->EndFrame();
    return true;
}
