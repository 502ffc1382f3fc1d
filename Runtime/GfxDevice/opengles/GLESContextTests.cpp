// Tests on a real OpenGL ES context (Mesa's software rasteriser without a display).
// They skip when the machine offers no EGL device.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextFixture.h"
#include "Runtime/GfxDevice/opengles/GlslGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Maps an engine texture id to its GL texture for the framebuffer manager of the last test.
// FindContextTexture captures nothing, so the table has to be reachable at namespace scope.
std::map<uint32_t, GLESTextureRecord> s_ContextTextures;
// The result points into the map, so it holds only until the entry is erased or the table is
// assigned anew. An unknown id gives null.
const GLESTextureRecord* FindContextTexture(uint32_t id)
{
    auto it = s_ContextTextures.find(id);
    return it != s_ContextTextures.end() ? &it->second : nullptr;
}

std::string TestDataPath(const char* name)
{
    return std::string(NUVRO_GLES_TEST_DATA) + "/" + name;
}

// Reads in two steps: the header gives the size, then the pixels are converted into the resized
// vector. A 32x32 image gives 32 * 32 * 4 = 4096 bytes, top row first. If the header cannot be
// read the outputs stay untouched; if the second step fails they are already resized, so the
// caller must not use them.
bool ReadPNG(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels)
{
    // libpng refuses a png_image whose version is not set, and it expects the other fields to be
    // zero before the read begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Has to follow the header read, which fills in the file's own format, and precede
    // PNG_IMAGE_SIZE, which computes the byte count from this field. Every file thus arrives as
    // four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// Expects tightly packed RGBA rows, top row first. The vector's size is not checked against the
// dimensions, so it must hold width * height * 4 bytes.
bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

using GLESContextTest = GLESRealContextTest;
}

// Ties three views of one driver together: the loaded entry points, the capability tables and the
// text printed by Init. The level range accepts a driver that offers less than the ES 3.1 AEP
// level requested in SetUp.
TEST_F(GLESContextTest, EntryPointsAndCapabilitiesOfTheDriver)
{
    EXPECT_GE(level, kGLContextLevelES30);
    EXPECT_LE(level, kGLContextLevelES31AEP);
    EXPECT_EQ(GetCurrentApiLayerGLES(), api);
    EXPECT_NE(api->GetContextHandle(), kNoNativeContext);
    // The casts to void* let function pointers of different types share one list.
    for (void* entry : {(void*)api->glDrawElements, (void*)api->glGetError, (void*)api->glBindVertexArray, (void*)api->glTexStorage2D, (void*)api->glRenderbufferStorageMultisample})
        EXPECT_NE(entry, nullptr);
    // Desktop and vendor entry points are absent on this driver, not stubbed.
    EXPECT_EQ((void*)api->glPolygonMode, nullptr);
    EXPECT_EQ((void*)api->glClearDepth, nullptr);
    EXPECT_EQ((void*)api->glResolveMultisampleFramebufferAPPLE, nullptr);

    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_NE(initReport.find("Renderer: " + std::string(caps.rendererString.c_str())), std::string::npos);
    EXPECT_NE(initReport.find("GLES:     3"), std::string::npos);
    EXPECT_EQ(gles.esVersion, 3);
    EXPECT_LE(gles.maxVertexAttributes, 15);
    EXPECT_GE(gles.maxColorAttachments, 1);
    EXPECT_LE(gles.maxColorAttachments, 8);
    EXPECT_LE(gles.maxTextureUnits, 32);
    EXPECT_FALSE(HasGLExtension(kGL_IMG_texture_compression_pvrtc));
    EXPECT_FALSE(HasGLExtension(kGL_APPLE_framebuffer_multisample));
    EXPECT_FALSE(gles.hasPvrtc);
    EXPECT_FALSE(gles.hasAppleMultisample);
    // Compares two ways of asking rather than a fixed answer, so a driver with or without the
    // extension passes as long as the name query and the extension bit agree.
    EXPECT_TRUE(api->QueryExtension("GL_EXT_texture_format_BGRA8888") == HasGLExtension(kGL_EXT_texture_format_BGRA8888));
}

