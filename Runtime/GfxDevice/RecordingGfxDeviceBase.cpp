/*
 * Puts the name of each device call in the log and then passes the call to the Null base, so that
 * state read back through the device still follows the calls. Some calls also save their arguments
 * for the test, and a few can be failed by a flag or answered by a hook in place of the Null base.
 * Queries are logged like any other call, so a test that reads state through the device adds
 * entries to the log it is checking. The member definitions live here and not in a header, which
 * makes the instantiations at the end necessary.
 */
#include "Runtime/GfxDevice/RecordingGfxDeviceBase.h"

#include <cstring>

#include "Runtime/GfxDevice/NullGfxDeviceBaseImpl.h"
#include "Runtime/Math/Color.h"

// Emits the members of this specialisation here, from the definitions in the Impl header included
// above. An explicit instantiation may appear once in the whole program, so it must not be
// repeated in another source file.
template class NullDeviceBase<GfxThreadableDevice>;

// Matches whole names and is case sensitive: after Clear, BeginFrame, Clear, asking for "Clear"
// gives 2 and asking for "Begin" gives 0. The name must not be null, as strcmp requires a string.
template<class Null>
int RecordingDeviceBase<Null>::CountCalls(const char* name) const
{
    int count = 0;
    // The log is read as plain C strings, so each recorded name has to stay alive as long as the
    // log, which string literals do. Text is compared, not pointers, because equal literals in
    // different source files may have different addresses.
    for (const char* call : m_Calls)
        if (std::strcmp(call, name) == 0)
            ++count;
    return count;
}

// Saves every argument whatever clearFlags selects, so after a clear that leaves colour out, the
// saved colour is still the one passed in. Check the saved flags before relying on the other
// values. The next Clear overwrites them all.
template<class Null>
void RecordingDeviceBase<Null>::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    Record("Clear"); m_LastClearFlags = clearFlags; m_LastClearColor[0] = color.r; m_LastClearColor[1] = color.g; m_LastClearColor[2] = color.b; m_LastClearColor[3] = color.a; m_LastClearDepth = depth; m_LastClearStencil = stencil;
    Null::Clear(clearFlags, color, depth, stencil);
}

template<class Null>
DeviceBlendState* RecordingDeviceBase<Null>::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState"); return Null::CreateBlendState(state);
}

template<class Null>
DeviceDepthState* RecordingDeviceBase<Null>::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState"); return Null::CreateDepthState(state);
}

template<class Null>
DeviceStencilState* RecordingDeviceBase<Null>::CreateStencilState(const GfxStencilState& state)
{
    Record("CreateStencilState"); return Null::CreateStencilState(state);
}

template<class Null>
DeviceRasterState* RecordingDeviceBase<Null>::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState"); return Null::CreateRasterState(state);
}

template<class Null>
void RecordingDeviceBase<Null>::SetBlendState(const DeviceBlendState* state)
{
    Record("SetBlendState"); Null::SetBlendState(state);
}

// Copies the description out of the state object, so the test can read it after that object is
// gone. Binding null is saved as a default GfxRasterState, which cannot be told apart from binding
// a state with default settings; SetDepthState and SetStencilState do the same. SetBlendState
// keeps no such copy.
template<class Null>
void RecordingDeviceBase<Null>::SetRasterState(const DeviceRasterState* state)
{
    m_BoundRaster = state != nullptr ? state->sourceState : GfxRasterState();
    Record("SetRasterState"); Null::SetRasterState(state);
}

template<class Null>
void RecordingDeviceBase<Null>::SetDepthState(const DeviceDepthState* state)
{
    m_BoundDepth = state != nullptr ? state->sourceState : GfxDepthState();
    Record("SetDepthState"); Null::SetDepthState(state);
}

template<class Null>
void RecordingDeviceBase<Null>::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    m_BoundStencil = state != nullptr ? state->sourceState : GfxStencilState();
    // Saved even when state is null, so the reference value always belongs to the latest call.
    m_BoundStencilRef = stencilRef;
    Record("SetStencilState"); Null::SetStencilState(state, stencilRef);
}

template<class Null>
void RecordingDeviceBase<Null>::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite"); Null::SetSRGBWrite(enable);
}

template<class Null>
void RecordingDeviceBase<Null>::SetUserFlipWinding(bool enable)
{
    Record("SetUserFlipWinding"); Null::SetUserFlipWinding(enable);
}

template<class Null>
void RecordingDeviceBase<Null>::SetForceCullMode(int cullMode)
{
    Record("SetForceCullMode"); Null::SetForceCullMode(cullMode);
}

template<class Null>
void RecordingDeviceBase<Null>::SetWireframe(bool wireframe)
{
    Record("SetWireframe"); Null::SetWireframe(wireframe);
}

// Records from a const method, as the other getters do, so Record has to remain callable on a
// const device.
template<class Null>
bool RecordingDeviceBase<Null>::GetWireframe() const
{
    Record("GetWireframe"); return Null::GetWireframe();
}

