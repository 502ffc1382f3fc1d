/*
 * Runs queued operations in two stages: a background load on a dedicated thread, then integration
 * and completion in steps called from the main thread. An operation moves from the pending list to
 * the integration list when the thread takes it, and leaves that list when it is finished; both
 * lists are guarded by one mutex. One semaphore wakes the thread for new work, and another holds
 * it until an operation that demands it has been finished. An atomic count of queued operations
 * lets a frame without work skip the lock.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include <climits>

#include "Platform/Darwin/MachTime.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/TimerConversion.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
BootConfig::Parameter<int> s_PreloadThreadStackSize("preload-manager-thread-stack-size", 0);
PreloadManagerHooks s_PreloadHooks;
using preload_manager_detail::s_PreloadManager;

void SleepFor(double seconds)
{
    if (s_PreloadHooks.sleep != nullptr)
        s_PreloadHooks.sleep(seconds);
    else
        Thread::Sleep(seconds);
}
} // namespace

void SetPreloadManagerHooks(const PreloadManagerHooks& hooks)
{
    s_PreloadHooks = hooks;
}

const PreloadManagerHooks& GetPreloadManagerHooks()
{
    return s_PreloadHooks;
}

uint64_t GetPreloadTicks()
{
    return s_PreloadHooks.ticks != nullptr ? s_PreloadHooks.ticks() : mach_absolute_time();
}

double PreloadTicksToMilliseconds(uint64_t ticks)
{
    // Until the timer conversion is set up, one tick counts as one nanosecond, so 5,000,000 ticks
    // give 5 ms.
    if (g_TimerConversion.secondsPerTick == 0.0)
        return double(ticks) * 1e-6;
    return TicksToSeconds(ticks) * 1000.0;
}

int PreloadWholeMilliseconds(uint64_t ticks)
{
    const double elapsed = PreloadTicksToMilliseconds(ticks);
    // Converting a double beyond the range of int is undefined, so long times are clamped first.
    return elapsed >= double(INT_MAX) ? INT_MAX : int(elapsed);
}

int PreloadMillisecondsSince(uint64_t since)
{
    // The difference is unsigned: a start time later than now would wrap to a huge value and come
    // out as INT_MAX.
    return PreloadWholeMilliseconds(GetPreloadTicks() - since);
}

PreloadManager::PreloadManager() : m_Pending(kMemDynamicArray), m_Integration(kMemDynamicArray)
{
    m_Thread.SetName("NuvroPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
    m_Thread.SetTempAllocatorSize(kTempAllocatorSize);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

// Milliseconds of integration per frame. The budget does not rise steadily with the priority: 3
// gets the same 4 ms as 1 and as any unlisted value.
int PreloadManager::GetBudgetForPriority(int priority)
{
    switch (priority)
    {
    case 0: return 2;
    case 1: return 4;
    case 2: return 10;
    case 3: return 4;
    case 4: return 50;
    default: return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The queue holds its own reference, which is given back when the operation is finished or
        // when Stop drops it.
        operation->Retain();
        m_Pending.push_back(operation);
        m_QueuedOperations.fetch_add(1, std::memory_order_release);
    }
    // One signal per operation, because the thread takes one operation per wake-up. The thread
    // need not be running yet; a later integration step starts it.
    m_WorkSemaphore.Signal();
}

bool PreloadManager::HasPendingOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Pending.empty() || !m_Integration.empty();
}

size_t PreloadManager::GetPendingCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Pending.size();
}

size_t PreloadManager::GetIntegrationCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Integration.size();
}

void PreloadManager::SetThreadPriority(int priority)
{
    m_Thread.SetPriority(priority);
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Pending.empty())
        return nullptr;
    size_t chosen = 0;
    // The strict comparison keeps the order of arrival among equals: with priorities 1, 3, 3 the
    // second entry is taken.
    for (size_t i = 1; i < m_Pending.size(); ++i)
        if (m_Pending[i]->GetPriority() > m_Pending[chosen]->GetPriority())
            chosen = i;
    PreloadManagerOperation* operation = m_Pending[chosen];
    m_Pending.erase(m_Pending.begin() + chosen);
    // Moved under the same lock, so HasPendingOperations cannot find the operation in neither
    // list. It is listed here before its load has begun, which is why IntegrateFront has to look
    // at its state.
    m_Integration.push_back(operation);
    return operation;
}

void PreloadManager::StartThreadIfNeeded(bool fromStop)
{
    if (fromStop || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Pending.empty())
            return;
    }
    // A thread that ended (after a stop) is joined before it runs again.
    m_Thread.WaitForExit(false);
    // Must be set before the thread runs, since RunThread reads it first thing to attach itself.
    m_ScriptDomain = s_PreloadHooks.captureScriptDomain != nullptr ? s_PreloadHooks.captureScriptDomain() : nullptr;
    const int stackSize = s_PreloadThreadStackSize;
    m_Thread.SetTempAllocatorSize(kTempAllocatorSize);
    m_Thread.Run(&RunThread, this, stackSize > 0 ? size_t(stackSize) : 0);
}

void* PreloadManager::RunThread(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    if (s_PreloadHooks.attachThreadToScriptDomain != nullptr && manager.m_ScriptDomain != nullptr)
        s_PreloadHooks.attachThreadToScriptDomain(manager.m_ScriptDomain);
    for (;;)
    {
        manager.m_WorkSemaphore.Wait();
        GetGlobalCallbacks().loadingThreadStep.Invoke();
        // Tested after the wait, because Stop wakes the thread with a signal that has no operation
        // behind it. Operations still pending at that point are not loaded.
        if (manager.m_Thread.IsQuitRequested())
            break;
        manager.ProcessNextOperation();
    }
    if (s_PreloadHooks.detachThreadFromScripts != nullptr)
        s_PreloadHooks.detachThreadFromScripts();
    return nullptr;
}

void PreloadManager::ProcessNextOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
        return;
    operation->startTime = GetPreloadTicks();
    operation->LoadOnPreloadThread();
    operation->backgroundTime = GetPreloadTicks() - operation->startTime;
    // Asked before the state changes, since the operation must not be touched afterwards. If the
    // answer is no, the thread takes nothing further until IntegrateFront has finished this
    // operation.
    const bool mayContinue = operation->MayContinueWithoutWaiting();
    operation->SetState(kPreloadOperationWaitingForMainThread);
    // The operation may be finished and freed by the main thread from here on.
    if (!mayContinue)
        m_FinishSemaphore.Wait();
}

// Advances the oldest operation in the integration list by one step. True means that it was
// finished and the next one may be tried; false means that there is nothing more to do for now.
bool PreloadManager::IntegrateFront(int flags, int budgetMs)
{
    StartThreadIfNeeded((flags & kStepFromStop) != 0);
    if (s_PreloadHooks.processAsyncUploads != nullptr)
        s_PreloadHooks.processAsyncUploads();

    PreloadManagerOperation* operation;
    {
        // The lock is needed just to read the pointer. The loading thread appends at the end and
        // this method alone removes entries, so the same operation is still in front at the erase
        // below.
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Integration.empty())
            return false;
        operation = m_Integration[0];
    }
    // Read before the step, so an operation whose load ends while the step runs is not finished on
    // a step that began too early. It gets another one on the next call.
    const uint32_t state = operation->GetState();
    const uint64_t stepStart = GetPreloadTicks();
    const bool stepDone = operation->IntegrateStep(budgetMs);
    operation->stepTime += GetPreloadTicks() - stepStart;
    if (!stepDone || state != kPreloadOperationWaitingForMainThread)
        return false;
    // An operation that may not activate its scene yet stays in front and holds back those behind
    // it. Steps from CompleteAll and Stop pass this check and finish it regardless.
    if (flags == kStepNormal && !operation->GetAllowSceneActivation())
        return false;

    const uint64_t finishStart = GetPreloadTicks();
    {
        // Taken out before it is finished, so anything that runs during the finish and asks for
        // pending operations no longer counts this one.
        Mutex::AutoLock lock(m_QueueMutex);
        m_Integration.erase(m_Integration.begin());
        m_QueuedOperations.fetch_sub(1, std::memory_order_release);
    }
    operation->FinishOnMainThread();
    // Releases the thread waiting in ProcessNextOperation. The operation must give the same answer
    // as it did there, or the thread stays blocked or a surplus signal is left behind.
    if (!operation->MayContinueWithoutWaiting())
        m_FinishSemaphore.Signal();
    const uint64_t now = GetPreloadTicks();
    operation->ReportTimings(float(PreloadTicksToMilliseconds(operation->backgroundTime)), float(PreloadTicksToMilliseconds(now - finishStart)),
                             float(PreloadTicksToMilliseconds(operation->stepTime)), float(PreloadTicksToMilliseconds(now - operation->startTime)));
    operation->SetState(kPreloadOperationDone);
    operation->InvokeCompletionEvent();
    // Drops the reference taken in AddToQueue. This may free the operation, so it comes last.
    operation->Release();
    return true;
}

NUVRO_FRAME_CODE void PreloadManager::UpdatePreloading()
{
    // With nothing queued there is nothing to complete, start or integrate; an operation
    // queued meanwhile is the next frame's, as if it had come just after this step.
    if (m_QueuedOperations.load(std::memory_order_acquire) == 0)
    {
        GetGlobalCallbacks().sceneLoadStep.Invoke(0);
        return;
    }
    // The queued work is out of line, so that a frame with nothing queued saves no registers.
    [this]() __attribute__((noinline)) {
        bool completeNow = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            for (PreloadManagerOperation* operation : m_Pending)
                completeNow = completeNow || operation->MustCompleteNow();
            for (PreloadManagerOperation* operation : m_Integration)
                completeNow = completeNow || operation->MustCompleteNow();
        }
        if (completeNow)
        {
            // CompleteAll invokes the scene load step itself in each round, hence the return that
            // skips the call below.
            CompleteAll();
            return;
        }
        const int budget = GetBudgetForPriority(m_Thread.GetPriority());
        const uint64_t start = GetPreloadTicks();
        int remaining = budget;
        // The first step runs in any case, and each later one gets what is left. With a budget of
        // 10 ms, an operation finished after 7 ms leaves 3 for the next.
        while (IntegrateFront(kStepNormal, remaining))
        {
            remaining = budget - PreloadMillisecondsSince(start);
            if (remaining <= 0)
                break;
        }
        GetGlobalCallbacks().sceneLoadStep.Invoke(0);
    }();
}

void PreloadManager::CompleteAll()
{
    const int savedPriority = m_Thread.GetPriority();
    // Raised while the caller is blocked on the loading, and restored once both lists are empty.
    m_Thread.SetPriority(4);
    while (HasPendingOperations())
    {
        IntegrateFront(kStepFromCompleteAll, kCompleteAllStepBudgetMs);
        // Gives the loading thread time to work; without the sleeps this loop would spin while an
        // operation is still loading.
        SleepFor(0.010);
        SleepFor(0.001);
        // The argument is 1 while operations remain and 0 in the round that finds none left.
        GetGlobalCallbacks().sceneLoadStep.Invoke(HasPendingOperations() ? 1 : 0);
    }
    m_Thread.SetPriority(savedPriority);
}

void PreloadManager::Stop()
{
    // The request must come before the signal, so that the woken thread sees it and leaves its
    // loop.
    m_Thread.RequestQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_Integration.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // The thread may be waiting for an operation to be finished, so joining it without
        // integrating first could block forever. The flag also keeps this step from starting a
        // thread for what is still pending.
        IntegrateFront(kStepFromStop, INT_MAX);
        SleepFor(0.010);
    }
    m_Thread.WaitForExit(false);
    // Clears signals left over from operations the thread did not take, so that a restarted thread
    // does not wake for them.
    m_WorkSemaphore.Reset();

    // Moving the queue out leaves it empty under its own label for what is queued after the stop.
    const dynamic_array<PreloadManagerOperation*> dropped = [this] {
        Mutex::AutoLock lock(m_QueueMutex);
        m_QueuedOperations.fetch_sub(m_Pending.size(), std::memory_order_release);
        m_ScriptDomain = nullptr;
        return dynamic_array<PreloadManagerOperation*>(std::move(m_Pending));
    }();
    // Handled outside the lock, so that releasing an operation cannot block on the queue's mutex.
    for (PreloadManagerOperation* operation : dropped)
    {
        operation->CancelCompletionCallback();
        operation->Release();
    }
}

PreloadManager& preload_manager_detail::CreatePreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = NuvroNew<PreloadManager>(kMemManager);
    return *s_PreloadManager;
}

NUVRO_FRAME_CODE void UpdateFramePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

bool HasPreloadManager()
{
    return s_PreloadManager != nullptr;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // The destructor stops the thread and finishes the operations being integrated. The pointer is
    // cleared afterwards, so code they run can still reach the manager.
    NuvroDelete(s_PreloadManager, kMemManager);
    s_PreloadManager = nullptr;
}
