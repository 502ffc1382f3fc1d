#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <cstring>

#include "Runtime/Math/Color.h"

void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState"); GfxDevice::InvalidateState();
}

void RecordingGfxDevice::BeforePluginRendering()
{
    Record("BeforePluginRendering"); GfxDevice::BeforePluginRendering();
}

void RecordingGfxDevice::AfterPluginRendering()
{
    Record("AfterPluginRendering"); GfxDevice::AfterPluginRendering();
}

int RecordingGfxDevice::GetGLESLevel() const
{
    Record("GetGLESLevel"); return GfxDevice::GetGLESLevel();
}

void RecordingGfxDevice::SetActiveShaderTier(int tier)
{
    Record("SetActiveShaderTier"); GfxDevice::SetActiveShaderTier(tier);
}

void RecordingGfxDevice::SetMaxBufferedFrames(int frameCount)
{
    Record("SetMaxBufferedFrames"); GfxDevice::SetMaxBufferedFrames(frameCount);
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    Record("SetInvertProjectionMatrix"); GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::BlendBarrier()
{
    Record("BlendBarrier"); GfxDevice::BlendBarrier();
}

void RecordingGfxDevice::InsertGpuFence(GpuFenceNode* fence, int stage)
{
    Record("InsertGpuFence"); GfxDevice::InsertGpuFence(fence, stage);
}

bool RecordingGfxDevice::HasGpuFencePassed(GpuFenceNode*)
{
    return m_GpuFencesPass.load();
}

void RecordingGfxDevice::ReleaseGpuFence(GpuFenceNode*)
{
    m_ReleasedGpuFences.fetch_add(1);
}

int RecordingGfxDevice::GetParallelRenderJobCount() const
{
    Record("GetParallelRenderJobCount"); return GfxDevice::GetParallelRenderJobCount();
}

int RecordingGfxDevice::GetMinRenderNodesPerJob() const
{
    Record("GetMinRenderNodesPerJob"); return GfxDevice::GetMinRenderNodesPerJob();
}

void RecordingGfxDevice::SetStencilRefBits(uint32_t bits)
{
    Record("SetStencilRefBits"); GfxDevice::SetStencilRefBits(bits);
}

void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    Record("SetWorldMatrixAndType"); GfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record("SetWorldMatrix"); GfxDevice::SetWorldMatrix(matrix);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record("SetViewMatrix"); GfxDevice::SetViewMatrix(matrix);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record("SetProjectionMatrix"); GfxDevice::SetProjectionMatrix(matrix);
}

void RecordingGfxDevice::UpdateViewProjectionMatrix()
{
    Record("UpdateViewProjectionMatrix"); GfxDevice::UpdateViewProjectionMatrix();
}

void RecordingGfxDevice::UpdateStereoViewProjection(int eye)
{
    Record("UpdateStereoViewProjection"); GfxDevice::UpdateStereoViewProjection(eye);
}

void RecordingGfxDevice::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    Record("SetStereoMatrix"); GfxDevice::SetStereoMatrix(eye, kind, matrix);
}

bool RecordingGfxDevice::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const
{
    Record("GetStereoMatrix"); return GfxDevice::GetStereoMatrix(eye, kind, out);
}

void RecordingGfxDevice::SetStereoViewport(int eye, const RectInt& rect)
{
    Record("SetStereoViewport"); GfxDevice::SetStereoViewport(eye, rect);
}

void RecordingGfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    Record("SetStereoScissorRects"); GfxDevice::SetStereoScissorRects(rects);
}

void RecordingGfxDevice::LinkConstantBufferPair(int leftNameId, int rightNameId, int sharedNameId, int size)
{
    Record("LinkConstantBufferPair"); GfxDevice::LinkConstantBufferPair(leftNameId, rightNameId, sharedNameId, size);
}

void RecordingGfxDevice::SetStereoActiveEye(int eyeMask)
{
    Record("SetStereoActiveEye"); GfxDevice::SetStereoActiveEye(eyeMask);
}

void RecordingGfxDevice::SaveStereoMatrices()
{
    Record("SaveStereoMatrices"); GfxDevice::SaveStereoMatrices();
}

void RecordingGfxDevice::RestoreStereoMatrices()
{
    Record("RestoreStereoMatrices"); GfxDevice::RestoreStereoMatrices();
}

