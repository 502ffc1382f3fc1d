/*
 * Turns pixel buffers into textures of the selected rendering API and keeps the current frame's
 * buffer and texture in a CMVideoSampling record. Init makes the cache, SampleBuffer swaps in a
 * new frame, CurrentTexture reads the native handle again, and Release lets go of everything.
 * Caches and textures travel as void pointers whose real type is decided by asking UsesMetal at
 * each use, so the selected API has to stay the same from creation to release. On the OpenGL ES
 * path sampling also sets texture parameters itself, which needs a current GL context.
 */
#include "Classes/Nuvro/Video/VideoTextureCacheFunctions.h"

#include <GLES3/gl3.h>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLHalfFloatOES = 0x8D61;
constexpr uint32_t kFormatHalfDepth = 0x68646570; // 'hdep'

bool UsesMetal()
{
    return NuvroSelectedRenderingAPI() == apiMetal;
}

// Colour frames take the main display surface's colour format, so they are read as the
// screen is (sRGB or not). The frames' buffers hold 8 bits a channel: a wide-colour surface
// gets the 8-bit format of the same encoding, since its own formats cannot view them. No
// main surface yet: plain BGRA8.
MTLPixelFormat MainDisplayColorFormat()
{
    const DisplayManager* manager = DisplayManager::InstanceIfCreated();
    const DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    const NuvroDisplaySurfaceMTL* surface = main != nullptr ? main->surfaceMTL() : nullptr;
    if (surface == nullptr)
        return MTLPixelFormatBGRA8Unorm;
    switch (surface->colorFormat)
    {
        case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatBGR10_XR_sRGB:
            return MTLPixelFormatBGRA8Unorm_sRGB;
        // Unlisted formats count as not sRGB-encoded: MTLPixelFormatBGR10_XR, for example, is
        // viewed as plain BGRA8.
        default:
            return MTLPixelFormatBGRA8Unorm;
    }
}
} // namespace

