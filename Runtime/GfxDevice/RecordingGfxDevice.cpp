/*
 * Lets tests observe how a graphics device is used while it behaves like the null device. With two
 * exceptions, each override here records a method name and then runs the NullGfxDevice body with
 * the same arguments, so state and results come from the base. Some also store arguments for later
 * inspection: shader sheets, drawn ranges, procedural draws, cleaned surfaces, geometry batches
 * and the last plug-in texture update. Names and arguments are stored before the base runs, so
 * they describe the call as it arrived. The exceptions are the GPU fence query and release, which
 * answer from atomics that a test can watch or control.
 */
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <cstring>

#include "Runtime/Math/Color.h"

// The NullGfxDevice:: qualifier is essential here and in the overrides below. An unqualified call
// would pick this override again and recurse without end.
void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState"); NullGfxDevice::InvalidateState();
}

// The text given to Record is the key that a test passes to CountCalls. Renaming the method
// without its string, or the reverse, still compiles but makes such counts come out wrong.
void RecordingGfxDevice::BeforePluginRendering()
{
    Record("BeforePluginRendering"); NullGfxDevice::BeforePluginRendering();
}

void RecordingGfxDevice::AfterPluginRendering()
{
    Record("AfterPluginRendering"); NullGfxDevice::AfterPluginRendering();
}

// Getters are logged too, so a test that reads through this device changes the log it is about to
// inspect. Take the counts first, or allow for the extra entries.
int RecordingGfxDevice::GetGLESLevel() const
{
    Record("GetGLESLevel"); return NullGfxDevice::GetGLESLevel();
}

void RecordingGfxDevice::SetActiveShaderTier(int tier)
{
    Record("SetActiveShaderTier"); NullGfxDevice::SetActiveShaderTier(tier);
}

void RecordingGfxDevice::SetMaxBufferedFrames(int frameCount)
{
    Record("SetMaxBufferedFrames"); NullGfxDevice::SetMaxBufferedFrames(frameCount);
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Record("SetInvertProjectionMatrix"); NullGfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::BlendBarrier()
{
    Record("BlendBarrier"); NullGfxDevice::BlendBarrier();
}

// Insertion goes through the log and the base, unlike the query and the release that follow. The
// log can therefore show how many fences were inserted, while releases have to be read from their
// own counter.
void RecordingGfxDevice::InsertGpuFence(GpuFenceNode* fence, int stage)
{
    Record("InsertGpuFence"); NullGfxDevice::InsertGpuFence(fence, stage);
}

// One flag answers for all fences; the node is ignored, so a null or already released one gives
// the same result. Nothing is logged, which keeps a polling loop from filling the log, and the
// atomic load allows the flag to be changed from another thread meanwhile.
bool RecordingGfxDevice::HasGpuFencePassed(GpuFenceNode*)
{
    return m_GpuFencesPass.load();
}

// Counts the release and neither touches nor frees the node, so ownership stays where it was.
// Releasing the same fence twice counts as two. The atomic increment keeps the total right when
// releases come from several threads.
void RecordingGfxDevice::ReleaseGpuFence(GpuFenceNode*)
{
    m_ReleasedGpuFences.fetch_add(1);
}

// The job count is whatever the null device reports; this class adds no setting of its own for it.
int RecordingGfxDevice::GetParallelRenderJobCount() const
{
    Record("GetParallelRenderJobCount"); return NullGfxDevice::GetParallelRenderJobCount();
}

int RecordingGfxDevice::GetMinRenderNodesPerJob() const
{
    Record("GetMinRenderNodesPerJob"); return NullGfxDevice::GetMinRenderNodesPerJob();
}

void RecordingGfxDevice::SetStencilRefBits(uint32_t bits)
{
    Record("SetStencilRefBits"); NullGfxDevice::SetStencilRefBits(bits);
}

// Logged under a different name from SetWorldMatrix. A test that wants to know whether the world
// matrix was set has to look for both names.
void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    Record("SetWorldMatrixAndType"); NullGfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record("SetWorldMatrix"); NullGfxDevice::SetWorldMatrix(matrix);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record("SetViewMatrix"); NullGfxDevice::SetViewMatrix(matrix);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record("SetProjectionMatrix"); NullGfxDevice::SetProjectionMatrix(matrix);
}

// The log keeps this apart from the view and projection setters, so a test can check that the
// combined matrix was refreshed after them and not before.
void RecordingGfxDevice::UpdateViewProjectionMatrix()
{
    Record("UpdateViewProjectionMatrix"); NullGfxDevice::UpdateViewProjectionMatrix();
}

void RecordingGfxDevice::UpdateStereoViewProjection(int eye)
{
    Record("UpdateStereoViewProjection"); NullGfxDevice::UpdateStereoViewProjection(eye);
}

void RecordingGfxDevice::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    Record("SetStereoMatrix"); NullGfxDevice::SetStereoMatrix(eye, kind, matrix);
}

// The matrix is written by the base through the reference, and its bool tells whether that
// succeeded. The entry is made either way, so it does not prove that a matrix was returned.
bool RecordingGfxDevice::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const
{
    Record("GetStereoMatrix"); return NullGfxDevice::GetStereoMatrix(eye, kind, out);
}

void RecordingGfxDevice::SetStereoViewport(int eye, const RectInt& rect)
{
    Record("SetStereoViewport"); NullGfxDevice::SetStereoViewport(eye, rect);
}

// The array parameter is really a pointer, so the length of two is a promise by the caller that
// the compiler does not check. The rectangles are not logged.
void RecordingGfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    Record("SetStereoScissorRects"); NullGfxDevice::SetStereoScissorRects(rects);
}

// Four ints in a row: a swapped pair would compile without a warning, so keep the order left,
// right, shared, size when changing this call.
void RecordingGfxDevice::LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size)
{
    Record("LinkConstantBufferPair"); NullGfxDevice::LinkConstantBufferPair(leftNameId, rightNameId, sharedNameId, size);
}