const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix() const
{
    Record("GetWorldViewMatrix"); return GfxDevice::GetWorldViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetWorldMatrix() const
{
    Record("GetWorldMatrix"); return GfxDevice::GetWorldMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix() const
{
    Record("GetViewMatrix"); return GfxDevice::GetViewMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetProjectionMatrix() const
{
    Record("GetProjectionMatrix"); return GfxDevice::GetProjectionMatrix();
}

const Matrix4x4f& RecordingGfxDevice::GetDeviceProjectionMatrix() const
{
    Record("GetDeviceProjectionMatrix"); return GfxDevice::GetDeviceProjectionMatrix();
}

void RecordingGfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY) const
{
    Record("CalculateDeviceProjectionMatrix"); GfxDevice::CalculateDeviceProjectionMatrix(matrix, clipDepthMinusOneToOne, invertY);
}

RectInt RecordingGfxDevice::GetEyeViewport(int eye) const
{
    Record("GetEyeViewport"); return GfxDevice::GetEyeViewport(eye);
}

void RecordingGfxDevice::SetSamplerBindings(int shaderStage, int count, const GfxSamplerBinding* bindings)
{
    Record("SetSamplerBindings"); GfxDevice::SetSamplerBindings(shaderStage, count, bindings);
}

void RecordingGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    Record("SetShaderPropertiesShared"); GfxDevice::SetShaderPropertiesShared(properties);
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params)
{
    Record("CreateGpuProgram"); return GfxDevice::CreateGpuProgram(programType, data, size, params);
}

void RecordingGfxDevice::SetShadersMainThread(const GfxShaderProgramSet& programs, const ShaderPropertySheet* localProperties, const ShaderPropertySheet* globalProperties)
{
    Record("SetShadersMainThread"); (void)programs;
    m_LastShaderSheets[0] = localProperties;
    m_LastShaderSheets[1] = globalProperties;
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    Record("DestroyGpuProgram"); GfxDevice::DestroyGpuProgram(program);
}

void RecordingGfxDevice::UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length)
{
    Record("UpdateConstantBuffer"); GfxDevice::UpdateConstantBuffer(key, data, length);
}

void RecordingGfxDevice::SetConstantBuffers(int shaderStage, int count, const GfxConstantBufferBinding* bindings)
{
    Record("SetConstantBuffers"); GfxDevice::SetConstantBuffers(shaderStage, count, bindings);
}

void* RecordingGfxDevice::AllocateConstantBufferData(size_t size)
{
    Record("AllocateConstantBufferData"); return GfxDevice::AllocateConstantBufferData(size);
}

void RecordingGfxDevice::SubmitConstantBufferData(const JobFence& fence, void* const* blocks, const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    Record("SubmitConstantBufferData"); GfxDevice::SubmitConstantBufferData(fence, blocks, keys, sizes, count);
}

GfxBuffer* RecordingGfxDevice::CreateDynamicVBOChunk(uint32_t target, size_t size)
{
    Record("CreateDynamicVBOChunk"); return GfxDevice::CreateDynamicVBOChunk(target, size);
}

void RecordingGfxDevice::ResetDynamicVBOScratch(DynamicVBOChunk& chunk)
{
    Record("ResetDynamicVBOScratch"); GfxDevice::ResetDynamicVBOScratch(chunk);
}

void* RecordingGfxDevice::MapDynamicVBOChunk(DynamicVBOChunk& chunk, size_t size)
{
    Record("MapDynamicVBOChunk"); return GfxDevice::MapDynamicVBOChunk(chunk, size);
}

void RecordingGfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int rangeCount, size_t spanStart, size_t spanEnd)
{
    Record("UpdateBufferRanges"); GfxDevice::UpdateBufferRanges(buffer, ranges, rangeCount, spanStart, spanEnd);
}

void RecordingGfxDevice::DrawBufferBatch(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    Record("DrawBufferBatch"); GfxDevice::DrawBufferBatch(indexBuffer, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    Record("GetVertexDeclaration"); return GfxDevice::GetVertexDeclaration(channels);
}

GfxBuffer* RecordingGfxDevice::GetScratchGfxBuffer(int kind, uint32_t vertexCount, uint32_t& outStride)
{
    Record("GetScratchGfxBuffer"); return GfxDevice::GetScratchGfxBuffer(kind, vertexCount, outStride);
}

void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* vertexDeclaration)
{
    Record("DrawBuffers"); GfxDevice::DrawBuffers(indexBuffer, indexSize, vertexStreams, streamCount, ranges, rangeCount, vertexDeclaration);
}

void RecordingGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* vertexStreams, int streamCount, GfxPrimitiveType topology, VertexDeclaration* vertexDeclaration, ComputeBufferID argumentsBuffer, uint32_t argumentsOffset)
{
    Record("DrawBuffersIndirect"); GfxDevice::DrawBuffersIndirect(indexBuffer, indexSize, vertexStreams, streamCount, topology, vertexDeclaration, argumentsBuffer, argumentsOffset);
}

GfxBuffer* RecordingGfxDevice::ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride)
{
    Record("ReserveDynamicBufferSpace"); return GfxDevice::ReserveDynamicBufferSpace(bufferKind, count, stride);
}

void RecordingGfxDevice::DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs& args, const DrawBuffersRange* ranges, int rangeCount)
{
    Record("DrawBuffersAfterGeometryJobs"); GfxDevice::DrawBuffersAfterGeometryJobs(fence, args, ranges, rangeCount);
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobInstruction* instructions, uint32_t count)
{
    Record("ScheduleGeometryJobs"); GfxDevice::ScheduleGeometryJobs(function, instructions, count);
}

void RecordingGfxDevice::ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction function, GeometryJobFunction completion, GeometryJobCombine combine,
    void* userData, DynamicGeometryJobRecord* records, uint32_t count, GfxBuffer* vertexChunk, GfxBuffer* indexChunk)
{
    Record("ScheduleDynamicGeometryJobs");
    GfxDevice::ScheduleDynamicGeometryJobs(fence, function, completion, combine, userData, records, count, vertexChunk, indexChunk);
}

void RecordingGfxDevice::WaitOnGeometryJobFence(GeometryJobFence& fence)
{
    Record("WaitOnGeometryJobFence"); GfxDevice::WaitOnGeometryJobFence(fence);
}

void RecordingGfxDevice::WaitOnPendingJobFences()
{
    Record("WaitOnPendingJobFences"); GfxDevice::WaitOnPendingJobFences();
}

void RecordingGfxDevice::WaitOnAllGeometryJobFences(uint32_t fenceCount)
{
    Record("WaitOnAllGeometryJobFences"); GfxDevice::WaitOnAllGeometryJobFences(fenceCount);
}

bool RecordingGfxDevice::BeginDynamicBatch(const GfxDynamicBatchSetup& setup)
{
    Record("BeginDynamicBatch"); return GfxDevice::BeginDynamicBatch(setup);
}

void RecordingGfxDevice::AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh)
{
    Record("AddDynamicBatchMesh"); GfxDevice::AddDynamicBatchMesh(mesh);
}

void RecordingGfxDevice::EndDynamicBatch(int transformType)
{
    Record("EndDynamicBatch"); GfxDevice::EndDynamicBatch(transformType);
}

void RecordingGfxDevice::CountSetPassCall()
{
    Record("CountSetPassCall"); GfxDevice::CountSetPassCall();
}

void RecordingGfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    Record("ReleaseSharedMeshData"); GfxDevice::ReleaseSharedMeshData(data);
}

void RecordingGfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    Record("ReleaseSharedTextureData"); GfxDevice::ReleaseSharedTextureData(data);
}

void RecordingGfxDevice::ReleaseAsyncCommandArg(void* argument)
{
    Record("ReleaseAsyncCommandArg"); GfxDevice::ReleaseAsyncCommandArg(argument);
}

GPUSkinPoseBuffer* RecordingGfxDevice::AllocGPUSkinPoseBuffer()
{
    Record("AllocGPUSkinPoseBuffer"); return GfxDevice::AllocGPUSkinPoseBuffer();
}

void RecordingGfxDevice::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Record("InitGPUSkinPoseBuffer"); GfxDevice::InitGPUSkinPoseBuffer(buffer);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    Record("CreateGPUSkinPoseBuffer"); return GfxDevice::CreateGPUSkinPoseBuffer();
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Record("DeleteGPUSkinPoseBuffer"); GfxDevice::DeleteGPUSkinPoseBuffer(buffer);
}

void RecordingGfxDevice::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int boneCount)
{
    Record("UpdateGPUSkinPoseBuffer"); GfxDevice::UpdateGPUSkinPoseBuffer(buffer, poses, boneCount);
}

void RecordingGfxDevice::SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame)
{
    Record("SkinOnGPU"); GfxDevice::SkinOnGPU(info, lastThisFrame);
}

void RecordingGfxDevice::SkinOnGPUCompute(const GPUSkinningInfo& info)
{
    Record("SkinOnGPUCompute"); GfxDevice::SkinOnGPUCompute(info);
}

void RecordingGfxDevice::ApplyBlendShapesOnGPU(const GPUBlendShapeInfo& info)
{
    Record("ApplyBlendShapesOnGPU"); GfxDevice::ApplyBlendShapesOnGPU(info);
}

