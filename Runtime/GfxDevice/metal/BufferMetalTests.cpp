/*
 * Checks BufferMetal by looking at the bytes of its chunk directly, before and after each call.
 * The fixture makes one command queue, a command state over it and the MetalBufferContext that
 * Make hands to each buffer. Whether a dynamic buffer moves depends on the frame counters, which
 * SetFrames changes, so a test can play a frame the GPU has finished. Errors are counted with
 * LogCapture, and GPU work is played by a real blit on the open command buffer.
 */
#include <cstring>

#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Buffers hold a reference to context, so each test keeps its buffers in locals that are gone
// before TearDown runs.
class BufferMetalTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        queue = device->newCommandQueue();
        MetalCommandEnvironment environment;
        // The queue is fetched through the lambda when the command state asks for it, so the queue
        // member has to stay valid until state is reset.
        environment.queues.mainQueue = [this] { return queue; };
        state = std::make_unique<MetalCommandState>(environment, nullptr);
        context.device = device.get();
        context.commandState = state.get();
    }
    void TearDown() override
    {
        // The command state goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        state.reset();
        MetalTest::TearDown();
    }

    std::unique_ptr<BufferMetal> Make(size_t size, uint32_t target, uint32_t usage, const void* data = nullptr, uint32_t id = 0)
    {
        GfxBufferDesc desc;
        desc.size = size, desc.target = target, desc.usage = usage, desc.id = id;
        auto buffer = std::make_unique<BufferMetal>(desc, context);
        // False gives the buffer its own scratch buffer and first chunk; null data leaves it
        // unfilled by the caller.
        buffer->Initialize(data, false);
        return buffer;
    }

    MTLCommandQueueRef queue;
    std::unique_ptr<MetalCommandState> state;
    MetalBufferContext context;
};
}

TEST_F(BufferMetalTest, DynamicWritesInOneFrameTakeNewChunksThatStartAsCopies)
{
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::unique_ptr<BufferMetal> buffer = Make(8, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, first);
    // Taken as a copy, because GetStorage returns a reference that would follow the buffer to its
    // next chunk.
    const MetalAllocation before = buffer->GetStorage();
    ASSERT_NE(before.buffer, nullptr);
    EXPECT_EQ(std::memcmp(before.contents + before.offset, first, 8), 0);

    // The pointer is already moved to offset 2, so bytes[0] is the chunk's third byte. Only that
    // byte is set: the 4 expected after it shows that the fresh chunk began as a copy.
    uint8_t* bytes = static_cast<uint8_t*>(buffer->BeginWrite(2, 2));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(buffer->WasReallocated());
    EXPECT_NE(buffer->GetStorage().buffer, before.buffer) << "the GPU may still read the first chunk";
    bytes[0] = 0xAA;
    buffer->EndWrite();
    const MetalAllocation after = buffer->GetStorage();
    const uint8_t expected[8] = {1, 2, 0xAA, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(after.contents + after.offset, expected, 8), 0);
    EXPECT_EQ(std::memcmp(before.contents + before.offset, first, 8), 0) << "the first chunk is untouched";

    // Once the GPU has passed the frame of the last write, the chunk is written in place.
    SetFrames(3, 2);
    // Offset 0 with length 0 opens the whole chunk.
    buffer->BeginWrite(0, 0);
    buffer->EndWrite();
    EXPECT_EQ(buffer->GetStorage().buffer, after.buffer);
}

TEST_F(BufferMetalTest, StaticBuffersAreWrittenInPlaceAndWritesAreBoundsChecked)
{
    std::unique_ptr<BufferMetal> buffer = Make(16, kGfxBufferTargetIndex, kGfxBufferUsageStatic);
    const MTLBufferRef chunk = buffer->GetStorage().buffer;
    EXPECT_FALSE(buffer->IsDynamic());
    const uint8_t data[16] = {9};
    buffer->Update(data);
    // A second update in the same frame would move a dynamic buffer; a static one has to stay in
    // its chunk.
    buffer->Update(data);
    EXPECT_EQ(buffer->GetStorage().buffer, chunk);
    EXPECT_EQ(buffer->GetStorage().contents[buffer->GetStorage().offset], 9);

    LogCapture capture;
    // 8 + 9 = 17 passes the end of 16 bytes. Offset 17 is refused too, even with length 0, while
    // offset 16 with length 0 is still inside the range.
    EXPECT_EQ(buffer->BeginWrite(8, 9), nullptr);
    EXPECT_EQ(buffer->BeginWrite(17, 0), nullptr);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 2);
    EXPECT_NE(buffer->BeginWrite(16, 0), nullptr) << "an empty write at the end";
}

TEST_F(BufferMetalTest, AnEmptyBufferGetsOneByteAndSaysSo)
{
    LogCapture capture;
    std::unique_ptr<BufferMetal> buffer = Make(0, kGfxBufferTargetVertex, kGfxBufferUsageStatic);
    EXPECT_EQ(capture.ConsoleText(), "Metal: buffer with 0 size was requested\n");
    EXPECT_EQ(buffer->GetBufferSize(), 1u);
    EXPECT_EQ(buffer->GetStorage().size, 1u);
}

