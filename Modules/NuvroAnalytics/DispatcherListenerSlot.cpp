#include "Modules/NuvroAnalytics/DispatcherListenerSlot.h"

#include "Runtime/Logging/DebugAssert.h"

namespace NuvroEngine::Analytics
{
DispatcherListenerSlot::DispatcherListenerSlot()
{
    // The worker, the web request's thread and the main thread: calls then take no
    // allocation.
    m_Calls.reserve(4);
}

void DispatcherListenerSlot::Set(IDispatcherServiceListener* listener)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Listener = listener;
    WaitForEarlierCalls(lock);
}

void DispatcherListenerSlot::Remove(IDispatcherServiceListener* listener)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Listener == listener)
        m_Listener = nullptr;
    WaitForEarlierCalls(lock);
}

IDispatcherServiceListener* DispatcherListenerSlot::Get() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Listener;
}

void DispatcherListenerSlot::Open()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open = true;
}

void DispatcherListenerSlot::Close()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Open = false;
    WaitForEarlierCalls(lock);
}

DispatcherListenerSlot::CallingThread* DispatcherListenerSlot::FindCallingThread(std::thread::id thread)
{
    for (CallingThread& calling : m_Calls)
        if (calling.thread == thread)
            return &calling;
    return nullptr;
}

IDispatcherServiceListener* DispatcherListenerSlot::BeginCall()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Open || m_Listener == nullptr)
        return nullptr;
    if (CallingThread* calling = FindCallingThread(std::this_thread::get_id()))
        ++calling->depth;
    else
        m_Calls.push_back({std::this_thread::get_id(), 1, m_Generation, false});
    return m_Listener;
}

void DispatcherListenerSlot::EndCall()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    CallingThread* calling = FindCallingThread(std::this_thread::get_id());
    DebugAssert(calling != nullptr && calling->depth > 0);
    if (calling == nullptr || --calling->depth != 0)
        return;
    *calling = m_Calls.back();
    m_Calls.pop_back();
    if (m_Waiters != 0)
        m_CallsChanged.notify_all();
}

void DispatcherListenerSlot::WaitForEarlierCalls(std::unique_lock<std::mutex>& lock)
{
    const uint64_t generation = ++m_Generation;
    const std::thread::id self = std::this_thread::get_id();
    CallingThread* own = FindCallingThread(self);
    // Only a thread inside a call passes over the threads waiting inside theirs, its own
    // among them.
    const bool insideCall = own != nullptr;
    if (insideCall)
    {
        own->waiting = true;
        m_CallsChanged.notify_all();
    }
    ++m_Waiters;
    m_CallsChanged.wait(lock, [&] {
        for (const CallingThread& calling : m_Calls)
        {
            if (calling.generation < generation && !(insideCall && calling.waiting))
                return false;
        }
        return true;
    });
    --m_Waiters;
    // The entry may have moved while others ended their calls.
    if (insideCall)
        FindCallingThread(self)->waiting = false;
}
} // namespace NuvroEngine::Analytics
