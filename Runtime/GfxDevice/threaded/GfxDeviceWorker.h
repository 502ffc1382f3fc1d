#pragma once
// GfxDeviceWorker: executes the command stream that GfxDeviceClient writes. In threaded
// modes it owns the render thread "NuvroGfxDeviceWorker", which takes ownership of the
// real device and runs the main ring until the quit command; without a thread the same
// object replays display lists on the calling thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Concurrency/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDrawInput.h"

class AtomicQueue;
class GfxDevice;
class Thread;
class ThreadedDisplayList;
struct GpuProgramCreateInfo;
class GpuProgram;

// One request of the program-creation queue; owned by the thread that asked.
struct GfxProgramCreationJob
{
    int programType = 0;
    std::vector<uint8_t> bytes;
    GpuProgramCreateInfo* createInfo = nullptr;
    GpuProgram** result = nullptr;
    Semaphore done;
};

class GfxDeviceWorker
{
public:
    static constexpr const char* kThreadName = "NuvroGfxDeviceWorker";
    static constexpr size_t kTempAllocatorSize = 0x40000;
    // Consumed ring space is handed back to the writer at least this often.
    static constexpr int kCommandsPerRelease = 64;

    explicit GfxDeviceWorker(ThreadedStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void RunCommandBuffer(ThreadedStreamBuffer& stream);
    virtual void OnUnhandledCommand(int32_t id);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 5; }

    void SetRealDevice(GfxDevice* device) { m_Device = device; }
    GfxDevice* GetRealDevice() const { return m_Device; }
    void StartThread();
    bool HasThread() const { return m_Thread != nullptr; }
    // Joins the render thread after it has left its loop.
    void JoinThread();

    // Replays a recorded list on the calling thread, its bytes wrapped in a read-only stream.
    void ReplayDisplayList(ThreadedDisplayList& list);

    // Fences: the worker's counter, written only here.
    uint32_t GetPassedFence() const { return m_PassedFence.load(std::memory_order_acquire); }
    static bool FencePassed(uint32_t fence, uint32_t passed) { return static_cast<int32_t>(fence - passed) <= 0; }
    void WaitForFence(uint32_t fence);
    // Waits for the completion signal of a synchronous command; spins a while first,
    // since the render thread mostly answers sooner than a sleeping thread is woken.
    void WaitForCompletion();
    // Whether a caller of WaitForCompletion has stopped spinning and sleeps.
    bool HasSleepingCompletionWaiter() const { return m_CompletionSemaphore.GetCount() < 0; }
    void WaitForPresent() { m_PresentSemaphore.Wait(); }
    uint32_t GetLastPresentedFrame() const { return m_LastPresentedFrame.load(std::memory_order_acquire); }
    int32_t GetLastCommand() const { return m_LastCommand; }
    void QueueProgramCreation(GfxProgramCreationJob* job);
    GfxFrameStats CopyFrameStats();