template<class Null>
void RecordingDeviceBase<Null>::SetObjectFlipWinding(bool enable)
{
    Record("SetObjectFlipWinding"); Null::SetObjectFlipWinding(enable);
}

template<class Null>
void RecordingDeviceBase<Null>::SetViewport(const RectInt& rect)
{
    Record("SetViewport"); Null::SetViewport(rect);
}

template<class Null>
RectInt RecordingDeviceBase<Null>::GetViewport() const
{
    Record("GetViewport"); return Null::GetViewport();
}

template<class Null>
void RecordingDeviceBase<Null>::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect"); Null::SetScissorRect(rect);
}

template<class Null>
void RecordingDeviceBase<Null>::DisableScissor()
{
    Record("DisableScissor"); Null::DisableScissor();
}

template<class Null>
bool RecordingDeviceBase<Null>::IsScissorEnabled() const
{
    Record("IsScissorEnabled"); return Null::IsScissorEnabled();
}

template<class Null>
RectInt RecordingDeviceBase<Null>::GetScissorRect() const
{
    Record("GetScissorRect"); return Null::GetScissorRect();
}

template<class Null>
void RecordingDeviceBase<Null>::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    Record("SetTextures"); Null::SetTextures(shaderStage, count, bindings);
}

template<class Null>
void RecordingDeviceBase<Null>::SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings)
{
    Record("SetTextureParams"); Null::SetTextureParams(texture, dimension, settings);
}

template<class Null>
void RecordingDeviceBase<Null>::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    Record("SetShaderPropertiesCopied");
    // Keeps the address and not the contents. It tells which sheet was passed, but reading through
    // it later is valid only while the caller's sheet still exists.
    m_LastCopiedProperties = &properties;
    // The hook runs during the call, while the sheet is certain to be alive, so this is the place
    // for a test to inspect its values. It runs before the Null base sees the sheet.
    if (onShaderPropertiesCopied)
        onShaderPropertiesCopied(properties);
    Null::SetShaderPropertiesCopied(properties);
}

template<class Null>
bool RecordingDeviceBase<Null>::IsShaderStageActive(int shaderStage) const
{
    Record("IsShaderStageActive"); return Null::IsShaderStageActive(shaderStage);
}

template<class Null>
void RecordingDeviceBase<Null>::DestroySubProgram(SubProgram* subProgram)
{
    Record("DestroySubProgram"); Null::DestroySubProgram(subProgram);
}

// The count rises with each call, before the Null base has produced a buffer, and DeleteBuffer
// lowers it again. Three creations and one deletion leave 2.
template<class Null>
GfxBuffer* RecordingDeviceBase<Null>::CreateBuffer(const GfxBufferDesc& desc)
{
    Record("CreateBuffer"); ++m_LiveBufferCount; return Null::CreateBuffer(desc);
}

template<class Null>
void RecordingDeviceBase<Null>::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("InitializeBuffer"); Null::InitializeBuffer(buffer, data, flags);
}

template<class Null>
void RecordingDeviceBase<Null>::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("UpdateBuffer"); Null::UpdateBuffer(buffer, data, flags);
}

template<class Null>
void* RecordingDeviceBase<Null>::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record("BeginBufferWrite"); return Null::BeginBufferWrite(buffer, offset, size);
}

// Saves the number of bytes the caller reports as written, which may be less than it asked for: a
// write begun with 256 bytes and ended with 100 leaves 100. The size given to BeginBufferWrite is
// not kept.
template<class Null>
void RecordingDeviceBase<Null>::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record("EndBufferWrite"); m_LastBytesWritten = bytesWritten; Null::EndBufferWrite(buffer, bytesWritten);
}

template<class Null>
void RecordingDeviceBase<Null>::DeleteBuffer(GfxBuffer* buffer)
{
    // Deleting null is logged and forwarded but must not lower the count, or the total would no
    // longer match the buffers created.
    Record("DeleteBuffer"); if (buffer != nullptr) --m_LiveBufferCount; Null::DeleteBuffer(buffer);
}

template<class Null>
void RecordingDeviceBase<Null>::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveColorSurface"); Null::ResolveColorSurface(source, destination);
}

// Passes on the caller's own handle, not a copy, so a change made by the Null base reaches the
// caller.
template<class Null>
void RecordingDeviceBase<Null>::DiscardContents(RenderSurfaceHandle& handle)
{
    Record("DiscardContents"); Null::DiscardContents(handle);
}

template<class Null>
RenderSurfaceHandle RecordingDeviceBase<Null>::GetActiveRenderColorSurface(int index) const
{
    Record("GetActiveRenderColorSurface"); return Null::GetActiveRenderColorSurface(index);
}

template<class Null>
RenderSurfaceHandle RecordingDeviceBase<Null>::GetActiveRenderDepthSurface() const
{
    Record("GetActiveRenderDepthSurface"); return Null::GetActiveRenderDepthSurface();
}

