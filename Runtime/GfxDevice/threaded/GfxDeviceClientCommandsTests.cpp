#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuFencePool.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"

namespace
{
// The calls of a log that a test looks for, in their order.
std::vector<std::string> CallsAmong(const std::vector<const char*>& calls, const std::vector<std::string>& wanted)
{
    const std::set<std::string> names(wanted.begin(), wanted.end());
    std::vector<std::string> found;
    for (const char* call : calls)
        if (names.count(call) != 0)
            found.push_back(call);
    return found;
}

GfxDeviceClient* CreateClient(GfxThreadingMode mode)
{
    return static_cast<GfxDeviceClient*>(CreateGfxDeviceForThreadingMode(kGfxRendererNull, mode));
}

// Stepped clocks for the frame statistics: seconds for the frame, ticks for the waits.
double s_StatsSeconds = 0.0;
std::atomic<uint64_t> s_StatsTicks{0};
double StatsSeconds() { return s_StatsSeconds; }
uint64_t StatsTicks() { return s_StatsTicks.load(); }
constexpr uint64_t kTicksPerSecond = 1000000000ull;

// One wait of `ticks` through a stream's wait hook, on the calling thread.
void Wait(void (*hook)(void*, bool), uint64_t ticks)
{
    hook(nullptr, true);
    s_StatsTicks += ticks;
    hook(nullptr, false);
}
}

// A GPU fence is inserted between the commands written around it, and the fence pool's
// question reaches the real device with ownership borrowed (the base device would answer
// "passed" for every fence).
TEST_F(GfxDeviceClientTest, GpuFencesReachTheRealDeviceBetweenTheCommandsAroundThem)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    GpuFenceNode node;
    client->SetViewport(RectInt{0, 0, 4, 4});
    client->InsertGpuFence(&node, 1);
    client->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    client->Finish();
    EXPECT_EQ(CallsAmong(real->Calls(), {"SetViewport", "InsertGpuFence", "Clear"}), (std::vector<std::string>{"SetViewport", "InsertGpuFence", "Clear"}));

    SetGfxDevice(client);
    GpuFencePool::Create();
    GpuFenceNode* fence = GpuFencePool::Get()->Acquire();
    fence->referenceCount.fetch_add(1);  // the test's own reference
    struct Step
    {
        bool passes;
        int32_t passCounter;
    };
    for (const Step& step : {Step{false, 1}, Step{false, 1}, Step{true, 2}, Step{true, 2}})
    {
        real->gpuFencesPass = step.passes;
        GpuFencePool::Get()->Poll();
        EXPECT_EQ(fence->passCounter.load(), step.passCounter);
        // Asked by the main thread while it held the device.
        EXPECT_TRUE(real->fenceAskedOnRenderThread);
    }
    EXPECT_EQ(real->CountCalls("HasGpuFencePassed"), 3) << "a passed fence leaves the pending list";
    real->gpuFencesPass = false;
    EXPECT_FALSE(client->HasGpuFencePassed(fence));
    GpuFencePool::Get()->Release(fence);
    GpuFencePool::Destroy();
    SetGfxDevice(nullptr);
    delete client;
}

// Each thread's frame time leaves out its waits for the other: the main thread's waits
// for ring space since BeginFrameStats, the render thread's waits for commands.
TEST_F(GfxDeviceClientTest, FrameTimesLeaveOutEachThreadsWaits)
{
    SetTimerConversion(1, 1);
    GetGfxDeviceServices().getElapsedSeconds = &StatsSeconds;
    SetGfxWaitTickSource(&StatsTicks);
    struct Case
    {
        uint64_t waitBeforeBegin;
        uint64_t waitInFrame;
        float expectedMainTime;
    };
    const Case cases[] = {
        {0, 0, 2.0f},
        {0, kTicksPerSecond / 4, 1.75f},
        {kTicksPerSecond, kTicksPerSecond / 2, 1.5f},  // a wait before the frame does not count
    };
    for (const Case& c : cases)
    {
        GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
        void (*mainHook)(void*, bool) = client->GetMainStream()->writerSleepNotify;
        ASSERT_NE(mainHook, nullptr);
        Wait(mainHook, c.waitBeforeBegin);
        s_StatsSeconds = 10.0;
        client->BeginFrameStats();
        Wait(mainHook, c.waitInFrame);
        s_StatsSeconds = 12.0;
        client->EndFrameStats();
        client->Finish();
        EXPECT_FLOAT_EQ(client->GetFrameStats().GetRenderTime(), c.expectedMainTime) << c.waitInFrame;
        delete client;
    }

    // The render thread's side, stepped on this thread: its waits come through the ring's
    // reader hook, which the worker installs.
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
    GfxDeviceWorker worker(&ring);
    UploadRecordingDevice* device = new UploadRecordingDevice();
    worker.SetRealDevice(device);
    ASSERT_NE(ring.readerSleepNotify, nullptr);
    auto run = [&](int32_t id) {
        const int32_t words[] = {id, kGfxCmd_Quit};
        ThreadedStreamBuffer stream(words, sizeof(words));
        worker.RunCommandBuffer(stream);
        worker.WaitForCompletion();
    };
    Wait(ring.readerSleepNotify, kTicksPerSecond);
    s_StatsSeconds = 20.0;
    run(kGfxCmd_BeginFrameStats);
    Wait(ring.readerSleepNotify, kTicksPerSecond / 2);
    s_StatsSeconds = 22.0;
    run(kGfxCmd_EndFrameStats);
    EXPECT_FLOAT_EQ(device->GetFrameStats().GetRenderTime(), 1.5f);

    SetGfxWaitTickSource(nullptr);
    ResetGfxThreadWaitTicks();
    InitializeTimerConversion();
}

