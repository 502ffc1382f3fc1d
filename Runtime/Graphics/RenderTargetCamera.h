#pragma once
// What render-target code asks of the camera module: the camera rendering now (its pixel
// rectangle, viewport, target and format) and the dropping of camera references to a
// render texture or surface that goes away. The camera module installs the functions;
// without them no camera renders and nothing holds a texture.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;
struct RenderSurfaceBase;

struct CurrentCameraInfo
{
    // The camera's render-state flag: its own pixel rectangle applies to activations.
    bool renderStateFlag = false;
    Rectf pixelRect;
    // The normalized viewport rectangle, for a render-texture target.
    Rectf normalizedViewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    RenderTexture* targetTexture = nullptr;
    RenderTextureFormat renderFormat = 0;
    bool allowDynamicResolution = false;
    // The camera's view: what meshes drawn straight away from scripts are seen with.
    Matrix4x4f worldToCamera = Matrix4x4f(Matrix4x4f::IdentityTag());
};

struct RenderTargetCameraFunctions
{
    // False when no camera renders now.
    bool (*getCurrentCamera)(CurrentCameraInfo& info) = nullptr;
    // The rendering camera's built-in render texture of a type (0..19), or null.
    RenderTexture* (*getBuiltinTexture)(int type) = nullptr;
    // Every camera targeting the texture loses it.
    void (*dropTexture)(RenderTexture& texture) = nullptr;
    // Every camera rendering into the surface (or the texture) drops its target buffers.
    void (*dropSurface)(RenderSurfaceBase& surface, RenderTexture& texture) = nullptr;
};

void SetRenderTargetCameraFunctions(const RenderTargetCameraFunctions& functions);
const RenderTargetCameraFunctions& GetRenderTargetCameraFunctions();
bool GetCurrentCameraInfo(CurrentCameraInfo& info);