TEST_F(BufferMetalTest, ComputeBuffersCarryAHiddenCounterAndReadOnlyWhatIsStored)
{
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::unique_ptr<BufferMetal> buffer = Make(16, kGfxBufferTargetStructured | kGfxBufferTargetAppend, kGfxBufferUsageStatic, data, 7);
    // 16 bytes of data follow a 4-byte counter header, hence 20.
    EXPECT_EQ(buffer->GetStorage().size, 20u);
    EXPECT_EQ(buffer->GetName(), "Compute_7");
    EXPECT_EQ(buffer->GetStorage().buffer->label(), "Compute_7");
    EXPECT_EQ(context.computeBuffers.at(7), buffer.get());
    uint8_t out[8] = {};
    // From position 12 only 16 - 12 = 4 of the 8 bytes asked for are stored; at position 16
    // nothing is left.
    EXPECT_EQ(buffer->GetComputeData(out, 8, 12), 4u);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[3], 16);
    EXPECT_EQ(buffer->GetComputeData(out, 8, 16), 0u);

    buffer->SetCounterValue(42);
    uint32_t counter = 0;
    // The counter sits in the chunk's first four bytes, ahead of the data.
    std::memcpy(&counter, buffer->GetStorage().contents + buffer->GetStorage().offset, 4);
    EXPECT_EQ(counter, 42u);
    // Data offset 4 lies at chunk offset 4 + 4 = 8 because of the header.
    buffer->SetComputeData(data, 4, 4);
    EXPECT_EQ(buffer->GetStorage().contents[buffer->GetStorage().offset + 8], 1);

    std::unique_ptr<BufferMetal> plain = Make(16, kGfxBufferTargetStructured, kGfxBufferUsageStatic, data, 8);
    const MetalAllocation storage = plain->GetStorage();
    plain->SetCounterValue(42);
    EXPECT_EQ(std::memcmp(storage.contents + storage.offset, "\0\0\0\0", 4), 0) << "no counter, nothing written";
    // The map holds raw pointers, so the destructor has to take the id out.
    buffer.reset();
    EXPECT_EQ(context.computeBuffers.count(7), 0u);
}

TEST_F(BufferMetalTest, ReadingWhatTheOpenCommandBufferWritesCommitsAndWaits)
{
    std::unique_ptr<BufferMetal> buffer = Make(16, kGfxBufferTargetStructured, kGfxBufferUsageStatic, nullptr, 3);
    state->EnsureCommandBuffer();
    MTLCommandBufferRef writer = state->GetFrameCommandBuffer();
    // A GPU copy of the open command buffer fills the buffer.
    MTLBufferRef source = device->newBufferWithLength(20, 0);
    std::memset(source->contents(), 0x5A, 20);
    std::shared_ptr<MTLBlitCommandEncoder> blit = writer->blitCommandEncoder();
    blit->copyFromBuffer(source, 0, buffer->GetStorage().buffer, buffer->GetStorage().offset, 20);
    blit->endEncoding();
    // The buffer cannot notice the blit by itself; this call names the command buffer a later read
    // has to wait for.
    buffer->RecordGpuWrite(writer);

    uint8_t out[4] = {};
    EXPECT_EQ(buffer->GetComputeData(out, 4, 0), 4u);
    EXPECT_EQ(writer->status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_NE(state->GetFrameCommandBuffer(), writer) << "work goes on in a new frame command buffer";
    EXPECT_FALSE(buffer->IsGpuWritePending());
}

TEST_F(BufferMetalTest, DynamicVertexMemoryViewsTheGeneralScratch)
{
    MetalScratchBuffer general(*device, 0, 4096, 16, 4);
    GfxBufferDesc desc;
    desc.size = 100;
    desc.target = kGfxBufferTargetVertex;
    BufferMetal buffer(desc, context);
    // True makes the buffer a view: Acquire gives it memory and sets its size.
    buffer.Initialize(nullptr, true);
    EXPECT_FALSE(buffer.OwnsStorage());
    MetalDynamicVBOScratchMemory memory(general);
    ASSERT_NE(memory.Acquire(buffer, 100), nullptr);
    ASSERT_NE(memory.Acquire(buffer, 50), nullptr);
    // The second block starts after the first 100 bytes, rounded up to the next multiple of 64:
    // 128.
    EXPECT_EQ(buffer.GetStorage().offset, 128u) << "64-byte aligned after the first 100 bytes";
    EXPECT_EQ(buffer.GetBufferSize(), 50u);
    EXPECT_NE(buffer.BeginWrite(0, 50), nullptr);
    LogCapture capture;
    // The limit is the 50 bytes of the last Acquire, not the 100 of the description.
    EXPECT_EQ(buffer.BeginWrite(0, 51), nullptr);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
}
