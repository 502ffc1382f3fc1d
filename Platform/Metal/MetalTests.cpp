#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "Platform/Base/Half.h"
#include "Platform/Metal/Metal.h"

namespace
{
class MetalStandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFloatToHalfTable();
        // The validation record, the protocol table and the class bundle outlive a test, so
        // whatever an earlier test removed or reported has to be undone here.
        MetalClearValidationErrors();
        MetalResetProtocolMethods();
        MetalFrameworkBundle::Get().Reset();
        device = MTLCreateSystemDefaultDevice();
        queue = device->newCommandQueue();
    }
    void TearDown() override { MetalClearValidationErrors(); }

    // Searches everything recorded since the last clear, not just the newest message. A test that
    // expects the same text twice must clear the record in between, or the older message satisfies
    // the second check.
    static bool Reported(const std::string& fragment)
    {
        for (const std::string& error : MetalValidationErrors())
        {
            if (error.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

    MTLTextureRef Texture(MTLPixelFormat format, uint32_t width, uint32_t height, uint32_t levels = 1, MTLTextureUsage usage = 5, uint32_t samples = 1)
    {
        MTLTextureDescriptor d;
        d.pixelFormat = format, d.width = width, d.height = height, d.mipmapLevelCount = levels, d.usage = usage, d.sampleCount = samples;
        // The type has to follow the sample count, because the device refuses several samples on a
        // type that is not multisample.
        d.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        return device->newTextureWithDescriptor(d);
    }

    MTLDeviceRef device;
    MTLCommandQueueRef queue;
};

TEST_F(MetalStandInTest, TextureBytesRoundTripThroughRegionsOfLevelsAndSlices)
{
    MTLTextureDescriptor d;
    d.textureType = MTLTextureType2DArray;
    // Each level halves the size: level 2 of 8 x 4 is 2 x 1.
    d.width = 8, d.height = 4, d.arrayLength = 3, d.mipmapLevelCount = 3;
    MTLTextureRef texture = device->newTextureWithDescriptor(d);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->LevelSize(2).width, 2u);
    EXPECT_EQ(texture->LevelSize(2).height, 1u);

    uint8_t pixels[2 * 3 * 4];
    // Values start at 1 so that a written byte can be told from an untouched zero.
    for (size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = uint8_t(i + 1);
    // Covers columns 5 and 6 of rows 1 to 3 in slice 2, level 0. Two texels of 4 bytes make the 8
    // bytes per row.
    texture->replaceRegion(MTLRegionMake2D(5, 1, 2, 3), 0, 2, pixels, 8, 0);
    uint8_t back[2 * 3 * 4] = {};
    texture->getBytes(back, 8, 0, MTLRegionMake2D(5, 1, 2, 3), 0, 2);
    EXPECT_EQ(std::memcmp(pixels, back, sizeof(pixels)), 0);
    // Slices and levels are separate images, and the texels around the region stay zero.
    const uint8_t* slice2 = texture->LevelBytes(0, 2);
    // Texel (5, 1) starts at byte (1 * 8 + 5) * 4 = 52 and holds the first source byte, 1. Its
    // left neighbour at byte 48 and the same texel in slice 1 were never written.
    EXPECT_EQ(slice2[(1 * 8 + 5) * 4], 1);
    EXPECT_EQ(slice2[(1 * 8 + 4) * 4], 0);
    EXPECT_EQ(texture->LevelBytes(0, 1)[(1 * 8 + 5) * 4], 0);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalStandInTest, CpuCopiesBreakingMetalsRulesCopyNothing)
{
    MTLTextureRef texture = Texture(MTLPixelFormatRGBA8Unorm, 4, 4, 2);
    MTLTextureDescriptor privateDescriptor;
    privateDescriptor.storageMode = MTLStorageModePrivate;
    MTLTextureRef privateTexture = device->newTextureWithDescriptor(privateDescriptor);
    MTLTextureRef compressed = Texture(MTLPixelFormatETC2_RGB8, 8, 8);
    MTLTextureRef pvrtc = Texture(MTLPixelFormatPVRTC_RGBA_4BPP, 8, 8);
    uint8_t bytes[256] = {1};
    // Each case breaks one rule. The plain texture is 4 x 4 with levels 0 and 1, so level 2 does
    // not exist, a region from x = 2 with width 3 ends at 5, and level 1 is only 2 wide. A row of
    // 4 texels needs 16 bytes, so 15 is too few. ETC2 regions must start on a 4-texel block, which
    // x = 2 does not. PVRTC takes whole levels only, with 0 for the row size.
    struct Case
    {
        MTLTexture* texture;
        MTLRegion region;
        uint32_t level, slice, bytesPerRow;
        const char* error;
    } cases[] = {
        {texture.get(), MTLRegionMake2D(0, 0, 4, 4), 2, 0, 16, "mip level out of range"},
        {texture.get(), MTLRegionMake2D(0, 0, 4, 4), 0, 1, 16, "slice out of range"},
        {texture.get(), MTLRegionMake2D(2, 0, 3, 1), 0, 0, 16, "region outside the level"},
        {texture.get(), MTLRegionMake2D(0, 0, 3, 2), 1, 0, 16, "region outside the level"},
        {texture.get(), MTLRegionMake2D(0, 0, 4, 1), 0, 0, 15, "bytes per row below"},
        {privateTexture.get(), MTLRegionMake2D(0, 0, 1, 1), 0, 0, 4, "private or memoryless"},
        {compressed.get(), MTLRegionMake2D(2, 0, 4, 4), 0, 0, 16, "block bounds"},
        {pvrtc.get(), MTLRegionMake2D(0, 0, 8, 8), 0, 0, 16, "bytes per row and per image of 0"},
        {pvrtc.get(), MTLRegionMake2D(0, 0, 4, 4), 0, 0, 0, "whole level"},
    };
    for (const Case& c : cases)
    {
        // Two cases expect the same message, so the record is emptied for each one.
        MetalClearValidationErrors();
        c.texture->replaceRegion(c.region, c.level, c.slice, bytes, c.bytesPerRow, 0);
        EXPECT_TRUE(Reported(c.error)) << c.error;
    }
    // The first source byte is 1, so a zero here shows that the refused copies wrote nothing,
    // including the one that failed only on its row size.
    EXPECT_EQ(texture->LevelBytes(0, 0)[0], 0);

    // PVRTC levels are at least two blocks each way: an 8 x 8 4-bpp level is 2 x 2 blocks.
    MetalClearValidationErrors();
    pvrtc->replaceRegion(MTLRegionMake2D(0, 0, 8, 8), 0, 0, bytes, 0, 0);
    EXPECT_TRUE(MetalValidationErrors().empty());
    // Four blocks of 8 bytes make 32. The 4 x 4 texture below covers a single block by its size,
    // yet is also stored as 2 x 2 blocks.
    EXPECT_EQ(pvrtc->LevelByteCount(0), 32u);
    EXPECT_EQ(Texture(MTLPixelFormatPVRTC_RGBA_4BPP, 4, 4)->LevelByteCount(0), 32u);
}

TEST_F(MetalStandInTest, DevicesRefuseDescriptorsMetalRefuses)
{
    MTLTextureDescriptor d;
    // Applies one change to a fresh copy of the descriptor, so the cases cannot affect each other.
    auto refused = [&](auto change) {
        MTLTextureDescriptor copy = d;
        change(copy);
        return device->newTextureWithDescriptor(copy) == nullptr;
    };
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.width = 0; }));
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.mipmapLevelCount = 2; }));
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.sampleCount = 4; }));  // not a multisample type
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.textureType = MTLTextureType2DMultisample, x.sampleCount = 8; }));
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.textureType = MTLTextureTypeCube, x.width = 4, x.height = 2; }));
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.pixelFormat = MTLPixelFormatInvalid; }));
    EXPECT_FALSE(refused([](MTLTextureDescriptor& x) { x.textureType = MTLTextureType2DMultisample, x.sampleCount = 4, x.usage = 4; }));
    // Replaces the list of supported counts, so 2 samples are now refused even with a multisample
    // type.
    device->SetSupportedSampleCounts({1, 4});
    EXPECT_TRUE(refused([](MTLTextureDescriptor& x) { x.textureType = MTLTextureType2DMultisample, x.sampleCount = 2, x.usage = 4; }));

    EXPECT_TRUE(device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2));
    // With an empty list even the family 1 feature set is denied.
    device->SetSupportedFeatureSets({});
    EXPECT_FALSE(device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3));
    EXPECT_EQ(device->newBufferWithLength(0, 0), nullptr);
    MTLSamplerDescriptor anisotropic;
    // Metal allows an anisotropy of 1 to 16.
    anisotropic.maxAnisotropy = 32;
    EXPECT_EQ(device->newSamplerStateWithDescriptor(anisotropic), nullptr);
}

