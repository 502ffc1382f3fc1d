/*
 * Implements the null device with three kinds of body: some store a value for a getter, some
 * create or free objects the device owns, and the rest ignore their arguments. Buffers enter the
 * base class's linked list on creation and leave it in DeleteBuffer or the destructor. State
 * objects stay in their lists until the destructor. Operations that must answer report success
 * when creating surfaces, but failure when asked for pixels.
 */
#pragma once
// The member bodies of NullDeviceBase, included where each null device is compiled.

#include "Runtime/GfxDevice/NullGfxDeviceBase.h"

#include "Runtime/Math/Color.h"

template<class Base>
NullDeviceBase<Base>::NullDeviceBase()
{
    this->m_MaxBufferedFrames = 1;
    // Its sRGB write only keeps the field, so a repeat need not reach it.
    this->SetRepeatedCalls(0);
}

// Runs after the destructor of a derived device, so virtual calls made from here reach this
// class's overrides, not the derived ones. The cleanup cannot wait for Base's destructor, where
// these overrides and the state lists are already gone.
template<class Base>
NullDeviceBase<Base>::~NullDeviceBase()
{
    // Comes before the loop below, which deletes every buffer still linked and would leave the
    // base class holding dead pointers to any that it shares.
    this->ReleaseSharedGeometryResources();
    // Takes the head of the list afresh each time instead of walking it, as the current buffer is
    // deleted. Unlinking first is what moves the loop on; otherwise it would meet the freed buffer
    // again.
    while (GfxBuffer* buffer = this->GetFirstLinkedBuffer())
    {
        this->UnlinkBuffer(buffer);
        delete buffer;
    }
    // Deletes what KeepState recorded, so state pointers still held by callers end here.
    for (DeviceBlendState* state : m_BlendStates)
        delete state;
    for (DeviceDepthState* state : m_DepthStates)
        delete state;
    for (DeviceStencilState* state : m_StencilStates)
        delete state;
    for (DeviceRasterState* state : m_RasterStates)
        delete state;
}

// There are no pixels to clear, and the bound targets and viewport stay as they were.
template<class Base>
void NullDeviceBase<Base>::Clear(uint32_t, const ColorRGBAf&, float, uint32_t)
{
}

// The device keeps ownership of the result, here and in the three creators that follow; the caller
// must not delete it.
template<class Base>
DeviceBlendState* NullDeviceBase<Base>::CreateBlendState(const GfxBlendState& state)
{
    return KeepState<DeviceBlendState>(m_BlendStates, state);
}

template<class Base>
DeviceDepthState* NullDeviceBase<Base>::CreateDepthState(const GfxDepthState& state)
{
    return KeepState<DeviceDepthState>(m_DepthStates, state);
}

template<class Base>
DeviceStencilState* NullDeviceBase<Base>::CreateStencilState(const GfxStencilState& state)
{
    return KeepState<DeviceStencilState>(m_StencilStates, state);
}

template<class Base>
DeviceRasterState* NullDeviceBase<Base>::CreateRasterState(const GfxRasterState& state)
{
    return KeepState<DeviceRasterState>(m_RasterStates, state);
}

// The bound state is not remembered, nor is m_StateChanged raised; the same goes for the raster,
// depth and stencil setters.
template<class Base>
void NullDeviceBase<Base>::SetBlendState(const DeviceBlendState* state)
{
    (void)state;
}

template<class Base>
void NullDeviceBase<Base>::SetRasterState(const DeviceRasterState* state)
{
    (void)state;
}

template<class Base>
void NullDeviceBase<Base>::SetDepthState(const DeviceDepthState* state)
{
    (void)state;
}

template<class Base>
void NullDeviceBase<Base>::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    (void)state; (void)stencilRef;
}

template<class Base>
void NullDeviceBase<Base>::SetSRGBWrite(bool enable)
{
    // Stored in the base class's field, without marking the state as changed.
    this->m_SRGBWrite = enable;
}

