/*
 * Overrides the device interface with versions that work in plain memory, as a template over the
 * interface class so that several devices can share them. Setters store into members and the
 * matching getters return them. Buffers are created as NullGfxBuffer, handed out as GfxBuffer
 * pointers and cast back when written. State objects and buffers belong to the device, which frees
 * whatever is left when it is destroyed.
 */
#pragma once
// The state keeping of a device that draws nothing: the state callers read back through
// the device interface (viewport, scissor, bound targets, blend/depth/stencil/raster
// objects, sRGB write, wireframe, buffer contents in memory) is kept, every other
// operation does nothing or runs the shared default body. NullGfxDevice builds on it over
// GfxDevice; the tests' recording devices add their call log on top. The member bodies are
// in NullGfxDeviceBaseImpl.h, instantiated where each device is compiled.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"

// A buffer of the null devices: its bytes live in memory.
class NullGfxBuffer : public GfxBuffer
{
public:
    // Allocates desc.size bytes, all zero until the first write. Nothing resizes the vector
    // afterwards, so a pointer from Bytes() holds until the buffer is deleted.
    explicit NullGfxBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), m_Bytes(desc.size) {}
    // Copies as many bytes as the buffer holds, not a length from the caller, so `data` must point
    // to at least that many. Null leaves the present contents alone.
    void Assign(const void* data)
    {
        // The data pointer of an empty vector may be null, and memcpy does not allow a null
        // pointer even for zero bytes.
        if (data != nullptr && !m_Bytes.empty())
            std::memcpy(m_Bytes.data(), data, m_Bytes.size());
    }
    // Gives direct write access for BeginBufferWrite. For a buffer of size zero the result may be
    // null and must not be dereferenced.
    uint8_t* Bytes() { return m_Bytes.data(); }
    // Lets a caller inspect what was written; the reference is good only while the buffer lives.
    const std::vector<uint8_t>& Contents() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Base must supply the fields and buffer list functions the bodies use, such as m_SRGBWrite,
// LinkBuffer and GetFirstLinkedBuffer. As Base is a template parameter, its members have to be
// reached through `this->`; a bare name would not be looked up there.
template<class Base>
class NullDeviceBase : public Base
{
public:
    ~NullDeviceBase() override;

    // Refers to the device's own copy, so what the caller sees changes with the next
    // SetRenderTargets.
    const RenderTargetSetup& GetBoundTargets() const { return m_ActiveTargets; }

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
    // The returned pointer leads straight into the buffer's memory, so writes show in its contents
    // before EndBufferWrite is called.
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
    // Protected, so that only a derived device can be constructed.
    NullDeviceBase();

    // Makes a state object, stores the description in it and records it for deletion in the
    // destructor. State is named by the caller while Desc is deduced. Equal descriptions are not
    // merged: two calls give two objects.
    template<typename State, typename Desc>
    State* KeepState(std::vector<State*>& states, const Desc& desc)
    {
        State* state = new State();
        state->sourceState = desc;
        states.push_back(state);
        return state;
    }

    // These four lists own the state objects. Nothing in this class removes an entry before the
    // destructor, so a pointer handed out stays valid as long as the device.
    std::vector<DeviceBlendState*> m_BlendStates;
    std::vector<DeviceDepthState*> m_DepthStates;
    std::vector<DeviceStencilState*> m_StencilStates;
    std::vector<DeviceRasterState*> m_RasterStates;
    // The one source for the active colour, depth and target count getters; SetRenderTargets
    // replaces it as a whole.
    RenderTargetSetup m_ActiveTargets;
    RectInt m_Viewport;
    // Keeps the last rectangle even while scissoring is off; m_ScissorEnabled alone tells whether
    // it applies.
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
};

// Keeps each includer from instantiating the GfxDevice version itself; NullGfxDevice.cpp holds the
// one instantiation. A device over another Base needs the bodies header and an instantiation of
// its own.
extern template class NullDeviceBase<GfxDevice>;
