#pragma once
// The graphics device on Metal. GfxDeviceMetalBase holds what every Metal device shares
// (the command state with its command buffers and encoders, the texture state and its
// bindings, the render state caches and the dynamic state) and refuses buffer creation,
// which only the device itself may do; GfxDeviceMetal adds the buffers, the scratch
// memory, the vertex declarations, the frame permits and frame timing, and the frame:
// StartFrame opens the frame, passes open encoders lazily, and EndFrameSubmit waits for
// one of the four frame permits and commits the frame command buffer, whose completion
// handler records the frame as completed and returns the permit.
//
// The device borrows the Metal device, the command queues and the display surfaces from
// the app shell (MetalShell). Render thread only, except the completion handlers, which
// run on Metal's completion threads.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/GfxDevice/GfxBatchList.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalCompute.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"
#include "Runtime/GfxDevice/metal/MetalPipelineState.h"
#include "Runtime/GfxDevice/metal/MetalRemapKey.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalTextureState.h"

class FrameTimingManagerMetal;
class GfxDeviceMetalBase;
class MetalFinalBlit;
class GpuProgramMetal;
class GpuProgramParamSet;
class VertexDeclarationCacheMetal;
struct RenderSurfaceMetal;

// What the device borrows from the app shell.
struct MetalShell
{
    MTLDeviceRef device;
    // Asked once before the device is made.
    std::function<void()> initRendering;
    // Adds no-op setStorageMode: and setSize: to a heap descriptor class that lacks them.
    std::function<void()> installHeapDescriptorShim;
    MetalCommandQueues queues;
    // The main display's colour and depth surfaces.
    std::function<RenderSurfaceBase*()> displayColorSurface;
    std::function<RenderSurfaceBase*()> displayDepthSurface;
    // The frame's statistics, handed over before the frame is presented.
    std::function<void(const GfxFrameStats& stats)> callbackPresent;
    // The display presents the drawable with a command buffer of its own (the device
    // holds none at that point), then starts the next frame's rendering.
    std::function<void()> endFrameRendering;
    std::function<void()> startFrameRendering;
    // The drawable of a back-buffer surface that waits for one; null when the display
    // has none to give.
    std::function<MTLTextureRef(RenderSurfaceBase* surface)> takeDrawable;
    // The player's memoryless depth setting: whether it is "always", and the call that
    // stops the automatic setting from using memoryless depth (left empty: the engine's
    // memoryless depth policy answers and its flag is withdrawn).
    std::function<bool()> memorylessDepthAlways;
    std::function<void()> disallowAutomaticMemorylessDepth;
    // 60 when the shell has no display.
    std::function<float()> mainDisplayRefreshRate;
    MetalCapsInputs capsInputs;
    // The player setting that gathers frame timings and GPU times.
    bool enableFrameTimingStats = false;
};

// What the display tells about a surface it wraps.
struct MetalDisplaySurfaceDesc
{
    int width = 0, height = 0, depth = 1;
    int samples = 1;
    bool backBuffer = false;
};

// The Metal descriptor classes, looked up by name in the Metal framework at creation;
// null for a class the system lacks.
enum MetalClassIndex
{
    kMTLDepthStencilDescriptor,
    kMTLStencilDescriptor,
    kMTLRenderPipelineDescriptor,
    kMTLComputePipelineDescriptor,
    kMTLRenderPipelineColorAttachmentDescriptor,
    kMTLRenderPassDescriptor,
    kMTLRenderPassAttachmentDescriptor,
    kMTLRenderPassColorAttachmentDescriptor,
    kMTLRenderPassDepthAttachmentDescriptor,
    kMTLRenderPassStencilAttachmentDescriptor,
    kMTLSamplerDescriptor,
    kMTLVertexDescriptor,
    kMTLVertexAttributeDescriptor,
    kMTLVertexBufferLayoutDescriptor,
    kMTLTextureDescriptor,
    kMTLCompileOptions,
    kMTLStageInputOutputDescriptor,
    kMTLHeapDescriptor,
    kMTLBufferLayoutDescriptor,
    kMTLAttributeDescriptor,
    kMetalClassCount
};
void LoadMetalClasses();
MTLClass* GetMetalClass(MetalClassIndex index);
const char* GetMetalClassName(MetalClassIndex index);

