/*
 * Runs a MetalTextureState on a test device and checks what ends up in its records, textures,
 * samplers and encoder calls. The fixture builds the capabilities, the texture state, a queue and
 * a command state for each test, and ties the last two together through the end-of-pass hook.
 * Tests mostly go in through Upload2D and come back out through Read, which compares bytes on the
 * CPU side. Where the GPU has to act, RunPass ends a render encoder, which triggers the queued
 * copies, and waits for them. The map of textures handed to native code is shared by the whole
 * process, so it is emptied around each test.
 */
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalTextureState.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class MetalTextureStateTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        // Ids are reused between tests, so an entry left in the global map would make an upload
        // here look like one to a handed-out texture.
        ResetMetalNativeTextureMap();
        // The device's format usage decides which compressed formats are sampled as they are.
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        {
            // The capture ends with this block, which keeps the messages of capability detection
            // apart from those a test counts later.
            LogCapture quiet;
            InitMetalCaps(*device, MetalCapsInputs{}, GetGraphicsCaps(), caps);
        }
        // Set after detection so that it overrides the detected value; views in another format, as
        // the copy pair test makes them, depend on it.
        caps.hasTypedTextureViews = true;
        textures = std::make_unique<MetalTextureState>(*device, caps);
        queue = device->newCommandQueue();
        MetalCommandEnvironment environment;
        // The queue is read when the command state asks for it, not now, so the member has to stay
        // set for as long as the command state lives.
        environment.queues.mainQueue = [this] { return queue; };
        commands = std::make_unique<MetalCommandState>(environment, nullptr);
        // The hook holds a bare pointer to the texture state, so the command state must never
        // outlive it.
        commands->SetEndOfPassHook(&MetalTextureState::FlushPendingCopiesHook, textures.get());
    }
    void TearDown() override
    {
        // The command state goes first because its end-of-pass hook points into the texture state.
        commands.reset();
        textures.reset();
        ResetMetalNativeTextureMap();
        MetalTest::TearDown();
    }

    // The default format 4 takes four bytes per pixel. The real byte count of the vector is passed
    // on, so a test can hand over too little data on purpose.
    void Upload2D(uint32_t id, int width, int height, const std::vector<uint8_t>& data, TextureFormat format = 4, int mips = 1)
    {
        textures->UploadTexture(TextureID(id), kTexDim2D, format, data.data(), data.size(), 0, width, height, 1, mips, false);
    }

    // Assumes four bytes per pixel, and takes the size of the level rather than of the texture:
    // level 1 of a 4 x 2 texture is read as 2 x 1, which is 8 bytes.
    std::vector<uint8_t> Read(const MTLTextureRef& texture, uint32_t width, uint32_t height, uint32_t level = 0)
    {
        std::vector<uint8_t> bytes(width * height * 4);
        texture->getBytes(bytes.data(), width * 4, MTLRegionMake2D(0, 0, width, height), level);
        return bytes;
    }

    // One render pass, then the GPU runs everything committed.
    void RunPass()
    {
        MTLTextureDescriptor d;
        d.usage = MTLTextureUsageRenderTarget;
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = device->newTextureWithDescriptor(d);
        commands->BeginRenderEncoder(pass, false);
        // Ending the encoder runs the hook that records the pending copies, so it must come before
        // the commit. Waiting for completion then lets the CPU read the results.
        commands->EndRenderEncoder();
        commands->Commit(kMetalWaitCompleted);
    }

    // Declared before the texture state, which keeps a reference to it: members are destroyed in
    // reverse order, and a test can change a capability midway and have it take effect.
    MetalCaps caps;
    std::unique_ptr<MetalTextureState> textures;
    MTLCommandQueueRef queue;
    std::unique_ptr<MetalCommandState> commands;
};

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15. As 7 is odd, no value repeats
// within 256 bytes, and a shifted or swapped row shows up in a comparison.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}
}