TEST_F(MetalStandInTest, BuffersHeapsAndViewsShareOrHideTheirBytes)
{
    const uint8_t data[4] = {9, 8, 7, 6};
    MTLBufferRef shared = device->newBufferWithBytes(data, 4, 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(std::memcmp(shared->contents(), data, 4), 0);
    // Private storage cannot be reached by the CPU, so contents() gives null although the buffer
    // exists.
    MTLBufferRef gpuOnly = device->newBufferWithLength(16, MTLResourceStorageModePrivate);
    EXPECT_EQ(gpuOnly->contents(), nullptr);
    EXPECT_EQ(gpuOnly->storageMode(), MTLStorageModePrivate);

    MTLHeapRef heap = device->newHeapWithDescriptor(MTLHeapDescriptor{1024, MTLStorageModePrivate});
    MTLBufferRef a = heap->newBufferWithLength(600, MTLResourceStorageModePrivate);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->heap(), heap);
    // The heap places buffers in steps of 256 bytes: 600 rounds up to 768. Another 512 would reach
    // 1280, beyond the heap's 1024, so the next request fails.
    EXPECT_EQ(heap->usedSize(), 768u);
    EXPECT_EQ(heap->newBufferWithLength(512, MTLResourceStorageModePrivate), nullptr);  // full
    // Gives the 768 bytes back for reuse while the buffer object itself lives on, so the same
    // request for 512 now fits.
    a->makeAliasable();
    EXPECT_NE(heap->newBufferWithLength(512, MTLResourceStorageModePrivate), nullptr);
    EXPECT_EQ(heap->newBufferWithLength(16, 0), nullptr);  // another storage mode
    shared->makeAliasable();
    EXPECT_TRUE(Reported("not placed in a heap"));

    MTLTextureRef texture = Texture(MTLPixelFormatRGBA8Unorm, 2, 2, 2, 1 | MTLTextureUsagePixelFormatView);
    // The view starts at level 1 of the texture, so its own level 0 is the texture's level 1. The
    // write through the view is then read back from the texture, which proves that both share
    // storage.
    MTLTextureRef view = texture->newTextureViewWithPixelFormat(MTLPixelFormatBGRA8Unorm, MTLTextureType2D, MTLRange{1, 1}, MTLRange{0, 1});
    ASSERT_NE(view, nullptr);
    const uint8_t texel[4] = {1, 2, 3, 4};
    view->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, texel, 4);
    EXPECT_EQ(std::memcmp(texture->LevelBytes(1, 0), texel, 4), 0);
    // Levels 0 to 2 are asked for, but the texture has only two.
    EXPECT_EQ(texture->newTextureViewWithPixelFormat(MTLPixelFormatR32Float, MTLTextureType2D, MTLRange{0, 3}, MTLRange{0, 1}), nullptr);
    // Without the pixel format view usage, only a change between a format and its sRGB twin is
    // allowed. Reordered channels or another format of the same texel size are refused.
    EXPECT_EQ(Texture(MTLPixelFormatRGBA8Unorm, 2, 2)->newTextureViewWithPixelFormat(MTLPixelFormatBGRA8Unorm), nullptr);
    EXPECT_NE(Texture(MTLPixelFormatRGBA8Unorm, 2, 2)->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB), nullptr);
    EXPECT_EQ(Texture(MTLPixelFormatRGBA8Unorm, 2, 2)->newTextureViewWithPixelFormat(MTLPixelFormatRG16Float), nullptr);
}

