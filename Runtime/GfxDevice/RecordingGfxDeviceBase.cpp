#include "Runtime/GfxDevice/RecordingGfxDeviceBase.h"

#include <cstring>

#include "Runtime/Math/Color.h"

template<class Base>
RecordingDeviceBase<Base>::RecordingDeviceBase()
{
    this->m_MaxBufferedFrames = 1;
}

template<class Base>
RecordingDeviceBase<Base>::~RecordingDeviceBase()
{
    this->ReleaseSharedGeometryResources();
    while (GfxBuffer* buffer = this->GetFirstLinkedBuffer())
    {
        this->UnlinkBuffer(buffer);
        delete buffer;
    }
    for (DeviceBlendState* state : m_BlendStates)
        delete state;
    for (DeviceDepthState* state : m_DepthStates)
        delete state;
    for (DeviceStencilState* state : m_StencilStates)
        delete state;
    for (DeviceRasterState* state : m_RasterStates)
        delete state;
}

template<class Base>
int RecordingDeviceBase<Base>::CountCalls(const char* name) const
{
    int count = 0;
    for (const char* call : m_Calls)
        if (std::strcmp(call, name) == 0)
            ++count;
    return count;
}

template<class Base>
void RecordingDeviceBase<Base>::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    Record("Clear"); m_LastClearFlags = clearFlags; m_LastClearColor[0] = color.r; m_LastClearColor[1] = color.g; m_LastClearColor[2] = color.b; m_LastClearColor[3] = color.a; m_LastClearDepth = depth; m_LastClearStencil = stencil;
}

template<class Base>
DeviceBlendState* RecordingDeviceBase<Base>::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState"); return KeepState<DeviceBlendState>(m_BlendStates, state);
}

template<class Base>
DeviceDepthState* RecordingDeviceBase<Base>::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState"); return KeepState<DeviceDepthState>(m_DepthStates, state);
}

template<class Base>
DeviceStencilState* RecordingDeviceBase<Base>::CreateStencilState(const GfxStencilState& state)
{
    Record("CreateStencilState"); return KeepState<DeviceStencilState>(m_StencilStates, state);
}

template<class Base>
DeviceRasterState* RecordingDeviceBase<Base>::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState"); return KeepState<DeviceRasterState>(m_RasterStates, state);
}

template<class Base>
void RecordingDeviceBase<Base>::SetBlendState(const DeviceBlendState* state)
{
    Record("SetBlendState"); (void)state;
}

template<class Base>
void RecordingDeviceBase<Base>::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState"); (void)state;
}

template<class Base>
void RecordingDeviceBase<Base>::SetDepthState(const DeviceDepthState* state)
{
    Record("SetDepthState"); (void)state;
}

template<class Base>
void RecordingDeviceBase<Base>::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Record("SetStencilState"); (void)state; (void)stencilRef;
}

template<class Base>
void RecordingDeviceBase<Base>::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite"); m_SRGBWrite = enable;
}

template<class Base>
bool RecordingDeviceBase<Base>::GetSRGBWrite()
{
    Record("GetSRGBWrite"); return m_SRGBWrite;
}

template<class Base>
void RecordingDeviceBase<Base>::SetUserFlipWinding(bool enable)
{
    Record("SetUserFlipWinding"); this->m_UserFlipWinding = enable; this->m_StateChanged = true;
}

template<class Base>
void RecordingDeviceBase<Base>::SetForceCullMode(int cullMode)
{
    Record("SetForceCullMode"); this->m_ForceCullMode = cullMode; this->m_StateChanged = true;
}

template<class Base>
void RecordingDeviceBase<Base>::SetWireframe(bool wireframe)
{
    Record("SetWireframe"); m_Wireframe = wireframe;
}

template<class Base>
bool RecordingDeviceBase<Base>::GetWireframe() const
{
    Record("GetWireframe"); return m_Wireframe;
}