// Pixels read from a surface: rows bottom-up as the texture holds them, tightly packed
// in the readback format of its pixel format; `filled` is false for a write-only source.
struct MetalPixelRead
{
    int width = 0, height = 0, rowBytes = 0;
    TextureFormat format = 0;
    std::vector<uint8_t> bytes;
    bool filled = false;
};

// One box of texture copy: elements and levels from the given ones on, the box of the
// first level (later levels halve it, never below the block size).
struct MetalTextureCopyRegion
{
    int sourceElement = 0, sourceMip = 0;
    uint32_t x = 0, y = 0, z = 0;
    int destinationElement = 0, destinationMip = 0;
    uint32_t destinationX = 0, destinationY = 0, destinationZ = 0;
    uint32_t elementCount = 1, mipCount = 1;
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t blockSize = 1;
};

// The four render-state caches: descriptor -> the device's copy of it, kept for the
// device's life.
struct MetalRenderStateCaches
{
    GfxDoubleCache<GfxBlendState, DeviceBlendState, GfxDoubleCacheConcurrencyPolicy::LockedGet> blend;
    GfxDoubleCache<GfxDepthState, DeviceDepthState, GfxDoubleCacheConcurrencyPolicy::LockedGet> depth;
    GfxDoubleCache<GfxStencilState, DeviceStencilState, GfxDoubleCacheConcurrencyPolicy::LockedGet> stencil;
    GfxDoubleCache<GfxRasterState, DeviceRasterState, GfxDoubleCacheConcurrencyPolicy::LockedGet> raster;
    ~MetalRenderStateCaches();
};

// Engine compare functions on Metal: depth compares are reversed (the depth buffer holds
// 1 at the near plane), stencil compares are not. 0 (disabled) is Always.
MTLCompareFunction MetalDepthCompareFunction(uint8_t engineFunction);
MTLCompareFunction MetalStencilCompareFunction(uint8_t engineFunction);

// One depth-stencil state object per bound depth and stencil record, projection flip and
// what the bound depth surface holds. Compared and hashed as bytes, so the padding is zero.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    bool invertProjection = false;
    bool hasDepth = false;
    bool hasStencil = false;
    uint8_t padding[5] = {};
};
// Stencil faces swap under a flipped projection where the system's faces follow winding.
MTLDepthStencilDescriptor MakeMetalDepthStencilDescriptor(const MetalDepthStencilKey& key, bool stencilFacesFollowWinding);

// What the raster state sets on a render encoder.
struct MetalRasterSettings
{
    MTLCullMode cullMode = MTLCullModeNone;
    MTLWinding winding = MTLWindingClockwise;
    float depthBias = 0.0f;
    float slopeScale = 0.0f;
    MTLDepthClipMode depthClipMode = MTLDepthClipModeClip;
    MTLTriangleFillMode fillMode = MTLTriangleFillModeFill;
};
struct MetalRasterInputs
{
    GfxRasterState state;
    int forcedCullMode = -1;
    bool objectFlipWinding = false;
    bool invertProjection = false;
    bool userFlipWinding = false;
    float globalDepthBias = 0.0f;
    float globalSlopeDepthBias = 0.0f;
    bool wireframe = false;
};
MetalRasterSettings MakeMetalRasterSettings(const MetalRasterInputs& inputs);

// What a draw's preparation found: the pipeline's key, the first vertex-buffer slot (after
// the vertex program's buffers and constant buffers) and whether the pipeline is
// tessellated; no success means the draw is skipped.
struct MetalPreparedDraw
{
    MetalPipeKey key;
    int firstVertexBufferSlot = 0;
    bool tessellated = false;
    bool success = false;
};