// A program set crosses with each present stage's values packed from the sheets as they
// were at the call; the client answers which stages are active.
TEST_F(GfxDeviceClientTest, ShaderProgramsCarryTheValuesTheSheetsHadAtTheCall)
{
    TestPropertyNames::Install();
    const int colorId = TestPropertyNames::Id("_Color");
    GpuProgramParamSet params;
    params.AddVectorParam("_Color", 0, 0, 0, 4, -1, -1, nullptr);
    params.MakeReady();
    GpuProgram glsl;
    glsl.m_ProgramKind = kGlslProgramKind;
    GpuProgram geometry;
    ShaderPropertySheet local(kMemTempAlloc);
    local.SetVector(colorId, Vector4f(1, 2, 3, 4));
    dynamic_array<uint8_t> expected(kMemTempAlloc);
    const PropertySheetGpuValues values(&local);
    params.WriteAllValues(&values, nullptr, nullptr, expected);

    struct Case
    {
        GfxThreadingMode mode;
        int stage;
        GpuProgram* program;
        bool active[6];
    };
    const Case cases[] = {
        {kGfxThreadingModeThreaded, 1, &glsl, {false, true, true, false, false, false}},
        {kGfxThreadingModeThreaded, 3, &geometry, {false, false, false, true, false, false}},
        {kGfxThreadingModeNonThreadedClient, 1, &glsl, {false, true, true, false, false, false}},
    };
    for (const Case& c : cases)
    {
        GfxDeviceClient* client = CreateClient(c.mode);
        UploadRecordingDevice* real = s_LastDevice;
        GfxShaderProgramSet programs;
        programs.programs[c.stage] = c.program;
        programs.params[c.stage] = &params;
        local.SetVector(colorId, Vector4f(1, 2, 3, 4));
        client->SetShadersMainThread(programs, &local, nullptr);
        local.SetVector(colorId, Vector4f(9, 9, 9, 9));
        for (int stage = 0; stage < 6; ++stage)
            EXPECT_EQ(client->IsShaderStageActive(stage), c.active[stage]) << stage;
        client->Finish();
        EXPECT_EQ(real->CountCalls("SetShadersThreadable"), 1);
        if (c.mode == kGfxThreadingModeThreaded)
        {
            const std::vector<uint8_t>& packed = real->GetLastPackedValues(c.stage);
            EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), packed);
        }
        else
            EXPECT_EQ(real->GetLastLocalProperties(), &local) << "the direct path hands the sheets over";
        delete client;
    }
}