void RecordingGfxDevice::SetStereoActiveEye(int eyeMask)
{
    Record("SetStereoActiveEye"); NullGfxDevice::SetStereoActiveEye(eyeMask);
}

// Saving and restoring are separate entries. Comparing their counts shows whether each save was
// matched by a restore.
void RecordingGfxDevice::SaveStereoMatrices()
{
    Record("SaveStereoMatrices"); NullGfxDevice::SaveStereoMatrices();
}

void RecordingGfxDevice::RestoreStereoMatrices()
{
    Record("RestoreStereoMatrices"); NullGfxDevice::RestoreStereoMatrices();
}

// Passes on the base's reference and makes no copy. The caller holds the object inside the base,
// not a snapshot from the moment of the log entry.
const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix() const
{
    Record("GetWorldViewMatrix"); return NullGfxDevice::GetWorldViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetWorldMatrix() const
{
    Record("GetWorldMatrix"); return NullGfxDevice::GetWorldMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix() const
{
    Record("GetViewMatrix"); return NullGfxDevice::GetViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetProjectionMatrix() const
{
    Record("GetProjectionMatrix"); return NullGfxDevice::GetProjectionMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetDeviceProjectionMatrix() const
{
    Record("GetDeviceProjectionMatrix"); return NullGfxDevice::GetDeviceProjectionMatrix();
}

// The caller's matrix is changed in place through the reference. The device itself is const here;
// the log entry is the one thing this override adds.
void RecordingGfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const
{
    Record("CalculateDeviceProjectionMatrix"); NullGfxDevice::CalculateDeviceProjectionMatrix(matrix, clipDepthMinusOneToOne, invertY);
}

RectInt RecordingGfxDevice::GetEyeViewport(int eye) const
{
    Record("GetEyeViewport"); return NullGfxDevice::GetEyeViewport(eye);
}

// One entry covers the whole group of bindings. Binding three samplers in one call counts once,
// and the bindings themselves are not kept.
void RecordingGfxDevice::SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings)
{
    Record("SetSamplerBindings"); NullGfxDevice::SetSamplerBindings(shaderStage, count, bindings);
}

void RecordingGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    Record("SetShaderPropertiesShared"); NullGfxDevice::SetShaderPropertiesShared(properties);
}

// Recorded before the base tries to create anything, so the count is of attempts. To learn whether
// a program came back, a test has to check the returned pointer.
GpuProgram* RecordingGfxDevice::CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params)
{
    Record("CreateGpuProgram"); return NullGfxDevice::CreateGpuProgram(programType, data, size, params);
}

void RecordingGfxDevice::SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    Record("SetShadersMainThread");
    // Slot 0 is the local sheet and slot 1 the global one. Just the addresses from the latest call
    // are kept, without ownership: they are good for comparing identity, and may be dereferenced
    // only while the caller's sheets are alive.
    m_LastShaderSheets[0] = localProperties;
    m_LastShaderSheets[1] = globalProperties;
    NullGfxDevice::SetShadersMainThread(programs, localProperties, globalProperties);
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    Record("DestroyGpuProgram"); NullGfxDevice::DestroyGpuProgram(program);
}

// The bytes are passed on but not logged. Two updates of the same key with different data look
// alike in the log.
void RecordingGfxDevice::UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length)
{
    Record("UpdateConstantBuffer"); NullGfxDevice::UpdateConstantBuffer(key, data, length);
}

void RecordingGfxDevice::SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings)
{
    Record("SetConstantBuffers"); NullGfxDevice::SetConstantBuffers(shaderStage, count, bindings);
}

void* RecordingGfxDevice::AllocateConstantBufferData(size_t size)
{
    Record("AllocateConstantBufferData"); return NullGfxDevice::AllocateConstantBufferData(size);
}

// One submit carries count blocks, so its entries need not match those of
// AllocateConstantBufferData. Three allocations submitted together leave three entries of the one
// name and one of the other.
void RecordingGfxDevice::SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    Record("SubmitConstantBufferData"); NullGfxDevice::SubmitConstantBufferData(fence, blocks, keys, sizes, count);
}

GfxBuffer* RecordingGfxDevice::CreateDynamicVBOChunk(uint32_t target, size_t size)
{
    Record("CreateDynamicVBOChunk"); return NullGfxDevice::CreateDynamicVBOChunk(target, size);
}

void RecordingGfxDevice::ResetDynamicVBOScratch(DynamicVBOChunk& chunk)
{
    Record("ResetDynamicVBOScratch"); NullGfxDevice::ResetDynamicVBOScratch(chunk);
}

// The returned memory comes from the base, and the chunk is passed by reference so that changes
// made to it there reach the caller.
void* RecordingGfxDevice::MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size)
{
    Record("MapDynamicVBOChunk"); return NullGfxDevice::MapDynamicVBOChunk(chunk, size);
}

// The ranges and the span travel together to the base. One entry is made however many ranges there
// are, so the log says nothing about how many bytes were updated.
void RecordingGfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd)
{
    Record("UpdateBufferRanges"); NullGfxDevice::UpdateBufferRanges(buffer, ranges, rangeCount, spanStart, spanEnd);
}

// Adds nothing to m_DrawnRanges, unlike DrawBuffers. A test that expects geometry to arrive this
// way has to count the name instead.
void RecordingGfxDevice::DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    Record("DrawBufferBatch"); NullGfxDevice::DrawBufferBatch(indexBuffer, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    Record("GetVertexDeclaration"); return NullGfxDevice::GetVertexDeclaration(channels);
}

// The stride is a result as well: the base sets it through outStride, and the caller needs it
// together with the buffer.
GfxBuffer* RecordingGfxDevice::GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride)
{
    Record("GetScratchGfxBuffer"); return NullGfxDevice::GetScratchGfxBuffer(kind, vertexCount, outStride);
}

