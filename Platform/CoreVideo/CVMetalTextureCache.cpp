/*
 * Makes Metal textures from BGRA pixel buffers by copying the pixels once, at creation. The cache
 * holds just the device that makes the textures and keeps no list of them, so each texture needs
 * its own release, whether before or after the cache's. A texture object pairs the Metal texture
 * with a counted reference to its source buffer.
 */
#include "Platform/CoreVideo/CVMetalTextureCache.h"

namespace CoreVideo
{
struct CVMetalTextureCache
{
    MTLDeviceRef device;
};

struct CVMetalTexture
{
    MTLTextureRef texture;
    CVPixelBufferRef buffer;
};

// The output is cleared before the device is checked, so a refused call leaves null and not a
// stale pointer.
CVReturn CVMetalTextureCacheCreate(const MTLDeviceRef& device, CVMetalTextureCacheRef* cacheOut)
{
    if (cacheOut == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = nullptr;
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = new CVMetalTextureCache{device};
    return kCVReturnSuccess;
}

void CVMetalTextureCacheRelease(CVMetalTextureCacheRef cache)
{
    delete cache;
}

void CVMetalTextureCacheFlush(CVMetalTextureCacheRef, uint64_t)
{
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCacheRef cache, CVPixelBufferRef buffer, MTLPixelFormat format, size_t width,
                                                   size_t height, size_t plane, CVMetalTextureRef* textureOut)
{
    if (textureOut == nullptr)
        return kCVReturnInvalidArgument;
    *textureOut = nullptr;
    if (cache == nullptr || buffer == nullptr || plane != 0)
        return kCVReturnInvalidArgument;
    // A BGRA buffer is viewed as 8-bit BGRA, plain or sRGB-encoded.
    if ((format != MTLPixelFormatBGRA8Unorm && format != MTLPixelFormatBGRA8Unorm_sRGB) || CVPixelBufferGetPixelFormatType(buffer) != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidPixelFormat;
    // No scaling or cropping: the size must equal the buffer's, be non-zero and fit the device's
    // limit, which also keeps the narrowing to 32 bits below lossless.
    if (width != CVPixelBufferGetWidth(buffer) || height != CVPixelBufferGetHeight(buffer) || width == 0 || height == 0 ||
        width > kMTLMaxTextureDimension2D || height > kMTLMaxTextureDimension2D)
        return kCVReturnInvalidSize;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = static_cast<uint32_t>(width);
    descriptor.height = static_cast<uint32_t>(height);
    MTLTextureRef texture = cache->device->newTextureWithDescriptor(descriptor);
    if (texture == nullptr)
        return kCVReturnInvalidArgument;
    // The buffer's own row stride is passed, so rows with padding are read correctly. The buffer
    // is retained only after this, so the refusals above have no reference to give back.
    texture->replaceRegion(MTLRegionMake2D(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)), 0, CVPixelBufferGetBaseAddress(buffer), static_cast<uint32_t>(CVPixelBufferGetBytesPerRow(buffer)));
    *textureOut = new CVMetalTexture{texture, CVPixelBufferRetain(buffer)};
    return kCVReturnSuccess;
}

MTLTextureRef CVMetalTextureGetTexture(CVMetalTextureRef texture)
{
    return texture != nullptr ? texture->texture : nullptr;
}

void CVMetalTextureRelease(CVMetalTextureRef texture)
{
    if (texture == nullptr)
        return;
    // The buffer's reference is given up first, while the object that holds the pointer still
    // exists.
    CVPixelBufferRelease(texture->buffer);
    delete texture;
}
} // namespace CoreVideo
