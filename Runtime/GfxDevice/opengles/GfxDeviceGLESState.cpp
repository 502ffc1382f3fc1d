// Fixed-function state of the OpenGL ES device: cached state objects, applied lazily so
// that only the GL values that differ from the last applied object reach the driver.

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Math/Color.h"

namespace
{
// Appends raw bytes at offset at and moves at past them. The key's length is not checked, so a key
// type must have room for every field its Make function writes.
template<typename Key>
void PutBytes(Key& key, size_t& at, const void* bytes, size_t size)
{
    std::memcpy(key.data() + at, bytes, size);
    at += size;
}

// Red is bit 8, green 4, blue 2 and alpha 1, so a mask of 15 writes all channels, 9 writes red and
// alpha, and 0 writes nothing. Without the indexed call the mask applies to all draw buffers at
// once.
void ApplyColorMask(ApiLayerGLES& api, int target, uint8_t mask, bool indexed)
{
    const GLboolean r = (mask & 8) != 0, g = (mask & 4) != 0, b = (mask & 2) != 0, a = (mask & 1) != 0;
    if (indexed && api.glColorMaski != nullptr)
        api.glColorMaski(GLuint(target), r, g, b, a);
    else
        api.glColorMask(r, g, b, a);
}

bool SameFactors(const GLESBlendState::Target& a, const GLESBlendState::Target& b)
{
    return a.sourceColor == b.sourceColor && a.destinationColor == b.destinationColor && a.sourceAlpha == b.sourceAlpha && a.destinationAlpha == b.destinationAlpha;
}

void ApplyEquation(ApiLayerGLES& api, int target, const GLESBlendState::Target& t, bool indexed)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    // An advanced equation covers colour and alpha together and is set through the single-mode
    // call, so alphaOperation is not used on this path.
    if ((t.kind & 2) != 0)
    {
        if (!gles.hasAdvancedBlend)
            return;
        if (indexed && api.glBlendEquationi != nullptr)
            api.glBlendEquationi(GLuint(target), t.colorOperation);
        else
            api.glBlendEquation(t.colorOperation);
        return;
    }
    // Without min/max support nothing is sent, because the driver would reject the enum with an
    // error; the equation set before stays in force.
    if ((t.kind & 1) != 0 && !gles.hasBlendMinMax)
        return;
    if (indexed && api.glBlendEquationSeparatei != nullptr)
        api.glBlendEquationSeparatei(GLuint(target), t.colorOperation, t.alphaOperation);
    else
        api.glBlendEquationSeparate(t.colorOperation, t.alphaOperation);
}
}

// Two descriptions that give the same bytes share one cached object. Target i occupies the seven
// bytes from 7 * i, and the two global flags follow the last target.
GLESBlendKey MakeBlendKey(const GfxBlendState& state)
{
    GLESBlendKey key{};
    size_t at = 0;
    for (const GfxBlendTargetState& target : state.renderTarget)
    {
        // The fields are gathered one by one instead of copying the struct, so padding bytes
        // cannot make equal states look different.
        const uint8_t bytes[7] = {target.writeMask, target.srcBlend, target.dstBlend, target.srcBlendAlpha, target.dstBlendAlpha, target.blendOp, target.blendOpAlpha};
        PutBytes(key, at, bytes, 7);
    }
    key[at++] = state.separateMRTBlend ? 1 : 0;
    key[at++] = state.alphaToMask ? 1 : 0;
    return key;
}

GLESDepthKey MakeDepthKey(const GfxDepthState& state) { return GLESDepthKey{uint8_t(state.depthWrite ? 1 : 0), state.depthFunc}; }

// The order of these bytes matters beyond the lookup: CreateStencilState reads the key back by
// position to fill the description it converts.
GLESStencilKey MakeStencilKey(const GfxStencilState& state)
{
    return GLESStencilKey{uint8_t(state.stencilEnable ? 1 : 0), state.readMask, state.writeMask, state.stencilFuncFront, state.stencilPassOpFront,
        state.stencilFailOpFront, state.stencilZFailOpFront, state.stencilFuncBack, state.stencilPassOpBack, state.stencilFailOpBack, state.stencilZFailOpBack};
}

// Three 4-byte fields fill offsets 0 to 11 and the clip flag goes to 12. The slope is compared by
// its bits, so 0.0 and -0.0 make two separate entries.
GLESRasterKey MakeRasterKey(const GfxRasterState& state)
{
    GLESRasterKey key{};
    size_t at = 0;
    PutBytes(key, at, &state.cullMode, 4);
    PutBytes(key, at, &state.depthBias, 4);
    PutBytes(key, at, &state.slopeScaledDepthBias, 4);
    key[at] = state.depthClip ? 1 : 0;
    return key;
}