// Produces one log entry per call but one DrawnRange per range: a call with three ranges gives one
// and three, and a call with none leaves just the log entry.
void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    Record("DrawBuffers");
    // Only the first stream's buffer is kept, along with the stream count. The check on
    // streamCount avoids reading vertexStreams[0] when there are no streams. The matrices are read
    // through the base, because the overrides would add GetWorldMatrix and GetViewMatrix entries
    // that the code under test never caused.
    for (int i = 0; i < rangeCount; ++i)
        m_DrawnRanges.push_back(DrawnRange{ranges[i], indexBuffer, streamCount > 0 ? vertexStreams[0].buffer : nullptr, streamCount, NullGfxDevice::GetWorldMatrix(),
                                                     NullGfxDevice::GetViewMatrix()});
    NullGfxDevice::DrawBuffers(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}

// The size of the draw lies in the arguments buffer, not in a DrawBuffersRange, so there is no
// range to store and the name is all that is recorded.
void RecordingGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    Record("DrawBuffersIndirect"); NullGfxDevice::DrawBuffersIndirect(indexBuffer, indexSize, vertexStreams, streamCount, topology, vertexDeclaration, argumentsBuffer, argumentsOffset);
}

GfxBuffer* RecordingGfxDevice::ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride)
{
    Record("ReserveDynamicBufferSpace"); return NullGfxDevice::ReserveDynamicBufferSpace(bufferKind, count, stride);
}

// These ranges are not added to m_DrawnRanges here either. A test that sums up drawn geometry must
// treat draws that wait on geometry jobs separately.
void RecordingGfxDevice::DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount)
{
    Record("DrawBuffersAfterGeometryJobs"); NullGfxDevice::DrawBuffersAfterGeometryJobs(fence, args, ranges, rangeCount);
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count)
{
    Record("ScheduleGeometryJobs"); NullGfxDevice::ScheduleGeometryJobs(function, instructions, count);
}

void RecordingGfxDevice::ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
    void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk)
{
    Record("ScheduleDynamicGeometryJobs");
    // Builds one batch from the half-open range records to records + count, so a count of zero
    // gives an empty batch and batches still match calls one to one. Copying before the base call
    // preserves the records as they were scheduled, even if the jobs or the caller change them
    // afterwards.
    m_ScheduledGeometryBatches.emplace_back(records, records + count);
    NullGfxDevice::ScheduleDynamicGeometryJobs(fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk);
}

// The entry is written before the wait starts, so it shows that a wait was requested, not that it
// finished. The fence is passed by reference, and any change the base makes to it is seen by the
// caller.
void RecordingGfxDevice::WaitOnGeometryJobFence(GeometryJobFence& fence)
{
    Record("WaitOnGeometryJobFence"); NullGfxDevice::WaitOnGeometryJobFence(fence);
}

void RecordingGfxDevice::WaitOnPendingJobFences()
{
    Record("WaitOnPendingJobFences"); NullGfxDevice::WaitOnPendingJobFences();
}

// The two waits on many fences have names of their own. Neither adds a WaitOnGeometryJobFence
// entry from this class's code.
void RecordingGfxDevice::WaitOnAllGeometryJobFences(uint32_t fenceCount)
{
    Record("WaitOnAllGeometryJobFences"); NullGfxDevice::WaitOnAllGeometryJobFences(fenceCount);
}

// The result tells the caller whether the batch was started. A refused batch leaves the same entry
// as an accepted one, so check the return value as well.
bool RecordingGfxDevice::BeginDynamicBatch(const GfxDynamicBatchSetup& setup)
{
    Record("BeginDynamicBatch"); return NullGfxDevice::BeginDynamicBatch(setup);
}

// One entry per mesh: a batch of four meshes reads as one BeginDynamicBatch, four
// AddDynamicBatchMesh and one EndDynamicBatch, in that order.
void RecordingGfxDevice::AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh)
{
    Record("AddDynamicBatchMesh"); NullGfxDevice::AddDynamicBatchMesh(mesh);
}

void RecordingGfxDevice::EndDynamicBatch(int transformType)
{
    Record("EndDynamicBatch"); NullGfxDevice::EndDynamicBatch(transformType);
}

void RecordingGfxDevice::CountSetPassCall()
{
    Record("CountSetPassCall"); NullGfxDevice::CountSetPassCall();
}

// Only the name is kept, not the pointer, so the log holds nothing that could dangle once the data
// has been released.
void RecordingGfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    Record("ReleaseSharedMeshData"); NullGfxDevice::ReleaseSharedMeshData(data);
}

void RecordingGfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    Record("ReleaseSharedTextureData"); NullGfxDevice::ReleaseSharedTextureData(data);
}

void RecordingGfxDevice::ReleaseAsyncCommandArg(void* argument)
{
    Record("ReleaseAsyncCommandArg"); NullGfxDevice::ReleaseAsyncCommandArg(argument);
}

GPUSkinPoseBuffer* RecordingGfxDevice::AllocGPUSkinPoseBuffer()
{
    Record("AllocGPUSkinPoseBuffer"); return NullGfxDevice::AllocGPUSkinPoseBuffer();
}

void RecordingGfxDevice::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Record("InitGPUSkinPoseBuffer"); NullGfxDevice::InitGPUSkinPoseBuffer(buffer);
}

// Should the base build this out of its virtual allocate and initialise steps, those calls would
// come back to the overrides above and be logged after this entry. Keep that in mind before
// expecting an exact sequence.
GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    Record("CreateGPUSkinPoseBuffer"); return NullGfxDevice::CreateGPUSkinPoseBuffer();
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Record("DeleteGPUSkinPoseBuffer"); NullGfxDevice::DeleteGPUSkinPoseBuffer(buffer);
}

// The poses are read by the base alone and no copy is kept here. The caller must supply at least
// boneCount matrices.
void RecordingGfxDevice::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount)
{
    Record("UpdateGPUSkinPoseBuffer"); NullGfxDevice::UpdateGPUSkinPoseBuffer(buffer, poses, boneCount);
}

