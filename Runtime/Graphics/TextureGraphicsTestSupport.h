#pragma once
// The texture set-up that drawing tests over a device of their own share.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"

// Empties the texture and render-texture registries, starts the texture class and the
// graphics formats, and lets every format sample, filter and render, up to 4096 texels.
inline void PrepareTexturesForDrawingTests()
{
    ResetTextureIDRegistry();
    ResetRenderTextureRegistries();
    Texture::InitializeClass();
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    for (uint32_t& word : GetGraphicsCaps().formatUsage)
        word = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender);
}
