/*
 * Stands in for a real graphics device in tests of the threaded client, keeping what each call
 * carried so that a test can check it once the calls have run. Calls are logged by name with
 * Record, and their arguments are boiled down to numbers in flat vectors, with buffers reduced to
 * a length and a byte sum. The helper function runs the same drawing code straight on the device
 * and then through a client with a worker thread, and hands back both lists of draws for
 * comparison. The fixture makes the device layer build this recorder in place of the null device.
 * Recorded data belongs to the device, so it must be read or moved out before the client that owns
 * the device goes away.
 */
#pragma once
// Shared by the threaded device's tests: a recording threadable device that also keeps
// what the uploads and plug-in events carried, and a fixture that resets the device layer.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBatchList.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Overrides come in two kinds: some forward to the base class and then note extra values, others
// only log and do no work. The vectors have no locking, so a test that runs the device on a render
// thread should let that thread finish its calls before reading them.
class UploadRecordingDevice : public RecordingGfxThreadableDevice
{
public:
    // One texture upload reduced to values that outlive the call, since the source bytes
    // themselves are not kept.
    struct Upload
    {
        // Points at a string literal, so nothing owns or frees it. Compare it as text, not by
        // address.
        const char* kind;
        size_t bytes;
        uint64_t sum;
    };
    std::vector<Upload> uploads;
    std::vector<int> pluginEvents;
    std::vector<int> createdPrograms;
    // The answer QueryValidState gives. The constructor marks the device as able to lose its
    // state, so setting this to false lets a test play a lost device.
    bool valid = true;

