/*
 * Fills the function tables through which native plug-ins reach the Metal device, and registers
 * them under two identifiers. Registration is queued at static initialisation, while the device's
 * own answers come from queries that can be installed later, since the entries look them up at
 * each call. Entries that take a render surface read its textures directly, and for colour
 * surfaces they acquire the drawable first.
 */
#include "PlatformDependent/iPhonePlayer/DisplayGlue/MetalPluginInterface.h"

#include "Platform/Metal/Metal.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlueMetal.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
MetalDeviceQueries s_DeviceQueries;
// Static because the registry is given the addresses of these tables; plug-ins may call through
// them long after registration.
MetalPluginInterface s_PluginTables[2];

void* PluginMetalBundle()
{
    // No framework bundle is loaded on this platform.
    return nullptr;
}

void* PluginMetalDevice()
{
    return s_DeviceQueries.device != nullptr ? s_DeviceQueries.device() : nullptr;
}

void* PluginCurrentCommandBuffer()
{
    return NuvroCurrentMTLCommandBuffer().get();
}

void* PluginCurrentCommandEncoder()
{
    return s_DeviceQueries.currentCommandEncoder != nullptr ? s_DeviceQueries.currentCommandEncoder() : nullptr;
}

void PluginEndCurrentCommandEncoder()
{
    if (s_DeviceQueries.endCurrentEncoder != nullptr)
        s_DeviceQueries.endCurrentEncoder();
}

void* PluginCurrentRenderPassDescriptor()
{
    return s_DeviceQueries.copyCurrentRenderPassDescriptor != nullptr ? s_DeviceQueries.copyCurrentRenderPassDescriptor() : nullptr;
}

RenderSurfaceBase* PluginRenderSurfaceFromBuffer(void* renderBufferHandle)
{
    // The opaque handle must point to a RenderSurfaceHandle; a pointer to anything else would be
    // misread, as the cast checks nothing.
    return renderBufferHandle != nullptr ? static_cast<RenderSurfaceHandle*>(renderBufferHandle)->object : nullptr;
}

void* PluginTextureFromRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    // The drawable is acquired before the lookup, so the texture returned is the one in place
    // after the acquisition. Depth surfaces go straight to the lookup.
    if (surface->colorSurface)
        PluginAcquireDrawable(surface);
    const MetalSurfaceTextures* textures = GetMetalSurfaceTextures(surface);
    return textures != nullptr ? textures->texture.get() : nullptr;
}

void* PluginResolveTextureFromRenderSurface(RenderSurfaceBase* surface)
{
    // Only colour surfaces give a resolve texture; a depth surface gets null before any drawable
    // is acquired.
    if (surface == nullptr || !surface->colorSurface)
        return nullptr;
    PluginAcquireDrawable(surface);
    const MetalSurfaceTextures* textures = GetMetalSurfaceTextures(surface);
    return textures != nullptr ? textures->resolve.get() : nullptr;
}

void* PluginStencilTextureFromRenderSurface(RenderSurfaceBase* surface)
{
    // The reverse of the resolve case: colour surfaces are refused, and no drawable is needed.
    if (surface == nullptr || surface->colorSurface)
        return nullptr;
    const MetalSurfaceTextures* textures = GetMetalSurfaceTextures(surface);
    return textures != nullptr ? textures->stencil.get() : nullptr;
}

struct MetalPluginRegistration
{
    // The node is a member, so it is already constructed when this body passes its address on, and
    // the static object keeps it in place for the later callback.
    MetalPluginRegistration() { StaticInitNode::Register(&node, [](void*) { RegisterMetalPluginInterfaces(); }, nullptr, 0, nullptr); }
    StaticInitNode node;
} s_MetalPluginRegistration;
}

void SetMetalDeviceQueries(const MetalDeviceQueries& queries)
{
    // Replaces the whole set. Installing a default-constructed one makes the device entries return
    // null again, and ending the encoder does nothing.
    s_DeviceQueries = queries;
}

void RegisterMetalPluginInterfaces()
{
    PluginInterfaceRegistry* registry = GetPluginInterfaces();
    for (int which = 0; which < 2; ++which)
    {
        MetalPluginInterface& table = s_PluginTables[which];
        table.MetalBundle = PluginMetalBundle;
        table.MetalDevice = PluginMetalDevice;
        table.CurrentCommandBuffer = PluginCurrentCommandBuffer;
        table.CurrentCommandEncoder = PluginCurrentCommandEncoder;
        table.EndCurrentCommandEncoder = PluginEndCurrentCommandEncoder;
        table.CurrentRenderPassDescriptor = PluginCurrentRenderPassDescriptor;
        table.RenderSurfaceFromBuffer = PluginRenderSurfaceFromBuffer;
        table.TextureFromRenderSurface = PluginTextureFromRenderSurface;
        table.ResolveTextureFromRenderSurface = PluginResolveTextureFromRenderSurface;
        table.StencilTextureFromRenderSurface = PluginStencilTextureFromRenderSurface;
        // The tables are filled even without a registry, so GetMetalPluginInterface still returns
        // usable entries.
        if (registry != nullptr && registry->AddInterfaceByHalves != nullptr)
            registry->AddInterfaceByHalves(kMetalPluginInterfaceIds[which][0], kMetalPluginInterfaceIds[which][1], &table);
    }
}

const MetalPluginInterface& GetMetalPluginInterface(int which)
{
    // Any index other than 0 selects the second table, so 5 gives the same one as 1 and nothing is
    // read out of range.
    return s_PluginTables[which == 0 ? 0 : 1];
}