// Stereo draws come back to the device, which draws the ranges with instances doubled
// when the stereo support asks for it.
class StereoImplMetal final : public DefaultGfxDeviceImpl
{
public:
    explicit StereoImplMetal(GfxDeviceMetalBase& device) : m_Device(device) {}
    void DrawStereo(const StereoDrawArgs& args, bool doubleInstances) override;

private:
    GfxDeviceMetalBase& m_Device;
};

class GfxDeviceMetalBase : public GfxThreadableDevice
{
public:
    GfxDeviceMetalBase(const MetalShell& shell, const MetalCaps& caps);
    ~GfxDeviceMetalBase() override;

    void InvalidateState() override;
    // Before the pass opens the clear becomes its load actions and values, as it does in
    // an open pass that has drawn nothing yet; after draws nothing is drawn for it yet.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    void SetUserFlipWinding(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetObjectFlipWinding(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // Binds each texture and its sampler to the stage, then applies what changed to the
    // open render encoder.
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // Writes the bytes into the bound constant buffer with the key, from its start.
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override;
    void UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count) override;
    void SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    void SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes) override;
    bool IsShaderStageActive(int shaderStage) const override;
    // Deletes the program; bound stages that show it are unbound first, so no draw reads it.
    void DestroyGpuProgram(GpuProgram* program) override;
    void DestroySubProgram(SubProgram* subProgram) override;

    // Buffers are the device's own: from anywhere else (graphics jobs) they are refused.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;

    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    // Records the setup; the pass opens at the first clear or draw. Rebinding the same
    // surfaces keeps the discard store actions that DiscardContents gave them.
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    // Render passes with sub-passes run as one Metal pass over all their attachments: each
    // sub-pass only changes which attachments the fragment programs write and read, through
    // the remap key their functions are compiled with.
    void BeginRenderPass(const RenderPassSetup& pass) override;
    void NextSubPass() override;
    void EndRenderPass() override;
    // Binds every attachment but the depth one as the next colour target (with its actions
    // and clear values), the depth one as the depth target, then remaps for the current
    // sub-pass.
    void BeginPassWithAttachments(const RenderPassSetup& pass);
    // The remap key of the current sub-pass of the pass being rendered.
    void SetSubPassRemap();
    void ResetSubPassRemap() { m_RemapKey = kMetalIdentityRemapKey; }
    uint64_t GetRemapKey() const { return m_RemapKey; }
    int GetDepthAttachmentIndex() const { return m_DepthAttachmentIndex; }
    // Opens a pass on the bound setup unless one is open.
    void EnsureRenderPass();
    // Flags: 1 clear colour, 2 clear depth, 4 clear stencil, with the given values;
    // other attachments take the setup's load actions and stored clear values.
    void OpenRenderPass(uint32_t clearFlags, const ColorRGBAf& color, uint32_t stencil, float depth);
    // The index of a pass's attachment formats, in order of first use.
    uint16_t GetPassSignatureIndex(const MetalPassSignature& signature);
    uint16_t GetCurrentPassIndex() const { return m_CurrentPassIndex; }
    const MetalPassSignature& GetCurrentPassSignature() const { return m_CurrentPassSignature; }
    const RenderTargetSetup& GetBoundTargets() const { return m_Targets; }
    uint32_t GetRenderTargetChangeCount() const { return m_RenderTargetChanges; }
    // Ends any pass first.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;

    size_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;

    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    // Copies end the open pass and blit on an encoder of their own; elements and levels
    // that either texture lacks copy nothing, and PVRTC textures are only copied whole.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip,
        int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination,
        int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY) override;
    void CopyTextureRegionMetal(const MetalTextureCopyPair& pair, const MetalTextureCopyRegion& region);
    // A clear inside a pass that has drawn: a quad drawn with the built-in clear programs.
    void ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color);
    bool CreateClearPrograms();
    // Releases the clear programs' vertex buffer; the device's destructor calls it while
    // buffers can still be deleted.
    void DestroyClearPrograms();
    // The textured-quad blit of this device, made at first use.
    MetalFinalBlit& GetFinalBlit();
    void GenerateMips(TextureID texture) override;
    // Buffer copies blit from past each buffer's hidden counter, never more than the
    // destination holds; the counter copy writes the source's counter into the
    // destination's data at the offset.
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset) override;
    void* GetNativeTexturePointer(TextureID texture) override;

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void Flush() override;
    void Finish() override;
    // Reads a rectangle of the current colour target (rows from the bottom unless the
    // projection is inverted) into the image at the destination position. False for a
    // rectangle outside the target or the image, and for memoryless targets.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override;
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override;
    // Copies a rectangle of the current colour target into the surface: a blit for equal
    // formats, the texture copy for a whole target into another render format, else a
    // CPU read converted to RGBA half.
    void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) override;
    // Ends the pass, commits and waits, and reads the rectangle; false when it lies
    // outside the readable texture.
    bool ReadSurfacePixels(RenderSurfaceBase* surface, int x, int y, int width, int height, MetalPixelRead& read);
    // Readback records come from the device's pool; a request copies a texture region
    // (slices one after the other) and commits the frame command buffer at once.
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    // A buffer request copies a byte range of the buffer with the id; a texture request
    // converts the rows into the request's graphics format.
    void RequestBufferReadback(GfxAsyncReadbackData& data, const AsyncReadbackRequest& request);
    // The compute buffer with the id; none on a device without buffers of its own.
    virtual BufferMetal* FindBufferById(uint32_t) { return nullptr; }
    // The record's status; with bit 0 of `wait`, yields until a pending copy is done. Null
    // data gives `wait` back.
    int32_t WaitForAsyncReadback(GfxAsyncReadbackData* data, int32_t wait);
    // Binds the written constant buffers of the bound programs.
    void BeforeDrawCall() override;
    void AfterDrawCall() override;

    // Draws: nothing without a declaration, ranges, a bound vertex program or a pipeline.
    // The stereo support gets the draw and hands it back once or per eye.
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* vertexDeclaration) override;
    void DrawBuffersStereo(const StereoDrawArgs& args, bool doubleInstances);
    // Arguments from the compute buffer with the id; on devices without indirect draws
    // they are read on the CPU when the call is made.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology,
        VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset) override;
    // Items of a batch list in order, each with its pass record, textures, data block
    // and buffer; an item whose draw state cannot be prepared is skipped with its ranges
    // and textures, and the items after it keep their own.
    void DrawBatchList(const GfxBatchList& batch) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset) override;
    // Opens the pass, finds the pipeline of the bound programs, declaration, blend state,
    // pass formats and stream strides, sets it and the depth-stencil and raster state.
    MetalPreparedDraw PrepareDrawState(VertexDeclaration* vertexDeclaration, const VertexStreamSource* streams, int streamCount, bool applyBuiltins);
    void DrawRangesMetal(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, int instanceShift);
    // A tessellated draw: per range a compute pre-pass (the vertex program's patch kernel
    // over the streams as stage input) writes control points, per-patch data and factors
    // that the patch draw reads.
    void DrawTessellated(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, int instanceShift);
    // One pass of a tessellated draw: the pre-pass and the patch draw of every range.
    void DrawTessellatedPass(const MetalPreparedDraw& prepared, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, int instanceShift);
    // Where the pre-pass output goes; none on a device without its own scratch memory.
    virtual MetalScratchBuffer* GetTessellationScratchBuffer() { return nullptr; }
    // An indirect draw with the arguments in the buffer; without indirect draws in the
    // caps (and unless forced) the arguments are read on the CPU and drawn directly.
    void DrawIndirectMetal(MTLRenderCommandEncoder& encoder, MTLPrimitiveType primitive, BufferMetal* indexBuffer, uint32_t indexSize, BufferMetal& arguments, uint32_t byteOffset,
        bool forceIndirect);
    // One stage's packed values: constant-buffer values into the declared buffers'
    // copies, textures and buffer parameters bound; reading stops where the bytes end.
    void ApplyPackedShaderValues(int stage, const GpuProgramParamSet& params, const uint8_t* packed, size_t size);
    // The compute buffer with the id at a stage's slot, from its chunk's start.
    void BindBufferById(uint32_t id, int slot, int stage, bool writtenByGpu);
    // Binds the random-write targets for the next draw (the fragment stage's).
    void BindRandomWriteTargets();
    MetalBufferBindings& GetBufferBindings() { return m_BufferBindings; }
    GpuProgramMetal* GetBoundVertexProgram() const { return m_VertexProgram; }

    void SetRandomWriteTarget(int index, TextureID texture, int mipLevel) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override { m_RandomWriteTargets.Clear(); }
    bool HasRandomWriteTargets() const override { return m_RandomWriteTargets.Any(); }
    const MetalRandomWriteTargets& GetRandomWriteTargets() const { return m_RandomWriteTargets; }
    // Null without compute support or a kernel named "computeMain" in the blob.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // Opens a compute encoder on the frame command buffer for the program's dispatches.
    void UpdateComputeResources(ComputeProgramHandle program) override;
    // Binds a kernel's textures, buffers and random-write resources on the compute encoder
    // that UpdateComputeResources opened; nothing without a compute program.
    void BindComputeResourceList(const ComputeResourceList& resources) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset) override;
    MetalComputePipelines& GetComputePipelines() { return m_ComputePipelines; }
    // Sets the depth-stencil and raster state on the encoder when they changed.
    void PrepareDrawState(MTLRenderCommandEncoder& encoder);
    // The cached depth-stencil state object of a key, made on first use.
    const MTLDepthStencilStateRef& GetDepthStencilStateMetal(const MetalDepthStencilKey& key);
    void* GetNativeDevice() override { return m_Shell.device.get(); }

    // Command-buffer splitting: commits at once outside a render pass, at the end of the
    // open one inside it. Nothing without splitting.
    void SplitCommandBuffer();
    // Ends the open render encoder; unless the targets are kept, the back buffer becomes
    // the bound target again.
    void EndOpenRenderPass(bool keepTargets);
    // Pushes an autorelease scope around one call of the render thread's command loop.
    template<typename Function>
    static auto InvokeInAutoreleasePool(Function&& function) -> decltype(function())
    {
        MetalAutoreleasePool pool;
        return function();
    }

    MetalCommandState& GetCommandState() { return *m_Commands; }
    MetalTextureState& GetTextureState() { return *m_Textures; }
    FixedSizePool& GetAsyncDataPool() { return *m_AsyncDataPool; }
    const MetalCaps& GetMetalCaps() const { return m_Caps; }
    MTLDevice& GetMTLDevice() { return *m_Shell.device; }
    const MetalShell& GetShell() const { return m_Shell; }
    const DeviceBlendState* GetBoundBlendState() const { return m_BlendState; }
    bool IsRasterStateDirty() const { return m_RasterStateDirty; }
    bool IsDepthStencilStateDirty() const { return m_DepthStencilStateDirty; }
    int GetStencilRef() const { return m_StencilRef; }
    MetalConstantBufferManager& GetConstantBuffers() { return m_ConstantBuffers; }