template<class Base>
void NullDeviceBase<Base>::SetUserFlipWinding(bool enable)
{
    // The change flag is raised even when the value is the same as before.
    this->m_UserFlipWinding = enable; this->m_StateChanged = true;
}

template<class Base>
void NullDeviceBase<Base>::SetForceCullMode(int cullMode)
{
    this->m_ForceCullMode = cullMode; this->m_StateChanged = true;
}

template<class Base>
void NullDeviceBase<Base>::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
}

template<class Base>
bool NullDeviceBase<Base>::GetWireframe() const
{
    return m_Wireframe;
}

template<class Base>
void NullDeviceBase<Base>::SetObjectFlipWinding(bool enable)
{
    // Unlike the user flip, this leaves m_StateChanged untouched.
    this->m_ObjectFlipWinding = enable;
}

template<class Base>
void NullDeviceBase<Base>::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
}

template<class Base>
RectInt NullDeviceBase<Base>::GetViewport() const
{
    return m_Viewport;
}

template<class Base>
void NullDeviceBase<Base>::SetScissorRect(const RectInt& rect)
{
    // Setting a rectangle also turns scissoring on; there is no separate call to enable it.
    m_Scissor = rect; m_ScissorEnabled = true;
}

template<class Base>
void NullDeviceBase<Base>::DisableScissor()
{
    // The rectangle is left in place, so GetScissorRect still returns it; callers need
    // IsScissorEnabled to know whether it counts.
    m_ScissorEnabled = false;
}

template<class Base>
bool NullDeviceBase<Base>::IsScissorEnabled() const
{
    return m_ScissorEnabled;
}

template<class Base>
RectInt NullDeviceBase<Base>::GetScissorRect() const
{
    return m_Scissor;
}

template<class Base>
void NullDeviceBase<Base>::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    (void)shaderStage; (void)count; (void)bindings;
}

template<class Base>
void NullDeviceBase<Base>::SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings)
{
    (void)texture; (void)dimension; (void)settings;
}

template<class Base>
void NullDeviceBase<Base>::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    (void)properties;
}

// No stage is reported active, whichever is asked for, since this class binds no shaders.
template<class Base>
bool NullDeviceBase<Base>::IsShaderStageActive(int shaderStage) const
{
    (void)shaderStage; return false;
}

template<class Base>
void NullDeviceBase<Base>::DestroySubProgram(SubProgram* subProgram)
{
    (void)subProgram;
}

// The buffer is linked as soon as it exists, so the destructor frees it if DeleteBuffer is never
// called.
template<class Base>
GfxBuffer* NullDeviceBase<Base>::CreateBuffer(const GfxBufferDesc& desc)
{
    NullGfxBuffer* buffer = new NullGfxBuffer(desc);
    this->LinkBuffer(buffer);
    return buffer;
}

// The cast is unchecked, so the buffer must come from this class's CreateBuffer. With null data a
// new buffer simply keeps its zeros.
template<class Base>
void NullDeviceBase<Base>::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags; static_cast<NullGfxBuffer*>(buffer)->Assign(data);
}

// Replaces the whole contents; to change only a part, use BeginBufferWrite with an offset.
template<class Base>
void NullDeviceBase<Base>::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags; static_cast<NullGfxBuffer*>(buffer)->Assign(data);
}

// Neither offset nor size is checked: the caller must keep offset + size within the buffer. In a
// 64-byte buffer, offset 16 leaves 48 bytes to write.
template<class Base>
void* NullDeviceBase<Base>::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    (void)size; return static_cast<NullGfxBuffer*>(buffer)->Bytes() + offset;
}

// Nothing to copy or unlock, because the caller wrote into the buffer's own memory.
template<class Base>
void NullDeviceBase<Base>::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    (void)buffer; (void)bytesWritten;
}

template<class Base>
void NullDeviceBase<Base>::DeleteBuffer(GfxBuffer* buffer)
{
    // Deleting null is allowed and does nothing.
    if (buffer == nullptr)
        return;
    // Must come before the delete, or the list would keep a dead pointer that the destructor would
    // delete a second time.
    this->UnlinkBuffer(buffer);
    delete buffer;
}

