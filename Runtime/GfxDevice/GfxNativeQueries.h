#pragma once
// What code above the graphics device asks of the native graphics API behind it without
// linking a backend: the backend in use installs its answers when its device starts and
// takes them back when the device goes. Render thread (the thread that owns the context).

#include <cstdint>

struct GfxNativeQueries
{
    // The native texture attached as colour attachment 0 of a native framebuffer of the
    // current context; 0 when the attachment is no texture or the framebuffer is unknown.
    uint32_t (*framebufferColorTexture)(uint32_t framebuffer) = nullptr;
};

// An empty record takes the answers back.
void SetGfxNativeQueries(const GfxNativeQueries& queries);
const GfxNativeQueries& GetGfxNativeQueries();

// 0 without a backend that answers.
uint32_t GetNativeFramebufferColorTexture(uint32_t framebuffer);
