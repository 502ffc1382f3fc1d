/*
 * Tests that drive the device's copies, mip generation and final blit, and check them in two ways.
 * The calls recorded on the encoders of the current frame command buffer show how a copy was made,
 * and the bytes of the textures or buffers show what it did. Calls have to be counted before
 * RunGpu, which finishes that frame, and bytes compared after it. Most tests also expect the Metal
 * validation errors to be empty at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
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
    // Makes a square texture without initial data through the normal upload path. The assertion
    // leaves this helper alone on failure; the calling test carries on.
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
        // From here on the ID resolves to this texture in the same way as an uploaded one.
        metal->GetTextureState().RegisterTexture(TextureID(id), texture);
    }
    // Finish ends the frame that is being recorded, then the timeline completes the outstanding
    // work. Copied bytes can be compared after this, and CountBlitCopies starts again from 0.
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
    // The bytes are written straight into the texture's memory, without a GPU command. With seed
    // 1, byte 8 of level 1 in slice 2 is 1 + 32 + 1 + 1 = 35. Up to 5 levels add at most 4 and the
    // remainder at most 6, so the 16 between slices keeps their values apart.
    MTLTexture& texture = *gfx.GetTextureState().GetRecord(TextureID(id))->texture;
    for (uint32_t slice = 0; slice < texture.SliceCount(); ++slice)
        for (uint32_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            uint8_t* bytes = texture.LevelBytes(level, slice);
            for (size_t i = 0; i < texture.LevelByteCount(level); ++i)
                bytes[i] = uint8_t(seed + 16 * slice + level + i % 7);
        }
}

// Compares the same level and slice of two textures. The byte counts are compared first, so memcmp
// cannot run past the smaller level.
bool LevelsEqual(GfxDeviceMetal& gfx, uint32_t a, uint32_t b, uint32_t level, uint32_t slice)
{
    const MTLTexture& x = *gfx.GetTextureState().GetRecord(TextureID(a))->texture;
    const MTLTexture& y = *gfx.GetTextureState().GetRecord(TextureID(b))->texture;
    return x.LevelByteCount(level) == y.LevelByteCount(level) && std::memcmp(x.LevelBytes(level, slice), y.LevelBytes(level, slice), x.LevelByteCount(level)) == 0;
}

// Texture copies recorded in the current frame, summed over its encoders. Without a frame command
// buffer the answer is 0.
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
    // The levels of a slice differ by one in each byte's base value, so a copy that mixed up two
    // levels or slices would fail the comparison below.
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
    // Mip 3 of a 64 texel texture is 8 x 8, two blocks each way. The expected single call shows
    // that one element and one level are the default counts of a region.
    gfx.CopyTextureElement(TextureID(20), 0, 3, 0, TextureID(21), 0, 3, 0);
    EXPECT_EQ(CountBlitCopies(gfx), 1u);
    RunGpu();
    EXPECT_TRUE(LevelsEqual(gfx, 20, 21, 3, 0)) << "mip 3 copies its 8 x 8";
    // Level 2 was filled in the source but must not have been touched in the destination.
    EXPECT_FALSE(LevelsEqual(gfx, 20, 21, 2, 0));
    EXPECT_TRUE(MetalValidationErrors().empty());

    // Elements and levels that one side lacks copy nothing.
    struct Case
    {
        const char* name;
        int sourceElement, sourceMip, destinationElement, destinationMip;
    };
    // Both textures have one element and levels 0 to 4. Element 1 fails because 1 + 1 is more than
    // 1 slice, level 9 because it is not below 5, and the negative values are refused before they
    // are cast.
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
        // The earlier copy is no longer counted, because RunGpu finished the frame it was recorded
        // in.
        EXPECT_EQ(CountBlitCopies(gfx), 0u);
    }
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalCopyTest, PvrtcTexturesAreNeverCopiedInPart)
{
    GfxDeviceMetal& gfx = *metal;
    Register(30, MTLPixelFormatPVRTC_RGBA_4BPP, 32, 1);
    Register(31, MTLPixelFormatPVRTC_RGBA_4BPP, 32, 1);
    // The capture has to exist before the copy that prints the message.
    LogCapture log;
    // A 16 x 16 box at 8, 8 is a part of the 32 x 32 level on both sides.
    gfx.CopyTextureRegion(TextureID(30), 0, 0, 0, 8, 8, 16, 16, TextureID(31), 0, 0, 0, 8, 8);
    EXPECT_TRUE(log.ConsoleText().find("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n") != std::string::npos);
    EXPECT_EQ(CountBlitCopies(gfx), 0u);
    // Same textures and level, but the box now starts at 0, 0 and covers all 32 x 32 texels, so
    // the count rises from 0 to 1 within the same frame.
    gfx.CopyTextureRegion(TextureID(30), 0, 0, 0, 0, 0, 32, 32, TextureID(31), 0, 0, 0, 0, 0);
    EXPECT_EQ(CountBlitCopies(gfx), 1u) << "the whole image may be copied";
}

TEST_F(MetalCopyTest, CopiesEndTheOpenPassAndMipsAreGeneratedOnTheirOwnEncoder)
{
    GfxDeviceMetal& gfx = *metal;
    Upload(40, kTexDim2D, 4, 16, 1, 5);
    Upload(41, kTexDim2D, 4, 16, 1, 5);
    // A small colour target is needed so that a render pass can be open when the copy comes.
    RenderSurfaceBase* color = gfx.AllocRenderSurface(true);
    color->width = color->scaledWidth = color->height = color->scaledHeight = 8;
    color->textureID = TextureID(42);
    ASSERT_TRUE(gfx.CreateColorSurfacePlatform(color, 8));
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    gfx.SetRenderTargets(setup);
    // Setting the targets is not relied on to open the pass; this call does it, and the assertion
    // below confirms that the copy has something to end.
    gfx.EnsureRenderPass();
    ASSERT_TRUE(gfx.GetCommandState().IsRenderEncoderOpen());
    gfx.CopyTexture(TextureID(40), TextureID(41));
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    EXPECT_EQ(gfx.GetActiveRenderColorSurface(0).object, color) << "the targets stay bound";
    gfx.GenerateMips(TextureID(41));
    // No texture was made under this ID, so the call must add nothing to the count of 1 expected
    // below.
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
    // This buffer has a hidden counter and the smaller one below has none, so the two differ in
    // where their data starts.
    desc.target = kGfxBufferTargetRaw | kGfxBufferTargetCounter;
    desc.id = 1;
    GfxBuffer* source = gfx.CreateBuffer(desc);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i + 1);
    gfx.InitializeBuffer(source, bytes, 0);
    // Four different bytes, so a shifted or partly copied counter would not compare equal.
    gfx.SetComputeBufferCounterValue(source, 0x11223344);
    desc.size = 8;
    desc.target = kGfxBufferTargetRaw;
    desc.id = 2;
    GfxBuffer* smaller = gfx.CreateBuffer(desc);
    gfx.InitializeBuffer(smaller, nullptr, 0);

    // The order matters. This copies min(16, 8) = 8 bytes, and the counter then replaces bytes 4
    // to 7. The other way round, the data would overwrite the counter.
    gfx.CopyBuffer(source, smaller);
    gfx.CopyComputeBufferCount(source, smaller, 4);
    // Offset 5 would need 5 + 4 = 9 bytes of the 8 there are.
    gfx.CopyComputeBufferCount(source, smaller, 5);  // past the end: nothing
    RunGpu();
    uint8_t copied[8] = {};
    gfx.GetComputeBufferData(smaller, copied, 8, 0);
    // The source data is 1, 2, 3 and so on, so the first four bytes still hold 1 to 4 after the
    // counter went in behind them.
    EXPECT_EQ(copied[0], 1) << "the data, not the hidden counter";
    EXPECT_EQ(copied[3], 4);
    uint32_t counter = 0;
    std::memcpy(&counter, copied + 4, 4);
    EXPECT_EQ(counter, 0x11223344u);
    EXPECT_TRUE(MetalValidationErrors().empty()) << "the copy stops at the smaller buffer's end";
    gfx.DeleteBuffer(source);
    gfx.DeleteBuffer(smaller);
}

namespace
{
// The render encoders of the current frame, in the order they were recorded; blit and other
// encoders are left out by the cast. The tests rely on the order when they index the result.
std::vector<std::shared_ptr<MTLRenderCommandEncoder>> RenderEncoders(GfxDeviceMetal& gfx)
{
    std::vector<std::shared_ptr<MTLRenderCommandEncoder>> found;
    const MTLCommandBufferRef& frame = gfx.GetCommandState().GetFrameCommandBuffer();
    if (frame != nullptr)
        for (const std::shared_ptr<MTLCommandEncoder>& encoder : frame->Encoders())
            if (std::shared_ptr<MTLRenderCommandEncoder> render = std::dynamic_pointer_cast<MTLRenderCommandEncoder>(encoder))
                found.push_back(render);
    return found;
}
}

TEST_F(MetalCopyTest, FormatsABlitCannotCopyAreDrawnLevelByLevel)
{
    Register(1, MTLPixelFormatRGBA8Unorm, 16, 2);
    MTLTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 16;
    descriptor.pixelFormat = MTLPixelFormatRGBA16Float;
    descriptor.mipmapLevelCount = 2;
    // The conversion draws into the destination, so it must be usable as a render target, unlike
    // the textures made by Register.
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    const MTLTextureRef target = device->newTextureWithDescriptor(descriptor);
    metal->GetTextureState().RegisterTexture(TextureID(2), target);
    metal->CopyTexture(TextureID(1), TextureID(2));
    EXPECT_EQ(CountBlitCopies(*metal), 0u);
    const std::vector<std::shared_ptr<MTLRenderCommandEncoder>> passes = RenderEncoders(*metal);
    // One element with two levels gives two passes, and the level loop makes passes[0] level 0 and
    // passes[1] level 1.
    ASSERT_EQ(passes.size(), 2u);
    const MTLTextureRef source = metal->GetTextureState().GetRecord(TextureID(1))->texture;
    for (uint32_t level = 0; level < 2; ++level)
    {
        SCOPED_TRACE(level);
        const MTLRenderCommandEncoder& pass = *passes[level];
        EXPECT_EQ(pass.Pass().colorAttachments[0].texture, target);
        EXPECT_EQ(pass.Pass().colorAttachments[0].level, level);
        ASSERT_EQ(pass.Draws().size(), 1u);
        const MTLDrawRecord& draw = pass.Draws()[0];
        EXPECT_TRUE(draw.indexed);
        // Six indices make the two triangles of a quad.
        EXPECT_EQ(draw.count, 6u);
        EXPECT_EQ(draw.pipeline->label(), "Final Blit");
        EXPECT_EQ(draw.pipeline->descriptor().colorPixelFormats[0], MTLPixelFormatRGBA16Float);
        const MTLTextureRef& sampled = draw.fragment.textures[0];
        ASSERT_NE(sampled, nullptr);
        EXPECT_EQ(sampled == source, level == 0) << "a deeper level is sampled through a view of it";
        // The view's own width is that of the level: 16 for level 0 and 8 for level 1.
        EXPECT_EQ(sampled->width(), 16u >> level);
    }
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalCopyTest, AnAspectKeepingBlitIsCentredOnOpaqueBlack)
{
    MTLTextureDescriptor descriptor;
    descriptor.width = 1024;
    descriptor.height = 768;
    descriptor.pixelFormat = MTLPixelFormatRGBA8Unorm;
    descriptor.usage = MTLTextureUsageShaderRead;
    const MTLTextureRef source = device->newTextureWithDescriptor(descriptor);
    // The descriptor is reused, so the width stays 1024 and the target becomes a 1024 x 1024
    // square.
    descriptor.height = 1024;
    descriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    const MTLTextureRef target = device->newTextureWithDescriptor(descriptor);
    MetalFinalBlit& blit = metal->GetFinalBlit();
    ASSERT_TRUE(blit.Prepare(target));
    const MTLRenderPipelineStateRef pipeline = blit.GetPipeline();
    ASSERT_TRUE(blit.Draw(metal->GetCommandState(), source, 0, 0, 0, 0, true));
    // The target serves as the source here merely because it is square; no bars are left, so its
    // pass has no need to clear.
    ASSERT_TRUE(blit.Draw(metal->GetCommandState(), target, 0, 0, 0, 0, true)) << "a square source covers the target";
    ASSERT_TRUE(blit.Prepare(target));
    EXPECT_EQ(blit.GetPipeline(), pipeline) << "the same target format keeps its pipeline";

    const std::vector<std::shared_ptr<MTLRenderCommandEncoder>> passes = RenderEncoders(*metal);
    ASSERT_EQ(passes.size(), 2u);
    const MTLRenderPassColorAttachmentDescriptor& fitted = passes[0]->Pass().colorAttachments[0];
    EXPECT_EQ(fitted.loadAction, MTLLoadActionClear);
    EXPECT_EQ(fitted.clearColor.alpha, 1.0);
    EXPECT_EQ(fitted.clearColor.red, 0.0);
    ASSERT_EQ(passes[0]->Draws().size(), 1u);
    const MTLViewport& viewport = passes[0]->Draws()[0].viewport;
    // The 1024 x 768 source already fills the width at scale 1, which leaves 1024 - 768 = 256
    // rows, split into 128 above and 128 below.
    EXPECT_EQ((std::array<double, 4>{viewport.originX, viewport.originY, viewport.width, viewport.height}), (std::array<double, 4>{0, 128, 1024, 768}));
    EXPECT_EQ(passes[1]->Pass().colorAttachments[0].loadAction, MTLLoadActionDontCare);
    EXPECT_TRUE(MetalValidationErrors().empty());
}