// A copied sheet may change or go at once; a shared one stays alive until the render
// thread has applied it; an empty one is never sent; a display list copies shared sheets,
// since it may run many times.
TEST_F(GfxDeviceClientTest, PropertySheetsAreCopiedOrKeptAliveUntilApplied)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    ShaderPropertySheet empty(kMemTempAlloc);
    ShaderPropertySheet copied(kMemTempAlloc);
    copied.SetFloat(5, 1.5f);
    client->SetShaderPropertiesCopied(empty);
    client->SetShaderPropertiesShared(empty);
    client->SetShaderPropertiesCopied(copied);
    copied.SetFloat(5, 7.0f);
    ShaderPropertySheet* shared = NuvroNew<ShaderPropertySheet>(kMemTempAlloc, kMemTempAlloc);
    shared->SetFloat(6, 2.5f);
    client->SetShaderPropertiesShared(*shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    shared->Release();  // the owner lets go; the command keeps it
    client->Finish();
    EXPECT_EQ(real->copiedSheetFloats, std::vector<float>{1.5f});
    EXPECT_EQ(real->sharedSheetFloats, std::vector<float>{2.5f});
    delete client;

    GfxDeviceClient* lister = CreateClient(kGfxThreadingModeNonThreadedClient);
    real = s_LastDevice;
    ShaderPropertySheet* kept = NuvroNew<ShaderPropertySheet>(kMemTempAlloc, kMemTempAlloc);
    kept->SetFloat(6, 3.5f);
    ASSERT_TRUE(lister->BeginRecording());
    lister->SetShaderPropertiesShared(*kept);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(lister->EndRecording(&list, nullptr));
    list->Call(nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(real->copiedSheetFloats, (std::vector<float>{3.5f, 3.5f}));
    EXPECT_TRUE(real->sharedSheetFloats.empty());
    list->Release();
    kept->Release();
    delete lister;
}

namespace
{
UploadRecordingDevice* s_ReleasingDevice = nullptr;
bool s_ReleasedOnRenderThread = false;
void NoteMeshDataRelease(SharedMeshData*)
{
    s_ReleasedOnRenderThread = IsRenderThread();
    s_ReleasingDevice->Note("ReleaseSharedMeshData");
}
}

// Geometry jobs, dynamic batches, skinning and shared-data releases reach the real device
// on the render thread in the order they were made; what the caller may reuse at once
// (pose matrices, skinning streams and layout) travels copied, a fence wait clears the
// caller's fence, and the shared chunk comes back from the render thread.
TEST_F(GfxDeviceClientTest, GeometryJobsBatchesAndSkinningRunOnTheRenderThreadInOrder)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    s_ReleasingDevice = real;
    SetSharedMeshDataReleaser(&NoteMeshDataRelease);

    GfxBuffer* chunk = client->ReserveDynamicBufferSpace(0, 16, 32);
    ASSERT_NE(chunk, nullptr);
    GeometryJobFence fence = 3;
    GeometryJobFence none = kNoGeometryJobFence;
    GeometryJobInstruction instructions[2];
    instructions[1].vertexSize = 96;
    DrawBuffersRange ranges[2];
    ranges[1].indexCount = 12;
    GfxDynamicBatchSetup setup;
    setup.vertexCapacity = 40;
    GfxDynamicBatchMesh mesh;
    mesh.vertexCount = 7;
    GPUSkinPoseBuffer pose;
    // Only the releaser sees the record, and only its address.
    int meshBody = 0;
    SharedMeshData* meshData = reinterpret_cast<SharedMeshData*>(&meshBody);
    {
        Matrix4x4f poses[2];
        poses[1].m_Data[12] = 5.0f;
        VertexStreamSource streams[2];
        streams[1].stride = 44;
        VertexChannelsInfo layout;
        layout.channels[0].offset = 9;
        GPUSkinningInfo info;
        info.streams = streams;
        info.streamCount = 2;
        info.layout = &layout;
        client->InitGPUSkinPoseBuffer(&pose);
        client->UpdateGPUSkinPoseBuffer(&pose, poses, 2);
        client->SkinOnGPU(info, true);
        poses[1].m_Data[12] = 0.0f;
        streams[1].stride = 0;
        layout.channels[0].offset = 0;
    }
    client->ScheduleGeometryJobs(nullptr, instructions, 2);
    client->ScheduleDynamicGeometryJobs(fence, nullptr, nullptr, nullptr, nullptr, nullptr, 4, chunk, nullptr);
    client->WaitOnGeometryJobFence(none);
    client->WaitOnGeometryJobFence(fence);
    EXPECT_EQ(fence, kNoGeometryJobFence);
    client->WaitOnGeometryJobFence(fence);
    client->DrawBuffersAfterGeometryJobs(5, GeometryJobDrawArgs(), ranges, 2);
    EXPECT_TRUE(client->BeginDynamicBatch(setup));
    client->AddDynamicBatchMesh(mesh);
    client->EndDynamicBatch(2);
    client->CountSetPassCall();
    client->WaitOnAllGeometryJobFences(6);
    client->UpdateComputeSkinPoseBuffer(&pose, nullptr);
    client->ReleaseSharedMeshData(meshData);
    client->DeleteGPUSkinPoseBuffer(&pose);
    client->Finish();

    const std::vector<std::string> expected = {"ReserveDynamicBufferSpace", "InitGPUSkinPoseBuffer", "UpdateGPUSkinPoseBuffer", "SkinOnGPU", "ScheduleGeometryJobs",
        "ScheduleDynamicGeometryJobs", "WaitOnGeometryJobFence", "DrawBuffersAfterGeometryJobs", "BeginDynamicBatch", "AddDynamicBatchMesh", "EndDynamicBatch",
        "CountSetPassCall", "WaitOnAllGeometryJobFences", "UpdateComputeSkinPoseBuffer", "ReleaseSharedMeshData", "DeleteGPUSkinPoseBuffer"};
    EXPECT_EQ(CallsAmong(real->Calls(), expected), expected);
    const std::vector<uint32_t> values = {2, 5, 2, 44, 9, 1, 2, 96, 3, 4, 3, 5, 2, 12, 40, 7, 2, 6};
    EXPECT_EQ(real->jobValues, values);
    EXPECT_TRUE(s_ReleasedOnRenderThread);
    EXPECT_EQ(real->ReserveDynamicBufferSpace(0, 16, 32), chunk) << "the caller got the render thread's chunk";

    // A display list that releases data runs once and is not kept.
    real->ClearCalls();
    ASSERT_TRUE(client->BeginRecording());
    client->ReleaseSharedMeshData(meshData);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(client->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    client->Finish();
    EXPECT_EQ(real->CountCalls("ReleaseSharedMeshData"), 1);
    SetSharedMeshDataReleaser(nullptr);
    delete client;
}

// Native render passes, GPU samples, plug-in texture updates, texture region copies,
// sparse textures, debug names and the VR calls reach the real device on the render
// thread in their order, with what the caller may reuse at once copied; a sparse texture
// and a context switch are answered before the call returns.
TEST_F(GfxDeviceClientTest, PassesSamplesNamesAndVRCallsCrossInOrder)
{
    GetGraphicsCaps().hasNativeRenderPass = true;
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    RenderSurfaceHandle color = client->CreateRenderColorSurface(TextureID(), 16, 16, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(TextureID(), 16, 16, 1, 1, kTexDim2D, DepthBufferFormat(2), 0);
    client->SetBackBufferColorDepthSurface(color.object, depth.object);
    client->Finish();
    real->ClearCalls();

    RenderSurfaceHandle target = client->CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
    RenderPassSetup pass;
    pass.attachmentCount = 1;
    pass.attachments[0].surface = target.object;
    pass.subPassCount = 2;
    pass.subPasses[0].colorCount = 1;
    pass.subPasses[1].colorCount = 1;
    StartRenderPass(*client, pass);
    EXPECT_EQ(client->GetActiveRenderColorSurface(0).object, target.object) << "answered from the client's pass";
    EXPECT_EQ(client->GetActiveRenderColorSurface(1).object, nullptr);
    AdvanceSubPass(*client);
    FinishRenderPass(*client);

    GpuSampleRecord sample;
    client->BeginGpuSample(&sample);
    client->SetGpuSampleState(&sample, 3);
    client->EndGpuSample(&sample);
    GfxPluginCustomTextureUpdateParams update;
    update.parameters[47] = 9;
    client->IssuePluginCustomTextureUpdate(update);
    update.parameters[47] = 0;
    client->CopyTextureRegion(TextureID(5), 0, 0, 0, 1, 2, 3, 4, TextureID(6), 0, 0, 0, 7, 8);
    const SparseTextureInfo info = client->CreateSparseTexture(TextureID(7), 64, 64, GraphicsFormat(4), 1);
    EXPECT_EQ(info.tileWidth, 16);
    EXPECT_EQ(info.tileHeight, 8);
    std::vector<uint8_t> tile(12, 2);
    client->UploadSparseTextureTile(TextureID(7), 1, 0, 0, tile.data(), tile.size(), 4);
    std::fill(tile.begin(), tile.end(), 0);
    client->UploadSparseTextureTile(TextureID(7), 2, 0, 0, nullptr, 0, 4);
    char name[] = "Shadow map";
    client->SetTextureName(TextureID(7), name);
    client->SetRenderSurfaceName(target.object, name);
    client->SetBufferName(nullptr, nullptr);
    client->SetGpuProgramName(nullptr, "Blit");
    name[0] = 'X';
    client->BindVRFramebuffer(1);
    client->UnbindVRFramebuffer();
    client->SetSinglePassStereo(2);
    client->SetSinglePassStereo(2);
    client->NotifyVRDevice(5, intptr_t(1) << 40);
    client->ActivateContext(reinterpret_cast<void*>(intptr_t(40)));
    EXPECT_EQ(client->GetBackBufferColorSurface().object->width, 40) << "the proxy knows the new back buffer on return";
    real->nextFrameWidth = 50;
    client->PrepareBackBuffersForFrame();
    EXPECT_EQ(client->GetBackBufferColorSurface().object->width, 50);
    client->Finish();

    const std::vector<std::string> expected = {"BeginRenderPass", "NextSubPass", "EndRenderPass", "BeginGpuSample", "SetGpuSampleState", "EndGpuSample",
        "IssuePluginCustomTextureUpdate", "CopyTextureRegion", "CreateSparseTexture", "UploadSparseTextureTile", "UploadSparseTextureTile", "SetTextureName",
        "SetRenderSurfaceName", "SetBufferName", "SetGpuProgramName", "BindVRFramebuffer", "UnbindVRFramebuffer", "SetSinglePassStereo", "NotifyVRDevice",
        "ActivateContext", "PrepareBackBuffersForFrame"};
    EXPECT_EQ(CallsAmong(real->Calls(), expected), expected);
    EXPECT_EQ(real->firstAttachment, RealSurfaceOf(target.object)) << "the pass names the real surface";
    const std::vector<int64_t> values = {2, 1, 3, 9, 5, 1, 4, 6, 8, 1, 12, 24, 0, 2, 0, 0, 1, 1, 2, 5, int64_t(1) << 40};
    EXPECT_EQ(real->values, values);
    EXPECT_EQ(real->names, (std::vector<std::string>{"Shadow map", "Shadow map", "<null>", "Blit"}));
    EXPECT_EQ(real->namedSurface, RealSurfaceOf(target.object));
    client->DestroyRenderSurface(target);
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    delete client;
}

namespace PluginRecordTestParts
{
uint8_t s_Seen[32];
int s_SeenEvent = -1;
const void* s_SeenData = nullptr;

void RememberPluginRecord(int eventId, void* data)
{
    s_SeenEvent = eventId;
    s_SeenData = data;
    if (data != nullptr)
        std::memcpy(s_Seen, data, sizeof(s_Seen));
}
} // namespace PluginRecordTestParts

// The caller's event record may change or go once the call returns: the render thread's
// plug-in reads a copy of it, and a call without a record hands on none.
TEST_F(GfxDeviceClientTest, APluginEventWithDataCarriesACopyOfItsRecordToTheRenderThread)
{
    using namespace PluginRecordTestParts;
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    uint8_t record[32];
    for (uint8_t i = 0; i < 32; ++i)
        record[i] = uint8_t(i + 1);
    client->IssuePluginEventAndData(&RememberPluginRecord, record);
    std::memset(record, 0, sizeof(record));
    client->Finish();
    EXPECT_EQ(s_SeenEvent, 6);
    EXPECT_NE(s_SeenData, static_cast<const void*>(record));
    for (uint8_t i = 0; i < 32; ++i)
        EXPECT_EQ(s_Seen[i], i + 1) << int(i);

    client->IssuePluginEventAndData(&RememberPluginRecord, nullptr);
    client->Finish();
    EXPECT_EQ(s_SeenEvent, 6);
    EXPECT_EQ(s_SeenData, nullptr);
    delete client;
}

// A wrapper stands for a real surface the way a proxy does, and is freed by the client.
TEST_F(GfxDeviceClientTest, SurfaceWrappersStandForTheSurfacesTheyWrap)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    RenderSurfaceBase* surface = real->AllocRenderSurface(true);
    surface->width = 12;
    RenderSurfaceBase* wrapper = client->WrapRealSurface(surface);
    ASSERT_NE(AsSurfaceProxy(wrapper), nullptr);
    EXPECT_EQ(RealSurfaceOf(wrapper), surface);
    EXPECT_EQ(wrapper->width, 12);
    EXPECT_EQ(AsSurfaceProxy(wrapper)->contentsState, 0u);
    EXPECT_EQ(client->WrapRealSurface(nullptr), nullptr);
    RenderSurfaceBase* empty = client->AllocSurfaceWrapper();
    ASSERT_NE(AsSurfaceProxy(empty), nullptr);
    EXPECT_EQ(RealSurfaceOf(empty), nullptr);
    client->FreeSurfaceWrapper(wrapper);
    client->FreeSurfaceWrapper(empty);
    EXPECT_EQ(wrapper, nullptr);
    EXPECT_EQ(empty, nullptr);
    client->Finish();
    real->DeallocRenderSurface(surface);
    delete client;
}

// Compute programs and constant buffers: callers hold the client's cells and records in
// both paths, and every call reaches the real device with the real object behind them.
// Null handles do nothing, a destroy zeroes the caller's handles and skips null entries,
// and a program made without a name reaches the device without one.
TEST_F(GfxDeviceClientTest, ComputeProgramsAndConstantBuffersReachTheRealObjects)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreadedClient})
    {
        SCOPED_TRACE(int(mode));
        GfxDeviceClient* client = CreateClient(mode);
        UploadRecordingDevice* real = s_LastDevice;
        client->Finish();
        const uint8_t code[] = {1, 2, 3, 4, 5};
        ComputeProgramHandle named = client->CreateComputeProgram(code, 5, "blur");
        ComputeProgramHandle unnamed = client->CreateComputeProgram(code, 3, nullptr);
        ComputeKernelRecord kernel;
        bool resolved = false;
        client->ResolveComputeProgramResources(named, kernel, resolved);
        EXPECT_TRUE(resolved) << "answered before the call returns";
        client->DispatchComputeProgram(unnamed, 1, 2, 3);
        ComputeProgramHandle none = 0;
        client->DispatchComputeProgram(none, 9, 9, 9);
        client->DispatchComputeProgramIndirect(none, nullptr, 9);
        client->UpdateComputeResources(none);
        client->ResolveComputeProgramResources(none, kernel, resolved);
        client->DestroyComputeProgram(none);
        client->DispatchComputeProgramIndirect(named, nullptr, 16);
        client->UpdateComputeResources(named);

        const uint32_t sizes[3] = {16, 32, 64};
        const uint32_t offsets[3] = {0, 16, 48};
        const int bindPoints[3] = {0, 1, 2};
        ComputeConstantBufferHandle buffers[3] = {};
        client->CreateComputeConstantBuffers(3, sizes, buffers);
        const uint8_t data[8] = {1, 1, 1, 1, 2, 2, 2, 2};
        client->UpdateComputeConstantBuffers(3, buffers, 5, sizeof(data), data, sizes, offsets, bindPoints);
        client->UpdateComputeConstantBuffers(0, buffers, 5, sizeof(data), data, sizes, offsets, bindPoints);
        ComputeConstantBufferHandle destroyed[3] = {buffers[0], 0, buffers[2]};
        client->DestroyComputeConstantBuffers(3, destroyed);
        EXPECT_EQ(destroyed[0] | destroyed[1] | destroyed[2], 0u);
        client->DestroyComputeConstantBuffers(1, &buffers[1]);
        EXPECT_EQ(buffers[1], 0u);
        client->DestroyComputeProgram(named);
        EXPECT_EQ(named, 0u) << "the caller's handle is cleared";
        client->DestroyComputeProgram(unnamed);
        client->Finish();

        EXPECT_EQ(real->names, (std::vector<std::string>{"blur", "<null>"}));
        const std::vector<int64_t> expected = {
            -1, 5, 15, -1, 3, 6,  // the two programs, code copied
            -1, 100,  // resolve
            -1, 101, 1, 2, 3,  // dispatch
            -1, 100, 16,  // indirect dispatch
            -1, 100,  // resources
            -1, 3, 5, 8, 12, 1016, 16, 0, 0, 1032, 32, 16, 1, 1064, 64, 48, 2,  // update
            -1, 1016, 1064,  // the null entry is skipped
            -1, 1032,
            -1, 100, -1, 101,  // program destruction
        };
        EXPECT_EQ(real->computeValues, expected);
        EXPECT_EQ(real->CountCalls("CreateComputeConstantBuffers"), 1);
        EXPECT_EQ(real->CountCalls("UpdateComputeConstantBuffers"), 1);
        delete client;
    }
}

