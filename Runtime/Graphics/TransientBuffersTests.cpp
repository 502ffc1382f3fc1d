#include "Runtime/Graphics/TransientBuffers.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"

TEST(TransientBuffers, SizesAreRoundedPerKindAndBuffersGoBackToThePoolWhenRecycled)
{
    RecordingGfxDevice device;
    RenderBufferManager pool;
    SetGfxDevice(&device);
    SetRenderBufferManager(&pool);
    const struct
    {
        int32_t kind;
        uint64_t size, served;
    } cases[] = {
        {kTransientVertexKind, 1, 65536}, {kTransientVertexKind, 65537, 131072}, {kTransientIndexKind, 2049, 4096}, {kTransientIndexKind, 2048, 2048},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.served, RoundTransientBufferSize(c.kind, c.size)) << c.kind << " " << c.size;
        const TransientBufferDesc desc = AcquireTransientBuffer(device, c.kind, c.size);
        ASSERT_NE(nullptr, desc.buffer);
        EXPECT_EQ(1, desc.standalone);
        EXPECT_EQ(c.served, desc.buffer->GetBufferSize());
        EXPECT_EQ(uint32_t(c.kind), desc.buffer->GetDesc().target);
    }
    GfxBuffer* first = AcquireTransientBuffer(device, kTransientVertexKind, 10).buffer;
    GfxBuffer* second = AcquireTransientBuffer(device, kTransientVertexKind, 10).buffer;
    EXPECT_NE(first, second) << "two in one frame";
    EXPECT_EQ(6u, GetTransientBuffersInUse());
    RecycleTransientBuffers();
    EXPECT_EQ(0u, GetTransientBuffersInUse());
    GfxBuffer* reused = AcquireTransientBuffer(device, kTransientVertexKind, 10).buffer;
    EXPECT_TRUE(reused == first || reused == second) << "the next frame takes a recycled buffer";
    ReleaseAllTransientBuffers();
    pool.Cleanup();
    SetRenderBufferManager(nullptr);
    SetGfxDevice(nullptr);

    for (GfxDeviceRenderer renderer : {kGfxRendererMetal, kGfxRendererOpenGLES3x, kGfxRendererNull})
    {
        device.SetRenderer(renderer);
        EXPECT_EQ(renderer == kGfxRendererMetal, DeviceUsesScratchBuffers(device)) << renderer;
    }
}

// On a device with scratch memory a frame's buffers come from per-kind lists of scratch
// buffers, each renewed to the size asked for and mapped; recycling puts them back on the
// lists (the pool is never asked), and the last one recycled is the next one handed out.
// A thread's chunk with scratch memory is renewed for every slice and always starts at 0.
TEST(TransientBuffers, ScratchDevicesCycleTheirOwnBuffersAndRenewTheirMemoryForEveryUse)
{
    RecordingGfxDevice device;
    device.SetRenderer(kGfxRendererMetal);
    device.scratchMemory = true;
    RenderBufferManager pool;
    SetGfxDevice(&device);
    SetRenderBufferManager(&pool);

    const TransientBufferDesc first = AcquireTransientBuffer(device, kTransientVertexKind, 10);
    const TransientBufferDesc second = AcquireTransientBuffer(device, kTransientVertexKind, 70000);
    ASSERT_NE(first.buffer, nullptr);
    ASSERT_NE(second.buffer, nullptr);
    EXPECT_NE(first.buffer, second.buffer);
    for (const TransientBufferDesc* desc : {&first, &second})
    {
        ASSERT_NE(desc->scratch, nullptr);
        EXPECT_EQ(desc->mappedData, static_cast<RecordingGfxDevice::ScratchRecord*>(desc->scratch)->bytes.data());
    }
    EXPECT_EQ(static_cast<RecordingGfxDevice::ScratchRecord*>(second.scratch)->bytes.size(), 131072u);
    RecycleTransientBuffers();
    // A reused buffer gets memory of the new size, whatever it was made with.
    const TransientBufferDesc reused = AcquireTransientBuffer(device, kTransientVertexKind, 200000);
    EXPECT_EQ(reused.buffer, second.buffer);
    auto* memory = static_cast<RecordingGfxDevice::ScratchRecord*>(reused.scratch);
    EXPECT_EQ(memory->bytes.size(), 262144u);
    EXPECT_EQ(memory->renewals, 2);
    EXPECT_EQ(device.GetScratchMemoryCount(), 2u);
    EXPECT_EQ(0, pool.GetRequestCount()) << "the pool is never asked";

    // A thread of its own, so that its slice record starts empty.
    ResetTransientSlicingMode();
    std::thread([&device] {
        AllocateTransientSlice(device, kTransientVertexKind, 10, 24);
        AllocateTransientSlice(device, kTransientVertexKind, 4, 24);
        ThreadTransientBuffers& thread = GetThreadTransientBuffers();
        ASSERT_NE(thread.vertexChunk.scratch, nullptr);
        EXPECT_EQ(thread.vertexSliceOffset, 0u) << "scratch memory is renewed, never appended to";
        EXPECT_EQ(static_cast<RecordingGfxDevice::ScratchRecord*>(thread.vertexChunk.scratch)->bytes.size(), 96u);
        DestroyTransientBuffer(device, thread.vertexChunk);
        thread.vertexChunk = TransientBufferDesc();
    }).join();
    ReleaseAllTransientBuffers();
    EXPECT_EQ(device.GetScratchMemoryCount(), 0u) << "every scratch memory is destroyed";
    ResetTransientSlicingMode();
    pool.Cleanup();
    SetRenderBufferManager(nullptr);
    SetGfxDevice(nullptr);
}
