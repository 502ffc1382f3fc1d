/*
 * Adds to the ordered call log the things a test wants to examine afterwards: the ranges and
 * matrices of buffer draws, the arguments of procedural draws, and the job records of dynamic
 * geometry batches, kept in lists that are read through getters. GPU fences answer from an atomic
 * switch, so a test can hold them pending. Scratch buffers can be given plain memory owned by the
 * device, which runs from create through renew and map to destroy. The basic state, buffer,
 * texture and frame calls are recorded one level down, in RecordingDeviceBase, and are not
 * declared again here.
 */
#pragma once
// A device for tests: the null device (which keeps the state callers read back:
// viewport, scissor, bound targets, buffers in memory) with every operation of GfxDevice
// recording its name in order, and failure hooks for the tests. Later subsystems' tests
// use it wherever a device is needed.

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/RecordingGfxDeviceBase.h"

// The template base already overrides calls such as Clear, SetViewport, CreateBuffer and
// SetRenderTargets, and keeps some of their arguments. An override of one of those added here has
// to call the RecordingDeviceBase version, or the saved arguments and the live buffer count stop
// following the calls. RecordingGfxDeviceBase.cpp instantiates the template for NullGfxDevice,
// which is what this class links against.
class RecordingGfxDevice : public RecordingDeviceBase<NullGfxDevice>
{
public:
    // Asked for its validity every time, so that each question is recorded; a test device
    // deriving from it answers in QueryValidState.
    RecordingGfxDevice() { SetCanLoseState(true); }
    // Scratch records that were never destroyed are released here by their unique_ptrs, so a
    // pointer handed out through CreateScratchBuffer must not outlive the device.
    ~RecordingGfxDevice() override = default;

    // Writes the inherited field directly and records nothing, so a test can pose as another
    // renderer without disturbing the call log it is about to check.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    // The ranges of every DrawBuffers call, with the index buffer and first stream of each
    // and the world and view matrices they were drawn with.
    struct DrawnRange
    {
        // Held by value and for a single range, so a DrawBuffers call with several ranges needs an
        // entry for each of them.
        DrawBuffersRange range;
        // The buffer pointers are not owned. Once the buffer has been deleted they serve for
        // comparing identity and must not be dereferenced.
        GfxBuffer* indexBuffer;
        GfxBuffer* vertexBuffer;
        int streamCount;
        // Both matrices are copies, so an entry keeps the transforms of its own draw when the
        // device is given new ones later.
        Matrix4x4f world;
        Matrix4x4f view;
    };
    // Returns the live list, not a snapshot. Later draws can grow it and move its elements, so
    // take a copy, or read the entries again, when the code under test draws in between.
    const std::vector<DrawnRange>& GetDrawnRanges() const { return m_DrawnRanges; }
    // Lets a test drop the draws of its setup phase. A reference obtained from GetDrawnRanges
    // stays usable and then sees an empty list, but references to single entries are invalid. The
    // call log is not touched.
    void ClearDrawnRanges() { m_DrawnRanges.clear(); }
    // The job counts of every ScheduleDynamicGeometryJobs call, one list per call.
    const std::vector<std::vector<DynamicGeometryJobRecord>>& GetScheduledGeometryBatches() const { return m_ScheduledGeometryBatches; }
    void ClearScheduledGeometryBatches() { m_ScheduledGeometryBatches.clear(); }
    // The arguments of every procedural draw: the vertex count (the index count of the
    // indexed forms, 0 for the indirect ones) and the index buffer (null when unindexed).
    struct ProceduralDrawRecord
    {
        // There is no field for the byte offset of the indirect forms, so two indirect draws that
        // differ in nothing but their offset look alike in this list.
        GfxPrimitiveType topology;
        // Zero by itself does not prove an indirect draw, since a direct draw may also be asked
        // for zero vertices. Look at the arguments pointer as well.
        int count;
        int instanceCount;
        GfxBuffer* indexBuffer;
        // Corresponds to the arguments buffer that the two indirect forms take as a parameter.
        // Like indexBuffer, it is a borrowed pointer that does not keep the buffer alive.
        GfxBuffer* arguments;
    };
    // Unlike the two lists above, this one has no clear function beside it. A test that checks one
    // phase of several can note the size first and look at the entries from that index on.
    const std::vector<ProceduralDrawRecord>& GetProceduralDraws() const { return m_ProceduralDraws; }
    // Installs the shared immediate-mode and quad index buffer teardown.
    using GfxDevice::ReleaseSharedGeometryResources;