protected:
    // Indirect draws once, or per eye the stereo support draws in two-pass and instanced
    // stereo; procedural draws once (instances doubled in instanced stereo) or per eye in
    // two-pass stereo.
    void DrawIndirectPasses(const std::function<void(MTLRenderCommandEncoder&)>& draw);
    void DrawProceduralPasses(const std::function<void(MTLRenderCommandEncoder&, uint32_t instanceFactor)>& draw);
    bool IsFrameTimingEnabled() const { return m_Shell.enableFrameTimingStats; }
    void BindBackBuffer();
    // Ends the pass and stores the setup with its clear values (16 bytes a colour, then
    // depth and stencil); null values are zero.
    void BindRenderTargetSetup(const RenderTargetSetup& setup, const ColorRGBAf* colors, const float* depth, const uint32_t* stencil);
    void ResetViewportToTarget();

    MetalShell m_Shell;
    MetalCaps m_Caps;
    MetalConstantBufferManager m_ConstantBuffers;
    std::unique_ptr<MetalCommandState> m_Commands;
    std::unique_ptr<MetalTextureState> m_Textures;
    std::unique_ptr<MetalRenderStateCaches> m_StateCaches;
    std::unique_ptr<MetalFinalBlit> m_FinalBlit;
    // Shared with the GPU-time handlers, which may run after the device is gone.
    std::shared_ptr<FrameTimingManagerMetal> m_FrameTiming;
    // The records of asynchronous readbacks: 16-byte elements, 256 to a block.
    std::unique_ptr<FixedSizePool> m_AsyncDataPool;
    RenderTargetSetup m_Targets;
    // The clears the open pass was opened with.
    struct PassClear
    {
        uint32_t flags = 0;
        ColorRGBAf color{0, 0, 0, 0};
        float depth = 1.0f;
        uint32_t stencil = 0;
    };
    PassClear m_OpenPassClear;
    ColorRGBAf m_ClearColors[8] = {};
    float m_ClearDepth = 0.0f;
    uint32_t m_ClearStencil = 0;
    uint32_t m_RenderTargetChanges = 0;
    int m_DepthAttachmentIndex = -1;
    uint64_t m_RemapKey = kMetalIdentityRemapKey;
    uint16_t m_CurrentPassIndex = 0xFFFF;
    MetalPassSignature m_CurrentPassSignature;
    std::map<std::array<uint8_t, sizeof(MetalPassSignature)>, uint16_t> m_PassSignatures;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    int m_StencilRef = -1;
    bool m_RasterStateDirty = true;
    bool m_DepthStencilStateDirty = true;
    bool m_Wireframe = false;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    MetalRandomWriteTargets m_RandomWriteTargets;
    MetalBufferBindings m_BufferBindings;
    // The render encoder the bindings were last sent to: a new one starts them afresh.
    std::shared_ptr<MTLRenderCommandEncoder> m_BindingEncoder;
    MTLRenderPipelineStateRef m_LastPipeline;
    GpuProgramMetal* m_VertexProgram = nullptr;
    GpuProgramMetal* m_FragmentProgram = nullptr;
    const GpuProgramParamSet* m_VertexParams = nullptr;
    // The program set last bound, put back after a drawn clear.
    GfxShaderProgramSet m_BoundPrograms;
    // The built-in clear programs and their quad, made at the first drawn clear.
    struct ClearPrograms;
    struct ClearProgramsDeleter
    {
        void operator()(ClearPrograms* programs) const;
    };
    std::unique_ptr<ClearPrograms, ClearProgramsDeleter> m_ClearPrograms;
    // Where the bound programs read the six built-in matrices (object-to-world,
    // world-to-object, view, inverse view, projection, view-projection): per stage the
    // byte offset in a constant buffer and that buffer's binding, -1 when the stage reads
    // none.
    struct BuiltinMatrixBinding
    {
        int offset[kMetalBindingStageCount] = {-1, -1, -1};
        int binding[kMetalBindingStageCount] = {-1, -1, -1};
    };
    BuiltinMatrixBinding m_BuiltinMatrices[6];
    StereoImplMetal m_StereoImpl{*this};
    MetalComputePipelines m_ComputePipelines;
    MetalComputeProgram* m_ComputeProgram = nullptr;
    MTLComputePipelineStateRef m_LastComputePipeline;
    std::unordered_map<MetalDepthStencilKey, MTLDepthStencilStateRef, GfxGenericHash<MetalDepthStencilKey>, GfxBytewiseEqual<MetalDepthStencilKey>> m_DepthStencilStates;
};