void RecordingGfxDevice::SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame)
{
    Record("SkinOnGPU"); NullGfxDevice::SkinOnGPU(info, lastThisFrame);
}

void RecordingGfxDevice::SkinOnGPUCompute(const GPUSkinningInfo& info)
{
    Record("SkinOnGPUCompute"); NullGfxDevice::SkinOnGPUCompute(info);
}

void RecordingGfxDevice::ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info)
{
    Record("ApplyBlendShapesOnGPU"); NullGfxDevice::ApplyBlendShapesOnGPU(info);
}

void RecordingGfxDevice::UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData)
{
    Record("UpdateComputeSkinPoseBuffer"); NullGfxDevice::UpdateComputeSkinPoseBuffer(buffer, jobData);
}

// Width, height, samples and depth are neighbouring ints, here and in the depth version, so the
// compiler would not notice two of them being swapped.
RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags)
{
    Record("CreateRenderColorSurface"); return NullGfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags)
{
    Record("CreateRenderDepthSurface"); return NullGfxDevice::CreateRenderDepthSurface(texture, width, height, samples, depth, dimension, format, flags);
}

// Takes the handle by reference and passes it on that way, so if the base clears it, the caller's
// own handle is cleared and not a copy.
void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    Record("DestroyRenderSurface"); NullGfxDevice::DestroyRenderSurface(handle);
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveDepthIntoTexture"); NullGfxDevice::ResolveDepthIntoTexture(source, destination);
}

// Adds nothing to cleanedSurfaces, since no handle is given. That list covers surfaces named one
// at a time through MarkSurfaceClean.
void RecordingGfxDevice::MarkActiveTargetsClean()
{
    Record("MarkActiveTargetsClean"); NullGfxDevice::MarkActiveTargetsClean();
}

void RecordingGfxDevice::MarkSurfaceClean(RenderSurfaceHandle handle)
{
    Record("MarkSurfaceClean");
    // Keeps the surface pointers in call order, duplicates and nulls included. They serve to
    // compare identity; the list does not keep a surface alive.
    cleanedSurfaces.push_back(handle.object);
    NullGfxDevice::MarkSurfaceClean(handle);
}

// Gives back two results: the depth handle as the return value and the color handles through
// outColor, which the base fills.
RenderSurfaceHandle RecordingGfxDevice::GetActiveRenderTargets(RenderSurfaceHandle* outColor) const
{
    Record("GetActiveRenderTargets"); return NullGfxDevice::GetActiveRenderTargets(outColor);
}

int RecordingGfxDevice::GetCurrentTargetWidth() const
{
    Record("GetCurrentTargetWidth"); return NullGfxDevice::GetCurrentTargetWidth();
}

int RecordingGfxDevice::GetCurrentTargetHeight() const
{
    Record("GetCurrentTargetHeight"); return NullGfxDevice::GetCurrentTargetHeight();
}

// The answer depends on the targets set in the base, so a test steers it by setting render targets
// and not through a switch on this class.
bool RecordingGfxDevice::IsCurrentTargetBackBuffer() const
{
    Record("IsCurrentTargetBackBuffer"); return NullGfxDevice::IsCurrentTargetBackBuffer();
}

RenderSurfaceHandle RecordingGfxDevice::GetBackBufferColorSurface() const
{
    Record("GetBackBufferColorSurface"); return NullGfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceHandle RecordingGfxDevice::GetBackBufferDepthSurface() const
{
    Record("GetBackBufferDepthSurface"); return NullGfxDevice::GetBackBufferDepthSurface();
}

void RecordingGfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Record("SetBackBufferColorDepthSurface"); NullGfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Just the pointer is passed along. Nothing from the frame parameters is stored in this class, so
// a test that needs them has to keep its own.
void RecordingGfxDevice::SetCurrentFrameData(const GfxFrameParameters* parameters)
{
    Record("SetCurrentFrameData"); NullGfxDevice::SetCurrentFrameData(parameters);
}

// Color and depth surfaces share this entry; the log does not show which kind was asked for.
RenderSurfaceBase* RecordingGfxDevice::AllocRenderSurface(bool colorSurface)
{
    Record("AllocRenderSurface"); return NullGfxDevice::AllocRenderSurface(colorSurface);
}

void RecordingGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    Record("DeallocRenderSurface"); NullGfxDevice::DeallocRenderSurface(surface);
}

// Neither the option nor its value is recorded. A count shows that some option was set, so a test
// for one particular option needs to look at the surface itself.
void RecordingGfxDevice::SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    Record("SetColorSurfaceOption"); NullGfxDevice::SetColorSurfaceOption(surface, option, value);
}

void RecordingGfxDevice::SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    Record("SetDepthSurfaceOption"); NullGfxDevice::SetDepthSurfaceOption(surface, option, value);
}

void RecordingGfxDevice::SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color)
{
    Record("SetColorSurfaceClearParams"); NullGfxDevice::SetColorSurfaceClearParams(surface, color);
}

void RecordingGfxDevice::SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil)
{
    Record("SetDepthSurfaceClearParams"); NullGfxDevice::SetDepthSurfaceClearParams(surface, depth, stencil);
}

void RecordingGfxDevice::ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    Record("ScaleRenderSurface"); NullGfxDevice::ScaleRenderSurface(surface, widthScale, heightScale);
}

// The destination comes first, as with memcpy, while CopyTexture and CopyBuffer take the source
// first.
void RecordingGfxDevice::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    Record("CopyRenderSurfaceRecord"); NullGfxDevice::CopyRenderSurfaceRecord(destination, source);
}

void RecordingGfxDevice::AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture)
{
    Record("AttachSurfaceToTextureID"); NullGfxDevice::AttachSurfaceToTextureID(surface, previousTexture);
}