// Returns the one object for this description. The cache owns it, and since equal descriptions
// give the same address, ApplyBlendState can compare pointers instead of contents.
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    auto inserted = m_State.blendStates.try_emplace(MakeBlendKey(state));
    DeviceBlendStateGLES& object = inserted.first->second;
    // The conversion to GL values runs once, when the key is new; a repeated request returns the
    // stored result.
    if (inserted.second)
    {
        object.sourceState = state;
        object.gl = ConvertBlendState(state);
    }
    return &object;
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_State.depthStates.try_emplace(MakeDepthKey(state));
    DeviceDepthStateGLES& object = inserted.first->second;
    if (inserted.second)
    {
        object.sourceState = state;
        object.depthFunc = TranslateCompareFunction(state.depthFunc);
    }
    return &object;
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    const GLESStencilKey key = MakeStencilKey(state);
    auto inserted = m_State.stencilStates.try_emplace(key);
    DeviceStencilStateGLES& object = inserted.first->second;
    if (inserted.second)
    {
        object.sourceState = state;
        GfxStencilStateDesc desc;
        desc.bytes[0] = key[0];
        desc.bytes[1] = key[1];
        desc.bytes[2] = key[2];
        // Key bytes 3 to 10 hold the front and back functions and operations and move to
        // description bytes 4 to 11, so key[3] lands in bytes[4]. Byte 3 of the description is not
        // written here.
        for (int i = 0; i < 8; ++i)
            desc.bytes[4 + i] = key[size_t(3 + i)];
        object.gl = ConvertStencilState(desc);
    }
    return &object;
}

// No GL values are precomputed for raster states; SetRasterState reads them straight from
// sourceState.
DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_State.rasterStates.try_emplace(MakeRasterKey(state));
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

// Replaces the caller's state where colour must not be written, then applies the result. The
// decision uses the pending render target setup, so targets have to be set before the blend state
// that belongs to them.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (state == nullptr)
        return;
    const FramebufferManagerGLES* manager = GetFramebufferManager();
    const RenderSurfaceGLES* color0 = manager != nullptr && manager->GetPendingSetup().colorCount >= 0 ? manager->GetPendingSetup().colors[0] : nullptr;
    if (color0 != nullptr && (color0->flags0 & kGLESSurfaceNoColorData) != 0)
    {
        // A colour surface without data still needs the caller's other settings, so a copy with
        // all write masks at 0 is looked up in the cache and the caller's object stays unchanged.
        GfxBlendState masked = state->sourceState;
        for (GfxBlendTargetState& target : masked.renderTarget)
            target.writeMask = 0;
        state = CreateBlendState(masked);
    }
    else if (state->sourceState.renderTarget[0].writeMask == 0)
        state = m_State.noColorBlendState;
    ApplyBlendState(state, GetActiveRenderTargetCount());
}

