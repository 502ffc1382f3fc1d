// The render worker: its thread, the run loop, data blocks, fences, the program-creation
// queue, and the dispatch of every command the client writes.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <chrono>
#include <cstring>

#include "Platform/Darwin/MachTime.h"
#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::atomic<uint64_t> s_MainThreadWaitTicks{0};
std::atomic<uint64_t> s_RenderThreadWaitTicks{0};

uint64_t (*s_WaitTickSource)() = nullptr;

uint64_t NowTicks()
{
    return s_WaitTickSource != nullptr ? s_WaitTickSource() : mach_absolute_time();
}

// Each side remembers when it began to wait; -2 marks "not waiting".
thread_local int64_t t_WaitStart = -2;

void AccountWait(std::atomic<uint64_t>& total, bool sleeping)
{
    if (sleeping)
        t_WaitStart = static_cast<int64_t>(NowTicks());
    else if (t_WaitStart >= 0)
    {
        total.fetch_add(NowTicks() - static_cast<uint64_t>(t_WaitStart), std::memory_order_relaxed);
        t_WaitStart = -2;
    }
}

void MainThreadWaitHook(void*, bool sleeping) { AccountWait(s_MainThreadWaitTicks, sleeping); }
void RenderThreadWaitHook(void*, bool sleeping) { AccountWait(s_RenderThreadWaitTicks, sleeping); }
}

uint64_t GetGfxMainThreadWaitTicks() { return s_MainThreadWaitTicks.load(std::memory_order_relaxed); }
uint64_t GetGfxRenderThreadWaitTicks() { return s_RenderThreadWaitTicks.load(std::memory_order_relaxed); }
void SetGfxWaitTickSource(uint64_t (*ticks)()) { s_WaitTickSource = ticks; }
void ZeroGfxMainThreadWaitTicks() { s_MainThreadWaitTicks.store(0, std::memory_order_relaxed); }
void ZeroGfxRenderThreadWaitTicks() { s_RenderThreadWaitTicks.store(0, std::memory_order_relaxed); }
void ResetGfxThreadWaitTicks()
{
    s_MainThreadWaitTicks.store(0, std::memory_order_relaxed);
    s_RenderThreadWaitTicks.store(0, std::memory_order_relaxed);
}

void GfxDeviceClient::InstallFrameWaitHook()
{
    m_Contexts[0].stream->writerSleepNotify = &MainThreadWaitHook;
}

// --- Data blocks -----------------------------------------------------------------------

void GfxCommandWriter::WriteBufferData(const void* data, uint32_t size, bool byReference)
{
    if (byReference)
    {
        Write(data);
        Submit();
        return;
    }
    if (size > GetInPlaceLimit(m_Stream))
    {
        m_Stream.WriteChunkedBlock(data, size, 4, kGfxStreamChunkSize);
        return;
    }
    Submit();
    void* target = m_Stream.ReserveWrite(RoundUpToMultiple(size, 4));
    if (size > 0)
        std::memcpy(target, data, size);
    Submit();
}

const void* GfxDeviceWorker::ReadBufferData(GfxCommandReader& reader, uint32_t size, bool byReference)
{
    if (byReference)
    {
        const void* pointer = reader.Read<const void*>();
        reader.Release();
        return pointer;
    }
    ThreadedStreamBuffer& stream = reader.GetStream();
    if (size > GetInPlaceLimit(stream))
    {
        m_Scratch.resize(size);
        if (!stream.ReadChunkedBlock(m_Scratch.data(), size, 4, kGfxStreamChunkSize))
        {
            reader.MarkBroken();
            return nullptr;
        }
        return m_Scratch.data();
    }
    reader.Release();
    if (size == 0)
        return nullptr;
    return reader.ReserveSlot(size, 4);
}

void GfxDeviceWorker::ReleaseBufferData(GfxCommandReader& reader)
{
    reader.Release();
    std::vector<uint8_t>().swap(m_Scratch);
}

// --- Life and thread -------------------------------------------------------------------

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* mainStream)
    : m_MainStream(mainStream)
{
    m_ProgramQueue = AtomicQueue::Create(kMemGfxThread);
    // The render thread is the ring's only reader, so its waits are the ring's.
    if (m_MainStream != nullptr)
        m_MainStream->readerSleepNotify = &RenderThreadWaitHook;
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    JoinThread();
    UnregisterAsyncUploadWaitCallback(&GfxDeviceWorker::ServeWhileWaitingForUpload, this);
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    if (m_Device != nullptr)
    {
        if (m_Device == GetUncheckedRealGfxDevice())
            DestroyRealGfxDevice();
        else
            delete m_Device;
        m_Device = nullptr;
    }
    AtomicQueue::Destroy(m_ProgramQueue, kMemGfxThread);
}

void GfxDeviceWorker::StartThread()
{
    Assert(m_MainStream != nullptr && m_Device != nullptr);
    m_Thread = NuvroNew<Thread>(kMemGfxThread);
    m_Thread->SetName(kThreadName);
    m_Thread->SetTempAllocatorSize(kTempAllocatorSize);
    m_Thread->SetPriority(GetThreadPriority());
    m_WriterProcessor.store(Thread::GetCurrentProcessor(), std::memory_order_relaxed);
    m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor());
}

