/*
 * Builds the textures of a display surface, wraps them in engine buffers and runs a frame from
 * proxy to presented drawable, keeping all state in the NuvroDisplaySurfaceMTL passed in. The
 * build steps depend on each other: the target step compares its size with the system size, and
 * the engine buffers wrap whatever textures the earlier steps left non-null. A null texture is
 * thus a decision that later steps read, such as no separate target or no depth. A frame starts on
 * the first proxy, swaps in the layer's drawable when one is asked for, resolves, presents, and
 * drops the drawable at the end.
 */
#include "Classes/Nuvro/Display/MetalHelper.h"

#include <mutex>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Platform/Metal/Metal.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr MTLTextureUsage kShaderReadRenderTarget = 5;

// Stands for the layer object's own lock, which the proxy set-up holds.
std::mutex s_LayerLock;

// Falls back to 4 when the device is missing or refuses the count: a request for 2 on a device
// that takes 1 and 4 gives 4. The surface keeps the requested number, because NuvroView compares
// it with the next request; storing the 4 there would make a request for 2 look changed at each
// check.
uint32_t SupportedSampleCount(const NuvroDisplaySurfaceMTL& surface)
{
    const uint32_t samples = uint32_t(surface.msaaSamples);
    return surface.device != nullptr && surface.device->supportsTextureSampleCount(samples) ? samples : 4u;
}

// Gives null without a device, so callers test the result before they label or use it.
MTLTextureRef MakeTexture(const NuvroDisplaySurfaceMTL& surface, const MTLTextureDescriptor& descriptor)
{
    return surface.device != nullptr ? surface.device->newTextureWithDescriptor(descriptor) : nullptr;
}

// Shared by the multisampled colour, depth and stencil textures, so that they agree in size and
// sample count, as the attachments of one render pass must.
MTLTextureDescriptor TargetDescriptor(const NuvroDisplaySurfaceMTL& surface, MTLPixelFormat format)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureType2D;
    descriptor.pixelFormat = format;
    descriptor.width = surface.targetW;
    descriptor.height = surface.targetH;
    descriptor.usage = kShaderReadRenderTarget;
    // A sample count above 1 is valid only with the multisample texture type, so the two change
    // together.
    if (surface.msaaSamples > 1)
    {
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.sampleCount = SupportedSampleCount(surface);
    }
    return descriptor;
}
}

void SetupRenderingMTL()
{
    SetMultisamplingSupported(true);
}

uint32_t ChooseColorFormatMTL(const NuvroDisplaySurfaceMTL& surface)
{
    if (surface.wideColor != 0 && NuvroWideColorAvailable())
        return surface.srgb != 0 ? MTLPixelFormatBGR10_XR_sRGB : MTLPixelFormatBGR10_XR;
    return surface.srgb != 0 ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

void BuildSystemSurfaceMTL(NuvroDisplaySurfaceMTL* surface)
{
    const MTLPixelFormat format = MTLPixelFormat(ChooseColorFormatMTL(*surface));
    if (surface->layer != nullptr)
    {
        // Presents go through a command buffer's presentDrawable, which does not wait for a Core
        // Animation transaction.
        surface->layer->setPresentsWithTransaction(false);
        surface->layer->setDrawsAsynchronously(true);
        surface->layer->setDevice(surface->device);
        surface->layer->setPixelFormat(format);
        // A framebuffer-only layer hands out textures that can be rendered to but not sampled.
        surface->layer->setFramebufferOnly(surface->framebufferOnly != 0);
    }
    surface->colorFormat = format;
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = surface->systemW;
    descriptor.height = surface->systemH;
    descriptor.usage = kShaderReadRenderTarget;
    std::lock_guard<std::mutex> lock(s_LayerLock);
    // A proxy that can't be created stays null and the loop goes on to the next.
    for (MTLTextureRef& proxy : surface->drawableProxies)
    {
        proxy = MakeTexture(*surface, descriptor);
        if (proxy == nullptr)
            continue;
        proxy->setLabel("DrawableProxy");
        // Empty discards the contents, so an idle proxy need not keep memory for pixels.
        proxy->setPurgeableState(MTLPurgeableStateEmpty);
    }
    surface->systemColorTexture = surface->drawableProxies[0];
}

void ReleaseSystemSurfaceMTL(NuvroDisplaySurfaceMTL*) {}

// Creates only what the sizes and samples call for. With target and system both 750x1334 and one
// sample, nothing is made and the engine draws straight into the back buffer; at 375x667 there is
// a colour texture to blit from; with 4 samples at full size there is a multisampled texture and a
// single-sampled one to resolve into.
void BuildTargetSurfaceMTL(NuvroDisplaySurfaceMTL* surface)
{
    // Old textures go first, since the null tests below and in BuildEngineBuffersMTL must see this
    // build's results only.
    ReleaseTargetSurfaceMTL(surface);
    const MTLPixelFormat format = MTLPixelFormat(ChooseColorFormatMTL(*surface));
    // No video texture cache exists on this platform: a cache target is a plain texture.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache != 0)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = surface->targetW;
        descriptor.height = surface->targetH;
        descriptor.usage = kShaderReadRenderTarget;
        surface->targetColorTexture = MakeTexture(*surface, descriptor);
        if (surface->targetColorTexture != nullptr)
            surface->targetColorTexture->setLabel("targetColorRT");
    }
    if (surface->msaaSamples > 1)
    {
        MTLTextureDescriptor descriptor = TargetDescriptor(*surface, format);
        surface->targetMSAAColorTexture = MakeTexture(*surface, descriptor);
        if (surface->targetMSAAColorTexture != nullptr)
            surface->targetMSAAColorTexture->setLabel("targetAAColorRT");
        if (surface->targetColorTexture == nullptr)
        {
            // The resolve texture reuses the descriptor, so size, format and usage match the
            // multisampled source; only type and sample count go back to single.
            descriptor.textureType = MTLTextureType2D;
            descriptor.sampleCount = 1;
            surface->targetColorTexture = MakeTexture(*surface, descriptor);
        }
    }
}