// Sends the differences between the last applied object and this one. ClearTargets calls it
// directly, which bypasses the substitutions made in SetBlendState.
void GfxDeviceGLES::ApplyBlendState(const DeviceBlendState* state, int colorCount)
{
    const DeviceBlendStateGLES* next = static_cast<const DeviceBlendStateGLES*>(state);
    const DeviceBlendStateGLES* previous = static_cast<const DeviceBlendStateGLES*>(m_State.currentBlend);
    if (next == previous)
        return;
    m_State.currentBlend = next;
    // Stands in for the previous state before anything was applied. Its mask of 0xFF and factors
    // of 0xFFFF match no real state, so the comparisons below send target 0 in full the first
    // time.
    static const DeviceBlendStateGLES s_Unknown = [] {
        DeviceBlendStateGLES unknown;
        unknown.gl.blendingNeeded = true;
        unknown.sourceState.renderTarget[0].writeMask = 0xFF;
        unknown.gl.targets[0].sourceColor = 0xFFFF;
        unknown.gl.targets[0].colorOperation = 0xFFFF;
        return unknown;
    }();
    const DeviceBlendStateGLES& old = previous != nullptr ? *previous : s_Unknown;
    const GfxBlendState& n = next->sourceState;
    const GfxBlendState& o = old.sourceState;
    if (next->gl.blendingNeeded)
    {
        if (!old.gl.blendingNeeded || previous == nullptr)
            m_Api.Enable(kGLESCapBlend);
        const bool perTarget = n.separateMRTBlend && GetGraphicsCapsGLES().hasPerTargetBlending;
        // While blending was off, factors and equations were not sent, so the old object says
        // nothing reliable about what GL holds. Both are therefore sent again when blending turns
        // on or the per-target mode switches.
        const bool changed = o.separateMRTBlend != n.separateMRTBlend || !old.gl.blendingNeeded;
        // At least one pass is made even with no colour target, so colorCount 0 still sets the
        // state of target 0. Without per-target blending, target 0 speaks for all.
        const int targets = perTarget ? std::max(colorCount, 1) : 1;
        for (int i = 0; i < targets && i < kMaxSupportedRenderTargets; ++i)
        {
            const GLESBlendState::Target& nt = next->gl.targets[i];
            const GLESBlendState::Target& ot = old.gl.targets[i];
            if (o.separateMRTBlend != n.separateMRTBlend || o.renderTarget[i].writeMask != n.renderTarget[i].writeMask)
                ApplyColorMask(m_Api, i, n.renderTarget[i].writeMask, perTarget);
            if (changed || !SameFactors(nt, ot))
            {
                if (perTarget && m_Api.glBlendFuncSeparatei != nullptr)
                    m_Api.glBlendFuncSeparatei(GLuint(i), nt.sourceColor, nt.destinationColor, nt.sourceAlpha, nt.destinationAlpha);
                else
                    m_Api.glBlendFuncSeparate(nt.sourceColor, nt.destinationColor, nt.sourceAlpha, nt.destinationAlpha);
            }
            if (changed || nt.colorOperation != ot.colorOperation || nt.alphaOperation != ot.alphaOperation)
                ApplyEquation(m_Api, i, nt, perTarget);
        }
    }
    else
    {
        if (old.gl.blendingNeeded || previous == nullptr)
            m_Api.Disable(kGLESCapBlend);
        // With blending off, the mask of target 0 is set for all draw buffers through the
        // non-indexed call.
        if (o.separateMRTBlend != n.separateMRTBlend || o.renderTarget[0].writeMask != n.renderTarget[0].writeMask)
            ApplyColorMask(m_Api, 0, n.renderTarget[0].writeMask, false);
    }
    // This switch is sent on each change of object, without comparing it with the previous one.
    if (n.alphaToMask)
        m_Api.Enable(kGLESCapSampleAlphaToCoverage);
    else
        m_Api.Disable(kGLESCapSampleAlphaToCoverage);
}

// If the pending depth surface holds no data, the device's default depth state takes the place of
// the caller's.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        return;
    const FramebufferManagerGLES* manager = GetFramebufferManager();
    const RenderSurfaceGLES* depth = manager != nullptr ? manager->GetPendingSetup().depth : nullptr;
    if (depth != nullptr && (depth->flags0 & kGLESSurfaceNoColorData) != 0)
        state = m_State.defaultDepthState;
    ApplyDepthState(state);
}

