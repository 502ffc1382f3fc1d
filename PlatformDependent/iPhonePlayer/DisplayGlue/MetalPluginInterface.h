#pragma once
// The table native rendering plug-ins reach the Metal device through, published in the
// plug-in interface registry under two identifiers at the runtime's static
// initialisation. The device-side entries answer through the queries the Metal device
// installs; without a Metal device they answer nothing.

#include <cstdint>

struct RenderSurfaceBase;

struct MetalPluginInterface
{
    void* (*MetalBundle)();
    void* (*MetalDevice)();
    void* (*CurrentCommandBuffer)();
    void* (*CurrentCommandEncoder)();
    void (*EndCurrentCommandEncoder)();
    // A copy the caller owns.
    void* (*CurrentRenderPassDescriptor)();
    RenderSurfaceBase* (*RenderSurfaceFromBuffer)(void* renderBufferHandle);
    void* (*TextureFromRenderSurface)(RenderSurfaceBase* surface);
    void* (*ResolveTextureFromRenderSurface)(RenderSurfaceBase* surface);
    void* (*StencilTextureFromRenderSurface)(RenderSurfaceBase* surface);
};

inline constexpr uint64_t kMetalPluginInterfaceIds[2][2] = {
    {0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull},
    {0x29F8F3D03833465Eull, 0x92138551C15D823Dull},
};

// What the Metal device answers of its own state.
struct MetalDeviceQueries
{
    void* (*device)() = nullptr;
    void* (*currentCommandEncoder)() = nullptr;
    void (*endCurrentEncoder)() = nullptr;
    void* (*copyCurrentRenderPassDescriptor)() = nullptr;
};
void SetMetalDeviceQueries(const MetalDeviceQueries& queries);

// Fills both tables and registers them; also run once by the static initialisation.
void RegisterMetalPluginInterfaces();
const MetalPluginInterface& GetMetalPluginInterface(int which);
