// Texture caches on the real EGL driver: a BGRA buffer's texture reads back as its pixels,
// a released texture is deleted at a flush once the GPU passed its upload, and requests
// the cache cannot serve make nothing. The tests skip when the machine offers no EGL device.

#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLContext.h"

namespace CoreVideo
{
namespace
{
// Gives each test a current OpenGL ES 3 context and a fresh cache. A skip or a failed assertion in
// SetUp keeps the test body from running, but TearDown still runs, possibly with a null cache,
// which the cache's release accepts.
class CVOpenGLESTextureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
        m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(nullptr, m_Context);
        ASSERT_TRUE(EAGLContext::setCurrentContext(m_Context.get()));
        ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreate(m_Context.get(), &m_Cache));
    }
    void TearDown() override
    {
        // The cache goes first because deleting its textures and fences needs the context current.
        // The context object itself is destroyed later, with the fixture.
        CVOpenGLESTextureCacheRelease(m_Cache);
        EAGLContext::setCurrentContext(nullptr);
    }

    // A 3 x 2 buffer whose pixel (x, y) has B = 10x + y, G = 100, R = 200 - y, A = 50x.
    static CVPixelBufferRef MakeBuffer()
    {
        // The caller owns the returned reference and must release it.
        CVPixelBufferRef buffer = nullptr;
        EXPECT_EQ(kCVReturnSuccess, CVPixelBufferCreate(3, 2, kCVPixelFormatType_32BGRA, &buffer));
        uint8_t* bytes = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                // Rows are addressed by the buffer's stride, which need not be 3 * 4 = 12 bytes.
                uint8_t* pixel = bytes + y * CVPixelBufferGetBytesPerRow(buffer) + x * 4;
                // Pixel (2, 1) becomes 21, 100, 199, 100. The channels follow different formulas,
                // so swapped channels or rows show up, and the varying alpha would reveal colours
                // multiplied by it.
                pixel[0] = uint8_t(10 * x + y);
                pixel[1] = 100;
                pixel[2] = uint8_t(200 - y);
                pixel[3] = uint8_t(50 * x);
            }
        return buffer;
    }

    std::unique_ptr<EAGLContext> m_Context;
    CVOpenGLESTextureCacheRef m_Cache = nullptr;
};
} // namespace

// Reads the texture through a framebuffer, as OpenGL ES has no call that reads a texture's image
// directly.
TEST_F(CVOpenGLESTextureCacheTest, ABGRABuffersTextureReadsBackAsItsPixels)
{
    CVPixelBufferRef buffer = MakeBuffer();
    CVOpenGLESTextureRef texture = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreateTextureFromImage(m_Cache, buffer, kCVGLTexture2D, kCVGLRGBA, 3, 2, kCVGLBGRA, kCVGLUnsignedByte, 0, &texture));
    EXPECT_EQ(kCVGLTexture2D, CVOpenGLESTextureGetTarget(texture));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, CVOpenGLESTextureGetName(texture), 0);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    std::vector<uint8_t> rgba(3 * 2 * 4);
    // A row is 3 * 4 = 12 bytes, a multiple of GL's default pack alignment of 4, so the result has
    // no padding. Row 0 is the first row uploaded, so no flip is needed.
    glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t* pixel = rgba.data() + (y * 3 + x) * 4;
            // Red is expected first after the swizzle: pixel (1, 1), stored as 11, 100, 199, 50,
            // must read back as 199, 100, 11, 50.
            EXPECT_EQ(200 - y, pixel[0]) << x << ", " << y;
            EXPECT_EQ(100, pixel[1]);
            EXPECT_EQ(10 * x + y, pixel[2]);
            EXPECT_EQ(50 * x, pixel[3]);
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // This only queues the texture; TearDown deletes it along with the cache. The texture has its
    // own reference to the buffer, so the test can give up its own next.
    CVOpenGLESTextureRelease(texture);
    CVPixelBufferRelease(buffer);
}

