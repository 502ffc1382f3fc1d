// The main thread's synchronisation context. Other threads post work (or send it and
// wait); the player loop runs one pass a frame: the queue is moved out under its lock
// and run outside it, so callbacks may post again for the next pass.

#include <chrono>
#include <condition_variable>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
// Lives on the stack of a thread blocked in Send and is reached through pointers in the work item
// and in m_Waiters. Both flags are read and written under the queue's lock, and no pointer may be
// used once the sender has left.
struct SendWaiter
{
    std::condition_variable signal;
    // Set when the work's turn has ended, even if its callback threw.
    bool done = false;
    // Set when the work will not report back: at shut-down, or when a throw ended the pass before
    // its turn.
    bool abandoned = false;
};

namespace
{
int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepMilliseconds(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Replaceable through SetClock, so that the timeout in ExecutePendingTasks can run on another
// clock.
NuvroSynchronizationContext::Clock s_ContextClock{&SteadyMilliseconds, &SleepMilliseconds};

constexpr size_t kInitialWorkCapacity = 20;

// Queued work sits in a plain C++ container, so its callback and state are reported to the visitor
// by hand. The cast treats the reference as a single object pointer; a change of its layout would
// break it.
void TraverseWorkQueue(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* queue = static_cast<NuvroSynchronizationContext::WorkQueue*>(object);
    for (NuvroSynchronizationContext::QueuedWork& work : queue->m_Items)
    {
        work.callback.VisitReferences(visitor);
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&work.state));
    }
}

// Work moved out for a pass is no longer in the queue, so the context has to report it while it
// waits or runs.
void TraverseContext(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* context = static_cast<NuvroSynchronizationContext*>(object);
    for (NuvroSynchronizationContext::QueuedWork& work : context->m_CurrentFrameWork)
    {
        work.callback.VisitReferences(visitor);
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&work.state));
    }
}

Ref<NuvroSynchronizationContext> CurrentNuvroContext()
{
    Ref<System::Threading::SynchronizationContext> current = System::Threading::SynchronizationContext::Current();
    // The class has to match exactly; a context of another class, even a derived one, gives null.
    if (current.Get() == nullptr || ScriptRuntime::GetObjectClass(current.Get()) != ScriptRuntime::ClassOf<NuvroSynchronizationContext>())
        return nullptr;
    return Ref<NuvroSynchronizationContext>(static_cast<NuvroSynchronizationContext*>(current.Get()));
}

[[noreturn]] void RaiseContextShutDown()
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "The synchronization context has been shut down.");
}
} // namespace

void NuvroSynchronizationContext::QueuedWork::Invoke()
{
    try
    {
        callback(state);
    }
    catch (const ScriptRuntime::ScriptException& thrown)
    {
        ScriptRuntime::Object* exception = thrown.GetException();
        // Exceptions derived from System.Exception are logged and the pass goes on. Anything else
        // is thrown on and ends the pass.
        if (exception == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(exception), ScriptRuntime::ClassOf<System::Exception>()))
            throw;
        Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception)));
    }
}

void NuvroSynchronizationContext::ctor(std::thread::id mainThread)
{
    ctor(ScriptRuntime::New<WorkQueue>(), mainThread);
}

void NuvroSynchronizationContext::ctor(Ref<WorkQueue> queue, std::thread::id mainThread)
{
    m_CurrentFrameWork.reserve(kInitialWorkCapacity);
    m_AsyncWorkQueue = std::move(queue);
    {
        // The queue may already be shared, since CreateCopy passes its own to a new context, so
        // even the reserve takes the lock.
        std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->m_Lock);
        m_AsyncWorkQueue->m_Items.reserve(kInitialWorkCapacity);
    }
    m_MainThreadID = mainThread;
}

void NuvroSynchronizationContext::Send(Callback callback, Ref<ScriptRuntime::Object> state)
{
    // On the main thread the callback runs at once, because waiting would block the thread that
    // has to run the queue. Its exceptions reach the caller here, whereas those of queued work are
    // logged by Invoke.
    if (std::this_thread::get_id() == m_MainThreadID)
    {
        callback(std::move(state));
        return;
    }
    WorkQueue& queue = *m_AsyncWorkQueue;
    SendWaiter waiter;
    std::unique_lock<std::mutex> lock(queue.m_Lock);
    // Checked under the lock that ShutDown takes, so a sender is either refused here or already
    // listed in m_Waiters when ShutDown releases them.
    if (queue.m_ShutDown)
    {
        lock.unlock();
        RaiseContextShutDown();
    }
    queue.m_Items.push_back(QueuedWork{std::move(callback), std::move(state), &waiter});
    queue.m_Waiters.push_back(&waiter);
    // The wait gives up the queue's lock, which lets the main thread take the work; the condition
    // also covers spurious wake-ups.
    waiter.signal.wait(lock, [&] { return waiter.done || waiter.abandoned; });
    // Removed while the lock is held again, before the waiter leaves the stack.
    std::erase(queue.m_Waiters, &waiter);
    // Finished work wins: if ShutDown marks a waiter after its work is done but before the sender
    // wakes, both flags are set and Send returns normally.
    const bool abandoned = !waiter.done;
    lock.unlock();
    if (abandoned)
        RaiseContextShutDown();
}