TEST_F(MetalStandInTest, CommandBuffersCompleteInQueueOrderWithHandlersAndGpuTimes)
{
    MTLCommandQueueRef other = device->newCommandQueue();
    MTLCommandBufferRef first = queue->commandBuffer();
    MTLCommandBufferRef second = queue->commandBuffer();
    MTLCommandBufferRef elsewhere = other->commandBuffer();
    // No completion thread runs in this test, so the handlers are called on this thread and the
    // vector needs no lock.
    std::vector<std::string> order;
    first->addScheduledHandler([&](MTLCommandBuffer&) { order.push_back("first scheduled"); });
    first->addCompletedHandler([&](MTLCommandBuffer& buffer) { order.push_back("first done " + std::to_string(buffer.GPUEndTime() - buffer.GPUStartTime())); });
    second->addCompletedHandler([&](MTLCommandBuffer&) { order.push_back("second done"); });
    elsewhere->addCompletedHandler([&](MTLCommandBuffer&) { order.push_back("elsewhere done"); });

    // Enqueueing reserves the place in the queue before the commit. The second buffer can
    // therefore be committed but not scheduled, while the buffer on the other queue is scheduled
    // at once.
    first->enqueue();
    second->commit();  // enqueued behind the first, which is not committed yet
    elsewhere->commit();
    EXPECT_EQ(first->status(), MTLCommandBufferStatusEnqueued);
    EXPECT_EQ(second->status(), MTLCommandBufferStatusCommitted);
    EXPECT_EQ(elsewhere->status(), MTLCommandBufferStatusScheduled);
    // The argument is the GPU time the buffer takes. The clock is shared by both queues: the other
    // buffer ends at 0.5, and the first buffer later starts at 0.5.
    EXPECT_TRUE(device->Timeline().CompleteNext(0.5));  // only the other queue may run
    EXPECT_FALSE(device->Timeline().CompleteNext());
    // Unblocks the queue, so both of its buffers now complete, in the order of enqueueing.
    first->commit();
    EXPECT_EQ(device->Timeline().CompleteAll(), 2u);
    EXPECT_EQ(device->Timeline().PendingCount(), 0u);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "elsewhere done");
    EXPECT_EQ(order[1], "first scheduled");
    // Only the 13 characters up to the decimal point are compared, so the test asks for a default
    // duration below one second and not for its exact value.
    EXPECT_EQ(order[2].substr(0, 13), "first done 0.");
    EXPECT_EQ(order[3], "second done");
    EXPECT_DOUBLE_EQ(elsewhere->GPUEndTime(), 0.5);
    EXPECT_DOUBLE_EQ(first->GPUStartTime(), 0.5);

    // Metal's rules on the way: handlers and commits only before the commit.
    first->addCompletedHandler([](MTLCommandBuffer&) {});
    first->commit();
    EXPECT_TRUE(Reported("addCompletedHandler: on a committed command buffer"));
    EXPECT_TRUE(Reported("commit: the command buffer was committed already"));
}