bool RecordingGfxDevice::IsRenderTextureSizeSupported(int width, int height) const
{
    Record("IsRenderTextureSizeSupported"); return NullGfxDevice::IsRenderTextureSizeSupported(width, height);
}

// Flags and mask have the same type and are easy to swap; flags come first, then the mask.
void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask)
{
    Record("SetSurfaceFlags"); NullGfxDevice::SetSurfaceFlags(surface, flags, mask);
}

TextureID RecordingGfxDevice::CreateTextureID()
{
    Record("CreateTextureID"); return NullGfxDevice::CreateTextureID();
}

// Logged by its own name even when the surface already has an id, so its count is not the number
// of ids created.
TextureID RecordingGfxDevice::EnsureSurfaceTextureID(RenderSurfaceBase* surface)
{
    Record("EnsureSurfaceTextureID"); return NullGfxDevice::EnsureSurfaceTextureID(surface);
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    Record("FreeTextureID"); NullGfxDevice::FreeTextureID(texture);
}

void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    Record("RegisterNativeTexture"); NullGfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    Record("UnregisterNativeTexture"); NullGfxDevice::UnregisterNativeTexture(texture);
}

// The pixel data is passed through as a pointer, with elementSize as the size of one element. No
// copy is made here, so the recorder cannot be asked later what was uploaded.
void RecordingGfxDevice::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture2DArray"); NullGfxDevice::UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount, uploadFlags);
}

void RecordingGfxDevice::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTextureCubeArray"); NullGfxDevice::UploadTextureCubeArray(texture, data, elementSize, size, cubeCount, format, mipCount, uploadFlags);
}

void RecordingGfxDevice::GenerateMips(TextureID texture)
{
    Record("GenerateMips"); NullGfxDevice::GenerateMips(texture);
}

void RecordingGfxDevice::CopyTexture(TextureID source, TextureID destination)
{
    Record("CopyTexture"); NullGfxDevice::CopyTexture(source, destination);
}

// Whole-texture, element and region copies each have their own name. A test that wants to know
// whether anything was copied has to look for all three.
void RecordingGfxDevice::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra)
{
    Record("CopyTextureElement"); NullGfxDevice::CopyTextureElement(source, sourceElement, sourceMip, sourceExtra, destination, destinationElement, destinationMip, destinationExtra);
}

// Fourteen arguments, nearly all ints: the source with its element, mip and extra, then the
// rectangle, then the destination with the same three and its position. The forwarded call must
// keep exactly this order, since a mistake would still compile.
void RecordingGfxDevice::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY)
{
    Record("CopyTextureRegion"); NullGfxDevice::CopyTextureRegion(source, sourceElement, sourceMip, sourceExtra, x, y, width, height, destination, destinationElement, destinationMip, destinationExtra, destinationX, destinationY);
}

SparseTextureInfo RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount)
{
    Record("CreateSparseTexture"); return NullGfxDevice::CreateSparseTexture(texture, width, height, format, mipCount);
}

// One entry per tile, so uploading a 2 by 2 block of tiles adds four.
void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch)
{
    Record("UploadSparseTextureTile"); NullGfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataPitch);
}

void RecordingGfxDevice::SubmitPendingCommands()
{
    Record("SubmitPendingCommands"); NullGfxDevice::SubmitPendingCommands();
}

// The entry precedes the base call. If the base runs the callback there, whatever it calls on this
// device is logged after this line, which shows the nesting.
void RecordingGfxDevice::InvokeDeviceCallback(GfxDeviceCallback callback)
{
    Record("InvokeDeviceCallback"); NullGfxDevice::InvokeDeviceCallback(callback);
}

void RecordingGfxDevice::RequestPresent(int presentArgument)
{
    Record("RequestPresent"); NullGfxDevice::RequestPresent(presentArgument);
}

bool RecordingGfxDevice::QueryValidState()
{
    // The recorded name differs from the method's: a test has to ask for "IsValidState", and a
    // count of "QueryValidState" does not include these calls.
    Record("IsValidState"); return NullGfxDevice::QueryValidState();
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState"); return NullGfxDevice::HandleInvalidState();
}

void RecordingGfxDevice::Flush()
{
    Record("Flush"); NullGfxDevice::Flush();
}

// CPU fences keep the base's numbering and pass rule, in contrast to the GPU fences above, which a
// test controls by a flag.
uint32_t RecordingGfxDevice::InsertCPUFence()
{
    Record("InsertCPUFence"); return NullGfxDevice::InsertCPUFence();
}

// Every poll is logged, so a loop that waits by polling adds one entry per turn and the count
// depends on timing. Test for presence rather than an exact number.
bool RecordingGfxDevice::HasCPUFencePassed(uint32_t fence) const
{
    Record("HasCPUFencePassed"); return NullGfxDevice::HasCPUFencePassed(fence);
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    Record("WaitOnCPUFence"); NullGfxDevice::WaitOnCPUFence(fence);
}

// Taking and giving up ownership appear in the log in call order, so a test can check that the two
// are paired. The entry does not say which thread made the call.
void RecordingGfxDevice::AcquireThreadOwnership()
{
    Record("AcquireThreadOwnership"); NullGfxDevice::AcquireThreadOwnership();
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record("ReleaseThreadOwnership"); NullGfxDevice::ReleaseThreadOwnership();
}

void RecordingGfxDevice::BorrowRenderContext()
{
    Record("BorrowRenderContext"); NullGfxDevice::BorrowRenderContext();
}

void RecordingGfxDevice::ReturnRenderContext()
{
    Record("ReturnRenderContext"); NullGfxDevice::ReturnRenderContext();
}

// Each vertex is an entry: a triangle drawn as begin, three vertices and end adds five, before any
// normals, colors or texture coordinates.
void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex"); NullGfxDevice::ImmediateVertex(x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal"); NullGfxDevice::ImmediateNormal(x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor"); NullGfxDevice::ImmediateColor(r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll"); NullGfxDevice::ImmediateTexCoordAll(x, y, z);
}