void NuvroSynchronizationContext::Post(Callback callback, Ref<ScriptRuntime::Object> state)
{
    std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->m_Lock);
    // No waiter, so nothing is signalled afterwards. Unlike Send, this does not look at
    // m_ShutDown.
    m_AsyncWorkQueue->m_Items.push_back(QueuedWork{std::move(callback), std::move(state), nullptr});
}

void NuvroSynchronizationContext::OperationCompleted()
{
    // An unmatched completion leaves the count at 0 instead of making work look pending.
    int32_t count = m_TrackedCount.load(std::memory_order_relaxed);
    // A failed exchange reloads count, so the test for 0 is repeated on the fresh value. If two
    // threads complete with the count at 1, one takes it to 0 and the other stops.
    while (count > 0 && !m_TrackedCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed))
    {
    }
}

Ref<System::Threading::SynchronizationContext> NuvroSynchronizationContext::CreateCopy()
{
    // The copy shares the queue object itself, so work posted through either context can be run by
    // the other. The tracked count and the list of the current pass are not handed over.
    return ScriptRuntime::New<NuvroSynchronizationContext>(m_AsyncWorkQueue, m_MainThreadID);
}

void NuvroSynchronizationContext::RunQueuedWork()
{
    WorkQueue& queue = *m_AsyncWorkQueue;
    {
        std::lock_guard<std::mutex> lock(queue.m_Lock);
        // Items are moved one by one instead of swapping the lists, so each list keeps its
        // reserved storage.
        for (QueuedWork& work : queue.m_Items)
            m_CurrentFrameWork.push_back(std::move(work));
        queue.m_Items.clear();
    }
    // The pass's list is cleared however a callback leaves it, so nothing runs twice.
    struct ClearOnExit
    {
        NuvroSynchronizationContext& context;
        ~ClearOnExit() { context.ReleaseCurrentWork(); }
    } clear{*this};
    for (QueuedWork& work : m_CurrentFrameWork)
    {
        // The sender's waiter lives on the sender's stack and is gone as soon as the
        // sender sees it done: the work forgets it in the same locked step, so that the
        // pass's clean-up never touches it again.
        struct SignalOnExit
        {
            WorkQueue& queue;
            SendWaiter*& waiter;
            ~SignalOnExit()
            {
                if (waiter == nullptr)
                    return;
                // The notification happens under the lock as well: the sender cannot leave Send
                // before it is released, so the condition variable still exists while it is being
                // signalled.
                std::lock_guard<std::mutex> lock(queue.m_Lock);
                waiter->done = true;
                waiter->signal.notify_all();
                waiter = nullptr;
            }
        } signal{queue, work.waitHandle};
        // The signal object ends right after this call, also on a throw. If B of A, B and C throws
        // out of Invoke, the senders of A and B see done, and C is then released as abandoned by
        // the clean-up.
        work.Invoke();
    }
}

void NuvroSynchronizationContext::ReleaseCurrentWork()
{
    // A sender whose work was dropped by a throw is released as if the context had stopped.
    std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->m_Lock);
    // Work that had its turn has no waiter any more, so what is found here was not reached.
    for (QueuedWork& work : m_CurrentFrameWork)
        if (work.waitHandle != nullptr)
        {
            work.waitHandle->abandoned = true;
            work.waitHandle->signal.notify_all();
        }
    m_CurrentFrameWork.clear();
}

bool NuvroSynchronizationContext::HasPendingWork()
{
    bool queued;
    {
        std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->m_Lock);
        queued = !m_AsyncWorkQueue->m_Items.empty();
    }
    // Tracked operations count as pending even while the queue is empty. Work already moved into a
    // running pass does not.
    return queued || m_TrackedCount.load(std::memory_order_relaxed) != 0;
}

