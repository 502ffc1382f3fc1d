#pragma once
// Stand-in for CoreVideo's Metal texture cache: textures of a device made from 32-bit BGRA
// pixel buffers. The platform maps the buffer's memory; here the texture is a copy of the
// buffer's pixels made when it is created (no zero copy). A texture keeps a reference to
// its buffer until it is released.

#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"

namespace CoreVideo
{
struct CVMetalTextureCache;
typedef CVMetalTextureCache* CVMetalTextureCacheRef;
struct CVMetalTexture;
typedef CVMetalTexture* CVMetalTextureRef;

// Refused (kCVReturnInvalidArgument, nothing made) without a device.
CVReturn CVMetalTextureCacheCreate(const MTLDeviceRef& device, CVMetalTextureCacheRef* cacheOut);
void CVMetalTextureCacheRelease(CVMetalTextureCacheRef cache);
// Accepted and ignored: the stand-in keeps no unused textures to age out.
void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t options);
// A texture of plane 0 in BGRA8Unorm at the buffer's own size; any other format, plane or
// size is refused and makes nothing.
CVReturn CVMetalTextureCacheCreateTextureFromImage(CVMetalTextureCacheRef cache, CVPixelBufferRef buffer, MTLPixelFormat format, size_t width,
                                                   size_t height, size_t plane, CVMetalTextureRef* textureOut);
MTLTextureRef CVMetalTextureGetTexture(CVMetalTextureRef texture);
void CVMetalTextureRelease(CVMetalTextureRef texture);
} // namespace CoreVideo
