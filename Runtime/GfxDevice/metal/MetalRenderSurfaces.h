#pragma once
// The textures behind render surfaces on Metal. A colour surface owns its main texture
// (multisampled when asked) and a single-sample resolve texture; a depth surface its
// depth texture, a separate stencil texture and their resolve textures, which also hold
// the single-sample fallbacks of a memoryless depth surface. Surfaces marked external
// (0x40) show textures of the display, which are never made here.

#include <cstdint>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class MetalTextureState;
struct MetalCaps;

// Creation flags of Metal surfaces beyond the shared ones.
inline constexpr uint32_t kMetalSurfaceSRGB = 0x4;
inline constexpr uint32_t kMetalSurfaceRandomWrite = 0x10;
inline constexpr uint32_t kMetalSurfaceExternal = 0x40;
inline constexpr uint32_t kMetalSurfaceNoDepthResolve = 0x4000;
// Flags-word bit: the pass asks for a single-sample (memoryless) main texture.
inline constexpr uint32_t kMetalSurfaceFlagSingleSample = 0x4;

struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLTextureRef texture;
    // The main texture's format, kept to remake a dynamically scaled surface.
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    // Set by the pass setup; bit 2 asks for a single-sample main texture.
    uint32_t flagsWord = 0;
    // Colour: the resolve texture. Depth: the stencil texture.
    MTLTextureRef resolveOrStencil;
    DepthBufferFormat depthFormat = 0;
    // Depth only: the resolve textures, or the fallbacks of a memoryless surface.
    MTLTextureRef depthResolve;
    MTLTextureRef stencilResolve;
    // A back-buffer surface whose drawable is taken at the first pass that renders to it.
    bool awaitsDrawable = false;
    // A copy of another surface's record: it shows that surface's textures, so a resolve
    // of it hands the destination the resolved texture itself.
    bool sharesTextures = false;
};

// What the surface code needs of its device.
struct MetalSurfaceContext
{
    MTLDevice& device;
    const MetalCaps& caps;
    MetalTextureState& textures;
    // Whether the device resizes surfaces for dynamic resolution.
    bool dynamicResolution = false;
};

// The descriptor of a surface's main texture; creates the texture when the surface has
// none yet or is dynamically scaled, and binds it to the surface's texture id.
MTLTextureDescriptor CreateSurfaceTexture(MetalSurfaceContext& context, RenderSurfaceMetal& surface, MTLPixelFormat format, int width, int height);
// A single-sample 2D copy of the descriptor, labelled "<main label> resolved", set as
// the secondary texture of the surface's id.
MTLTextureRef CreateResolveTexture(MetalSurfaceContext& context, RenderSurfaceMetal& surface, const MTLTextureDescriptor& descriptor);
void CreateDepthFallbackTextures(MetalSurfaceContext& context, RenderSurfaceMetal& surface, DepthBufferFormat depthFormat);

bool CreateMetalColorSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, RenderTextureFormat format);
bool CreateMetalDepthSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, DepthBufferFormat format);
// Recreates the textures at ceil(size x scale) when that size changed.
void ScaleMetalSurface(MetalSurfaceContext& context, RenderSurfaceMetal& surface, float widthScale, float heightScale);
// Deletes the id's texture and releases every texture of the surface.
void DestroyMetalSurfaceTextures(MetalTextureState& textures, RenderSurfaceMetal& surface);

// When new targets are bound: a multisampled surface of the current targets that the new
// ones do not show at its index drops its flags word.
void UnbindMultisampledSurfaces(const RenderTargetSetup& current, const RenderTargetSetup& next);

// The sample count a surface's textures get: 1..4, and 4 when the device lacks it.
uint32_t ClampMetalSampleCount(const MTLDevice& device, uint32_t samples);
// The main texture's format (colour) or the stencil texture's (depth); 0 for external
// surfaces and missing textures.
MTLPixelFormat GetMetalSurfaceColorFormat(const RenderSurfaceMetal& surface);
MTLPixelFormat GetMetalSurfaceStencilFormat(const RenderSurfaceMetal& surface);
