#pragma once
// The preload manager runs the engine's asynchronous load operations. One background
// thread, "NuvroPreload", runs the slow part of one operation at a time; the main thread
// finishes operations strictly in the order the thread took them, spending at most a
// per-frame budget chosen by the background-loading priority.
//
// Queues: pending (arrival order) and integration (the order the thread took them);
// every entry owns one reference to its operation, so a creator may release its own
// reference on any thread without freeing an operation that is still stepped.
// Operation states: 0 queued or loading, 1 waiting for the main thread, 2 done.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

enum PreloadOperationState : uint32_t
{
    kPreloadOperationLoading = 0,
    kPreloadOperationWaitingForMainThread = 1,
    kPreloadOperationDone = 2,
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() const override { return GetState() == kPreloadOperationDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Milliseconds: background part, finish, all steps, since the background part began.
    virtual void ReportTimings(float backgroundMs, float finishMs, float stepsMs, float totalMs)
    {
        (void)backgroundMs, (void)finishMs, (void)stepsMs, (void)totalMs;
    }
    // The slow part, on the preload thread.
    virtual void LoadOnPreloadThread() = 0;
    // A main-thread step of at most about the budget; true when nothing is left to do.
    virtual bool IntegrateStep(int budgetMs) = 0;
    virtual void FinishOnMainThread() = 0;
    virtual bool MustCompleteNow() const { return false; }
    // False: the preload thread waits until the main thread has finished this operation.
    virtual bool MayContinueWithoutWaiting() const { return true; }
    virtual core::string GetDebugName() const { return core::string(); }

    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(uint32_t state)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_State.store(state, std::memory_order_release);
    }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

    uint64_t startTime = 0;
    uint64_t stepTime = 0;
    uint64_t backgroundTime = 0;

private:
    friend class PreloadManager;
    std::atomic<uint32_t> m_State{kPreloadOperationLoading};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

// What the manager needs of the clock, the script runtime and the graphics uploads;
// tests replace the clock. Unset entries do nothing.
struct PreloadManagerHooks
{
    // Raw timer ticks (converted with TicksToSeconds).
    uint64_t (*ticks)() = nullptr;
    void (*sleep)(double seconds) = nullptr;
    void* (*captureScriptDomain)() = nullptr;
    void (*attachThreadToScriptDomain)(void* domain) = nullptr;
    void (*detachThreadFromScripts)() = nullptr;
    // Gives pending asynchronous uploads one time slice; run once per integration step,
    // so that loads waiting on uploads advance also where no frame runs (the blocking paths).
    void (*processAsyncUploads)() = nullptr;
};
void SetPreloadManagerHooks(const PreloadManagerHooks& hooks);
const PreloadManagerHooks& GetPreloadManagerHooks();
uint64_t GetPreloadTicks();
double PreloadTicksToMilliseconds(uint64_t ticks);
// Whole milliseconds in a span of preload ticks, capped at INT_MAX.
int PreloadWholeMilliseconds(uint64_t ticks);
// Whole milliseconds since `since` (preload ticks), capped at INT_MAX.
int PreloadMillisecondsSince(uint64_t since);

class PreloadManager
{
public:
    static constexpr size_t kTempAllocatorSize = 256 * 1024;
    static constexpr int kCompleteAllStepBudgetMs = 16;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Main thread: the queue takes one reference.
    void AddToQueue(PreloadManagerOperation* operation);
    void UpdatePreloading();
    // Returns when both queues are empty.
    void CompleteAll();
    bool HasPendingOperations();
    void SetThreadPriority(int priority);
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    // Finishes what the thread took; pending operations are released with their
    // release hooks and without completion.
    void Stop();

    // The main-thread budget per frame of a background-loading priority.
    static int GetBudgetForPriority(int priority);

    const Thread& GetThread() const { return m_Thread; }
    size_t GetPendingCount();
    size_t GetIntegrationCount();

    enum StepFlags : int
    {
        kStepNormal = 0,
        kStepFromStop = 1,
        kStepFromCompleteAll = 2,
    };
    // One main-thread step on the front operation; true when it completed one.
    bool IntegrateFront(int flags, int budgetMs);
    // Moves the next operation to the integration queue (under the queue lock): the
    // first whose priority is strictly above that of every one before it.
    PreloadManagerOperation* TakeNextOperation();

private:
    static void* RunThread(void* manager);
    void StartThreadIfNeeded(bool fromStop);
    void ProcessNextOperation();

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_FinishSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_Pending;
    dynamic_array<PreloadManagerOperation*> m_Integration;
    // The operations in either queue: changed under the queue lock, read without it by
    // the frame's step, which has nothing to look at while it is zero.
    std::atomic<size_t> m_QueuedOperations{0};
    void* m_ScriptDomain = nullptr;
};

// Created on first use (main thread); the thread starts once there is work. Read in
// place once made: every frame asks for it.
namespace preload_manager_detail
{
inline constinit PreloadManager* s_PreloadManager = nullptr;
PreloadManager& CreatePreloadManager();
} // namespace preload_manager_detail
inline PreloadManager& GetPreloadManager()
{
    if (PreloadManager* manager = preload_manager_detail::s_PreloadManager)
        return *manager;
    return preload_manager_detail::CreatePreloadManager();
}
bool HasPreloadManager();
// The frame's preloading step (the player loop's callback): the manager's
// UpdatePreloading, written out in it so that the step makes no further call.
void UpdateFramePreloading();
// Nothing when no manager exists.
void StopPreloadManager();
void DestroyPreloadManager();