TEST_F(MetalStandInTest, WaitsRunTheTimelineByHandAndRefuseWaitsThatCouldNeverEnd)
{
    MTLCommandBufferRef blocker = queue->commandBuffer();
    MTLCommandBufferRef waiter = queue->commandBuffer();
    blocker->enqueue();
    waiter->commit();
    // No completion thread runs, so the wait itself has to drive the timeline. The blocker ahead
    // is not committed, so the wait could not end; it reports this and returns with the status
    // unchanged.
    waiter->waitUntilCompleted();
    EXPECT_TRUE(Reported("never committed"));
    EXPECT_EQ(waiter->status(), MTLCommandBufferStatusCommitted);
    blocker->commit();
    // Now the same wait completes the blocker first, as it is ahead in the queue, and then the
    // waiter.
    waiter->waitUntilCompleted();
    EXPECT_EQ(blocker->status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(waiter->status(), MTLCommandBufferStatusCompleted);
    queue->commandBuffer()->waitUntilScheduled();
    EXPECT_TRUE(Reported("waitUntilScheduled: on a command buffer that is not committed"));
}

TEST_F(MetalStandInTest, TheCompletionThreadRunsHandlersOffTheCallingThread)
{
    device->Timeline().StartCompletionThread();
    // Atomic because the completion thread raises it and this thread reads it. The plain thread id
    // below is written by the first handler and read only after the wait on the last buffer.
    std::atomic<int> completed{0};
    std::thread::id handlerThread;
    std::vector<MTLCommandBufferRef> buffers;
    for (int i = 0; i < 8; ++i)
    {
        MTLCommandBufferRef buffer = queue->commandBuffer();
        // The index is captured by value because the loop variable changes before the handler may
        // run; the other locals are captured by reference and must outlive the handlers.
        buffer->addCompletedHandler([&, i](MTLCommandBuffer&) {
            if (i == 0)
                handlerThread = std::this_thread::get_id();
            // fetch_add returns the count before the addition, so handler i sees i only when the
            // handlers run in commit order.
            EXPECT_EQ(completed.fetch_add(1), i);
        });
        buffer->commit();
        buffers.push_back(buffer);
    }
    // Buffers of one queue complete in order, so waiting for the last one covers all eight,
    // handlers included.
    buffers.back()->waitUntilCompleted();
    EXPECT_EQ(completed.load(), 8);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    device->Timeline().StopCompletionThread();
}

TEST_F(MetalStandInTest, LoadActionsClearAndStoreActionsResolveWhenTheGpuRuns)
{
    MTLTextureRef msaa = Texture(MTLPixelFormatBGRA8Unorm, 4, 2, 1, MTLTextureUsageRenderTarget, 4);
    MTLTextureRef resolved = Texture(MTLPixelFormatBGRA8Unorm, 4, 2);
    MTLTextureDescriptor depthDescriptor;
    depthDescriptor.pixelFormat = MTLPixelFormatDepth32Float, depthDescriptor.width = 4, depthDescriptor.height = 2, depthDescriptor.usage = 4;
    depthDescriptor.textureType = MTLTextureType2DMultisample, depthDescriptor.sampleCount = 4;
    MTLTextureRef depth = device->newTextureWithDescriptor(depthDescriptor);
    ASSERT_NE(msaa, nullptr);
    ASSERT_NE(depth, nullptr);

    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = msaa;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].clearColor = MTLClearColor{1.0, 0.5, 0.0, 1.0};
    // Unknown leaves the choice open until encoding. Metal requires the real store action to be
    // set before endEncoding, which setColorStoreAction does below.
    pass.colorAttachments[0].storeAction = MTLStoreActionUnknown;
    pass.colorAttachments[0].resolveTexture = resolved;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = MTLLoadActionClear;
    pass.depthAttachment.clearDepth = 0.25;
    MTLCommandBufferRef buffer = queue->commandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    ASSERT_NE(encoder, nullptr);
    encoder->setColorStoreAction(MTLStoreActionMultisampleResolve, 0);
    encoder->endEncoding();
    buffer->commit();
    EXPECT_EQ(resolved->LevelBytes(0, 0)[0], 0);  // nothing happens before the GPU runs
    buffer->waitUntilCompleted();

    // The bytes follow the BGRA order: blue 0, green 0.5 * 255 = 127.5 rounded to 128, red and
    // alpha 255.
    const uint8_t expected[4] = {0, 128, 255, 255};
    // Texel 7 is the last one of the 4 x 2 image, so the resolve has to reach its far corner.
    EXPECT_EQ(std::memcmp(resolved->LevelBytes(0, 0) + 7 * 4, expected, 4), 0);
    float depthValue = 0.0f;
    // Reads the second stored depth value. 0.25 has an exact float form, so it can be compared
    // with ==.
    std::memcpy(&depthValue, depth->LevelBytes(0, 0) + 4, 4);
    EXPECT_EQ(depthValue, 0.25f);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalStandInTest, ClearColoursAreEncodedPerFormat)
{
    // The expected bytes are in memory order. In the sRGB case a linear 0.5 becomes about 0.735,
    // so 188, while alpha is not curved and stays 128. The value 2.0 is clamped to 255. In the
    // 5-6-5 format full red fills the top five bits, 0xF800, stored low byte first. As half floats
    // 1.0 is 0x3C00 and -2.0 is 0xC000.
    struct Case
    {
        MTLPixelFormat format;
        MTLClearColor color;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {MTLPixelFormatRGBA8Unorm, {0.0, 1.0, 0.5, 0.2}, {0, 255, 128, 51}},
        {MTLPixelFormatRGBA8Unorm_sRGB, {0.5, 0.0, 1.0, 0.5}, {188, 0, 255, 128}},
        {MTLPixelFormatR8Unorm, {2.0, 0.0, 0.0, 1.0}, {255}},
        {MTLPixelFormatB5G6R5Unorm, {1.0, 0.0, 0.0, 1.0}, {0x00, 0xF8}},
        {MTLPixelFormatRGBA16Float, {1.0, -2.0, 0.0, 1.0}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3C}},
    };
    for (const Case& c : cases)
    {
        uint8_t texel[16] = {};
        ASSERT_TRUE(MTLEncodeClearColor(c.format, c.color, texel)) << c.format;
        // Compares only as many bytes as the format's texel has; the rest of the array is unused.
        EXPECT_EQ(std::vector<uint8_t>(texel, texel + c.bytes.size()), c.bytes) << c.format;
    }
    uint8_t texel[16];
    // A format without an encoding is answered with false.
    EXPECT_FALSE(MTLEncodeClearColor(MTLPixelFormatRG11B10Float, MTLClearColor{}, texel));
}