// A readback record's status follows its latest request: pending as soon as a request is
// recorded, final only once the render thread has published the latest request number;
// an update of a finished record records nothing. Without recording, the real status is
// copied in at once.
TEST_F(GfxDeviceClientTest, ReadbackStatusFollowsTheLatestRequest)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    real->readbackStatus = 0;
    GfxAsyncReadbackData* data = client->CreateAsyncReadbackData();
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kUnsupported);
    AsyncReadbackRequest request;
    request.width = 8;
    request.mipLevel = 2;
    client->RequestAsyncReadback(data, request);
    EXPECT_EQ(data->status, 1);
    client->RequestAsyncReadback(data, request);
    EXPECT_EQ(data->status, 1);
    client->Finish();
    ThreadedAsyncReadbackData* proxy = static_cast<ThreadedAsyncReadbackData*>(data);
    EXPECT_EQ(proxy->lastFinished.load(), 2);
    EXPECT_EQ(proxy->workerStatus.load(), 0);

    // As if the render thread had published only the first request so far.
    proxy->lastFinished.store(1);
    client->UpdateAsyncReadbackData(data);
    EXPECT_EQ(data->status, 1) << "the first request's status is not taken";
    client->Finish();
    client->UpdateAsyncReadbackData(data);
    EXPECT_EQ(data->status, 0);
    client->UpdateAsyncReadbackData(data);
    client->DeleteAsyncReadbackData(data);
    client->Finish();
    EXPECT_EQ(CallsAmong(real->Calls(), {"CreateAsyncReadbackData", "RequestAsyncReadback", "UpdateAsyncReadbackData", "DeleteAsyncReadbackData"}),
        (std::vector<std::string>{"CreateAsyncReadbackData", "RequestAsyncReadback", "RequestAsyncReadback", "UpdateAsyncReadbackData", "DeleteAsyncReadbackData"}));
    EXPECT_EQ(real->computeValues, (std::vector<int64_t>{-1, 8, 2, -1, 8, 2}));
    delete client;

    client = CreateClient(kGfxThreadingModeNonThreadedClient);
    real = s_LastDevice;
    real->readbackStatus = 4;
    data = client->CreateAsyncReadbackData();
    client->RequestAsyncReadback(data, request);
    EXPECT_EQ(data->status, 4);
    real->readbackStatus = 0;
    client->UpdateAsyncReadbackData(data);
    EXPECT_EQ(data->status, 0);
    client->DeleteAsyncReadbackData(data);
    EXPECT_EQ(real->CountCalls("DeleteAsyncReadbackData"), 1);
    delete client;
}

