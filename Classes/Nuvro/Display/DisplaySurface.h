#pragma once
// A display's rendering surface: the API-independent head shared by every display, the
// OpenGL ES record that continues it, and the parameters a surface is rebuilt with.

#include <cstdint>
#include <memory>

struct RenderSurfaceBase;
class CAEAGLLayer;
class CAMetalDrawable;
class CAMetalLayer;
class EAGLContext;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

struct NuvroDisplaySurfaceBase
{
    // The connection owns its surface through this head, whichever API record it is.
    virtual ~NuvroDisplaySurfaceBase() = default;

    // Engine surfaces the frame is rendered into, and those of the screen's back buffer.
    RenderSurfaceBase* renderColorBuffer = nullptr;
    RenderSurfaceBase* renderDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    // Video texture cache objects when the target is drawn through one.
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetW = 0, targetH = 0;
    uint32_t systemW = 0, systemH = 0;
    // The largest width or height the device builds the surface's buffers with, taken
    // when the surface is made and lowered while a surface that large cannot be built with
    // the current buffer settings: a requested rendering size is clamped to it.
    uint32_t maxSize = 0;
    // 0 or 1: no multisampling.
    int32_t msaaSamples = 0;
    int32_t useCVTextureCache = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t allowScreenshot = 0;
    int32_t memorylessDepth = 0;
    int32_t api = 0;
};

struct NuvroDisplaySurfaceGLES : NuvroDisplaySurfaceBase
{
    CAEAGLLayer* layer = nullptr;
    // The surface's own context, in the share group of the shared context.
    std::unique_ptr<EAGLContext> context;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    // Engine surface of the target texture when both a multisampled and a target
    // framebuffer exist.
    RenderSurfaceBase* resolvedTargetBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

struct NuvroDisplaySurfaceMTL : NuvroDisplaySurfaceBase
{
    CAMetalLayer* layer = nullptr;
    std::shared_ptr<MTLDevice> device;
    std::shared_ptr<MTLCommandQueue> commandQueue;
    // Presents the drawables of non-main displays.
    std::shared_ptr<MTLCommandQueue> drawableCommandQueue;
    // A non-main display's present, held until the end of the frame.
    std::shared_ptr<MTLCommandBuffer> presentCommandBuffer;
    // The screen's drawable of this frame, null until acquired.
    std::shared_ptr<CAMetalDrawable> drawable;
    // Back-buffer stand-ins until the drawable is acquired, labelled "DrawableProxy".
    std::shared_ptr<MTLTexture> drawableProxies[2];
    // The first proxy, then the drawable's texture; null between frames.
    std::shared_ptr<MTLTexture> systemColorTexture;
    std::shared_ptr<MTLTexture> targetColorTexture;
    std::shared_ptr<MTLTexture> targetMSAAColorTexture;
    std::shared_ptr<MTLTexture> depthTexture;
    std::shared_ptr<MTLTexture> stencilTexture;
    uint32_t colorFormat = 0;
    uint32_t reserved = 0;
    int32_t framebufferOnly = 0;
};

// renderW and renderH of 0 or less mean the screen's own size on that axis.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount = 1;
    int32_t renderW = -1;
    int32_t renderH = -1;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t metalFramebufferOnly = 0;
    int32_t metalMemorylessDepth = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useCVTextureCache = 0;
};