TEST_F(MetalStandInTest, EncodersFollowMetalsRules)
{
    MTLTextureRef color = Texture(MTLPixelFormatBGRA8Unorm, 4, 4);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    MTLCommandBufferRef buffer = queue->commandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> render = buffer->renderCommandEncoderWithDescriptor(pass);
    ASSERT_NE(render, nullptr);
    // A command buffer has at most one open encoder, so this request gives null until the render
    // encoder ends.
    EXPECT_EQ(buffer->blitCommandEncoder(), nullptr);
    EXPECT_TRUE(Reported("another encoder is still open"));

    MTLBufferRef vertices = device->newBufferWithLength(64, 0);
    // Index 30 is the last valid buffer slot and 31 is the first refused one. The binding at 30 is
    // checked further down, in the recorded draw.
    render->setVertexBuffer(vertices, 0, 30);
    render->setVertexBuffer(vertices, 0, 31);
    EXPECT_TRUE(Reported("buffer index above 30"));
    render->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    EXPECT_TRUE(Reported("no render pipeline state is set"));

    MTLRenderPipelineDescriptor matching;
    matching.colorPixelFormats[0] = MTLPixelFormatBGRA8Unorm;
    // Each of these pipelines differs from the pass in one property only, so each must bring out
    // its own message.
    MTLRenderPipelineDescriptor wrongFormat = matching;
    wrongFormat.colorPixelFormats[0] = MTLPixelFormatRGBA8Unorm;
    MTLRenderPipelineDescriptor wrongDepth = matching;
    wrongDepth.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
    MTLRenderPipelineDescriptor wrongSamples = matching;
    wrongSamples.sampleCount = 4;
    const std::pair<MTLRenderPipelineDescriptor, const char*> refused[] = {
        {wrongFormat, "colour format 0 differs"}, {wrongDepth, "depth format differs"}, {wrongSamples, "sample count differs"}};
    for (const auto& [descriptor, error] : refused)
    {
        MetalClearValidationErrors();
        render->setRenderPipelineState(device->newRenderPipelineStateWithDescriptor(descriptor));
        render->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        EXPECT_TRUE(Reported(error)) << error;
    }
    // A draw that breaks a rule is reported and not recorded.
    EXPECT_TRUE(render->Draws().empty());

    MetalClearValidationErrors();
    render->setRenderPipelineState(device->newRenderPipelineStateWithDescriptor(matching));
    // 40 indices of 2 bytes need 80 bytes, but the buffer holds 64.
    render->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 40, MTLIndexTypeUInt16, vertices, 0);
    EXPECT_TRUE(Reported("outside the index buffer"));
    render->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 2);
    ASSERT_EQ(render->Draws().size(), 1u);
    // The buffer was bound before any pipeline was set and is still bound for this draw.
    EXPECT_EQ(render->Draws()[0].vertex.buffers[30].buffer, vertices);
    EXPECT_EQ(render->Draws()[0].instanceCount, 2u);

    // Patches need a vertex function that takes them and a factor buffer.
    MetalClearValidationErrors();
    // The current pipeline has no vertex function made for patches, so this is refused before the
    // factor buffer matters.
    render->drawPatches(3, 0, 1, nullptr, 0, 1, 0);
    EXPECT_TRUE(Reported("takes no patches"));
    NSErrorRef error;
    // The patch attribute in the source is what makes the function usable with drawPatches.
    MTLLibraryRef library = device->newLibraryWithSource("[[patch(triangle, 3)]]\nvertex float4 domain() { return float4(0); }\n", MTLCompileOptions(), &error);
    ASSERT_NE(library, nullptr);
    MTLRenderPipelineDescriptor tessellated = matching;
    tessellated.vertexFunction = library->newFunctionWithName("domain");
    render->setRenderPipelineState(device->newRenderPipelineStateWithDescriptor(tessellated));
    // The pipeline now takes patches, so the same call fails on the missing factor buffer instead.
    render->drawPatches(3, 0, 1, nullptr, 0, 1, 0);
    EXPECT_TRUE(Reported("no tessellation factor buffer"));
    render->setTessellationFactorBuffer(vertices, 16, 0);
    render->drawPatches(3, 0, 5, nullptr, 0, 1, 0);
    ASSERT_EQ(render->Draws().size(), 2u);
    EXPECT_TRUE(render->Draws()[1].patches);
    EXPECT_EQ(render->Draws()[1].count, 5u);
    EXPECT_EQ(render->Draws()[1].tessellationFactorOffset, 16u);
    render->endEncoding();
    render->endEncoding();
    EXPECT_TRUE(Reported("the encoder has ended"));

    // The render encoder has ended, so the same command buffer can open another encoder.
    std::shared_ptr<MTLComputeCommandEncoder> compute = buffer->computeCommandEncoder();
    ASSERT_NE(compute, nullptr);
    MTLComputePipelineDescriptor kernel;
    kernel.maxTotalThreadsPerThreadgroup = 256;
    compute->setComputePipelineState(device->newComputePipelineStateWithDescriptor(kernel));
    // 16 * 16 * 2 is 512 threads, above the pipeline's limit of 256. The next call asks for
    // exactly 256, which is allowed and is the only dispatch recorded.
    compute->dispatchThreadgroups(MTLSize{4, 1, 1}, MTLSize{16, 16, 2});
    EXPECT_TRUE(Reported("threads per threadgroup out of range"));
    compute->dispatchThreadgroups(MTLSize{4, 1, 1}, MTLSize{16, 16, 1});
    EXPECT_EQ(compute->Dispatches().size(), 1u);
    // The compute encoder is left open on purpose to bring out the report.
    buffer->commit();
    EXPECT_TRUE(Reported("commit: an encoder is still open"));

    MetalClearValidationErrors();
    MTLRenderPassDescriptor memoryless;
    MTLTextureDescriptor d;
    d.usage = MTLTextureUsageRenderTarget, d.storageMode = MTLStorageModeMemoryless;
    memoryless.colorAttachments[0].texture = device->newTextureWithDescriptor(d);
    // Memoryless storage has no memory behind it to keep a result, so the pass is refused and no
    // encoder is returned.
    memoryless.colorAttachments[0].storeAction = MTLStoreActionStore;
    EXPECT_EQ(queue->commandBuffer()->renderCommandEncoderWithDescriptor(memoryless), nullptr);
    EXPECT_TRUE(Reported("memoryless attachment is loaded or stored"));
    // A pass without any attachment gives no encoder either.
    EXPECT_EQ(queue->commandBuffer()->renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor{}), nullptr);
}

