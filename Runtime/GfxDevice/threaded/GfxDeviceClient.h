#pragma once
// GfxDeviceClient: the device the main thread talks to when rendering is threaded (or
// when display lists are recorded). It owns no GPU resources: it keeps on the main
// thread the state callers read back at once (matrices, viewport, scissor, state
// objects, fences) and turns each call that acts on the GPU into a command of its
// current stream, which GfxDeviceWorker executes on the real device. Every operation
// applies one gate: the record flag (R) or the threaded flag (T) decides between writing
// the command and calling the real device at once. Operations that have no command of
// their own run on the real device on the calling thread, with thread ownership borrowed
// from the render thread while it runs (a round trip, so they stay correct, only slow).

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDrawInput.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDeviceWorker;
class GfxDisplayList;
class ThreadedDynamicVBO;

// State-object proxies: the address is the handle callers hold; the real device's state
// object is filled in by whoever executes the creation (the worker, or the direct path).
struct ClientDeviceBlendState : DeviceBlendState { DeviceBlendState* real = nullptr; };
struct ClientDeviceDepthState : DeviceDepthState { DeviceDepthState* real = nullptr; };
struct ClientDeviceStencilState : DeviceStencilState { DeviceStencilState* real = nullptr; };
struct ClientDeviceRasterState : DeviceRasterState { DeviceRasterState* real = nullptr; };

// Compute objects: callers hold the cell (the program handle is its address) or the record
// from creation to destruction; the real device's object is written in once by whoever
// executes the creation, before any later command reads it.
struct ClientComputeProgram
{
    ComputeProgramHandle real = 0;
};
struct ClientComputeConstantBuffer
{
    ComputeConstantBufferHandle real = 0;
    uint32_t size = 0;
};
// Frees the non-null records and destroys their real buffers in one call.
void DestroyConstantBufferRecords(GfxDevice& device, int count, ClientComputeConstantBuffer* const* records);

// The readback record callers hold. The render thread publishes the real record's status
// and then the number of the request it belongs to; the main thread compares the number
// before it takes the status, so it never takes the status of an older request.
struct ThreadedAsyncReadbackData : GfxAsyncReadbackData
{
    static constexpr int32_t kPending = 1;
    GfxAsyncReadbackData* real = nullptr;
    int32_t requestCount = 0;
    std::atomic<int32_t> lastFinished{-1};
    std::atomic<int32_t> workerStatus{kUnsupported};
};

// The client's render surface: callers hold it while the client is in use. Its header
// (every field before platformData) is filled on the main thread and copied into the real
// surface before the real device creates or attaches the platform part; platformData names
// the real device's surface once that is allocated (on the render thread when threaded).
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    uint32_t clientValue = 0;
    // 0 once the contents need not be kept (discarded, or marked clean).
    uint32_t contentsState = 0;

    RenderSurfaceBase* Real() const { return static_cast<RenderSurfaceBase*>(platformData); }
};

