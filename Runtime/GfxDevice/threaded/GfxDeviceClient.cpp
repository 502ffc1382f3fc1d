// The client's life: creation by threading mode, set-up from the real device, the
// worker thread's start and stop, fences, thread ownership and program creation.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/EngineInitialization.h"

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t ringSize, GfxDeviceWorker* worker, MemLabelId label)
    : GfxDevice(label)
{
    m_Threaded = threaded;
    m_Record = threaded;
    // A render thread presents after drawing; calls that go direct present as the real device does.
    SetPresentAfterDraw(threaded);
    // Its sRGB write and statistics reset go on to the real device, whatever the client
    // holds itself.
    SetRepeatedCalls(kGfxRepeatedSRGBWrite | kGfxRepeatedFrameStatsReset);
    if (threaded)
    {
        m_Contexts[0].stream = NuvroNew<ThreadedStreamBuffer>(kMemGfxThread, ThreadedStreamBuffer::kModeThreaded, ringSize, kMemGfxThread);
        m_Contexts[0].stream->SetPublishLag(kGfxPublishLag);
        m_Contexts[0].stream->SetShortBatch(kGfxDrawPublishBatchSize, kGfxDrawPublishLag);
        m_Contexts[0].stream->SetFirstBatch(kGfxFirstPublishBatchSize);
    }
    m_Contexts[1].stream = NuvroNew<ThreadedStreamBuffer>(kMemGfxThread, ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_CurrentContext = &m_Contexts[0];
    if (m_Contexts[0].stream != nullptr)
        InstallFrameWaitHook();
    if (worker != nullptr)
        m_Worker = worker;
    else
    {
        m_Worker = new GfxDeviceWorker(m_Contexts[0].stream);
        m_OwnsWorker = true;
    }
    // The base device owns and deletes its dynamic vertex buffer.
    m_ThreadedDynamicVBO = new ThreadedDynamicVBO(*this);
    m_DynamicVBO = m_ThreadedDynamicVBO;
}

GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_RealDevice != nullptr && m_Worker->HasThread())
    {
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<kGfxCmd_Quit>();
        writer.Submit();
        m_Worker->WaitForCompletion();
    }
    // The back-buffer proxies are the client's; the records they stand for are the real
    // device's, which frees them itself.
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    FreeSurfaceProxy(m_BackBufferColorProxy);
    FreeSurfaceProxy(m_BackBufferDepthProxy);
    if (m_OwnsWorker)
        delete m_Worker;
    else if (m_Worker != nullptr)
        m_Worker->JoinThread();
    for (GfxRecordingContext& context : m_Contexts)
        NuvroDelete(context.stream, kMemGfxThread);
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
}

void GfxDeviceClient::SetRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    m_Worker->SetRealDevice(device);
    m_Renderer = device->GetRenderer();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    SetPresentAfterDraw(m_Threaded || device->ShouldPresentAfterDraw());
    // Over a device that never loses its state the client is valid without asking it,
    // which would borrow it from the render thread.
    SetCanLoseState(device->CanLoseState());
    m_DeviceFeatureFlags = device->GetDeviceFeatureFlags();
    if (m_BackBufferColorProxy == nullptr)
    {
        m_BackBufferColorProxy = AllocateSurfaceProxy(true);
        m_BackBufferDepthProxy = AllocateSurfaceProxy(false);
    }
    m_BackBufferColor = m_BackBufferColorProxy;
    m_BackBufferDepth = m_BackBufferDepthProxy;
    RefreshBackBufferProxies();
    m_Viewport = device->GetViewport();
    m_ScissorRect = device->GetScissorRect();
    m_ScissorEnabled = device->IsScissorEnabled() ? 1 : 0;
}

void GfxDeviceClient::StartWorkerThread()
{
    if (m_Threaded && !m_Worker->HasThread())
        m_Worker->StartThread();
}

void GfxDeviceClient::StopWorkerThread()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    const bool hadThread = m_Worker->HasThread();
    if (hadThread)
    {
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<kGfxCmd_AcquireThreadOwnership>();
        writer.Submit();
        m_Worker->WaitForCompletion();
        writer.WriteCommand<kGfxCmd_Quit>();
        writer.Submit();
        m_Worker->WaitForCompletion();
        m_Worker->JoinThread();
    }
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDevice(m_RealDevice);
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    if (!hadThread)
    {
        // No render thread has run the ring: what it holds runs here, in order, up to a
        // quit, before calls go direct.
        GfxCommandWriter writer = MainWriter();
        writer.WriteCommand<kGfxCmd_Quit>();
        writer.Submit();
        m_Worker->RunCommandBuffer(*m_Contexts[0].stream);
        // Takes the quit's completion signal, as a stop with a render thread does.
        m_Worker->WaitForCompletion();
    }
    m_Threaded = false;
    m_Record = false;
    SetPresentAfterDraw(m_RealDevice->ShouldPresentAfterDraw());
    // Draws test a kept input before the gate, so none may stay kept once calls go direct.
    for (GfxRecordingContext& context : m_Contexts)
        context.lastDraw.Forget();
}

void GfxDeviceClient::WaitForWorkerCompletion()
{
    m_Worker->WaitForCompletion();
    // The render thread has read everything written, up to where the next commands go.
    PrefetchWriteAheadOf(m_Contexts[0].stream->GetWriteAddress());
}

