// Cameras and render textures meet here: render-texture code learns which camera renders
// now and has cameras let go of textures and surfaces that go away; cameras bind their
// render-texture targets through render-texture activation.

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Casts by the runtime type, so a null pointer and a texture of another kind both come back as
// null and callers need one check.
RenderTexture* AsRenderTexture(Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}

// Returns false before writing to info when there is no manager or no current camera, so the
// caller's record then keeps its contents.
bool FillCurrentCameraInfo(CurrentCameraInfo& info)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    // Activations take the camera's own rectangle while it renders.
    info.renderStateFlag = camera->IsRendering();
    info.pixelRect = camera->GetPixelRect();
    info.normalizedViewportRect = camera->GetNormalizedViewportRect();
    info.targetTexture = AsRenderTexture(camera->GetTargetTexture());
    // The format comes from the target itself when it is a render texture. Otherwise the camera's
    // HDR setting decides: an HDR camera without a render-texture target reports
    // kRTFormatDefaultHDR.
    if (info.targetTexture != nullptr)
        info.renderFormat = info.targetTexture->GetColorFormat();
    else
        info.renderFormat = camera->GetHDR() ? kRTFormatDefaultHDR : kRTFormatDefault;
    info.allowDynamicResolution = camera->GetAllowDynamicResolution();
    info.worldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}

RenderTexture* CurrentCameraBuiltinTexture(int type)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // A built-in texture that is not a render texture is reported as null here, although
    // Camera::GetCameraRenderTexture itself returns it.
    return camera != nullptr ? AsRenderTexture(camera->GetCameraRenderTexture(type)) : nullptr;
}

void DropCameraTexture(RenderTexture& texture) { Camera::OnRenderTextureDestroyed(&texture); }

void DropCameraSurface(RenderSurfaceBase& surface, RenderTexture& texture) { Camera::OnRenderSurfaceDestroyed(surface, &texture); }

bool ActivateCameraRenderTexture(Texture* texture, GfxDevice&)
{
    RenderTexture* renderTexture = AsRenderTexture(texture);
    if (renderTexture == nullptr)
        return false;
    // Activation comes before the IsCreated question, so the result describes the texture as
    // activation left it.
    RenderTexture::SetActive(renderTexture);
    return renderTexture->IsCreated();
}

bool ActivateCameraColorWithDepth(Texture* texture, RenderSurfaceBase* depth, GfxDevice&)
{
    RenderTexture* renderTexture = AsRenderTexture(texture);
    // The texture must be created before its colour surface is fetched; a failed creation ends
    // here, before SetActiveSetup is reached.
    if (renderTexture == nullptr || renderTexture->CreateIfNeeded() == nullptr)
        return false;
    RenderSurfaceBase* color = renderTexture->GetColorSurface();
    // Binds one colour surface, the texture's own, together with the depth surface passed in
    // rather than the texture's own depth.
    RenderTexture::SetActiveSetup(1, &color, depth, renderTexture, 0, -1, 0, 0);
    return color != nullptr;
}

bool IsHDRRenderTexture(const Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() && IsHDRRenderTextureFormat(static_cast<const RenderTexture*>(texture)->GetColorFormat());
}
} // namespace

Texture* Camera::GetCameraRenderTexture(int type) const
{
    // These three types are answered from the camera's own members, even when that member is null.
    // The remaining types go to the current stack, and give null when there is no manager or no
    // stack.
    constexpr int kCameraTarget = 2, kDepth = 3, kDepthNormals = 4;
    if (type == kCameraTarget)
        return m_CurrentTargetTexture;
    if (type == kDepth)
        return m_DepthTexture;
    if (type == kDepthNormals)
        return m_DepthNormalsTexture;
    RenderManager* manager = GetRenderManager();
    const CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    return stack != nullptr ? stack->GetBuiltinRenderTexture(type) : nullptr;
}

// Finds the cameras that draw to the texture or hold the surface as a colour or depth buffer, and
// empties their buffers so that no handle to the dying surface stays behind.
void Camera::OnRenderSurfaceDestroyed(const RenderSurfaceBase& surface, const Texture* texture)
{
    // ID 0 stands for no texture. Without the test against 0 below, a null texture would match
    // every camera that has no target texture.
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Copied: dropping buffers never adds or removes a camera, but the list is not ours.
    std::vector<Camera*> cameras = GetAllCameras();
    for (Camera* camera : cameras)
    {
        const bool targetsTexture = textureID != 0 && camera->m_TargetTexture.GetInstanceID() == textureID;
        const bool holdsSurface = camera->m_TargetColorBuffer.object == &surface || camera->m_TargetDepthBuffer.object == &surface;
        if (!targetsTexture && !holdsSurface)
            continue;
        // The warning is for an enabled camera whose buffers were set directly. A camera with a
        // target texture, or a disabled one, loses its buffers silently.
        if (holdsSurface && camera->m_TargetTexture.GetInstanceID() == 0 && camera->GetEnabled())
            WarningStringObject(FormatString("Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name '%s'.",
                                             camera->GetName())
                                    .c_str(),
                                camera->GetInstanceID());
        camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
    }
}

void InstallCameraRenderTargetFunctions()
{
    RenderTargetCameraFunctions functions;
    functions.getCurrentCamera = &FillCurrentCameraInfo;
    functions.getBuiltinTexture = &CurrentCameraBuiltinTexture;
    functions.dropTexture = &DropCameraTexture;
    functions.dropSurface = &DropCameraSurface;
    SetRenderTargetCameraFunctions(functions);
    // The hooks are changed in place, so the entries not named here keep what they held, whereas
    // the render-target functions above are handed over as one whole record.
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.activateRenderTexture = &ActivateCameraRenderTexture;
    hooks.activateColorWithDepth = &ActivateCameraColorWithDepth;
    hooks.isHDRTexture = &IsHDRRenderTexture;
}
