// Render state objects and dynamic state of the Metal device: the state objects come
// from the device's caches (one copy per distinct descriptor, kept for the device's
// life); setting one marks the raster or depth-stencil state dirty for the next draw.

#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Cache keys are compared and hashed as raw bytes: the descriptors without padding are
// their own keys; the raster descriptor's padding is zeroed first.
template<typename Key>
Key CacheKeyOf(const Key& state)
{
    static_assert(std::has_unique_object_representations_v<Key>, "a key with padding needs its own CacheKeyOf");
    return state;
}

template<>
GfxRasterState CacheKeyOf(const GfxRasterState& state)
{
    GfxRasterState key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.cullMode = state.cullMode;
    key.depthBias = state.depthBias;
    key.slopeScaledDepthBias = state.slopeScaledDepthBias;
    key.depthClip = state.depthClip;
    return key;
}

// The device's copy of a descriptor, made the first time the descriptor is asked for.
template<typename DeviceState, typename Cache, typename Key>
DeviceState* CachedState(Cache& cache, const Key& state)
{
    return cache.Get(CacheKeyOf(state), [](const Key& key) {
        DeviceState* made = NuvroNew<DeviceState>(kMemGfxDevice);
        made->sourceState = key;
        return made;
    });
}
}

DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState& state)
{
    return CachedState<DeviceBlendState>(m_StateCaches->blend, state);
}

DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState& state)
{
    return CachedState<DeviceDepthState>(m_StateCaches->depth, state);
}

DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState& state)
{
    return CachedState<DeviceStencilState>(m_StateCaches->stencil, state);
}

DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState& state)
{
    return CachedState<DeviceRasterState>(m_StateCaches->raster, state);
}

void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    m_BlendState = state;
}

void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_RasterState)
        m_RasterStateDirty = true;
    m_RasterState = state;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_DepthState)
        m_DepthStencilStateDirty = true;
    m_DepthState = state;
}

void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != m_StencilState || stencilRef != m_StencilRef)
        m_DepthStencilStateDirty = true;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetalBase::SetUserFlipWinding(bool enable)
{
    if (enable != m_UserFlipWinding)
        m_RasterStateDirty = true;
    m_UserFlipWinding = enable;
}

void GfxDeviceMetalBase::SetForceCullMode(int cullMode)
{
    if (cullMode != m_ForceCullMode)
        m_RasterStateDirty = true;
    m_ForceCullMode = cullMode;
}

void GfxDeviceMetalBase::SetObjectFlipWinding(bool enable)
{
    if (enable != m_ObjectFlipWinding)
        m_RasterStateDirty = true;
    m_ObjectFlipWinding = enable;
}

// Passes, clears, programs, parameters and readback are encoded by the pass and draw
// code, which this device does not carry yet: these keep the interface whole and do
// nothing.
void GfxDeviceMetalBase::Clear(uint32_t, const ColorRGBAf&, float, uint32_t) {}
void GfxDeviceMetalBase::SetShaderPropertiesCopied(const ShaderPropertySheet&) {}
void GfxDeviceMetalBase::SetShadersThreadable(const GfxShaderProgramSet&, const ShaderPropertySheet*, const ShaderPropertySheet*) {}
void GfxDeviceMetalBase::SetShadersThreadablePacked(const GfxShaderProgramSet&, const uint8_t* const*, const uint32_t*) {}
bool GfxDeviceMetalBase::IsShaderStageActive(int) const { return false; }
void GfxDeviceMetalBase::DestroySubProgram(SubProgram*) {}
void GfxDeviceMetalBase::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceMetalBase::DiscardContents(RenderSurfaceHandle&) {}
bool GfxDeviceMetalBase::ReadbackImage(ImageReference&, int, int, int, int, int, int) { return false; }
bool GfxDeviceMetalBase::ReadPixelsIntoImage(ImageReference&, int, int, int, int) { return false; }
void GfxDeviceMetalBase::GrabIntoRenderSurface(RenderSurfaceHandle, int, int, int, int) {}
