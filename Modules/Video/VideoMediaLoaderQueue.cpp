/*
 * Tasks pass through two vectors: Add appends to m_Tasks under the lock, and Flush swaps that
 * batch into m_Running and runs it unlocked on the calling thread. Terminate shuts out new tasks
 * and empties the waiting batch, while a running batch notices through IsTerminated before its
 * next task.
 */
#include "Modules/Video/VideoMediaLoaderQueue.h"

#include "Runtime/Concurrency/Thread.h"

void VideoMediaLoaderQueue::Add(Task task)
{
    m_Lock.Lock();
    if (!m_Terminated)
        m_Tasks.push_back(std::move(task));
    m_Lock.Unlock();
}

void VideoMediaLoaderQueue::Flush()
{
    m_Lock.Lock();
    m_Running.swap(m_Tasks);
    m_Lock.Unlock();
    // Tasks run outside the lock, so they may queue more; a task that terminates the loader
    // ends the flush.
    for (size_t i = 0; i < m_Running.size() && !IsTerminated(); ++i)
        m_Running[i]();
    m_Running.clear();
}

void VideoMediaLoaderQueue::Terminate()
{
    m_Lock.Lock();
    m_Terminated = true;
    // Declared outside the locked stretch's end on purpose: the dropped tasks are destroyed on
    // return, after Unlock, so no captured object's destructor runs under the spin lock.
    std::vector<Task> dropped;
    dropped.swap(m_Tasks);
    m_Lock.Unlock();
}

bool VideoMediaLoaderQueue::IsTerminated() const
{
    m_Lock.Lock();
    const bool terminated = m_Terminated;
    m_Lock.Unlock();
    return terminated;
}

size_t VideoMediaLoaderQueue::GetQueuedCount() const
{
    m_Lock.Lock();
    const size_t count = m_Tasks.size();
    m_Lock.Unlock();
    return count;
}

void VideoMediaLoaderQueue::ReportError(const core::string& message)
{
    if (CurrentThreadIsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorTarget, message.c_str());
        return;
    }
    Add([this, message] {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorTarget, message.c_str());
    });
}