// Compute buffers, random-write targets, resource tables and procedural draws reach the
// render thread in their order with what the caller may reuse copied; a buffer read is
// answered before the call returns. A display list of draws is kept and replayed; one
// that writes buffer data runs once.
TEST_F(GfxDeviceClientTest, ComputeBuffersTablesAndProceduralDrawsCrossInOrder)
{
    GetGraphicsCaps().maxRandomWriteTargets = 8;
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    uint8_t bytes[4] = {1, 2, 3, 4};
    client->SetComputeBufferData(nullptr, bytes, sizeof(bytes), 8);
    bytes[0] = 100;  // the caller may reuse its memory at once
    client->SetComputeBufferData(nullptr, nullptr, 16, 0);
    uint8_t readBack[3] = {};
    client->GetComputeBufferData(nullptr, readBack, sizeof(readBack), 5);
    EXPECT_EQ(readBack[2], 7);
    EXPECT_TRUE(real->computeReadOnRenderThread);
    client->SetComputeBufferCounterValue(nullptr, 42);
    client->CopyComputeBufferCount(nullptr, nullptr, 12);
    client->CopyBuffer(nullptr, nullptr);
    EXPECT_FALSE(client->HasRandomWriteTargets());
    client->SetRandomWriteTarget(1, TextureID(7), 2);
    EXPECT_TRUE(client->HasRandomWriteTargets());
    client->SetRandomWriteTargetBuffer(3, nullptr);

    const int32_t textureIDs[2] = {1, 2}, textureDims[2] = {2, 2}, textureBinds[2] = {0, 1}, samplerBinds[2] = {5, 6};
    const uint32_t builtins[1] = {9};
    const int32_t builtinBinds[1] = {11};
    const int32_t bufferHandles[2] = {3, 4}, bufferBinds[2] = {0, 1};
    const uint64_t bufferExtras[2] = {1, 0x100000000ull};
    const int32_t uavBuffers[3] = {0, 0, 5}, uavTextures[3] = {1, 2, 0}, uavDims[3] = {2, 2, 0}, uavBinds[3] = {0, 1, 2};
    const uint8_t uavMips[3] = {0, 1, 3};
    const uint64_t uavExtras[3] = {0, 0, 0x200000000ull};
    const ComputeResourceList list{
        .textureCount = 2,
        .textureIDs = textureIDs,
        .textureDimensions = textureDims,
        .textureBindPoints = textureBinds,
        .textureSamplerBindPoints = samplerBinds,
        .builtinSamplerCount = 1,
        .builtinSamplers = builtins,
        .builtinSamplerBindPoints = builtinBinds,
        .bufferCount = 2,
        .bufferHandles = bufferHandles,
        .bufferBindPoints = bufferBinds,
        .bufferExtras = bufferExtras,
        .uavCount = 3,
        .uavBufferHandles = uavBuffers,
        .uavTextureIDs = uavTextures,
        .uavDimensions = uavDims,
        .uavMipLevels = uavMips,
        .uavBindPoints = uavBinds,
        .uavExtras = uavExtras,
    };
    client->BindComputeResourceList(list);
    client->DrawProcedural(GfxPrimitiveType(1), 6, 2);
    client->DrawProceduralIndirect(GfxPrimitiveType(2), nullptr, 20);
    client->DrawProceduralIndexed(nullptr, GfxPrimitiveType(3), 12, 4);
    client->DrawProceduralIndexedIndirect(nullptr, GfxPrimitiveType(4), nullptr, 24);
    client->ClearRandomWriteTargets();
    EXPECT_FALSE(client->HasRandomWriteTargets());
    client->Finish();
    const std::vector<int64_t> expected = {
        -1, 4, 8, 10, -1, 0, 0, 0,  // data copied at the call; no data sends no block
        -1, 3, 5,  // read
        -1, 42, -1, 12, -1,  // counter, count copy, buffer copy
        -1, 1, 7, 2, -1, 3,  // random-write targets
        -1, 2, 6, 1, 11, 2, int64_t(0x100000000ull), 3, 3, 2, int64_t(0x200000000ull),  // the table
        -1, 1, 6, 2, -1, 2, 20, -1, 3, 12, 4, -1, 4, 24,  // procedural draws
    };
    EXPECT_EQ(real->computeValues, expected);
    EXPECT_EQ(CallsAmong(real->Calls(), {"DrawProceduralIndexedIndirect", "ClearRandomWriteTargets"}), (std::vector<std::string>{"DrawProceduralIndexedIndirect", "ClearRandomWriteTargets"}));

    ASSERT_TRUE(client->BeginRecording());
    client->DrawProcedural(GfxPrimitiveType(1), 3, 1);
    GfxDisplayList* drawList = nullptr;
    ASSERT_TRUE(client->EndRecording(&drawList, nullptr));
    drawList->Call(nullptr);
    drawList->Release();
    ASSERT_TRUE(client->BeginRecording());
    client->SetComputeBufferData(nullptr, bytes, sizeof(bytes), 0);
    GfxDisplayList* dataList = nullptr;
    EXPECT_FALSE(client->EndRecording(&dataList, nullptr));
    client->Finish();
    EXPECT_EQ(real->CountCalls("DrawProcedural"), 3);
    EXPECT_EQ(real->CountCalls("SetComputeBufferData"), 3);

    GetGraphicsCaps().maxRandomWriteTargets = 0;
    client->SetRandomWriteTarget(0, TextureID(1), 0);
    EXPECT_FALSE(client->HasRandomWriteTargets()) << "a device without random-write targets has none";
    delete client;
}