void ReleaseTargetSurfaceMTL(NuvroDisplaySurfaceMTL* surface)
{
    surface->targetColorTexture = nullptr;
    surface->targetMSAAColorTexture = nullptr;
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
}

// With depth disabled both textures stay null, which makes BuildEngineBuffersMTL use a dummy depth
// buffer.
void BuildDepthSurfaceMTL(NuvroDisplaySurfaceMTL* surface)
{
    ReleaseDepthSurfaceMTL(surface);
    if (surface->disableDepthAndStencil != 0)
        return;
    MTLTextureDescriptor depth = TargetDescriptor(*surface, MTLPixelFormatDepth32Float);
    // Memoryless contents live in tile memory only and are gone after the render pass. Just the
    // depth asks for it; the stencil is a texture of its own with ordinary storage.
    if (surface->memorylessDepth != 0)
        depth.storageMode = MTLStorageModeMemoryless;
    surface->depthTexture = MakeTexture(*surface, depth);
    MTLTextureDescriptor stencil = TargetDescriptor(*surface, MTLPixelFormatStencil8);
    surface->stencilTexture = MakeTexture(*surface, stencil);
}

void ReleaseDepthSurfaceMTL(NuvroDisplaySurfaceMTL* surface)
{
    surface->depthTexture = nullptr;
    surface->stencilTexture = nullptr;
}

// Needs the textures of the other build steps. The last argument of the colour updates is the
// surface where the back buffer itself is wrapped, and null where the target has its own texture.
void BuildEngineBuffersMTL(NuvroDisplaySurfaceMTL* surface)
{
    const DisplayBufferDesc target{surface->targetW, surface->targetH, 1, surface->msaaSamples, 1};
    const DisplayBufferDesc system{surface->systemW, surface->systemH, 1, 1, 1};
    // EndFrameRenderingMTL leaves this null, so a rebuild between frames has to return to the
    // proxy before wrapping it.
    surface->systemColorTexture = surface->drawableProxies[0];
    if (surface->targetMSAAColorTexture != nullptr)
        surface->renderColorBuffer = NuvroUpdateColorBufferMTL(surface->renderColorBuffer, surface->targetMSAAColorTexture, surface->targetColorTexture, target, nullptr);
    else if (surface->targetColorTexture != nullptr)
        surface->renderColorBuffer = NuvroUpdateColorBufferMTL(surface->renderColorBuffer, surface->targetColorTexture, nullptr, target, nullptr);
    else
        surface->renderColorBuffer = NuvroUpdateColorBufferMTL(surface->renderColorBuffer, surface->systemColorTexture, nullptr, target, surface);
    if (surface->depthTexture != nullptr)
        surface->renderDepthBuffer = NuvroUpdateDepthBufferMTL(surface->renderDepthBuffer, surface->depthTexture, surface->stencilTexture, target);
    else
        surface->renderDepthBuffer = NuvroCreateDummyDepthBuffer(surface->renderDepthBuffer, false, target);
    surface->systemColorBuffer = NuvroUpdateColorBufferMTL(surface->systemColorBuffer, surface->systemColorTexture, nullptr, system, surface);
    surface->systemDepthBuffer = NuvroCreateDummyDepthBuffer(surface->systemDepthBuffer, false, system);
}

