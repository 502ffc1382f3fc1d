// Asynchronous read-backs on a real OpenGL ES 3 device (Mesa's software rasteriser without
// a display): texture regions of a 2D texture and of an array slice come back in the
// requested format, and compute buffer ranges as their bytes, done as soon as they are asked
// for; what cannot be read fails. Skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceTestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang reports the thread sanitizer through __has_feature, GCC through __SANITIZE_THREAD__; both
// paths set the same macro, which SetUp tests.
#define READBACK_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(READBACK_GLES_UNDER_THREAD_CHECKER)
#define READBACK_GLES_UNDER_THREAD_CHECKER 1
#endif

namespace
{
// Each test gets its own device. Skipping in SetUp also skips the test body, but TearDown still
// runs, which is why it checks m_GLES for null.
class GfxDeviceGLESReadbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(READBACK_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        m_GLES = StartGLESTestDevice(4, m_Target);
        ASSERT_NE(nullptr, m_GLES);
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
            StopGLESTestDevice(m_GLES, m_Target);
    }
    // Texel (x, y) of layer l is (16x, 16y, 100 + l, 255): each one tells where it came from.
    static std::vector<uint8_t> Texels(int layers)
    {
        // Rows are appended from y = 0 with x running fastest, 64 bytes per layer, in the order
        // the uploads expect.
        std::vector<uint8_t> texels;
        for (int layer = 0; layer < layers; ++layer)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texels.insert(texels.end(), {uint8_t(16 * x), uint8_t(16 * y), uint8_t(100 + layer), 255});
        return texels;
    }
    // Runs one read-back from request to result and returns its status. out is resized to the
    // exact packed size of the region, so comparing whole vectors also checks that no row padding
    // appears.
    int32_t Read(TextureID texture, uint32_t kind, int x, int y, int z, int width, int height, int depth, TextureFormat format, std::vector<uint8_t>& out)
    {
        AsyncReadbackRequest request;
        request.x = x;
        request.y = y;
        request.z = z;
        request.width = width;
        request.height = height;
        request.depth = depth;
        request.resourceID = texture.m_ID;
        request.kind = kind;
        request.graphicsFormat = GetGraphicsFormat(format, false);
        // The fill value makes bytes that the read-back did not write stand out in a comparison.
        out.assign(size_t(width) * size_t(height) * size_t(depth) * size_t(GetBytesFromTextureFormat(format)), 0xCD);
        request.destination = out.data();
        GfxAsyncReadbackData* data = m_GLES->CreateAsyncReadbackData();
        m_GLES->RequestAsyncReadback(data, request);
        m_GLES->UpdateAsyncReadbackData(data);
        // The status is copied out because the data object is deleted on the next line.
        const int32_t status = data->status;
        m_GLES->DeleteAsyncReadbackData(data);
        return status;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceHandle m_Target;
};

TEST_F(GfxDeviceGLESReadbackTest, TextureRegionsComeBackInTheRequestedFormat)
{
    const TextureID flat = m_GLES->CreateTextureID();
    const std::vector<uint8_t> texels = Texels(1);
    m_GLES->UploadTexture2D(flat, kTexDim2D, texels.data(), texels.size(), 4, 4, GetGraphicsFormat(kTexFormatRGBA32, false), 1, 0);

    std::vector<uint8_t> pixels;
    // Kind 1 is a 2D texture. The region starts at (1, 2) and is 2 wide and 1 high, so it covers
    // texels (1, 2) and (2, 2), whose first two bytes are 16, 32 and 32, 32.
    ASSERT_EQ(GfxAsyncReadbackData::kDone, Read(flat, 1, 1, 2, 0, 2, 1, 1, kTexFormatRGBA32, pixels));
    EXPECT_EQ((std::vector<uint8_t>{16, 32, 100, 255, 32, 32, 100, 255}), pixels);

    // Alpha is dropped for a 3-byte format; rows are packed.
    ASSERT_EQ(GfxAsyncReadbackData::kDone, Read(flat, 1, 2, 0, 0, 1, 2, 1, kTexFormatRGB24, pixels));
    // Texels (2, 0) and (2, 1) in three bytes each: six bytes, with nothing between the rows.
    EXPECT_EQ((std::vector<uint8_t>{32, 0, 100, 32, 16, 100}), pixels);

    // Slices 1 and 2 of a three-slice array, one after the other.
    const TextureID array = m_GLES->CreateTextureID();
    const std::vector<uint8_t> layers = Texels(3);
    // The size passed is that of one slice, 192 / 3 = 64 bytes.
    m_GLES->UploadTexture2DArray(array, layers.data(), layers.size() / 3, 4, 4, 3, GetGraphicsFormat(kTexFormatRGBA32, false), 1, 0);
    // Kind 4 is an array. Starting at z = 1 with depth 2 reads texel (3, 3) of slices 1 and 2; the
    // third byte, 101 and then 102, proves the order of the layers.
    ASSERT_EQ(GfxAsyncReadbackData::kDone, Read(array, 4, 3, 3, 1, 1, 1, 2, kTexFormatRGBA32, pixels));
    EXPECT_EQ((std::vector<uint8_t>{48, 48, 101, 255, 48, 48, 102, 255}), pixels);

    // A texture the device does not know fails; a volume is beyond this device.
    EXPECT_EQ(GfxAsyncReadbackData::kFailed, Read(TextureID(4242), 1, 0, 0, 0, 1, 1, 1, kTexFormatRGBA32, pixels));
    // The capture must exist before the next read, because the message is logged during the
    // request.
    LogCapture log;
    // Kind 2 is not one that the device reads itself, so the request goes to the base class, which
    // logs the message and reports it as unsupported.
    EXPECT_EQ(GfxAsyncReadbackData::kUnsupported, Read(flat, 2, 0, 0, 0, 4, 1, 1, kTexFormatRGBA32, pixels));
    EXPECT_TRUE(log.Contains("This GfxDevice does not support asynchronous readback"));
    // Also covers the refused requests above: none of them may leave a GL error behind.
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    m_GLES->DeleteTexture(flat);
    m_GLES->DeleteTexture(array);
}

TEST_F(GfxDeviceGLESReadbackTest, ComputeBufferRangesAreCopiedOut)
{
    const ComputeBufferID id = m_GLES->CreateBufferID();
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetStructured;
    desc.stride = 4;
    desc.id = id;
    GfxBuffer* buffer = m_GLES->CreateBuffer(desc);
    // Each byte holds its own index, so byte i of a range starting at offset must read offset + i.
    const uint8_t bytes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    m_GLES->InitializeBuffer(buffer, bytes, 0);

    struct Case
    {
        int offset, size;
        int32_t status;
    };
    // The first two ranges fit, the second covering the whole buffer. The others fail in different
    // ways: 12 + 8 runs past 16 bytes, -1 is negative, and offset 16 is a valid end position with
    // no bytes left to read.
    const Case cases[] = {{4, 8, GfxAsyncReadbackData::kDone}, {0, 16, GfxAsyncReadbackData::kDone}, {12, 8, GfxAsyncReadbackData::kFailed},
                          {-1, 4, GfxAsyncReadbackData::kFailed}, {16, 1, GfxAsyncReadbackData::kFailed}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(size_t(c.size), 0xCD);
        AsyncReadbackRequest request;
        request.x = c.offset;
        request.width = c.size;
        request.height = request.depth = 1;
        request.resourceID = id;
        // Kind 0 is a buffer read, for which x and width are counted in bytes.
        request.kind = 0;
        request.destination = out.data();
        GfxAsyncReadbackData* data = m_GLES->CreateAsyncReadbackData();
        m_GLES->RequestAsyncReadback(data, request);
        // Checked straight after the request, with no update call in between, because the
        // read-back must already be complete.
        EXPECT_EQ(c.status, data->status) << c.offset << "+" << c.size;
        // The contents are compared only for ranges that are expected to succeed.
        if (c.status == GfxAsyncReadbackData::kDone)
        {
            for (int i = 0; i < c.size; ++i)
                EXPECT_EQ(uint8_t(c.offset + i), out[size_t(i)]) << c.offset << "+" << c.size << " byte " << i;
        }
        m_GLES->DeleteAsyncReadbackData(data);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_GLES->GetApi().glGetError());
    m_GLES->DeleteBuffer(buffer);
}
} // namespace