template<class Base>
void RecordingDeviceBase<Base>::SetObjectFlipWinding(bool enable)
{
    Record("SetObjectFlipWinding"); this->m_ObjectFlipWinding = enable;
}

template<class Base>
void RecordingDeviceBase<Base>::SetViewport(const RectInt& rect)
{
    Record("SetViewport"); m_Viewport = rect;
}

template<class Base>
RectInt RecordingDeviceBase<Base>::GetViewport() const
{
    Record("GetViewport"); return m_Viewport;
}

template<class Base>
void RecordingDeviceBase<Base>::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect"); m_Scissor = rect; m_ScissorEnabled = true;
}

template<class Base>
void RecordingDeviceBase<Base>::DisableScissor()
{
    Record("DisableScissor"); m_ScissorEnabled = false;
}

template<class Base>
bool RecordingDeviceBase<Base>::IsScissorEnabled() const
{
    Record("IsScissorEnabled"); return m_ScissorEnabled;
}

template<class Base>
RectInt RecordingDeviceBase<Base>::GetScissorRect() const
{
    Record("GetScissorRect"); return m_Scissor;
}

template<class Base>
void RecordingDeviceBase<Base>::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    Record("SetTextures"); (void)shaderStage; (void)count; (void)bindings;
}

template<class Base>
void RecordingDeviceBase<Base>::SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings)
{
    Record("SetTextureParams"); (void)texture; (void)dimension; (void)settings;
}

template<class Base>
void RecordingDeviceBase<Base>::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    Record("SetShaderPropertiesCopied");
    m_LastCopiedProperties = &properties;
}

template<class Base>
bool RecordingDeviceBase<Base>::IsShaderStageActive(int shaderStage) const
{
    Record("IsShaderStageActive"); (void)shaderStage; return false;
}

template<class Base>
void RecordingDeviceBase<Base>::DestroySubProgram(SubProgram* subProgram)
{
    Record("DestroySubProgram"); (void)subProgram;
}

template<class Base>
GfxBuffer* RecordingDeviceBase<Base>::CreateBuffer(const GfxBufferDesc& desc)
{
    Record("CreateBuffer"); RecordingGfxBuffer* buffer = new RecordingGfxBuffer(desc); this->LinkBuffer(buffer); ++m_LiveBufferCount; return buffer;
}

template<class Base>
void RecordingDeviceBase<Base>::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("InitializeBuffer"); (void)flags; static_cast<RecordingGfxBuffer*>(buffer)->Assign(data);
}

template<class Base>
void RecordingDeviceBase<Base>::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("UpdateBuffer"); (void)flags; static_cast<RecordingGfxBuffer*>(buffer)->Assign(data);
}

template<class Base>
void* RecordingDeviceBase<Base>::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record("BeginBufferWrite"); (void)size; return static_cast<RecordingGfxBuffer*>(buffer)->Bytes() + offset;
}

template<class Base>
void RecordingDeviceBase<Base>::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record("EndBufferWrite"); (void)buffer; m_LastBytesWritten = bytesWritten;
}

template<class Base>
void RecordingDeviceBase<Base>::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer"); if (buffer == nullptr) return; this->UnlinkBuffer(buffer); --m_LiveBufferCount; delete buffer;
}

template<class Base>
void RecordingDeviceBase<Base>::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveColorSurface"); (void)source; (void)destination;
}

template<class Base>
void RecordingDeviceBase<Base>::DiscardContents(RenderSurfaceHandle& handle)
{
    Record("DiscardContents"); (void)handle;
}

template<class Base>
RenderSurfaceHandle RecordingDeviceBase<Base>::GetActiveRenderColorSurface(int index) const
{
    Record("GetActiveRenderColorSurface"); return RenderSurfaceHandle(index >= 0 && index < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index] : nullptr);
}

template<class Base>
RenderSurfaceHandle RecordingDeviceBase<Base>::GetActiveRenderDepthSurface() const
{
    Record("GetActiveRenderDepthSurface"); return RenderSurfaceHandle(m_ActiveTargets.depth);
}