// The proxy a record is, or null for a record that stands for itself.
inline ClientDeviceRenderSurface* AsSurfaceProxy(RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->redirect ? static_cast<ClientDeviceRenderSurface*>(surface) : nullptr;
}
// The surface the real device knows for a record: a proxy's real surface, else the record.
inline RenderSurfaceBase* RealSurfaceOf(RenderSurfaceBase* surface) { return surface != nullptr ? surface->ResolveBackBuffer() : nullptr; }
ClientDeviceRenderSurface* AllocateSurfaceProxy(bool colorSurface);
void FreeSurfaceProxy(RenderSurfaceBase* proxy);
// Copies a header (the proxy's, or a copy taken when the command was written) into the
// proxy's real surface, which then stands for itself; the resolve surface becomes the real
// surface of the header's.
void CopySurfaceHeaderToReal(RenderSurfaceBase& proxy, const RenderSurfaceBase& header);
// Copies a record's header into another, leaving the target's platformData and redirect flag.
void CopySurfaceHeaderKeepingTarget(RenderSurfaceBase& target, const RenderSurfaceBase& source);
// The setup with every proxy replaced by its real surface (resolve surfaces translated); an
// empty entry, or a proxy without a real surface yet, binds the real back buffer.
RenderTargetSetup TranslateRenderTargets(GfxDevice& real, const RenderTargetSetup& setup);
// The real side of SetBackBufferColorDepthSurface: the real device takes the given surfaces'
// real records, which are then copied over the records the back-buffer proxies stand for.
// Points a back-buffer proxy at the real back buffer and copies its header in.
void RefreshBackBufferProxy(ClientDeviceRenderSurface* proxy, RenderSurfaceBase* real);
// The pass with every attachment's proxy replaced by its real surface (resolve surfaces
// translated); a proxy without a real surface yet stands for the real back buffer.
RenderPassSetup TranslateRenderPass(GfxDevice& real, const RenderPassSetup& pass);
void SetRealBackBuffers(GfxDevice& real, RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderSurfaceBase* colorProxy, RenderSurfaceBase* depthProxy);

// Attached to every buffer the client creates: the open mapped write, if any.
struct ClientDeviceBufferUpload
{
    uint8_t* block = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// One recording context: its stream and what a display list recorded into it carries.
struct GfxRecordingContext
{
    ThreadedStreamBuffer* stream = nullptr;
    GpuPatchList patches;
    bool oneShot = false;
    bool stageFlagsRecorded = false;
    bool stageFlags[6] = {};
    uint32_t stencilRefBits = 0;
    // The input of the last buffer draw written into the stream.
    GfxDrawInput lastDraw;
};

class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr uint32_t kMainRingSize = 0x800000;

    // threaded: a main ring of ringSize bytes and a worker thread (modes 2 to 4); else
    // calls go to the real device and only display lists are recorded (mode 1).
    GfxDeviceClient(bool threaded, uint32_t ringSize = kMainRingSize, GfxDeviceWorker* worker = nullptr, MemLabelId label = kMemGfxDevice);
    ~GfxDeviceClient() override;

    // Set-up from the real device (it then belongs to the worker object).
    void SetRealDevice(GfxDevice* device);
    // Modes 2 to 4: starts the render thread, which takes ownership of the real device.
    void StartWorkerThread();
    // Shut-down: the render thread gives the device back and ends (a client whose render
    // thread never started runs what its ring holds here); from then on every call runs
    // on the calling thread.
    void StopWorkerThread();

    bool IsThreaded() const { return m_Threaded; }
    bool IsRecordingCommands() const { return m_Record; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker& GetWorker() { return *m_Worker; }
    ThreadedStreamBuffer* GetMainStream() const { return m_Contexts[0].stream; }
    ThreadedStreamBuffer& GetCurrentStream() { return *m_CurrentContext->stream; }
    GfxRecordingContext& GetCurrentContext() { return *m_CurrentContext; }
    int GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }
    size_t GetStateCacheSize() const { return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size(); }