// Constant-buffer blocks filled for instanced draws are uploaded and freed by the render
// thread (the command owns them; a list that submits them runs once), and a batch draw
// carries copies of its streams and ranges.
TEST_F(GfxDeviceClientTest, ConstantBufferBlocksAndBatchDrawsCrossToTheRenderThread)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    const auto submit = [&](uint8_t fill) {
        void* blocks[2] = {client->AllocateConstantBufferData(8), client->AllocateConstantBufferData(4)};
        std::memset(blocks[0], fill, 8);
        std::memset(blocks[1], fill + 1, 4);
        const ConstantBufferKey keys[2] = {7, 0x100000009ull};
        const uint32_t sizes[2] = {8, 4};
        client->SubmitConstantBufferData(JobFence(), blocks, keys, sizes, 2);
    };
    submit(1);
    VertexStreamSource streams[2] = {};
    streams[1].stride = 12;
    DrawBuffersRange ranges[3] = {};
    ranges[2].indexCount = 36;
    client->DrawBufferBatch(nullptr, streams, 2, ranges, 3, nullptr);
    ranges[2].indexCount = 99;  // the caller may reuse its arrays at once
    client->Finish();
    EXPECT_EQ(real->computeValues, (std::vector<int64_t>{-1, 7, 8, 8, -1, int64_t(0x100000009ull), 4, 8, -1, 2, 3, 36}));

    ASSERT_TRUE(client->BeginRecording());
    submit(3);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(client->EndRecording(&list, nullptr));
    client->Finish();
    EXPECT_EQ(real->CountCalls("UpdateConstantBuffer"), 4) << "the list ran once";
    delete client;
}

