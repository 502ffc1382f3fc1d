#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"

RecordingGfxThreadableDevice::RecordingGfxThreadableDevice()
{
    m_MaxBufferedFrames = 1;
}

RecordingGfxThreadableDevice::~RecordingGfxThreadableDevice()
{
    ReleaseSharedGeometryResources();
    while (GfxBuffer* buffer = GetFirstLinkedBuffer())
    {
        UnlinkBuffer(buffer);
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

int RecordingGfxThreadableDevice::CountCalls(const char* name) const
{
    int count = 0;
    for (const char* call : m_Calls)
        if (std::strcmp(call, name) == 0)
            ++count;
    return count;
}

void RecordingGfxThreadableDevice::Clear(uint32_t, const ColorRGBAf&, float, uint32_t)
{
    Record("Clear");
}

DeviceBlendState* RecordingGfxThreadableDevice::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState"); return KeepState<DeviceBlendState>(m_BlendStates, state);
}

DeviceDepthState* RecordingGfxThreadableDevice::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState"); return KeepState<DeviceDepthState>(m_DepthStates, state);
}

DeviceStencilState* RecordingGfxThreadableDevice::CreateStencilState(const GfxStencilState& state)
{
    Record("CreateStencilState"); return KeepState<DeviceStencilState>(m_StencilStates, state);
}

DeviceRasterState* RecordingGfxThreadableDevice::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState"); return KeepState<DeviceRasterState>(m_RasterStates, state);
}

void RecordingGfxThreadableDevice::SetBlendState(const DeviceBlendState*)
{
    Record("SetBlendState");
}

void RecordingGfxThreadableDevice::SetRasterState(const DeviceRasterState*)
{
    Record("SetRasterState");
}

void RecordingGfxThreadableDevice::SetDepthState(const DeviceDepthState*)
{
    Record("SetDepthState");
}

void RecordingGfxThreadableDevice::SetStencilState(const DeviceStencilState*, int)
{
    Record("SetStencilState");
}

void RecordingGfxThreadableDevice::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite"); m_SRGBWrite = enable;
}

bool RecordingGfxThreadableDevice::GetSRGBWrite()
{
    Record("GetSRGBWrite"); return m_SRGBWrite;
}

void RecordingGfxThreadableDevice::SetUserFlipWinding(bool)
{
    Record("SetUserFlipWinding");
}

void RecordingGfxThreadableDevice::SetForceCullMode(int)
{
    Record("SetForceCullMode");
}

void RecordingGfxThreadableDevice::SetWireframe(bool wireframe)
{
    Record("SetWireframe"); m_Wireframe = wireframe;
}

bool RecordingGfxThreadableDevice::GetWireframe() const
{
    Record("GetWireframe"); return m_Wireframe;
}

void RecordingGfxThreadableDevice::SetObjectFlipWinding(bool)
{
    Record("SetObjectFlipWinding");
}

void RecordingGfxThreadableDevice::SetViewport(const RectInt& rect)
{
    Record("SetViewport"); m_Viewport = rect;
}

RectInt RecordingGfxThreadableDevice::GetViewport() const
{
    Record("GetViewport"); return m_Viewport;
}

void RecordingGfxThreadableDevice::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect"); m_Scissor = rect; m_ScissorEnabled = true;
}

void RecordingGfxThreadableDevice::DisableScissor()
{
    Record("DisableScissor"); m_ScissorEnabled = false;
}

bool RecordingGfxThreadableDevice::IsScissorEnabled() const
{
    Record("IsScissorEnabled"); return m_ScissorEnabled;
}

RectInt RecordingGfxThreadableDevice::GetScissorRect() const
{
    Record("GetScissorRect"); return m_Scissor;
}

void RecordingGfxThreadableDevice::SetTextures(int, int, const GfxTextureBinding*)
{
    Record("SetTextures");
}

void RecordingGfxThreadableDevice::SetTextureParams(TextureID, TextureDimension, const GfxTextureSamplerSettings&)
{
    Record("SetTextureParams");
}

void RecordingGfxThreadableDevice::SetShaderPropertiesCopied(const ShaderPropertySheet&)
{
    Record("SetShaderPropertiesCopied");
}

bool RecordingGfxThreadableDevice::IsShaderStageActive(int) const
{
    Record("IsShaderStageActive"); return false;
}

void RecordingGfxThreadableDevice::DestroySubProgram(SubProgram*)
{
    Record("DestroySubProgram");
}

GfxBuffer* RecordingGfxThreadableDevice::CreateBuffer(const GfxBufferDesc& desc)
{
    Record("CreateBuffer"); RecordingGfxBuffer* buffer = new RecordingGfxBuffer(desc); LinkBuffer(buffer); return buffer;
}