TEST_F(GLESContextTest, DriverErrorsAreReported)
{
    // Establishes that no error is pending, so the one found below can only come from the bad
    // bind.
    EXPECT_TRUE(GLES_CHECK(*api, "clean"));
    // 0x1234 is no texture target, so GL records GL_INVALID_ENUM and changes no binding. Nothing
    // is logged yet: the message appears when GLES_CHECK fetches the error, which is why the
    // capture may start after this call.
    api->glBindTexture(0x1234, 0);
    LogCapture capture;
    EXPECT_FALSE(GLES_CHECK(*api, "BindTexture"));
    EXPECT_TRUE(capture.Contains("BindTexture: GL_INVALID_ENUM: enum argument out of range"));
}

TEST_F(GLESContextTest, ProgramsCompileAndFailedLinksAreCleanedUp)
{
    GlslStageTexts texts;
    texts.vertex = "#version 300 es\nin vec4 in_POSITION0;\nin vec4 in_COLOR0;\nout vec4 color;\nvoid main() { color = in_COLOR0; gl_Position = in_POSITION0; }\n";
    texts.fragment = "#version 300 es\nprecision mediump float;\nin vec4 color;\nout vec4 result;\nvoid main() { result = color; }\n";
    GLuint program = 0;
    uint32_t mask = 0;
    ASSERT_TRUE(CompileAndLinkGlslProgram(*api, texts, program, mask));
    EXPECT_NE(program, 0u);
    // The mask is 1 + 8 = 9. Its bits are not attribute locations: in_COLOR0 sets bit 3 although
    // its location is 1.
    EXPECT_EQ(mask, (1u << 0) | (1u << 3));
    EXPECT_EQ(api->glGetAttribLocation(program, "in_COLOR0"), 1);
    DeleteGlslProgram(*api, program);
    EXPECT_EQ(program, kGLESUnknownName);

    // The fragment input is not written by the vertex stage: the link fails.
    texts.fragment = "#version 300 es\nprecision mediump float;\nin vec4 other;\nout vec4 result;\nvoid main() { result = other; }\n";
    LogCapture capture;
    // The deletion above left kGLESUnknownName here. Without this reset the check after the failed
    // link would pass even if the link never wrote the name.
    program = 0;
    EXPECT_FALSE(CompileAndLinkGlslProgram(*api, texts, program, mask));
    EXPECT_EQ(program, kGLESUnknownName);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);

    texts.fragment = "#version 300 es\nthis is not glsl\n";
    // A marker value that shows whether the function writes its output. A failed link replaces the
    // name, whereas a failed compile leaves it alone.
    program = 5;
    EXPECT_FALSE(CompileAndLinkGlslProgram(*api, texts, program, mask));
    EXPECT_EQ(program, 5u);  // untouched after a failed compile
    EXPECT_TRUE(GLES_CHECK(*api, "programs"));
}

TEST_F(GLESContextTest, PooledBuffersGetStorageAndZeroes)
{
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    DataBufferGLES* buffer = pool.Acquire(1024, 8, true);
    ASSERT_TRUE(buffer->HasStorage());
    EXPECT_NE(buffer->GetName(), 0u);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    buffer->Upload(8, 4, bytes);
    EXPECT_TRUE(GLES_CHECK(*api, "upload"));
    // The pointer is kept after the release only to recognise the same buffer when the pool hands
    // it out again.
    buffer->Release();
    // The fence of this frame is signalled after a finish, so the frame completes.
    pool.AdvanceFrame();
    api->Submit(1);
    pool.AdvanceFrame();
    EXPECT_GE(pool.GetLastCompletedFrame(), 4u);
    // A request for 1000 bytes is met by the released 1024-byte buffer, so reuse does not need an
    // equal size. It depends on the completed frame checked above, since a buffer the GPU may
    // still read must not be handed out.
    EXPECT_EQ(pool.Acquire(1000, 8, false), buffer);
    buffer->Release();
    EXPECT_TRUE(GLES_CHECK(*api, "pool"));
}

