/*
 * Creates, rescales and releases the Metal textures behind colour and depth surfaces. Creation
 * records the format, leaves external surfaces alone and otherwise goes through
 * CreateSurfaceTexture, whose descriptor then serves as the template for the resolve and stencil
 * textures, so that their sizes agree. The results live in the surface record, and the main
 * texture is also registered under the surface's texture id. Scaling destroys the textures and
 * builds them again from the recorded pixel format, so a surface has to be created before it can
 * be scaled.
 */
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalTextureState.h"
#include "Runtime/Graphics/Image.h"

namespace
{
MTLTextureType SurfaceTextureType(int dimension)
{
    switch (dimension)
    {
        case kTexDim3D: return MTLTextureType3D;
        case kTexDimCUBE: return MTLTextureTypeCube;
        case kTexDim2DArray: return MTLTextureType2DArray;
        default: return MTLTextureType2D;
    }
}

bool IsExternal(const RenderSurfaceMetal& surface)
{
    return (surface.flags & kMetalSurfaceExternal) != 0;
}

bool IsMultisampled(const RenderSurfaceMetal& surface)
{
    return surface.samples > 1;
}

// A failed allocation is passed back as null; the label is copied only when both textures exist.
MTLTextureRef NewLabelledCopy(MTLDevice& device, const MTLTextureDescriptor& descriptor, const MTLTextureRef& labelFrom)
{
    MTLTextureRef texture = device.newTextureWithDescriptor(descriptor);
    if (texture != nullptr && labelFrom != nullptr)
        texture->setLabel(labelFrom->label());
    return texture;
}
}

// 0 becomes 1 and 8 becomes 4. If the device refuses the clamped count, as it may for 3, the
// answer is 4 without a second query, because Metal devices support 4 samples.
uint32_t ClampMetalSampleCount(const MTLDevice& device, uint32_t samples)
{
    const uint32_t clamped = std::clamp(samples, 1u, 4u);
    return device.supportsTextureSampleCount(clamped) ? clamped : 4;
}

// Returns the descriptor even when the existing texture is kept, so callers can derive further
// textures from it. A failed allocation shows only as a null surface.texture.
MTLTextureDescriptor CreateSurfaceTexture(MetalSurfaceContext& context, RenderSurfaceMetal& surface, MTLPixelFormat format, int width, int height)
{
    // Metal has no 3D depth textures, so a depth surface falls back to 2D. The change is stored in
    // the surface and stays after the call.
    if (!surface.colorSurface && surface.dim == kTexDim3D)
        surface.dim = kTexDim2D;
    MTLTextureDescriptor descriptor;
    descriptor.depth = 1;
    descriptor.arrayLength = 1;
    descriptor.textureType = SurfaceTextureType(surface.dim);
    // The flag overrides the sample count for this descriptor only. surface.samples keeps its
    // value, so the callers still see a multisampled surface and can add a resolve texture.
    const uint32_t samples = (surface.flagsWord & kMetalSurfaceFlagSingleSample) != 0 ? 1 : surface.samples;
    if (samples > 1 && surface.dim == kTexDim2D)
        descriptor.textureType = MTLTextureType2DMultisample;
    // surface.depth is the depth of a 3D texture but the slice count of a 2D array; 0 is raised to
    // 1 since Metal does not accept an empty extent.
    if (surface.dim == kTexDim3D)
        descriptor.depth = std::max<uint32_t>(surface.depth, 1);
    if (surface.dim == kTexDim2DArray || surface.dim == kTexDimCubeArray)
        descriptor.arrayLength = std::max<uint32_t>(surface.depth, 1);
    // If either argument is 0, both sizes come from the surface, so 640 by 0 does not mix the two
    // sources.
    descriptor.width = width != 0 && height != 0 ? uint32_t(width) : surface.width;
    descriptor.height = width != 0 && height != 0 ? uint32_t(height) : surface.height;
    descriptor.pixelFormat = format;
    // Has to follow the width, height and depth assignments, because the mip count is computed
    // from them.
    descriptor.mipmapLevelCount = (surface.flags & kSurfaceCreateMipmap) != 0 ? uint32_t(CalculateMipMapCount3D(int(descriptor.width), int(descriptor.height), int(descriptor.depth))) : 1;
    descriptor.sampleCount = ClampMetalSampleCount(context.device, samples);
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
    if ((surface.flags & kMetalSurfaceRandomWrite) != 0)
        descriptor.usage |= MTLTextureUsageShaderWrite;
    // Memoryless textures live in tile memory for the length of a pass. Where the OS check fails,
    // the flag is ignored and the default storage mode stays.
    if ((surface.flags & kSurfaceCreateMemoryless) != 0 && context.caps.isOS10OrLater)
        descriptor.storageMode = MTLStorageModeMemoryless;

    const bool dynamicallyScaled = (surface.flags & kSurfaceCreateDynamicScale) != 0;
    // An ordinary surface keeps the texture it has, whatever size is passed; a dynamically scaled
    // one gets a new texture on each call.
    if (surface.texture == nullptr || dynamicallyScaled)
    {
        // ScaleMetalSurface rebuilds from this field and stops when it is invalid.
        // CreateMetalDepthSurface does not set it itself, so a depth surface relies on this line.
        if (context.dynamicResolution && dynamicallyScaled)
            surface.pixelFormat = format;
        surface.texture = context.device.newTextureWithDescriptor(descriptor);
        if (surface.texture != nullptr && surface.textureID.m_ID != 0)
            context.textures.RegisterTexture(surface.textureID, surface.texture);
    }
    return descriptor;
}