void RecordingGfxDevice::UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer* buffer, SkinPoseJobData* jobData)
{
    Record("UpdateComputeSkinPoseBuffer"); GfxDevice::UpdateComputeSkinPoseBuffer(buffer, jobData);
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, GraphicsFormat format, uint32_t flags)
{
    Record("CreateRenderColorSurface"); return GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dimension, DepthBufferFormat format, uint32_t flags)
{
    Record("CreateRenderDepthSurface"); return GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, depth, dimension, format, flags);
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    Record("DestroyRenderSurface"); GfxDevice::DestroyRenderSurface(handle);
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record("ResolveDepthIntoTexture"); GfxDevice::ResolveDepthIntoTexture(source, destination);
}

void RecordingGfxDevice::MarkActiveTargetsClean()
{
    Record("MarkActiveTargetsClean"); GfxDevice::MarkActiveTargetsClean();
}

void RecordingGfxDevice::MarkSurfaceClean(RenderSurfaceHandle handle)
{
    Record("MarkSurfaceClean"); GfxDevice::MarkSurfaceClean(handle);
}

RenderSurfaceHandle RecordingGfxDevice::GetActiveRenderTargets(RenderSurfaceHandle* outColor) const
{
    Record("GetActiveRenderTargets"); return GfxDevice::GetActiveRenderTargets(outColor);
}

int RecordingGfxDevice::GetCurrentTargetWidth() const
{
    Record("GetCurrentTargetWidth"); return GfxDevice::GetCurrentTargetWidth();
}

int RecordingGfxDevice::GetCurrentTargetHeight() const
{
    Record("GetCurrentTargetHeight"); return GfxDevice::GetCurrentTargetHeight();
}

bool RecordingGfxDevice::IsCurrentTargetBackBuffer() const
{
    Record("IsCurrentTargetBackBuffer"); return GfxDevice::IsCurrentTargetBackBuffer();
}

RenderSurfaceHandle RecordingGfxDevice::GetBackBufferColorSurface() const
{
    Record("GetBackBufferColorSurface"); return GfxDevice::GetBackBufferColorSurface();
}

RenderSurfaceHandle RecordingGfxDevice::GetBackBufferDepthSurface() const
{
    Record("GetBackBufferDepthSurface"); return GfxDevice::GetBackBufferDepthSurface();
}

void RecordingGfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Record("SetBackBufferColorDepthSurface"); GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

void RecordingGfxDevice::SetCurrentFrameData(const GfxFrameParameters* parameters)
{
    Record("SetCurrentFrameData"); GfxDevice::SetCurrentFrameData(parameters);
}

RenderSurfaceBase* RecordingGfxDevice::AllocRenderSurface(bool colorSurface)
{
    Record("AllocRenderSurface"); return GfxDevice::AllocRenderSurface(colorSurface);
}

void RecordingGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    Record("DeallocRenderSurface"); GfxDevice::DeallocRenderSurface(surface);
}

void RecordingGfxDevice::SetColorSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    Record("SetColorSurfaceOption"); GfxDevice::SetColorSurfaceOption(surface, option, value);
}

void RecordingGfxDevice::SetDepthSurfaceOption(RenderSurfaceBase* surface, int option, int value)
{
    Record("SetDepthSurfaceOption"); GfxDevice::SetDepthSurfaceOption(surface, option, value);
}

void RecordingGfxDevice::SetColorSurfaceClearParams(RenderSurfaceBase* surface, const ColorRGBAf& color)
{
    Record("SetColorSurfaceClearParams"); GfxDevice::SetColorSurfaceClearParams(surface, color);
}

void RecordingGfxDevice::SetDepthSurfaceClearParams(RenderSurfaceBase* surface, float depth, uint32_t stencil)
{
    Record("SetDepthSurfaceClearParams"); GfxDevice::SetDepthSurfaceClearParams(surface, depth, stencil);
}

void RecordingGfxDevice::ScaleRenderSurface(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    Record("ScaleRenderSurface"); GfxDevice::ScaleRenderSurface(surface, widthScale, heightScale);
}

void RecordingGfxDevice::CopyRenderSurfaceRecord(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    Record("CopyRenderSurfaceRecord"); GfxDevice::CopyRenderSurfaceRecord(destination, source);
}

void RecordingGfxDevice::AttachSurfaceToTextureID(RenderSurfaceBase* surface, TextureID previousTexture)
{
    Record("AttachSurfaceToTextureID"); GfxDevice::AttachSurfaceToTextureID(surface, previousTexture);
}

