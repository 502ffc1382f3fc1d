/*
 * Ties engine render surfaces to Metal textures through one map keyed by surface address. The two
 * update functions create or refill a surface and rewrite its map entry, and a colour entry may
 * also carry a tie to a display surface. PluginAcquireDrawable later trades that tie for a
 * drawable's texture, and the blit goes through it before counting. Entries hold shared
 * references, so a texture stays referenced here until its entry is rewritten, given a drawable or
 * erased.
 */
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"

#include <algorithm>
#include <unordered_map>

#include "Platform/Metal/Metal.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
CurrentMTLCommandBufferQuery s_CurrentCommandBuffer = nullptr;
unsigned s_BackBufferBlits = 0;

// Built on first use, so no other static initialiser can reach it too early. The key is a bare
// address: an entry has to be erased before that address serves another surface, or the newcomer
// would find the old textures.
std::unordered_map<const RenderSurfaceBase*, MetalSurfaceTextures>& MetalSurfaces()
{
    static std::unordered_map<const RenderSurfaceBase*, MetalSurfaceTextures> s_Surfaces;
    return s_Surfaces;
}

// Refills an existing surface or allocates one from the real device; null comes back only when
// there is neither. The sample count is held to 1 to 4, so 0 becomes 1 and 8 becomes 4.
RenderSurfaceBase* MetalSurfaceFor(RenderSurfaceBase* existing, bool color, const DisplayBufferDesc& desc)
{
    RenderSurfaceBase* surface = existing;
    if (surface == nullptr)
    {
        GfxDevice* device = GetUncheckedRealGfxDevice();
        surface = device != nullptr ? device->AllocRenderSurface(color) : nullptr;
    }
    if (surface == nullptr)
        return nullptr;
    surface->width = surface->scaledWidth = uint16_t(desc.width);
    surface->height = surface->scaledHeight = uint16_t(desc.height);
    surface->depth = uint16_t(desc.depth);
    // More than 4 samples, or a count the device lacks, is 4.
    surface->samples = uint8_t(std::clamp(desc.samples, 1, 4));
    surface->backBuffer = desc.backBuffer != 0;
    surface->colorSurface = color;
    surface->dim = kTexDim2D;
    // Reset on each update, so a surface that was memoryless loses the bit unless the caller sets
    // it again for the new texture.
    surface->flags = 0;
    return surface;
}
}

RenderSurfaceBase* NuvroUpdateColorBufferMTL(RenderSurfaceBase* existing, std::shared_ptr<MTLTexture> texture, std::shared_ptr<MTLTexture> resolve,
    const DisplayBufferDesc& desc, void* displaySurface)
{
    RenderSurfaceBase* surface = MetalSurfaceFor(existing, true, desc);
    if (surface == nullptr)
        return nullptr;
    if (texture != nullptr && texture->storageMode() == MTLStorageModeMemoryless)
        surface->flags |= kSurfaceCreateMemoryless;
    // Creates the entry on first use. Each field is then written, so nothing from an earlier role,
    // such as a stencil texture, survives.
    MetalSurfaceTextures& textures = MetalSurfaces()[surface];
    textures.texture = std::move(texture);
    textures.resolve = std::move(resolve);
    textures.stencil = nullptr;
    textures.tie = displaySurface;
    return surface;
}

RenderSurfaceBase* NuvroUpdateDepthBufferMTL(RenderSurfaceBase* existing, std::shared_ptr<MTLTexture> depth, std::shared_ptr<MTLTexture> stencil,
    const DisplayBufferDesc& desc)
{
    RenderSurfaceBase* surface = MetalSurfaceFor(existing, false, desc);
    if (surface == nullptr)
        return nullptr;
    if (depth != nullptr && depth->storageMode() == MTLStorageModeMemoryless)
        surface->flags |= kSurfaceCreateMemoryless;
    MetalSurfaceTextures& textures = MetalSurfaces()[surface];
    textures.texture = std::move(depth);
    textures.resolve = nullptr;
    textures.stencil = std::move(stencil);
    textures.tie = nullptr;
    return surface;
}

const MetalSurfaceTextures* GetMetalSurfaceTextures(const RenderSurfaceBase* surface)
{
    auto found = MetalSurfaces().find(surface);
    // The pointer stays good while other surfaces are added, since unordered_map does not move its
    // elements, but ends when this entry is erased.
    return found != MetalSurfaces().end() ? &found->second : nullptr;
}

void ForgetMetalSurface(const RenderSurfaceBase* surface)
{
    MetalSurfaces().erase(surface);
}

void PluginAcquireDrawable(RenderSurfaceBase* surface)
{
    auto found = MetalSurfaces().find(surface);
    if (found == MetalSurfaces().end() || found->second.tie == nullptr)
        return;
    auto nextDrawable = GetRenderingShellBridge().nextDrawableTexture;
    std::shared_ptr<MTLTexture> drawable = nextDrawable != nullptr ? nextDrawable(found->second.tie) : nullptr;
    // The tie is left in place when no drawable came, so the next use asks again.
    if (drawable == nullptr)
        return;
    (found->second.resolve != nullptr ? found->second.resolve : found->second.texture) = std::move(drawable);
    // Later calls now return early and keep the same drawable until NuvroUpdateColorBufferMTL sets
    // a new tie.
    found->second.tie = nullptr;
}

void NuvroBlitToBackBufferMTL(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase*)
{
    if (source == nullptr || color == nullptr)
        return;
    PluginAcquireDrawable(color);
    ++s_BackBufferBlits;
}

unsigned GetMetalBackBufferBlitCount()
{
    return s_BackBufferBlits;
}

void SetCurrentMTLCommandBufferQuery(CurrentMTLCommandBufferQuery query)
{
    s_CurrentCommandBuffer = query;
}

std::shared_ptr<MTLCommandBuffer> NuvroCurrentMTLCommandBuffer()
{
    return s_CurrentCommandBuffer != nullptr ? s_CurrentCommandBuffer() : nullptr;
}