void* CreateVideoTextureCache()
{
    CoreVideo::CVReturn status = CoreVideo::kCVReturnSuccess;
    void* cache = nullptr;
    if (UsesMetal())
    {
        // The create call writes through a pointer of the API's own reference type; only the
        // result is widened to void*. ReleaseVideoTextureCache casts it back by the same UsesMetal
        // choice.
        CoreVideo::CVMetalTextureCacheRef metal = nullptr;
        status = CoreVideo::CVMetalTextureCacheCreate(NuvroGetMetalDevice(), &metal);
        cache = metal;
    }
    else
    {
        CoreVideo::CVOpenGLESTextureCacheRef gles = nullptr;
        status = CoreVideo::CVOpenGLESTextureCacheCreate(NuvroGetMainScreenContextEAGL(), &gles);
        cache = gles;
    }
    if (status != CoreVideo::kCVReturnSuccess)
    {
        // This text is printed for Metal failures too, so it does not tell which API was in use.
        PrintConsole("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

void ReleaseVideoTextureCache(void* cache)
{
    if (cache == nullptr)
        return;
    if (UsesMetal())
        CoreVideo::CVMetalTextureCacheRelease(static_cast<CoreVideo::CVMetalTextureCacheRef>(cache));
    else
        CoreVideo::CVOpenGLESTextureCacheRelease(static_cast<CoreVideo::CVOpenGLESTextureCacheRef>(cache));
}

namespace
{
// Takes the format arguments of both APIs and uses one set: Metal reads metalFormat, OpenGL ES
// reads internalFormat, format and type. The caller owns the result and gives it back through
// ReleaseVideoCacheTexture. A null cache gives null without a message, so a record whose cache
// could not be made simply has no textures.
void* CreateTexture(void* cache, CoreVideo::CVPixelBufferRef image, int width, int height, MTLPixelFormat metalFormat, int32_t internalFormat, uint32_t format,
                    uint32_t type)
{
    if (cache == nullptr)
        return nullptr;
    CoreVideo::CVReturn status;
    void* texture = nullptr;
    if (UsesMetal())
    {
        CoreVideo::CVMetalTextureRef metal = nullptr;
        status = CoreVideo::CVMetalTextureCacheCreateTextureFromImage(static_cast<CoreVideo::CVMetalTextureCacheRef>(cache), image, metalFormat,
                                                                      static_cast<size_t>(width), static_cast<size_t>(height), 0, &metal);
        texture = metal;
    }
    else
    {
        CoreVideo::CVOpenGLESTextureRef gles = nullptr;
        status = CoreVideo::CVOpenGLESTextureCacheCreateTextureFromImage(static_cast<CoreVideo::CVOpenGLESTextureCacheRef>(cache), image, GL_TEXTURE_2D,
                                                                         internalFormat, width, height, format, type, 0, &gles);
        texture = gles;
    }
    if (status != CoreVideo::kCVReturnSuccess)
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}
} // namespace

void* CreateColorTextureFromImage(void* cache, CoreVideo::CVPixelBufferRef image, int width, int height)
{
    // The display's format is looked up anew for each frame, so a change of the main surface's
    // encoding shows from the next sampled frame on. OpenGL ES ignores that argument and reads
    // BGRA bytes into an RGBA texture.
    return CreateTexture(cache, image, width, height, UsesMetal() ? MainDisplayColorFormat() : MTLPixelFormatBGRA8Unorm, GL_RGBA, kGLBGRA, GL_UNSIGNED_BYTE);
}

void* CreateHalfFloatTextureFromImage(void* cache, CoreVideo::CVPixelBufferRef image, int width, int height)
{
    // OpenGL ES 2 has no sized internal formats, so the internal format repeats GL_RED and the
    // type is the OES half-float value. ES 3 wants the sized GL_R16F with GL_HALF_FLOAT, a
    // different number. Metal takes the second call and uses only R16Float.
    if (NuvroSelectedRenderingAPI() == apiOpenGLES2)
        return CreateTexture(cache, image, width, height, MTLPixelFormatR16Float, GL_RED, GL_RED, kGLHalfFloatOES);
    return CreateTexture(cache, image, width, height, MTLPixelFormatR16Float, GL_R16F, GL_RED, GL_HALF_FLOAT);
}

void ReleaseVideoCacheTexture(void* texture)
{
    if (texture == nullptr)
        return;
    if (UsesMetal())
        CoreVideo::CVMetalTextureRelease(static_cast<CoreVideo::CVMetalTextureRef>(texture));
    else
        CoreVideo::CVOpenGLESTextureRelease(static_cast<CoreVideo::CVOpenGLESTextureRef>(texture));
}

// The result is borrowed: it takes no reference of its own, so it is good only while the cache
// texture is held. Null gives 0, which callers read as no texture.
intptr_t GetTextureFromCVTextureCache(void* texture)
{
    if (texture == nullptr)
        return 0;
    if (UsesMetal())
        return reinterpret_cast<intptr_t>(CoreVideo::CVMetalTextureGetTexture(static_cast<CoreVideo::CVMetalTextureRef>(texture)).get());
    return static_cast<intptr_t>(CoreVideo::CVOpenGLESTextureGetName(static_cast<CoreVideo::CVOpenGLESTextureRef>(texture)));
}

void FlushVideoTextureCache(void* cache)
{
    if (cache == nullptr)
        return;
    if (UsesMetal())
        CoreVideo::CVMetalTextureCacheFlush(static_cast<CoreVideo::CVMetalTextureCacheRef>(cache), 0);
    else
        CoreVideo::CVOpenGLESTextureCacheFlush(static_cast<CoreVideo::CVOpenGLESTextureCacheRef>(cache), 0);
}

// Overwrites the record without releasing what it held, so it is for a new record or one already
// released. If the cache cannot be made the record is still usable: sampling keeps the image but
// returns 0.
void CMVideoSampling_Init(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateVideoTextureCache();
}

// The texture goes before the cache it came from. Each field is nulled after its release, so a
// later CurrentTexture answers 0 and no stale pointer is released a second time.
void CMVideoSampling_Release(CMVideoSampling* sampling)
{
    CoreVideo::CVPixelBufferRelease(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;
    ReleaseVideoCacheTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    ReleaseVideoTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CoreVideo::CVPixelBufferRef image, int* outWidth, int* outHeight)
{
    // The previous buffer is released before the new one is retained, so the caller must hold its
    // own reference to the image during the call, above all when it passes the same image twice.
    CoreVideo::CVPixelBufferRelease(sampling->cvImageBuffer);
    sampling->cvImageBuffer = CoreVideo::CVPixelBufferRetain(image);
    const int width = static_cast<int>(CoreVideo::CVPixelBufferGetWidth(image));
    const int height = static_cast<int>(CoreVideo::CVPixelBufferGetHeight(image));
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The texture is released before the flush, because a flush drops only cache entries that
        // nobody holds any more. The field is then nulled so that an unexpected pixel format below
        // leaves no texture rather than the old one.
        ReleaseVideoCacheTexture(sampling->cvTextureCacheTexture);
        FlushVideoTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCacheTexture = nullptr;
    }
    const uint32_t format = CoreVideo::CVPixelBufferGetPixelFormatType(image);
    if (format == CoreVideo::kCVPixelFormatType_32BGRA)
        sampling->cvTextureCacheTexture = CreateColorTextureFromImage(sampling->cvTextureCache, image, width, height);
    else if (format == kFormatHalfDepth)
        sampling->cvTextureCacheTexture = CreateHalfFloatTextureFromImage(sampling->cvTextureCache, image, width, height);
    else
    {
        // Spells the four-character code from its highest byte down: 0x68646570 would read "hdep".
        // The fifth char ends the string.
        const char code[5] = {static_cast<char>(format >> 24), static_cast<char>(format >> 16), static_cast<char>(format >> 8), static_cast<char>(format), 0};
        PrintConsole("CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n", code);
    }
    const intptr_t texture = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    if (texture != 0 && !UsesMetal())
    {
        // The default minifying filter expects mipmaps, which these textures lack, and ES 2
        // samples sizes that are not powers of two only when clamped. The parameters belong to the
        // texture, so they are set for each new one, and the previous binding of the active unit
        // is put back to leave the renderer's state as it was.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    return texture;
}

// Does not sample: it gives the same handle the last SampleBuffer returned, or 0 before the first
// frame and after Release.
intptr_t CMVideoSampling_CurrentTexture(const CMVideoSampling* sampling)
{
    return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}