    UploadRecordingDevice() { SetCanLoseState(true); }
    bool QueryValidState() override { return valid; }
    // Adds up the bytes as a cheap fingerprint: {1, 2, 3} gives 6. Order does not count, so {3, 2,
    // 1} gives 6 as well, and a null pointer gives 0 whatever the size. The uint64_t start value
    // makes the sum run in 64 bits rather than in a byte.
    static uint64_t Sum(const uint8_t* data, size_t size) { return data == nullptr ? 0 : std::accumulate(data, data + size, uint64_t(0)); }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override
    {
        // The 2D upload goes through the base class too, while the two array uploads below are
        // noted in the uploads list alone.
        RecordingGfxThreadableDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
        uploads.push_back({"2D", dataSize, Sum(data, dataSize)});
    }
    void UploadTexture2DArray(TextureID, const uint8_t* data, size_t elementSize, int, int, int depth, GraphicsFormat, int, uint32_t) override
    {
        // The size handed in is for one slice, so the whole upload is that times the depth: 16
        // bytes and depth 3 are kept as 48. The sum reads that many bytes, so the data must hold
        // every slice.
        uploads.push_back({"2DArray", elementSize * size_t(depth), Sum(data, elementSize * size_t(depth))});
    }
    void UploadTextureCubeArray(TextureID, const uint8_t* data, size_t elementSize, int, int cubeCount, GraphicsFormat, int, uint32_t) override
    {
        // A cube has six faces and the size handed in is for one face: 16 bytes and 2 cubes make
        // 16 * 2 * 6 = 192 bytes.
        uploads.push_back({"CubeArray", elementSize * size_t(cubeCount) * 6, Sum(data, elementSize * size_t(cubeCount) * 6)});
    }
    void IssuePluginEvent(int eventId) override { pluginEvents.push_back(eventId); }
    // The client asks for surface texture ids on the main thread while the render thread
    // runs the device, so this stays out of the call log.
    TextureID EnsureSurfaceTextureID(RenderSurfaceBase* surface) override
    {
        // An id is handed out on the first request only, so later requests for the same surface
        // return the same one. A null surface gets a default TextureID.
        if (surface != nullptr && !surface->textureID.IsValid())
            surface->textureID = AllocateTextureID();
        return surface != nullptr ? surface->textureID : TextureID();
    }
    // A readback that succeeds, noting whether its thread was the render thread then.
    int readbacks = 0;
    bool readbackOnRenderThread = false;
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override
    {
        ++readbacks;
        readbackOnRenderThread = IsRenderThread();
        // Success is reported without touching the image, so a test can check the call and its
        // thread but not the pixels.
        return true;
    }
    GpuProgram* CreateGpuProgram(int programType, const uint8_t*, size_t, GpuProgramCreateInfo&) override
    {
        createdPrograms.push_back(programType);
        // Only the program type is kept. The caller gets null, so code under test has no program
        // object to work with afterwards.
        return nullptr;
    }
    // GPU fences: held back while gpuFencesPass is false; the thread of each question kept.
    std::atomic<bool> gpuFencesPass{true};
    // Holds the answer for the latest HasGpuFencePassed call only, as each call overwrites it.
    bool fenceAskedOnRenderThread = false;
    int releasedGpuFences = 0;
    void InsertGpuFence(GpuFenceNode*, int) override { Record("InsertGpuFence"); }
    bool HasGpuFencePassed(GpuFenceNode*) override
    {
        Record("HasGpuFencePassed");
        fenceAskedOnRenderThread = IsRenderThread();
        // The flag is atomic so that a test can open or close the gate from its own thread while
        // the render thread keeps asking.
        return gpuFencesPass.load();
    }
    void ReleaseGpuFence(GpuFenceNode*) override { Record("ReleaseGpuFence"); ++releasedGpuFences; }
    // Geometry jobs, batches and skinning: logged with what a test checks of them; jobs
    // are not run.
    void Note(const char* name) { Record(name); }
    // Logs the request under its own name, then lets the base class supply the buffer, so the
    // caller gets whatever the base returns.
    GfxBuffer* ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride) override
    {
        Record("ReserveDynamicBufferSpace");
        return RecordingGfxThreadableDevice::ReserveDynamicBufferSpace(bufferKind, count, stride);
    }
    // One flat list shared by the geometry job, dynamic batch and skinning calls, with no
    // separator between calls. Each call adds a fixed number of entries, for example three for
    // DrawBuffersAfterGeometryJobs and one for WaitOnGeometryJobFence, so a test reads it together
    // with the order of the calls. Adding a value to one call shifts everything after it.
    std::vector<uint32_t> jobValues;
    // Runs on the render thread at the end of each finish, when set.
    void (*finishHook)(void* data) = nullptr;
    // Passed to finishHook unchanged. The device does not own it, so it must stay valid for as
    // long as the hook is set.
    void* finishHookData = nullptr;
    void Finish() override
    {
        // The base finish comes first, so the hook sees the device with that work already done.
        RecordingGfxThreadableDevice::Finish();
        if (finishHook != nullptr)
            finishHook(finishHookData);
    }
    // What each state bind, viewport and scissor rectangle got, in call order: the state
    // object's address (and the stencil reference), or the rectangle's four values.
    std::vector<int64_t> boundValues;
    void SetBlendState(const DeviceBlendState* state) override { RecordingGfxThreadableDevice::SetBlendState(state); boundValues.push_back(int64_t(uintptr_t(state))); }
    void SetDepthState(const DeviceDepthState* state) override { RecordingGfxThreadableDevice::SetDepthState(state); boundValues.push_back(int64_t(uintptr_t(state))); }
    void SetRasterState(const DeviceRasterState* state) override { RecordingGfxThreadableDevice::SetRasterState(state); boundValues.push_back(int64_t(uintptr_t(state))); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        RecordingGfxThreadableDevice::SetStencilState(state, stencilRef);
        // Two entries go in here, where the blend, depth and raster binds add one each and a
        // rectangle adds four. Keep that in mind when indexing into boundValues.
        boundValues.insert(boundValues.end(), {int64_t(uintptr_t(state)), stencilRef});
    }
    void SetViewport(const RectInt& rect) override
    {
        RecordingGfxThreadableDevice::SetViewport(rect);
        boundValues.insert(boundValues.end(), {rect.x, rect.y, rect.width, rect.height});
    }
    void SetScissorRect(const RectInt& rect) override
    {
        RecordingGfxThreadableDevice::SetScissorRect(rect);
        boundValues.insert(boundValues.end(), {rect.x, rect.y, rect.width, rect.height});
    }
    // The index count of each draw's first range, in the order the draws ran.
    std::vector<uint32_t> drawnIndexCounts;
    // Runs at each draw of buffers, when set.
    void (*drawHook)(void* data) = nullptr;
    void* drawHookData = nullptr;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* declaration) override
    {
        RecordingGfxThreadableDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        // Noted before the hook runs, so a hook can already see this draw's index count here,
        // while its entry in drawnInputs is added only after the hook returns. A draw without
        // ranges is noted as 0.
        drawnIndexCounts.push_back(rangeCount > 0 ? ranges[0].indexCount : 0);
        if (drawHook != nullptr)
            drawHook(drawHookData);
        // Five values open the entry, then come two for each stream and eight for each range. A
        // draw with 2 streams and 1 range gives 5 + 4 + 8 = 17 values. Because the stream and
        // range counts are in the opening part, two entries that are equal describe the same
        // layout. Buffers and declarations are kept as addresses, so entries compare equal only
        // when both runs used the same objects.
        std::vector<uint64_t> draw = {uint64_t(uintptr_t(indexBuffer)), indexSize, uint64_t(streamCount), uint64_t(rangeCount), uint64_t(uintptr_t(declaration))};
        for (int i = 0; i < streamCount; ++i)
            draw.insert(draw.end(), {uint64_t(uintptr_t(streams[i].buffer)), streams[i].stride});
        for (int i = 0; i < rangeCount; ++i)
        {
            const DrawBuffersRange& range = ranges[i];
            draw.insert(draw.end(), {uint64_t(range.topology), range.firstIndexByte, range.indexCount, range.baseVertex, range.firstVertex, range.vertexCount,
                                        range.instanceCount, range.instanceOffset});
        }
        drawnInputs.push_back(std::move(draw));
    }
    // Every value each draw got (index buffer and size, counts, declaration, then each
    // stream's buffer and stride and each range's fields), in the order the draws ran.
    std::vector<std::vector<uint64_t>> drawnInputs;
    void DrawBuffersAfterGeometryJobs(GeometryJobFence fence, const GeometryJobDrawArgs&, const DrawBuffersRange* ranges, int rangeCount) override
    {
        Record("DrawBuffersAfterGeometryJobs");
        // The index count comes from the last range, not the first, so a range array that was cut
        // short or shifted on its way here shows up. With no ranges the entry is 0.
        jobValues.insert(jobValues.end(), {fence, uint32_t(rangeCount), rangeCount > 0 ? ranges[rangeCount - 1].indexCount : 0});
    }
    void ScheduleGeometryJobs(GeometryJobFunction, const GeometryJobInstruction* instructions, uint32_t count) override
    {
        Record("ScheduleGeometryJobs");
        // As with ranges, the last instruction stands for the array: its vertex size is right only
        // if the array arrived whole. An empty array gives 0.
        jobValues.insert(jobValues.end(), {count, count > 0 ? instructions[count - 1].vertexSize : 0});
    }
    void ScheduleDynamicGeometryJobs(GeometryJobFence fence, GeometryJobForEachFunction, GeometryJobFunction, GeometryJobCombine, void*, DynamicGeometryJobRecord*, uint32_t count,
        GfxBuffer*, GfxBuffer*) override
    {
        Record("ScheduleDynamicGeometryJobs");
        jobValues.insert(jobValues.end(), {fence, count});
    }
    void WaitOnGeometryJobFence(GeometryJobFence& fence) override
    {
        Record("WaitOnGeometryJobFence");
        // The fence has to be noted before the next line resets it. The parameter is a reference,
        // so the reset reaches the caller's variable and marks the fence as waited on.
        jobValues.push_back(fence);
        fence = kNoGeometryJobFence;
    }
    void WaitOnAllGeometryJobFences(uint32_t fenceCount) override { Record("WaitOnAllGeometryJobFences"); jobValues.push_back(fenceCount); }
    bool BeginDynamicBatch(const GfxDynamicBatchSetup& setup) override { Record("BeginDynamicBatch"); jobValues.push_back(setup.vertexCapacity); return true; }
    void AddDynamicBatchMesh(const GfxDynamicBatchMesh& mesh) override { Record("AddDynamicBatchMesh"); jobValues.push_back(mesh.vertexCount); }
    void EndDynamicBatch(int transformType) override { Record("EndDynamicBatch"); jobValues.push_back(uint32_t(transformType)); }
    void CountSetPassCall() override { Record("CountSetPassCall"); }
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer*) override { Record("InitGPUSkinPoseBuffer"); }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) override { Record("DeleteGPUSkinPoseBuffer"); }
    void UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f* poses, int boneCount) override
    {
        Record("UpdateGPUSkinPoseBuffer");
        // Takes one element of the last bone's matrix as proof that the whole pose array arrived.
        // The float is cut to a whole number, so 7.5 is kept as 7, and tests do best with small
        // whole values.
        jobValues.insert(jobValues.end(), {uint32_t(boneCount), boneCount > 0 ? uint32_t(poses[boneCount - 1].m_Data[12]) : 0});
    }
    void SkinOnGPU(const GPUSkinningInfo& info, bool lastThisFrame) override
    {
        Record("SkinOnGPU");
        // Adds four entries: stream count, stride of the last stream, offset of the first channel,
        // and the last-this-frame flag as 0 or 1. The value 0xFFFF marks a call without a layout,
        // which keeps it apart from a layout whose first offset is 0.
        jobValues.insert(jobValues.end(), {uint32_t(info.streamCount), info.streamCount > 0 ? info.streams[info.streamCount - 1].stride : 0,
            info.layout != nullptr ? uint32_t(info.layout->channels[0].offset) : 0xFFFFu, uint32_t(lastThisFrame)});
    }
    void UpdateComputeSkinPoseBuffer(GPUSkinPoseBuffer*, SkinPoseJobData*) override { Record("UpdateComputeSkinPoseBuffer"); }
    // Passes, samples, texture copies, names, contexts and VR: logged with what a test checks.
    std::vector<std::string> names;
    // Flat like jobValues, with no separators, and shared by render passes, sample states, texture
    // copies, sparse tiles and VR calls.
    std::vector<int64_t> values;
    RenderSurfaceBase* firstAttachment = nullptr;
    void BeginRenderPass(const RenderPassSetup& pass) override { Record("BeginRenderPass"); firstAttachment = pass.attachments[0].surface; values.push_back(pass.subPassCount); }
    // The index is asked from the device itself at this moment, as the call has no argument to
    // log.
    void NextSubPass() override { Record("NextSubPass"); values.push_back(GetCurrentSubPass()); }
    void EndRenderPass() override { Record("EndRenderPass"); }
    void SetGpuSampleState(GpuSampleRecord*, int state) override { Record("SetGpuSampleState"); values.push_back(state); }
    void BeginGpuSample(GpuSampleRecord*) override { Record("BeginGpuSample"); }
    void EndGpuSample(GpuSampleRecord*) override { Record("EndGpuSample"); }
    void IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params) override
    {
        Record("IssuePluginCustomTextureUpdate");
        values.push_back(params.parameters[47]);
    }
    void CopyTextureRegion(TextureID source, int, int, int, int x, int, int, int height, TextureID destination, int, int, int, int, int destinationY) override
    {
        Record("CopyTextureRegion");
        values.insert(values.end(), {int64_t(source.m_ID), x, height, int64_t(destination.m_ID), destinationY});
    }
    SparseTextureInfo CreateSparseTexture(TextureID, int width, int height, GraphicsFormat, int) override
    {
        Record("CreateSparseTexture");
        SparseTextureInfo info;
        // The two divisors differ, so a square texture still gets tiles of unequal sides and a
        // swapped width and height shows: 256 by 256 gives tiles of 64 by 32.
        info.tileWidth = width / 4;
        info.tileHeight = height / 8;
        return info;
    }
    void UploadSparseTextureTile(TextureID, int tileX, int, int, const uint8_t* data, size_t dataSize, int) override
    {
        Record("UploadSparseTextureTile");
        // The last entry is 1 for null data. Without it a null tile could not be told from one
        // filled with zeros, since Sum gives 0 for both.
        values.insert(values.end(), {tileX, int64_t(dataSize), int64_t(Sum(data, dataSize)), data == nullptr ? 1 : 0});
    }
    // Copies the name into a std::string, so it stays readable after the caller's buffer is gone.
    // Null becomes the text "<null>", as a std::string must not be built from a null pointer.
    void NoteName(const char* kind, const char* name) { Record(kind); names.push_back(name != nullptr ? name : "<null>"); }
    void SetTextureName(TextureID, const char* name) override { NoteName("SetTextureName", name); }
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override
    {
        NoteName("SetRenderSurfaceName", name);
        namedSurface = surface;
    }
    RenderSurfaceBase* namedSurface = nullptr;
    void SetBufferName(GfxBuffer*, const char* name) override { NoteName("SetBufferName", name); }
    void SetGpuProgramName(GpuProgram*, const char* name) override { NoteName("SetGpuProgramName", name); }
    // A context (or a frame) that changes the back buffer's width to its own number.
    void ActivateContext(void* context) override
    {
        Record("ActivateContext");
        // The context pointer is used as a plain number and never followed: a context made from
        // the number 640 sets the width to 640. A caller can then tell from the surface whether
        // the switch has already run. Without a back buffer surface only the call is logged.
        if (RenderSurfaceBase* back = GetBackBufferColorSurface().object)
            back->width = int(reinterpret_cast<intptr_t>(context));
    }
    // The width PrepareBackBuffersForFrame gives the back buffer. Left at 0, each such call sets
    // the width to 0.
    int nextFrameWidth = 0;
    void PrepareBackBuffersForFrame() override
    {
        Record("PrepareBackBuffersForFrame");
        if (RenderSurfaceBase* back = GetBackBufferColorSurface().object)
            back->width = nextFrameWidth;
    }
    void BindVRFramebuffer(int eye) override { Record("BindVRFramebuffer"); values.push_back(eye); }
    void UnbindVRFramebuffer() override { Record("UnbindVRFramebuffer"); }
    void SetSinglePassStereo(int mode) override { Record("SetSinglePassStereo"); values.push_back(mode); }
    void NotifyVRDevice(int request, intptr_t argument) override { Record("NotifyVRDevice"); values.insert(values.end(), {request, int64_t(argument)}); }
    // Compute, readback and procedural draws: logged with the values a test checks. Programs
    // and constant buffers get numbers of their own, so a test sees which real object a
    // call was handed.
    std::vector<int64_t> computeValues;
    // Starts each entry in computeValues with -1, so calls with varying numbers of values can be
    // told apart. A counter value of 7 is stored as -1, 7, and CopyBuffer, which has nothing to
    // note, as a lone -1.
    void NoteCompute(const char* name, std::initializer_list<int64_t> items)
    {
        Record(name);
        computeValues.push_back(-1);
        computeValues.insert(computeValues.end(), items);
    }
    void SetComputeBufferData(GfxBuffer*, const void* data, size_t size, size_t offset) override
    {
        NoteCompute("SetComputeBufferData", {int64_t(size), int64_t(offset), int64_t(Sum(static_cast<const uint8_t*>(data), size))});
    }
    bool computeReadOnRenderThread = false;
    void GetComputeBufferData(GfxBuffer*, void* destination, size_t size, size_t offset) override
    {
        NoteCompute("GetComputeBufferData", {int64_t(size), int64_t(offset)});
        computeReadOnRenderThread = IsRenderThread();
        // Fills the destination with a pattern that depends on the offset, so a test can check
        // both that the bytes came back and that the offset was passed on. It wraps at 256: offset
        // 250 and size 8 give 250 to 255, then 0 and 1.
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(destination)[i] = uint8_t(offset + i);
    }
    void SetComputeBufferCounterValue(GfxBuffer*, uint32_t value) override { NoteCompute("SetComputeBufferCounterValue", {value}); }
    void CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t byteOffset) override { NoteCompute("CopyComputeBufferCount", {byteOffset}); }
    void CopyBuffer(GfxBuffer*, GfxBuffer*) override { NoteCompute("CopyBuffer", {}); }
    // What a request or an update leaves in the real record's status.
    int32_t readbackStatus = 0;
    // Creating and deleting go on to the base class, so the record is a real one whose status the
    // request and update calls below can write.
    GfxAsyncReadbackData* CreateAsyncReadbackData() override { Record("CreateAsyncReadbackData"); return RecordingGfxThreadableDevice::CreateAsyncReadbackData(); }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override { Record("DeleteAsyncReadbackData"); RecordingGfxThreadableDevice::DeleteAsyncReadbackData(data); }
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request) override
    {
        NoteCompute("RequestAsyncReadback", {request.width, request.mipLevel});
        // The status is written during the request itself. A test that wants a request to stay
        // open and complete later changes readbackStatus between the request and the update.
        data->status = readbackStatus;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        Record("UpdateAsyncReadbackData");
        data->status = readbackStatus;
    }
    void SetRandomWriteTarget(int index, TextureID texture, int mipLevel) override { NoteCompute("SetRandomWriteTarget", {index, texture.m_ID, mipLevel}); }
    void SetRandomWriteTargetBuffer(int index, GfxBuffer*) override { NoteCompute("SetRandomWriteTargetBuffer", {index}); }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    // Handles count up from here, so the first program is 100 and the next 101. They start above 0
    // because DestroyComputeProgram writes 0 to mean no program.
    ComputeProgramHandle nextComputeProgram = 100;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override
    {
        NoteName("CreateComputeProgram", label);
        // Writes the -1 marker by hand, because NoteName has already logged the call and
        // NoteCompute would log it a second time.
        computeValues.insert(computeValues.end(), {-1, int64_t(codeSize), int64_t(Sum(code, codeSize))});
        return nextComputeProgram++;
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        // Must come before the handle is cleared, or the log would show 0 instead of the program
        // that was destroyed.
        NoteCompute("DestroyComputeProgram", {int64_t(program)});
        program = 0;
    }
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelRecord&, bool& resourcesResolved) override
    {
        NoteCompute("ResolveComputeProgramResources", {int64_t(program)});
        // Tells the caller through its own flag that the resources are resolved. The kernel record
        // is left as it was.
        resourcesResolved = true;
    }
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* outHandles) override
    {
        Record("CreateComputeConstantBuffers");
        // The handle is built from the size, so sizes 16 and 64 give 1016 and 1064. Later calls
        // that log the handle then show which buffer they were given, as long as a test uses
        // different sizes.
        for (int i = 0; i < count; ++i)
            outHandles[i] = 1000 + sizes[i];
    }
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override
    {
        // Writes just the marker and the call name. The handles follow one by one, since their
        // number is known only at run time, and they are not cleared here.
        NoteCompute("DestroyComputeConstantBuffers", {});
        for (int i = 0; i < count; ++i)
            computeValues.push_back(int64_t(handles[i]));
    }
    void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data, const uint32_t* sizes,
        const uint32_t* offsets, const int* bindPoints) override
    {
        // The entry is the marker, four totals, then four values for each buffer, so 2 buffers
        // take 1 + 4 + 8 = 13 places. The sum covers the whole data block, not each buffer's part.
        NoteCompute("UpdateComputeConstantBuffers", {count, dirtyMask, int64_t(totalSize), int64_t(Sum(data, totalSize))});
        for (int i = 0; i < count; ++i)
            computeValues.insert(computeValues.end(), {int64_t(handles[i]), sizes[i], offsets[i], bindPoints[i]});
    }
    void BindComputeResourceList(const ComputeResourceList& list) override
    {
        // Logs each count with values from the last element of the matching array, which is the
        // first to go wrong if an array was copied short.
        NoteCompute("BindComputeResourceList", {list.textureCount, list.textureSamplerBindPoints[list.textureCount - 1], list.builtinSamplerCount,
            list.builtinSamplerBindPoints[list.builtinSamplerCount - 1], list.bufferCount, int64_t(list.bufferExtras[list.bufferCount - 1]), list.uavCount,
            list.uavMipLevels[list.uavCount - 1], list.uavBindPoints[list.uavCount - 1], int64_t(list.uavExtras[list.uavCount - 1])});
    }
    void UpdateComputeResources(ComputeProgramHandle program) override { NoteCompute("UpdateComputeResources", {int64_t(program)}); }
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override { NoteCompute("DispatchComputeProgram", {int64_t(program), x, y, z}); }
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, GfxBuffer*, uint32_t byteOffset) override
    {
        NoteCompute("DispatchComputeProgramIndirect", {int64_t(program), byteOffset});
    }
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override { NoteCompute("DrawProcedural", {int64_t(topology), vertexCount, instanceCount}); }
    void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer*, uint32_t byteOffset) override { NoteCompute("DrawProceduralIndirect", {int64_t(topology), byteOffset}); }
    void DrawProceduralIndexed(GfxBuffer*, GfxPrimitiveType topology, int indexCount, int instanceCount) override
    {
        NoteCompute("DrawProceduralIndexed", {int64_t(topology), indexCount, instanceCount});
    }
    void DrawProceduralIndexedIndirect(GfxBuffer*, GfxPrimitiveType topology, GfxBuffer*, uint32_t byteOffset) override
    {
        NoteCompute("DrawProceduralIndexedIndirect", {int64_t(topology), byteOffset});
    }
    // Constant-buffer uploads and batch draws, with the bytes and counts they carried.
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override
    {
        NoteCompute("UpdateConstantBuffer", {int64_t(key), int64_t(length), int64_t(Sum(static_cast<const uint8_t*>(data), length))});
    }
    void UpdateConstantBufferBindings(const ConstantBufferKey* keys, const uint32_t* sizes, int count) override
    {
        NoteCompute("UpdateConstantBufferBindings", {count});
        for (int i = 0; i < count; ++i)
            computeValues.insert(computeValues.end(), {int64_t(keys[i]), sizes[i]});
    }
    void DrawBatchList(const GfxBatchList& batch) override
    {
        // Nine values follow the marker, then two for each item, one for each range, one for each
        // texture, and one plus its stream count for each pass. With 2 items, 3 ranges, 1 texture
        // and 1 pass of 2 streams that is 1 + 9 + 4 + 3 + 1 + 3 = 21 places. The item count is
        // widened to size_t before the multiplication, so the byte count is not worked out in 32
        // bits.
        NoteCompute("DrawBatchList", {batch.itemCount, batch.rangeCount, batch.textureCount, batch.passCount, batch.itemDataSize, batch.itemReadSize, batch.dataSlots,
                                         batch.bufferSlots, int64_t(Sum(batch.itemData, size_t(batch.itemCount) * batch.itemDataSize))});
        for (uint32_t i = 0; i < batch.itemCount; ++i)
            computeValues.insert(computeValues.end(), {batch.items[i].flags, batch.items[i].rangeCount});
        for (uint32_t i = 0; i < batch.rangeCount; ++i)
            computeValues.push_back(batch.ranges[i].vertexCount);
        for (uint32_t i = 0; i < batch.textureCount; ++i)
            computeValues.push_back(batch.textures[i].texture.m_ID);
        for (uint32_t i = 0; i < batch.passCount; ++i)
        {
            // The stream count goes in before the strides, so a reader knows where this pass ends
            // and the next begins.
            computeValues.push_back(batch.passes[i].streamCount);
            for (int j = 0; j < batch.passes[i].streamCount; ++j)
                computeValues.push_back(batch.passes[i].streams[j].stride);
        }
    }
    // The surface a flags word was set on, so a test sees that the real one was handed over.
    std::vector<RenderSurfaceBase*> flaggedSurfaces;
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override
    {
        NoteCompute("SetRenderSurfaceFlags", {flags});
        flaggedSurfaces.push_back(surface);
    }
    void DrawBufferBatch(GfxBuffer*, const VertexStreamSource*, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*) override
    {
        // An empty range list is noted as -2, since -1 already marks the start of an entry.
        NoteCompute("DrawBufferBatch", {streamCount, rangeCount, rangeCount > 0 ? int64_t(ranges[rangeCount - 1].indexCount) : -2});
    }
    // Property sheets: the first float of each sheet, read while the call runs.
    std::vector<float> copiedSheetFloats;
    std::vector<float> sharedSheetFloats;
    // Gives -1 for a sheet with no floats, so tests should not use -1 as a real first value.
    static float FirstFloat(const ShaderPropertySheet& sheet) { return sheet.GetRangeEnd(kShaderPropFloat) > 0 ? sheet.GetFloat(0) : -1.0f; }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // The copied form also goes to the base class, while the shared form below is only logged.
        // Both read the float during the call, so a change made to the sheet later does not alter
        // what was noted.
        RecordingGfxThreadableDevice::SetShaderPropertiesCopied(properties);
        copiedSheetFloats.push_back(FirstFloat(properties));
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override
    {
        Record("SetShaderPropertiesShared");
        sharedSheetFloats.push_back(FirstFloat(properties));
    }
};