TEST_F(MetalStandInTest, BlitsCopyAndFillByteForByteOnCompletion)
{
    MTLBufferRef source = device->newBufferWithLength(64, 0);
    // Each source byte equals its own offset, so a copied byte shows where it came from.
    for (int i = 0; i < 64; ++i)
        static_cast<uint8_t*>(source->contents())[i] = uint8_t(i);
    MTLBufferRef destination = device->newBufferWithLength(64, 0);
    MTLTextureRef texture = Texture(MTLPixelFormatRGBA8Unorm, 4, 4);
    MTLTextureRef copy = Texture(MTLPixelFormatRGBA8Unorm_sRGB, 4, 4);

    MTLCommandBufferRef buffer = queue->commandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> blit = buffer->blitCommandEncoder();
    blit->copyFromBuffer(source, 8, destination, 0, 16);
    // Bytes 60 to 67 would pass the end at 64. The copy is reported while encoding and leaves the
    // valid copy before it unaffected.
    blit->copyFromBuffer(source, 60, destination, 0, 8);
    EXPECT_TRUE(Reported("a range lies outside its buffer"));
    blit->fillBuffer(destination, MTLRange{32, 4}, 0xAB);
    // The blits run in the order they were encoded, and these three form a chain: buffer to
    // texture, texture to copy, copy back to buffer. With 8 bytes per row, source bytes 0 to 7
    // land in texture row 2 and bytes 8 to 15 in row 3.
    blit->copyFromBufferToTexture(source, 0, 8, 0, MTLSize{2, 2, 1}, texture, 0, 0, MTLOrigin{2, 2, 0});
    // Copies between the plain and the sRGB format move the raw bytes, with no colour conversion,
    // which is why the final bytes equal the source.
    blit->copyFromTexture(texture, 0, 0, MTLOrigin{2, 2, 0}, MTLSize{2, 2, 1}, copy, 0, 0, MTLOrigin{0, 0, 0});
    blit->copyFromTextureToBuffer(copy, 0, 0, MTLOrigin{0, 1, 0}, MTLSize{2, 1, 1}, destination, 48, 8, 0);
    // A 2 x 2 region from (3, 3) would end at 5 in a 4 x 4 level.
    blit->copyFromTexture(texture, 0, 0, MTLOrigin{3, 3, 0}, MTLSize{2, 2, 1}, copy, 0, 0, MTLOrigin{0, 0, 0});
    EXPECT_TRUE(Reported("region outside the level"));
    blit->endEncoding();
    buffer->commit();
    // Still zero after the commit; the copy that puts 8 here runs during the wait.
    EXPECT_EQ(static_cast<uint8_t*>(destination->contents())[0], 0);
    buffer->waitUntilCompleted();

    const uint8_t* out = static_cast<uint8_t*>(destination->contents());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 8 + i);
    EXPECT_EQ(out[32], 0xAB);
    // The fill covers bytes 32 to 35, so 36 is the first one it must leave alone.
    EXPECT_EQ(out[36], 0);
    // Row 1 of the copy is row 3 of the texture: source bytes 8 to 15.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[48 + i], 8 + i);
}

