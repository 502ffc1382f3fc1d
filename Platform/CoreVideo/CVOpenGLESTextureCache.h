#pragma once
// Stand-in for CoreVideo's OpenGL ES texture caches: a texture made from a BGRA pixel
// buffer is an upload (a copy) into a new GL texture, fenced with glFenceSync. The texture
// keeps its pixel buffer until the GPU has passed the fence; a released texture is deleted
// by the cache's flush once its fence has signalled, and the cache deletes what is left
// when it is released. The GL context the cache was made for must be current in every call.

#include <cstddef>
#include <cstdint>

#include "Platform/CoreVideo/CVPixelBuffer.h"

namespace CoreVideo
{
struct CVOpenGLESTextureCache;
typedef CVOpenGLESTextureCache* CVOpenGLESTextureCacheRef;
struct CVOpenGLESTexture;
typedef CVOpenGLESTexture* CVOpenGLESTextureRef;

// GL names as the GLES headers define them, so this header needs none of them.
constexpr uint32_t kCVGLTexture2D = 0x0DE1;          // GL_TEXTURE_2D
constexpr uint32_t kCVGLRGBA = 0x1908;               // GL_RGBA
constexpr uint32_t kCVGLBGRA = 0x80E1;               // GL_BGRA_EXT
constexpr uint32_t kCVGLUnsignedByte = 0x1401;       // GL_UNSIGNED_BYTE

// The context is the EAGLContext the textures are made in; it is not used here beyond
// being required.
CVReturn CVOpenGLESTextureCacheCreate(void* eaglContext, CVOpenGLESTextureCacheRef* cacheOut);
// Uploads plane 0 of a 32-bit BGRA pixel buffer into a new 2D texture of the buffer's
// size: internal format GL_RGBA, format GL_BGRA_EXT, type GL_UNSIGNED_BYTE. Anything
// else is refused and nothing is made.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCacheRef cache, CVPixelBufferRef image, uint32_t target, int32_t internalFormat,
                                                      int32_t width, int32_t height, uint32_t format, uint32_t type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut);
uint32_t CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture);
uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture);
// Gives the texture back to its cache, which deletes it at a flush after its fence.
void CVOpenGLESTextureRelease(CVOpenGLESTextureRef texture);
// Deletes the released textures whose uploads the GPU has finished, and lets go of their
// pixel buffers.
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t options);
// The released textures still waiting for their fences.
size_t CVOpenGLESTextureCacheGetPendingCount(CVOpenGLESTextureCacheRef cache);
// Deletes every texture of the cache, released or not, and the cache.
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCacheRef cache);
} // namespace CoreVideo