    // The next fence id after `fence`: one more, skipping 0.
    static uint32_t NextFenceID(uint32_t fence) { return fence + 1 == 0 ? 1 : fence + 1; }

private:
    static void* ThreadEntry(void* worker);
    // Runs the stream's commands from its read position until one ends the run: the quit
    // and end-of-list commands, or a stream that broke off.
    void RunCommands(ThreadedStreamBuffer& stream);
    // Draws the one-range draw of the kept input whose record starts the read room and any
    // that follow it whole in the room, up to the one at which the release is due by the
    // count of commands since the last release (`count`, that of the first); returns the
    // count of the last. The run takes records of one kind, full or short (the range's
    // topology, first index and index count, the rest zero). Defined inline beside its one
    // caller.
    template<bool ShortRecords>
    inline int RunOneRangeDraws(ThreadedStreamBuffer& stream, const uint8_t* record, int count);
    // What the loop does after a command.
    enum class CommandEnd : uint8_t
    {
        kGoOn,
        kEndRun,
        kStreamBroke,
    };
    // The same draw's record, full or short, taken by checked reads, its first word read as
    // an id: where the record was not all there, or nothing is kept (it then draws nothing).
    CommandEnd RunOneRangeDrawInPieces(ThreadedStreamBuffer& stream, uint32_t first);
    // One command's run, given its id (read from the stream): its leading values read, then
    // its handler. The loop looks the id up in a table of these, so that each command's run
    // is a small function of its own with its handler inline.
    template<GfxCommand Id>
    static CommandEnd RunCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream, int32_t id);
    // The run of a command that the loop makes itself, without the table's call, its id read
    // and committed; false, with nothing taken, for a command the loop leaves to the table.
    // Its plain leading values are all at `values` (the read position) and are taken whole,
    // then its handler runs. Defined inline beside its one caller.
    // With kCommitId, the id is committed here, only for a command the loop runs.
    template<bool kCommitId = false>
    inline bool RunCommandInLoop(ThreadedStreamBuffer& stream, const uint8_t* values, int32_t id);
    template<GfxCommand Id>
    inline void RunCommandInLoop(ThreadedStreamBuffer& stream, const uint8_t* values);
    // After a command run in the loop: the commands of the same kind that follow it with a full
    // record's room each, up to the release count; returns the last one's id and counts them.
    inline int32_t RunFollowingCommandsInLoop(ThreadedStreamBuffer& stream, int32_t id, int& count);
    // The writer's side, where its wait for a completion yields: notes the processor it now
    // runs on, which the scheduler may have moved onto the render thread's.
    void NoteWriterProcessor();
    // The render thread's side, before a completion signal: where the writer was seen on
    // another processor, the render thread leaves that one instead of the one it left
    // before, so that the two stop sharing a processor. A load and a comparison otherwise.
    void FollowWriterProcessor();
    // The render thread leaves `writer`, the processor it left before (if any) allowed again,
    // and notes both.
    void LeaveWriterProcessor(int writer);
    // Whether the calling thread is this worker's render thread (false before it started).
    bool RunsOnRenderThread() const;
    // The answer to a synchronous command: the caller's wait ends.
    void SignalCompletion()
    {
        FollowWriterProcessor();
        m_CompletionSemaphore.Signal();
    }
    // The run of an id without a command: reported, and the run goes on.
    static CommandEnd RunUnhandledCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream, int32_t id);
    // The handler of one command, given its leading values. Every command of the list
    // has one (GfxDeviceWorkerCommands.cpp); a command without one does not compile.
    template<GfxCommand Id>
    void Execute(GfxDevice& device, GfxCommandReader& reader, const typename GfxCommandPayload<Id>::Values& values) = delete;
    // Data blocks, the mirror of GfxCommandWriter::WriteBufferData.
    const void* ReadBufferData(GfxCommandReader& reader, uint32_t size, bool byReference);
    void ReleaseBufferData(GfxCommandReader& reader);
    void ServeProgramCreations();
    // The upload manager's wait callback: while the render thread waits inside an upload,
    // programs asked for meanwhile are still created.
    static void ServeWhileWaitingForUpload(const void* worker);

    GfxDevice* m_Device = nullptr;
    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    // The last buffer draw's input in the main ring, and the one of the stream being run
    // (a display list's own from its start).
    GfxDrawInput m_MainStreamDrawInput;
    GfxDrawInput* m_CurrentDrawInput = nullptr;
    Thread* m_Thread = nullptr;
    // The processor of the ring's writer, or -1: where it started the render thread, and
    // then where it was when a wait for a completion last yielded. Written by the writer
    // alone, read by the render thread before each completion signal.
    std::atomic<int> m_WriterProcessor{-1};
    // The render thread's own: the writer's processor it last acted on, and the processor
    // its allowed set leaves out (-1 for none).
    int m_FollowedWriterProcessor = -1;
    int m_AvoidedProcessor = -1;
    int32_t m_LastCommand = 0;
    std::vector<uint8_t> m_Scratch;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    // On a cache line of its own: the main thread spins on its count through a completion
    // wait, and the render thread writes the fields that lay beside it (the passed fence and
    // the presented frame, the fence and present semaphores), which would take the line
    // from the spinner each time.
    alignas(64) CountingSemaphore m_CompletionSemaphore;
    alignas(64) std::atomic<uint32_t> m_PassedFence{0};
    std::atomic<uint32_t> m_LastPresentedFrame{0};
    Mutex m_StatsLock;
    GfxFrameStats m_StatsCopy;
    AtomicQueue* m_ProgramQueue = nullptr;
    std::atomic<bool> m_HasRenderThreadID{false};
    ThreadId m_RenderThreadID{};
};

// Wait-time accounting of the two threads (ticks of the absolute clock).
uint64_t GetGfxMainThreadWaitTicks();
uint64_t GetGfxRenderThreadWaitTicks();
void ResetGfxThreadWaitTicks();
void ZeroGfxMainThreadWaitTicks();
void ZeroGfxRenderThreadWaitTicks();
// The clock of the wait accounting (null: the absolute clock); tests step their own.
void SetGfxWaitTickSource(uint64_t (*ticks)());