TEST_F(MetalStandInTest, ClassesProtocolsAndAutoreleaseScopes)
{
    MetalFrameworkBundle& bundle = MetalFrameworkBundle::Get();
    for (const char* name : {"MTLTextureDescriptor", "MTLHeapDescriptor", "MTLAttributeDescriptor", "MTLRenderPassStencilAttachmentDescriptor"})
        EXPECT_NE(bundle.classNamed(name), nullptr) << name;
    EXPECT_EQ(bundle.classNamed("MTLNoSuchDescriptor"), nullptr);
    bundle.HideClassForTests("MTLHeapDescriptor");
    EXPECT_EQ(bundle.classNamed("MTLHeapDescriptor"), nullptr);
    bundle.Reset();
    // Looked up only after Reset, which rebuilds the class objects and would leave an older
    // pointer dangling.
    MTLClass* heapDescriptor = bundle.classNamed("MTLHeapDescriptor");
    EXPECT_TRUE(heapDescriptor->instancesRespondToSelector("setSize:"));
    heapDescriptor->RemoveMethodForTests("setSize:");
    // Succeeds because the method was just removed; adding it a second time returns false.
    EXPECT_TRUE(heapDescriptor->AddMethod("setSize:"));
    EXPECT_FALSE(heapDescriptor->AddMethod("setSize:"));

    EXPECT_TRUE(MetalProtocolHasMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:"));
    MetalRemoveProtocolMethodForTests("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    EXPECT_FALSE(MetalProtocolHasMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:"));
    // An unknown protocol answers false, even for a selector that another protocol declares.
    EXPECT_FALSE(MetalProtocolHasMethod("MTLNoProtocol", "setLabel:"));

    // A weak pointer watches the buffer without keeping it alive.
    std::weak_ptr<MTLBuffer> kept;
    {
        MetalAutoreleasePool outer;
        {
            MetalAutoreleasePool inner;
            EXPECT_EQ(MetalAutoreleasePool::DepthOnThisThread(), 2);
            // Declared after the inner pool, so it is destroyed first and leaves the pool with the
            // last strong reference.
            MTLBufferRef buffer = device->newBufferWithLength(4, 0);
            kept = buffer;
            EXPECT_TRUE(MetalAutoreleasePool::Autorelease(buffer));
        }
        // Checked while the outer pool is still open, which shows that the object belonged to the
        // inner one.
        EXPECT_TRUE(kept.expired());
    }
    EXPECT_EQ(MetalAutoreleasePool::DepthOnThisThread(), 0);
    EXPECT_FALSE(MetalAutoreleasePool::Autorelease(device->newBufferWithLength(4, 0)));
    EXPECT_TRUE(Reported("no pool in place"));
}
}
