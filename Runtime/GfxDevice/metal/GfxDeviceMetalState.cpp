// Render state objects and dynamic state of the Metal device: the state objects come
// from the device's caches (one copy per distinct descriptor, kept for the device's
// life); setting one marks the raster or depth-stencil state dirty for the next draw.

#include <cstring>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Cache keys are compared and hashed as raw bytes: built in zero-filled storage.
template<typename Key>
Key ZeroFilledCopy(const Key& source, void (*copyFields)(Key&, const Key&))
{
    Key key;
    std::memset(static_cast<void*>(&key), 0, sizeof(Key));
    copyFields(key, source);
    return key;
}

template<typename DeviceState, typename Key>
DeviceState* NewDeviceState(const Key& key)
{
    DeviceState* state = NuvroNew<DeviceState>(kMemGfxDevice);
    state->sourceState = key;
    return state;
}
}

DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState& state)
{
    const GfxBlendState key = ZeroFilledCopy<GfxBlendState>(state, [](GfxBlendState& to, const GfxBlendState& from) {
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            to.renderTarget[i] = from.renderTarget[i];
        to.separateMRTBlend = from.separateMRTBlend;
        to.alphaToMask = from.alphaToMask;
    });
    return m_StateCaches->blend.Get(key, [](const GfxBlendState& k) { return NewDeviceState<DeviceBlendState>(k); });
}

DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState& state)
{
    const GfxDepthState key = ZeroFilledCopy<GfxDepthState>(state, [](GfxDepthState& to, const GfxDepthState& from) {
        to.depthWrite = from.depthWrite;
        to.depthFunc = from.depthFunc;
    });
    return m_StateCaches->depth.Get(key, [](const GfxDepthState& k) { return NewDeviceState<DeviceDepthState>(k); });
}

DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState& state)
{
    const GfxStencilState key = ZeroFilledCopy<GfxStencilState>(state, [](GfxStencilState& to, const GfxStencilState& from) {
        to.stencilEnable = from.stencilEnable;
        to.readMask = from.readMask;
        to.writeMask = from.writeMask;
        to.stencilFuncFront = from.stencilFuncFront;
        to.stencilPassOpFront = from.stencilPassOpFront;
        to.stencilFailOpFront = from.stencilFailOpFront;
        to.stencilZFailOpFront = from.stencilZFailOpFront;
        to.stencilFuncBack = from.stencilFuncBack;
        to.stencilPassOpBack = from.stencilPassOpBack;
        to.stencilFailOpBack = from.stencilFailOpBack;
        to.stencilZFailOpBack = from.stencilZFailOpBack;
    });
    return m_StateCaches->stencil.Get(key, [](const GfxStencilState& k) { return NewDeviceState<DeviceStencilState>(k); });
}

DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState& state)
{
    const GfxRasterState key = ZeroFilledCopy<GfxRasterState>(state, [](GfxRasterState& to, const GfxRasterState& from) {
        to.cullMode = from.cullMode;
        to.depthBias = from.depthBias;
        to.slopeScaledDepthBias = from.slopeScaledDepthBias;
        to.depthClip = from.depthClip;
    });
    return m_StateCaches->raster.Get(key, [](const GfxRasterState& k) { return NewDeviceState<DeviceRasterState>(k); });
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