// The unit is not logged. ImmediateTexCoordAll has a separate name, so the two forms can be told
// apart.
void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord"); NullGfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type, int secondArgument)
{
    Record("ImmediateBegin"); NullGfxDevice::ImmediateBegin(type, secondArgument);
}

void RecordingGfxDevice::ImmediateEnd()
{
    Record("ImmediateEnd"); NullGfxDevice::ImmediateEnd();
}

void RecordingGfxDevice::AfterDrawCall()
{
    Record("AfterDrawCall"); NullGfxDevice::AfterDrawCall();
}

void RecordingGfxDevice::ActivateContext(void* context)
{
    Record("ActivateContext"); NullGfxDevice::ActivateContext(context);
}

// The statistics belong to the base. Resetting them does not clear the call log or the recorded
// draws.
void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats"); NullGfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record("BeginFrameStats"); NullGfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    Record("EndFrameStats"); NullGfxDevice::EndFrameStats();
}

void RecordingGfxDevice::SaveFrameStats()
{
    Record("SaveFrameStats"); NullGfxDevice::SaveFrameStats();
}

void RecordingGfxDevice::RestoreFrameStats()
{
    Record("RestoreFrameStats"); NullGfxDevice::RestoreFrameStats();
}

void RecordingGfxDevice::SynchronizeFrameStats()
{
    Record("SynchronizeFrameStats"); NullGfxDevice::SynchronizeFrameStats();
}

void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Record("SetGlobalDepthBias"); NullGfxDevice::SetGlobalDepthBias(bias, slopeBias);
}

// Both values come back through the references, filled in by the base; the override has no result
// of its own to return.
void RecordingGfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    Record("GetGlobalDepthBias"); NullGfxDevice::GetGlobalDepthBias(bias, slopeBias);
}

// The log receives the name of the method, not the label given to the texture. Tests that care
// about labels cannot read them from here.
void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Record("SetTextureName"); NullGfxDevice::SetTextureName(texture, name);
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record("SetRenderSurfaceName"); NullGfxDevice::SetRenderSurfaceName(surface, name);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Record("SetBufferName"); NullGfxDevice::SetBufferName(buffer, name);
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Record("SetGpuProgramName"); NullGfxDevice::SetGpuProgramName(program, name);
}

RenderTextureFormat RecordingGfxDevice::GetDefaultRenderTextureFormat() const
{
    Record("GetDefaultRenderTextureFormat"); return NullGfxDevice::GetDefaultRenderTextureFormat();
}

RenderTextureFormat RecordingGfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    Record("GetDefaultHDRRenderTextureFormat"); return NullGfxDevice::GetDefaultHDRRenderTextureFormat();
}

void* RecordingGfxDevice::GetNativeDevice()
{
    Record("GetNativeDevice"); return NullGfxDevice::GetNativeDevice();
}

// The pointer is the null device's answer. Logging the request lets a test notice code that
// reaches for native objects.
void* RecordingGfxDevice::GetNativeTexturePointer(TextureID texture)
{
    Record("GetNativeTexturePointer"); return NullGfxDevice::GetNativeTexturePointer(texture);
}

void* RecordingGfxDevice::GetNativeBufferPointer(GfxBuffer* buffer)
{
    Record("GetNativeBufferPointer"); return NullGfxDevice::GetNativeBufferPointer(buffer);
}

void RecordingGfxDevice::IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data)
{
    Record("IssuePluginEventWithCallback"); NullGfxDevice::IssuePluginEventWithCallback(callback, eventId, data);
}

// IssueExtensionEventAndData calls this once for each extension that has an event function. With
// three extensions, one of them without, a single plug-in event adds two entries when this is the
// current device.
void RecordingGfxDevice::IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data)
{
    Record("IssuePluginEventAndData"); NullGfxDevice::IssuePluginEventAndData(callback, data);
}

void RecordingGfxDevice::IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params)
{
    // Stores the callback and all 48 parameter bytes by value, as issued, so the record outlives
    // the caller's. A data pointer inside those bytes is copied as an address only. Each update
    // overwrites the one before it; use the log to count them.
    Record("IssuePluginCustomTextureUpdate"); m_LastPluginTextureUpdate = params; NullGfxDevice::IssuePluginCustomTextureUpdate(params);
}

void RecordingGfxDevice::IssuePluginEvent(int eventId)
{
    Record("IssuePluginEvent"); NullGfxDevice::IssuePluginEvent(eventId);
}

// The user data is handed on untouched and not recorded, so it has to stay valid for as long as
// the callback may use it.
void RecordingGfxDevice::InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData)
{
    Record("InvokePluginRenderingCallback"); NullGfxDevice::InvokePluginRenderingCallback(callback, userData);
}

ComputeBufferID RecordingGfxDevice::CreateBufferID()
{
    Record("CreateBufferID"); return NullGfxDevice::CreateBufferID();
}

// Ids are handed out and taken back by the base. Comparing the counts of CreateBufferID and
// FreeBufferID can reveal an id that was not returned.
void RecordingGfxDevice::FreeBufferID(ComputeBufferID id)
{
    Record("FreeBufferID"); NullGfxDevice::FreeBufferID(id);
}

// Size comes before offset in this call and in the read below. Both are size_t, so swapping them
// would go unnoticed by the compiler.
void RecordingGfxDevice::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    Record("SetComputeBufferData"); NullGfxDevice::SetComputeBufferData(buffer, data, size, offset);
}

void RecordingGfxDevice::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    Record("GetComputeBufferData"); NullGfxDevice::GetComputeBufferData(buffer, destination, size, offset);
}

void RecordingGfxDevice::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    Record("SetComputeBufferCounterValue"); NullGfxDevice::SetComputeBufferCounterValue(buffer, value);
}

