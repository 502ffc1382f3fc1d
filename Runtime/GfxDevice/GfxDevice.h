#pragma once
// GfxDevice: the one interface through which the engine reaches the graphics hardware.
// Its virtual operations keep a fixed order (the render command stream and the
// backends rely on it). Operations marked "= 0" are implemented by every device; the
// others have a shared default body, often empty, so that a device without a feature
// ignores the call. The base class also holds the state every device shares:
// matrices, stereo state, render passes, statistics, immediate mode, texture ids.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"
#include "Runtime/GfxDevice/VertexDeclarationFrontCache.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryLabels.h"

struct ColorRGBAf;
struct GfxBufferDesc;
class ShaderPropertySheet;
class GpuProgram;
class GpuProgramParamSet;
struct GpuProgramCreateInfo;
class SubProgram;
class VertexDeclaration;
struct VertexChannelsInfo;
class DynamicVBO;
struct DynamicVBOChunk;
// A device's scratch memory behind a scratch buffer; devices that have it derive their own.
class GfxScratchMemory
{
public:
    virtual ~GfxScratchMemory() = default;
};
struct SharedMeshData;
class SharedTextureData;
class GPUSkinPoseBuffer;
struct GPUSkinningInfo;
struct GPUBlendShapeInfo;
struct SkinPoseJobData;
class ImageReference;
struct GfxAsyncReadbackData;
struct AsyncReadbackRequest;
struct GeometryJobInstruction;
struct GeometryJobDrawArgs;
struct GfxDynamicBatchSetup;
struct GfxDynamicBatchMesh;
struct GfxDynamicBatchState;
struct GfxShaderProgramSet;
struct ComputeKernelRecord;
struct ComputeResourceList;
struct GfxBatchList;
struct ComputeProgramParameter;
struct TextureUploadRequest;
struct AsyncUploadRequest;
struct AsyncUploadTicket;
struct GpuSampleRecord;
struct GfxPluginCustomTextureUpdateParams;
class FrameTimingManager;
class ImmediateModeState;

struct DynamicGeometryJobRecord;
struct JobFence;
struct GfxGeometryJobState;
// A geometry job's function gets its data; a dynamic-geometry job gets the caller's data
// and its index; the combine function gets the scheduled jobs' fence.
typedef void (*GeometryJobFunction)(void* jobData);
typedef void (*GeometryJobForEachFunction)(void* userData, uint32_t index);
typedef void (*GeometryJobCombine)(const JobFence& fence, void* userData);
typedef uintptr_t ComputeProgramHandle;
typedef uintptr_t ComputeConstantBufferHandle;

// Drops one reference to a mesh body; installed by the mesh code, which owns the type.
typedef void (*SharedMeshDataReleaser)(SharedMeshData* data);
void SetSharedMeshDataReleaser(SharedMeshDataReleaser releaser);
bool HasSharedMeshDataReleaser();

// Saved transform and render-state cache (SaveState / RestoreState).
// The quality level's upload buffer: its size in megabytes and whether it stays allocated
// between uploads. Passed by value through the command stream (8 bytes).
struct AsyncUploadBufferSettings
{
    int32_t bufferSizeMB = 16;
    bool persistentBuffer = true;
};

struct GfxDeviceState
{
    BuiltinShaderParams builtins;
    Matrix4x4f world;
    Matrix4x4f projection;
    Matrix4x4f worldView;
    bool worldViewDirty = true;
    int32_t forceCullMode = -1;
    float globalDepthBias = 0.0f;
    float globalSlopeDepthBias = 0.0f;
    uint32_t stencilRefBits = 0;
    bool userFlipWinding = false;
    bool objectFlipWinding = false;
    bool stateChanged = true;
};

// The calls a device takes even where they change nothing: the value in effect set again,
// or a statistics record nothing has written to reset. The frame's
// SetSRGBWriteIfChanged, SetInvertProjectionMatrixIfChanged and ResetFrameStatsIfWritten
// skip the others.
enum GfxRepeatedCall : uint8_t
{
    kGfxRepeatedSRGBWrite = 1 << 0,
    kGfxRepeatedProjectionFlip = 1 << 1,
    kGfxRepeatedFrameStatsReset = 1 << 2,
};

