#include "Runtime/Camera/CameraStackRenderingState.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

CameraStackRenderingState::~CameraStackRenderingState() { ReleaseStackTargets(); }

void CameraStackRenderingState::Reset()
{
    for (RenderTexture*& slot : m_Builtin)
        slot = nullptr;
    m_DynamicScaling = false;
}

RenderTexture* CameraStackRenderingState::GetTemporaryBuiltinRenderTexture(int type, int width, int height, DepthBufferFormat depthFormat,
                                                                          RenderTextureFormat colorFormat, int readWrite, uint32_t requestFlags,
                                                                          int antiAliasing)
{
    if (type == kBuiltinRenderTextureCurrentActive)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return nullptr;
    if (m_Builtin[type] != nullptr)
        return m_Builtin[type];
    if (m_DynamicScaling)
        requestFlags |= kTempBufferDynamicScale;
    RenderBufferManager* pool = GetRenderBufferManager();
    // Stereo stacks size their temporaries from the VR device's eye textures; this player
    // has none, so every stack asks for one slice.
    m_Builtin[type] = pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, readWrite, requestFlags, antiAliasing) : nullptr;
    if (m_Builtin[type] == nullptr)
        WarningString(FormatString("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)", type, width,
                                   height, int(colorFormat), int(depthFormat))
                          .c_str());
    return m_Builtin[type];
}

RenderTexture* CameraStackRenderingState::GetBuiltinRenderTexture(int type) const
{
    if (type == kBuiltinRenderTextureCurrentActive)
        return RenderTexture::GetActive();
    return type >= 0 && type < kBuiltinRenderTextureTypeCount ? m_Builtin[type] : nullptr;
}

void CameraStackRenderingState::ReleaseStackTargets()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    for (RenderTexture*& slot : m_Builtin)
    {
        if (slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
}
