#pragma once
// The least of Metal the shell's display surfaces use: a device that makes textures and
// command queues and answers which sample counts it supports, textures with their
// descriptor, label and purgeable state, command buffers that schedule drawables for
// presentation, and the Metal layer that hands out drawables. Nothing is drawn: the
// objects record what was asked of them, which is what the display code decides.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
};

enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
};

enum MTLStorageMode : uint32_t
{
    MTLStorageModeShared = 0,
    MTLStorageModePrivate = 2,
    MTLStorageModeMemoryless = 3,
};

// Bits: 1 shader read, 2 shader write, 4 render target.
typedef uint32_t MTLTextureUsage;

enum MTLPurgeableState : uint32_t
{
    MTLPurgeableStateKeepCurrent = 1,
    MTLPurgeableStateNonVolatile = 2,
    MTLPurgeableStateVolatile = 3,
    MTLPurgeableStateEmpty = 4,
};

struct MTLTextureDescriptor
{
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatBGRA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;
    MTLTextureUsage usage = 1;
    MTLStorageMode storageMode = MTLStorageModePrivate;
};

class MTLTexture
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor) : m_Descriptor(descriptor) {}
    const MTLTextureDescriptor& descriptor() const { return m_Descriptor; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    MTLStorageMode storageMode() const { return m_Descriptor.storageMode; }
    uint32_t sampleCount() const { return m_Descriptor.sampleCount; }
    uint32_t width() const { return m_Descriptor.width; }
    uint32_t height() const { return m_Descriptor.height; }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    MTLPurgeableState purgeableState() const { return m_Purgeable; }

private:
    MTLTextureDescriptor m_Descriptor;
    std::string m_Label;
    MTLPurgeableState m_Purgeable = MTLPurgeableStateNonVolatile;
};
typedef std::shared_ptr<MTLTexture> MTLTextureRef;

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

class MTLCommandBuffer
{
public:
    // The drawable is presented when the buffer is committed.
    void presentDrawable(const CAMetalDrawableRef& drawable) { m_Drawables.push_back(drawable); }
    void enqueue() { m_Enqueued = true; }
    void commit();
    bool isEnqueued() const { return m_Enqueued; }
    bool isCommitted() const { return m_Committed; }
    const std::vector<CAMetalDrawableRef>& scheduledDrawables() const { return m_Drawables; }

private:
    std::vector<CAMetalDrawableRef> m_Drawables;
    bool m_Enqueued = false;
    bool m_Committed = false;
};
typedef std::shared_ptr<MTLCommandBuffer> MTLCommandBufferRef;

class MTLCommandQueue
{
public:
    MTLCommandBufferRef commandBuffer();
    // Every buffer made from the queue, oldest first (tests).
    const std::vector<MTLCommandBufferRef>& MadeBuffers() const { return m_Buffers; }

private:
    std::vector<MTLCommandBufferRef> m_Buffers;
};
typedef std::shared_ptr<MTLCommandQueue> MTLCommandQueueRef;

class MTLDevice
{
public:
    // Sample counts 1, 2 and 4 by default; tests stand for devices that lack some.
    bool supportsTextureSampleCount(uint32_t count) const { return m_SampleCounts.count(count) != 0; }
    void SetSupportedSampleCounts(std::set<uint32_t> counts) { m_SampleCounts = std::move(counts); }
    MTLTextureRef newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLCommandQueueRef newCommandQueue() { return std::make_shared<MTLCommandQueue>(); }
    uint32_t TexturesMade() const { return m_TexturesMade; }

private:
    std::set<uint32_t> m_SampleCounts{1, 2, 4};
    uint32_t m_TexturesMade = 0;
};
typedef std::shared_ptr<MTLDevice> MTLDeviceRef;

MTLDeviceRef MTLCreateSystemDefaultDevice();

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