class GfxDeviceMetal : public GfxDeviceMetalBase
{
public:
    GfxDeviceMetal(const MetalShell& shell, const MetalCaps& caps);
    ~GfxDeviceMetal() override;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    BufferMetal* FindBufferById(uint32_t id) override;
    // A buffer of the given size over memory of the general scratch buffer; the memory
    // object that backs it comes back through `memory`.
    BufferMetal* CreateDynamicVertexBuffer(size_t size, std::unique_ptr<MetalDynamicVBOScratchMemory>& memory);

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void SetFrameTimingData(const void* data);

    // The app shell's frame start: the next frame number, a frame command buffer, the
    // display's surfaces as the back buffer, cleared at load and bound as the target.
    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Waits for a frame permit, has the frame's completion return it, and commits.
    void EndFrameSubmit();
    // Ends the pass (the back buffer becomes the target again) and submits the frame.
    void SubmitFrame();
    // The frame command buffer, autoreleased; null between frames.
    MTLCommandBufferRef GetCurrentCommandBuffer();
    // Ends the open pass and commits the frame's work, returning once the GPU has finished
    // it; the next work starts a new command buffer.
    void SubmitAndWait();
    void ResetPerFrameScratch();

    // Display glue: binds a display texture to the surface's texture id (a new id when it
    // has none) and returns the id.
    TextureID RegisterExternalSurfaceTexture(RenderSurfaceBase* surface, const MTLTextureRef& texture);
    // Makes (when null) or refreshes the record of a display surface. External surfaces
    // (0x40) only take the display's size; others take the whole description, as does the
    // surface they stand for.
    RenderSurfaceBase* UpdateExternalSurface(RenderSurfaceBase* surface, bool colorSurface, TextureDimension dimension, TextureID texture, MTLPixelFormat format,
        uint32_t flags, const MetalDisplaySurfaceDesc& display);