template<class Null>
int RecordingDeviceBase<Null>::GetActiveRenderTargetCount() const
{
    Record("GetActiveRenderTargetCount"); return Null::GetActiveRenderTargetCount();
}

template<class Null>
size_t RecordingDeviceBase<Null>::GetRenderSurfaceRecordSize(bool colorSurface) const
{
    Record("GetRenderSurfaceRecordSize"); return Null::GetRenderSurfaceRecordSize(colorSurface);
}

template<class Null>
bool RecordingDeviceBase<Null>::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    // When the failure flag is set, the && stops before the Null base is called, so the surface is
    // left untouched and the result is false. The attempt is still in the log. The same flag fails
    // depth surfaces below.
    Record("CreateColorSurfacePlatform"); return !m_FailSurfacePlatforms && Null::CreateColorSurfacePlatform(surface, format);
}

template<class Null>
bool RecordingDeviceBase<Null>::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    Record("CreateDepthSurfacePlatform"); return !m_FailSurfacePlatforms && Null::CreateDepthSurfacePlatform(surface, format);
}

// Not affected by the failure flag, so surfaces made before a test turned failures on are still
// torn down through the Null base.
template<class Null>
void RecordingDeviceBase<Null>::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurfacePlatform"); Null::DestroyRenderSurfacePlatform(surface);
}

template<class Null>
void RecordingDeviceBase<Null>::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    Record("UploadTextureSubData2D"); Null::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format);
}

template<class Null>
void RecordingDeviceBase<Null>::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture2D"); Null::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
}

template<class Null>
void RecordingDeviceBase<Null>::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTextureCube"); Null::UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, uploadFlags);
}

template<class Null>
void RecordingDeviceBase<Null>::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D"); Null::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

template<class Null>
void RecordingDeviceBase<Null>::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture"); Null::DeleteTexture(texture);
}

template<class Null>
void RecordingDeviceBase<Null>::BeginFrame()
{
    Record("BeginFrame"); Null::BeginFrame();
}

template<class Null>
void RecordingDeviceBase<Null>::EndFrame()
{
    Record("EndFrame"); Null::EndFrame();
}

template<class Null>
void RecordingDeviceBase<Null>::PresentFrame()
{
    Record("PresentFrame"); Null::PresentFrame();
}

template<class Null>
void RecordingDeviceBase<Null>::Finish()
{
    Record("Finish"); Null::Finish();
}

template<class Null>
bool RecordingDeviceBase<Null>::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    Record("ReadbackImage");
    // A hook takes the place of the Null base entirely: it fills the image itself, and its result
    // is what the caller gets, so a test can supply pixels or report a failed read.
    if (onReadback)
        return onReadback(image, left, bottom, width, height, destinationX, destinationY);
    return Null::ReadbackImage(image, left, bottom, width, height, destinationX, destinationY);
}

template<class Null>
bool RecordingDeviceBase<Null>::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    Record("ReadPixelsIntoImage");
    // Shares the hook with ReadbackImage. This form has no destination position, so the hook gets
    // 0, 0: a read at 8, 4 of 16 by 16 arrives as 8, 4, 16, 16, 0, 0. The log still tells the two
    // forms apart.
    if (onReadback)
        return onReadback(image, left, bottom, width, height, 0, 0);
    return Null::ReadPixelsIntoImage(image, left, bottom, width, height);
}

template<class Null>
void RecordingDeviceBase<Null>::GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height)
{
    Record("GrabIntoRenderSurface"); Null::GrabIntoRenderSurface(surface, x, y, width, height);
}

template<class Null>
void RecordingDeviceBase<Null>::BeforeDrawCall()
{
    Record("BeforeDrawCall"); Null::BeforeDrawCall();
}

template<class Null>
void RecordingDeviceBase<Null>::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The counter rises for every call, including one that binds the same targets again, so it
    // shows redundant binds that the saved setup alone would hide. That setup is what the caller
    // asked for, stored before the Null base acts on it.
    Record("SetRenderTargets"); ++m_SetRenderTargetsCount; m_LastRenderTargetSetup = setup; Null::SetRenderTargets(setup);
}

template<class Null>
void RecordingDeviceBase<Null>::IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params)
{
    // The callback is saved, not run here. A test can compare it, or call it with the saved
    // parameters, after the blit was issued.
    Record("IssuePluginCustomBlit"); m_LastPluginBlitCallback = callback; m_LastPluginBlit = params; Null::IssuePluginCustomBlit(callback, params);
}

// These lines must stay below all the definitions, because an explicit instantiation emits just
// the members defined before it. A method body added further down would compile and then be
// missing at link time.
template class RecordingDeviceBase<NullGfxDevice>;
// Each Null base needs its own line. Using the template over another base means adding an
// instantiation for it here.
template class RecordingDeviceBase<NullGfxThreadableDevice>;
