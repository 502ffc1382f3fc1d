#pragma once
// The rendering state of a camera stack as its render paths reach it: the built-in
// temporary render textures, one slot per built-in type, taken from the temporary pool on
// first request within the stack and handed back when the stack is done. The render
// manager holds the current state (RenderManager::GetCurrentStackState); command buffers
// resolve their built-in identifiers through the rendering camera
// (Camera::GetCameraRenderTexture), which asks it. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

inline constexpr int kBuiltinRenderTextureTypeCount = 20;
// Built-in type 1 stands for the render texture active now; no slot keeps it.
inline constexpr int kBuiltinRenderTextureCurrentActive = 1;

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() = default;
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    // Empties the slots without handing their textures back (a fresh state).
    void Reset();

    // The slot's texture, taken from the pool on first request (width and height -1: the
    // camera's size). A texture the pool cannot make leaves the slot empty, to be asked
    // again, with the warning "Failed to create temporary builtin render texture (type %i
    // size %ix%i color format %i depth format %i)". Type 1 is the active render texture.
    RenderTexture* GetTemporaryBuiltinRenderTexture(int type, int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                                    int readWrite, uint32_t requestFlags, int antiAliasing);
    // Type 1 the active render texture, else the slot's content (null for none or a type
    // outside 0..19).
    RenderTexture* GetBuiltinRenderTexture(int type) const;
    // Hands every slot's texture back to the pool and empties the slots.
    void ReleaseStackTargets();

    // Whether the stack renders with dynamic resolution scaling: its temporaries are
    // requested dynamically scaled.
    void SetUsesDynamicScaling(bool dynamic) { m_DynamicScaling = dynamic; }
    bool UsesDynamicScaling() const { return m_DynamicScaling; }

private:
    RenderTexture* m_Builtin[kBuiltinRenderTextureTypeCount] = {};
    bool m_DynamicScaling = false;
};
