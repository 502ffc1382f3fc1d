/*
 * Checks the layout arithmetic, the pool's growth and reuse, and the arguments of the queued read.
 * Small fakes replace the device services, so the expected sizes can be worked out by hand and no
 * file is read. Requests taken in a test must be released before TearDown, which frees only what
 * lies in the pool.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Only format 9 has extra bytes, so a test switches them on or off by its choice of format.
size_t ExtraBytes(GraphicsFormat format) { return format == 9 ? 8 : 0; }
// Stands for a whole chain by a simple product: 32 x 32 gives 2048 bytes.
size_t MipChain(int width, int height, GraphicsFormat) { return size_t(width) * size_t(height) * 2; }

struct ReadCall
{
    std::string path;
    uint64_t offset;
    size_t main, extra;
    void* context;
};
std::vector<ReadCall> s_Reads;
// Stores the arguments and never calls the callbacks, so the request stays alive for the test to
// release.
void RecordRead(const char* path, uint64_t offset, size_t main, size_t extra, const AsyncReadCallbacks& callbacks)
{
    s_Reads.push_back({path, offset, main, extra, callbacks.context});
}
void FillRequest(Texture*, TextureUploadRequest& request, int skipped, bool)
{
    request.format = 9;
    request.imageSize = 1001;
    request.imageCount = 2;
    request.skippedMips = skipped;
    request.fileOffset = 4096;
    request.path = "Data/sharedassets0.resS";
}

class TextureUploadTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        GetGfxDeviceServices().getFormatExtraBytes = &ExtraBytes;
        GetGfxDeviceServices().calculateMipChainSize = &MipChain;
    }
    void TearDown() override
    {
        // Pools and callbacks are global and would outlive the fixture; resetting them gives the
        // next test a full pool of 32 and no FillRequest.
        DestroyTextureUploadPools();
        SetTextureUploadCallbacks(TextureUploadCallbacks());
        GfxDeviceTest::TearDown();
    }
};
}

TEST_F(TextureUploadTest, LayoutOfTheReadBuffer)
{
    TextureUploadRequest plain;
    plain.format = 9;
    plain.imageSize = 1001;
    plain.imageCount = 3;
    TextureUploadLayout layout;
    ASSERT_TRUE(ComputeTextureUploadLayout(plain, layout));
    EXPECT_EQ(layout.mainEnd, 3003u);
    EXPECT_EQ(layout.totalSize, 3012u) << "3003 + 8 extra bytes, rounded up to 4";

    TextureUploadRequest converting = plain;
    converting.flags = kTextureUploadNeedsConversion;
    // Size, count and format: 100 x 2 = 200 bytes with no extra for format 0, which moves the end
    // from 3011 to 3211.
    converting.converted = {100, 2, 0};
    converting.sourceCopy = {50, 1, 9};
    ASSERT_TRUE(ComputeTextureUploadLayout(converting, layout));
    EXPECT_EQ(layout.convertedStart, 3011u);
    EXPECT_EQ(layout.secondStart, 3211u);
    EXPECT_EQ(layout.totalSize, 3272u) << "3211 + 50 + 8 = 3269, rounded up";

    // A limit far above 64 means that only the requested single mip is skipped, leaving 32 x 32
    // faces.
    GetGraphicsCaps().maxTextureSize = 4096;
    TextureUploadRequest cube;
    cube.imageSize = 16;
    cube.imageCount = 1;
    cube.settings = uint32_t(kTexDimCUBE) << 14;
    cube.width = cube.height = 64;
    cube.skippedMips = 1;
    ASSERT_TRUE(ComputeTextureUploadLayout(cube, layout));
    EXPECT_EQ(layout.totalSize, 16u + 6 * 32 * 32 * 2) << "six mip chains of the size left after skipping";

    TextureUploadRequest huge;
    // Half the range times 3 cannot fit, so the first multiplication already fails.
    huge.imageSize = SIZE_MAX / 2;
    huge.imageCount = 3;
    EXPECT_FALSE(ComputeTextureUploadLayout(huge, layout));
}

TEST_F(TextureUploadTest, PoolServesRequestsAlsoWhenEmpty)
{
    CreateTextureUploadPools();
    EXPECT_EQ(GetPooledTextureUploadRequestCount(), 32);
    std::vector<TextureUploadRequest*> taken;
    // One more than the initial 32, so the last acquire has to allocate its request. On release
    // that extra one also needs a new node, and the pool ends with 33.
    for (int i = 0; i < 33; ++i)
        taken.push_back(AcquireTextureUploadRequest());
    EXPECT_EQ(GetPooledTextureUploadRequestCount(), 0);
    EXPECT_NE(taken.back(), nullptr);
    EXPECT_EQ(taken.back()->fileOffset, 0u);
    EXPECT_EQ(taken.back()->uploadKind, 0);
    taken[0]->path = "something";
    for (TextureUploadRequest* request : taken)
        ReleaseTextureUploadRequest(request);
    EXPECT_EQ(GetPooledTextureUploadRequestCount(), 33);
    TextureUploadRequest* reused = AcquireTextureUploadRequest();
    EXPECT_TRUE(reused->path.empty());
    ReleaseTextureUploadRequest(reused);
}

TEST_F(TextureUploadTest, QueueHandsTheReadToTheUploadManager)
{
    s_Reads.clear();
    GetGfxDeviceServices().queueAsyncRead = &RecordRead;
    TextureUploadCallbacks callbacks;
    callbacks.fill = &FillRequest;
    SetTextureUploadCallbacks(callbacks);
    // The null texture is harmless because FillRequest ignores it.
    EXPECT_TRUE(QueueTextureUpload(nullptr, 0, false));
    ASSERT_EQ(s_Reads.size(), 1u);
    EXPECT_EQ(s_Reads[0].path, "Data/sharedassets0.resS");
    EXPECT_EQ(s_Reads[0].offset, 4096u);
    EXPECT_EQ(s_Reads[0].main, 2002u);
    // 2002 + 8 extra bytes make 2010, rounded up to 2012, so 10 bytes follow the main data.
    EXPECT_EQ(s_Reads[0].extra, 2012u - 2002u);
    ReleaseTextureUploadRequest(static_cast<TextureUploadRequest*>(s_Reads[0].context));
}