bool RecordingGfxDevice::IsRenderTextureSizeSupported(int width, int height) const
{
    Record("IsRenderTextureSizeSupported"); return GfxDevice::IsRenderTextureSizeSupported(width, height);
}

void RecordingGfxDevice::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t mask)
{
    Record("SetSurfaceFlags"); GfxDevice::SetSurfaceFlags(surface, flags, mask);
}

TextureID RecordingGfxDevice::CreateTextureID()
{
    Record("CreateTextureID"); return GfxDevice::CreateTextureID();
}

TextureID RecordingGfxDevice::EnsureSurfaceTextureID(RenderSurfaceBase* surface)
{
    Record("EnsureSurfaceTextureID"); return GfxDevice::EnsureSurfaceTextureID(surface);
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    Record("FreeTextureID"); GfxDevice::FreeTextureID(texture);
}

void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    Record("RegisterNativeTexture"); GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    Record("UnregisterNativeTexture"); GfxDevice::UnregisterNativeTexture(texture);
}

void RecordingGfxDevice::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTexture2DArray"); GfxDevice::UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount, uploadFlags);
}

void RecordingGfxDevice::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int cubeCount, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    Record("UploadTextureCubeArray"); GfxDevice::UploadTextureCubeArray(texture, data, elementSize, size, cubeCount, format, mipCount, uploadFlags);
}

void RecordingGfxDevice::GenerateMips(TextureID texture)
{
    Record("GenerateMips"); GfxDevice::GenerateMips(texture);
}

void RecordingGfxDevice::CopyTexture(TextureID source, TextureID destination)
{
    Record("CopyTexture"); GfxDevice::CopyTexture(source, destination);
}

void RecordingGfxDevice::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra, TextureID destination, int destinationElement, int destinationMip, int destinationExtra)
{
    Record("CopyTextureElement"); GfxDevice::CopyTextureElement(source, sourceElement, sourceMip, sourceExtra, destination, destinationElement, destinationMip, destinationExtra);
}

void RecordingGfxDevice::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x, int y, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationExtra, int destinationX, int destinationY)
{
    Record("CopyTextureRegion"); GfxDevice::CopyTextureRegion(source, sourceElement, sourceMip, sourceExtra, x, y, width, height, destination, destinationElement, destinationMip, destinationExtra, destinationX, destinationY);
}

SparseTextureInfo RecordingGfxDevice::CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount)
{
    Record("CreateSparseTexture"); return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount);
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int dataPitch)
{
    Record("UploadSparseTextureTile"); GfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataPitch);
}

void RecordingGfxDevice::SubmitPendingCommands()
{
    Record("SubmitPendingCommands"); GfxDevice::SubmitPendingCommands();
}

void RecordingGfxDevice::InvokeDeviceCallback(GfxDeviceCallback callback)
{
    Record("InvokeDeviceCallback"); GfxDevice::InvokeDeviceCallback(callback);
}

void RecordingGfxDevice::RequestPresent(int presentArgument)
{
    Record("RequestPresent"); GfxDevice::RequestPresent(presentArgument);
}

bool RecordingGfxDevice::IsValidState()
{
    Record("IsValidState"); return GfxDevice::IsValidState();
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState"); return GfxDevice::HandleInvalidState();
}

void RecordingGfxDevice::Flush()
{
    Record("Flush"); GfxDevice::Flush();
}

uint32_t RecordingGfxDevice::InsertCPUFence()
{
    Record("InsertCPUFence"); return GfxDevice::InsertCPUFence();
}

bool RecordingGfxDevice::HasCPUFencePassed(uint32_t fence) const
{
    Record("HasCPUFencePassed"); return GfxDevice::HasCPUFencePassed(fence);
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    Record("WaitOnCPUFence"); GfxDevice::WaitOnCPUFence(fence);
}

void RecordingGfxDevice::AcquireThreadOwnership()
{
    Record("AcquireThreadOwnership"); GfxDevice::AcquireThreadOwnership();
}

void RecordingGfxDevice::ReleaseThreadOwnership()
{
    Record("ReleaseThreadOwnership"); GfxDevice::ReleaseThreadOwnership();
}

void RecordingGfxDevice::BorrowRenderContext()
{
    Record("BorrowRenderContext"); GfxDevice::BorrowRenderContext();
}

