#include "Runtime/Graphics/TransientBuffers.h"

#include <gtest/gtest.h>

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