// The Metal-only slots cross too: a surface's flags word reaches the real surface behind
// the proxy, and the constant-buffer sizes travel as copies of the caller's arrays.
TEST_F(GfxDeviceClientTest, SurfaceFlagsWordsAndConstantBufferSizesReachTheRealDevice)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreadedClient})
    {
        GfxDeviceClient* client = CreateClient(mode);
        UploadRecordingDevice* real = s_LastDevice;
        RenderSurfaceHandle color = client->CreateRenderColorSurface(TextureID(), 16, 16, 1, 1, kTexDim2D, GraphicsFormat(4), 0);
        client->Finish();
        real->ClearCalls();
        real->computeValues.clear();
        client->SetRenderSurfaceFlags(color.object, 0x86);
        ConstantBufferKey keys[2] = {0x300000002ull, 5};
        uint32_t sizes[2] = {64, 16};
        client->UpdateConstantBufferBindings(keys, sizes, 2);
        keys[0] = 1;  // the caller may reuse its arrays at once
        sizes[1] = 0;
        client->UpdateConstantBufferBindings(keys, sizes, 0);
        client->Finish();
        EXPECT_EQ(real->computeValues, (std::vector<int64_t>{-1, 0x86, -1, 2, int64_t(0x300000002ull), 64, 5, 16})) << mode;
        ASSERT_EQ(real->flaggedSurfaces.size(), 1u) << mode;
        EXPECT_EQ(real->flaggedSurfaces[0], RealSurfaceOf(color.object)) << mode;
        EXPECT_NE(real->flaggedSurfaces[0], color.object) << mode;
        client->DestroyRenderSurface(color);
        delete client;
    }
}