// Two textures share one buffer and only one is released, which shows that a flush spares live
// textures and that the buffer lasts until its last holder lets go.
TEST_F(CVOpenGLESTextureCacheTest, AReleasedTextureIsDeletedAtAFlushOnceTheGPUPassedItsUpload)
{
    CVPixelBufferRef buffer = MakeBuffer();
    CVOpenGLESTextureRef kept = nullptr;
    CVOpenGLESTextureRef released = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreateTextureFromImage(m_Cache, buffer, kCVGLTexture2D, kCVGLRGBA, 3, 2, kCVGLBGRA, kCVGLUnsignedByte, 0, &kept));
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreateTextureFromImage(m_Cache, buffer, kCVGLTexture2D, kCVGLRGBA, 3, 2, kCVGLBGRA, kCVGLUnsignedByte, 0, &released));
    const GLuint keptName = CVOpenGLESTextureGetName(kept);
    const GLuint releasedName = CVOpenGLESTextureGetName(released);
    EXPECT_NE(keptName, releasedName);
    CVOpenGLESTextureRelease(released);
    // Releasing deletes nothing by itself: the texture waits on the released list for a flush.
    EXPECT_EQ(1u, CVOpenGLESTextureCacheGetPendingCount(m_Cache));
    // Waits for the GPU, so the fence has signalled and the flush's non-blocking poll gives the
    // same answer on every run.
    glFinish();
    CVOpenGLESTextureCacheFlush(m_Cache, 0);
    EXPECT_EQ(0u, CVOpenGLESTextureCacheGetPendingCount(m_Cache));
    EXPECT_EQ(GLboolean(GL_FALSE), glIsTexture(releasedName));
    EXPECT_EQ(GLboolean(GL_TRUE), glIsTexture(keptName));
    // The buffer outlives the caller's reference while a texture holds it.
    CVPixelBufferRelease(buffer);
    // Byte 1 is the green of pixel (0, 0), 100 in the pattern. The kept texture now holds the last
    // reference, so the buffer must not be read after the final flush.
    EXPECT_EQ(100, static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer))[1]);
    CVOpenGLESTextureRelease(kept);
    glFinish();
    CVOpenGLESTextureCacheFlush(m_Cache, 0);
    EXPECT_EQ(GLboolean(GL_FALSE), glIsTexture(keptName));
}

TEST_F(CVOpenGLESTextureCacheTest, RequestsTheCacheCannotServeMakeNoTexture)
{
    CVPixelBufferRef bgra = MakeBuffer();
    // Same size as the BGRA buffer, so the pixel format is the only reason for its refusal.
    CVPixelBufferRef argb = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(3, 2, kCVPixelFormatType_32ARGB, &argb));
    struct Case { CVPixelBufferRef image; uint32_t target; int32_t internalFormat; int32_t width; int32_t height; uint32_t format; size_t plane; CVReturn expected; };
    // Each row spoils one argument of a request that would otherwise succeed, so the expected code
    // can come only from the check for that argument.
    const Case cases[] = {
        {argb, kCVGLTexture2D, int32_t(kCVGLRGBA), 3, 2, kCVGLBGRA, 0, kCVReturnInvalidPixelFormat},
        {bgra, kCVGLTexture2D, int32_t(kCVGLRGBA), 3, 2, kCVGLRGBA, 0, kCVReturnInvalidPixelFormat},
        {bgra, kCVGLTexture2D, int32_t(kCVGLRGBA), 4, 2, kCVGLBGRA, 0, kCVReturnInvalidSize},
        {bgra, kCVGLTexture2D, int32_t(kCVGLRGBA), 3, -2, kCVGLBGRA, 0, kCVReturnInvalidSize},
        {bgra, kCVGLTexture2D, int32_t(kCVGLRGBA), 3, 2, kCVGLBGRA, 1, kCVReturnInvalidArgument},
        {bgra, 0x8513 /* cube map */, int32_t(kCVGLRGBA), 3, 2, kCVGLBGRA, 0, kCVReturnInvalidArgument},
        {nullptr, kCVGLTexture2D, int32_t(kCVGLRGBA), 3, 2, kCVGLBGRA, 0, kCVReturnInvalidArgument},
    };
    for (const Case& c : cases)
    {
        // The output starts as a made-up non-null pointer, never dereferenced, to show that a
        // refusal overwrites it with null.
        CVOpenGLESTextureRef texture = reinterpret_cast<CVOpenGLESTextureRef>(uintptr_t(1));
        EXPECT_EQ(c.expected, CVOpenGLESTextureCacheCreateTextureFromImage(m_Cache, c.image, c.target, c.internalFormat, c.width, c.height, c.format, kCVGLUnsignedByte, c.plane, &texture));
        EXPECT_EQ(nullptr, texture);
    }
    // The same check for creating a cache: without a context the output must be cleared too.
    CVOpenGLESTextureCacheRef none = reinterpret_cast<CVOpenGLESTextureCacheRef>(uintptr_t(1));
    EXPECT_EQ(kCVReturnInvalidArgument, CVOpenGLESTextureCacheCreate(nullptr, &none));
    EXPECT_EQ(nullptr, none);
    CVPixelBufferRelease(argb);
    CVPixelBufferRelease(bgra);
}
} // namespace CoreVideo
