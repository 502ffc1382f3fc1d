/*
 * Hands out drawables, each with a new texture built from the layer's current settings, and counts
 * them.
 */
#include "Platform/Metal/Metal.h"

CAMetalDrawableRef CAMetalLayer::nextDrawable()
{
    // Fractions are cut off below, so a size of 0.9 would make a texture of 0; 1.9 gives 1.
    if (m_Device == nullptr || m_OutOfDrawables || m_DrawableWidth < 1.0 || m_DrawableHeight < 1.0)
        return nullptr;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = m_PixelFormat;
    descriptor.width = uint32_t(m_DrawableWidth);
    descriptor.height = uint32_t(m_DrawableHeight);
    descriptor.usage = m_FramebufferOnly ? MTLTextureUsageRenderTarget : MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead;
    descriptor.storageMode = MTLStorageModePrivate;
    ++m_DrawablesHandedOut;
    MTLTextureRef texture = std::make_shared<MTLTexture>(descriptor);
    texture->SetFramebufferOnly(m_FramebufferOnly);
    return std::make_shared<CAMetalDrawable>(std::move(texture));
}