// A batch list crosses whole: the render thread gets copies of its items, ranges,
// textures, pass records with their streams and the items' data blocks.
TEST_F(GfxDeviceClientTest, BatchListsCrossWithCopiesOfEverythingTheyHold)
{
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->computeValues.clear();
    GfxBatchItem items[2];
    items[0].flags = kGfxBatchItemNextPass;
    items[0].rangeCount = 1;
    items[1].flags = kGfxBatchItemBuffer;
    items[1].rangeCount = 2;
    DrawBuffersRange ranges[3];
    for (int i = 0; i < 3; ++i)
        ranges[i].vertexCount = uint32_t(10 + i);
    GfxTextureBinding textures[1];
    textures[0].texture = TextureID(44);
    VertexStreamSource streams[2] = {};
    streams[0].stride = 12;
    streams[1].stride = 20;
    GfxBatchPassRecord passes[2];
    passes[0].streams = streams;
    passes[0].streamCount = 2;
    uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GfxBatchList batch;
    batch.items = items;
    batch.itemCount = 2;
    batch.ranges = ranges;
    batch.rangeCount = 3;
    batch.textures = textures;
    batch.textureCount = 1;
    batch.passes = passes;
    batch.passCount = 2;
    batch.itemData = data;
    batch.itemDataSize = 4;
    batch.itemReadSize = 16;
    batch.dataSlots = GfxBatchSlotMask(3, -1);
    batch.bufferSlots = GfxBatchSlotMask(-1, 2);
    client->DrawBatchList(batch);
    // The caller may reuse everything at once.
    items[1].rangeCount = 9;
    ranges[2].vertexCount = 99;
    streams[1].stride = 99;
    data[7] = 100;
    client->Finish();
    EXPECT_EQ(real->computeValues, (std::vector<int64_t>{-1, 2, 3, 1, 2, 4, 16, int64_t(GfxBatchSlotMask(3, -1)), int64_t(GfxBatchSlotMask(-1, 2)), 36, 2, 1, 1, 2, 10, 11, 12, 44,
                                       2, 12, 20, 0}));
    delete client;
}

namespace
{
struct SliceReservation
{
    int32_t kind;
    uint32_t count, stride;
    bool onRenderThread;
};
std::vector<SliceReservation> s_SliceReservations;
void NoteSliceReservation(GfxDevice&, int32_t kind, uint32_t count, uint32_t stride)
{
    s_SliceReservations.push_back({kind, count, stride, IsRenderThread()});
}
} // namespace

// A transient slice is reserved where it is drawn from: on the render thread, in command
// order; without a render thread, at once.
TEST_F(GfxDeviceClientTest, TransientSlicesAreReservedOnTheRenderThreadInCommandOrder)
{
    const TransientSliceReserver previous = GetTransientSliceReserver();
    SetTransientSliceReserver(&NoteSliceReservation);
    s_SliceReservations.clear();
    GfxDeviceClient* client = CreateClient(kGfxThreadingModeThreaded);
    UploadRecordingDevice* real = s_LastDevice;
    client->Finish();
    real->ClearCalls();
    GeometryJobFence fence = kNoGeometryJobFence;
    client->WaitOnGeometryJobFence(fence);
    client->ReserveTransientSlice(1, 10, 24);
    client->ReserveTransientSlice(2, 6, 2);
    client->Finish();
    // The render thread stops before the checks, so that none outlives this test.
    delete client;
    ASSERT_EQ(s_SliceReservations.size(), 2u);
    EXPECT_EQ(s_SliceReservations[0].kind, 1);
    EXPECT_EQ(s_SliceReservations[0].count, 10u);
    EXPECT_EQ(s_SliceReservations[0].stride, 24u);
    EXPECT_EQ(s_SliceReservations[1].kind, 2);
    EXPECT_TRUE(s_SliceReservations[0].onRenderThread && s_SliceReservations[1].onRenderThread);

    s_SliceReservations.clear();
    GfxDeviceClient* direct = CreateClient(kGfxThreadingModeNonThreadedClient);
    direct->ReserveTransientSlice(1, 3, 12);
    const size_t directReservations = s_SliceReservations.size();
    const uint32_t directCount = directReservations == 1 ? s_SliceReservations[0].count : 0;
    delete direct;
    SetTransientSliceReserver(previous);
    EXPECT_EQ(directReservations, 1u);
    EXPECT_EQ(directCount, 3u);
}
