#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalStoreActions.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"

namespace
{
class MetalCommandStateTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        mainQueue = device->newCommandQueue();
        secondQueue = device->newCommandQueue();
    }

    MetalCommandEnvironment Environment()
    {
        MetalCommandEnvironment environment;
        environment.queues.mainQueue = [this] { return mainQueue; };
        environment.queues.secondQueue = [this] { return secondQueue; };
        environment.queues.vrWantsSecondQueue = [this] { return vrActive; };
        environment.invalidateDeviceState = [this] { ++invalidations; };
        environment.frameTimingEnabled = [this] { return timing; };
        environment.addGpuTime = [this](double seconds) { gpuTime += seconds; };
        environment.backBufferTexture = [this] { return backBuffer; };
        environment.deferredStoreActions = true;
        return environment;
    }

    MTLTextureRef Target(MTLPixelFormat format, uint32_t samples = 1)
    {
        MTLTextureDescriptor d;
        d.pixelFormat = format, d.width = 4, d.height = 4, d.usage = 5, d.sampleCount = samples;
        d.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        return device->newTextureWithDescriptor(d);
    }

    MTLCommandQueueRef mainQueue, secondQueue;
    MTLTextureRef backBuffer;
    bool vrActive = false;
    bool timing = false;
    int invalidations = 0;
    double gpuTime = 0.0;
};
}

