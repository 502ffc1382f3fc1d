#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class MetalCopyTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        Create();
    }
    void Upload(uint32_t id, TextureDimension dimension, TextureFormat format, int size, int depthOrCount, int mips)
    {
        metal->GetTextureState().UploadTexture(TextureID(id), dimension, format, nullptr, 0, 0, size, size, depthOrCount, mips, false);
        ASSERT_NE(metal->GetTextureState().GetRecord(TextureID(id)), nullptr);
    }

    // A texture made straight on the device (formats the upload path would decompress).
    void Register(uint32_t id, MTLPixelFormat format, int size, int levels)
    {
        MTLTextureDescriptor descriptor;
        descriptor.width = descriptor.height = uint32_t(size);
        descriptor.pixelFormat = format;
        descriptor.mipmapLevelCount = uint32_t(levels);
        descriptor.usage = MTLTextureUsageShaderRead;
        const MTLTextureRef texture = device->newTextureWithDescriptor(descriptor);
        ASSERT_NE(texture, nullptr);
        metal->GetTextureState().RegisterTexture(TextureID(id), texture);
    }
    void RunGpu()
    {
        metal->Finish();
        device->Timeline().CompleteAll();
    }
};
}

namespace
{
// Fills every level and slice of the id's texture with bytes that name the level and slice.
void FillLevels(GfxDeviceMetal& gfx, uint32_t id, uint8_t seed)
{
    MTLTexture& texture = *gfx.GetTextureState().GetRecord(TextureID(id))->texture;
    for (uint32_t slice = 0; slice < texture.SliceCount(); ++slice)
        for (uint32_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            uint8_t* bytes = texture.LevelBytes(level, slice);
            for (size_t i = 0; i < texture.LevelByteCount(level); ++i)
                bytes[i] = uint8_t(seed + 16 * slice + level + i % 7);
        }
}

bool LevelsEqual(GfxDeviceMetal& gfx, uint32_t a, uint32_t b, uint32_t level, uint32_t slice)
{
    const MTLTexture& x = *gfx.GetTextureState().GetRecord(TextureID(a))->texture;
    const MTLTexture& y = *gfx.GetTextureState().GetRecord(TextureID(b))->texture;
    return x.LevelByteCount(level) == y.LevelByteCount(level) && std::memcmp(x.LevelBytes(level, slice), y.LevelBytes(level, slice), x.LevelByteCount(level)) == 0;
}

size_t CountBlitCopies(GfxDeviceMetal& gfx)
{
    size_t count = 0;
    const MTLCommandBufferRef& frame = gfx.GetCommandState().GetFrameCommandBuffer();
    if (frame != nullptr)
        for (const std::shared_ptr<MTLCommandEncoder>& encoder : frame->Encoders())
            count += encoder->CountCalls("copyFromTexture:");
    return count;
}
}