void ReleaseEngineBuffersMTL(NuvroDisplaySurfaceMTL* surface)
{
    RenderSurfaceBase** buffers[] = {&surface->renderColorBuffer, &surface->renderDepthBuffer, &surface->systemColorBuffer, &surface->systemDepthBuffer};
    for (RenderSurfaceBase** buffer : buffers)
    {
        NuvroDestroyEngineBuffer(*buffer);
        *buffer = nullptr;
    }
}

// Undoes what the last frame left behind: the buffers that showed its drawable point at the proxy
// again. Only buffers that already exist are touched; creating them is left to
// BuildEngineBuffersMTL.
void StartFrameRenderingMTL(NuvroDisplaySurfaceMTL* surface)
{
    surface->drawable = nullptr;
    surface->systemColorTexture = surface->drawableProxies[0];
    const DisplayBufferDesc system{surface->systemW, surface->systemH, 1, 1, 1};
    const DisplayBufferDesc target{surface->targetW, surface->targetH, 1, surface->msaaSamples, 1};
    if (surface->systemColorBuffer != nullptr)
        NuvroUpdateColorBufferMTL(surface->systemColorBuffer, surface->systemColorTexture, nullptr, system, surface);
    // Without a colour texture of its own the render buffer draws or resolves into the back
    // buffer, so it would otherwise keep the previous drawable's texture.
    if (surface->targetColorTexture == nullptr && surface->renderColorBuffer != nullptr)
    {
        if (surface->targetMSAAColorTexture != nullptr)
            NuvroUpdateColorBufferMTL(surface->renderColorBuffer, surface->targetMSAAColorTexture, surface->systemColorTexture, target, surface);
        else
            NuvroUpdateColorBufferMTL(surface->renderColorBuffer, surface->systemColorTexture, nullptr, target, surface);
    }
}

std::shared_ptr<MTLTexture> NextDrawableTextureMTL(NuvroDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    // At most one drawable is taken per frame: a second call finds it set and returns the same
    // texture.
    if (surface->drawable == nullptr && surface->layer != nullptr)
        surface->drawable = surface->layer->nextDrawable();
    if (surface->drawable == nullptr)
        return nullptr;
    surface->systemColorTexture = surface->drawable->texture();
    return surface->systemColorTexture;
}

void ResolveFrameMTL(NuvroDisplaySurfaceMTL* surface)
{
    // Without a target texture the frame was drawn into the back buffer already and there is
    // nothing to copy. With one, the blit is the step that needs the drawable, so it comes before
    // PresentDrawableMTL.
    if (surface->targetColorTexture != nullptr)
        NuvroBlitToBackBuffer(surface->renderColorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
    if (RenderPluginDelegate* delegate = NuvroGetRenderDelegate(); delegate != nullptr && delegate->respondsToRenderSelector(kSelectorOnFrameResolved))
        delegate->onFrameResolved();
}

void PresentDrawableMTL(NuvroDisplaySurfaceMTL* surface)
{
    // No drawable means nothing reached the back buffer this frame, so the present is skipped.
    if (surface->drawable == nullptr)
        return;
    if (MTLCommandBufferRef commandBuffer = NuvroCurrentMTLCommandBuffer())
        commandBuffer->presentDrawable(surface->drawable);
}

// Only prepares the present on the display's own queue; EndFrameRenderingMTL commits it.
void PresentNonMainDisplayMTL(NuvroDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr || surface->drawableCommandQueue == nullptr)
        return;
    surface->presentCommandBuffer = surface->drawableCommandQueue->commandBuffer();
    surface->presentCommandBuffer->presentDrawable(surface->drawable);
}

void EndFrameRenderingMTL(NuvroDisplaySurfaceMTL* surface)
{
    if (surface->presentCommandBuffer != nullptr)
    {
        // The engine's own command buffer should be finished by now. When it is not, the assertion
        // reports it and the commit below still runs.
        AssertMsg(NuvroCurrentMTLCommandBuffer() == nullptr, "NuvroCurrentMTLCommandBuffer() == nil");
        surface->presentCommandBuffer->enqueue();
        surface->presentCommandBuffer->commit();
        surface->presentCommandBuffer = nullptr;
    }
    surface->systemColorTexture = nullptr;
    // A layer has few drawables, and one that is still referenced can't be reused. The null also
    // makes the next frame acquire a new one.
    surface->drawable = nullptr;
}
