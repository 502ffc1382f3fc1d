#pragma once
// Test support: the Metal device a video texture cache sees, over the Metal stand-in. The
// current command buffer is whichever the test gives; buffers of their own queues, without
// a timeline, complete when they are committed, so a test completes them in any order.
// Submitting commits the current buffer.

#include <memory>

#include "Modules/Video/VideoTextureCache.h"
#include "Platform/Metal/MetalCommandBuffer.h"
#include "Platform/Metal/MetalDevice.h"

class TestVideoMetalGpu : public VideoMetalGpu
{
public:
    TestVideoMetalGpu() { SetVideoMetalGpu(this); }
    ~TestVideoMetalGpu() override { SetVideoMetalGpu(nullptr); }

    std::shared_ptr<MTLDevice> GetDevice() override { return device; }
    std::shared_ptr<MTLCommandBuffer> GetCurrentCommandBuffer() override { return current; }
    void SubmitAndWait() override
    {
        ++submits;
        if (current != nullptr && !current->isCommitted())
            current->commit();
    }

    // A buffer of a queue of its own, made current.
    std::shared_ptr<MTLCommandBuffer> NewCurrentBuffer()
    {
        current = std::make_shared<MTLCommandQueue>()->commandBuffer();
        return current;
    }

    MTLDeviceRef device = MTLCreateSystemDefaultDevice();
    std::shared_ptr<MTLCommandBuffer> current;
    int submits = 0;
};