template<class Base>
int RecordingDeviceBase<Base>::GetActiveRenderTargetCount() const
{
    Record("GetActiveRenderTargetCount"); return m_ActiveTargets.colorCount;
}

template<class Base>
size_t RecordingDeviceBase<Base>::GetRenderSurfaceRecordSize(bool colorSurface) const
{
    Record("GetRenderSurfaceRecordSize"); (void)colorSurface; return sizeof(RenderSurfaceBase);
}

template<class Base>
bool RecordingDeviceBase<Base>::CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    Record("CreateColorSurfacePlatform"); (void)surface; (void)format; return !m_FailSurfacePlatforms;
}

template<class Base>
bool RecordingDeviceBase<Base>::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    Record("CreateDepthSurfacePlatform"); (void)surface; (void)format; return !m_FailSurfacePlatforms;
}

template<class Base>
void RecordingDeviceBase<Base>::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurfacePlatform"); (void)surface;
}

template<class Base>
void RecordingDeviceBase<Base>::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    Record("UploadTextureSubData2D"); (void)texture; (void)data; (void)dataSize; (void)mipLevel; (void)x; (void)y; (void)width; (void)height; (void)format;
}

template<class Base>
void RecordingDeviceBase<Base>::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture2D"); (void)texture; (void)dimension; (void)data; (void)dataSize; (void)width; (void)height; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void RecordingDeviceBase<Base>::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTextureCube"); (void)texture; (void)data; (void)faceDataSize; (void)size; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void RecordingDeviceBase<Base>::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture3D"); (void)texture; (void)data; (void)dataSize; (void)width; (void)height; (void)depth; (void)format; (void)mipCount; (void)uploadFlags;
}

template<class Base>
void RecordingDeviceBase<Base>::DeleteTexture(TextureID texture)
{
    Record("DeleteTexture"); (void)texture;
}

template<class Base>
bool RecordingDeviceBase<Base>::ShouldPresentAfterDraw() const
{
    Record("ShouldPresentAfterDraw"); return false;
}

template<class Base>
void RecordingDeviceBase<Base>::BeginFrame()
{
    Record("BeginFrame");
    this->m_InsideFrame = true;
}

template<class Base>
void RecordingDeviceBase<Base>::EndFrame()
{
    Record("EndFrame");
    this->m_InsideFrame = false;
}

template<class Base>
void RecordingDeviceBase<Base>::PresentFrame()
{
    Record("PresentFrame");
}

template<class Base>
void RecordingDeviceBase<Base>::Finish()
{
    Record("Finish");
}

template<class Base>
bool RecordingDeviceBase<Base>::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    Record("ReadbackImage"); (void)image; (void)left; (void)bottom; (void)width; (void)height; (void)destinationX; (void)destinationY; return false;
}

template<class Base>
bool RecordingDeviceBase<Base>::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    Record("ReadPixelsIntoImage"); (void)image; (void)left; (void)bottom; (void)width; (void)height; return false;
}

template<class Base>
void RecordingDeviceBase<Base>::GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height)
{
    Record("GrabIntoRenderSurface"); (void)surface; (void)x; (void)y; (void)width; (void)height;
}

template<class Base>
void RecordingDeviceBase<Base>::BeforeDrawCall()
{
    Record("BeforeDrawCall");
}

template<class Base>
void RecordingDeviceBase<Base>::SetRenderTargets(const RenderTargetSetup& setup)
{
    Record("SetRenderTargets"); m_ActiveTargets = setup; ++m_SetRenderTargetsCount;
}

template<class Base>
void RecordingDeviceBase<Base>::IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params)
{
    Record("IssuePluginCustomBlit"); m_LastPluginBlitCallback = callback; m_LastPluginBlit = params;
}

template class RecordingDeviceBase<GfxDevice>;
template class RecordingDeviceBase<GfxThreadableDevice>;