template<class Base>
void NullDeviceBase<Base>::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    (void)source; (void)destination;
}

template<class Base>
void NullDeviceBase<Base>::DiscardContents(RenderSurfaceHandle& handle)
{
    (void)handle;
}

template<class Base>
RenderSurfaceHandle NullDeviceBase<Base>::GetActiveRenderColorSurface(int index) const
{
    // An index outside the bound range, negative ones included, gives a handle made from null.
    // With two colour targets, 0 and 1 return surfaces and 2 does not.
    return RenderSurfaceHandle(index >= 0 && index < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index] : nullptr);
}

template<class Base>
RenderSurfaceHandle NullDeviceBase<Base>::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(m_ActiveTargets.depth);
}

template<class Base>
int NullDeviceBase<Base>::GetActiveRenderTargetCount() const
{
    return m_ActiveTargets.colorCount;
}

// Colour and depth surfaces need no extra platform fields here, so the common base record is
// enough for both.
template<class Base>
size_t NullDeviceBase<Base>::GetRenderSurfaceRecordSize(bool colorSurface) const
{
    (void)colorSurface; return sizeof(RenderSurfaceBase);
}

// Reports success without touching the surface, so that creation carries on as on a drawing
// device. The depth version does the same.
template<class Base>
bool NullDeviceBase<Base>::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    (void)surface; (void)format; return true;
}

template<class Base>
bool NullDeviceBase<Base>::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    (void)surface; (void)format; return true;
}

// Surface creation allocated nothing here, so nothing has to be released.
template<class Base>
void NullDeviceBase<Base>::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    (void)surface;
}

// Texture data is dropped, here and in the three uploads below: the pointer is not read and no
// copy is kept.
template<class Base>
void NullDeviceBase<Base>::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    (void)texture; (void)data; (void)dataSize; (void)mipLevel; (void)x; (void)y; (void)width; (void)height; (void)format;
}

template<class Base>
void NullDeviceBase<Base>::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    (void)texture; (void)dimension; (void)data; (void)dataSize; (void)width; (void)height; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void NullDeviceBase<Base>::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    (void)texture; (void)data; (void)faceDataSize; (void)size; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void NullDeviceBase<Base>::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    (void)texture; (void)data; (void)dataSize; (void)width; (void)height; (void)depth; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void NullDeviceBase<Base>::DeleteTexture(TextureID texture)
{
    (void)texture;
}

template<class Base>
void NullDeviceBase<Base>::BeginFrame()
{
    // Only marks the frame as open; EndFrame clears the mark, and PresentFrame does not affect it.
    this->m_InsideFrame = true;
}

template<class Base>
void NullDeviceBase<Base>::EndFrame()
{
    this->m_InsideFrame = false;
}

template<class Base>
void NullDeviceBase<Base>::PresentFrame()
{
    }

template<class Base>
void NullDeviceBase<Base>::Finish()
{
    }

// False tells the caller that no pixels were delivered; the image is left as it was, not filled
// with black. ReadPixelsIntoImage answers the same way.
template<class Base>
bool NullDeviceBase<Base>::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    (void)image; (void)left; (void)bottom; (void)width; (void)height; (void)destinationX; (void)destinationY; return false;
}

template<class Base>
bool NullDeviceBase<Base>::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    (void)image; (void)left; (void)bottom; (void)width; (void)height; return false;
}

template<class Base>
void NullDeviceBase<Base>::GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height)
{
    (void)surface; (void)x; (void)y; (void)width; (void)height;
}

template<class Base>
void NullDeviceBase<Base>::BeforeDrawCall()
{
    }

template<class Base>
void NullDeviceBase<Base>::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Only the record of targets changes; viewport and scissor keep their values and must be set
    // separately if the new targets differ in size.
    m_ActiveTargets = setup;
}

// The plugin's callback is not invoked, so code that waits for it to run gets no signal from this
// device.
template<class Base>
void NullDeviceBase<Base>::IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params)
{
    (void)callback; (void)params;
}