// Works on a copy of the descriptor, because CreateMetalDepthSurface goes on to use the original
// for its stencil texture.
MTLTextureRef CreateResolveTexture(MetalSurfaceContext& context, RenderSurfaceMetal& surface, const MTLTextureDescriptor& descriptor)
{
    MTLTextureDescriptor single = descriptor;
    single.sampleCount = 1;
    single.textureType = MTLTextureType2D;
    // A resolve target is written by the GPU and read later: it cannot be memoryless.
    if (context.caps.isOS10OrLater && single.storageMode == MTLStorageModeMemoryless)
        single.storageMode = MTLStorageModePrivate;
    MTLTextureRef texture = context.device.newTextureWithDescriptor(single);
    if (texture != nullptr && surface.texture != nullptr && !surface.texture->label().empty())
        texture->setLabel(surface.texture->label() + " resolved");
    // Runs after a failed allocation too, in which case null is passed as the secondary texture.
    if (surface.textureID.m_ID != 0)
        context.textures.SetSecondaryTexture(surface.textureID, texture);
    return texture;
}

// Does nothing unless the flags word asks for a single-sample main texture. Depth format 2 fills
// both depthResolve and stencilResolve, format 1 only the first.
void CreateDepthFallbackTextures(MetalSurfaceContext& context, RenderSurfaceMetal& surface, DepthBufferFormat depthFormat)
{
    surface.depthFormat = depthFormat;
    if (IsExternal(surface) || (surface.flagsWord & kMetalSurfaceFlagSingleSample) == 0)
        return;
    // The main texture exists already, so this only builds the (single-sample) descriptor.
    MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, GetMetalDepthPixelFormat(true), 0, 0);
    surface.depthResolve = NewLabelledCopy(context.device, descriptor, surface.texture);
    const MTLPixelFormat stencil = GetMetalStencilPixelFormat(depthFormat);
    if (stencil != MTLPixelFormatInvalid)
    {
        descriptor.pixelFormat = stencil;
        surface.stencilResolve = NewLabelledCopy(context.device, descriptor, surface.resolveOrStencil);
    }
}

bool CreateMetalColorSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, RenderTextureFormat format)
{
    const MTLPixelFormat pixelFormat = GetMetalPixelFormatForRenderTextureFormat(format, (surface.flags & kMetalSurfaceSRGB) != 0);
    // Set before the external check, so external surfaces carry their format as well.
    surface.pixelFormat = pixelFormat;
    if (IsExternal(surface))
        return true;
    const MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, pixelFormat, surface.width, surface.height);
    // Clears what an earlier creation left, or a surface remade with one sample would keep its old
    // resolve texture.
    surface.resolveOrStencil.reset();
    if (surface.samples > 1)
        surface.resolveOrStencil = CreateResolveTexture(context, surface, descriptor);
    return surface.texture != nullptr;
}

// Format 0 means no depth: it counts as success and creates no textures.
bool CreateMetalDepthSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, DepthBufferFormat format)
{
    const MTLPixelFormat depthFormat = GetMetalDepthPixelFormat(format != 0);
    surface.depthFormat = format;
    if (IsExternal(surface) || depthFormat == MTLPixelFormatInvalid)
        return true;
    MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, depthFormat, surface.width, surface.height);
    surface.resolveOrStencil.reset();
    surface.depthResolve.reset();
    surface.stencilResolve.reset();
    const bool resolve = IsMultisampled(surface) && (surface.flags & kMetalSurfaceNoDepthResolve) == 0 && context.caps.hasDepthResolve;
    if (resolve)
    {
        // Must come before the descriptor is switched to the stencil format below, since the depth
        // resolve texture copies its pixel format.
        surface.depthResolve = CreateResolveTexture(context, surface, descriptor);
    }
    const MTLPixelFormat stencilFormat = GetMetalStencilPixelFormat(format);
    if (stencilFormat != MTLPixelFormatInvalid)
    {
        // Only the pixel format changes, so stencil keeps the size and sample count of the depth
        // texture, as attachments of one pass must.
        descriptor.pixelFormat = stencilFormat;
        surface.resolveOrStencil = context.device.newTextureWithDescriptor(descriptor);
        if (resolve)
        {
            // Not made by CreateResolveTexture, which would set it as the id's secondary texture
            // in place of the depth resolve texture.
            MTLTextureDescriptor single = descriptor;
            single.sampleCount = 1;
            single.textureType = MTLTextureType2D;
            if (context.caps.isOS10OrLater && single.storageMode == MTLStorageModeMemoryless)
                single.storageMode = MTLStorageModePrivate;
            surface.stencilResolve = context.device.newTextureWithDescriptor(single);
        }
    }
    // Never runs together with the resolve path above, which needs hasDepthResolve to be true.
    if ((surface.flags & kMetalSurfaceNoDepthResolve) == 0 && !context.caps.hasDepthResolve)
        CreateDepthFallbackTextures(context, surface, format);
    return surface.texture != nullptr;
}

