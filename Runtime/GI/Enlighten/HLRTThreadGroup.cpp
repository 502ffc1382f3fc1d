/*
 * Runs the kit's work phases on a fixed set of sleeping threads. StartThreads gives each worker a
 * slot holding its task and two semaphores; ExecuteTaskProcessors fills the slots, wakes the
 * workers and waits for all of them, and StopThreads wakes them once more to quit. The task
 * pointer has no lock: ownership passes to the worker with the start signal and back with the done
 * signal, so the order of writes and signals matters throughout.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <atomic>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
void* HLRTWorkerMain(void* userData)
{
    HLRTWorkerSlot* slot = static_cast<HLRTWorkerSlot*>(userData);
    Thread* thread = slot->thread;
    PrintConsole("  Thread -> id: %llx -> priority: %d \n",
                 static_cast<unsigned long long>(Thread::GetCurrentThreadID()), thread->GetPriority());
    while (!thread->IsQuitRequested())
    {
        slot->start.Wait();
        // StopThreads signals start merely to wake the worker, so the quit flag is tested again
        // before a task is looked for.
        if (thread->IsQuitRequested())
            break;
        if (slot->task != nullptr)
            RunTaskProcessor(*slot->task);
        // Cleared before done is signalled: after that the caller may already store the next
        // phase's task here, and a late write would wipe it.
        slot->task = nullptr;
        // Nobody waits on start until done is signalled, so it can be emptied here.
        slot->start.Reset();
        slot->done.Signal();
    }
    return nullptr;
}
}

void RunTaskProcessor(Enlighten::TaskProcessor& processor)
{
    if (processor.m_Worker == nullptr)
        return;
    // The limiter is asked only after a step that leaves work, so a share with a worker runs at
    // least one step even under a limiter that stops at once.
    while (processor.m_Worker->ExecuteTaskStep(processor.m_ThreadIndex))
    {
        if (processor.m_Limiter != nullptr && processor.m_Limiter->ShouldStop())
            break;
    }
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    // Inside a destructor this virtual call resolves to this class's version, also when a derived
    // group is being destroyed.
    StopThreads();
    m_Threads.clear_dealloc();
    m_Slots.clear_dealloc();
}

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return NuvroNew<HLRTThreadGroup>(kMemGI, threadCount);
}

void HLRTThreadGroup::Release()
{
    NuvroDelete(this, kMemGI);
}

void HLRTThreadGroup::StartThreads()
{
    // Starting twice replaces the workers; without the stop, the loop below would overwrite
    // pointers to running threads.
    StopThreads();
    size_t count = m_ThreadCount > 0 ? static_cast<size_t>(m_ThreadCount) : 0;
    m_Threads.resize_initialized(count, nullptr);
    m_Slots.resize_initialized(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = NuvroNew<Thread>(kMemGI);
        m_Slots[i] = NuvroNew<HLRTWorkerSlot>(kMemGI);
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (size_t i = 0; i < count; ++i)
    {
        HLRTWorkerSlot* slot = m_Slots[i];
        slot->task = nullptr;
        slot->thread = m_Threads[i];
        slot->start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Below normal priority, given before the thread starts: Run applies it once the
        // thread exists, and the thread object's bookkeeping in Run must not race with the
        // worker changing its own priority.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        m_Threads[i]->Run(&HLRTWorkerMain, slot, 0, -1);
    }
}

void HLRTThreadGroup::ExecuteTaskProcessors(Enlighten::TaskProcessor* processors, const char* /*phaseName*/)
{
    // Shares of workers that are not running (threads not started) run on the calling
    // thread, so no phase work is dropped.
    size_t started = 0;
    for (int32_t i = 0; i < GetNumThreads(); ++i)
    {
        // A slot is missing when the group was never started (no entries) or has been stopped
        // (null entries).
        HLRTWorkerSlot* slot = static_cast<size_t>(i) < m_Slots.size() ? m_Slots[i] : nullptr;
        if (slot == nullptr)
        {
            RunTaskProcessor(processors[i]);
            continue;
        }
        slot->task = &processors[i];
        // Reset before start is signalled. A quick worker could otherwise signal done first, the
        // reset would erase it, and the wait below would never end.
        slot->done.Reset();
        slot->start.Signal();
        ++started;
    }
    // Waiting begins after all shares are handed out, so they run in parallel.
    for (int32_t i = 0; i < GetNumThreads() && started > 0; ++i)
    {
        HLRTWorkerSlot* slot = static_cast<size_t>(i) < m_Slots.size() ? m_Slots[i] : nullptr;
        if (slot == nullptr)
            continue;
        slot->done.Wait();
        --started;
    }
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (thread == nullptr)
            continue;
        // Quit is requested before the wake-up. A worker woken first could see neither quit nor
        // task, sleep again and keep WaitForExit from returning.
        thread->RequestQuit();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Slots[i]->start.Signal();
        thread->WaitForExit(true);
    }
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        NuvroDelete(m_Threads[i], kMemGI);
        // The null entry lets a second stop skip this worker.
        m_Threads[i] = nullptr;
    }
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        NuvroDelete(m_Slots[i], kMemGI);
        m_Slots[i] = nullptr;
    }
}