void RecordingGfxDevice::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset)
{
    Record("CopyComputeBufferCount"); NullGfxDevice::CopyComputeBufferCount(source, destination, byteOffset);
}

void RecordingGfxDevice::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    Record("CopyBuffer"); NullGfxDevice::CopyBuffer(source, destination);
}

// Creating, requesting, updating and deleting are four separate entries, which lets a test check
// that a readback object was requested before it was updated and deleted last.
GfxAsyncReadbackData* RecordingGfxDevice::CreateAsyncReadbackData()
{
    Record("CreateAsyncReadbackData"); return NullGfxDevice::CreateAsyncReadbackData();
}

void RecordingGfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    Record("DeleteAsyncReadbackData"); NullGfxDevice::DeleteAsyncReadbackData(data);
}

void RecordingGfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    Record("RequestAsyncReadback"); NullGfxDevice::RequestAsyncReadback(data, request);
}

void RecordingGfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData* data)
{
    Record("UpdateAsyncReadbackData"); NullGfxDevice::UpdateAsyncReadbackData(data);
}

void RecordingGfxDevice::SetRandomWriteTarget(int index, TextureID texture, int mipLevel)
{
    Record("SetRandomWriteTarget"); NullGfxDevice::SetRandomWriteTarget(index, texture, mipLevel);
}

// Buffers bound for random write are logged apart from textures, though both take an index.
// ClearRandomWriteTargets has a single name for the two.
void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    Record("SetRandomWriteTargetBuffer"); NullGfxDevice::SetRandomWriteTargetBuffer(index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    Record("ClearRandomWriteTargets"); NullGfxDevice::ClearRandomWriteTargets();
}

bool RecordingGfxDevice::HasRandomWriteTargets() const
{
    Record("HasRandomWriteTargets"); return NullGfxDevice::HasRandomWriteTargets();
}

ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label)
{
    Record("CreateComputeProgram"); return NullGfxDevice::CreateComputeProgram(code, codeSize, label);
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Record("DestroyComputeProgram"); NullGfxDevice::DestroyComputeProgram(program);
}

// The kernel record and the flag are both non-const references, so what the base resolves goes
// straight into the caller's objects.
void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved)
{
    Record("ResolveComputeProgramResources"); NullGfxDevice::ResolveComputeProgramResources(program, kernel, resourcesResolved);
}

// The caller provides room for count handles in outHandles and the base fills them. One entry
// stands for the whole group, as it does when they are destroyed.
void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles)
{
    Record("CreateComputeConstantBuffers"); NullGfxDevice::CreateComputeConstantBuffers(count, sizes, outHandles);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    Record("DestroyComputeConstantBuffers"); NullGfxDevice::DestroyComputeConstantBuffers(count, handles);
}

void RecordingGfxDevice::SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data)
{
    Record("SetComputeUniformParam"); NullGfxDevice::SetComputeUniformParam(program, parameter, byteSize, data);
}

// Sizes and offsets are neighbouring pointers of the same type, so their order matters: data,
// sizes, offsets, bind points.
void RecordingGfxDevice::UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
{
    Record("UpdateComputeConstantBuffers"); NullGfxDevice::UpdateComputeConstantBuffers(count, handles, dirtyMask, totalSize, data, sizes, offsets, bindPoints);
}

void RecordingGfxDevice::BindComputeResourceList(const ComputeResourceList& resources)
{
    Record("BindComputeResourceList"); NullGfxDevice::BindComputeResourceList(resources);
}

void RecordingGfxDevice::UpdateComputeResources(ComputeProgramHandle program)
{
    Record("UpdateComputeResources"); NullGfxDevice::UpdateComputeResources(program);
}

// The group counts are not kept. A dispatch of 8 by 8 by 1 and one of 1 by 1 by 1 leave identical
// entries.
void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    Record("DispatchComputeProgram"); NullGfxDevice::DispatchComputeProgram(program, groupsX, groupsY, groupsZ);
}

void RecordingGfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DispatchComputeProgramIndirect"); NullGfxDevice::DispatchComputeProgramIndirect(program, arguments, byteOffset);
}

void RecordingGfxDevice::SetGpuSampleState(GpuSampleRecord* sample, int state)
{
    Record("SetGpuSampleState"); NullGfxDevice::SetGpuSampleState(sample, state);
}

void RecordingGfxDevice::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawProcedural");
    // A record holds topology, element count, instance count, index buffer and arguments buffer.
    // Six vertices in two instances are stored as 6, 2, null, null; the two nulls mark a draw that
    // is neither indexed nor indirect.
    m_ProceduralDraws.push_back({topology, vertexCount, instanceCount, nullptr, nullptr});
    NullGfxDevice::DrawProcedural(topology, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DrawProceduralIndirect");
    // The counts are in the arguments buffer, which is not read here, so both are stored as 0. A
    // zero together with a non-null arguments buffer means "given indirectly", not "nothing
    // drawn". The byte offset is not kept.
    m_ProceduralDraws.push_back({topology, 0, 0, nullptr, arguments});
    NullGfxDevice::DrawProceduralIndirect(topology, arguments, byteOffset);
}

void RecordingGfxDevice::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount)
{
    Record("DrawProceduralIndexed");
    // The second field is the number of indices in this case, not of vertices; a non-null index
    // buffer tells a reader which one it is.
    m_ProceduralDraws.push_back({topology, indexCount, instanceCount, indexBuffer, nullptr});
    NullGfxDevice::DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DrawProceduralIndexedIndirect");
    // Both buffers are set, which marks the indexed and indirect form. With this, the two pointers
    // tell all four kinds of procedural draw apart without consulting the log.
    m_ProceduralDraws.push_back({topology, 0, 0, indexBuffer, arguments});
    NullGfxDevice::DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, byteOffset);
}

void RecordingGfxDevice::BindVRFramebuffer(int eye)
{
    Record("BindVRFramebuffer"); NullGfxDevice::BindVRFramebuffer(eye);
}

