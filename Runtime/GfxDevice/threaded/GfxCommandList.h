#pragma once
// Every command of the render command stream, once: its name, its id in the stream and
// the values every instance of it carries first, in the order they are written. The
// client writes a command with GfxCommandWriter::WriteCommand<kGfxCmd_Name>(values...),
// the worker reads the same values back before it runs the command's handler, so writer
// and reader agree on them by construction (a call with other values, or a handler
// binding another count of them, does not compile). What follows the values (arrays
// whose length is one of them, data blocks, names) is each command's own, written
// after WriteCommand and read in the handler.
//
// The ids are part of recorded display lists and the tests' streams: they never move,
// and gaps stay gaps.
//
// X(name, id, values...)
#define NUVRO_GFX_COMMANDS(X) \
    X(InvalidateState, 10001) \
    X(SetMaxBufferedFrames, 10002, int32_t) \
    X(Clear, 10003, uint32_t, float, float, float, float, float, uint32_t) \
    X(SetUserFlipWinding, 10004, bool) \
    X(SetForceCullMode, 10005, int32_t) \
    X(SetInvertProjectionMatrix, 10006, bool) \
    X(BlendBarrier, 10007) \
    X(CreateBlendState, 10008, ClientDeviceBlendState*) \
    X(CreateDepthState, 10009, ClientDeviceDepthState*) \
    X(CreateStencilState, 10010, ClientDeviceStencilState*) \
    X(CreateRasterState, 10011, ClientDeviceRasterState*) \
    X(SetBlendState, 10012, const ClientDeviceBlendState*) \
    X(SetDepthState, 10013, const ClientDeviceDepthState*) \
    X(SetStencilState, 10014, const ClientDeviceStencilState*, uint32_t) \
    X(SetRasterState, 10015, const ClientDeviceRasterState*) \
    X(SetSRGBWrite, 10016, bool) \
    X(SetWorldMatrix, 10017, Matrix4x4f) \
    X(SetViewMatrix, 10018, Matrix4x4f) \
    X(SetProjectionMatrix, 10019, Matrix4x4f) \
    X(UpdateViewProjectionMatrix, 10020) \
    X(SetStereoMatrix, 10021, uint32_t, uint32_t, Matrix4x4f) \
    X(UpdateStereoViewProjection, 10022, uint32_t) \
    X(SetStereoActiveEye, 10023, uint32_t) \
    X(SaveStereoMatrices, 10024) \
    X(RestoreStereoMatrices, 10025) \
    X(SetObjectFlipWinding, 10026, bool) \
    X(SetViewport, 10027, RectInt) \
    X(SetStereoViewport, 10028, uint32_t, RectInt) \
    X(SetStereoScissorRects, 10029, RectInt, RectInt) \
    X(SetScissorRect, 10030, RectInt) \
    X(DisableScissor, 10031) \
    X(SetTextures, 10032, uint32_t, GfxCountedArray<GfxTextureBinding>) \
    X(SetSamplerBindings, 10033, uint32_t, GfxCountedArray<GfxSamplerBinding>) \
    X(SetTextureParams, 10034, TextureID, int32_t, GfxTextureSamplerSettings) \
    X(SetShaderPropertiesCopied, 10035, uint64_t) \
    X(SetShaderPropertiesShared, 10036, ShaderPropertySheet*) \
    X(SetShadersMainThread, 10037) \
    X(DestroySubProgram, 10038, SubProgram*) \
    X(UpdateConstantBuffer, 10039, uint64_t, uint64_t) \
    X(SetConstantBuffers, 10040, GfxCountedArray<GfxConstantBufferBinding, uint64_t>, uint32_t) \
    X(SubmitConstantBufferData, 10041, JobFence) \
    X(LinkConstantBufferPair, 10042, uint32_t, uint32_t, uint32_t, uint64_t) \
    X(WaitOnAllGeometryJobFences, 10043, uint32_t) \
    X(WaitOnGeometryJobFence, 10045, uint32_t) \
    X(ReserveDynamicBufferSpace, 10046, uint32_t, uint64_t, uint64_t, GfxBuffer**) \
    X(ReserveTransientSlice, 10044, uint32_t, uint32_t, uint32_t) \
    X(DrawBuffersAfterGeometryJobs, 10047, uint32_t, GeometryJobDrawArgs, GfxCountedArray<DrawBuffersRange, uint64_t>) \
    X(ScheduleGeometryJobs, 10048, GeometryJobFunction, GfxCountedArray<GeometryJobInstruction>) \
    X(ScheduleDynamicGeometryJobs, 10049, uint32_t, GeometryJobForEachFunction, GeometryJobFunction, GeometryJobCombine, void*, DynamicGeometryJobRecord*, uint32_t, GfxBuffer*, GfxBuffer*) \
    X(BeginDynamicBatch, 10051, GfxDynamicBatchSetup) \
    X(AddDynamicBatchMesh, 10052, GfxDynamicBatchMesh) \
    X(EndDynamicBatch, 10053, int32_t) \
    X(CountSetPassCall, 10054) \
    X(ReleaseSharedMeshData, 10055, SharedMeshData*) \
    X(ReleaseSharedTextureData, 10056, SharedTextureData*) \
    X(ReleaseAsyncCommandArg, 10057, void*) \
    X(InitGPUSkinPoseBuffer, 10058, GPUSkinPoseBuffer*) \
    X(DeleteGPUSkinPoseBuffer, 10059, GPUSkinPoseBuffer*) \
    X(UpdateGPUSkinPoseBuffer, 10060, GPUSkinPoseBuffer*, GfxCountedArray<Matrix4x4f>) \
    X(SkinOnGPU, 10061, GPUSkinningInfo, bool, GfxCountedArray<VertexStreamSource>) \
    X(UpdateComputeSkinPoseBuffer, 10062, GPUSkinPoseBuffer*, SkinPoseJobData*) \
    X(CreateColorSurfacePlatform, 10063, uint32_t, RenderSurfaceBase*, uint8_t*) \
    X(CreateDepthSurfacePlatform, 10064, uint32_t, RenderSurfaceBase*, uint8_t*) \
    X(SetColorSurfaceOption, 10065, RenderSurfaceBase*, int32_t, int32_t) \
    X(SetDepthSurfaceOption, 10066, RenderSurfaceBase*, int32_t, int32_t) \
    X(SetColorSurfaceClearParams, 10067, RenderSurfaceBase*, float, float, float, float) \
    X(SetDepthSurfaceClearParams, 10068, RenderSurfaceBase*, float, uint32_t) \
    X(ScaleRenderSurface, 10069, RenderSurfaceBase*, float, float) \
    X(AttachSurfaceToTextureID, 10070, RenderSurfaceBase*, TextureID, RenderSurfaceBase) \
    X(DestroyRenderSurfacePlatform, 10071, RenderSurfaceBase*) \
    X(SetCurrentFrameData, 10072, const GfxFrameParameters*) \
    X(DiscardContents, 10073, RenderSurfaceBase*) \
    X(SetRenderTargets, 10074, RenderTargetSetup) \
    X(ResolveColorSurface, 10075, RenderSurfaceBase*, RenderSurfaceBase*) \
    X(ResolveDepthIntoTexture, 10076, RenderSurfaceBase*, RenderSurfaceBase*) \
    X(SetBackBufferColorDepthSurface, 10077, RenderSurfaceBase*, RenderSurfaceBase*, RenderSurfaceBase*, RenderSurfaceBase*) \
    X(SetSurfaceFlags, 10078, RenderSurfaceBase*, uint32_t, uint32_t) \
    X(GenerateMips, 10079, TextureID) \
    X(RegisterNativeTexture, 10080, TextureID, int64_t, int32_t) \
    X(UnregisterNativeTexture, 10081, TextureID) \
    X(UploadTextureSubData2D, 10082, TextureID, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) \
    X(UploadTexture2D, 10083, TextureID, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) \
    X(UploadTextureCube, 10084, TextureID, uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) \
    X(UploadTexture3D, 10085, TextureID, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) \
    X(UploadTexture2DArray, 10086, TextureID, uint64_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) \
    X(UploadTextureCubeArray, 10087, TextureID, uint64_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) \
    X(DeleteTexture, 10088, TextureID) \
    X(CreateSparseTexture, 10089, TextureID, int32_t, int32_t, int32_t, int32_t, SparseTextureInfo*) \
    X(UploadSparseTextureTile, 10090, TextureID, int32_t, int32_t, int32_t, uint32_t, int32_t) \
    X(CopyTexture, 10091, TextureID, TextureID) \
    X(CopyTextureElement, 10092, TextureID, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t) \
    X(CopyTextureRegion, 10093, TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t, int32_t, int32_t) \
    X(SubmitPendingCommands, 10094) \
    X(BeginFrame, 10095) \
    X(EndFrame, 10096) \
    X(InvokeDeviceCallback, 10097, GfxDeviceCallback) \
    X(RequestPresent, 10098, bool, int32_t, uint32_t) \
    X(InvokeRegisteredCallbacks, 10099, GfxCountedArray<GfxDeviceCallback, uint64_t>) \
    X(Flush, 10101) \
    X(Finish, 10102) \
    X(InsertCPUFence, 10103) \
    X(ImmediateVertex, 10104, float, float, float) \
    X(ImmediateNormal, 10105, float, float, float) \
    X(ImmediateColor, 10106, float, float, float, float) \
    X(ImmediateTexCoordAll, 10107, float, float, float) \
    X(ImmediateTexCoord, 10108, int32_t, float, float, float) \
    X(ImmediateBegin, 10109, int32_t, int32_t) \
    X(ImmediateEnd, 10110) \
    X(ReadbackImage, 10111, ImageReference*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*) \
    X(ReadPixelsIntoImage, 10112, ImageReference*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*) \
    X(GrabIntoRenderSurface, 10113, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) \
    X(ActivateContext, 10114, void*, ClientDeviceRenderSurface*, ClientDeviceRenderSurface*) \
    X(ResetFrameStats, 10115) \
    X(BeginFrameStats, 10116) \
    X(EndFrameStats, 10117) \
    X(SaveFrameStats, 10118) \
    X(RestoreFrameStats, 10119) \
    X(SynchronizeFrameStats, 10120) \
    X(SetGlobalDepthBias, 10121, float, float) \
    X(SetWireframe, 10122, bool) \
    X(Quit, 10123) \
    X(InitializeBuffer, 10124, GfxBuffer*, bool, uint32_t) \
    X(DeleteBuffer, 10125, GfxBuffer*) \
    X(UpdateBuffer, 10126, GfxBuffer*, uint32_t, uint32_t) \
    X(EndBufferWrite, 10127, GfxBuffer*, uint64_t, uint64_t) \
    X(UpdateBufferRanges, 10128, GfxBuffer*, uint32_t, uint32_t, uint64_t, uint64_t) \
    X(DrawBufferBatch, 10129, GfxBuffer*, uint32_t, uint32_t, uint32_t, VertexDeclaration*) \
    X(DrawBuffers, 10131, GfxBuffer*, uint32_t, uint32_t, uint32_t, VertexDeclaration*) \
    X(DrawBuffersIndirect, 10132, GfxBuffer*, uint32_t, VertexDeclaration*, uint32_t, int32_t, uint32_t, uint32_t) \
    X(DynVBOChunk, 10133) \
    X(DynVBODrawChunk, 10134, VertexDeclaration*) \
    X(DynVBOFreePooled, 10135) \
    X(DisplayListCall, 10136, ThreadedDisplayList*) \
    X(DisplayListEnd, 10137) \
    X(AllocRenderSurface, 10147, RenderSurfaceBase*, bool) \
    X(CopyRenderSurfaceRecord, 10148, RenderSurfaceBase*, RenderSurfaceBase*) \
    X(DeallocRenderSurface, 10149, RenderSurfaceBase*) \
    X(ReleaseThreadOwnership, 10150) \
    X(AcquireThreadOwnership, 10151) \
    X(IssuePluginEvent, 10162, int32_t) \
    X(IssuePluginCustomTextureUpdate, 10163, GfxPluginCustomTextureUpdateParams) \
    X(IssuePluginEventAndData, 10164, NativePluginRenderEventAndDataFunc, GfxPluginEventRecord) \
    X(IssuePluginEventWithCallback, 10165, NativePluginRenderEventAndDataFunc, int32_t, void*) \
    X(InvokePluginRenderingCallback, 10166, NativePluginRenderingCallback, void*) \
    X(SetComputeBufferData, 10167, GfxBuffer*, uint64_t, uint64_t) \
    X(GetComputeBufferData, 10168, GfxBuffer*, uint64_t, uint64_t, void*) \
    X(SetComputeBufferCounterValue, 10169, GfxBuffer*, uint32_t) \
    X(CopyComputeBufferCount, 10170, GfxBuffer*, GfxBuffer*, uint32_t) \
    X(CopyBuffer, 10171, GfxBuffer*, GfxBuffer*) \
    X(CreateAsyncReadbackData, 10172, ThreadedAsyncReadbackData*) \
    X(DeleteAsyncReadbackData, 10173, ThreadedAsyncReadbackData*) \
    X(RequestAsyncReadback, 10174, ThreadedAsyncReadbackData*, AsyncReadbackRequest, int32_t) \
    X(UpdateAsyncReadbackData, 10175, ThreadedAsyncReadbackData*, bool, int32_t) \
    X(SetRandomWriteTarget, 10176, int32_t, TextureID, int32_t) \
    X(SetRandomWriteTargetBuffer, 10177, int32_t, GfxBuffer*) \
    X(ClearRandomWriteTargets, 10178) \
    X(CreateComputeProgram, 10179, ClientComputeProgram*, uint64_t, uint64_t) \
    X(DestroyComputeProgram, 10180, ClientComputeProgram*) \
    X(ResolveComputeProgramResources, 10181, ClientComputeProgram*, ComputeKernelRecord*, bool*) \
    X(CreateComputeConstantBuffers, 10182, uint32_t) \
    X(DestroyComputeConstantBuffers, 10183, uint32_t) \
    X(UpdateComputeConstantBuffers, 10184, uint32_t, uint32_t) \
    X(UpdateComputeResources, 10185, ClientComputeProgram*) \
    X(BindComputeResourceList, 10186, uint32_t) \
    X(DispatchComputeProgram, 10187, ClientComputeProgram*, uint32_t, uint32_t, uint32_t) \
    X(DispatchComputeProgramIndirect, 10188, ClientComputeProgram*, GfxBuffer*, uint32_t) \
    X(DrawProcedural, 10189, int32_t, int32_t, int32_t) \
    X(DrawProceduralIndirect, 10190, int32_t, GfxBuffer*, uint32_t) \
    X(DrawProceduralIndexed, 10191, int32_t, GfxBuffer*, int32_t, int32_t) \
    X(DrawProceduralIndexedIndirect, 10192, int32_t, GfxBuffer*, GfxBuffer*, uint32_t) \
    X(DestroyGpuProgram, 10194, GpuProgram*) \
    X(BindVRFramebuffer, 10195, int32_t) \
    X(UnbindVRFramebuffer, 10196) \
    X(SetSinglePassStereo, 10197, int32_t) \
    X(NotifyVRDevice, 10198, int32_t, int64_t) \
    X(BeginRenderPass, 10199, RenderPassSetup) \
    X(NextSubPass, 10200) \
    X(EndRenderPass, 10201) \
    X(CreateGpuProgram, 10205) \
    X(SetTextureName, 10206, TextureID, GfxCommandName) \
    X(SetRenderSurfaceName, 10207, RenderSurfaceBase*, GfxCommandName) \
    X(SetBufferName, 10208, GfxBuffer*, GfxCommandName) \
    X(SetGpuProgramName, 10209, GpuProgram*, GfxCommandName) \
    X(PrepareBackBuffersForFrame, 10210, int32_t, ClientDeviceRenderSurface*, ClientDeviceRenderSurface*) \
    X(ScheduleAsyncUpload, 10211, AsyncUploadRequest*, bool) \
    X(UploadTextureDataAsync, 10212, TextureUploadRequest*, const AsyncUploadTicket*, AsyncUploadBufferSettings) \
    X(SetGpuSampleState, 10213, GpuSampleRecord*, int32_t) \
    X(BeginGpuSample, 10214, GpuSampleRecord*) \
    X(EndGpuSample, 10215, GpuSampleRecord*) \
    X(SetRenderSurfaceFlags, 10216, RenderSurfaceBase*, uint32_t) \
    X(UpdateConstantBufferBindings, 10217, GfxCountedArray<ConstantBufferKey>, GfxCountedArray<uint32_t>) \
    X(DrawBatchList, 10218, GfxCountedArray<GfxBatchItem>, GfxCountedArray<DrawBuffersRange>, GfxCountedArray<GfxTextureBinding>, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) \
    X(DrawBuffersWithLastInput, 10219, uint32_t) \
    X(AsyncUploadTimeSlicedUpdate, 10220, int32_t, AsyncUploadBufferSettings)
