#pragma once
// The call log and failure hooks that the two test devices share, over the null devices'
// state keeping: every call a recording device implements appends its name to an ordered
// log and then runs the null device's body, and the last clear, plug-in blit and texture
// update, copied property sheet and the counts of target changes and live buffers are
// kept for the test to read. RecordingGfxDevice builds on it over NullGfxDevice,
// RecordingGfxThreadableDevice over the threadable null device; both instantiations are
// compiled once in RecordingGfxDeviceBase.cpp.

#include <functional>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"

// The threadable sibling of the null device: the base of the tests' device behind the
// render thread.
using NullGfxThreadableDevice = NullDeviceBase<GfxThreadableDevice>;
extern template class NullDeviceBase<GfxThreadableDevice>;

template<class Null>
class RecordingDeviceBase : public Null
{
public:
    ~RecordingDeviceBase() override = default;

    // Names of the recorded calls, in order.
    const std::vector<const char*>& Calls() const { return m_Calls; }
    int CountCalls(const char* name) const;
    void ClearCalls() { m_Calls.clear(); }
    // Off: calls keep their state but leave no name in the log.
    void SetRecording(bool recording) { m_Recording = recording; }
    // Makes CreateColorSurfacePlatform and CreateDepthSurfacePlatform fail.
    void SetFailSurfacePlatforms(bool fail) { m_FailSurfacePlatforms = fail; }
    int GetSetRenderTargetsCount() const { return m_SetRenderTargetsCount; }
    int GetLiveBufferCount() const { return m_LiveBufferCount; }
    uint32_t GetLastClearFlags() const { return m_LastClearFlags; }
    const float* GetLastClearColor() const { return m_LastClearColor; }
    float GetLastClearDepth() const { return m_LastClearDepth; }
    uint32_t GetLastClearStencil() const { return m_LastClearStencil; }
    // The two sheets of the last program set (not owned; they may be gone since).
    const ShaderPropertySheet* GetLastLocalProperties() const { return m_LastShaderSheets[0]; }
    const ShaderPropertySheet* GetLastGlobalProperties() const { return m_LastShaderSheets[1]; }
    // The sheet of the last SetShaderPropertiesCopied (not owned; read it before it goes).
    const ShaderPropertySheet* GetLastCopiedProperties() const { return m_LastCopiedProperties; }
    // Called with every sheet handed to SetShaderPropertiesCopied, while it is alive.
    std::function<void(const ShaderPropertySheet&)> onShaderPropertiesCopied;
    // Scripted readback: when set, ReadbackImage and ReadPixelsIntoImage let it fill the
    // image with what the active target would hold (the target's rectangle at left,
    // bottom to the image's at destinationX, destinationY) and return its answer.
    std::function<bool(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)> onReadback;
    // The descriptors of the states bound last (the defaults for a null state) and the
    // stencil reference they were bound with.
    const GfxStencilState& GetBoundStencilState() const { return m_BoundStencil; }
    int GetBoundStencilRef() const { return m_BoundStencilRef; }
    const GfxDepthState& GetBoundDepthState() const { return m_BoundDepth; }
    const GfxRasterState& GetBoundRasterState() const { return m_BoundRaster; }
    // Called with the name of every recorded call, after the device state it sets is kept.
    std::function<void(const char* call)> onCall;
    // The setup of the last SetRenderTargets.
    const RenderTargetSetup& GetLastRenderTargetSetup() const { return m_LastRenderTargetSetup; }
    // The last plug-in blit and texture update handed to the device.
    const GfxPluginCustomBlitParams& GetLastPluginBlit() const { return m_LastPluginBlit; }
    NativePluginRenderEventAndDataFunc GetLastPluginBlitCallback() const { return m_LastPluginBlitCallback; }
    const GfxPluginCustomTextureUpdateParams& GetLastPluginTextureUpdate() const { return m_LastPluginTextureUpdate; }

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
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void Finish() override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override;
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override;
    void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params) override;

protected:
    // Every call the engine makes reaches the log, repeats too.
    RecordingDeviceBase() { this->SetRepeatedCalls(kGfxRepeatedSRGBWrite | kGfxRepeatedProjectionFlip | kGfxRepeatedFrameStatsReset); }

    void Record(const char* name) const
    {
        if (m_Recording)
            m_Calls.push_back(name);
        if (onCall)
            onCall(name);
    }

    mutable std::vector<const char*> m_Calls;
    GfxStencilState m_BoundStencil;
    int m_BoundStencilRef = 0;
    GfxDepthState m_BoundDepth;
    GfxRasterState m_BoundRaster;
    GfxPluginCustomBlitParams m_LastPluginBlit;
    NativePluginRenderEventAndDataFunc m_LastPluginBlitCallback = nullptr;
    GfxPluginCustomTextureUpdateParams m_LastPluginTextureUpdate;
    bool m_Recording = true;
    bool m_FailSurfacePlatforms = false;
    int m_SetRenderTargetsCount = 0;
    RenderTargetSetup m_LastRenderTargetSetup;
    int m_LiveBufferCount = 0;
    size_t m_LastBytesWritten = 0;
    uint32_t m_LastClearFlags = 0;
    float m_LastClearColor[4] = {};
    float m_LastClearDepth = 0.0f;
    uint32_t m_LastClearStencil = 0;
    const ShaderPropertySheet* m_LastShaderSheets[2] = {};
    const ShaderPropertySheet* m_LastCopiedProperties = nullptr;
};

extern template class RecordingDeviceBase<NullGfxDevice>;
extern template class RecordingDeviceBase<NullGfxThreadableDevice>;
