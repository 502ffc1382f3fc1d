/*
 * These tests drive the buffer binding tables against a real render encoder of the test device and
 * compare the calls it recorded. TakeCalls returns only what was recorded since it was last asked,
 * so each check sees just the step before it. The numbers in a recorded call are the offset and
 * slot for a single slot, and the first slot and slot count for a range. The target has no compute
 * encoder, which one test uses to show that changes wait. The last test checks the draw-count
 * functions and needs no device.
 */
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalTestFixture.h"

namespace
{
class MetalBufferBindingsTest : public MetalTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because everything below uses the device it provides.
        MetalTest::SetUp();
        queue = device->newCommandQueue();
        commandBuffer = queue->commandBuffer();
        MTLTextureDescriptor d;
        d.pixelFormat = MTLPixelFormatBGRA8Unorm;
        d.width = d.height = 4;
        d.usage = MTLTextureUsageRenderTarget;
        MTLRenderPassDescriptor pass;
        // A render encoder needs an attachment to draw into; a 4 by 4 texture is enough as nothing
        // is drawn.
        pass.colorAttachments[0].texture = device->newTextureWithDescriptor(d);
        encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
        for (MTLBufferRef& buffer : buffers)
            buffer = device->newBufferWithLength(256, 0);
        MetalBindingTarget target;
        // The target holds a plain pointer, so the encoder member has to outlive its use by the
        // bindings.
        target.render = encoder.get();
        bindings.SetTarget(target);
    }
    void TearDown() override
    {
        // Metal requires an encoder to be ended before it is released, so this comes before the
        // base class tears down.
        encoder->endEncoding();
        MetalTest::TearDown();
    }
    std::vector<std::string> TakeCalls()
    {
        // Starts at the calls already handed out, and the next line moves that mark to the end, so
        // a second call in a row returns nothing.
        std::vector<std::string> calls(encoder->Calls().begin() + int(seen), encoder->Calls().end());
        seen = encoder->Calls().size();
        return calls;
    }

    MTLCommandQueueRef queue;
    MTLCommandBufferRef commandBuffer;
    std::shared_ptr<MTLRenderCommandEncoder> encoder;
    MTLBufferRef buffers[3];
    MetalBufferBindings bindings;
    size_t seen = 0;
};
}

TEST_F(MetalBufferBindingsTest, ChangesAreSentAsOneCallPerStage)
{
    // Slots 3 and 5 give the dirty range 3 to 5, sent as first slot 3 and count 3. The fragment
    // stage has one dirty slot and gets the single-buffer call.
    bindings.SetBufferBinding(kMetalBindingVertex, 3, buffers[0], 16, false);
    bindings.SetBufferBinding(kMetalBindingVertex, 5, buffers[1], 32, false);
    bindings.SetBufferBinding(kMetalBindingFragment, 0, buffers[2], 0, false);
    EXPECT_TRUE(TakeCalls().empty()) << "nothing before the flush";
    bindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setVertexBuffers:offsets:withRange: 3 3", "setFragmentBuffer:offset:atIndex: 0 0"}));
    EXPECT_EQ(encoder->VertexBindings().buffers[4].buffer, nullptr) << "slot 4 went along unchanged";
    EXPECT_EQ(encoder->VertexBindings().buffers[5].buffer, buffers[1]);
    EXPECT_EQ(encoder->VertexBindings().buffers[5].offset, 32u);

    // The same buffers and offsets again send nothing.
    bindings.SetBufferBinding(kMetalBindingVertex, 3, buffers[0], 16, false);
    bindings.SetBufferBinding(kMetalBindingVertex, 5, buffers[1], 32, false);
    // The tables already hold these values, so no range was widened and the flush passes over both
    // stages.
    bindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingFragment);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(bindings.IsClean(kMetalBindingVertex));
}