    void InvalidateState() override;
    void BeforePluginRendering() override;
    void AfterPluginRendering() override;
    int GetGLESLevel() const override;
    void SetActiveShaderTier(int tier) override;
    void SetMaxBufferedFrames(int frameCount) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    int GetParallelRenderJobCount() const override;
    int GetMinRenderNodesPerJob() const override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefBits(uint32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    void SetUserFlipWinding(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void UpdateStereoViewProjection(int eye) override;
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix) override;
    bool GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const override;
    void SetStereoViewport(int eye, const RectInt& rect) override;
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size) override;
    void SetStereoActiveEye(int eyeMask) override;
    void SaveStereoMatrices() override;
    void RestoreStereoMatrices() override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const override;
    void SetObjectFlipWinding(bool enable) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    RectInt GetEyeViewport(int eye) const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params) override;
    void SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    bool IsShaderStageActive(int shaderStage) const override;
    void DestroySubProgram(SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override;
    void UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count) override;
    // The list travels whole: its arrays, each pass record's streams and the items' data.
    void DrawBatchList(const GfxBatchList& batch) override;
    void SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings) override;
    void* AllocateConstantBufferData(size_t size) override;
    void SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    GfxBuffer* CreateDynamicVBOChunk(uint32_t target, size_t size) override;
    void ResetDynamicVBOScratch(DynamicVBOChunk& chunk) override;
    void* MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    GfxBuffer* GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    void DrawBuffersOfInput(const GfxDrawInputIdentity& input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset) override;
    GfxBuffer* ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride) override;
    void ReserveTransientSlice(int32_t kind, uint32_t count, uint32_t stride) override;
    void DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount) override;
    void ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count) override;
    void ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
        void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk) override;
    void WaitOnGeometryJobFence(GeometryJobFence& fence) override;
    void SetOwnerMappedBuffer(GfxBuffer* buffer, void* mapped) override;
    void WaitOnPendingJobFences() override;
    void WaitOnAllGeometryJobFences(uint32_t fenceCount) override;
    bool BeginDynamicBatch(const GfxDynamicBatchSetup& setup) override;
    void AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh) override;
    void EndDynamicBatch(int transformType) override;
    void CountSetPassCall() override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void ReleaseAsyncCommandArg(void* argument) override;
    GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() override;
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount) override;
    void SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame) override;
    void SkinOnGPUCompute(const GPUSkinningInfo& info) override;
    void ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info) override;
    void UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData) override;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& handle) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    void MarkActiveTargetsClean() override;
    void MarkSurfaceClean(RenderSurfaceHandle handle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    RenderSurfaceHandle GetActiveRenderTargets(RenderSurfaceHandle* outColor) const override;
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    bool IsCurrentTargetBackBuffer() const override;
    RenderSurfaceHandle GetBackBufferColorSurface() const override;
    RenderSurfaceHandle GetBackBufferDepthSurface() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetCurrentFrameData(const GfxFrameParameters* parameters) override;
    size_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value) override;
    void SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value) override;
    void SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color) override;
    void SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil) override;
    void ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture) override;
    bool IsRenderTextureSizeSupported(int width, int height) const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask) override;
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    TextureID CreateTextureID() override;
    TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface) override;
    void FreeTextureID(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void GenerateMips(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch) override;
    void SubmitPendingCommands() override;
    void BeginFrame() override;
    void EndFrame() override;
    void InvokeDeviceCallback(GfxDeviceCallback callback) override;
    void PresentFrame() override;
    void RequestPresent(int presentArgument) override;
    bool QueryValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void Finish() override;
    uint32_t InsertCPUFence() override;
    bool HasCPUFencePassed(uint32_t fence) const override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void BorrowRenderContext() override;
    void ReturnRenderContext() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, int secondArgument) override;
    void ImmediateEnd() override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY) override;
    bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height) override;
    void GrabIntoRenderSurface(RenderSurfaceHandle surface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    void ActivateContext(void* context) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void SynchronizeFrameStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void GetGlobalDepthBias(float& bias, float& slopeBias) const override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    RenderTextureFormat GetDefaultRenderTextureFormat() const override;
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data) override;
    void IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data) override;
    void IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params) override;
    void IssuePluginCustomBlit(NativePluginRenderEventAndDataFunc callback, const GfxPluginCustomBlitParams& params) override;
    void IssuePluginEvent(int eventId) override;
    void InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData) override;
    ComputeBufferID CreateBufferID() override;
    void FreeBufferID(ComputeBufferID id) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void SetRandomWriteTarget(int index, TextureID texture, int mipLevel) override;
    void SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles) override;
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override;
    void SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints) override;
    void BindComputeResourceList(const ComputeResourceList& resources) override;
    void UpdateComputeResources(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset) override;
    void SetGpuSampleState(GpuSampleRecord* sample, int state) override;
    void InsertGpuFence(GpuFenceNode* fence, int stage) override;
    bool HasGpuFencePassed(GpuFenceNode* fence) override;
    void ReleaseGpuFence(GpuFenceNode* fence) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset) override;
    void BindVRFramebuffer(int eye) override;
    void UnbindVRFramebuffer() override;
    void SetSinglePassStereo(int mode) override;
    void NotifyVRDevice(int request, intptr_t argument) override;
    bool IsDeviceFeatureEnabled(int feature) const override;
    uint32_t GetDeviceFeatureFlags() const override;
    void PrepareBackBuffersForFrame() override;
    void ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion) override;
    void UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings) override;
    void AsyncUploadTimeSlicedUpdate(int milliseconds, const AsyncUploadBufferSettings& settings) override;
    void SaveState(GfxDeviceState& state) const override;
    void RestoreState(const GfxDeviceState& state) override;
    void CopyStateFrom(const GfxDevice& other) override;
    void OnRenderThreadChanged() override;
    void RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence) override;
    void WaitForRenderJobs() override;
    int GetGraphicsJobsSyncPoint() const override;
    RenderSurfaceBase* AllocSurfaceWrapper() override;
    RenderSurfaceBase* WrapRealSurface(RenderSurfaceBase* surface) override;
    void FreeSurfaceWrapper(RenderSurfaceBase*& wrapper) override;
    void BeginGpuSample(GpuSampleRecord* sample) override;
    void EndGpuSample(GpuSampleRecord* sample) override;
    void InvokeRegisteredCallbacks() override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    bool IsGpuSampleComplete(GpuSampleRecord* sample) override;
    void ReleaseGpuSample(GpuSampleRecord* sample) override;
    void BeginRenderPass(const RenderPassSetup& pass) override;
    void NextSubPass() override;
    void EndRenderPass() override;

    // Display lists.
    virtual bool BeginRecording();
    // The list is given back (one reference for the caller) unless the recording was
    // one-shot: then it has run once and the caller gets null.
    virtual bool EndRecording(GfxDisplayList** outList, const GpuPropertyValues* firstSheet);
    bool IsRecordingDisplayList() const { return m_RecordingDepth > 0; }

