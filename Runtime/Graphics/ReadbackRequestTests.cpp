/*
 * Exercises readback requests on a fake device: where the bytes are stored, the live-request list,
 * the argument checks with their exact log messages, and the descriptor that a request leaves
 * behind. Rejected arguments are fed straight to the check functions, which must return 0 and log.
 * Accepted ones go through a request object, and the recorded device calls show that the request
 * was issued.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Graphics/ReadbackRequest.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ReadbackTest : public TextureTest
{
protected:
    // Makes square textures only; imageCount serves as the depth of a 3D texture and the slice
    // count of an array.
    TestTexture* MakeTexture(int size, int mips, TextureDimension dimension = kTexDim2D, int imageCount = 1)
    {
        TestTexture* texture = Make<TestTexture>();
        texture->width = texture->height = size;
        texture->SetMipCount(mips);
        texture->dimension = dimension;
        texture->imageCount = imageCount;
        return texture;
    }
};
}

TEST_F(ReadbackTest, StorageIsInlineUpTo64Bytes)
{
    // Both objects are released by hand below and again by their destructors, so Release has to
    // tolerate a second call.
    ReadbackRequestData small, large;
    small.Init(64, false);
    large.Init(65, true);
    EXPECT_TRUE(small.UsesInlineStorage());
    EXPECT_FALSE(large.UsesInlineStorage());
    EXPECT_NE(large.GetData(), nullptr);
    // New requests go to the front of the live list, so the one initialised last comes first.
    EXPECT_EQ(ReadbackRequestData::GetFirstLiveRequest(), &large);
    EXPECT_EQ(large.GetNextLiveRequest(), &small);
    large.Release();
    EXPECT_EQ(ReadbackRequestData::GetFirstLiveRequest(), &small);
    EXPECT_EQ(large.GetStatus(), kReadbackStatusInvalid);
    small.Release();
    EXPECT_EQ(ReadbackRequestData::GetFirstLiveRequest(), nullptr);
}

TEST_F(ReadbackTest, TextureChecks)
{
    // Nine mips take 256 down to 1, so mip 8 is the last valid one and mip 9 the first refused. At
    // mip 2 a side is 256 >> 2 = 64, which is why x 60 plus width 8 = 68 falls outside.
    TestTexture* texture = MakeTexture(256, 9);
    struct Case { int mip, x, width, y, height, z, depth; const char* message; };
    const Case cases[] = {
        {9, 0, 1, 0, 1, 0, 1, "AsyncGPUReadback - Invalid mipIndex: 9"},
        {0, 0, 0, 0, 1, 0, 1, "AsyncGPUReadback - width, height and depth cannot be 0"},
        {2, 60, 8, 0, 8, 0, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(60,0,0) dst dim:(8,8,1) src dim:(64,64,1)"},
        {0, 0, 1, 0, 1, 1, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,1) dst dim:(1,1,1) src dim:(256,256,1)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(CheckTextureReadback(texture, c.mip, c.x, c.width, c.y, c.height, c.z, c.depth, 4), 0u);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
    EXPECT_EQ(CheckTextureReadback(texture, 2, 0, 64, 0, 64, 0, 1, 4), 64u * 64u * 4u);
    {
        LogCapture capture;
        EXPECT_EQ(CheckTextureReadback(nullptr, 0, 0, 1, 0, 1, 0, 1, 4), 0u);
        EXPECT_TRUE(capture.Contains("AsyncGPUReadback - Texture is NULL"));
        texture->format = 47;
        EXPECT_EQ(CheckTextureReadback(texture, 0, 0, 1, 0, 1, 0, 1, 4), 0u);
        EXPECT_TRUE(capture.Contains("AsyncGPUReadback - Compressed texture format is not supported"));
        texture->format = 4;
    }
    // A 3D texture's depth limit shrinks with the mip; an array's stays its slice count.
    TestTexture* volume = MakeTexture(16, 5, kTexDim3D, 16);
    // Depth 16 at mip 2 is 16 >> 2 = 4, so four slices pass (256 bytes) and the five of the next
    // check do not.
    EXPECT_EQ(CheckTextureReadback(volume, 2, 0, 4, 0, 4, 0, 4, 4), 4u * 4u * 4u * 4u);
    EXPECT_EQ(CheckTextureReadback(volume, 2, 0, 4, 0, 4, 0, 5, 4), 0u);
    TestTexture* array = MakeTexture(16, 5, kTexDim2DArray, 6);
    // At mip 3 a side is 2 while all six slices remain: 2 * 2 * 4 * 6 = 96 bytes.
    EXPECT_EQ(CheckTextureReadback(array, 3, 0, 2, 0, 2, 0, 6, 4), 2u * 2u * 4u * 6u);
}

TEST_F(ReadbackTest, RequestsReachTheDevice)
{
    TestTexture* texture = MakeTexture(8, 1);
    ReadbackRequestData request;
    request.Init(16, false);
    {
        LogCapture capture;
        EXPECT_EQ(request.RequestTexture(texture, 0, 0, 4, 0, 4, 0, 1, 4), kReadbackStatusInvalid);
        EXPECT_TRUE(capture.Contains("AsyncGPUReadback - Not enough space in the destination buffer: 64/16"));
    }
    // Init on an object already in use gives it new storage, with no Release needed in between.
    request.Init(64, false);
    m_Device.ClearCalls();
    // x 4 plus width 4 ends exactly at the edge of the 8-texel side; touching the limit is
    // allowed.
    request.RequestTexture(texture, 0, 4, 4, 4, 4, 0, 1, 4);
    EXPECT_EQ(m_Device.CountCalls("RequestAsyncReadback"), 1);
    EXPECT_EQ(request.GetDescriptor().kind, uint32_t(kReadbackTexture2D));
    EXPECT_EQ(request.GetDescriptor().graphicsFormat, 8u);
    EXPECT_EQ(request.GetDescriptor().x, 4u);
    EXPECT_EQ(request.GetLayerSize(), 64u);

    // Ten elements of 4 bytes make 40. Offset 36 plus size 8 reaches 44 and is refused, whereas
    // the later request at offset 32 ends at 40 and passes.
    const ReadbackBufferSource buffer{7, 10, 4};
    struct Case { const ReadbackBufferSource* buffer; uint32_t size, offset; const char* message; };
    const ReadbackBufferSource noID{0, 10, 4};
    const Case cases[] = {
        {nullptr, 4, 0, "AsyncGPUReadback - ComputeBuffer is NULL"},
        {&noID, 4, 0, "AsyncGPUReadback - ComputeBufferID is invalid"},
        {&buffer, 0, 0, "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:40"},
        {&buffer, 8, 36, "AsyncGPUReadback - Out of bounds arguments - src offset:36 dst size:8 src size:40"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(CheckBufferReadback(c.buffer, c.size, c.offset), 0u);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
    m_Device.ClearCalls();
    request.RequestBuffer(&buffer, 8, 32);
    EXPECT_EQ(m_Device.CountCalls("RequestAsyncReadback"), 1);
    EXPECT_EQ(request.GetDescriptor().width, 8u);
    EXPECT_EQ(request.GetDescriptor().kind, uint32_t(kReadbackBuffer));

    ReadbackDescriptor descriptor = request.GetDescriptor();
    EXPECT_TRUE(ValidateReadbackDescriptor(descriptor, 40, 1, 1, 1));
    descriptor.graphicsFormat = 8;  // a buffer with a format
    EXPECT_FALSE(ValidateReadbackDescriptor(descriptor, 40, 1, 1, 1));
    // The 4x4 region fits the texture exactly, leaving the format as the reason for the refusal;
    // the destination is just a non-null pointer.
    descriptor = ReadbackDescriptor{1, &descriptor, 118, kReadbackTexture2D, 0, 0, 0, 4, 4, 1, 0};
    EXPECT_FALSE(ValidateReadbackDescriptor(descriptor, 4, 4, 1, 1));  // compressed
}