void RecordingGfxDevice::UnbindVRFramebuffer()
{
    Record("UnbindVRFramebuffer"); NullGfxDevice::UnbindVRFramebuffer();
}

void RecordingGfxDevice::SetSinglePassStereo(int mode)
{
    Record("SetSinglePassStereo"); NullGfxDevice::SetSinglePassStereo(mode);
}

void RecordingGfxDevice::NotifyVRDevice(int request, intptr_t argument)
{
    Record("NotifyVRDevice"); NullGfxDevice::NotifyVRDevice(request, argument);
}

// Features are those of the null device. The feature number is not logged, so a test cannot tell
// which one was asked about.
bool RecordingGfxDevice::IsDeviceFeatureEnabled(int feature) const
{
    Record("IsDeviceFeatureEnabled"); return NullGfxDevice::IsDeviceFeatureEnabled(feature);
}

uint32_t RecordingGfxDevice::GetDeviceFeatureFlags() const
{
    Record("GetDeviceFeatureFlags"); return NullGfxDevice::GetDeviceFeatureFlags();
}

void RecordingGfxDevice::PrepareBackBuffersForFrame()
{
    Record("PrepareBackBuffersForFrame"); NullGfxDevice::PrepareBackBuffersForFrame();
}

// Requests and completions share this entry, as the completion flag is not recorded. One upload
// that is scheduled and then completed through here counts twice.
void RecordingGfxDevice::ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion)
{
    Record("ScheduleAsyncUpload"); NullGfxDevice::ScheduleAsyncUpload(request, completion);
}

void RecordingGfxDevice::UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings)
{
    Record("UploadTextureDataAsync"); NullGfxDevice::UploadTextureDataAsync(request, ticket, settings);
}

void RecordingGfxDevice::AsyncUploadTimeSlicedUpdate(int milliseconds, const AsyncUploadBufferSettings& settings)
{
    Record("AsyncUploadTimeSlicedUpdate"); NullGfxDevice::AsyncUploadTimeSlicedUpdate(milliseconds, settings);
}

void RecordingGfxDevice::SaveState(GfxDeviceState& state) const
{
    Record("SaveState"); NullGfxDevice::SaveState(state);
}

// Brings back only what the base keeps in GfxDeviceState. The log, the recorded draws and the
// stored shader sheets are left alone, so recordings made between a save and a restore survive.
void RecordingGfxDevice::RestoreState(const GfxDeviceState& state)
{
    Record("RestoreState"); NullGfxDevice::RestoreState(state);
}

// The source may be any GfxDevice. If it is another recorder, this override does not take over its
// log or recordings.
void RecordingGfxDevice::CopyStateFrom(const GfxDevice& other)
{
    Record("CopyStateFrom"); NullGfxDevice::CopyStateFrom(other);
}

void RecordingGfxDevice::OnRenderThreadChanged()
{
    Record("OnRenderThreadChanged"); NullGfxDevice::OnRenderThreadChanged();
}

// One entry is made for the whole set: eight jobs in a call still count as one. Calls that the
// jobs make on this device follow after it.
void RecordingGfxDevice::RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence)
{
    Record("RunRenderJobs"); NullGfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
}

void RecordingGfxDevice::WaitForRenderJobs()
{
    Record("WaitForRenderJobs"); NullGfxDevice::WaitForRenderJobs();
}

int RecordingGfxDevice::GetGraphicsJobsSyncPoint() const
{
    Record("GetGraphicsJobsSyncPoint"); return NullGfxDevice::GetGraphicsJobsSyncPoint();
}

RenderSurfaceBase* RecordingGfxDevice::AllocSurfaceWrapper()
{
    Record("AllocSurfaceWrapper"); return NullGfxDevice::AllocSurfaceWrapper();
}

RenderSurfaceBase* RecordingGfxDevice::WrapRealSurface(RenderSurfaceBase* surface)
{
    Record("WrapRealSurface"); return NullGfxDevice::WrapRealSurface(surface);
}

// A reference to the caller's pointer is passed on, so the base can clear that pointer itself and
// leave no stale wrapper behind.
void RecordingGfxDevice::FreeSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    Record("FreeSurfaceWrapper"); NullGfxDevice::FreeSurfaceWrapper(wrapper);
}

void RecordingGfxDevice::BeginGpuSample(GpuSampleRecord* sample)
{
    Record("BeginGpuSample"); NullGfxDevice::BeginGpuSample(sample);
}

void RecordingGfxDevice::EndGpuSample(GpuSampleRecord* sample)
{
    Record("EndGpuSample"); NullGfxDevice::EndGpuSample(sample);
}

void RecordingGfxDevice::InvokeRegisteredCallbacks()
{
    Record("InvokeRegisteredCallbacks"); NullGfxDevice::InvokeRegisteredCallbacks();
}

// Asks the base about the sample, so unlike HasGpuFencePassed there is no test switch here, and
// each poll is logged.
bool RecordingGfxDevice::IsGpuSampleComplete(GpuSampleRecord* sample)
{
    Record("IsGpuSampleComplete"); return NullGfxDevice::IsGpuSampleComplete(sample);
}

void RecordingGfxDevice::ReleaseGpuSample(GpuSampleRecord* sample)
{
    Record("ReleaseGpuSample"); NullGfxDevice::ReleaseGpuSample(sample);
}

// Begin, sub-pass and end entries keep their order in the log, so a test can check that a pass was
// closed and how many times it advanced. The contents of the setup are not recorded.
void RecordingGfxDevice::BeginRenderPass(const RenderPassSetup& pass)
{
    Record("BeginRenderPass"); NullGfxDevice::BeginRenderPass(pass);
}

void RecordingGfxDevice::NextSubPass()
{
    Record("NextSubPass"); NullGfxDevice::NextSubPass();
}

void RecordingGfxDevice::EndRenderPass()
{
    Record("EndRenderPass"); NullGfxDevice::EndRenderPass();
}