void RecordingGfxDevice::ReturnRenderContext()
{
    Record("ReturnRenderContext"); GfxDevice::ReturnRenderContext();
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex"); GfxDevice::ImmediateVertex(x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal"); GfxDevice::ImmediateNormal(x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor"); GfxDevice::ImmediateColor(r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll"); GfxDevice::ImmediateTexCoordAll(x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord"); GfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type, int secondArgument)
{
    Record("ImmediateBegin"); GfxDevice::ImmediateBegin(type, secondArgument);
}

void RecordingGfxDevice::ImmediateEnd()
{
    Record("ImmediateEnd"); GfxDevice::ImmediateEnd();
}

void RecordingGfxDevice::AfterDrawCall()
{
    Record("AfterDrawCall"); GfxDevice::AfterDrawCall();
}

void RecordingGfxDevice::ActivateContext(void* context)
{
    Record("ActivateContext"); GfxDevice::ActivateContext(context);
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats"); GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    Record("BeginFrameStats"); GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    Record("EndFrameStats"); GfxDevice::EndFrameStats();
}

void RecordingGfxDevice::SaveFrameStats()
{
    Record("SaveFrameStats"); GfxDevice::SaveFrameStats();
}

void RecordingGfxDevice::RestoreFrameStats()
{
    Record("RestoreFrameStats"); GfxDevice::RestoreFrameStats();
}

void RecordingGfxDevice::SynchronizeFrameStats()
{
    Record("SynchronizeFrameStats"); GfxDevice::SynchronizeFrameStats();
}

void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Record("SetGlobalDepthBias"); GfxDevice::SetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    Record("GetGlobalDepthBias"); GfxDevice::GetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Record("SetTextureName"); GfxDevice::SetTextureName(texture, name);
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record("SetRenderSurfaceName"); GfxDevice::SetRenderSurfaceName(surface, name);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Record("SetBufferName"); GfxDevice::SetBufferName(buffer, name);
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Record("SetGpuProgramName"); GfxDevice::SetGpuProgramName(program, name);
}

RenderTextureFormat RecordingGfxDevice::GetDefaultRenderTextureFormat() const
{
    Record("GetDefaultRenderTextureFormat"); return GfxDevice::GetDefaultRenderTextureFormat();
}

RenderTextureFormat RecordingGfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    Record("GetDefaultHDRRenderTextureFormat"); return GfxDevice::GetDefaultHDRRenderTextureFormat();
}

void* RecordingGfxDevice::GetNativeDevice()
{
    Record("GetNativeDevice"); return GfxDevice::GetNativeDevice();
}

void* RecordingGfxDevice::GetNativeTexturePointer(TextureID texture)
{
    Record("GetNativeTexturePointer"); return GfxDevice::GetNativeTexturePointer(texture);
}

void* RecordingGfxDevice::GetNativeBufferPointer(GfxBuffer* buffer)
{
    Record("GetNativeBufferPointer"); return GfxDevice::GetNativeBufferPointer(buffer);
}

void RecordingGfxDevice::IssuePluginEventWithCallback(NativePluginRenderEventAndDataFunc callback, int eventId, void* data)
{
    Record("IssuePluginEventWithCallback"); GfxDevice::IssuePluginEventWithCallback(callback, eventId, data);
}

void RecordingGfxDevice::IssuePluginEventAndData(NativePluginRenderEventAndDataFunc callback, void* data)
{
    Record("IssuePluginEventAndData"); GfxDevice::IssuePluginEventAndData(callback, data);
}

void RecordingGfxDevice::IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params)
{
    Record("IssuePluginCustomTextureUpdate"); m_LastPluginTextureUpdate = params; GfxDevice::IssuePluginCustomTextureUpdate(params);
}

void RecordingGfxDevice::IssuePluginEvent(int eventId)
{
    Record("IssuePluginEvent"); GfxDevice::IssuePluginEvent(eventId);
}

void RecordingGfxDevice::InvokePluginRenderingCallback(NativePluginRenderingCallback callback, void* userData)
{
    Record("InvokePluginRenderingCallback"); GfxDevice::InvokePluginRenderingCallback(callback, userData);
}

ComputeBufferID RecordingGfxDevice::CreateBufferID()
{
    Record("CreateBufferID"); return GfxDevice::CreateBufferID();
}

void RecordingGfxDevice::FreeBufferID(ComputeBufferID id)
{
    Record("FreeBufferID"); GfxDevice::FreeBufferID(id);
}

void RecordingGfxDevice::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    Record("SetComputeBufferData"); GfxDevice::SetComputeBufferData(buffer, data, size, offset);
}