// The draws a recording device gets from `frames` called on it directly, and then from
// `frames` called on a threaded client in front of the same device (so that declarations
// it hands out are the same objects both times). Each is every value of every draw, in order.
struct DrawsDirectAndThreaded
{
    std::vector<std::vector<uint64_t>> direct;
    std::vector<std::vector<uint64_t>> threaded;
};
// The callable runs twice, so it must issue the same draws each time and not depend on state left
// by its first run. It receives a plain GfxDevice both times and cannot tell which one it has.
template<typename Frames>
DrawsDirectAndThreaded DrawDirectlyAndThroughAThreadedClient(Frames&& frames)
{
    DrawsDirectAndThreaded draws;
    // The client's worker deletes the device with itself.
    UploadRecordingDevice* real = new UploadRecordingDevice();
    frames(static_cast<GfxDevice&>(*real));
    draws.direct = std::move(real->drawnInputs);
    // A vector that was moved from is valid but its contents are unspecified, so it is emptied by
    // hand before the second run adds to it.
    real->drawnInputs.clear();
    // The render thread tells the real device when it starts, so the real device is this
    // one while the client runs, not whatever the test's fixture set.
    GfxDevice* const previousReal = GetUncheckedRealGfxDevice();
    SetRealGfxDevice(real);
    GfxDeviceClient client(true, GfxDeviceClient::kMainRingSize);
    client.SetRealDevice(real);
    // The direct run used the device on this thread. Ownership is given up before the worker
    // starts, because from then on the render thread is the one to run it.
    real->ReleaseThreadOwnership();
    client.StartWorkerThread();
    frames(static_cast<GfxDevice&>(client));
    // The client's calls reach the device on another thread, so the draws must all have run before
    // the next line takes them. Without this wait the list could be short or still growing.
    client.Finish();
    draws.threaded = std::move(real->drawnInputs);
    // Put back while the client still exists, so the global pointer does not keep the address of a
    // device that goes away with the client on return.
    SetRealGfxDevice(previousReal);
    return draws;
}

// Tests built on this create their devices through the normal factory path and then reach the
// recorder through s_LastDevice.
class GfxDeviceClientTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        InstallGfxDeviceClientFactory();
        // Set after the base setup and the factory installation, so that neither can overwrite it.
        GetGfxDeviceServices().createNullDevice = &CreateTestDevice;
        // These are static and outlive a single test, so both are reset here. Otherwise a failure
        // switched on by one test, or a pointer to its device, would carry over into the next.
        s_FailCreation = false;
        s_LastDevice = nullptr;
    }
    static GfxDevice* CreateTestDevice()
    {
        // Null plays a device that could not be created. s_LastDevice is left alone, so after a
        // failure it still holds the device from the last success, or null if there was none.
        if (s_FailCreation)
            return nullptr;
        s_LastDevice = new UploadRecordingDevice();
        return s_LastDevice;
    }
    static inline bool s_FailCreation = false;
    // An observing pointer only: the device belongs to whoever asked for it, and this must not be
    // used once that owner has deleted it.
    static inline UploadRecordingDevice* s_LastDevice = nullptr;
};