TEST_F(MetalTextureStateTest, UploadsReachEveryLevelByteForByte)
{
    // 4 x 2 RGBA32 with a second level of 2 x 1.
    const std::vector<uint8_t> data = Pattern(4 * 2 * 4 + 2 * 1 * 4, 1);
    // The levels lie back to back: level 0 takes 4 * 2 * 4 = 32 bytes and level 1 the remaining 8,
    // which is where the comparisons below split the data.
    textures->UploadTexture(TextureID(20), kTexDim2D, 4, data.data(), data.size(), 0, 4, 2, 1, 2, true);
    const MetalTextureRecord* record = textures->GetRecord(TextureID(20));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture->pixelFormat(), MTLPixelFormatRGBA8Unorm_sRGB);
    EXPECT_EQ(record->texture->mipmapLevelCount(), 2u);
    EXPECT_EQ(Read(record->texture, 4, 2), std::vector<uint8_t>(data.begin(), data.begin() + 32));
    EXPECT_EQ(Read(record->texture, 2, 1, 1), std::vector<uint8_t>(data.begin() + 32, data.end()));

    // ARGB 4-4-4-4 is converted to the RGBA 4-4-4-4 layout Metal takes.
    const std::vector<uint8_t> grey(2 * 2 * 2, 0x55);
    // Every four-bit channel holds 5, so reordering the channels leaves the bytes unchanged and
    // the result can be compared with the input.
    Upload2D(21, 2, 2, grey, 2);
    const MTLTextureRef converted = textures->GetRecord(TextureID(21))->texture;
    EXPECT_EQ(converted->pixelFormat(), MTLPixelFormatABGR4Unorm);
    std::vector<uint8_t> back(8);
    // Two pixels of two bytes make a row of 4 bytes; Read cannot be used because it counts four
    // bytes per pixel.
    converted->getBytes(back.data(), 4, MTLRegionMake2D(0, 0, 2, 2), 0);
    EXPECT_EQ(back, grey);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalTextureStateTest, MipLevelsBelowTheBlockSizeAreNotMade)
{
    // `mips` is the count asked for and `levels` the count expected. For format 33 in 2D, 9 gives
    // 6 and 2 gives 1, so the cut applies to the count asked for but leaves at least one level.
    // Format 4 at size 256 has only 9 levels (256 down to 1), whatever more is asked. A 3D texture
    // of 2 x 2 x 8 gets 4 levels from its depth, while 8 array elements of 2 x 2 get 2.
    struct Case
    {
        TextureDimension dimension;
        TextureFormat format;
        int size, depth, mips;
        uint32_t levels;
    } cases[] = {
        {kTexDimCUBE, 33, 256, 1, 9, 5},
        {kTexDim2D, 33, 256, 1, 9, 6},
        {kTexDim2D, 33, 256, 1, 2, 1},
        {kTexDim2D, 4, 256, 1, 12, 9},
        {kTexDim2DArray, 4, 2, 8, 5, 2},  // array elements are not a size
        {kTexDim3D, 4, 2, 8, 5, 4},
    };
    uint32_t id = 30;
    for (const Case& c : cases)
    {
        // Null data makes the texture without filling it, which is enough to check levels. A fresh
        // id per case keeps an earlier record from playing a part.
        textures->UploadTexture(TextureID(id), c.dimension, c.format, nullptr, 0, 0, c.size, c.size, c.depth, c.mips, false);
        const MetalTextureRecord* record = textures->GetRecord(TextureID(id));
        ASSERT_NE(record, nullptr) << c.format << " " << c.dimension;
        EXPECT_EQ(record->texture->mipmapLevelCount(), c.levels) << c.format << " " << c.dimension;
        ++id;
    }
    Upload2D(50, 0, 4, {});
    EXPECT_EQ(textures->GetRecord(TextureID(50)), nullptr) << "a 2D upload with width 0 does nothing";

    // A compressed format the device cannot sample is decompressed to RGBA 8-8-8-8.
    LogCapture capture;
    // Eight bytes are one 4 x 4 block of this format.
    const std::vector<uint8_t> dxt(8, 0);
    Upload2D(51, 4, 4, dxt, 10);
    EXPECT_NE(capture.ConsoleText().find("WARNING: DXT texture format is not supported, decompressing texture\n"), std::string::npos);
    ASSERT_NE(textures->GetRecord(TextureID(51)), nullptr);
    EXPECT_EQ(textures->GetRecord(TextureID(51))->texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
}

TEST_F(MetalTextureStateTest, DataShorterThanItsImagesIsRefusedBeforeAnyCopy)
{
    LogCapture capture;
    // A 4 x 4 image of four-byte pixels needs 64 bytes, so this is one byte short.
    Upload2D(40, 4, 4, Pattern(63, 3));
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    const MetalTextureRecord* record = textures->GetRecord(TextureID(40));
    // The refused upload still leaves a record with a texture; only the copy is skipped, so its
    // pixels read as zero.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Read(record->texture, 4, 4), std::vector<uint8_t>(64, 0));

    // Region updates: nothing for ids without a record, and the texture checks the rectangle.
    const std::vector<uint8_t> row = Pattern(16, 9);
    textures->UpdateTextureRegion(TextureID(41), row.data(), 0, 0, 4, 1, 4);
    // Starting at x = 1, four pixels would reach column 5 of a texture 4 wide, so nothing may be
    // written.
    textures->UpdateTextureRegion(TextureID(40), row.data(), 1, 0, 4, 1, 4);
    EXPECT_EQ(Read(record->texture, 4, 4), std::vector<uint8_t>(64, 0));
    // The last row fits; it begins at byte 3 * 4 * 4 = 48.
    textures->UpdateTextureRegion(TextureID(40), row.data(), 0, 3, 4, 1, 4);
    EXPECT_EQ(Read(record->texture, 4, 4)[48], row[0]);
}

TEST_F(MetalTextureStateTest, IdsBeyondTheTableAreRefusedWithItsMessage)
{
    LogCapture capture;
    // 0x100000 is 1048576, one more than the largest id the table takes.
    Upload2D(0x100000, 1, 1, Pattern(4, 0));
    EXPECT_EQ(capture.Count("Resource ID out of range in UpdateResource: 1048576 (max is 1048575)"), 1);
    // Id 0 binds nothing and returns false, whereas a non-zero id without a record binds the
    // default texture and returns true.
    EXPECT_FALSE(textures->SetTexture(kMetalStageFragment, 0, 0, -1, TextureID()));
    EXPECT_TRUE(textures->SetTexture(kMetalStageFragment, 0, 0, -1, TextureID(0x100001)));
    EXPECT_EQ(capture.Count("Resource ID out of range in GetResource: 1048577 (max is 1048575)"), 1);
    EXPECT_EQ(textures->GetBoundTexture(kMetalStageFragment, 0), textures->GetDefaultTextureRecord().texture);
}

TEST_F(MetalTextureStateTest, AHandedOutTextureKeepsItsObjectAndReceivesNewContents)
{
    Upload2D(60, 2, 2, Pattern(16, 1));
    const MTLTextureRef handedOut = textures->GetNativeTexturePointer(TextureID(60));
    ASSERT_NE(handedOut, nullptr);
    EXPECT_EQ(textures->GetNativeTexturePointer(TextureID(60)), handedOut);

    const std::vector<uint8_t> fresh = Pattern(16, 100);
    // An upload of the same shape gives the record a new texture. Native code keeps the old
    // object, and a copy into it is queued.
    Upload2D(60, 2, 2, fresh);
    EXPECT_NE(textures->GetRecord(TextureID(60))->texture, handedOut);
    EXPECT_EQ(textures->GetNativeTexturePointer(TextureID(60)), handedOut);
    EXPECT_EQ(textures->GetPendingCopyCount(), 1u);
    RunPass();
    EXPECT_EQ(textures->GetPendingCopyCount(), 0u);
    EXPECT_EQ(Read(handedOut, 2, 2), fresh) << "copied at the end of the next render encoder";

    LogCapture capture;
    // A 4 x 4 image cannot be copied into the 2 x 2 object, so the change is logged and the next
    // request hands out the new texture.
    Upload2D(60, 4, 4, Pattern(64, 5));
    EXPECT_EQ(capture.Count("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr)."), 1);
    const MTLTextureRef next = textures->GetNativeTexturePointer(TextureID(60));
    EXPECT_NE(next, handedOut);
    EXPECT_EQ(next, textures->GetRecord(TextureID(60))->texture);
    Upload2D(60, 4, 4, Pattern(64, 6));
    EXPECT_EQ(capture.Count("You are reformatting texture"), 1) << "the same shape again";

    // Deleting has to clear both the global map and the record table.
    textures->DeleteTexture(TextureID(60));
    EXPECT_EQ(FindMetalNativeTexture(TextureID(60)), nullptr);
    EXPECT_EQ(textures->GetRecord(TextureID(60)), nullptr);
}

TEST_F(MetalTextureStateTest, RegisteringReplacesTheTextureAndKeepsTheSampler)
{
    Upload2D(70, 1, 1, Pattern(4, 0));
    GfxTextureSamplerSettings settings;
    settings.filterMode = 2, settings.wrapU = 1, settings.anisoLevel = 4, settings.hasMipMaps = true;
    textures->SetSamplerParams(TextureID(70), settings);
    MTLTextureDescriptor d;
    // Set only to show that registering a texture drops the secondary one, which would otherwise
    // still be used for copies.
    textures->SetSecondaryTexture(TextureID(70), device->newTextureWithDescriptor(d));
    const MTLTextureRef external = device->newTextureWithDescriptor(d);
    textures->RegisterTexture(TextureID(70), external);
    const MetalTextureRecord* record = textures->GetRecord(TextureID(70));
    EXPECT_EQ(record->texture, external);
    EXPECT_EQ(record->secondary, nullptr);
    // In order: filter, wrap U, V and W, anisotropy, and flags, whose bit 0 comes from hasMipMaps.
    EXPECT_EQ(record->sampler, (MetalSamplerDescription{2, 1, 0, 0, 4, 1}));
}

TEST_F(MetalTextureStateTest, BindingsGoToEncodersInRanges)
{
    Upload2D(80, 1, 1, Pattern(4, 0));
    Upload2D(81, 1, 1, Pattern(4, 1));
    EXPECT_TRUE(textures->SetTexture(kMetalStageFragment, 3, 3, -1, TextureID(80)));
    EXPECT_TRUE(textures->SetTexture(kMetalStageFragment, 7, 7, -1, TextureID(81)));
    MTLCommandBufferRef buffer = queue->commandBuffer();
    MTLTextureDescriptor d;
    d.usage = MTLTextureUsageRenderTarget;
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = device->newTextureWithDescriptor(d);
    std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    // Slots 3 and 7 were bound, so one range starting at 3 with 5 slots covers them, unused slots
    // between included. The last argument false asks for the recent range only.
    textures->ApplyStage(kMetalStageFragment, kMetalStageFragment, encoder.get(), nullptr, false);
    EXPECT_EQ(encoder->Calls(), (std::vector<std::string>{"setFragmentTextures:withRange: 3 5", "setFragmentSamplerStates:withRange: 3 5"}));
    EXPECT_EQ(encoder->FragmentBindings().textures[3], textures->GetRecord(TextureID(80))->texture);

    // The same texture again changes nothing; the recent range is empty after applying.
    EXPECT_TRUE(textures->SetTexture(kMetalStageFragment, 3, 3, -1, TextureID(80)));
    textures->ApplyStage(kMetalStageFragment, kMetalStageFragment, encoder.get(), nullptr, false);
    EXPECT_EQ(encoder->Calls().size(), 2u);
    // A new encoder gets every slot ever bound.
    caps.bindSamplersOneByOne = true;
    // This sends the all-time range, again 3 to 7: the texture call is counted a second time, and
    // the samplers now take five single calls.
    textures->ApplyRenderStages(*encoder);
    EXPECT_EQ(encoder->CountCalls("setFragmentTextures:withRange: 3 5"), 2u);
    EXPECT_EQ(encoder->CountCalls("setFragmentSamplerState:atIndex:"), 5u);
    // Metal requires an encoder to be ended before it is released.
    encoder->endEncoding();

    // Unknown ids bind the transparent 4 x 4 default with a point, clamp sampler.
    textures->SetTexture(kMetalStageVertex, 0, 0, -1, TextureID(999));
    const MTLTextureRef fallback = textures->GetBoundTexture(kMetalStageVertex, 0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->width(), 4u);
    EXPECT_EQ(Read(fallback, 4, 4), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(textures->GetSamplerState(textures->GetDefaultTextureRecord().sampler)->label(), "Sampler_flt0_wrap111");
}

TEST_F(MetalTextureStateTest, SamplersAreMadeOncePerDescription)
{
    const MTLSamplerStateRef a = textures->GetSamplerState(MetalSamplerDescription{1, 0, 0, 0, 0, 0});
    EXPECT_EQ(textures->GetSamplerState(MetalSamplerDescription{1, 0, 0, 0, 0, 0}), a);
    const MTLSamplerStateRef b = textures->GetSamplerState(MetalSamplerDescription{1, 0, 0, 0, 0, 1});
    EXPECT_NE(b, a) << "the mip-map flag is part of the key";
    EXPECT_EQ(b->descriptor().mipFilter, a->descriptor().mipFilter) << "but builds the same sampler";
    // Anisotropy 32 is limited to 16, and wrap mode 3 (mirror once) ends up as plain mirroring,
    // like mode 2.
    const MTLSamplerStateRef anisotropic = textures->GetSamplerState(MetalSamplerDescription{2, 2, 3, 1, 32, 0});
    ASSERT_NE(anisotropic, nullptr);
    EXPECT_EQ(anisotropic->descriptor().maxAnisotropy, 16u);
    EXPECT_EQ(anisotropic->descriptor().mipFilter, MTLSamplerMipFilterLinear);
    EXPECT_EQ(anisotropic->descriptor().sAddressMode, MTLSamplerAddressModeMirrorRepeat);
    EXPECT_EQ(anisotropic->descriptor().tAddressMode, MTLSamplerAddressModeMirrorRepeat);
    EXPECT_EQ(anisotropic->descriptor().rAddressMode, MTLSamplerAddressModeClampToEdge);
    EXPECT_EQ(textures->GetSamplerCacheSize(), 3u);
}

TEST_F(MetalTextureStateTest, CopyPairsViewOrConvertDifferentFormats)
{
    Upload2D(90, 2, 2, Pattern(16, 0));                        // RGBA8
    Upload2D(91, 2, 2, Pattern(16, 0), 14);                    // BGRA8, renderable
    Upload2D(92, 2, 2, Pattern(8, 0), 15);                     // R half
    // The temporary vector lives until the call has returned, so the pointer stays valid during
    // the upload.
    textures->UploadTexture(TextureID(93), kTexDim2D, 18, Pattern(16, 0).data(), 16, 0, 2, 2, 1, 1, false);  // R float
    // The destination's format can be rendered to, so no view is made and the caller is told to
    // convert by drawing.
    MetalTextureCopyPair converting(*textures, caps, TextureID(90), TextureID(91), false);
    EXPECT_FALSE(converting.sameFormat);
    EXPECT_EQ(converting.destination, textures->GetRecord(TextureID(91))->texture);
    MetalTextureCopyPair forced(*textures, caps, TextureID(90), TextureID(91), true);
    EXPECT_TRUE(forced.sameFormat);
    EXPECT_EQ(forced.destination->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(forced.destination->parentTexture(), textures->GetRecord(TextureID(91))->texture);
    // One side without a record empties both, so a caller cannot end up with half a pair.
    MetalTextureCopyPair missing(*textures, caps, TextureID(90), TextureID(0x100005), false);
    EXPECT_EQ(missing.source, nullptr);
    EXPECT_EQ(missing.destination, nullptr);
    EXPECT_EQ(converting.sliceCount, 1u);
    EXPECT_EQ(converting.levelCount, 1u);
}