void RecordingGfxDevice::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    Record("GetComputeBufferData"); GfxDevice::GetComputeBufferData(buffer, destination, size, offset);
}

void RecordingGfxDevice::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    Record("SetComputeBufferCounterValue"); GfxDevice::SetComputeBufferCounterValue(buffer, value);
}

void RecordingGfxDevice::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t byteOffset)
{
    Record("CopyComputeBufferCount"); GfxDevice::CopyComputeBufferCount(source, destination, byteOffset);
}

void RecordingGfxDevice::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    Record("CopyBuffer"); GfxDevice::CopyBuffer(source, destination);
}

GfxAsyncReadbackData* RecordingGfxDevice::CreateAsyncReadbackData()
{
    Record("CreateAsyncReadbackData"); return GfxDevice::CreateAsyncReadbackData();
}

void RecordingGfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    Record("DeleteAsyncReadbackData"); GfxDevice::DeleteAsyncReadbackData(data);
}

void RecordingGfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    Record("RequestAsyncReadback"); GfxDevice::RequestAsyncReadback(data, request);
}

void RecordingGfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData* data)
{
    Record("UpdateAsyncReadbackData"); GfxDevice::UpdateAsyncReadbackData(data);
}

void RecordingGfxDevice::SetRandomWriteTarget(int index, TextureID texture, int mipLevel)
{
    Record("SetRandomWriteTarget"); GfxDevice::SetRandomWriteTarget(index, texture, mipLevel);
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    Record("SetRandomWriteTargetBuffer"); GfxDevice::SetRandomWriteTargetBuffer(index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    Record("ClearRandomWriteTargets"); GfxDevice::ClearRandomWriteTargets();
}

bool RecordingGfxDevice::HasRandomWriteTargets() const
{
    Record("HasRandomWriteTargets"); return GfxDevice::HasRandomWriteTargets();
}

ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label)
{
    Record("CreateComputeProgram"); return GfxDevice::CreateComputeProgram(code, codeSize, label);
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Record("DestroyComputeProgram"); GfxDevice::DestroyComputeProgram(program);
}

void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord& kernel, bool& resourcesResolved)
{
    Record("ResolveComputeProgramResources"); GfxDevice::ResolveComputeProgramResources(program, kernel, resourcesResolved);
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles)
{
    Record("CreateComputeConstantBuffers"); GfxDevice::CreateComputeConstantBuffers(count, sizes, outHandles);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    Record("DestroyComputeConstantBuffers"); GfxDevice::DestroyComputeConstantBuffers(count, handles);
}

void RecordingGfxDevice::SetComputeUniformParam(ComputeProgramHandle program, const ComputeProgramParameter& parameter, size_t byteSize, const void* data)
{
    Record("SetComputeUniformParam"); GfxDevice::SetComputeUniformParam(program, parameter, byteSize, data);
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
{
    Record("UpdateComputeConstantBuffers"); GfxDevice::UpdateComputeConstantBuffers(count, handles, dirtyMask, totalSize, data, sizes, offsets, bindPoints);
}

void RecordingGfxDevice::BindComputeResourceList(const ComputeResourceList& resources)
{
    Record("BindComputeResourceList"); GfxDevice::BindComputeResourceList(resources);
}

void RecordingGfxDevice::UpdateComputeResources(ComputeProgramHandle program)
{
    Record("UpdateComputeResources"); GfxDevice::UpdateComputeResources(program);
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    Record("DispatchComputeProgram"); GfxDevice::DispatchComputeProgram(program, groupsX, groupsY, groupsZ);
}

void RecordingGfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DispatchComputeProgramIndirect"); GfxDevice::DispatchComputeProgramIndirect(program, arguments, byteOffset);
}

void RecordingGfxDevice::SetGpuSampleState(GpuSampleRecord* sample, int state)
{
    Record("SetGpuSampleState"); GfxDevice::SetGpuSampleState(sample, state);
}

void RecordingGfxDevice::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawProcedural"); GfxDevice::DrawProcedural(topology, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DrawProceduralIndirect"); GfxDevice::DrawProceduralIndirect(topology, arguments, byteOffset);
}

void RecordingGfxDevice::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount)
{
    Record("DrawProceduralIndexed"); GfxDevice::DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset)
{
    Record("DrawProceduralIndexedIndirect"); GfxDevice::DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, byteOffset);
}

void RecordingGfxDevice::BindVRFramebuffer(int eye)
{
    Record("BindVRFramebuffer"); GfxDevice::BindVRFramebuffer(eye);
}