void RecordingGfxThreadableDevice::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    Record("InitializeBuffer"); static_cast<RecordingGfxBuffer*>(buffer)->Assign(data);
}

void RecordingGfxThreadableDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    Record("UpdateBuffer"); static_cast<RecordingGfxBuffer*>(buffer)->Assign(data);
}

void* RecordingGfxThreadableDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t)
{
    Record("BeginBufferWrite"); return static_cast<RecordingGfxBuffer*>(buffer)->Bytes() + offset;
}

void RecordingGfxThreadableDevice::EndBufferWrite(GfxBuffer*, size_t)
{
    Record("EndBufferWrite");
}

void RecordingGfxThreadableDevice::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer"); if (buffer == nullptr) return; UnlinkBuffer(buffer); delete buffer;
}

void RecordingGfxThreadableDevice::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle)
{
    Record("ResolveColorSurface");
}

void RecordingGfxThreadableDevice::DiscardContents(RenderSurfaceHandle&)
{
    Record("DiscardContents");
}

RenderSurfaceHandle RecordingGfxThreadableDevice::GetActiveRenderColorSurface(int index) const
{
    Record("GetActiveRenderColorSurface"); return RenderSurfaceHandle(index >= 0 && index < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index] : nullptr);
}

RenderSurfaceHandle RecordingGfxThreadableDevice::GetActiveRenderDepthSurface() const
{
    Record("GetActiveRenderDepthSurface"); return RenderSurfaceHandle(m_ActiveTargets.depth);
}

int RecordingGfxThreadableDevice::GetActiveRenderTargetCount() const
{
    Record("GetActiveRenderTargetCount"); return m_ActiveTargets.colorCount;
}

size_t RecordingGfxThreadableDevice::GetRenderSurfaceRecordSize(bool) const
{
    Record("GetRenderSurfaceRecordSize"); return sizeof(RenderSurfaceBase);
}

bool RecordingGfxThreadableDevice::CreateColorSurfacePlatform(RenderSurfaceBase*, GraphicsFormat)
{
    Record("CreateColorSurfacePlatform"); return true;
}

bool RecordingGfxThreadableDevice::CreateDepthSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat)
{
    Record("CreateDepthSurfacePlatform"); return true;
}

void RecordingGfxThreadableDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase*)
{
    Record("DestroyRenderSurfacePlatform");
}

void RecordingGfxThreadableDevice::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, GraphicsFormat)
{
    Record("UploadTextureSubData2D");
}

void RecordingGfxThreadableDevice::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, size_t, int, int, GraphicsFormat, int, uint32_t)
{
    Record("UploadTexture2D");
}

void RecordingGfxThreadableDevice::UploadTextureCube(TextureID, const uint8_t*, size_t, int, GraphicsFormat, int, uint32_t)
{
    Record("UploadTextureCube");
}

void RecordingGfxThreadableDevice::UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, GraphicsFormat, int, uint32_t)
{
    Record("UploadTexture3D");
}

void RecordingGfxThreadableDevice::DeleteTexture(TextureID)
{
    Record("DeleteTexture");
}

bool RecordingGfxThreadableDevice::ShouldPresentAfterDraw() const
{
    Record("ShouldPresentAfterDraw"); return false;
}

void RecordingGfxThreadableDevice::BeginFrame()
{
    Record("BeginFrame");
}

void RecordingGfxThreadableDevice::EndFrame()
{
    Record("EndFrame");
}

void RecordingGfxThreadableDevice::PresentFrame()
{
    Record("PresentFrame");
}

void RecordingGfxThreadableDevice::Finish()
{
    Record("Finish");
}

bool RecordingGfxThreadableDevice::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    Record("ReadbackImage"); return false;
}

bool RecordingGfxThreadableDevice::ReadPixelsIntoImage(ImageReference&, int, int, int, int)
{
    Record("ReadPixelsIntoImage"); return false;
}

void RecordingGfxThreadableDevice::GrabIntoRenderSurface(RenderSurfaceHandle, int, int, int, int)
{
    Record("GrabIntoRenderSurface");
}

void RecordingGfxThreadableDevice::BeforeDrawCall()
{
    Record("BeforeDrawCall");
}

void RecordingGfxThreadableDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    Record("SetRenderTargets"); m_ActiveTargets = setup;
}

void RecordingGfxThreadableDevice::SetShadersThreadable(const GfxShaderProgramSet&, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    Record("SetShadersThreadable");
}

void RecordingGfxThreadableDevice::OnDeviceCreated(bool onRenderThread)
{
    Record("OnDeviceCreated"); ++m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; GfxThreadableDevice::OnDeviceCreated(onRenderThread);
}