void GfxDeviceGLES::ApplyDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    const DeviceDepthStateGLES* previous = static_cast<const DeviceDepthStateGLES*>(m_State.currentDepth);
    if (next == previous)
        return;
    m_State.currentDepth = next;
    if (previous == nullptr || previous->depthFunc != next->depthFunc)
        m_Api.glDepthFunc(next->depthFunc);
    if (previous == nullptr || previous->sourceState.depthWrite != next->sourceState.depthWrite)
        m_Api.glDepthMask(next->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

// The reference value is not part of the cached object but reaches GL together with it, so a new
// reference alone also forces an update.
void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == nullptr || (state == m_State.currentStencil && stencilRef == m_State.stencilRef))
        return;
    m_State.currentStencil = state;
    m_State.stencilRef = stencilRef;
    m_Api.SetStencilState(&static_cast<const DeviceStencilStateGLES*>(state)->gl, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // Re-applying the current state starts from the caller's own state, so that the
    // global bias is never added twice.
    if (state == nullptr || (state == m_State.currentRaster && m_State.requestedRaster != nullptr))
        state = m_State.requestedRaster != nullptr ? m_State.requestedRaster : m_State.currentRaster;
    if (state == nullptr)
        return;
    // The caller's state is remembered apart from the derived one in currentRaster. Later calls
    // start from it, which lets a changed bias or cull mode be worked out anew.
    m_State.requestedRaster = state;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        GfxRasterState biased = state->sourceState;
        // The sum is cut toward zero: a global bias of 0.5 and a state bias of 2 give 2, while
        // -1.5 and 1 give 0.
        biased.depthBias = int32_t(std::trunc(m_GlobalDepthBias + float(biased.depthBias)));
        biased.slopeScaledDepthBias = m_GlobalSlopeDepthBias + biased.slopeScaledDepthBias;
        state = CreateRasterState(biased);
    }
    // -1 means no forced mode. The override is laid over the biased state, so both changes end up
    // in one cached object.
    if (m_ForceCullMode != -1)
    {
        GfxRasterState forced = state->sourceState;
        forced.cullMode = m_ForceCullMode;
        state = CreateRasterState(forced);
    }
    const DeviceRasterState* previous = m_State.currentRaster;
    // Two different requests can lead to the same derived object, which is why requestedRaster is
    // stored before this early exit.
    if (state == previous)
        return;
    m_State.currentRaster = state;
    const GfxRasterState& n = state->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != n.cullMode)
        m_Api.SetCullMode(n.cullMode);
    // Clipping and clamping are opposites, so depthClip true disables the clamp. The capability is
    // touched only on desktop GL levels.
    if (IsDesktopGLLevel(m_Api.GetLevel()) && (previous == nullptr || previous->sourceState.depthClip != n.depthClip))
    {
        if (n.depthClip)
            m_Api.Disable(kGLESCapDepthClamp);
        else
            m_Api.Enable(kGLESCapDepthClamp);
    }
    if (previous == nullptr || previous->sourceState.depthBias != n.depthBias || previous->sourceState.slopeScaledDepthBias != n.slopeScaledDepthBias)
    {
        // GL takes the slope factor first and the constant units second. The offset is enabled
        // when either one is non-zero.
        m_Api.glPolygonOffset(n.slopeScaledDepthBias, float(n.depthBias));
        if (n.depthBias != 0 || n.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(kGLESCapPolygonOffsetFill);
        else
            m_Api.Disable(kGLESCapPolygonOffsetFill);
    }
}

// The request is stored because SetRenderTargets calls UpdateSRGBWrite again once the targets have
// changed.
void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_State.srgbWriteRequested = enable;
    UpdateSRGBWrite();
}

void GfxDeviceGLES::SetUserFlipWinding(bool enable)
{
    if (enable == m_UserFlipWinding)
        return;
    m_UserFlipWinding = enable;
    m_StateChanged = true;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetObjectFlipWinding(bool enable)
{
    if (enable == m_State.objectFlipWinding)
        return;
    m_State.objectFlipWinding = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    m_StateChanged = true;
    // Passing the current object makes SetRasterState start again from the requested one, so going
    // back to -1 restores the caller's own cull mode.
    SetRasterState(m_State.currentRaster);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    FramebufferManagerGLES* manager = GetFramebufferManager();
    if (manager == nullptr)
        return;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    manager->Clear(clearFlags, rgba, int(stencil), depth);
}

// GL clears obey the write masks, so each buffer to be cleared first gets a variant of its current
// state with writing enabled. These variants stay current afterwards; the next Set call with the
// caller's object sees a different pointer and restores the masks.
void GfxDeviceGLES::ClearTargets(ApiLayerGLES& api, uint32_t clearFlags, const float color[4], int stencil, float depth, int colorCount)
{
    GLbitfield bits = 0;
    // A buffer whose state has not been set yet is left out of the clear, since there is no state
    // to derive the writing variant from.
    if ((clearFlags & kGLESClearColor) != 0 && m_State.currentBlend != nullptr)
    {
        GfxBlendState writeAll = m_State.currentBlend->sourceState;
        for (GfxBlendTargetState& target : writeAll.renderTarget)
            target.writeMask = 15;
        ApplyBlendState(CreateBlendState(writeAll), colorCount);
        bits |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCapsGLES().hasCoverageSample)
            bits |= 0x8000;
    }
    if ((clearFlags & kGLESClearDepth) != 0 && m_State.currentDepth != nullptr)
    {
        GfxDepthState writing = m_State.currentDepth->sourceState;
        writing.depthWrite = true;
        ApplyDepthState(CreateDepthState(writing));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGLESClearStencil) != 0 && m_State.currentStencil != nullptr)
    {
        GfxStencilState writing = m_State.currentStencil->sourceState;
        writing.writeMask = 255;
        // Only the write mask changes; the reference in use is passed on so that it survives the
        // clear.
        SetStencilState(CreateStencilState(writing), m_State.stencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        api.Clear(bits, color, false, stencil, depth);
}
