#pragma once
// The threadable sibling of RecordingGfxDevice, for tests of what a device behind the
// render thread does: it derives from GfxThreadableDevice, records the name of each call
// it implements in order, keeps the state callers read back (viewport, scissor, bound
// targets, buffer contents, sRGB write, wireframe) and leaves every other operation to
// the shared default bodies. SetShadersMainThread is not overridden, so the threadable
// device's own refusal runs.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

class RecordingGfxThreadableDevice : public GfxThreadableDevice
{
public:
    RecordingGfxThreadableDevice();
    ~RecordingGfxThreadableDevice() override;

    // Names of the recorded calls, in order.
    const std::vector<const char*>& Calls() const { return m_Calls; }
    int CountCalls(const char* name) const;
    void ClearCalls() { m_Calls.clear(); }
    const RenderTargetSetup& GetBoundTargets() const { return m_ActiveTargets; }
    int GetOnDeviceCreatedCount(bool onRenderThread) const { return m_OnDeviceCreatedCount[onRenderThread ? 1 : 0]; }

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserFlipWinding(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override;
    void SetObjectFlipWinding(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderStageActive(int shaderStage) const override;
    void DestroySubProgram(SubProgram* subProgram) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    size_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    bool ShouldPresentAfterDraw() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void Finish() override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override;
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override;
    void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    void OnDeviceCreated(bool onRenderThread) override;

private:
    void Record(const char* name) const { m_Calls.push_back(name); }
    template<typename State, typename Desc>
    State* KeepState(std::vector<State*>& states, const Desc& desc)
    {
        State* state = new State();
        state->sourceState = desc;
        states.push_back(state);
        return state;
    }

    mutable std::vector<const char*> m_Calls;
    std::vector<DeviceBlendState*> m_BlendStates;
    std::vector<DeviceDepthState*> m_DepthStates;
    std::vector<DeviceStencilState*> m_StencilStates;
    std::vector<DeviceRasterState*> m_RasterStates;
    RenderTargetSetup m_ActiveTargets;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    int m_OnDeviceCreatedCount[2] = {};
};