TEST_F(MetalCommandStateTest, AQueueChangeCommitsTheOpenBufferFirst)
{
    MetalCommandState state(Environment(), nullptr);
    state.EnsureCommandBuffer();
    MTLCommandBufferRef first = state.GetFrameCommandBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->commandQueue(), mainQueue);
    state.EnsureCommandBuffer();
    EXPECT_EQ(state.GetFrameCommandBuffer(), first) << "the same queue keeps the buffer";

    // A back-buffer pass while the VR device wants the second queue.
    backBuffer = Target(MTLPixelFormatBGRA8Unorm);
    vrActive = true;
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = backBuffer;
    state.BeginRenderEncoder(pass, false);
    EXPECT_TRUE(state.IsBackBufferPass());
    EXPECT_TRUE(first->isCommitted());
    EXPECT_NE(first->status(), MTLCommandBufferStatusCompleted) << "committed, not waited for";
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(state.GetCurrentQueue(), secondQueue);
    EXPECT_EQ(state.GetFrameCommandBuffer()->commandQueue(), secondQueue);
    state.EndRenderEncoder();
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalCommandStateTest, CommitRunsComputeBeforeTheFrameAndWaitsAsAsked)
{
    timing = true;
    MetalCommandState state(Environment(), nullptr);
    state.EnsureCommandBuffer();
    ASSERT_NE(state.GetComputeEncoder(), nullptr);
    MTLCommandBufferRef compute = state.GetComputeCommandBuffer();
    MTLCommandBufferRef frame = state.GetFrameCommandBuffer();
    EXPECT_EQ(compute->status(), MTLCommandBufferStatusEnqueued) << "enqueued the moment it is made";
    EXPECT_EQ(frame->status(), MTLCommandBufferStatusNotEnqueued);
    std::vector<std::string> order;
    compute->addCompletedHandler([&](MTLCommandBuffer&) { order.push_back("compute"); });
    frame->addCompletedHandler([&](MTLCommandBuffer&) { order.push_back("frame"); });

    state.Commit(kMetalWaitCompleted);
    EXPECT_EQ(compute->status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(frame->status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(order, (std::vector<std::string>{"compute", "frame"}));
    EXPECT_EQ(state.GetFrameCommandBuffer(), nullptr);
    EXPECT_EQ(state.GetComputeCommandBuffer(), nullptr);
    EXPECT_EQ(gpuTime, 0.0);

    // Without a frame command buffer nothing is committed, not even compute work.
    state.GetComputeEncoder();
    MTLCommandBufferRef lone = state.GetComputeCommandBuffer();
    state.Commit(kMetalWaitNone);
    EXPECT_EQ(lone->status(), MTLCommandBufferStatusEnqueued);
    EXPECT_NE(state.GetComputeEncoder(), nullptr);
}

TEST_F(MetalCommandStateTest, GpuTimesOfEveryCommandBufferAddUp)
{
    timing = true;
    MetalCommandState state(Environment(), nullptr);
    state.EnsureCommandBuffer();
    state.GetComputeEncoder();
    state.Commit(kMetalWaitNone);
    device->Timeline().CompleteNext(0.25);
    device->Timeline().CompleteNext(0.5);
    EXPECT_DOUBLE_EQ(gpuTime, 0.75);
    // A buffer that cannot tell its GPU times adds nothing.
    MetalRemoveProtocolMethodForTests("MTLCommandBuffer", "GPUEndTime");
    state.EnsureCommandBuffer();
    state.Commit(kMetalWaitNone);
    device->Timeline().CompleteNext(2.0);
    EXPECT_DOUBLE_EQ(gpuTime, 0.75);
}

TEST_F(MetalCommandStateTest, DeferredStoreActionsAreSettledWhenThePassEnds)
{
    MetalCommandState state(Environment(), nullptr);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = Target(MTLPixelFormatRGBA8Unorm, 4);
    pass.colorAttachments[0].resolveTexture = Target(MTLPixelFormatRGBA8Unorm);
    pass.colorAttachments[0].storeAction = MTLStoreActionUnknown;
    pass.colorAttachments[1].texture = Target(MTLPixelFormatRGBA8Unorm, 4);
    pass.colorAttachments[1].storeAction = MTLStoreActionUnknown;
    pass.depthAttachment.texture = Target(MTLPixelFormatDepth32Float, 4);
    pass.depthAttachment.storeAction = MTLStoreActionUnknown;
    pass.stencilAttachment.texture = Target(MTLPixelFormatStencil8, 4);
    pass.stencilAttachment.storeAction = MTLStoreActionUnknown;
    const uint8_t stores[8] = {0, 3};
    const uint32_t flags[8] = {};
    state.SetPassStoreActions(stores, 3, flags, 2);
    state.BeginRenderEncoder(pass, false);
    std::shared_ptr<MTLRenderCommandEncoder> encoder = state.GetRenderEncoder();
    state.EndRenderEncoder();
    EXPECT_EQ(encoder->CountCalls("setColorStoreAction:atIndex: 2 0"), 1u) << "a pending resolve of a stored target";
    EXPECT_EQ(encoder->CountCalls("setColorStoreAction:atIndex: 0 1"), 1u) << "discard";
    EXPECT_EQ(encoder->CountCalls("setDepthStoreAction: 0"), 1u);
    EXPECT_EQ(encoder->CountCalls("setStencilStoreAction: 0"), 1u);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST(MetalStoreActions, ChooseStoreActionTable)
{
    struct Case
    {
        int store;
        uint32_t flags;
        MTLStorageMode storage;
        bool resolve, pending, memoryless;
        MTLStoreAction expected;
    } cases[] = {
        {0, 0, MTLStorageModePrivate, false, false, false, MTLStoreActionStore},
        {1, 0, MTLStorageModePrivate, false, false, false, MTLStoreActionStore},
        {3, 0, MTLStorageModePrivate, false, false, false, MTLStoreActionDontCare},
        {3, 4, MTLStorageModePrivate, false, false, false, MTLStoreActionStore},  // memoryless wish the device cannot grant
        {3, 4, MTLStorageModePrivate, false, false, true, MTLStoreActionDontCare},
        {3, 0, MTLStorageModePrivate, true, false, false, MTLStoreActionMultisampleResolve},
        {0, 0, MTLStorageModeMemoryless, true, true, true, MTLStoreActionMultisampleResolve},
        {0, 0, MTLStorageModePrivate, true, true, true, MTLStoreActionStoreAndMultisampleResolve},
        {2, 0, MTLStorageModePrivate, true, true, false, MTLStoreActionMultisampleResolve},
        {1, 0, MTLStorageModePrivate, true, false, false, MTLStoreActionMultisampleResolve},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStoreAction(c.store, c.flags, c.storage, c.resolve, c.pending, c.memoryless), c.expected) << c.store << " " << c.flags;
}

TEST_F(MetalCommandStateTest, ASplitAskedInsideAPassTakesEffectWhenItEnds)
{
    MetalCommandState state(Environment(), nullptr);
    int passesEnded = 0;
    state.SetEndOfPassHook([](MetalCommandState&, void* count) { ++*static_cast<int*>(count); }, &passesEnded);
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = Target(MTLPixelFormatRGBA8Unorm);
    pass.colorAttachments[0].storeAction = MTLStoreActionStore;
    state.BeginRenderEncoder(pass, false);
    MTLCommandBufferRef first = state.GetFrameCommandBuffer();
    state.SplitCommandBuffer(false);
    EXPECT_FALSE(state.IsSplitPending()) << "splitting is off";
    state.SplitCommandBuffer(true);
    EXPECT_TRUE(state.IsSplitPending());
    EXPECT_FALSE(first->isCommitted());
    state.EndRenderEncoder();
    EXPECT_TRUE(first->isCommitted());
    EXPECT_NE(state.GetFrameCommandBuffer(), nullptr);
    EXPECT_NE(state.GetFrameCommandBuffer(), first);
    EXPECT_EQ(passesEnded, 1);

    // Outside a pass the split commits at once.
    MTLCommandBufferRef second = state.GetFrameCommandBuffer();
    state.SplitCommandBuffer(true);
    EXPECT_TRUE(second->isCommitted());
    EXPECT_EQ(state.GetFrameCommandBuffer(), nullptr);
    std::shared_ptr<MTLBlitCommandEncoder> blit = state.GetBlitEncoder();
    ASSERT_NE(blit, nullptr);
    blit->endEncoding();
    EXPECT_NE(state.GetFrameCommandBuffer(), nullptr);
}

TEST_F(MetalCommandStateTest, TheResolveTextureOfAPassIsFoundByItsColourTexture)
{
    MetalCommandState state(Environment(), nullptr);
    MTLRenderPassDescriptor pass;
    MTLTextureRef color = Target(MTLPixelFormatRGBA8Unorm, 4), resolve = Target(MTLPixelFormatRGBA8Unorm);
    pass.colorAttachments[0].texture = Target(MTLPixelFormatRGBA8Unorm, 4);
    pass.colorAttachments[0].storeAction = MTLStoreActionStore;
    pass.colorAttachments[1].texture = color;
    pass.colorAttachments[1].resolveTexture = resolve;
    pass.colorAttachments[1].storeAction = MTLStoreActionMultisampleResolve;
    EXPECT_EQ(state.GetResolveTexture(color), nullptr) << "no pass open";
    state.BeginRenderEncoder(pass, false);
    EXPECT_EQ(state.GetResolveTexture(color), resolve);
    EXPECT_EQ(state.GetResolveTexture(pass.colorAttachments[0].texture), nullptr);
    state.EndRenderEncoder();
    EXPECT_EQ(state.GetResolveTexture(color), nullptr);
}