TEST_F(MetalCopyTest, CopiesTakeEveryElementAndLevelTheTexturesShare)
{
    GfxDeviceMetal& gfx = *metal;
    Upload(10, kTexDim2DArray, 4, 16, 3, 5);  // RGBA8, 16x16, 3 elements, 5 levels
    Upload(11, kTexDim2DArray, 4, 16, 3, 3);  // fewer levels
    FillLevels(gfx, 10, 1);
    gfx.CopyTexture(TextureID(10), TextureID(11));
    EXPECT_EQ(CountBlitCopies(gfx), 9u) << "3 elements x the 3 levels both have";
    RunGpu();
    for (uint32_t slice = 0; slice < 3; ++slice)
        for (uint32_t level = 0; level < 3; ++level)
            EXPECT_TRUE(LevelsEqual(gfx, 10, 11, level, slice)) << slice << " " << level;
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalCopyTest, AnElementCopyOfABlockFormatCopiesTheWholeLevel)
{
    GfxDeviceMetal& gfx = *metal;
    Register(20, MTLPixelFormatEAC_RGBA8, 64, 5);  // 4x4 blocks
    Register(21, MTLPixelFormatEAC_RGBA8, 64, 5);
    FillLevels(gfx, 20, 3);
    gfx.CopyTextureElement(TextureID(20), 0, 3, 0, TextureID(21), 0, 3, 0);
    EXPECT_EQ(CountBlitCopies(gfx), 1u);
    RunGpu();
    EXPECT_TRUE(LevelsEqual(gfx, 20, 21, 3, 0)) << "mip 3 copies its 8 x 8";
    EXPECT_FALSE(LevelsEqual(gfx, 20, 21, 2, 0));
    EXPECT_TRUE(MetalValidationErrors().empty());

    // Elements and levels that one side lacks copy nothing.
    struct Case
    {
        const char* name;
        int sourceElement, sourceMip, destinationElement, destinationMip;
    };
    const Case cases[] = {
        {"source element past the texture", 1, 0, 0, 0},
        {"destination element past the texture", 0, 0, 1, 0},
        {"negative element", -1, 0, 0, 0},
        {"level past the chain", 0, 9, 0, 9},
        {"negative level", 0, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gfx.CopyTextureElement(TextureID(20), c.sourceElement, c.sourceMip, 0, TextureID(21), c.destinationElement, c.destinationMip, 0);
        EXPECT_EQ(CountBlitCopies(gfx), 0u);
    }
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalCopyTest, PvrtcTexturesAreNeverCopiedInPart)
{
    GfxDeviceMetal& gfx = *metal;
    Register(30, MTLPixelFormatPVRTC_RGBA_4BPP, 32, 1);
    Register(31, MTLPixelFormatPVRTC_RGBA_4BPP, 32, 1);
    LogCapture log;
    gfx.CopyTextureRegion(TextureID(30), 0, 0, 0, 8, 8, 16, 16, TextureID(31), 0, 0, 0, 8, 8);
    EXPECT_TRUE(log.ConsoleText().find("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n") != std::string::npos);
    EXPECT_EQ(CountBlitCopies(gfx), 0u);
    gfx.CopyTextureRegion(TextureID(30), 0, 0, 0, 0, 0, 32, 32, TextureID(31), 0, 0, 0, 0, 0);
    EXPECT_EQ(CountBlitCopies(gfx), 1u) << "the whole image may be copied";
}

TEST_F(MetalCopyTest, CopiesEndTheOpenPassAndMipsAreGeneratedOnTheirOwnEncoder)
{
    GfxDeviceMetal& gfx = *metal;
    Upload(40, kTexDim2D, 4, 16, 1, 5);
    Upload(41, kTexDim2D, 4, 16, 1, 5);
    RenderSurfaceBase* color = gfx.AllocRenderSurface(true);
    color->width = color->scaledWidth = color->height = color->scaledHeight = 8;
    color->textureID = TextureID(42);
    ASSERT_TRUE(gfx.CreateColorSurfacePlatform(color, 8));
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    gfx.SetRenderTargets(setup);
    gfx.EnsureRenderPass();
    ASSERT_TRUE(gfx.GetCommandState().IsRenderEncoderOpen());
    gfx.CopyTexture(TextureID(40), TextureID(41));
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    EXPECT_EQ(gfx.GetActiveRenderColorSurface(0).object, color) << "the targets stay bound";
    gfx.GenerateMips(TextureID(41));
    gfx.GenerateMips(TextureID(0x100000));
    size_t mips = 0;
    for (const std::shared_ptr<MTLCommandEncoder>& encoder : gfx.GetCommandState().GetFrameCommandBuffer()->Encoders())
        mips += encoder->CountCalls("generateMipmapsForTexture:");
    EXPECT_EQ(mips, 1u);
    gfx.DeallocRenderSurface(color);
}

TEST_F(MetalCopyTest, BufferCopiesMoveTheDataAndCountersPastTheHiddenWord)
{
    GfxDeviceMetal& gfx = *metal;
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetRaw | kGfxBufferTargetCounter;
    desc.id = 1;
    GfxBuffer* source = gfx.CreateBuffer(desc);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i + 1);
    gfx.InitializeBuffer(source, bytes, 0);
    gfx.SetComputeBufferCounterValue(source, 0x11223344);
    desc.size = 8;
    desc.target = kGfxBufferTargetRaw;
    desc.id = 2;
    GfxBuffer* smaller = gfx.CreateBuffer(desc);
    gfx.InitializeBuffer(smaller, nullptr, 0);

    gfx.CopyBuffer(source, smaller);
    gfx.CopyComputeBufferCount(source, smaller, 4);
    gfx.CopyComputeBufferCount(source, smaller, 5);  // past the end: nothing
    RunGpu();
    uint8_t copied[8] = {};
    gfx.GetComputeBufferData(smaller, copied, 8, 0);
    EXPECT_EQ(copied[0], 1) << "the data, not the hidden counter";
    EXPECT_EQ(copied[3], 4);
    uint32_t counter = 0;
    std::memcpy(&counter, copied + 4, 4);
    EXPECT_EQ(counter, 0x11223344u);
    EXPECT_TRUE(MetalValidationErrors().empty()) << "the copy stops at the smaller buffer's end";
    gfx.DeleteBuffer(source);
    gfx.DeleteBuffer(smaller);
}