    void InvalidateState() override;
    void BeforePluginRendering() override;
    void AfterPluginRendering() override;
    int GetGLESLevel() const override;
    void SetActiveShaderTier(int tier) override;
    void SetMaxBufferedFrames(int frameCount) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    // Fences pass unless the test holds them back; a held fence stays pending. Releases
    // may come from any thread, so they are counted rather than logged.
    void InsertGpuFence(GpuFenceNode* fence, int stage) override;
    // Polling may happen on another thread than the one that runs the test, which is why the
    // switch behind it is atomic and not a plain bool.
    bool HasGpuFencePassed(GpuFenceNode* fence) override;
    void ReleaseGpuFence(GpuFenceNode* fence) override;
    // Changes the answer for polls that come after the store. Pass false before the code under
    // test polls its fences, then true to let the pending ones through.
    void SetGpuFencesPass(bool pass) { m_GpuFencesPass.store(pass); }
    // A running total since the device was made. To check one step, compare the value before and
    // after it: 3 before and 5 after means that two fences were released.
    int GetReleasedGpuFenceCount() const { return m_ReleasedGpuFences.load(); }
    int GetParallelRenderJobCount() const override;
    int GetMinRenderNodesPerJob() const override;
    void SetStencilRefBits(uint32_t bits) override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void UpdateStereoViewProjection(int eye) override;
    void SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix) override;
    bool GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const override;
    void SetStereoViewport(int eye, const RectInt& rect) override;
    // The bound in rects[2] is not enforced by the language, as the parameter is a plain pointer.
    // The caller has to supply both elements.
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size) override;
    void SetStereoActiveEye(int eyeMask) override;
    void SaveStereoMatrices() override;
    void RestoreStereoMatrices() override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    // The matrix getters return references, not copies. A caller that wants to compare the matrix
    // before and after a change has to copy it first, as DrawnRange does for its two matrices.
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const override;
    RectInt GetEyeViewport(int eye) const override;
    void SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params) override;
    void SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override;
    void SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings) override;
    void* AllocateConstantBufferData(size_t size) override;
    // The blocks, keys and sizes arrays carry no length of their own, so count is the one bound
    // for all three, and entry i of each belongs to the same block.
    void SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count) override;
    GfxBuffer* CreateDynamicVBOChunk(uint32_t target, size_t size) override;
    void ResetDynamicVBOScratch(DynamicVBOChunk& chunk) override;
    void* MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size) override;
    void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd) override;
    void DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    GfxBuffer* GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride) override;
    // This is the form whose ranges are kept for GetDrawnRanges. DrawBufferBatch and
    // DrawBuffersIndirect are separate overrides with their own names in the log, so a test
    // counting calls has to ask for the right one.
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset) override;
    GfxBuffer* ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride) override;

    // With scratchMemory set, scratch buffers are backed by memory records of this device:
    // each renewal gives the record bytes of the new size, mapping gives those bytes.
    struct ScratchRecord : GfxScratchMemory
    {
        // Empty until the first RenewScratchMemory, so a mapping taken before that has no bytes
        // that may be read or written.
        std::vector<uint8_t> bytes;
        // Counts RenewScratchMemory calls for this record alone, so a test can tell a buffer that
        // was reused from one that was renewed.
        int renewals = 0;
    };
    // Off by default, in which case buffers get no record here and MapScratchBuffer returns null
    // for them. It is read when a buffer is created, so set it first: turning it on later does
    // nothing for buffers that exist already.
    bool scratchMemory = false;
    // Names GfxDevice directly and so passes over any version in the classes between. The record
    // is attached afterwards and replaces whatever that call left in outMemory. When the buffer is
    // null or scratchMemory is off, outMemory keeps what GfxDevice gave it.
    GfxBuffer* CreateScratchBuffer(GfxScratchMemory*& outMemory, size_t size, int32_t kind, uint32_t usage) override
    {
        Record("CreateScratchBuffer");
        GfxBuffer* buffer = GfxDevice::CreateScratchBuffer(outMemory, size, kind, usage);
        if (scratchMemory && buffer != nullptr)
        {
            auto record = std::make_unique<ScratchRecord>();
            outMemory = record.get();
            // Keyed by the buffer's address. If a new buffer arrives at an address seen before,
            // the entry moves to the new record, while the older record stays owned by m_Scratch
            // until it is destroyed through its own pointer.
            m_ScratchByBuffer[buffer] = record.get();
            // The raw pointers in outMemory and in the map were taken before this move. They stay
            // good because moving a unique_ptr, here or when the vector grows, does not move the
            // record it owns.
            m_Scratch.push_back(std::move(record));
        }
        return buffer;
    }
    // Discards the old contents and leaves exactly size zero bytes. Renewing with 256 and then
    // with 64 ends with 64 zeros and renewals at 2. The storage may move, so a pointer mapped
    // earlier must not be used after a renewal; map the buffer again.
    void RenewScratchMemory(GfxScratchMemory* memory, GfxBuffer*, size_t size) override
    {
        Record("RenewScratchMemory");
        // The cast is unchecked, so memory has to be null or a record made by CreateScratchBuffer
        // of this class. Null is recorded in the log and otherwise ignored.
        if (auto* record = static_cast<ScratchRecord*>(memory))
        {
            record->bytes.assign(size, 0);
            ++record->renewals;
        }
    }
    // Looks up by buffer, whereas renewal goes by memory record, and both reach the same bytes. A
    // buffer with no record gives null. The lookup uses find and not the index operator, which
    // would insert a null record for an unknown buffer.
    void* MapScratchBuffer(GfxBuffer* buffer) override
    {
        Record("MapScratchBuffer");
        auto found = m_ScratchByBuffer.find(buffer);
        return found != m_ScratchByBuffer.end() ? found->second->bytes.data() : nullptr;
    }
    void DestroyScratchMemory(GfxScratchMemory* memory) override
    {
        Record("DestroyScratchMemory");
        // The lookup entry goes before the record is freed, so the map never points at a dead
        // record. The search compares values because the map is keyed by buffer and the caller has
        // just the memory pointer.
        for (auto it = m_ScratchByBuffer.begin(); it != m_ScratchByBuffer.end(); ++it)
            if (it->second == memory)
            {
                m_ScratchByBuffer.erase(it);
                // Erasing invalidates the iterator, so the loop has to stop here. One match is
                // enough, as a record is entered in the map once, when it is created.
                break;
            }
        for (auto it = m_Scratch.begin(); it != m_Scratch.end(); ++it)
            if (it->get() == memory)
            {
                // Frees the record and its bytes, which ends the life of pointers mapped from it.
                // Memory that is not in the list, including null, matches nothing and leaves both
                // containers as they were.
                m_Scratch.erase(it);
                break;
            }
    }
    // Counts records created and not yet destroyed, which makes it a leak check: three buffers
    // created with scratchMemory on and one record destroyed gives 2. It stays 0 when
    // scratchMemory was never set.
    size_t GetScratchMemoryCount() const { return m_Scratch.size(); }
    void DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount) override;
    void ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count) override;
    // The records of each call are kept as one batch for GetScheduledGeometryBatches. The caller's
    // array is not const, so what it holds after the call need not equal what was passed in.
    void ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
        void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk) override;
    // Takes the fence by reference, where the scheduling calls above take it by value, so the wait
    // is able to change the caller's own fence.
    void WaitOnGeometryJobFence(GeometryJobFence& fence) override;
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
    // The handle is a non-const reference, so the caller's variable can be changed by the call.
    // Other copies of the same handle are out of its reach.
    void DestroyRenderSurface(RenderSurfaceHandle& handle) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void MarkActiveTargetsClean() override;
    // The list below holds plain pointers that do not keep surfaces alive. It is a public member,
    // so a test empties it directly between phases.
    void MarkSurfaceClean(RenderSurfaceHandle handle) override;
    // The surfaces MarkSurfaceClean was given, in order.
    std::vector<RenderSurfaceBase*> cleanedSurfaces;
    RenderSurfaceHandle GetActiveRenderTargets(RenderSurfaceHandle* outColor) const override;
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    bool IsCurrentTargetBackBuffer() const override;
    RenderSurfaceHandle GetBackBufferColorSurface() const override;
    RenderSurfaceHandle GetBackBufferDepthSurface() const override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetCurrentFrameData(const GfxFrameParameters* parameters) override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value) override;
    void SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value) override;
    void SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color) override;
    void SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil) override;
    void ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture) override;
    bool IsRenderTextureSizeSupported(int width, int height) const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask) override;
    TextureID CreateTextureID() override;
    TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface) override;
    void FreeTextureID(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void GenerateMips(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch) override;
    void SubmitPendingCommands() override;
    void InvokeDeviceCallback(GfxDeviceCallback callback) override;
    void RequestPresent(int presentArgument) override;
    // Consulted on each validity question because the constructor declares that this device can
    // lose its state. Override it in a derived test device to act out a lost device.
    bool QueryValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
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
    // As with DestroyRenderSurface, the reference lets the call change the caller's handle but not
    // copies of it held elsewhere.
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles) override;
    // The handles array is writable and count is its only bound, so the caller must own at least
    // count elements.
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override;
    void SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints) override;
    void BindComputeResourceList(const ComputeResourceList& resources) override;
    void UpdateComputeResources(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset) override;
    void SetGpuSampleState(GpuSampleRecord* sample, int state) override;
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
    // Takes the pointer itself by reference, so the call can alter the caller's variable as well
    // as the wrapper behind it.
    void FreeSurfaceWrapper(RenderSurfaceBase*& wrapper) override;
    void BeginGpuSample(GpuSampleRecord* sample) override;
    void EndGpuSample(GpuSampleRecord* sample) override;
    void InvokeRegisteredCallbacks() override;
    bool IsGpuSampleComplete(GpuSampleRecord* sample) override;
    void ReleaseGpuSample(GpuSampleRecord* sample) override;
    void BeginRenderPass(const RenderPassSetup& pass) override;
    void NextSubPass() override;
    void EndRenderPass() override;

private:
    // Atomic because the test thread may flip it while another thread polls. It starts as true so
    // that code waiting for a fence does not hang in tests that have no interest in fences.
    std::atomic<bool> m_GpuFencesPass{true};
    // Atomic because releases from several threads at once would lose counts with a plain int.
    std::atomic<int> m_ReleasedGpuFences{0};

private:
    std::vector<DrawnRange> m_DrawnRanges;
    std::vector<std::vector<DynamicGeometryJobRecord>> m_ScheduledGeometryBatches;
    std::vector<ProceduralDrawRecord> m_ProceduralDraws;
    // Sole owner of the scratch records. Holding them as ScratchRecord, not as the base type,
    // means that deletion runs the full destructor, bytes included, whether or not
    // GfxScratchMemory has a virtual one.
    std::vector<std::unique_ptr<ScratchRecord>> m_Scratch;
    // A lookup without ownership. Its entries must be removed no later than the records they point
    // to, as DestroyScratchMemory does.
    std::map<GfxBuffer*, ScratchRecord*> m_ScratchByBuffer;
};
