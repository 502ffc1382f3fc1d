/*
 * Connects the cameras to the player's frame by filling in function pointers that other parts
 * call: the frame's two camera hooks, the screen size query, the surface detacher and the clear
 * shader access. Installing and uninstalling mirror each other, and between them the callbacks
 * look up the render manager, screen manager and shader afresh on each call. A missing manager
 * therefore means nothing is rendered or a size of zero, not a failure.
 */
#include "Application/Player/PlayerCameras.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Vector2.h"
#include "Application/Player/PlayerPlatform.h"
#include "Application/Player/PlayerRendering.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
void RenderPlayerOffscreenCameras()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderOffscreenCameras();
}

void RenderPlayerDisplayCameras(int displayIndex)
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderCameras(displayIndex);
}

// The built-in clear shader, for the clears that draw a quad: the pass of the active
// subshader chosen by the clear flags.
class BuiltinClearShaderAccess : public ClearShaderAccess
{
public:
    int GetPassCount() override
    {
        const RuntimeShader* runtime = ActiveRuntime();
        // The -1 tells a missing shader apart from a subshader that has no passes.
        return runtime != nullptr ? ActiveSubShader(*runtime).GetPassCount() : -1;
    }
    uint32_t ApplyPass(int pass, const ShaderPassContext& context) override
    {
        Shader* shader = Shader::GetClearShader();
        RuntimeShader* runtime = ActiveRuntime();
        // Checked against the same active subshader that GetPassCount counts: with 2 passes, 0 and
        // 1 are applied, while 2 returns 0xFFFFFFFF with nothing applied.
        if (runtime == nullptr || pass < 0 || pass >= ActiveSubShader(*runtime).GetPassCount())
            return 0xFFFFFFFFu;
        return ActiveSubShader(*runtime).GetPass(pass).ApplyPass(0, &runtime->GetDefaultProperties(), context, shader);
    }

private:
    static RuntimeShader* ActiveRuntime()
    {
        const Shader* shader = Shader::GetClearShader();
        RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // A null shader leaves runtime null, so the first test also guards the shader calls after
        // it. The index check is what lets ActiveSubShader index without one of its own.
        if (runtime == nullptr || shader->GetActiveSubShaderIndex() < 0 || shader->GetActiveSubShaderIndex() >= runtime->GetSubShaderCount())
            return nullptr;
        return runtime;
    }
    // Call only with a runtime that ActiveRuntime returned; the shader and its index are not
    // checked again here.
    static RuntimeSubShader& ActiveSubShader(const RuntimeShader& runtime)
    {
        return runtime.GetSubShader(Shader::GetClearShader()->GetActiveSubShaderIndex());
    }
};
// Static because its address is handed out at install and compared at uninstall.
BuiltinClearShaderAccess s_ClearShaderAccess;

Vector2f PlayerCameraScreenSize()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(screen->GetWidth()), float(screen->GetHeight()));
}
} // namespace

void InstallPlayerCameraRendering()
{
    // A reference to the frame's own table, so these assignments take effect directly and leave
    // its other hooks as they are.
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.renderOffscreenCameras = &RenderPlayerOffscreenCameras;
    hooks.renderCameras = &RenderPlayerDisplayCameras;
    SetCameraScreenSizeFunction(&PlayerCameraScreenSize);
    if (GetPlayerPlatform().setSurfaceCameraDetacher != nullptr)
        GetPlayerPlatform().setSurfaceCameraDetacher(&DetachPlayerCamerasFromSurfaces);
    SetClearShaderAccess(&s_ClearShaderAccess);
}

void UninstallPlayerCameraRendering()
{
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.renderOffscreenCameras = nullptr;
    hooks.renderCameras = nullptr;
    SetCameraScreenSizeFunction(nullptr);
    if (GetPlayerPlatform().setSurfaceCameraDetacher != nullptr)
        GetPlayerPlatform().setSurfaceCameraDetacher(nullptr);
    // Taken back only while it is still this one; an access somebody else set since then stays in
    // place.
    if (GetClearShaderAccess() == &s_ClearShaderAccess)
        SetClearShaderAccess(nullptr);
}

void DetachPlayerCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(Camera::GetTypeStatic(), cameras, false);
    for (Object* object : cameras)
    {
        Camera& camera = static_cast<Camera&>(*object);
        // Without the null tests, a null argument would match cameras that have no surface of
        // their own. One match is enough: a camera that shares only the depth surface loses its
        // colour buffer too.
        const bool onColor = color != nullptr && camera.GetTargetColorBuffer().object == color;
        const bool onDepth = depth != nullptr && camera.GetTargetDepthBuffer().object == depth;
        if (!onColor && !onDepth)
            continue;
        // Dropping only the texture would leave the buffers of the gone screen in place.
        camera.SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
        camera.SetTargetTexture(nullptr);
    }
}
