#pragma once
// Metal as the engine uses it, in CPU memory: the device and its objects (see the headers
// below), drawables and the Metal layer that hands them out. Nothing is drawn; buffers and
// textures hold real bytes, and the objects record and check what was asked of them.

#include <memory>

#include "Platform/Metal/MetalCommandBuffer.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalEncoders.h"
#include "Platform/Metal/MetalLibrary.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Platform/Metal/MetalTypes.h"

class CAMetalDrawable
{
public:
    explicit CAMetalDrawable(MTLTextureRef texture) : m_Texture(std::move(texture)) {}
    const MTLTextureRef& texture() const { return m_Texture; }
    bool isPresented() const { return m_Presented; }
    void MarkPresented() { m_Presented = true; }

private:
    MTLTextureRef m_Texture;
    bool m_Presented = false;
};
typedef std::shared_ptr<CAMetalDrawable> CAMetalDrawableRef;

class CAMetalLayer
{
public:
    void setDevice(MTLDeviceRef device) { m_Device = std::move(device); }
    const MTLDeviceRef& device() const { return m_Device; }
    void setPixelFormat(MTLPixelFormat format) { m_PixelFormat = format; }
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawableSize(double width, double height) { m_DrawableWidth = width, m_DrawableHeight = height; }
    double drawableWidth() const { return m_DrawableWidth; }
    double drawableHeight() const { return m_DrawableHeight; }

    // A drawable of the drawable size and pixel format; null without a device, a size,
    // or while tests make the layer run out of drawables.
    CAMetalDrawableRef nextDrawable();
    uint32_t DrawablesHandedOut() const { return m_DrawablesHandedOut; }
    void SetOutOfDrawablesForTests(bool out) { m_OutOfDrawables = out; }

private:
    MTLDeviceRef m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    double m_DrawableWidth = 0.0, m_DrawableHeight = 0.0;
    uint32_t m_DrawablesHandedOut = 0;
    bool m_OutOfDrawables = false;
};