struct GpuFenceNode;
class GfxDevice
{
public:
    explicit GfxDevice(MemLabelId label = kMemGfxDevice);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- virtual operations, in their fixed order ---------------------------------
    // Lifetime, hooks and settings
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeforePluginRendering();
    virtual void AfterPluginRendering();
    virtual int GetGLESLevel() const;
    virtual void SetActiveShaderTier(int tier);
    virtual void SetMaxBufferedFrames(int frameCount);
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void BlendBarrier();
    virtual int GetParallelRenderJobCount() const;
    virtual int GetMinRenderNodesPerJob() const;
    // Fixed-function state
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStencilRefBits(uint32_t bits);
    virtual void SetSRGBWrite(bool enable) = 0;
    // Whether sRGB writing is in effect, kept by each backend's SetSRGBWrite; the player
    // reads it every frame.
    bool GetSRGBWrite() const { return m_SRGBWrite; }
    void SetSRGBWriteIfChanged(bool enable)
    {
        if (enable != m_SRGBWrite || (m_RepeatedCalls & kGfxRepeatedSRGBWrite) != 0)
            SetSRGBWrite(enable);
    }
    void SetInvertProjectionMatrixIfChanged(bool enable)
    {
        if (enable != m_InvertProjectionMatrix || (m_RepeatedCalls & kGfxRepeatedProjectionFlip) != 0)
            SetInvertProjectionMatrix(enable);
    }
    virtual void SetUserFlipWinding(bool enable) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;
    // Transforms and stereo
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual void UpdateStereoViewProjection(int eye);
    virtual void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix);
    virtual bool GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const;
    virtual void SetStereoViewport(int eye, const RectInt& rect);
    virtual void SetStereoScissorRects(const RectInt rects[2]);
    virtual void LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size);
    virtual void SetStereoActiveEye(int eyeMask);
    virtual void SaveStereoMatrices();
    virtual void RestoreStereoMatrices();
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const;
    // Viewport and scissor
    virtual void SetObjectFlipWinding(bool enable) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual RectInt GetEyeViewport(int eye) const;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;
    // Textures, programs and constants
    virtual void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) = 0;
    virtual void SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings);
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties);
    virtual GpuProgram* CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params);
    virtual void SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) = 0;
    virtual bool IsShaderStageActive(int shaderStage) const = 0;
    virtual void DestroySubProgram(SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length);
    // New sizes for the bound programs' constant buffers of those keys; devices that lay
    // out no constant buffers of their own ignore them.
    virtual void UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count);
    virtual void SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings);
    // One 16-byte aligned block of job-lifetime memory for a constant buffer's data.
    virtual void* AllocateConstantBufferData(size_t size);
    // Waits for `fence` (the job that fills the blocks; empty when they are filled), then
    // uploads each block from AllocateConstantBufferData into its buffer
    // (UpdateConstantBuffer) and frees it. Null blocks are skipped.
    virtual void SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count);
    // Buffers and drawing
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    virtual void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual GfxBuffer* CreateDynamicVBOChunk(uint32_t target, size_t size);
    virtual void ResetDynamicVBOScratch(DynamicVBOChunk& chunk);
    virtual void* MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size);
    // Scratch buffers: a buffer whose storage is device scratch memory, renewed for every
    // use. A device without scratch memory creates an ordinary buffer of that size, with
    // the kind as target and the usage given, yields no memory, renews nothing and maps
    // to null (the caller then writes through the device).
    virtual GfxBuffer* CreateScratchBuffer(GfxScratchMemory*& outMemory, size_t size, int32_t kind, uint32_t usage);
    virtual void RenewScratchMemory(GfxScratchMemory* memory, GfxBuffer* buffer, size_t size);
    virtual void* MapScratchBuffer(GfxBuffer* buffer);
    // Frees scratch memory this device made.
    virtual void DestroyScratchMemory(GfxScratchMemory* memory);
    // Moves the executing thread's transient slice of the kind (the graphics module's
    // routine, installed with SetTransientSliceReserver). A threaded client queues it, so
    // it runs on the render thread when the command stream reaches it.
    virtual void ReserveTransientSlice(int32_t kind, uint32_t count, uint32_t stride);
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd);
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual void DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    virtual GfxBuffer* GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    // DrawBuffers of an input the caller names; a device that keeps no input draws it with
    // DrawBuffers.
    virtual void DrawBuffersOfInput(const GfxDrawInputIdentity& input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    // Draws the items of a batch list; devices without batch lists draw nothing.
    virtual void DrawBatchList(const GfxBatchList& batch);
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset);
    // Dynamic geometry and shared data
    // Makes the shared chunk of a kind (0 vertices, 1 indices) hold at least count x stride
    // bytes; null when it cannot be had.
    virtual GfxBuffer* ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride);
    // Ends the fence's jobs, then draws the ranges moved by the jobs' write offsets.
    virtual void DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount);
    // Maps each job's buffers, hands it the pointers and schedules it under its fence.
    virtual void ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count);
    // Lays the jobs out one after another in the two chunks, maps them (or takes the
    // pointer of a chunk already mapped for jobs), fills each record's pointers and
    // schedules `function` over the records with `completion` after them.
    virtual void ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
        void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk);
    // A chunk its owner keeps mapped across frames (mapped null: no longer): the
    // dynamic-geometry scheduler lays jobs out in that mapping instead of mapping the
    // chunk again, and leaves it mapped when the jobs' fence ends; the owner unmaps it.
    virtual void SetOwnerMappedBuffer(GfxBuffer* buffer, void* mapped);
    // Ends the jobs of one fence; the caller's fence becomes none.
    virtual void WaitOnGeometryJobFence(GeometryJobFence& fence);
    virtual void WaitOnPendingJobFences();
    // Ends fences 0 to fenceCount - 1.
    virtual void WaitOnAllGeometryJobFences(uint32_t fenceCount);
    virtual bool BeginDynamicBatch(const GfxDynamicBatchSetup& setup);
    virtual void AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh);
    // The vertices are in world space: the world matrix becomes the identity with this type.
    virtual void EndDynamicBatch(int transformType);
    const GfxDynamicBatchState& GetDynamicBatchState() const { return *m_DynamicBatch; }
    virtual void CountSetPassCall();
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void ReleaseAsyncCommandArg(void* argument);
    // GPU skinning
    virtual GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer();
    virtual void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount);
    virtual void SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame);
    virtual void SkinOnGPUCompute(const GPUSkinningInfo& info);
    // Blends one shape into the vertices with the built-in blend-shape compute shader.
    virtual void ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info);
    // Waits for the job that wrote the bone matrices, uploads them and drops the job data.
    virtual void UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData);
    // Render surfaces and targets
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags);
    virtual void DestroyRenderSurface(RenderSurfaceHandle& handle);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination);
    virtual void DiscardContents(RenderSurfaceHandle& handle) = 0;
    virtual void MarkActiveTargetsClean();
    virtual void MarkSurfaceClean(RenderSurfaceHandle handle);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual RenderSurfaceHandle GetActiveRenderTargets(RenderSurfaceHandle* outColor) const;
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual bool IsCurrentTargetBackBuffer() const;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() const;
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() const;
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    virtual void SetCurrentFrameData(const GfxFrameParameters* parameters);
    virtual size_t GetRenderSurfaceRecordSize(bool colorSurface) const = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) = 0;
    virtual void SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value);
    virtual void SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value);
    virtual void SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color);
    virtual void SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil);
    virtual void ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale);
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    virtual void AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture);
    virtual bool IsRenderTextureSizeSupported(int width, int height) const;
    virtual void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask);
    // The backend's per-surface rendering flags (memoryless or mip generation requests); devices
    // without such flags ignore them.
    virtual void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags);
    virtual TextureID CreateTextureID();
    virtual TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface);
    // Textures
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format) = 0;
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags);
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags);
    virtual void GenerateMips(TextureID texture);
    virtual void CopyTexture(TextureID source, TextureID destination);
    virtual void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra);
    virtual void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY);
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch);
    // Frames, fences and thread ownership
    // Whether the frame is presented after it is drawn rather than before the next update.
    // Each backend sets it where it can change; the player asks it several times a frame.
    bool ShouldPresentAfterDraw() const { return m_PresentAfterDraw; }
    // Whether the device can draw. One that never loses its state is valid without a call
    // (the frame and the render thread's draws ask it); one that can be lost, and the
    // threaded client over such a device, answer in QueryValidState.
    bool IsValidState() { return !m_CanLoseState || QueryValidState(); }
    bool CanLoseState() const { return m_CanLoseState; }
    virtual void SubmitPendingCommands();
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void InvokeDeviceCallback(GfxDeviceCallback callback);
    virtual void PresentFrame() = 0;
    virtual void RequestPresent(int presentArgument);
    // Asked by IsValidState of a device that can lose its state.
    virtual bool QueryValidState();
    virtual bool HandleInvalidState();
    virtual void Flush();
    virtual void Finish() = 0;
    virtual uint32_t InsertCPUFence();
    virtual bool HasCPUFencePassed(uint32_t fence) const;
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();
    // Hands the rendering context to the calling thread for a stretch of direct work on
    // the device (for one, when the shell rebinds the back buffer off the render thread),
    // and gives it back. Calls pair up; the base device has no context to hand over.
    virtual void BorrowRenderContext();
    virtual void ReturnRenderContext();
    // Immediate mode
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, int secondArgument);
    virtual void ImmediateEnd();
    // Readback and grabs
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) = 0;
    virtual bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) = 0;
    virtual void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) = 0;
    // Draw hooks, context and statistics
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall();
    virtual void ActivateContext(void* context);
    virtual void ResetFrameStats();
    void ResetFrameStatsIfWritten()
    {
        if (m_FrameStats.IsWritten() || (m_RepeatedCalls & kGfxRepeatedFrameStatsReset) != 0)
            ResetFrameStats();
    }
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveFrameStats();
    virtual void RestoreFrameStats();
    virtual void SynchronizeFrameStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias) const;
    // Debug names, defaults and native handles
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual RenderTextureFormat GetDefaultRenderTextureFormat() const;
    virtual RenderTextureFormat GetDefaultHDRRenderTextureFormat() const;
    virtual void* GetNativeDevice();
    virtual void* GetNativeTexturePointer(TextureID texture);
    virtual void* GetNativeBufferPointer(GfxBuffer* buffer);
    // Native plug-in events
    virtual void IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data);
    virtual void IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data);
    virtual void IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params);
    // Hands a plug-in's custom blit its record; devices without plug-in blits do nothing.
    virtual void IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params);
    virtual void IssuePluginEvent(int eventId);
    virtual void InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData);
    // Buffer ids, compute buffers and readback
    virtual ComputeBufferID CreateBufferID();
    virtual void FreeBufferID(ComputeBufferID id);
    virtual void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset);
    virtual void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset);
    virtual void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value);
    virtual void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset);
    virtual void CopyBuffer(GfxBuffer* source, GfxBuffer* destination);
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData();
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data);
    virtual void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request);
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* data);
    // Compute
    virtual void SetRandomWriteTarget(int index, TextureID texture, int mipLevel);
    virtual void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasRandomWriteTargets() const;
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved);
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles);
    virtual void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles);
    virtual void SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data);
    virtual void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints);
    virtual void BindComputeResourceList(const ComputeResourceList& resources);
    virtual void UpdateComputeResources(ComputeProgramHandle program);
    virtual void DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ);
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset);
    virtual void SetGpuSampleState(GpuSampleRecord* sample, int state);
    // GPU fences: the device keeps its fence object in the record's handle. These devices
    // insert nothing, answer every fence as passed and release nothing.
    virtual void InsertGpuFence(GpuFenceNode* fence, int stage);
    virtual bool HasGpuFencePassed(GpuFenceNode* fence);
    virtual void ReleaseGpuFence(GpuFenceNode* fence);
    // Procedural draws
    virtual void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset);
    virtual void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount);
    virtual void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset);
    // VR and stereo mode
    virtual void BindVRFramebuffer(int eye);
    virtual void UnbindVRFramebuffer();
    virtual void SetSinglePassStereo(int mode);
    virtual void NotifyVRDevice(int request, intptr_t argument);
    // Queries and asynchronous uploads
    virtual bool IsDeviceFeatureEnabled(int feature) const;
    virtual uint32_t GetDeviceFeatureFlags() const;
    virtual void PrepareBackBuffersForFrame();
    virtual void ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion);
    // Makes the upload manager run uploads with this device until the ticket is finished;
    // the threaded client has its render thread do it, in order with earlier commands.
    virtual void UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings);
    // Gives the upload manager's ready uploads up to the given milliseconds with this device
    // and hands it the buffer settings; the threaded client has its render thread do it.
    virtual void AsyncUploadTimeSlicedUpdate(int milliseconds, const AsyncUploadBufferSettings& settings);
    // State copy and render jobs
    virtual void SaveState(GfxDeviceState& state) const;
    virtual void RestoreState(const GfxDeviceState& state);
    virtual void CopyStateFrom(const GfxDevice& other);
    virtual void OnRenderThreadChanged();
    virtual void RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence);
    // Returns once no render job of this device is running or pending, so data the jobs
    // read (probe coefficients, geometry) may be swapped; render jobs run inside
    // RunRenderJobs, so what can be left are the job fences the device still holds.
    virtual void WaitForRenderJobs();
    // Graphics jobs, surface wrappers, GPU samples and callbacks
    virtual int GetGraphicsJobsSyncPoint() const;
    virtual RenderSurfaceBase* AllocSurfaceWrapper();
    virtual RenderSurfaceBase* WrapRealSurface(RenderSurfaceBase* surface);
    virtual void FreeSurfaceWrapper(RenderSurfaceBase*& wrapper);
    virtual void BeginGpuSample(GpuSampleRecord* sample);
    virtual void EndGpuSample(GpuSampleRecord* sample);
    virtual void InvokeRegisteredCallbacks();
    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    virtual bool IsGpuSampleComplete(GpuSampleRecord* sample);
    virtual void ReleaseGpuSample(GpuSampleRecord* sample);
    // Render passes
    virtual void BeginRenderPass(const RenderPassSetup& pass);
    virtual void NextSubPass();
    virtual void EndRenderPass();
    // Devices that may run on the render thread add OnDeviceCreated and
    // SetShadersThreadable (GfxThreadableDevice); the client adds its recording pair.
    // --- end of the virtual operations -----------------------------------------------

    // Shared, non-virtual services.
    DynamicVBO& GetDynamicVBO();
    bool HasDynamicVBO() const { return m_DynamicVBO != nullptr; }
    // The shared quad index buffer: 0,1,2,0,2,3 per quad; null when it cannot be had.
    GfxBuffer* GetQuadIndexBuffer(uint32_t quadCount);
    void RegisterDeviceCallback(GfxDeviceCallback callback);
    void LinkBuffer(GfxBuffer* buffer);
    void UnlinkBuffer(GfxBuffer* buffer);
    GfxBuffer* GetFirstLinkedBuffer() const { return m_BufferListHead; }
    // The per-category front cache before GetVertexDeclaration.
    VertexDeclaration* GetCachedVertexDeclaration(int category, const VertexChannelsInfo& channels);
    // Called by a backend's destructor: immediate mode, default buffers, quad index buffers.
    void ReleaseSharedGeometryResources();
    // The pending job fences that WaitOnPendingJobFences waits for.
    void AddPendingJobFence(const JobFence& fence);
    // Unmaps a buffer that was mapped for geometry jobs.
    void EndGeometryJobBufferWrite(GfxBuffer* buffer, size_t bytesWritten);
    void DrawBuffersWithIndexFormat(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    // Adds a texture id that the device frees when it is destroyed.
    void AddDeviceOwnedTextureID(TextureID id);

    // State accessors.
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    int GetJobsSyncPoint() const { return m_JobsSyncPoint; }
    void SetJobsSyncPoint(int point) { m_JobsSyncPoint = point; }
    bool IsStateChanged() const { return m_StateChanged; }
    // True between BeginFrame and EndFrame; every device's pair keeps it.
    bool IsInsideFrame() const { return m_InsideFrame; }
    void ClearStateChanged() { m_StateChanged = false; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    bool GetUserFlipWinding() const { return m_UserFlipWinding; }
    uint32_t GetStencilRefBits() const { return m_StencilRefBits; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    uint32_t GetMatrixChangedBits() const { return m_MatrixChangedBits; }
    void ClearMatrixChangedBits() { m_MatrixChangedBits = 0; }
    int GetStereoActiveEye() const { return m_StereoActiveEye; }
    int GetSinglePassStereo() const { return m_SinglePassStereo; }
    void SetStereoTargetFlag(bool enable);
    // The eye of a stereo frame being rendered (0 left, 1 right; 0 between eyes); the
    // shader value nuvro_StereoEyeIndex is 1 for the right eye, else 0.
    void SetStereoEyeIndex(int eye);
    int GetStereoEyeIndex() const { return m_StereoEyeIndex; }
    // Selects and ends an eye of a native stereo back buffer; they travel as the VR
    // framebuffer commands, so a threaded device carries them to the render thread.
    void BeginStereoBackBufferEye(int eye) { BindVRFramebuffer(eye); }
    void EndStereoBackBufferEye() { UnbindVRFramebuffer(); }
    bool GetStereoTargetFlag() const { return m_StereoTarget; }
    bool IsStereoEyeDrawEnabled(bool firstFlag, int eyeMask, bool secondFlag) const;
    BuiltinShaderParams& GetBuiltinParams() { return m_BuiltinParams; }
    const BuiltinShaderParams& GetBuiltinParams() const { return m_BuiltinParams; }
    SinglePassStereoSupport& GetStereoSupport() { return m_StereoSupport; }
    const SinglePassStereoSupport& GetStereoSupport() const { return m_StereoSupport; }
    GfxFrameStats& GetFrameStats() { return m_FrameStats; }
    const GfxFrameStats& GetSavedFrameStats() const { return m_SavedFrameStats; }
    ImmediateModeState& GetImmediateMode() { return *m_Immediate; }
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    // Render-pass state.
    int GetCurrentSubPass() const { return m_CurrentSubPass; }
    void SetCurrentSubPass(int index) { m_CurrentSubPass = index; }
    RenderPassSetup& GetRenderPassState() { return m_RenderPass; }
    const RenderPassSubPassActions& GetSubPassActions(int index) const { return m_SubPassActions[index]; }
    int GetFramebufferInputPropertyID(int index) const { return m_FramebufferInputNames[index]; }
    // Current render-target address (mip, face, slice), stored by ApplyRenderTargets.
    void SetCurrentTargetAddress(int mip, int face, int slice);
    int GetCurrentTargetMip() const { return m_CurrentTargetMip; }
    int GetCurrentTargetFace() const { return m_CurrentTargetFace; }
    int GetCurrentTargetSlice() const { return m_CurrentTargetSlice; }
    // The instance count of the draws that follow (0: not instanced); the dynamic vertex
    // buffer's chunk draws carry it.
    void SetDrawInstanceCount(uint32_t count) { m_DrawInstanceCount = count; }
    uint32_t GetDrawInstanceCount() const { return m_DrawInstanceCount; }
    const GfxFrameParameters* GetCurrentFrameData() const { return m_CurrentFrameData; }

protected:
    friend class SinglePassStereoSupport;

    void SetPresentAfterDraw(bool presentAfterDraw) { m_PresentAfterDraw = presentAfterDraw; }
    void SetCanLoseState(bool canLoseState) { m_CanLoseState = canLoseState; }
    // Which of the GfxRepeatedCall calls this device takes. Its default holds for a device
    // that keeps the base's projection flip and statistics reset (both return at once on
    // a repeat) and whose sRGB write may do more than keep m_SRGBWrite.
    void SetRepeatedCalls(uint8_t calls) { m_RepeatedCalls = calls; }

    MemLabelId m_MemoryLabel;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    int m_MaxBufferedFrames = 1;
    int m_JobsSyncPoint = kGfxJobsSyncEndOfFrame;

    bool m_InsideFrame = false;
    bool m_PresentAfterDraw = false;
    bool m_CanLoseState = false;
    uint8_t m_RepeatedCalls = kGfxRepeatedSRGBWrite;
    bool m_SRGBWrite = false;
    // Render-state cache.
    bool m_StateChanged = true;
    int m_ForceCullMode = -1;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    uint32_t m_StencilRefBits = 0;
    bool m_UserFlipWinding = false;
    bool m_ObjectFlipWinding = false;

    // Transform state.
    BuiltinShaderParams m_BuiltinParams;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewDirty = true;
    uint32_t m_MatrixChangedBits = 0;
    bool m_InvertProjectionMatrix = false;
    float m_ProjectionSign = 1.0f;
    float m_StereoTargetValue = 0.0f;
    bool m_StereoTarget = false;
    int m_StereoActiveEye = 3;
    int m_StereoEyeIndex = 0;
    int m_SinglePassStereo = kSinglePassStereoNone;
    bool m_StereoChanged = false;
    SinglePassStereoSupport m_StereoSupport;

    GfxFrameStats m_FrameStats;
    GfxFrameStats m_SavedFrameStats;

    // Render surfaces and passes.
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    RenderPassSetup m_RenderPass;
    RenderPassSubPassActions m_SubPassActions[kMaxRenderPassSubPasses];
    int m_CurrentSubPass = -1;
    int m_FramebufferInputNames[8] = {};
    int m_CurrentTargetMip = 0;
    int m_CurrentTargetFace = -1;
    int m_CurrentTargetSlice = 0;
    const GfxFrameParameters* m_CurrentFrameData = nullptr;
    uint32_t m_DrawInstanceCount = 0;

    // Geometry.
    DynamicVBO* m_DynamicVBO = nullptr;
    // Creates the one-element default-channel buffers (kinds 0 and 1) if missing.
    void CreateDefaultChannelBuffers();
    GfxGeometryJobState& GetGeometryJobState();
    void ReleaseSharedDynamicChunks();
    void DestroyGeometryJobState();
    GfxBuffer* m_DefaultVertexBuffers[2] = {};
    GfxGeometryJobState* m_GeometryJobState = nullptr;
    GfxBuffer* m_QuadIndexBuffer16 = nullptr;
    GfxBuffer* m_QuadIndexBuffer32 = nullptr;
    uint32_t m_QuadIndexBuffer32Count = 0;

    ImmediateModeState* m_Immediate = nullptr;
    GfxDynamicBatchState* m_DynamicBatch = nullptr;
    VertexDeclarationFrontCache m_VertexDeclarationCaches[4];

    GfxDeviceCallback* m_Callbacks = nullptr;
    int m_CallbackCount = 0;
    int m_CallbackCapacity = 0;
    TextureID* m_OwnedTextureIDs = nullptr;
    int m_OwnedTextureIDCount = 0;
    int m_OwnedTextureIDCapacity = 0;
    GfxBuffer* m_BufferListHead = nullptr;
    FrameTimingManager* m_FrameTimingManager = nullptr;
};

// Base of the devices that may run on the render thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice) : GfxDevice(label) {}
    // Logs "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead".
    void SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    // Called with false on the creating thread and with true by the render thread when it starts.
    virtual void OnDeviceCreated(bool onRenderThread);
    virtual void SetShadersThreadable(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) = 0;
    // The same with each stage's parameter values already packed by its parameter set
    // (GpuProgramParamSet::WriteAllValues), as the render thread receives them, with
    // their sizes; null and 0 for a stage without a program.
    virtual void SetShadersThreadablePacked(const GfxShaderProgramSet& programs, const uint8_t* const* packedValues, const uint32_t* packedSizes) = 0;
};

// The largest index total that one static-batch draw may gather.
inline constexpr uint32_t kStaticBatchIndexLimit = 0x60000;
inline uint32_t GetStaticBatchIndexLimit() { return kStaticBatchIndexLimit; }
// True when the name ends in "[0]" (reported in endsWithZeroIndex) or the array size exceeds 1.
bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool* endsWithZeroIndex);
// After a lost context: bit 2 re-uploads textures, bit 1 logs that shaders cannot be
// reloaded, bit 0 recreates render textures.
void ReloadGraphicsResources(uint32_t flags);

// The routine behind GfxDevice::ReserveTransientSlice; null: reservations do nothing.
typedef void (*TransientSliceReserver)(GfxDevice& device, int32_t kind, uint32_t count, uint32_t stride);
void SetTransientSliceReserver(TransientSliceReserver reserver);
TransientSliceReserver GetTransientSliceReserver();