void GfxDeviceWorker::JoinThread()
{
    if (m_Thread == nullptr)
        return;
    m_Thread->WaitForExit(true);
    NuvroDelete(m_Thread, kMemGfxThread);
    m_Thread = nullptr;
}

void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    // The two threads hand batches to each other and wait for each other's answers: packed
    // on one processor, each wait lasts until the other has had its turn there.
    worker->LeaveWriterProcessor(worker->m_WriterProcessor.load(std::memory_order_relaxed));
    worker->m_Device->AcquireThreadOwnership();
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(worker->m_Device))
        threadable->OnDeviceCreated(true);
    worker->m_RenderThreadID = Thread::GetCurrentThreadID();
    worker->m_HasRenderThreadID.store(true, std::memory_order_release);
    RegisterAsyncUploadWaitCallback(&GfxDeviceWorker::ServeWhileWaitingForUpload, worker);
    worker->RunCommandBuffer(*worker->m_MainStream);
    return nullptr;
}

void GfxDeviceWorker::RunCommandBuffer(ThreadedStreamBuffer& stream)
{
    RunCommands(stream);
}

void GfxDeviceWorker::OnUnhandledCommand(int32_t id)
{
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id, m_LastCommand).c_str());
}

void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    while (!FencePassed(fence, GetPassedFence()))
        m_FenceSemaphore.Wait();
}

void GfxDeviceWorker::WaitForCompletion()
{
    for (int spin = 1; spin <= ThreadedStreamBuffer::kSpinCount; ++spin)
    {
        if (m_CompletionSemaphore.TryWait())
            return;
        // The render thread's own waits yield to this one only where it shares their
        // processor.
        if (spin == 1 && m_MainStream != nullptr)
            m_MainStream->NoteWriterProcessor();
        // Spins as the ring's sides do: the render thread may be waiting for this very
        // processor, and where this pass may yield, the scheduler may have put this thread
        // there.
        if (spin % ThreadedStreamBuffer::kSpinsPerYield == 0)
            NoteWriterProcessor();
        ThreadedStreamBuffer::SpinOrYield(spin, m_MainStream != nullptr ? m_MainStream->GetReaderProcessor() : -1);
    }
    m_CompletionSemaphore.Wait();
}

void GfxDeviceWorker::NoteWriterProcessor()
{
    const int processor = Thread::GetCurrentProcessor();
    if (processor >= 0 && processor != m_WriterProcessor.load(std::memory_order_relaxed))
        m_WriterProcessor.store(processor, std::memory_order_relaxed);
}

void GfxDeviceWorker::FollowWriterProcessor()
{
    const int writer = m_WriterProcessor.load(std::memory_order_relaxed);
    if (writer == m_FollowedWriterProcessor) [[likely]]
        return;
    // Only the render thread moves; commands run on the calling thread without one.
    if (RunsOnRenderThread())
        LeaveWriterProcessor(writer);
}

void GfxDeviceWorker::LeaveWriterProcessor(int writer)
{
    // Acted on once, moved or not, so that a move the system refuses is not asked again
    // at every signal.
    m_FollowedWriterProcessor = writer;
    if (Thread::MoveCurrentThreadOffProcessor(writer, m_AvoidedProcessor))
        m_AvoidedProcessor = writer;
}

bool GfxDeviceWorker::RunsOnRenderThread() const
{
    return m_HasRenderThreadID.load(std::memory_order_acquire) && Thread::EqualThreadID(m_RenderThreadID, Thread::GetCurrentThreadID());
}

void GfxDeviceWorker::QueueProgramCreation(GfxProgramCreationJob* job)
{
    AtomicNode* node = AtomicQueue::AllocateNode(kMemGfxThread);
    node->SetData(0, job);
    m_ProgramQueue->Enqueue(node);
    // A render thread waiting inside an upload serves the queue from there.
    if (void (*wake)() = GetGfxDeviceServices().wakeAsyncUpload)
        wake();
}

void GfxDeviceWorker::ServeWhileWaitingForUpload(const void* worker)
{
    GfxDeviceWorker* self = static_cast<GfxDeviceWorker*>(const_cast<void*>(worker));
    // Every worker's callback is listed; only the thread's own worker serves.
    if (self->RunsOnRenderThread())
        self->ServeProgramCreations();
}

void GfxDeviceWorker::ServeProgramCreations()
{
    while (AtomicNode* node = m_ProgramQueue->Dequeue())
    {
        GfxProgramCreationJob* job = static_cast<GfxProgramCreationJob*>(node->GetData(0));
        AtomicQueue::FreeNode(node, kMemGfxThread);
        *job->result = m_Device->CreateGpuProgram(job->programType, job->bytes.data(), job->bytes.size(), *job->createInfo);
        job->done.Signal();
    }
}

GfxFrameStats GfxDeviceWorker::CopyFrameStats()
{
    Mutex::AutoLock lock(m_StatsLock);
    return m_StatsCopy;
}

void GfxDeviceWorker::ReplayDisplayList(ThreadedDisplayList& list)
{
    const std::vector<uint8_t>& bytes = list.GetRecordedBytes();
    ThreadedStreamBuffer wrapper(bytes.data(), static_cast<uint32_t>(bytes.size()));
    RunCommands(wrapper);
}