// --- Fences and thread ownership -------------------------------------------------------

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_InsertCPUFence>();
    writer.Submit();
    m_LastCPUFence = GfxDeviceWorker::NextFenceID(m_LastCPUFence);
    return m_LastCPUFence;
}

bool GfxDeviceClient::HasCPUFencePassed(uint32_t fence) const
{
    return !m_Threaded || GfxDeviceWorker::FencePassed(fence, m_Worker->GetPassedFence());
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (static_cast<int32_t>(fence - m_LastCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ != 0)
        return;
    // The handover always goes through the live ring: a display list being recorded
    // would never reach the worker.
    RecordSynchronous<kGfxCmd_AcquireThreadOwnership>();
    m_RealDevice->AcquireThreadOwnership();
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    m_Record = IsRecordingDisplayList();
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    Assert(m_ThreadOwnershipCount > 0);
    if (m_ThreadOwnershipCount <= 0 || --m_ThreadOwnershipCount != 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Record = true;
    RecordSynchronous<kGfxCmd_ReleaseThreadOwnership>();
}

// The render thread's context comes to the caller the way ownership does: the worker lets
// go of the device (and, on a GL device, its current context), the caller takes it up.
void GfxDeviceClient::BorrowRenderContext()
{
    AcquireThreadOwnership();
}

void GfxDeviceClient::ReturnRenderContext()
{
    ReleaseThreadOwnership();
}

// --- Program creation ------------------------------------------------------------------

GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const uint8_t* data, size_t size, GpuProgramCreateInfo& params)
{
    if (!m_Threaded || IsRenderThread() || !m_Worker->HasThread())
        return m_RealDevice->CreateGpuProgram(programType, data, size, params);
    GpuProgram* result = nullptr;
    GfxProgramCreationJob* job = NuvroNew<GfxProgramCreationJob>(kMemTempJobAlloc);
    job->programType = programType;
    if (size > 0)
        job->bytes.assign(data, data + size);
    job->createInfo = &params;
    job->result = &result;
    m_Worker->QueueProgramCreation(job);
    GfxCommandWriter writer = MainWriter();
    writer.WriteCommand<kGfxCmd_CreateGpuProgram>();
    writer.Submit();
    job->done.Wait();
    NuvroDelete(job, kMemTempJobAlloc);
    return result;
}

// --- Display-list recording ------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    AssertMsg(m_RecordingDepth == 0, "Only one display list can be recorded at a time");
    if (m_RecordingDepth != 0)
        return false;
    ++m_RecordingDepth;
    GfxRecordingContext& parent = *m_CurrentContext;
    GfxRecordingContext& context = m_Contexts[1];
    std::copy(std::begin(parent.stageFlags), std::end(parent.stageFlags), std::begin(context.stageFlags));
    context.stageFlagsRecorded = false;
    context.stencilRefBits = 0;
    // A list is replayed from its own start, where the worker keeps no draw's input.
    context.lastDraw.Forget();
    m_CurrentContext = &context;
    m_Record = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const GpuPropertyValues* firstSheet)
{
    *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    GfxRecordingContext& context = *m_CurrentContext;
    Writer().WriteCommand<kGfxCmd_DisplayListEnd>();
    ThreadedDisplayList* list = new ThreadedDisplayList(*this, context);
    const bool oneShot = context.oneShot;
    context.oneShot = false;
    context.stageFlagsRecorded = false;
    std::fill(std::begin(context.stageFlags), std::end(context.stageFlags), false);
    context.stencilRefBits = 0;
    context.stream->RewindRecording();
    for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
    {
        context.patches.records[kind].clear();
        context.patches.totals[kind] = 0;
    }
    --m_RecordingDepth;
    m_CurrentContext = &m_Contexts[0];
    m_Record = m_Threaded ? m_ThreadOwnershipCount == 0 : false;
    list->Call(firstSheet);
    if (oneShot)
    {
        list->Release();
        return false;
    }
    *outList = list;
    return true;
}

// --- Creation ------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceClient(GfxThreadingMode mode, GfxDeviceRenderer renderer)
{
    const bool threaded = mode != kGfxThreadingModeNonThreadedClient;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    GfxDeviceClient* client = new GfxDeviceClient(threaded, GfxDeviceClient::kMainRingSize);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (real == nullptr)
    {
        delete client;
        return nullptr;
    }
    client->SetRealDevice(real);
    SetRealGfxDevice(real);
    if (threaded)
    {
        // The main thread gives the device up; the render thread takes it when it starts.
        real->ReleaseThreadOwnership();
        client->StartWorkerThread();
    }
    client->AcquireThreadOwnership();
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(real))
        threadable->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// The engine's graphics clean-up: a client whose render thread runs gives the real device
// back to the main thread, so that what is destroyed afterwards runs there.
void StopClientRenderWorker()
{
    if (!HasGfxDevice())
        return;
    if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()))
        client->StopWorkerThread();
}

void InstallGfxDeviceClientFactory()
{
    GetGfxDeviceServices().createClientDevice = &CreateGfxDeviceClient;
    SetEngineLifecycleStep(kCleanupStopRenderWorker, &StopClientRenderWorker);
}
