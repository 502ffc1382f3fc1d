/*
 * Uploads BGRA pixel buffers into GL textures and delays their deletion until the GPU has finished
 * the upload. A new texture goes on the cache's live list with a fence and a reference to its
 * buffer; releasing it only moves it to the released list. A flush polls the fences of that list
 * and deletes the textures that have passed. Releasing the cache deletes both lists without asking
 * the fences. Nothing here locks, and the GL calls act on whatever context is current.
 */
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace CoreVideo
{
struct CVOpenGLESTexture
{
    // Lets a release find the owning lists from the texture alone, so the cache must outlive its
    // textures.
    CVOpenGLESTextureCache* cache = nullptr;
    GLuint name = 0;
    GLsync fence = nullptr;
    CVPixelBufferRef image = nullptr;
};

struct CVOpenGLESTextureCache
{
    std::vector<CVOpenGLESTexture*> live;
    std::vector<CVOpenGLESTexture*> released;
    // Scratch space for the swizzled pixels, kept between uploads so that its memory is reused.
    std::vector<uint8_t> rgba;
};

namespace
{
// Does not touch the cache's lists: the caller must drop the pointer from them or discard them.
void DeleteTexture(CVOpenGLESTexture* texture)
{
    if (texture->fence != nullptr)
        glDeleteSync(texture->fence);
    glDeleteTextures(1, &texture->name);
    CVPixelBufferRelease(texture->image);
    delete texture;
}

bool FencePassed(GLsync fence)
{
    if (fence == nullptr)
        return true;
    // A zero timeout makes this a poll that never blocks. A failed wait counts as passed, since
    // otherwise the texture would stay on the released list at each flush.
    const GLenum state = glClientWaitSync(fence, 0, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED;
}
} // namespace

CVReturn CVOpenGLESTextureCacheCreate(void* eaglContext, CVOpenGLESTextureCacheRef* cacheOut)
{
    if (cacheOut == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = nullptr;
    if (eaglContext == nullptr)
        return kCVReturnInvalidArgument;
    *cacheOut = new CVOpenGLESTextureCache;
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CVOpenGLESTextureCacheRef cache, CVPixelBufferRef image, uint32_t target, int32_t internalFormat,
                                                      int32_t width, int32_t height, uint32_t format, uint32_t type, size_t planeIndex,
                                                      CVOpenGLESTextureRef* textureOut)
{
    if (textureOut == nullptr)
        return kCVReturnInvalidArgument;
    *textureOut = nullptr;
    if (cache == nullptr || image == nullptr || target != kCVGLTexture2D || planeIndex != 0)
        return kCVReturnInvalidArgument;
    if (CVPixelBufferGetPixelFormatType(image) != kCVPixelFormatType_32BGRA || internalFormat != int32_t(kCVGLRGBA) || format != kCVGLBGRA || type != kCVGLUnsignedByte)
        return kCVReturnInvalidPixelFormat;
    const size_t bufferWidth = CVPixelBufferGetWidth(image);
    const size_t bufferHeight = CVPixelBufferGetHeight(image);
    // The signs are checked before the casts, because a negative int turns into a huge size_t.
    if (width <= 0 || height <= 0 || size_t(width) != bufferWidth || size_t(height) != bufferHeight)
        return kCVReturnInvalidSize;

    // GL ES 3 takes no BGRA without an extension, so the bytes are swizzled on the way.
    const uint8_t* bgra = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(image));
    const size_t bytesPerRow = CVPixelBufferGetBytesPerRow(image);
    cache->rgba.resize(bufferWidth * bufferHeight * 4);
    for (size_t y = 0; y < bufferHeight; ++y)
    {
        // Source rows advance by the buffer's stride, which may include padding; destination rows
        // are packed at width * 4 bytes.
        const uint8_t* from = bgra + y * bytesPerRow;
        uint8_t* to = cache->rgba.data() + y * bufferWidth * 4;
        for (size_t x = 0; x < bufferWidth; ++x, from += 4, to += 4)
        {
            // Swaps blue and red and leaves green and alpha: bytes 10, 20, 30, 40 become 30, 20,
            // 10, 40.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }

    // An error left behind by earlier work is not this upload's: it is taken off first, so
    // the check after the upload sees only the upload's own.
    for (int pending = 0; pending < 16 && glGetError() != GL_NO_ERROR; ++pending)
    {
    }
    // The caller's binding and unpack alignment are saved here and put back after the upload, on
    // the failure path as well.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    CVOpenGLESTexture* texture = new CVOpenGLESTexture;
    texture->cache = cache;
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL copies the client memory before returning, so the scratch space is free for the next
    // upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, cache->rgba.data());
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (error != GL_NO_ERROR)
    {
        // Nothing else to undo: the fence, the buffer's reference and the list entry all come
        // after this check.
        glDeleteTextures(1, &texture->name);
        delete texture;
        return kCVReturnInvalidArgument;
    }
    texture->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The flush polls with no flush flag of its own, so the fence is pushed to the GPU here;
    // otherwise it might stay queued and never signal.
    glFlush();
    texture->image = CVPixelBufferRetain(image);
    cache->live.push_back(texture);
    *textureOut = texture;
    return kCVReturnSuccess;
}

uint32_t CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture)
{
    return texture != nullptr ? kCVGLTexture2D : 0;
}

uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture)
{
    return texture != nullptr ? texture->name : 0;
}

void CVOpenGLESTextureRelease(CVOpenGLESTextureRef texture)
{
    if (texture == nullptr)
        return;
    CVOpenGLESTextureCache* cache = texture->cache;
    auto found = std::find(cache->live.begin(), cache->live.end(), texture);
    // A second release before the flush finds the texture gone from the live list and does
    // nothing. After the flush has deleted it, the reference must not be used.
    if (found == cache->live.end())
        return;
    cache->live.erase(found);
    cache->released.push_back(texture);
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t)
{
    if (cache == nullptr)
        return;
    // Waiting textures move to the front in their order. With A waiting, B passed and C waiting
    // the list becomes A, C, B, and `passed` points at B, which is deleted and then erased.
    auto passed = std::stable_partition(cache->released.begin(), cache->released.end(), [](CVOpenGLESTexture* texture) { return !FencePassed(texture->fence); });
    for (auto it = passed; it != cache->released.end(); ++it)
        DeleteTexture(*it);
    cache->released.erase(passed, cache->released.end());
}

size_t CVOpenGLESTextureCacheGetPendingCount(CVOpenGLESTextureCacheRef cache)
{
    // Counts a texture until a flush removes it, even if its fence has signalled meanwhile.
    return cache != nullptr ? cache->released.size() : 0;
}

// Texture references the caller still holds, released or not, become invalid here.
void CVOpenGLESTextureCacheRelease(CVOpenGLESTextureCacheRef cache)
{
    if (cache == nullptr)
        return;
    for (CVOpenGLESTexture* texture : cache->live)
        DeleteTexture(texture);
    for (CVOpenGLESTexture* texture : cache->released)
        DeleteTexture(texture);
    delete cache;
}
} // namespace CoreVideo