    MetalScratchBuffer& GetGeneralScratch() { return *m_GeneralScratch; }
    MetalScratchBuffer& GetTessellationScratch() { return *m_TessellationScratch; }
    MetalScratchBuffer* GetTessellationScratchBuffer() override { return m_TessellationScratch.get(); }
    MetalRetiredBlocks& GetRetiredBlocks() { return m_RetiredBlocks; }
    const MetalBufferContext& GetBufferContext() const { return m_BufferContext; }
    FrameTimingManagerMetal& GetFrameTimingManagerMetal() { return *m_FrameTiming; }
    // Negative while the render thread waits for one.
    int GetAvailableFramePermits() const { return m_FramePermits->GetCount(); }
    RenderSurfaceMetal& GetBackBufferColorRecord() { return *m_BackBufferColorRecord; }
    RenderSurfaceMetal& GetBackBufferDepthRecord() { return *m_BackBufferDepthRecord; }

    static constexpr int kBufferedFrames = 4;

private:
    MetalBufferContext m_BufferContext;
    MetalRetiredBlocks m_RetiredBlocks;
    std::unique_ptr<MetalScratchBuffer> m_GeneralScratch;
    std::unique_ptr<MetalScratchBuffer> m_TessellationScratch;
    std::unique_ptr<VertexDeclarationCacheMetal> m_VertexDeclarations;
    // Shared with the frames' completion handlers.
    std::shared_ptr<CountingSemaphore> m_FramePermits;
    RenderSurfaceMetal* m_BackBufferColorRecord = nullptr;
    RenderSurfaceMetal* m_BackBufferDepthRecord = nullptr;
};

// The Metal device of this process, or null.
GfxDeviceMetal* GetMetalDevice();
// Null without a Metal device from the shell.
GfxDevice* CreateGfxDeviceMetal(const MetalShell& shell);
// Makes the device layer's factory create Metal devices over the shell's answers.
void InstallGfxDeviceMetal(std::function<MetalShell()> shell);