TEST_F(GLESContextTest, BlitDrawsATextureThatMatchesTheGoldenImage)
{
    const int kSize = 32;
    GLuint framebuffer = 0, renderbuffer = 0, texture = 0;
    api->glGenRenderbuffers(1, &renderbuffer);
    api->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    api->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    api->glGenFramebuffers(1, &framebuffer);
    // Slot 0 takes the draws and slot 1 the reads. Both hold the same object, so glReadPixels
    // later returns what the blits drew.
    api->BindFramebuffer(0, GLESContextObject{framebuffer, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{framebuffer, api->GetContextHandle()});
    api->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(api->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // A 4x4 texture of distinct colours, one alpha below 255.
    std::vector<uint8_t> texels(4 * 4 * 4);
    // Texel 5, for example, becomes red 80, green 175, blue 80 and alpha 128. The largest product
    // is 15 * 16 = 240, so no channel wraps.
    for (int i = 0; i < 16; ++i)
    {
        texels[i * 4 + 0] = uint8_t(i * 16);
        texels[i * 4 + 1] = uint8_t(255 - i * 16);
        texels[i * 4 + 2] = uint8_t((i % 4) * 80);
        texels[i * 4 + 3] = i == 5 ? 128 : 255;
    }
    api->glGenTextures(1, &texture);
    api->BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
    api->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter needs mipmaps, and with only level 0 present the texture would
    // be incomplete. Nearest filtering also keeps each texel's colour exact, which the spot checks
    // rely on.
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    api->glViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 0};
    // A new renderbuffer has undefined contents; after the clear, a pixel missed by the blits
    // reads as zero.
    api->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    TextureBlitterGLES blitter;
    ASSERT_TRUE(blitter.Prepare(*api, true, 0));
    // The left half shows the whole texture, the right half its lower-left quarter.
    const float whole[4] = {0, 0, 1, 1};
    // Half of the range covers two texels each way, so in the 16x32 right half a texel spans 8x16
    // pixels, against 4x8 in the left half.
    const float quarter[4] = {0, 0, 0.5f, 0.5f};
    api->glViewport(0, 0, kSize / 2, kSize);
    blitter.BlitTexture(*api, texture, whole);
    api->glViewport(kSize / 2, 0, kSize / 2, kSize);
    blitter.BlitTexture(*api, texture, quarter);
    EXPECT_TRUE(GLES_CHECK(*api, "blit"));

    std::vector<uint8_t> pixels(kSize * kSize * 4);
    api->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rows read bottom-up; the image is stored top-down.
    std::vector<uint8_t> image(pixels.size());
    // Row 0 goes to row 31 and row 31 to row 0, each as one run of 32 * 4 = 128 bytes.
    for (int y = 0; y < kSize; ++y)
        std::copy_n(&pixels[size_t(y * kSize * 4)], kSize * 4, &image[size_t((kSize - 1 - y) * kSize * 4)]);

    // Spot checks that do not depend on the stored image.
    EXPECT_EQ(pixels[0], texels[0]);
    EXPECT_EQ(pixels[1], texels[1]);
    // The byte offset is (8 * 32 + 4) * 4 = 1040, and alpha lies at 1043. Reading 128 there shows
    // that the blit carries the texture's alpha through instead of writing it opaque.
    const size_t topLeftOfTexelFive = size_t((1 * 8) * kSize + 1 * 4) * 4;  // texel (1, 1) covers x 4-7, y 8-15
    EXPECT_EQ(pixels[topLeftOfTexelFive + 3], 128);

    const std::string golden = TestDataPath("BlitGolden.png");
    // The variable's presence counts, not its value. The comparison below then runs against the
    // image just written, so such a run accepts the new result instead of testing it.
    if (std::getenv("NUVRO_UPDATE_GOLDEN") != nullptr)
    {
        ASSERT_TRUE(WritePNG(golden, kSize, kSize, image));
    }
    int width = 0, height = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ReadPNG(golden, width, height, expected)) << golden;
    // The size checks must stop the test, because the loop below indexes both vectors with the
    // length of the drawn image.
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    // Tracks the largest difference of a single channel. One step of rounding is accepted: 127
    // against 128 passes, 126 does not.
    int worst = 0;
    for (size_t i = 0; i < image.size(); ++i)
        worst = std::max(worst, std::abs(int(image[i]) - int(expected[i])));
    EXPECT_LE(worst, 1) << "blit result differs from " << golden;

    blitter.Destroy(*api);
    EXPECT_EQ(blitter.GetProgram(), 0u);
    api->glDeleteTextures(1, &texture);
    // Both slots return to the default framebuffer through the layer before the object is deleted,
    // so the layer's record does not keep a dead name.
    api->BindFramebuffer(0, GLESContextObject{0, api->GetContextHandle()});
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});
    api->glDeleteFramebuffers(1, &framebuffer);
    api->glDeleteRenderbuffers(1, &renderbuffer);
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}