void RecordingGfxDevice::UnbindVRFramebuffer()
{
    Record("UnbindVRFramebuffer"); GfxDevice::UnbindVRFramebuffer();
}

void RecordingGfxDevice::SetSinglePassStereo(int mode)
{
    Record("SetSinglePassStereo"); GfxDevice::SetSinglePassStereo(mode);
}

void RecordingGfxDevice::NotifyVRDevice(int request, intptr_t argument)
{
    Record("NotifyVRDevice"); GfxDevice::NotifyVRDevice(request, argument);
}

bool RecordingGfxDevice::IsDeviceFeatureEnabled(int feature) const
{
    Record("IsDeviceFeatureEnabled"); return GfxDevice::IsDeviceFeatureEnabled(feature);
}

uint32_t RecordingGfxDevice::GetDeviceFeatureFlags() const
{
    Record("GetDeviceFeatureFlags"); return GfxDevice::GetDeviceFeatureFlags();
}

void RecordingGfxDevice::PrepareBackBuffersForFrame()
{
    Record("PrepareBackBuffersForFrame"); GfxDevice::PrepareBackBuffersForFrame();
}

void RecordingGfxDevice::ScheduleAsyncUpload(AsyncUploadRequest* request, bool completion)
{
    Record("ScheduleAsyncUpload"); GfxDevice::ScheduleAsyncUpload(request, completion);
}

void RecordingGfxDevice::UploadTextureDataAsync(TextureUploadRequest* request, const AsyncUploadTicket* ticket, const AsyncUploadBufferSettings& settings)
{
    Record("UploadTextureDataAsync"); GfxDevice::UploadTextureDataAsync(request, ticket, settings);
}

void RecordingGfxDevice::SaveState(GfxDeviceState& state) const
{
    Record("SaveState"); GfxDevice::SaveState(state);
}

void RecordingGfxDevice::RestoreState(const GfxDeviceState& state)
{
    Record("RestoreState"); GfxDevice::RestoreState(state);
}

void RecordingGfxDevice::CopyStateFrom(const GfxDevice& other)
{
    Record("CopyStateFrom"); GfxDevice::CopyStateFrom(other);
}

void RecordingGfxDevice::OnRenderThreadChanged()
{
    Record("OnRenderThreadChanged"); GfxDevice::OnRenderThreadChanged();
}

void RecordingGfxDevice::RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence)
{
    Record("RunRenderJobs"); GfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
}

int RecordingGfxDevice::GetGraphicsJobsSyncPoint() const
{
    Record("GetGraphicsJobsSyncPoint"); return GfxDevice::GetGraphicsJobsSyncPoint();
}

RenderSurfaceBase* RecordingGfxDevice::AllocSurfaceWrapper()
{
    Record("AllocSurfaceWrapper"); return GfxDevice::AllocSurfaceWrapper();
}

RenderSurfaceBase* RecordingGfxDevice::WrapRealSurface(RenderSurfaceBase* surface)
{
    Record("WrapRealSurface"); return GfxDevice::WrapRealSurface(surface);
}

void RecordingGfxDevice::FreeSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    Record("FreeSurfaceWrapper"); GfxDevice::FreeSurfaceWrapper(wrapper);
}

void RecordingGfxDevice::BeginGpuSample(GpuSampleRecord* sample)
{
    Record("BeginGpuSample"); GfxDevice::BeginGpuSample(sample);
}

void RecordingGfxDevice::EndGpuSample(GpuSampleRecord* sample)
{
    Record("EndGpuSample"); GfxDevice::EndGpuSample(sample);
}

void RecordingGfxDevice::InvokeRegisteredCallbacks()
{
    Record("InvokeRegisteredCallbacks"); GfxDevice::InvokeRegisteredCallbacks();
}

bool RecordingGfxDevice::IsGpuSampleComplete(GpuSampleRecord* sample)
{
    Record("IsGpuSampleComplete"); return GfxDevice::IsGpuSampleComplete(sample);
}

void RecordingGfxDevice::ReleaseGpuSample(GpuSampleRecord* sample)
{
    Record("ReleaseGpuSample"); GfxDevice::ReleaseGpuSample(sample);
}

void RecordingGfxDevice::BeginRenderPass(const RenderPassSetup& pass)
{
    Record("BeginRenderPass"); GfxDevice::BeginRenderPass(pass);
}

void RecordingGfxDevice::NextSubPass()
{
    Record("NextSubPass"); GfxDevice::NextSubPass();
}

void RecordingGfxDevice::EndRenderPass()
{
    Record("EndRenderPass"); GfxDevice::EndRenderPass();
}
