#pragma once
// What code above the graphics device asks of the native graphics API behind it without
// linking a backend: the backend in use installs its answers when its device starts and
// takes them back when the device goes. Render thread (the thread that owns the context).

#include <cstdint>
#include <memory>

struct GfxNativeQueries
{
    // The native texture attached as colour attachment 0 of a native framebuffer of the
    // current context; 0 when the attachment is no texture or the framebuffer is unknown.
    uint32_t (*framebufferColorTexture)(uint32_t framebuffer) = nullptr;
    // OpenGL ES: the device's main context (the one its display surface draws with).
    void* (*mainContext)() = nullptr;
    // Metal: the device, the command buffer the render thread is filling (null between
    // frames), and a submit of that buffer that returns once the GPU has finished it.
    std::shared_ptr<void> (*metalDevice)() = nullptr;
    std::shared_ptr<void> (*currentCommandBuffer)() = nullptr;
    void (*submitCommandBufferAndWait)() = nullptr;
};

// An empty record takes the answers back.
void SetGfxNativeQueries(const GfxNativeQueries& queries);
const GfxNativeQueries& GetGfxNativeQueries();

// 0 without a backend that answers.
uint32_t GetNativeFramebufferColorTexture(uint32_t framebuffer);