private:
    friend class ThreadedDisplayList;

    GfxCommandWriter Writer() { return GfxCommandWriter(*m_CurrentContext->stream); }
    GfxCommandWriter MainWriter() { return GfxCommandWriter(*m_Contexts[0].stream); }
    // Writes a command with its leading values and submits it when asked.
    template<GfxCommand Id, typename... Values>
    void Record(bool submit, const Values&... values)
    {
        GfxCommandWriter writer = Writer();
        writer.WriteCommand<Id>(values...);
        if (submit)
            writer.Submit();
    }
    // A synchronous command of the live ring: written, submitted, waited for.
    template<GfxCommand Id>
    void RecordSynchronous()
    {
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<Id>();
        writer.Submit();
        WaitForWorkerCompletion();
    }
    void WaitForWorkerCompletion();
    template<GfxCommand Id>
    bool ReadbackSynchronous(ImageReference& image, const int32_t (&values)[6]);
public:
    // Runs `call` on the real device from the calling thread, borrowing ownership from
    // the render thread while one runs (also while a display list is recorded: the
    // hand-over goes through the live ring).
    template<typename Call>
    decltype(auto) OnRealDevice(Call&& call)
    {
        if (m_Threaded && m_Record)
        {
            struct Borrow
            {
                GfxDeviceClient& client;
                explicit Borrow(GfxDeviceClient& c) : client(c) { client.AcquireThreadOwnership(); }
                ~Borrow() { client.ReleaseThreadOwnership(); }
            } borrow(*this);
            return call(*m_RealDevice);
        }
        return call(*m_RealDevice);
    }
    template<typename Call>
    decltype(auto) OnRealDevice(Call&& call) const { return const_cast<GfxDeviceClient*>(this)->OnRealDevice(call); }
