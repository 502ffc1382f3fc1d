#include "Platform/Metal/Metal.h"

MTLPurgeableState MTLTexture::setPurgeableState(MTLPurgeableState state)
{
    MTLPurgeableState previous = m_Purgeable;
    if (state != MTLPurgeableStateKeepCurrent)
        m_Purgeable = state;
    return previous;
}

void MTLCommandBuffer::commit()
{
    m_Committed = true;
    for (const CAMetalDrawableRef& drawable : m_Drawables)
        drawable->MarkPresented();
}

MTLCommandBufferRef MTLCommandQueue::commandBuffer()
{
    m_Buffers.push_back(std::make_shared<MTLCommandBuffer>());
    return m_Buffers.back();
}

MTLTextureRef MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0 || !supportsTextureSampleCount(descriptor.sampleCount))
        return nullptr;
    ++m_TexturesMade;
    return std::make_shared<MTLTexture>(descriptor);
}

MTLDeviceRef MTLCreateSystemDefaultDevice()
{
    return std::make_shared<MTLDevice>();
}

CAMetalDrawableRef CAMetalLayer::nextDrawable()
{
    if (m_Device == nullptr || m_OutOfDrawables || m_DrawableWidth < 1.0 || m_DrawableHeight < 1.0)
        return nullptr;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = m_PixelFormat;
    descriptor.width = uint32_t(m_DrawableWidth);
    descriptor.height = uint32_t(m_DrawableHeight);
    descriptor.usage = m_FramebufferOnly ? 4u : 5u;
    ++m_DrawablesHandedOut;
    return std::make_shared<CAMetalDrawable>(std::make_shared<MTLTexture>(descriptor));
}