TEST_F(MetalBufferBindingsTest, AnOffsetOnlyChangeUsesTheOffsetCall)
{
    // The table starts with no buffer in the slot, so this counts as a buffer change, and flushNow
    // sends it without a separate flush.
    bindings.SetBufferBinding(kMetalBindingVertex, 2, buffers[0], 0, true);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setVertexBuffer:offset:atIndex: 0 2"}));
    // With the stage's buffers clean the new offset goes out at once.
    bindings.SetBufferBinding(kMetalBindingVertex, 2, buffers[0], 64, false);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setVertexBufferOffset:atIndex: 64 2"}));

    // Pending buffer changes hold the offset back for the flush, which sends one range.
    bindings.SetBufferBinding(kMetalBindingVertex, 4, buffers[1], 0, false);
    // Slot 4 has made the buffer range 4 to 4, so this offset only widens the offset range to 2 to
    // 4. The flush then sends first slot 2 and count 3, with the untouched slot 3 in the middle.
    bindings.SetBufferBinding(kMetalBindingVertex, 2, buffers[0], 128, false);
    EXPECT_TRUE(TakeCalls().empty());
    bindings.FlushBufferBindings(kMetalBindingVertex, kMetalBindingVertex);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setVertexBuffers:offsets:withRange: 2 3"}));
    EXPECT_EQ(encoder->VertexBindings().buffers[2].offset, 128u);

    // Without the offset calls a single slot is bound whole.
    MetalBindingTarget target;
    target.render = encoder.get();
    target.offsetCalls = false;
    bindings.SetTarget(target);
    bindings.SetBufferBinding(kMetalBindingFragment, 1, buffers[2], 0, true);
    // Only the offset differs and flushNow is off, yet it is sent at once because no buffer change
    // is pending; the whole buffer goes along as the offset call is ruled out.
    bindings.SetBufferBinding(kMetalBindingFragment, 1, buffers[2], 8, false);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setFragmentBuffer:offset:atIndex: 0 1", "setFragmentBuffer:offset:atIndex: 8 1"}));
}

TEST_F(MetalBufferBindingsTest, ConstantBuffersAndComputeBindThroughTheTables)
{
    // Constant buffers take the same path with flushNow off, so nothing is sent before the flush.
    bindings.BindConstantBuffer(kMetalBindingVertex, 7, buffers[0], 64);
    // Covers all three stages; compute and fragment have no changes and add no call.
    bindings.FlushBufferBindings(kMetalBindingCompute, kMetalBindingFragment);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"setVertexBuffer:offset:atIndex: 64 7"}));

    bindings.SetBufferBinding(kMetalBindingCompute, 0, buffers[1], 0, false);
    bindings.SetBufferBinding(kMetalBindingCompute, 1, buffers[2], 0, false);
    // The target has only a render encoder, so the flush leaves the compute stage's range as it
    // is.
    bindings.FlushBufferBindings(kMetalBindingCompute, kMetalBindingCompute);
    EXPECT_FALSE(bindings.IsClean(kMetalBindingCompute)) << "no compute encoder: the changes wait";
    // Discards the waiting compute changes and also the vertex binding already sent, which the
    // encoder itself still has.
    bindings.Clear();
    EXPECT_TRUE(bindings.IsClean(kMetalBindingCompute));
    EXPECT_EQ(bindings.GetBuffer(kMetalBindingVertex, 7), nullptr);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST(MetalDrawCounts, PrimitivesAndInstancesByTopology)
{
    struct Case
    {
        int topology;
        uint32_t count;
        MTLPrimitiveType primitive;
        uint32_t primitives;
    };
    // Leftover vertices are dropped: 7 make 2 triangles, 5 make 2 lines, and 6 in quads make one
    // quad, so 2 triangles. Counts too small for a strip give 0 instead of wrapping. The unknown
    // topology 9 maps to triangles but counts no primitives.
    const Case cases[] = {
        {0, 7, MTLPrimitiveTypeTriangle, 2},   {1, 5, MTLPrimitiveTypeTriangleStrip, 3}, {1, 1, MTLPrimitiveTypeTriangleStrip, 0},
        {2, 4, MTLPrimitiveTypeTriangle, 2},   {2, 6, MTLPrimitiveTypeTriangle, 2},      {2, 8, MTLPrimitiveTypeTriangle, 4},
        {3, 5, MTLPrimitiveTypeLine, 2},       {4, 0, MTLPrimitiveTypeLineStrip, 0},     {4, 3, MTLPrimitiveTypeLineStrip, 2},
        {5, 9, MTLPrimitiveTypePoint, 9},      {9, 9, MTLPrimitiveTypeTriangle, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.topology << " " << c.count);
        EXPECT_EQ(GetMetalPrimitiveType(c.topology), c.primitive);
        EXPECT_EQ(CountMetalPrimitives(c.topology, c.count), c.primitives);
    }
    // A count of 0 is taken as 1 before the shift, giving 1 and 2, and 3 shifted by one gives 6.
    EXPECT_EQ(GetMetalInstanceCount(0, 0), 1u);
    EXPECT_EQ(GetMetalInstanceCount(0, 1), 2u);
    EXPECT_EQ(GetMetalInstanceCount(3, 1), 6u);
}