private:
    bool RecordsTextures() const { return m_Threaded || m_Record; }
    // Whether the render thread runs the real device now (threaded, and not borrowed).
    bool WorkerOwnsDevice() const { return m_Threaded && m_ThreadOwnershipCount == 0; }
    // Whether a surface's lifetime operation goes to the render thread (through the live
    // ring); else it runs at once on the real device.
    bool SurfaceLifetimeRecorded() const;
    template<typename Format>
    bool CreateSurfacePlatform(RenderSurfaceBase* surface, Format format, bool color);
    void WritePresentWait();
    // Every draw of buffers but the commonest (DrawBuffers, DrawBuffersOfInput). Each takes
    // its caller's arguments in the same places, so that the caller passes them on where
    // they came and its quick path moves none of them out of the way.
    [[gnu::noinline]] void DrawBuffersOtherwise(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges,
        int rangeCount, VertexDeclaration* vertexDeclaration);
    [[gnu::noinline]] void DrawBuffersOfInputOtherwise(const GfxDrawInputIdentity& input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams,
        int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    // Both of them on a threaded client, with the caller's name for its input, if any.
    void DrawBuffersThreaded(const GfxDrawInputIdentity* input, GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount,
        const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration);
    // A draw of buffers (DrawBuffers, DrawBufferBatch): the streams and ranges are copied.
    template<GfxCommand Id>
    void WriteBufferDraw(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges,
        int rangeCount, VertexDeclaration* vertexDeclaration);
    // Points the back-buffer proxies at the real device's back buffers and copies their
    // headers in (after calls that may have replaced them on the real device).
    void RefreshBackBufferProxies();
    // A debug name for `object`, copied; a list that names things runs once.
    template<GfxCommand Id, typename Object>
    void RecordName(const Object& object, const char* name)
    {
        m_CurrentContext->oneShot = true;
        Record<Id>(false, object, GfxCommandName{name});
    }
    bool InsideNativePass() const;
    void InstallFrameWaitHook();

    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_OwnsWorker = false;
    bool m_Threaded = false;
    bool m_Record = false;
    // Set while the base device's logic runs on the client's own copies only.
    bool m_ApplyingLocally = false;
    GfxRecordingContext m_Contexts[2];
    GfxRecordingContext* m_CurrentContext = nullptr;
    int m_RecordingDepth = 0;
    bool m_RecordingDisplayList = false;
    int m_ThreadOwnershipCount = 0;
    uint32_t m_LastCPUFence = 0;
    bool m_PresentPending = false;
    uint32_t m_PresentedFrames = 0;
    uint32_t m_DeviceFeatureFlags = 0;
    // Main-thread copies of the state callers read back.
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int m_ScissorEnabled = 0;
    bool m_Wireframe = false;
    bool m_RandomWriteTargets = false;
    RenderTargetSetup m_BoundTargets;
    // The back-buffer proxies handed to callers (m_BackBufferColor and m_BackBufferDepth).
    ClientDeviceRenderSurface* m_BackBufferColorProxy = nullptr;
    ClientDeviceRenderSurface* m_BackBufferDepthProxy = nullptr;
    std::map<std::vector<uint8_t>, ClientDeviceBlendState*> m_BlendStates;
    std::map<std::vector<uint8_t>, ClientDeviceDepthState*> m_DepthStates;
    std::map<std::vector<uint8_t>, ClientDeviceStencilState*> m_StencilStates;
    std::map<std::vector<uint8_t>, ClientDeviceRasterState*> m_RasterStates;
    ThreadedDynamicVBO* m_ThreadedDynamicVBO = nullptr;
};

// Installs the client as the device layer's factory of devices for modes 1 to 4, and the
// engine's graphics clean-up step that stops a running render thread.
void InstallGfxDeviceClientFactory();
void StopClientRenderWorker();
// The client behind modes 1 to 4 (the creation steps of CreateGfxDeviceForThreadingMode).
GfxDevice* CreateGfxDeviceClient(GfxThreadingMode mode, GfxDeviceRenderer renderer);