// Formats and sizes stay in the record, which is what lets ScaleMetalSurface rebuild the surface
// afterwards.
void DestroyMetalSurfaceTextures(MetalTextureState& textures, RenderSurfaceMetal& surface)
{
    if (surface.textureID.m_ID != 0)
        textures.DeleteTexture(surface.textureID);
    surface.texture.reset();
    surface.resolveOrStencil.reset();
    surface.depthResolve.reset();
    surface.stencilResolve.reset();
}

void ScaleMetalSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, float widthScale, float heightScale)
{
    if (!context.dynamicResolution)
        return;
    // Rounds up, so a width of 1001 at scale 0.5 becomes 501 and a small positive scale still
    // leaves one pixel.
    const uint16_t width = uint16_t(std::ceil(float(surface.width) * widthScale));
    const uint16_t height = uint16_t(std::ceil(float(surface.height) * heightScale));
    // Scale changes that round to the same size keep the textures and their contents.
    if (width == surface.scaledWidth && height == surface.scaledHeight)
        return;
    // Only the scaled size is stored; width and height keep the full size, so repeated scaling
    // does not compound.
    surface.scaledWidth = width;
    surface.scaledHeight = height;
    const MTLPixelFormat format = surface.pixelFormat;
    DestroyMetalSurfaceTextures(context.textures, surface);
    if (IsExternal(surface) || format == MTLPixelFormatInvalid)
        return;
    if (surface.colorSurface)
    {
        const MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, format, width, height);
        if (surface.samples > 1)
            surface.resolveOrStencil = CreateResolveTexture(context, surface, descriptor);
        return;
    }
    const DepthBufferFormat depthFormat = GetDepthFormatForMetalPixelFormat(format);
    MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, format, width, height);
    const MTLPixelFormat stencilFormat = GetMetalStencilPixelFormat(depthFormat);
    if (stencilFormat != MTLPixelFormatInvalid)
    {
        descriptor.pixelFormat = stencilFormat;
        surface.resolveOrStencil = context.device.newTextureWithDescriptor(descriptor);
    }
}

void UnbindMultisampledSurfaces(const RenderTargetSetup& current, const RenderTargetSetup& next)
{
    // Surfaces are compared by texture id, so another record with the same id counts as still
    // bound. Only the flags word is cleared; the textures remain.
    auto drop = [](RenderSurfaceBase* surface, const RenderSurfaceBase* replacement) {
        if (surface == nullptr || surface->samples <= 1)
            return;
        if (replacement == nullptr || replacement->textureID != surface->textureID)
            static_cast<RenderSurfaceMetal*>(surface)->flagsWord = 0;
    };
    // An index beyond the new colour count has no replacement: going from two targets to one drops
    // the flags of a multisampled color[1].
    for (int i = 0; i < current.colorCount && i < kMaxSupportedRenderTargets; ++i)
        drop(current.color[i], i < next.colorCount ? next.color[i] : nullptr);
    drop(current.depth, next.depth);
}

// Asks the texture itself, so the answer is the format actually allocated and not the recorded
// one.
MTLPixelFormat GetMetalSurfaceColorFormat(const RenderSurfaceMetal& surface)
{
    if (IsExternal(surface) || surface.texture == nullptr)
        return MTLPixelFormatInvalid;
    return surface.texture->pixelFormat();
}

MTLPixelFormat GetMetalSurfaceStencilFormat(const RenderSurfaceMetal& surface)
{
    // The colour check is needed because resolveOrStencil holds the resolve texture there, whose
    // format would be mistaken for a stencil format.
    if (IsExternal(surface) || surface.resolveOrStencil == nullptr || surface.colorSurface)
        return MTLPixelFormatInvalid;
    return surface.resolveOrStencil->pixelFormat();
}