void NuvroSynchronizationContext::ShutDown()
{
    WorkQueue& queue = *m_AsyncWorkQueue;
    std::lock_guard<std::mutex> lock(queue.m_Lock);
    // From here on Send raises on other threads. Items already queued stay in the list; they
    // merely lose their waiters below.
    queue.m_ShutDown = true;
    for (SendWaiter* waiter : queue.m_Waiters)
    {
        waiter->abandoned = true;
        waiter->signal.notify_all();
    }
    // The released senders leave at once, their waiters with them: no queued work, nor
    // work of a pass this shut-down runs inside, may signal them afterwards.
    for (QueuedWork& work : queue.m_Items)
        work.waitHandle = nullptr;
    for (QueuedWork& work : m_CurrentFrameWork)
        work.waitHandle = nullptr;
}

void NuvroSynchronizationContext::InitializeSynchronizationContext()
{
    // A context of any class is left in place. Otherwise the calling thread becomes the main
    // thread, so this has to be called there.
    if (System::Threading::SynchronizationContext::Current().Get() != nullptr)
        return;
    System::Threading::SynchronizationContext::SetSynchronizationContext(ScriptRuntime::New<NuvroSynchronizationContext>(std::this_thread::get_id()));
}

void NuvroSynchronizationContext::ExecuteTasks()
{
    if (Ref<NuvroSynchronizationContext> context = CurrentNuvroContext(); context.Get() != nullptr)
        context->RunQueuedWork();
}

bool NuvroSynchronizationContext::ExecutePendingTasks(int64_t millisecondsTimeout)
{
    Ref<NuvroSynchronizationContext> context = CurrentNuvroContext();
    if (context.Get() == nullptr)
        return true;
    const int64_t start = s_ContextClock.milliseconds();
    // The limit is checked between passes and does not interrupt a callback. It is inclusive: with
    // a timeout of 0, a pass still runs if the clock has not moved since the start.
    while (context->HasPendingWork() && s_ContextClock.milliseconds() - start <= millisecondsTimeout)
    {
        context->RunQueuedWork();
        // Gives other threads time to post or to complete tracked operations, instead of spinning
        // on the count.
        s_ContextClock.sleep(1);
    }
    return !context->HasPendingWork();
}

void NuvroSynchronizationContext::ShutDownSynchronizationContext()
{
    if (Ref<NuvroSynchronizationContext> context = CurrentNuvroContext(); context.Get() != nullptr)
        context->ShutDown();
}

bool NuvroSynchronizationContext::IsInitialized()
{
    // The runtime is tested first, so that the current context is not looked up before the runtime
    // is up.
    return ScriptRuntime::IsInitialized() && CurrentNuvroContext().Get() != nullptr;
}

void NuvroSynchronizationContext::SetClock(const Clock& clock)
{
    // Each function falls back on its own, so an empty Clock restores the real time and a partial
    // one replaces just what it sets.
    s_ContextClock.milliseconds = clock.milliseconds != nullptr ? clock.milliseconds : &SteadyMilliseconds;
    s_ContextClock.sleep = clock.sleep != nullptr ? clock.sleep : &SleepMilliseconds;
}
} // namespace NuvroEngine

using NuvroEngine::NuvroSynchronizationContext;
using NuvroEngine::TraverseContext;
using NuvroEngine::TraverseWorkQueue;

NUVRO_SCRIPT_CLASS(NuvroSynchronizationContext::WorkQueue, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroSynchronizationContext/WorkQueue")
{
    // Without this the references held by queued callbacks and states would not be reported.
    c.Traverse(&TraverseWorkQueue);
}
NUVRO_SCRIPT_CLASS(NuvroSynchronizationContext, System::Threading::SynchronizationContext, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroSynchronizationContext")
{
    // The queue is registered as a field, which is why TraverseContext reports just the work of
    // the current pass.
    c.Field("m_AsyncWorkQueue", &NuvroSynchronizationContext::m_AsyncWorkQueue, ScriptRuntime::kFieldPrivate);
    c.Traverse(&TraverseContext);
    c.Method("InitializeSynchronizationContext", &NuvroSynchronizationContext::InitializeSynchronizationContext);
    c.Method("ExecuteTasks", &NuvroSynchronizationContext::ExecuteTasks);
    c.Method("ExecutePendingTasks", &NuvroSynchronizationContext::ExecutePendingTasks);
    c.Method("ShutDownSynchronizationContext", &NuvroSynchronizationContext::ShutDownSynchronizationContext);
}