TEST_F(GLESContextTest, IndexBufferWorkaroundWrapsBindBufferOnce)
{
    // Init reads this flag, and the one in SetUp has already run, so the flag is set first and
    // Init is called again below.
    GetGraphicsCapsGLES().requireIndexBufferWorkaround = true;
    PFNGLBINDBUFFERPROC library = api->glBindBuffer;
    GLContextLevel again = kGLContextLevelES30;
    LogCapture quiet;
    api->Init(again);
    PFNGLBINDBUFFERPROC wrapped = api->glBindBuffer;
    EXPECT_NE(wrapped, library);
    // A further Init must recognise its own wrapper. Wrapping it again would make the wrapper
    // forward to itself or to another copy instead of the driver.
    api->Init(again);
    EXPECT_EQ(api->glBindBuffer, wrapped);

    GLuint buffers[2] = {};
    api->glGenBuffers(2, buffers);
    api->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // Goes around the wrapper: the driver now has buffers[1] bound while the wrapper still
    // remembers buffers[0]. Only a restoring bind can make the query below answer buffers[0].
    library(GL_ARRAY_BUFFER, buffers[1]);
    // Binding an index buffer puts the remembered array buffer back.
    api->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint bound = 0;
    api->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), buffers[0]);
    library(GL_ARRAY_BUFFER, 0);
    api->glDeleteBuffers(2, buffers);
    EXPECT_TRUE(GLES_CHECK(*api, "workaround"));
}

TEST_F(GLESContextTest, TexturesUploadAttachAndBlitThroughFramebuffers)
{
    // An 8x8 RGBA8 texture with immutable storage gets a pattern, is attached to a
    // framebuffer object and blitted into a renderbuffer; both read back as uploaded.
    const int side = 8;
    std::vector<uint8_t> pattern(side * side * 4);
    // The 256 bytes wrap modulo 256: index 36 gives 255 and index 37 gives 6. As 7 is odd, each
    // byte value occurs exactly once, so shifted rows or swapped channels cannot compare equal.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 7 + 3);
    const GLuint texture = api->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, side, side, 1);
    api->UploadTextureLevel(texture, GL_TEXTURE_2D, 0, 8, 0, side, side, 1, int(pattern.size()), pattern.data());
    GLint immutable = 0;
    api->BindTextureOnUnit(0, texture, GL_TEXTURE_2D);
    api->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    EXPECT_EQ(immutable, 1);
    ASSERT_TRUE(GLES_CHECK(*api, "texture"));

    // Has to be filled before the manager builds a framebuffer, because the surface names its
    // texture by engine id 1 and not by GL name.
    s_ContextTextures = {{1, {texture, 1}}};
    FramebufferManagerGLES manager(*api, FindContextTexture);
    RenderSurfaceGLES color;
    color.textureId = 1;
    color.format = 8;
    color.width = color.height = side;
    const GLESContextObject source = manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, nullptr));
    // Building a framebuffer must not disturb the draw binding, which is still the default
    // framebuffer.
    EXPECT_EQ(api->GetFramebufferBinding(0), (GLESContextObject{0, api->GetContextHandle()}));
    const ApiLayerGLES::AttachmentInfo info = api->GetAttachmentInfo(source, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(info.objectType, GL_TEXTURE);
    EXPECT_EQ(GLuint(info.objectName), texture);

    RenderSurfaceGLES copy;
    copy.renderbuffer = api->CreateRenderbuffer(1, 8, side, side);
    copy.format = 8;
    const GLESContextObject destination = manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&copy, nullptr));
    api->CopyFramebuffer(source, 3, destination, side, side, 0);
    ASSERT_TRUE(GLES_CHECK(*api, "blit"));

    // The source proves the upload and the destination proves the copy, so a failure tells which
    // step went wrong.
    for (GLESContextObject framebuffer : {source, destination})
    {
        api->BindFramebuffer(1, framebuffer);
        std::vector<uint8_t> pixels(pattern.size());
        api->glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(pixels, pattern) << framebuffer.name;
    }
    api->BindFramebuffer(1, GLESContextObject{0, api->GetContextHandle()});

    // Framebuffers go before their attachments. Each call finds its framebuffer by a different
    // key, the engine texture id or the renderbuffer, and the count of zero shows that both were
    // found.
    manager.DeleteFramebuffersUsingTexture(1);
    manager.DeleteFramebuffersUsingRenderbuffer(copy.renderbuffer);
    EXPECT_EQ(manager.GetFramebufferCount(), 0u);
    GLuint name = texture;
    api->DeleteTexture(name);
    api->DeleteRenderbuffer(copy.renderbuffer);
    EXPECT_TRUE(GLES_CHECK(*api, "cleanup"));
}
